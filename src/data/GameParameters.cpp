/*
 * Gives access by name to the tuning values that are otherwise plain members. The macro list
 * expands into a table pairing each name with a pointer to its member; Find looks a name up there,
 * and the readers and SetFloat apply the pointer to their own object. Errors keep two cases apart:
 * a name of the wrong kind or undeclared, and a declared value that is absent.
 */
#include "data/GameParameters.h"

#include "data/TablesError.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <variant>

namespace data {
namespace {

using FloatMember = std::optional<GameParameterFloat> GameParameters::*;
using StringMember = std::optional<GameParameterString> GameParameters::*;

// The alternative held by the variant also records whether the parameter is numeric or text.
struct Entry {
    std::string_view name;
    std::variant<FloatMember, StringMember> member;
};

// Overload resolution picks the version by the member's type, so the macro can ignore its kind
// argument.
constexpr FloatMember Member(FloatMember member) { return member; }
constexpr StringMember Member(StringMember member) { return member; }

#define KARVO_GAME_PARAMETER_ENTRY(kind, name) Entry{#name, Member(&GameParameters::name)},
const std::array k_entries = {KARVO_GAME_PARAMETERS(KARVO_GAME_PARAMETER_ENTRY)};
#undef KARVO_GAME_PARAMETER_ENTRY

#define KARVO_GAME_PARAMETER_NAME(kind, name) std::string_view{#name},
constexpr std::array k_names = {KARVO_GAME_PARAMETERS(KARVO_GAME_PARAMETER_NAME)};
#undef KARVO_GAME_PARAMETER_NAME

// The index is built on the first call and points into k_entries, which is never changed or moved.
// An undeclared name gives null.
const Entry* Find(std::string_view name) {
    static const std::map<std::string_view, const Entry*> index = [] {
        std::map<std::string_view, const Entry*> built;
        for (const auto& entry : k_entries) built.emplace(entry.name, &entry);
        return built;
    }();
    const auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

FloatMember FindFloat(std::string_view name) {
    const Entry* entry = Find(name);
    if (entry == nullptr || !std::holds_alternative<FloatMember>(entry->member))
        throw TablesError("Gameplay has no numeric parameter " + std::string(name));
    return std::get<FloatMember>(entry->member);
}

[[noreturn]] void ThrowAbsent(std::string_view name) {
    throw TablesError("Gameplay parameter " + std::string(name) + " is missing from the game tables");
}

} // namespace

std::size_t GameParameters::Count() { return k_names.size(); }

std::span<const std::string_view> GameParameters::Names() { return k_names; }

bool GameParameters::IsText(std::string_view name) {
    const Entry* entry = Find(name);
    return entry != nullptr && std::holds_alternative<StringMember>(entry->member);
}

bool GameParameters::Has(std::string_view name) const {
    const Entry* entry = Find(name);
    if (entry == nullptr) return false;
    return std::visit([this](auto member) { return (this->*member).has_value(); }, entry->member);
}

float GameParameters::GetFloat(std::string_view name) const {
    const auto& value = this->*FindFloat(name);
    if (!value) ThrowAbsent(name);
    return value->GetValue();
}

int GameParameters::GetInt(std::string_view name) const {
    // The upper test uses >= because the largest int, 2147483647, has no exact float form, while
    // 2147483648 does. The lower limit is itself a valid int and passes. After that, 2.9 becomes 2
    // and -2.9 becomes -2.
    const float value = GetFloat(name);
    // static_cast of a float outside int's range is undefined; refuse it instead.
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f)
        throw TablesError("Gameplay parameter " + std::string(name) + " does not fit a whole number");
    return static_cast<int>(value);
}

// The reference points into this object, so it must not outlive it or a reset of that parameter.
const std::string& GameParameters::GetString(std::string_view name) const {
    const Entry* entry = Find(name);
    if (entry == nullptr || !std::holds_alternative<StringMember>(entry->member))
        throw TablesError("Gameplay has no text parameter " + std::string(name));
    const auto& value = this->*std::get<StringMember>(entry->member);
    if (!value) ThrowAbsent(name);
    return value->GetValue();
}

void GameParameters::SetFloat(std::string_view name, float value) {
    // The name is checked before anything is written, so a throw leaves the object unchanged.
    auto& parameter = this->*FindFloat(name);
    if (!parameter) parameter.emplace();
    parameter->Value = value;
}

} // namespace data
