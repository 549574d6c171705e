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
    DrawnGameRun(devbackend::DevBackend& backend, const std::filesystem::path& folder, int width, int height)
        : support::GameRun(backend, folder), pixels(harness.GetEngine(), width, height) {
        Start();
    }

    // The harness's checks on the current frame, and its PNG under `frame`.
    void ExpectSeenAndReadable(const std::string& frame) {
        pixels.Render();
        EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{}) << frame;
        EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{}) << frame;
        pixels.SavePng(frame);
    }

    PixelHarness pixels;
};

}  // namespace render
