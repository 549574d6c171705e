#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace windowtest {

// A private X server for one test: Xvfb on a free display number (it picks one
// and says which through -displayfd), no TCP. It dies with the test process
// (a parent-death signal) and is stopped by its pid when this goes.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Empty on success, else why not (a missing Xvfb says so).
    std::string Start(std::chrono::milliseconds limit = std::chrono::seconds(10));
    void Stop();
    // ":N".
    const std::string& DisplayName() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The full path of a program found on PATH, empty when there is none.
std::string FindOnPath(const std::string& program);

// Runs xdotool with these arguments on $DISPLAY, bounded in time. Empty on
// success, else what failed.
std::string RunXdotool(const std::vector<std::string>& arguments,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));

// What the test does to a window through its own Xlib connection on $DISPLAY,
// for what xdotool cannot do without a window manager.
class XClient {
public:
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Connected() const { return m_display != nullptr; }
    // The window manager's close request (WM_DELETE_WINDOW), as a title bar's close button sends it.
    bool SendCloseRequest(unsigned long window);
    // A small window of the test's own takes the keyboard focus.
    bool TakeFocus();
    bool Unmap(unsigned long window);
    bool Map(unsigned long window);

private:
    void* m_display = nullptr;  // Display*, kept opaque so that Xlib's macros stay in one file
    unsigned long m_thief = 0;
};

}  // namespace windowtest
