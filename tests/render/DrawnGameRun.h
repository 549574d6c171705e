#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "devbackend/DevBackend.h"
#include "economy/ProtoPopup.h"
#include "engine/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "render/PixelHarness.h"
#include "support/GameRun.h"

namespace render {

// The texts of the active labels under an object, in hierarchy order.
inline std::vector<std::string> Texts(const engine::GameObject& object) {
    std::vector<std::string> texts;
    for (engine::Label* label : object.GetComponentsInChildren<engine::Label>(false)) texts.push_back(label->Text());
    return texts;
}

inline bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The commands the backend applied, each as its name and arguments.
inline std::vector<std::string> AppliedCommands(devbackend::DevBackend& backend) {
    std::vector<std::string> names;
    for (const auto& applied : backend.Commands().Applied()) names.push_back(applied.command + " " + applied.arguments);
    return names;
}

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
        ExpectSeenAndReadable(frame, coveredRoot.empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{coveredRoot});
    }
    // The same with several covered parts, each a path prefix ("Root/Canvas/TopBar").
    void ExpectSeenAndReadable(const std::string& frame, const std::vector<std::string>& coveredParts) {
        pixels.Render();
        std::vector<std::string> problems = pixels.CheckButtons();
        for (const std::string& covered : coveredParts) {
            std::erase_if(problems, [&](const std::string& problem) {
                return problem.starts_with("button " + covered + "/") &&
                       problem.ends_with(" cannot be both seen and hit");
            });
        }
        EXPECT_EQ(problems, std::vector<std::string>{}) << frame;
        EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{}) << frame;
        pixels.SavePng(frame);
    }

    // Reaches the world map and goes through the start-up popups: the fixtures' offer
    // carries loot, so it is claimed, then closed, which ends the queue.
    void ArriveAtTheLobby() {
        ASSERT_TRUE(RunUntil([&] { return ReachedWorldMap(); }));
        engine::UiTestDriver ui(harness);
        ASSERT_TRUE(RunUntil([&] { return harness->Find("BTN_Claim") != nullptr; }));
        ASSERT_TRUE(ui.PressButton("BTN_Claim"));
        ASSERT_TRUE(RunUntil([&] { return harness->Find("BTN_Back") != nullptr; }));
        ASSERT_TRUE(ui.PressButton("BTN_Back"));
        ASSERT_TRUE(RunUntil([&] { return harness->FindObjectsOfType<economy::ProtoPopup>().empty(); }));
    }

    PixelHarness pixels;
};

}  // namespace render
