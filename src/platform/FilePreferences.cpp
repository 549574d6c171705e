/*
 * Loads the whole preferences file into memory at construction and serves every read from there.
 * Each set changes the value in memory first and then has Store write the complete file, whose
 * outcome is the returned bool. A missing file starts with no values silently, while an unreadable
 * one is logged first.
 */
#include "platform/FilePreferences.h"

#include "logging/Logger.h"

namespace platform {

FilePreferences::FilePreferences(const std::filesystem::path& dataFolder) : m_path(dataFolder / k_fileName) {
    files::FileReadResult read = files::AtomicFile::Read(m_path, k_maxFileBytes);
    if (read.error == files::FileError::NotFound) {
        return;
    }
    if (!read.Ok()) {
        logging::Logger::Instance().Error("preferences: " + read.message + "; using the defaults");
        return;
    }
    std::string error;
    std::string skipped;
    // No result means the text as a whole could not be used, with the reason in error; entries
    // left out one by one are named in skipped, and the rest still load.
    std::optional<PreferenceValues> values = PreferenceValues::FromJson(read.bytes, error, skipped);
    if (!values) {
        logging::Logger::Instance().Error("preferences: " + m_path.string() + " is unreadable (" + error +
                                          "); using the defaults");
        return;
    }
    if (!skipped.empty()) {
        logging::Logger::Instance().Warning("preferences: skipped entries that are neither integer nor text: " +
                                            skipped);
    }
    m_values = std::move(*values);
}

// The fallback is returned whenever the lookup yields no integer for the key.
std::int32_t FilePreferences::GetInt(std::string_view key, std::int32_t fallback) const {
    return m_values.Int(key).value_or(fallback);
}

std::string FilePreferences::GetString(std::string_view key, std::string_view fallback) const {
    std::optional<std::string> value = m_values.String(key);
    return value ? std::move(*value) : std::string(fallback);
}

bool FilePreferences::HasKey(std::string_view key) const { return m_values.Has(key); }

bool FilePreferences::SetInt(std::string_view key, std::int32_t value) {
    m_values.Set(key, value);
    return Store();
}

bool FilePreferences::SetString(std::string_view key, std::string_view value) {
    m_values.Set(key, std::string(value));
    return Store();
}

bool FilePreferences::DeleteKey(std::string_view key) {
    // Deleting a key that is not there counts as success and leaves the file alone.
    if (!m_values.Erase(key)) {
        return true;
    }
    return Store();
}

bool FilePreferences::Store() {
    // The hook is passed on at each write; it stays empty unless SetBeforeRename was called.
    const files::FileWriteResult written = files::AtomicFile::Write(m_path, m_values.ToJson(), m_beforeRename);
    if (!written.Ok()) {
        logging::Logger::Instance().Error("preferences: " + written.message);
        return false;
    }
    return true;
}

}  // namespace platform
