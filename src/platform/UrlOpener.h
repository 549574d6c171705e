#pragma once

#include <string>

namespace platform {

// Opens an address outside the game (the store page of the forced update).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

// The desktop build has no store to send the player to: it only says where it would go.
class DesktopUrlOpener final : public UrlOpener {
public:
    void Open(const std::string& url) override;
};

}  // namespace platform
