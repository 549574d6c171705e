#pragma once

#include <filesystem>

#include "files/WrittenFile.h"
#include "json/OrderedMap.h"
#include "platform/CredentialStore.h"

namespace platform {

// The credential store on Linux: one owner-only (0600) JSON file in the data
// folder, "credentials.json", replaced atomically on every change. Looser
// permissions found on the file are narrowed back to the owner; a file that
// belongs to another user is not trusted and gives an empty store, and one of
// this user's that cannot be read is set aside ("credentials.json.damaged",
// never over an earlier one) and gives an empty store; both are logged
// without their content.
class FileCredentialStore final : public CredentialStore {
public:
    static constexpr std::string_view k_fileName = "credentials.json";
    static constexpr std::size_t k_maxFileBytes = 1u << 20;

    explicit FileCredentialStore(const std::filesystem::path& dataFolder);

    std::optional<std::string> Get(std::string_view key) const override;
    bool Update(const std::vector<Change>& changes) override;

    const std::filesystem::path& Path() const { return m_path; }

private:
    void Load();
    void SetAside(const std::string& reason) const;

    std::filesystem::path m_path;
    files::WrittenFile m_file;
    json::OrderedMap<std::string, std::string> m_secrets;
};

}  // namespace platform
