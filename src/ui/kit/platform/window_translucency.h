#pragma once

#include <optional>

// Whether the display shows what lies behind the transparent pixels of a window. On an X11 desktop
// without a compositing manager it does not: transparent pixels come out black.
bool windowTranslucencyAvailable();

// Makes windowTranslucencyAvailable() answer `available` for as long as it lives (tests).
class WindowTranslucencyOverride {
public:
    explicit WindowTranslucencyOverride(bool available);
    ~WindowTranslucencyOverride();
    WindowTranslucencyOverride(const WindowTranslucencyOverride&) = delete;
    WindowTranslucencyOverride& operator=(const WindowTranslucencyOverride&) = delete;

private:
    std::optional<bool> m_previous;
};
