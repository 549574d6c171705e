#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/Result.h"

namespace data {
struct LanguageInfo;
}

namespace shell {

// The text table of the selected language: key (without its "#") to text.
// Filled by the start-up with a few fallback texts, then replaced by the
// downloaded table. Main thread only.
class LocKit {
public:
    // Where the language choice comes from. The start-up wires the device's
    // language name ("English", "Spanish", "German", ...) and the login
    // record's selected language; the languages default to the loaded game
    // tables' list.
    struct LanguageSources {
        std::function<std::string()> systemLanguage;
        std::function<std::optional<std::string>()> selectedLanguage;
        std::function<std::vector<data::LanguageInfo>()> languages;
    };

    // The process-wide table (of the current engine), made empty with the
    // language "en" on first use.
    static LocKit& Instance();

    // The text to show for `id`: an id without a leading "#" as it is; a key
    // the table lacks as the id itself (logged each time); otherwise the text
    // with "{1}", "{2}", ... replaced by the values in turn.
    std::string Get(std::string_view id, const std::vector<std::string>& values = {}) const;

    // Replaces the whole table by a flat JSON object of key to text. Text that
    // is not such an object is refused and the table kept as it was.
    json::Result LoadLocKit(std::string_view pLocKit);
    // The language code to download and use; the game tables must be loaded.
    std::string CheckSelectedLanguage() const;
    // Sets (or replaces) the text of a key given without "#".
    void AddKey(std::string id, std::string defaultText);

    const std::string& Language() const { return _language; }
    bool Initialized() const { return m_initialized; }

    void SetLanguageSources(LanguageSources sources) { m_sources = std::move(sources); }
    // The code for a device language name: "en", "es", "fr", "pt"; "en" for
    // any other language.
    static std::string SystemLanguageCode(std::string_view systemLanguage);

private:
    std::string _language = "en";
    bool m_initialized = false;
    std::unordered_map<std::string, std::string> _locKitInfo;
    LanguageSources m_sources;
};

}  // namespace shell
