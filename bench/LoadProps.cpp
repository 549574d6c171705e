// Loading production-sized game tables, against two references on the same bytes:
// simdjson's plain DOM parse (the limit for any loader built on it) and nlohmann's
// order-keeping parse (what a straightforward DOM loader would cost).
//
// BM_LoadVsPlainParse/<scale> times a load and a plain parse of the same bytes in turn,
// iteration after iteration, so both see the same machine state; it reports the median
// of each and load_vs_parse, the plain parse's time over the load's (the load's speed
// as a share of the plain parse's). The load reads the document where it stands, as the
// client reads the body it downloads (received with room for the parser past its end).
// The set a load replaces is released after the load's clock stops, as a reload during
// play leaves it to its last holder.
// Allocations are counted in one untimed load before the timed ones (the timed loops
// never touch the counter): alloc_bytes is what one load allocates, alloc_vs_doc that
// over the document's size.
//
// The documents come from tools/tablesgen at scale 1 (about 5 MB: 400 species, 1260
// levels) and 4 (about 20 MB), written into the temporary folder; KARVO_PROPS_DOC
// names a document to use at every scale instead.

#include "data/PropsData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_counting{false};
// Written only while g_counting, by the one thread that loads.
long long g_allocations = 0;
long long g_allocatedBytes = 0;

} // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) {
        ++g_allocations;
        g_allocatedBytes += static_cast<long long>(size);
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string MakeDocument(int scale) {
    if (const char* path = std::getenv("KARVO_PROPS_DOC")) return ReadFile(path);
    const auto generator =
        std::filesystem::path(KARVO_FIXTURES_DIR) / ".." / ".." / "tools" / "tablesgen" / "tablesgen.py";
    const auto output =
        std::filesystem::temp_directory_path() / ("karvo_props_production_" + std::to_string(scale) + "x.json");
    const std::string command = "python3 \"" + generator.string() + "\" --scale " + std::to_string(scale) +
                                " -o \"" + output.string() + "\"";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("tables generator failed: " + command);
    return ReadFile(output);
}

const std::string& Document(int scale) {
    static std::map<int, std::string> documents;
    auto found = documents.find(scale);
    if (found == documents.end()) found = documents.emplace(scale, MakeDocument(scale)).first;
    return found->second;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

void BM_LoadVsPlainParse(benchmark::State& state) {
    const std::string& document = Document(static_cast<int>(state.range(0)));
    const simdjson::padded_string padded(document);
    simdjson::dom::parser parser;
    // Loaded as the client loads a downloaded document: where it stands, in a body
    // received with room past its end.
    std::string body;
    body.reserve(document.size() + json::k_inPlacePadding);
    body = document;
    data::PropsData props;
    std::shared_ptr<const data::GameTables> previous;
    // Reloads in a row, as a server's: the parse's buffers are kept from one to the next.
    data::PropsData::KeepLoadBuffers(true);

    // The untimed counted load; it also sizes the loader's reused storage, as the first
    // load of a run does.
    g_allocations = 0;
    g_allocatedBytes = 0;
    g_counting.store(true);
    const json::Result first = props.LoadProps(body, previous);
    g_counting.store(false);
    previous.reset();
    if (!first) {
        state.SkipWithError(first.Message().c_str());
        return;
    }
    const long long firstAllocations = g_allocations;
    const long long firstBytes = g_allocatedBytes;
    g_allocations = 0;
    g_allocatedBytes = 0;
    g_counting.store(true);
    (void)props.LoadProps(body, previous);
    g_counting.store(false);
    previous.reset();

    std::vector<double> loads;
    std::vector<double> parses;
    for (auto _ : state) {
        const auto parseStart = std::chrono::steady_clock::now();
        simdjson::dom::element root;
        const bool parsed = parser.parse(padded).get(root) == simdjson::SUCCESS;
        benchmark::DoNotOptimize(root);
        const auto loadStart = std::chrono::steady_clock::now();
        const json::Result result = props.LoadProps(body, previous);
        benchmark::DoNotOptimize(props.Tables());
        const auto loadEnd = std::chrono::steady_clock::now();
        previous.reset();
        if (!parsed || !result) {
            state.SkipWithError(parsed ? result.Message().c_str() : "simdjson parse failed");
            break;
        }
        parses.push_back(Seconds(loadStart - parseStart));
        loads.push_back(Seconds(loadEnd - loadStart));
        state.SetIterationTime(loads.back());
    }
    const double load = Median(loads);
    const double parse = Median(parses);
    state.counters["doc_MB"] = static_cast<double>(document.size()) / 1e6;
    state.counters["load_ms"] = load * 1e3;
    state.counters["parse_ms"] = parse * 1e3;
    state.counters["load_vs_parse"] = load > 0 ? parse / load : 0;
    state.counters["allocs_first"] = static_cast<double>(firstAllocations);
    state.counters["alloc_bytes_first"] = static_cast<double>(firstBytes);
    state.counters["allocs"] = static_cast<double>(g_allocations);
    state.counters["alloc_bytes"] = static_cast<double>(g_allocatedBytes);
    state.counters["alloc_vs_doc"] = static_cast<double>(g_allocatedBytes) / static_cast<double>(document.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}

void BM_SimdjsonDomParse(benchmark::State& state) {
    const simdjson::padded_string padded(Document(static_cast<int>(state.range(0))));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson parse failed");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(padded.size()));
}

void BM_NlohmannOrderedParse(benchmark::State& state) {
    const std::string& document = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto parsed = nlohmann::ordered_json::parse(document);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("scale")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3);
}

} // namespace

BENCHMARK(BM_LoadVsPlainParse)->Apply(Configure)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_SimdjsonDomParse)->Apply(Configure);
BENCHMARK(BM_NlohmannOrderedParse)->Apply(Configure);
