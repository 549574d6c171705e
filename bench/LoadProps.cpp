// Loading production-sized game tables, against two references on the same bytes:
// simdjson's plain DOM parse (the limit for any loader built on it) and nlohmann's
// order-keeping parse (what a straightforward DOM loader would cost).
//
// The document comes from KARVO_PROPS_DOC when set; otherwise tools/tablesgen writes
// one (about 5 MB: 400 species, 1260 levels) into the temporary folder.

#include "data/PropsData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LoadDocument() {
    if (const char* path = std::getenv("KARVO_PROPS_DOC")) return ReadFile(path);
    const auto generator =
        std::filesystem::path(KARVO_FIXTURES_DIR) / ".." / ".." / "tools" / "tablesgen" / "tablesgen.py";
    const auto output = std::filesystem::temp_directory_path() / "karvo_props_production.json";
    const std::string command = "python3 \"" + generator.string() + "\" -o \"" + output.string() + "\"";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("tables generator failed: " + command);
    return ReadFile(output);
}

const std::string& Document() {
    static const std::string document = LoadDocument();
    return document;
}

void BM_LoadProps(benchmark::State& state) {
    const std::string& document = Document();
    auto& props = data::PropsData::Instance();
    for (auto _ : state) {
        const auto result = props.LoadProps(document);
        if (!result) {
            state.SkipWithError(result.Message().c_str());
            break;
        }
        benchmark::DoNotOptimize(props.Tables());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}

void BM_SimdjsonDomParse(benchmark::State& state) {
    const simdjson::padded_string padded(Document());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson parse failed");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}

void BM_NlohmannOrderedParse(benchmark::State& state) {
    const std::string& document = Document();
    for (auto _ : state) {
        auto parsed = nlohmann::ordered_json::parse(document);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_LoadProps)->Apply(Configure);
BENCHMARK(BM_SimdjsonDomParse)->Apply(Configure);
BENCHMARK(BM_NlohmannOrderedParse)->Apply(Configure);
