/*
 * Turns text keys into display text and decides which language code applies. LoadLocKit swaps in a
 * parsed table and then settles the language through CheckSelectedLanguage, while AddKey changes
 * single entries of the same map. Get reads that map and fills in numbered placeholders.
 */
#include "shell/LocKit.h"

#include <algorithm>

#include "data/GameTableRecords.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "json/Json.h"
#include "logging/Console.h"

namespace shell {

// Needs a current engine; the pointer is used without a check.
LocKit& LocKit::Instance() { return engine::Engine::Current()->Services().Get<LocKit>(); }

std::string LocKit::Get(std::string_view id, const std::vector<std::string>& values) const {
    if (id.empty() || id.front() != '#') {
        return std::string(id);
    }
    const std::string key(id.substr(1));
    auto found = _locKitInfo.find(key);
    if (found == _locKitInfo.end()) {
        logging::Console::WriteLine("Error getting key: " + key);
        logging::Console::WriteLine("The given key '" + key + "' was not present in the dictionary.");
        return std::string(id);
    }
    std::string text = found->second;
    // Placeholders count from 1, so "{1} of {2}" with the values 3 and 5 becomes "3 of 5". Each
    // value gets its own pass, so a "{2}" brought in by the first value is itself replaced in the
    // second pass.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i + 1) + "}";
        // Replacements go left to right through the growing text, never
        // revisiting what was just inserted.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + values[i].size())) {
            text.replace(at, placeholder.size(), values[i]);
        }
    }
    return text;
}

json::Result LocKit::LoadLocKit(std::string_view pLocKit) {
    // Parsing into a local map first is what keeps the current table intact when the read fails.
    json::OrderedMap<std::string, std::string> texts;
    json::Result read = json::Read(pLocKit, texts);
    if (!read) {
        return read;
    }
    _locKitInfo.clear();
    for (auto& [key, text] : texts) {
        _locKitInfo[key] = text;
    }
    _language = CheckSelectedLanguage();
    logging::Console::WriteLine("System language: " + _language);
    m_initialized = true;
    return json::Result::Ok();
}

std::string LocKit::SystemLanguageCode(std::string_view systemLanguage) {
    if (systemLanguage == "Spanish") return "es";
    if (systemLanguage == "French") return "fr";
    if (systemLanguage == "Portuguese") return "pt";
    return "en";
}

// A non-empty selected language beats the device's, and the winner must be in the language list.
// Device "French" with "es" selected gives "es" if listed, otherwise "en" and not "fr".
std::string LocKit::CheckSelectedLanguage() const {
    std::string code = SystemLanguageCode(m_sources.systemLanguage ? m_sources.systemLanguage() : "English");
    if (m_sources.selectedLanguage) {
        std::optional<std::string> selected = m_sources.selectedLanguage();
        if (selected && !selected->empty()) {
            code = *selected;
        }
    }
    std::vector<data::LanguageInfo> languages;
    // A wired source replaces the game tables' list even when it returns nothing; an empty list
    // leads to "en".
    if (m_sources.languages) {
        languages = m_sources.languages();
    } else if (auto tables = data::PropsData::Instance().Tables(); tables->Languages.Has()) {
        languages = tables->Languages.Get();
    }
    const bool listed = std::any_of(languages.begin(), languages.end(),
                                    [&](const data::LanguageInfo& language) { return language.locale == code; });
    return listed ? code : "en";
}

void LocKit::AddKey(std::string id, std::string defaultText) { _locKitInfo[std::move(id)] = std::move(defaultText); }

}  // namespace shell
