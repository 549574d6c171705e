/*
 * Builds a playable board for the playback tests and records what it does. A named text block
 * becomes a FixtureBoard, which the PlayRig constructor feeds to the real resolver after patching
 * the tuning into the fixture tables; it then instantiates the board template and subscribes to
 * the controller's events. The test itself calls Init to join controller and resolver, advances
 * frames, and reads view, rules, history, log and events through the rig. The tables and the login
 * data are singletons that the destructor resets, so two rigs must not overlap.
 */
#pragma once

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/LoginHandler.h"
#include "battle/view/ReferenceVault.h"
#include "board/BoardTestSupport.h"
#include "board/view/BoardController.h"
#include "board/view/BoardTemplates.h"
#include "board/view/BoardView.h"
#include "board/view/BoardViewSupport.h"
#include "board/view/OrbController.h"
#include "board/view/OrbResources.h"
#include "board/view/OrbView.h"
#include "board/view/OrbsGlowComponent.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/input/Camera.h"
#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"
#include "platform/testing/MemoryPreferences.h"
#include "shell/ClipType.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"

namespace boardplay_test {

using board::ElementType;
using board::OrbType;
using board::Vector2Integer;

// A board of the fixture file tests/fixtures/board/playback_boards.txt.
struct FixtureBoard {
    // Kept in file order. Picture indexes all five rows without a check, so it needs a board from
    // LoadFixtureBoard, which guarantees them.
    std::vector<std::string> rows;
    std::string bag;

    board::BoardGrid<board::OrbModel> Grid() const {
        if (rows.size() != 5) throw std::invalid_argument("a fixture board has five rows");
        return board::test::ParseBoard({rows[0], rows[1], rows[2], rows[3], rows[4]});
    }
    std::string Picture() const { return board::test::Picture({rows[0], rows[1], rows[2], rows[3], rows[4]}); }
};

// Finds the [name] section and gathers its lines until the next header. Blank lines and lines
// starting with # are skipped anywhere in the file.
inline FixtureBoard LoadFixtureBoard(const std::string& name) {
    std::istringstream in(data::testing::ReadFixture("board/playback_boards.txt"));
    std::string line;
    bool inside = false;
    FixtureBoard board;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            if (inside) break;
            inside = line == "[" + name + "]";
            continue;
        }
        if (!inside) continue;
        // The prefix is five characters long, so "bag: abc" stores "abc"; each other line of the
        // section counts as a row.
        if (line.rfind("bag: ", 0) == 0) {
            board.bag = line.substr(5);
        } else {
            board.rows.push_back(line);
        }
    }
    // Catches an unknown name, which leaves no rows, as well as a section with too few or too
    // many.
    if (board.rows.size() != 5) throw std::invalid_argument("no fixture board " + name);
    return board;
}

// Tuning values the playback tests fix on top of the fixture tables.
struct Tuning {
    float fellSpeed = 0.25f;
    // In seconds. The idle hint test depends on this default when it steps to just before and just
    // after it.
    float timeToShowSuggestedMatch = 2.f;
    float bounceNum = 2.f;
    float bounceForce = 0.12f;
};

// Works on the raw JSON text: it looks for the exact spelling "name": {"Value": and replaces
// everything up to the next comma. With 2 for k_BounceNum, the number there becomes 2.000000. The
// spacing must match and a comma must follow the number.
inline std::string PatchGameplay(std::string text, const std::string& name, float value) {
    const std::string key = "\"" + name + "\": {\"Value\": ";
    const std::size_t at = text.find(key);
    if (at == std::string::npos) throw std::invalid_argument("no " + name + " in the tables");
    const std::size_t start = at + key.size();
    const std::size_t end = text.find(',', start);
    text.replace(start, end - start, std::to_string(value));
    return text;
}

// One battle's board on the fake clock at a fixed frame time: the fixture
// tables, a main camera, the board template with its orbs, glows and special
// effects, the orb sprites in the reference vault, board sounds on,
// and a real resolver (board::test::BoardFixture) holding a fixture board.
class PlayRig {
public:
    static constexpr float k_frame = engine::TestHarness::k_frameTime;

    // Tables, sounds, login data, camera, templates and sprites are in place before the board is
    // instantiated from them. Refused tables or a refused fixture board throw, so no test starts
    // on a half-built rig.
    explicit PlayRig(const FixtureBoard& fixture, Tuning tuning = {}) {
        std::string tables = data::testing::FixtureTablesText();
        tables = PatchGameplay(tables, "k_fellSpeed", tuning.fellSpeed);
        tables = PatchGameplay(tables, "k_timeToShowSuggestedMatch", tuning.timeToShowSuggestedMatch);
        tables = PatchGameplay(tables, "k_BounceNum", tuning.bounceNum);
        tables = PatchGameplay(tables, "k_BounceForce", tuning.bounceForce);
        const auto loaded = data::PropsData::Instance().LoadProps(tables);
        if (!loaded) throw std::runtime_error(loaded.Message());

        engine::Engine& engine = m_harness.GetEngine();
        engine.MakeCurrent();
        RegisterSounds();
        // Starts from fresh login data whatever an earlier test left; sound effects are then
        // switched on so that Playing has sources to count.
        backend::LoginHandler::Instance().Reset();
        backend::LoginHandler::Instance().CheckSaveFile();
        backend::LoginHandler::LoginData()->SoundFxEnabled = true;

        engine::GameObject& camera = engine.CreateObject("Main Camera");
        camera.SetTag(engine::Camera::k_mainCameraTag);
        camera.AddComponent<engine::Camera>().SetAspect(0.5625f);
        RegisterTemplates();
        BuildVault();

        const board::BoardResult init =
            fixtureRules.resolver.Init(fixture.Grid(), fixtureRules.tavin, board::test::Bag(fixture.bag), -1);
        if (!init.Ok()) throw std::runtime_error("the fixture board was refused: " + init.message);

        auto source = engine.Resources().Load<engine::ObjectTemplate>(board::BoardTemplates::k_boardPath);
        m_board = engine.Instantiate(*source);
        // The sound service and the orb sprite table are ready after a few frames.
        m_harness.RunFrames(3);
        // Needs m_board, which Controller() dereferences, and runs before Init so that events
        // raised during Init are caught too.
        Record();
    }
    ~PlayRig() {
        backend::LoginHandler::Instance().Reset();
        data::PropsData::Instance().Reset();
    }

    // A separate step, so a test can still read or change the history before the controller takes
    // over the rules.
    void Init() { Controller().Init(fixtureRules.resolver); }

    engine::TestHarness& Harness() { return m_harness; }
    engine::Engine& Engine() { return m_harness.GetEngine(); }
    board::BoardController& Controller() { return *m_board->GetComponent<board::BoardController>(); }
    board::BoardView& View() { return *m_board->GetComponent<board::BoardView>(); }
    board::BoardResolver& Rules() { return fixtureRules.resolver; }
    battle::SnapshotManager& History() { return fixtureRules.history; }
    engine::GameObject& BoardObject() { return *m_board; }
    std::int64_t Frame() { return m_harness.GetEngine().Clock().FrameCount(); }
    void Frames(int count) { m_harness.RunFrames(count); }
    bool RunUntil(const std::function<bool()>& condition, double limitSeconds = 30.0) {
        return m_harness.RunUntil(condition, limitSeconds).reached;
    }

    // Indexed column first and without a bounds check. An empty cell gives null, which OrbObject
    // would dereference.
    board::OrbController* Orb(Vector2Integer cell) { return Controller().Board()[cell.x][cell.y].Get(); }
    engine::GameObject& OrbObject(Vector2Integer cell) { return Orb(cell)->GetGameObject(); }

    // An empty cell is drawn with the Count values, so a missing orb shows up as a difference in
    // the picture.
    std::string ViewPicture() {
        return board::test::PictureOf(
            Controller().Board(),
            [](const engine::Ref<board::OrbController>& orb) {
                return orb ? orb->GetElementType() : ElementType::Count;
            },
            [](const engine::Ref<board::OrbController>& orb) { return orb ? orb->GetOrbType() : OrbType::Count; });
    }
    std::string RulesPicture() { return board::test::Picture(Rules().Board()); }

    std::set<const board::OrbController*> OrbSet() {
        std::set<const board::OrbController*> orbs;
        for (const auto& column : Controller().Board()) {
            for (const auto& orb : column) orbs.insert(orb.Get());
        }
        return orbs;
    }

    // Whether every orb hangs directly under the anchor of its cell.
    bool OrbsUnderTheirAnchors() {
        for (int x = 0; x < 7; ++x) {
            for (int y = 0; y < 5; ++y) {
                board::OrbController* orb = Orb({x, y});
                if (orb == nullptr || orb->GetGameObject().Parent() != View().GetTile(x, y)) return false;
            }
        }
        return true;
    }

    // Sound-effect sources now playing a clip of the list.
    int Playing(const shell::SoundKeyList& keys) const {
        int count = 0;
        for (const auto& source : m_sound->EffectSources()) {
            // Clip names can be compared with the sound keys because RegisterSounds names each
            // clip after its path.
            if (source && source->IsPlaying() &&
                std::find(keys.begin(), keys.end(), source->Clip()->Name()) != keys.end()) {
                ++count;
            }
        }
        return count;
    }

    bool Logged(std::string_view start) const {
        for (const std::string& line : log.Texts()) {
            // rfind from position 0 can only match at the very start, which makes this a prefix
            // test.
            if (line.rfind(start, 0) == 0) return true;
        }
        return false;
    }
    bool SyncProblemLogged() const { return Logged("SYNC PROBLEM"); }

    // Events of the controller with the frame they came in.
    struct Entry {
        // Carries the argument in the text, as in "OnMatchEnd(true)", so the order and the values
        // can be compared as plain strings.
        std::string what;
        std::int64_t frame;
        bool operator==(const Entry&) const = default;
    };
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const Entry& entry : events) names.push_back(entry.what);
        return names;
    }
    const Entry* Find(const std::string& what, int occurrence = 0) const {
        for (const Entry& entry : events) {
            // The counter goes down only on a name match, so occurrence 1 skips the first hit and
            // returns the second. The pointer is into events and lasts until another event is
            // appended.
            if (entry.what == what && occurrence-- == 0) return &entry;
        }
        return nullptr;
    }

    static std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name) {
        auto texture = std::make_shared<engine::Texture>(name, 100, 100);
        return std::make_shared<engine::Sprite>(name, texture, engine::Rect{0.f, 0.f, 100.f, 100.f});
    }
    // Type and element go in as their numbers: type 0 with element 3 gives "Orb0_3". BuildVault
    // names the sprites this way, so tests can tell from a name which sprite an orb shows.
    static std::string SpriteName(OrbType type, ElementType element) {
        return "Orb" + std::to_string(static_cast<int>(type)) + "_" + std::to_string(static_cast<int>(element));
    }

    logging::ScopedLogCapture log;
    // Declared ahead of the harness, so the resolver and history are destroyed after the engine
    // whose board uses them.
    board::test::BoardFixture fixtureRules;
    std::vector<Entry> events;
    // The orbs each OnDeactivateOrbs carried, by cell of the rules' board at that time.
    std::vector<std::vector<const board::OrbController*>> deactivated;
    // Runs parallel to deactivated: entry i is the step of the orbs in deactivated[i].
    std::vector<int> deactivatedSteps;
    std::vector<board::BoardStatus> failures;

private:
    void RegisterSounds() {
        engine::Engine& engine = m_harness.GetEngine();
        engine.Resources().RegisterAsset("audio_references",
                                         std::make_shared<shell::AudioReferences>(std::vector<shell::AudioClipRef>{}));
        for (const shell::SoundKeyList* keys :
             {&shell::SoundsDictionary::LAND_ORB, &shell::SoundsDictionary::UNSWAP_ORB,
              &shell::SoundsDictionary::CREATE_CROSS, &shell::SoundsDictionary::CREATE_BOMB,
              &shell::SoundsDictionary::EXPLODE_CROSS, &shell::SoundsDictionary::EXPLODE_BOMB}) {
            for (const std::string& path : *keys) {
                engine.Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 5.f));
            }
        }
        // The references and clips are registered before the service is first asked for.
        m_sound = &shell::SoundService::Instance(engine, m_preferences);
    }

    void RegisterTemplates() {
        engine::ResourceRegistry& resources = m_harness.GetEngine().Resources();
        // The board, its orb and its glow as the game builds them.
        board::BoardTemplates::Register(resources);
    }

    void BuildVault() {
        engine::GameObject& object = m_harness.GetEngine().CreateObject("ReferenceVault");
        auto& sprites = object.AddComponent<board::OrbResources>();
        // Runs through HighlightOrb inclusive, so the touch highlight has sprites too. Within an
        // entry the position in the list equals the element's number.
        for (int type = 0; type <= static_cast<int>(OrbType::HighlightOrb); ++type) {
            board::OrbResource entry;
            entry.m_orbType = static_cast<OrbType>(type);
            for (int element = 0; element < 5; ++element) {
                entry.m_orbsSprites.push_back(
                    MakeSprite(SpriteName(entry.m_orbType, static_cast<ElementType>(element))));
            }
            sprites.m_orbResources.push_back(entry);
        }
        object.AddComponent<battle::ReferenceVault>().m_orbResources = sprites;
    }

    void Record() {
        board::BoardController& c = Controller();
        // Captures the rig by pointer, and each handler keeps a copy, so the rig must stay at one
        // address while the board lives.
        const auto add = [this](std::string what) { events.push_back({std::move(what), Frame()}); };
        c.OnValidSwap.Add([add] { add("OnValidSwap"); });
        c.OnValidDoubleClick.Add([add] { add("OnValidDoubleClick"); });
        c.OnInvalidSwap.Add([add] { add("OnInvalidSwap"); });
        c.OnInvalidSwapLock.Add(
            [add](bool value) { add(std::string("OnInvalidSwapLock(") + (value ? "true" : "false") + ")"); });
        c.OnInvalidSwapUnlock.Add(
            [add](bool value) { add(std::string("OnInvalidSwapUnlock(") + (value ? "true" : "false") + ")"); });
        c.OnMatchEnd.Add([add](bool value) { add(std::string("OnMatchEnd(") + (value ? "true" : "false") + ")"); });
        // The stored pointers serve to identify orbs; the objects may be gone by the time a test
        // reads them.
        c.OnDeactivateOrbs.Add([this, add](const std::vector<board::OrbController*>& orbs, int step) {
            add("OnDeactivateOrbs(" + std::to_string(step) + ")");
            deactivated.emplace_back(orbs.begin(), orbs.end());
            deactivatedSteps.push_back(step);
        });
        c.OnBoardFailed.Add([this, add](const board::BoardResult& result) {
            add("OnBoardFailed");
            failures.push_back(result.status);
        });
    }

    engine::TestHarness m_harness;
    platform::MemoryPreferences m_preferences;
    shell::SoundService* m_sound = nullptr;
    // Declared last, so this reference is released before the harness and its engine go.
    engine::Ref<engine::GameObject> m_board;
};

}  // namespace boardplay_test
