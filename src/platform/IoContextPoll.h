#pragma once

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstddef>
#include <string_view>

namespace platform {

// Runs the handlers of `context` that are ready, without blocking. A handler that
// throws is logged (naming `user`, "HTTP client") and must not take the others of
// this frame with it.
void PollIoContext(boost::asio::io_context& context, std::string_view user);

// Runs at most one handler, waiting until `deadline` for one to become ready. 0
// when none ran (the deadline passed, or the context has no work).
std::size_t RunOneIoContextHandler(boost::asio::io_context& context, std::chrono::steady_clock::time_point deadline,
                                   std::string_view user);

}  // namespace platform
