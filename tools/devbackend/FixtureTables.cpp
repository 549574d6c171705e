#include "devbackend/FixtureTables.h"

#include <cstddef>
#include <fstream>
#include <system_error>
#include <tuple>
#include <utility>

#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

// Only the version, for a document the tables load refused.
struct TablesVersion {
    std::string Version;

    static constexpr auto JsonMembers() { return std::tuple{json::Member("Version", &TablesVersion::Version)}; }
};

}  // namespace

std::optional<std::string> ReadFixtureFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > FixtureTables::k_maxBytes) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // Read straight into a string of the file's size: a string stream would hold a
    // second, doubling copy of a multi-megabyte tables file. The room past its end lets
    // the tables load parse it where it stands instead of through a copy.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size) + json::k_inPlacePadding);
    bytes.resize(static_cast<std::size_t>(size));
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

FixtureTables::FixtureTables(std::filesystem::path file) : m_file(std::move(file)) {}

void FixtureTables::SetListener(Listener listener) {
    std::lock_guard load(m_loadMutex);
    m_listener = std::move(listener);
}

FixtureTables::Stamp FixtureTables::StampNow() const {
    Stamp stamp;
    std::error_code error;
    stamp.size = std::filesystem::file_size(m_file, error);
    if (error) return {};
    stamp.written = std::filesystem::last_write_time(m_file, error);
    if (error) return {};
    stamp.exists = true;
    return stamp;
}

std::shared_ptr<const FixtureTables::Snapshot> FixtureTables::Current() {
    const Stamp stamp = StampNow();
    {
        std::lock_guard lock(m_mutex);
        if (m_current && m_stamp == stamp) return m_current;
    }
    std::lock_guard load(m_loadMutex);
    std::shared_ptr<const Snapshot> previous;
    {
        std::lock_guard lock(m_mutex);
        // Another caller may have read this version while this one waited.
        if (m_current && m_stamp == stamp) return m_current;
        previous = m_current;
    }
    std::shared_ptr<const Snapshot> current = Read(std::move(previous));
    if (current->parsed && m_listener) m_listener(*current);
    std::lock_guard lock(m_mutex);
    m_current = current;
    m_stamp = stamp;
    return current;
}

FixtureTables::Served FixtureTables::CurrentWithText() {
    // A few tries: a file that keeps changing under the reads is served as last read.
    constexpr int k_tries = 3;
    for (int attempt = 1;; ++attempt) {
        Served served{Current(), ReadFixtureFile(m_file)};
        const Stamp stamp = StampNow();
        std::lock_guard lock(m_mutex);
        if ((m_current == served.snapshot && m_stamp == stamp) || attempt == k_tries) return served;
    }
}

std::shared_ptr<const FixtureTables::Snapshot> FixtureTables::Read(std::shared_ptr<const Snapshot> previous) {
    auto snapshot = std::make_shared<Snapshot>();
    // Dropped at the end of this read: only the version and the parsed set are kept.
    std::optional<std::string> text = ReadFixtureFile(m_file);
    if (!text) {
        snapshot->error = "the game tables " + m_file.filename().string() + " are missing";
    } else if (const json::Result loaded = m_props.LoadProps(*text); loaded) {
        snapshot->parsed = true;
        snapshot->version = m_props.Version().value_or("");
    } else {
        snapshot->error = loaded.Message();
        if (TablesVersion version; json::Read(*text, version)) snapshot->version = std::move(version.Version);
    }
    // A refused version leaves the last set that parsed in use.
    snapshot->tables = m_props.Tables();
    if (!snapshot->parsed && (!previous || previous->error != snapshot->error)) {
        logging::Logger::Instance().Warning("devbackend: " + snapshot->error);
    }
    return snapshot;
}

}  // namespace devbackend
