/*
 * Converts the backend's linked-identity lists between parsed JSON and ordered string maps, one
 * map per identity; a single element that is not an object rejects the whole list.
 */
#include "backend/LoginIdentities.h"

#include "json/Json.h"

namespace backend {

std::optional<std::vector<LoginIdentity>> LoginIdentities::FromJson(const json::Value& value) {
    if (!value.IsArray()) {
        return std::nullopt;
    }
    std::vector<LoginIdentity> list;
    for (const json::Value& item : value.Items()) {
        if (!item.IsObject()) {
            return std::nullopt;
        }
        LoginIdentity identity;
        for (const auto& [key, member] : item.Members()) {
            // Other kinds leave no entry, so {"id": 7, "x": null} becomes a map holding just "id".
            if (member.IsString() || member.IsNumber()) {
                identity.insert_or_assign(key, member.Text());
            }
        }
        list.push_back(std::move(identity));
    }
    return list;
}

std::string LoginIdentities::ToJson(const std::optional<std::vector<LoginIdentity>>& list) {
    return list ? json::Write(*list) : std::string("[]");
}

}  // namespace backend
