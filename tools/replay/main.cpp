// karvo-replay: plays a recorded match through the game rules, headless, and prints its
// snapshot history and result as JSON.
//
//     karvo-replay [--tables FILE] [--bot-vs-bot] [--seed N] MATCH.json
//
// --tables names the game tables (by default the battle fixture tables); --bot-vs-bot lets
// the bot play both sides instead of the file's moves; --seed N seeds every generator the
// run draws from, so a run repeats exactly. A bad file or argument is reported on
// standard error with exit status 1.
#include "Replay.h"

#include "battle/rules/BattleRandom.h"
#include "board/rules/BoardRandom.h"
#include "data/PropsData.h"
#include "json/Echo.h"
#include "json/Json.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

int Fail(const std::string& message) {
    std::cerr << "karvo-replay: " << message << "\n";
    return 1;
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return !in.bad();
}

std::int32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

constexpr const char* k_usage = "usage: karvo-replay [--tables FILE] [--bot-vs-bot] [--seed N] MATCH.json";

} // namespace

int main(int argc, char** argv) {
    replay::ReplayOptions options;
    std::string tablesPath = KARVO_DEFAULT_TABLES;
    std::string matchPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--bot-vs-bot") {
            options.botVsBot = true;
        } else if (argument == "--seed" || argument == "--tables") {
            if (i + 1 == argc) return Fail(std::string(argument) + " needs a value\n" + k_usage);
            const std::string_view value = argv[++i];
            if (argument == "--tables") {
                tablesPath = value;
                continue;
            }
            std::int32_t seed = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (error != std::errc{} || end != value.data() + value.size() || value.empty()) {
                return Fail("the seed " + json::Echo(value, "given as a text") + " is not a 32-bit integer");
            }
            options.seed = seed;
        } else if (!argument.empty() && argument.front() == '-') {
            return Fail("unknown option " + json::Echo(argument, "with a name") + "\n" + k_usage);
        } else if (matchPath.empty()) {
            matchPath = argument;
        } else {
            return Fail(std::string("one match file only\n") + k_usage);
        }
    }
    if (matchPath.empty()) return Fail(k_usage);
    if (!options.seed) {
        board::BoardRandom::SetTickCountSource(TickCount);
        battle::BattleRandom::SetTickCountSource(TickCount);
    }

    std::string tablesText;
    if (!ReadFile(tablesPath, tablesText)) return Fail("cannot read the tables " + tablesPath);
    if (const json::Result loaded = data::PropsData::Instance().LoadProps(tablesText); !loaded) {
        return Fail(tablesPath + ": " + loaded.Message());
    }
    std::string matchText;
    if (!ReadFile(matchPath, matchText)) return Fail("cannot read the match " + matchPath);
    replay::ReplayFile file;
    if (const json::Result read = json::Read(matchText, file); !read) return Fail(matchPath + ": " + read.Message());

    const replay::ReplayRun run = replay::RunReplay(file, options, data::PropsData::Instance().Tables());
    if (!run.output) return Fail(matchPath + ": " + run.error);
    std::cout << json::Write(*run.output) << "\n";
    return std::cout.good() ? 0 : Fail("cannot write the output");
}
