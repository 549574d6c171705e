#pragma once

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <string_view>

namespace platform {

// Runs the handlers of `context` that are ready, without blocking. A handler that
// throws is logged (naming `user`, "HTTP client") and must not take the others of
// this frame with it.
void PollIoContext(boost::asio::io_context& context, std::string_view user);

// Runs at most one handler, waiting up to `maxWait` for one to become ready.
void RunOneIoContextHandler(boost::asio::io_context& context, std::chrono::milliseconds maxWait,
                            std::string_view user);

}  // namespace platform
