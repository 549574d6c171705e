#pragma once

#include <filesystem>

#include "files/AtomicFile.h"
#include "platform/PreferenceValues.h"
#include "platform/Preferences.h"

namespace platform {

// Preferences kept in one JSON file in the data folder ("preferences.json"),
// rewritten whole and atomically on every change. A file that cannot be read
// gives the defaults (logged) and is replaced by the next change.
class FilePreferences final : public Preferences {
public:
    static constexpr std::string_view k_fileName = "preferences.json";
    static constexpr std::size_t k_maxFileBytes = 8u << 20;

    explicit FilePreferences(const std::filesystem::path& dataFolder);

    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const override;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
    bool HasKey(std::string_view key) const override;

    bool SetInt(std::string_view key, std::int32_t value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;

    const std::filesystem::path& Path() const { return m_path; }
    // Tests stop a write before its rename, as a crash would.
    void SetBeforeRename(files::AtomicFile::BeforeRename hook) { m_beforeRename = std::move(hook); }

private:
    bool Store();

    std::filesystem::path m_path;
    PreferenceValues m_values;
    files::AtomicFile::BeforeRename m_beforeRename;
};

}  // namespace platform
