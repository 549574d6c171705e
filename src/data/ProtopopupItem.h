#pragma once

#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace data {

// Which queue put a popup up; set by the client when it queues the record.
enum class ProtopopupType : std::int32_t { Quest = 0, Offer = 1, Mail = 2 };

// A remote-configured popup: an offer, the live-op quest announcement or a mail. It
// travels as a JSON object keyed by the member names; a missing key keeps the default.
//
// Every text is optional because presence itself is meaningful: `loot`, `popup`,
// `offerIcon`, `openShopTab`, `openQuest` and `waitImages` count whenever they are
// present, even as an empty text (IsPresent), every other text only when present and
// not empty (HasText). Written back (a mail claimed or removed), absent members are null.
struct ProtopopupItem {
    ProtopopupType popupType = ProtopopupType::Quest;
    std::optional<std::string> type; // popup template name; none or unknown: the first template
    // Mail loot, a reward box as the backend wrote it. Only its presence is read here (the
    // claim reply tells what was granted), so it is kept as sent: a box of another form
    // still shows its mail and goes back unchanged with the claim.
    std::optional<json::Value> loot;
    std::optional<std::string> email; // carried, not read
    std::optional<std::vector<std::string>> versions; // mail: the last entry decides the listing
    std::optional<std::string> id; // mail id: the key of its state in the profile
    std::optional<std::string> dateStart; // "yyyy-MM-dd", first day of an offer
    std::optional<std::string> dateEnd; // last day of an offer
    int order = 0; // position in the start-up queue
    std::optional<std::string> popup;
    std::optional<std::string> offerIcon;
    std::optional<std::string> message; // text key of the body
    std::optional<std::string> subject; // text key of the mail title
    std::optional<std::string> bodyTextSize; // a number as text; none gives 45
    std::optional<std::string> bodyImageURL;
    std::optional<std::string> headerURL;
    float headerScale = 1.0f;
    float headerPosY = 0.0f;
    std::optional<std::string> headerText;
    std::optional<std::string> subtittleText;
    std::optional<std::string> headerMonster; // species name
    std::optional<std::string> bodyMonster;
    std::optional<std::string> showMonsterStats;
    float monsterScale = 1.0f;
    std::optional<std::string> offerImageURL;
    std::optional<std::string> shopItemID; // the pack the popup sells
    std::optional<std::string> openShopTab;
    std::optional<std::string> openQuest;
    std::optional<std::string> waitImages;

    static bool IsPresent(const std::optional<std::string>& flag) { return flag.has_value(); }
    static bool HasText(const std::optional<std::string>& text) { return text && !text->empty(); }

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("popupType", &ProtopopupItem::popupType),
            json::Member("type", &ProtopopupItem::type),
            json::Member("loot", &ProtopopupItem::loot),
            json::Member("email", &ProtopopupItem::email),
            json::Member("versions", &ProtopopupItem::versions),
            json::Member("id", &ProtopopupItem::id),
            json::Member("dateStart", &ProtopopupItem::dateStart),
            json::Member("dateEnd", &ProtopopupItem::dateEnd),
            json::Member("order", &ProtopopupItem::order),
            json::Member("popup", &ProtopopupItem::popup),
            json::Member("offerIcon", &ProtopopupItem::offerIcon),
            json::Member("message", &ProtopopupItem::message),
            json::Member("subject", &ProtopopupItem::subject),
            json::Member("bodyTextSize", &ProtopopupItem::bodyTextSize),
            json::Member("bodyImageURL", &ProtopopupItem::bodyImageURL),
            json::Member("headerURL", &ProtopopupItem::headerURL),
            json::Member("headerScale", &ProtopopupItem::headerScale),
            json::Member("headerPosY", &ProtopopupItem::headerPosY),
            json::Member("headerText", &ProtopopupItem::headerText),
            json::Member("subtittleText", &ProtopopupItem::subtittleText),
            json::Member("headerMonster", &ProtopopupItem::headerMonster),
            json::Member("bodyMonster", &ProtopopupItem::bodyMonster),
            json::Member("showMonsterStats", &ProtopopupItem::showMonsterStats),
            json::Member("monsterScale", &ProtopopupItem::monsterScale),
            json::Member("offerImageURL", &ProtopopupItem::offerImageURL),
            json::Member("shopItemID", &ProtopopupItem::shopItemID),
            json::Member("openShopTab", &ProtopopupItem::openShopTab),
            json::Member("openQuest", &ProtopopupItem::openQuest),
            json::Member("waitImages", &ProtopopupItem::waitImages),
        };
    }

    bool operator==(const ProtopopupItem&) const = default;
};

} // namespace data

KARVO_JSON_ENUM(data::ProtopopupType, Quest, Offer, Mail);
