/*
 * Runs an io_context's handlers on the calling thread, either all that are ready or at most one
 * before a deadline. Both ways first clear the stopped state and turn a handler's exception into a
 * log line, so it does not reach the caller.
 */
#include "platform/IoContextPoll.h"

#include <exception>
#include <string>

#include "logging/Logger.h"

namespace platform {
namespace {

// Running out of work stops a context; the next frame may bring new work.
void Restart(boost::asio::io_context& context) {
    // A stopped context returns from poll and run_one_until at once without running anything, even
    // when new work has been posted.
    if (context.stopped()) {
        context.restart();
    }
}

void LogFailure(std::string_view user, const char* what) {
    std::string line = std::string(user) + ": a completion failed";
    if (what != nullptr) {
        line += std::string(": ") + what;
    }
    logging::Logger::Instance().Exception(line);
}

}  // namespace

void PollIoContext(boost::asio::io_context& context, std::string_view user) {
    Restart(context);
    // An exception leaves poll early, with the throwing handler already taken off the queue.
    // Polling again runs the rest, and only a poll that ends normally leaves the loop.
    for (;;) {
        try {
            context.poll();
            return;
        } catch (const std::exception& exception) {
            LogFailure(user, exception.what());
        } catch (...) {
            LogFailure(user, nullptr);
        }
    }
}

std::size_t RunOneIoContextHandler(boost::asio::io_context& context, std::chrono::steady_clock::time_point deadline,
                                   std::string_view user) {
    Restart(context);
    try {
        return context.run_one_until(deadline);
    } catch (const std::exception& exception) {
        LogFailure(user, exception.what());
    } catch (...) {
        LogFailure(user, nullptr);
    }
    return 1;  // the handler that threw ran
}

}  // namespace platform
