/*
 * Parses the backend's live-op definitions and holds them for the whole run. Load completes the
 * new list before it touches the held one, so a refusal leaves the earlier definitions in place.
 */
#include "economy/LiveOpsData.h"

#include "json/Json.h"

namespace economy {

LiveOpsData& LiveOpsData::Instance() {
    static LiveOpsData instance;
    return instance;
}

json::Result LiveOpsData::Load(std::string_view text) {
    json::Value reply;
    if (auto result = json::Read(text, reply); !result)
        return json::Result::Error("live-op definitions refused: " + result.Message());
    // A bare null would read as an empty list and silently drop every quest.
    if (!reply.IsArray()) return json::Result::Error("live-op definitions refused: the reply is not a JSON array");
    std::vector<data::LiveOpsInfo> definitions;
    if (auto result = json::Read(reply, definitions); !result)
        return json::Result::Error("live-op definitions refused: " + result.Message());

    std::vector<Definition> loaded;
    loaded.reserve(definitions.size());
    // Each record is moved into a const object of its own, so readers share it without copying and
    // cannot alter it.
    for (data::LiveOpsInfo& definition : definitions)
        loaded.push_back(std::make_shared<const data::LiveOpsInfo>(std::move(definition)));
    m_definitions = std::move(loaded);
    return json::Result::Ok();
}

} // namespace economy
