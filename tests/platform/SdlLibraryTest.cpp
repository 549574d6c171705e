#include "platform/sdl/SdlLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// The first draw may come from any thread; every caller gets the one copy.
TEST(SdlLibrary, LoadsOnceForTheWholeProcess) {
    std::vector<const SdlLibrary*> seen(4, nullptr);
    std::vector<std::string> errors(seen.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, &errors, i] { seen[i] = SdlLibrary::Get(errors[i]); });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(seen[0], nullptr) << errors[0];
    for (const SdlLibrary* library : seen) EXPECT_EQ(library, seen[0]);
    EXPECT_EQ(SdlLibrary::IfLoaded(), seen[0]);
    std::string error;
    EXPECT_EQ(SdlLibrary::Get(error), seen[0]);
}

struct MissingCase {
    const char* name;
    SdlLibraryNames names;
    // The error starts with this and names `missing`.
    std::string prefix;
    std::string missing;
};

class SdlLibraryMissing : public ::testing::TestWithParam<MissingCase> {};

// What the callers print after "cannot draw: " or "cannot open the game window: ".
TEST_P(SdlLibraryMissing, SaysWhichLibraryOrFunctionIsMissing) {
    const MissingCase& row = GetParam();
    std::string error;
    EXPECT_EQ(SdlLibrary::Open(row.names, error), nullptr);
    EXPECT_EQ(error.rfind(row.prefix, 0), 0u) << error;
    EXPECT_NE(error.find(row.missing), std::string::npos) << error;
}

SdlLibraryNames With(std::string SdlLibraryNames::*member, std::string value) {
    SdlLibraryNames names;
    names.*member = std::move(value);
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SdlLibraryMissing,
    ::testing::Values(MissingCase{"NoSdl", With(&SdlLibraryNames::sdl, "libkarvo-absent-sdl.so.0"),
                                  "cannot load libkarvo-absent-sdl.so.0: ", "libkarvo-absent-sdl.so.0"},
                      MissingCase{"NoFontLibrary", With(&SdlLibraryNames::ttf, "libkarvo-absent-ttf.so.0"),
                                  "cannot load libkarvo-absent-ttf.so.0: ", "libkarvo-absent-ttf.so.0"},
                      // A library that loads but lacks the functions asked of it.
                      MissingCase{"PngWithoutItsFunctions", With(&SdlLibraryNames::png, "libSDL2-2.0.so.0"),
                                  "cannot load libSDL2-2.0.so.0: ", "png_image_free"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
