#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "data/GameTables.h"
#include "devbackend/BodyFile.h"
#include "data/PropsData.h"
#include "json/PaddedText.h"

namespace devbackend {

// The backend's game tables file: its "Version" ("/props-version") and its parsed tables,
// one copy that the backend's rules and handlers share, and its text ("/props-client").
// The file is parsed once per version of it: a request only looks at the file's size and
// modification time, and a file changed since (a developer editing the tables of a running
// backend) is read and parsed again, so what is served is always the file as it stands.
// The text is not kept once parsed: it is as large as the parsed set, and a client takes
// it once per start, so CurrentWithFile opens the file again for that one answer.
//
// Safe to call from any thread.
// A fixture file's bytes; none when it is missing, unreadable or above
// FixtureTables::k_maxBytes.
std::optional<std::string> ReadFixtureFile(const std::filesystem::path& path);
// The same, with room for the tables load to parse it in place: a large file mapped and
// held still while the text lives (MapFileUnderLease), any other read straight into storage.
std::optional<json::PaddedText> ReadFixtureTables(const std::filesystem::path& path);

class FixtureTables {
public:
    static constexpr std::uintmax_t k_maxBytes = 64u << 20;

    struct Snapshot {
        // The document's "Version" ("" when it has none); none when the text is not a
        // JSON object of that shape.
        std::optional<std::string> version;
        // The last set that parsed, this version's or, when this one was refused, the one
        // before it (an empty set before any). Never null.
        std::shared_ptr<const data::GameTables> tables;
        // This version parsed into `tables`.
        bool parsed = false;
        // Why it did not; empty when it did.
        std::string error;
    };
    // Called with every version that parsed, in order, before Current() hands it out.
    using Listener = std::function<void(const Snapshot&)>;

    explicit FixtureTables(std::filesystem::path file);
    FixtureTables(const FixtureTables&) = delete;
    FixtureTables& operator=(const FixtureTables&) = delete;

    // The file as it stands, read and parsed now if it changed since the last call. Never null.
    std::shared_ptr<const Snapshot> Current();

    struct Served {
        std::shared_ptr<const Snapshot> snapshot; // never null
        // That version of the file, open; none when it is missing, unreadable or above
        // k_maxBytes.
        std::shared_ptr<const BodyFile> file;
    };
    // Current(), with the file opened now. A file changed while it was opened is taken
    // again, so the file is always the one of the version handed out with it.
    Served CurrentWithFile();
    void SetListener(Listener listener);

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };

    Stamp StampNow() const;
    std::shared_ptr<const Snapshot> Read(std::shared_ptr<const Snapshot> previous);

    const std::filesystem::path m_file;
    // Held across a read and parse, so one version is parsed once and listeners hear
    // versions in order.
    std::mutex m_loadMutex;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Snapshot> m_current;
    std::optional<Stamp> m_stamp;
    // Keeps the last set that parsed when a later version is refused.
    data::PropsData m_props;
    Listener m_listener;
};

}  // namespace devbackend
