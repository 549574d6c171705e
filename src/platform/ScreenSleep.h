#pragma once

namespace platform {

// Whether the device may dim and lock its screen while the game runs. The game keeps it
// awake only while a battle plays itself (auto-play), then gives the device back its own
// sleep setting.
class ScreenSleep {
public:
    virtual ~ScreenSleep() = default;
    // True: the screen stays on; false: the system's own sleep setting applies again.
    virtual void SetKeepAwake(bool keepAwake) = 0;
    virtual bool KeepAwake() const = 0;
};

// The desktop: SDL's screen saver switch while SDL's video runs (a window is open);
// without a display only the wish is kept.
class DesktopScreenSleep final : public ScreenSleep {
public:
    void SetKeepAwake(bool keepAwake) override;
    bool KeepAwake() const override { return m_keepAwake; }

private:
    bool m_keepAwake = false;
};

}  // namespace platform
