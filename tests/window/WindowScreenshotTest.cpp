// The game itself, in its window on the test's own X server: `karvo
// --screenshot` draws the window's last frame into a PNG of the window's size.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "platform/ScopedTempFolder.h"
#include "window/XTestServer.h"

namespace windowtest {
namespace {

#if defined(KARVO_EXECUTABLE)

// Width and height from a PNG's header chunk; zero when the file is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
    static const unsigned char k_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(k_signature), std::end(k_signature), header)) return {0, 0};
    const auto word = [&](int at) {
        return (unsigned{header[at]} << 24) | (unsigned{header[at + 1]} << 16) | (unsigned{header[at + 2]} << 8) |
               unsigned{header[at + 3]};
    };
    return {word(16), word(20)};
}

TEST(WindowScreenshot, TheGameInItsWindowWritesItsLastFrameAtTheWindowsSize) {
    XvfbServer xvfb;
    const std::string started = xvfb.Start();
    ASSERT_TRUE(started.empty()) << started;
    platform::ScopedTempFolder folder;
    const std::filesystem::path png = folder.Path() / "out.png";
    const std::filesystem::path log = folder.Path() / "log.txt";
    // The start-up keeps real time; 40 s leaves room for a loaded machine running the
    // sanitizer builds of every suite at once (25 s was once not enough to leave the
    // loading screen when this test started among the heaviest suites).
    const std::string command = "env DISPLAY=" + xvfb.DisplayName() + " SDL_VIDEODRIVER=x11 '" KARVO_EXECUTABLE
                                "' --screenshot '" + png.string() + "' --seconds 40 --data-folder '" +
                                (folder.Path() / "data").string() + "' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream logFile(log);
    const std::string output((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(status, 0) << output;

    EXPECT_NE(output.find("karvo: window open (540 x 960"), std::string::npos) << output;
    EXPECT_EQ(PngSize(png), (std::pair<unsigned, unsigned>{540, 960}));
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(output, shown, std::regex(R"(screenshot of scene (\w+) \(540 x 960, (\d+) colours\))")))
        << output;
    EXPECT_EQ(shown[1].str(), "WorldMap");
    EXPECT_GT(std::stoi(shown[2].str()), 8) << "a frame of more than a few colours";
}

#endif

}  // namespace
}  // namespace windowtest
