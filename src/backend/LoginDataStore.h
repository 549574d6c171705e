#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "backend/LoginData.h"
#include "files/AtomicFile.h"
#include "files/WrittenFile.h"

namespace platform {
class CredentialStore;
}

namespace backend {

// Reads and writes the login record: "loginData.save" in the data folder for
// everything but the secrets, the credential store for `GuestPassword`,
// `RefreshToken` and `Token` (and, beside them, the account's `Email`).
class LoginDataStore {
public:
    static constexpr std::string_view k_fileName = "loginData.save";
    // A login record is a few hundred bytes; anything near this is not one.
    static constexpr std::size_t k_maxFileBytes = 1u << 20;

    LoginDataStore(const std::filesystem::path& dataFolder, platform::CredentialStore& credentials);

    // The record from the file, its secrets from the credential store. A missing
    // file is the first start and gives the default record. A file that cannot
    // be read or decoded, is empty or is no file at all is set aside beside it
    // ("loginData.save.damaged", "-2", ... never over an earlier one) and
    // logged; the credential store is left as it is, and when it still holds
    // an account's refresh token and e-mail the record logs in to that account
    // again, otherwise it is the default record. A file that still holds
    // secrets in clear hands them to the credential store and is rewritten
    // without them at once.
    LoginData Load();
    // Secrets to the credential store first, then the file without them. Answers
    // false (logged) when either could not be written; the old file then stays.
    bool Save(const LoginData& record);

    const std::filesystem::path& Path() const { return m_path; }
    // Tests stop a save before its rename, as a crash would.
    void SetBeforeRename(files::AtomicFile::BeforeRename hook) { m_beforeRename = std::move(hook); }

private:
    // The record of a file that cannot be used (`reason` says why).
    LoginData Recover(const std::string& reason);
    bool StoreSecrets(const LoginData& record);
    bool WriteFile(const LoginData& record);

    std::filesystem::path m_path;
    files::WrittenFile m_file;
    platform::CredentialStore& m_credentials;
    files::AtomicFile::BeforeRename m_beforeRename;
};

}  // namespace backend
