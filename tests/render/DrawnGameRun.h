#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devbackend/DevBackend.h"
#include "render/PixelHarness.h"
#include "support/GameRun.h"

namespace render {

// The game against the development backend on a fake clock, drawn offscreen at one
// size; started at once.
class DrawnGameRun : public support::GameRun {
public:
    DrawnGameRun(devbackend::DevBackend& backend, const std::filesystem::path& folder, int width, int height,
                 const PlatformHook& adjustPlatform = {})
        : support::GameRun(backend, folder, adjustPlatform), pixels(harness.GetEngine(), width, height) {
        Start();
    }

    // The harness's checks on the current frame, and its PNG under `frame`. With an
    // overlay open, the buttons under `coveredRoot` (a root object's name) are meant
    // to be out of reach; every other button must be seen and hit.
    void ExpectSeenAndReadable(const std::string& frame, const std::string& coveredRoot = "") {
        pixels.Render();
        std::vector<std::string> problems = pixels.CheckButtons();
        if (!coveredRoot.empty()) {
            std::erase_if(problems, [&](const std::string& problem) {
                return problem.starts_with("button " + coveredRoot + "/") &&
                       problem.ends_with(" cannot be both seen and hit");
            });
        }
        EXPECT_EQ(problems, std::vector<std::string>{}) << frame;
        EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{}) << frame;
        pixels.SavePng(frame);
    }

    PixelHarness pixels;
};

}  // namespace render
