/*
 * Starts and stops a private Xvfb, runs xdotool against it and acts on windows through a separate
 * Xlib connection. Both programs are forked through ExecChild and ended through WaitBounded, so
 * neither can hang a test or outlive it. Start must succeed, and the caller must put its display
 * name into DISPLAY, before xdotool or an XClient is used. Failures come back as text or false
 * instead of exceptions.
 */
#include "window/XTestServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace windowtest {

namespace {

using Clock = std::chrono::steady_clock;

// In the forked child: die with the parent, quiet output, then run the program.
[[noreturn]] void ExecChild(const std::vector<std::string>& command, pid_t parent, int keepFd) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after it was armed. One that died earlier
    // shows as a changed parent pid, and the child must then leave by itself.
    if (::getppid() != parent) ::_exit(126);  // the parent went before the signal was armed
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    // Clears close-on-exec, so that this one descriptor stays open in the new program.
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    // The pointers refer to the strings in `command`, which live until execv replaces the process.
    // The list must end with a null, and execv returns only when it fails.
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Waits for the child to end, up to `limit`; its exit status, or -1 when it had to be killed.
int WaitBounded(pid_t pid, std::chrono::milliseconds limit) {
    // Polls without blocking, because waitpid has no time limit of its own. The child is checked
    // at least once, even with a limit of zero.
    const Clock::time_point end = Clock::now() + limit;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // A child ended by a signal gives 128 plus its number, as shells do: SIGTERM, 15, becomes
        // 143.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0 && errno != EINTR) return -1;
        if (Clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

}  // namespace

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    // An empty entry in PATH means the current folder, hence the "." below. The first match wins.
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

XvfbServer::~XvfbServer() { Stop(); }

std::string XvfbServer::Start(std::chrono::milliseconds limit) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) return "Xvfb is not installed (the xvfb package; scripts/setup installs it)";
    int fds[2];
    // Close-on-exec keeps both ends out of other programs; ExecChild lifts it for the write end
    // alone.
    if (::pipe2(fds, O_CLOEXEC) != 0) return "cannot make a pipe for Xvfb";
    // Taken before the fork, so that the child can tell whether its parent is still the same.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "cannot fork for Xvfb";
    }
    if (pid == 0) {
        ExecChild({xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "1400x1400x24"},
                  parent, fds[1]);
    }
    // Stored before the wait, so that Stop can end the server if it never reports. The parent then
    // closes its write end; otherwise the read would never see the end of the pipe when Xvfb
    // exits.
    m_pid = pid;
    ::close(fds[1]);
    // Xvfb writes the display number and a newline once it accepts clients.
    std::string number;
    const Clock::time_point end = Clock::now() + limit;
    bool complete = false;
    while (!complete) {
        // Worked out anew on each turn, so a number that arrives in pieces does not stretch the
        // limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd waiting{fds[0], POLLIN, 0};
        // A timeout or an interrupted call goes back to the check of the time left.
        if (::poll(&waiting, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[32];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;  // Xvfb exited
        // One read may bring only part of the number: "9" and then "9\n" make display 99.
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') complete = true;
            else number += buffer[i];
        }
    }
    ::close(fds[0]);
    // Also reached when Xvfb exits early or could not be executed, since the pipe then ends
    // without a newline.
    if (!complete || number.empty()) {
        Stop();
        return "Xvfb did not report a display within " + std::to_string(limit.count()) + " ms";
    }
    m_display = ":" + number;
    return {};
}

void XvfbServer::Stop() {
    // Makes a second call harmless, as when the destructor follows an explicit Stop.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    // Gives the server five seconds to end on SIGTERM before it is killed, and reaps it either
    // way.
    WaitBounded(m_pid, std::chrono::seconds(5));
    m_pid = -1;
}

std::string RunXdotool(const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
    const std::string xdotool = FindOnPath("xdotool");
    if (xdotool.empty()) return "xdotool is not installed (the xdotool package; scripts/setup installs it)";
    std::vector<std::string> command{xdotool};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return "cannot fork for xdotool";
    if (pid == 0) ExecChild(command, parent, -1);
    // The child's own output goes to /dev/null, so the message is built from the arguments and the
    // status, such as "xdotool key Escape: exit status 1".
    std::string line;
    for (const std::string& part : arguments) line += " " + part;
    const int status = WaitBounded(pid, limit);
    if (status == 0) return {};
    return "xdotool" + line + (status < 0 ? ": did not finish in time" : ": exit status " + std::to_string(status));
}

// A null name makes Xlib read DISPLAY. The result is null when no server answers, which the
// methods below report as false.
XClient::XClient() : m_display(XOpenDisplay(nullptr)) {}

XClient::~XClient() {
    if (m_display == nullptr) return;
    if (m_thief != 0) XDestroyWindow(AsDisplay(m_display), m_thief);
    XCloseDisplay(AsDisplay(m_display));
}

bool XClient::SendCloseRequest(unsigned long window) {
    Display* display = AsDisplay(m_display);
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // With format 32, Xlib takes the data as longs, whatever the size of a long.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the event to the client that created the window. The
    // flush is needed because Xlib buffers requests.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return sent != 0;
}

bool XClient::TakeFocus() {
    Display* display = AsDisplay(m_display);
    if (display == nullptr) return false;
    if (m_thief == 0) {
        // Made once and kept for later calls. At 1200 plus 50 it still fits the 1400 x 1400 screen
        // that Start asks for.
        m_thief = XCreateSimpleWindow(display, DefaultRootWindow(display), 1200, 1200, 50, 50, 0, 0, 0);
        // Selected before the map request, or the MapNotify awaited below would not be sent to
        // this client.
        XSelectInput(display, m_thief, StructureNotifyMask);
        XMapWindow(display, m_thief);
        // Focus can only go to a viewable window: wait for the map.
        const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
        bool mapped = false;
        while (!mapped && Clock::now() < end) {
            XEvent event;
            if (XCheckTypedWindowEvent(display, m_thief, MapNotify, &event)) {
                mapped = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (!mapped) return false;
    }
    XSetInputFocus(display, m_thief, RevertToParent, CurrentTime);
    // Returns only when the server has handled the request, so the focus has been dealt with
    // before the test goes on.
    XSync(display, False);
    return true;
}

bool XClient::Unmap(unsigned long window) {
    if (m_display == nullptr) return false;
    XUnmapWindow(AsDisplay(m_display), window);
    // Waits for the server, so that the test can look for the resulting window event right away.
    XSync(AsDisplay(m_display), False);
    return true;
}

bool XClient::Map(unsigned long window) {
    if (m_display == nullptr) return false;
    XMapWindow(AsDisplay(m_display), window);
    XSync(AsDisplay(m_display), False);
    return true;
}

}  // namespace windowtest
