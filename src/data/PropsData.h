#pragma once

#include "board/rules/ElementType.h"
#include "data/GameTables.h"
#include "json/Json.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace data {

struct PropsInfo;

// The game tables of the run. The splash screen hands the downloaded document to
// LoadProps; every other part reads the published set through Tables(). A load is
// all or nothing: the new set is built aside and replaces the current one only when
// every step succeeded, so a refused document leaves the tables, the species
// catalogue, the version and propsInitialized as they were.
class PropsData {
public:
    // The client's tables.
    static PropsData& Instance();
    // A holder of its own, empty until its first load: the development backend keeps its
    // tables apart from the client's, also when both run in one process.
    PropsData();
    PropsData(const PropsData&) = delete;
    PropsData& operator=(const PropsData&) = delete;

    // Parses a game-tables document and publishes its tables, the derived element
    // tables and a new species catalogue. Refused, with a message naming the cause:
    // text that is not a JSON object of the expected shape; a document without
    // `Aliens`, `Damage`, `Titans`, `EggContainers`, `Eggs` or `Gameplay`; a `Gameplay`
    // without one of the values the client fixes itself; two colour names of one
    // element (or two unknown names) among the defenders of `Damage` or the attackers
    // of one defender; a damage value name that `DamageValues` or `DamageValuesMana`
    // lacks; an `EggContainers` or `Eggs` key that is neither an element name nor its
    // number; a species without stages; two species of one name.
    json::Result LoadProps(std::string_view text);
    // The same, handing the set it replaced to `previous` instead of letting it go at
    // once, so that the caller picks when it is freed (freeing a large set takes a
    // while); a running battle that holds the old set keeps it alive either way. On a
    // refusal `previous` is left as it was.
    json::Result LoadProps(std::string_view text, std::shared_ptr<const GameTables>& previous);
    // The same for a document held in a string, read where it stands instead of through a
    // copy when the string has json::k_inPlacePadding bytes of spare capacity (a downloaded
    // body is received that way). Same outcome and messages; `text` is left as it was.
    json::Result LoadProps(std::string& text);
    json::Result LoadProps(std::string& text, std::shared_ptr<const GameTables>& previous);
    // The same for a document read into storage with that room (a file read straight into it).
    json::Result LoadProps(json::PaddedText& text);

    // The current set (an empty one before the first load). Never null.
    std::shared_ptr<const GameTables> Tables() const;
    // True once a load has succeeded.
    bool propsInitialized() const;

    // The tables' version: the document's, then whatever the tables-version check
    // stores. Absent before a load and when the document has none.
    std::optional<std::string> Version() const;
    void SetVersion(std::string version);

    // The element of an orb colour name ("red" or "r" ... "purple" or "p", exact);
    // Count for any other text.
    static board::ElementType GetElementTypeByColor(std::string_view color);
    // "Fire" .. "Shadow", "Count".
    static std::string ElementName(board::ElementType element);
    // The element of an element name ("Fire" .. "Shadow", exact) or its number (0 to 4).
    static std::optional<board::ElementType> ParseElementKey(std::string_view key);

    // Every load of the process (of every holder, one at a time) goes through one parser
    // and one copy buffer for the document, plus, per loading thread, the storage the
    // reader fills containers in: together about twice the largest document's size. By
    // default that memory is given back after each load, as a phone that loads its
    // tables once or twice per run wants; a process that reloads often (a server, the
    // benchmark) keeps it, so that a reload allocates nothing but the new tables.
    static void KeepLoadBuffers(bool keep);
    // The next load keeps the parser's part of that memory for the load after it, which
    // gives it back as usual. A process that runs its own development backend loads the
    // same tables once on each side at start-up, and the second load then parses in
    // memory that is already mapped in instead of taking it from the system again.
    static void KeepLoadBuffersForOneMoreLoad();
    // Gives the kept memory back until the next load (the scratch storage of the calling
    // thread only).
    static void ReleaseLoadBuffers();

    // Back to the state before the first load (tests).
    void Reset();

private:
    static std::shared_ptr<const GameTables> EmptyTables();
    // Builds and publishes the set of a parsed document.
    json::Result Publish(PropsInfo& info, std::shared_ptr<const GameTables>& previous);

    mutable std::mutex m_mutex;
    std::shared_ptr<const GameTables> m_tables;
    std::optional<std::string> m_version;
    bool m_propsInitialized = false;
};

} // namespace data
