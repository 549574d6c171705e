#include "devbackend/FixtureTables.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <system_error>
#include <tuple>
#include <utility>

#include "devbackend/LeasedFileMap.h"
#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

// Only the version, for a document the tables load refused.
struct TablesVersion {
    std::string Version;

    static constexpr auto JsonMembers() { return std::tuple{json::Member("Version", &TablesVersion::Version)}; }
};

// The file opened for reading and its size; none when it is missing, unreadable or above
// FixtureTables::k_maxBytes.
struct OpenedFixture {
    std::ifstream file;
    std::size_t size = 0;
};

std::optional<OpenedFixture> OpenFixture(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > FixtureTables::k_maxBytes) return std::nullopt;
    OpenedFixture opened{std::ifstream(path, std::ios::binary), static_cast<std::size_t>(size)};
    if (!opened.file) return std::nullopt;
    return opened;
}

}  // namespace

std::optional<std::string> ReadFixtureFile(const std::filesystem::path& path) {
    std::optional<OpenedFixture> opened = OpenFixture(path);
    if (!opened) return std::nullopt;
    // Appended a block at a time into storage of the file's size: a string stream would
    // hold a second, doubling copy of a large file, and a string resized to the size
    // first would be zeroed before the read writes it again. The room past its end lets
    // a load parse it where it stands instead of through a copy.
    std::string bytes;
    bytes.reserve(opened->size + json::k_inPlacePadding);
    json::PrefaultPages(bytes.data(), bytes.capacity());
    char block[64 * 1024];
    while (bytes.size() < opened->size) {
        opened->file.read(block, static_cast<std::streamsize>(std::min(sizeof block, opened->size - bytes.size())));
        if (opened->file.gcount() <= 0) break;
        bytes.append(block, static_cast<std::size_t>(opened->file.gcount()));
    }
    return bytes;
}

std::optional<json::PaddedText> ReadFixtureTables(const std::filesystem::path& path) {
    constexpr std::uintmax_t k_smallestMapped = 1u << 20;
    if (std::optional<json::PaddedText> mapped = MapFileUnderLease(path, k_smallestMapped, FixtureTables::k_maxBytes)) {
        return mapped;
    }
    std::optional<OpenedFixture> opened = OpenFixture(path);
    if (!opened) return std::nullopt;
    json::PaddedText text(opened->size);
    opened->file.read(text.Data(), static_cast<std::streamsize>(opened->size));
    text.Truncate(static_cast<std::size_t>(opened->file.gcount()));
    return text;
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

FixtureTables::Served FixtureTables::CurrentWithFile() {
    // A few tries: a file that keeps changing under the opens is served as last opened.
    constexpr int k_tries = 3;
    for (int attempt = 1;; ++attempt) {
        Served served{Current(), BodyFile::Open(m_file, k_maxBytes)};
        const Stamp stamp = StampNow();
        std::lock_guard lock(m_mutex);
        if ((m_current == served.snapshot && m_stamp == stamp) || attempt == k_tries) return served;
    }
}

std::shared_ptr<const FixtureTables::Snapshot> FixtureTables::Read(std::shared_ptr<const Snapshot> previous) {
    auto snapshot = std::make_shared<Snapshot>();
    // Dropped at the end of this read: only the version and the parsed set are kept.
    std::optional<json::PaddedText> text = ReadFixtureTables(m_file);
    if (!text) {
        snapshot->error = "the game tables " + m_file.filename().string() + " are missing";
    } else if (const json::Result loaded = m_props.LoadProps(*text); loaded) {
        snapshot->parsed = true;
        snapshot->version = m_props.Version().value_or("");
    } else {
        snapshot->error = loaded.Message();
        if (TablesVersion version; json::Read(text->View(), version)) snapshot->version = std::move(version.Version);
    }
    // A refused version leaves the last set that parsed in use.
    snapshot->tables = m_props.Tables();
    if (!snapshot->parsed && (!previous || previous->error != snapshot->error)) {
        logging::Logger::Instance().Warning("devbackend: " + snapshot->error);
    }
    return snapshot;
}

}  // namespace devbackend
