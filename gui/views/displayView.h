// ClsDisplayView: the root view of a window, bound to the display that shows it. Changes that bubble up to it
// rebuild the display's draw tree; it answers the tree's scale from the display and carries the window's
// wishes (shown, on which monitor, full screen) to the display.
#pragma once

#include "gui/views/view.h"

#include <atomic>

class ClsDisplay;

class ClsDisplayView : public ClsView {
public:
    ClsDisplayView() = default;
    // Unbinds itself from its display first.
    ~ClsDisplayView() override;

    // The display's scale, asked once and kept; 1 while unbound.
    int scale() const override;
    // Rebuilds the bound display's draw tree. True.
    bool OnChange() override;
    // Tells the bound display, which draws again when shown. True.
    bool OnShow(bool shown) override;
    // Forwards to the bound display.
    virtual bool ShowKeyboard(bool show);

    // Each stores a changed value and tells the bound display. True. Loop thread; the display reads the
    // values from other threads.
    bool setShouldShow(bool shouldShow);
    bool setMonitor(int monitor);
    bool setFullScreen(bool fullScreen);
    bool getShouldShow() const { return m_bShouldShow; }
    int getMonitor() const { return m_nMonitor; }
    bool getFullScreen() const { return m_bFullScreen; }
    int getNumberOfMonitors() const;

    // The binding; the display sets it in its Init and Free. Not owned.
    void SetDisplay(ClsDisplay* display) { m_pDisplay = display; }
    ClsDisplay* GetDisplay() const { return m_pDisplay; }

private:
    mutable int m_nScale = 0; // 0 until asked
    std::atomic<ClsDisplay*> m_pDisplay { nullptr };
    std::atomic<bool> m_bShouldShow { true };
    std::atomic<int> m_nMonitor { 1 };
    std::atomic<bool> m_bFullScreen { false };
};
