#pragma once

#include <functional>

namespace shell {

// What the lobby's start-up queue can show: a component that also implements this
// (a remote popup, the daily rewards, the mailbox), found on the queued object.
class PopupBase {
public:
    virtual ~PopupBase() = default;

    // Shows the popup when it has something to show. Calls `onClose` once when the
    // player dismisses it, or at once when there is nothing to show, and `onOpen` when
    // the player takes its main action (claim, go to the quest, go to the shop). The
    // queue waits until one of them has been called; either may come after the popup's
    // object is gone, so neither may assume the caller still exists.
    virtual void TryShowPopup(std::function<void()> onClose, std::function<void()> onOpen) = 0;
    // Called on every popup of the scene's own list before any remote popup joins it.
    virtual void Init() = 0;

protected:
    PopupBase() = default;
    PopupBase(const PopupBase&) = default;
    PopupBase& operator=(const PopupBase&) = default;
};

}  // namespace shell
