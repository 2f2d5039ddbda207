/*
 * Passes the root view's events and wishes on to the display it is bound to. Each method reads the
 * atomic binding once into a local, so the null check and the call use the same pointer. Unbound,
 * each does nothing; scale() answers 1 and getNumberOfMonitors() answers 1.
 */
#include "gui/views/displayView.h"

#include "gui/views/display.h"

ClsDisplayView::~ClsDisplayView()
{
    // The exchange clears the binding before the display is told, so ForgetView is called at most
    // once, and only while this view was still bound.
    if (ClsDisplay* display = m_pDisplay.exchange(nullptr))
        display->ForgetView(this);
}

int ClsDisplayView::scale() const
{
    ClsDisplay* display = m_pDisplay;
    if (!display)
        return 1;
    // 0 means not yet asked. The display's scale is fetched on the first call while bound and
    // reused after that, so a later change of the display's scale is not seen here.
    if (m_nScale == 0)
        m_nScale = display->Scale();
    return m_nScale;
}

bool ClsDisplayView::OnChange()
{
    if (ClsDisplay* display = m_pDisplay)
        display->Invalidate();
    return true;
}

bool ClsDisplayView::OnShow(bool shown)
{
    if (ClsDisplay* display = m_pDisplay) {
        display->OnShow(shown);
        if (shown)
            display->Invalidate();
    }
    return true;
}

bool ClsDisplayView::ShowKeyboard(bool show)
{
    if (ClsDisplay* display = m_pDisplay)
        display->ShowKeyboard(show);
    return true;
}

bool ClsDisplayView::setShouldShow(bool shouldShow)
{
    // exchange hands back the old value, so the display is told only on a real change. For
    // example, setMonitor(2) called twice tells it once.
    if (m_bShouldShow.exchange(shouldShow) != shouldShow) {
        if (ClsDisplay* display = m_pDisplay)
            display->OnShouldShow();
    }
    return true;
}

bool ClsDisplayView::setMonitor(int monitor)
{
    if (m_nMonitor.exchange(monitor) != monitor) {
        if (ClsDisplay* display = m_pDisplay)
            display->OnSetMonitor();
    }
    return true;
}

bool ClsDisplayView::setFullScreen(bool fullScreen)
{
    if (m_bFullScreen.exchange(fullScreen) != fullScreen) {
        if (ClsDisplay* display = m_pDisplay)
            display->OnSetFullScreen();
    }
    return true;
}

int ClsDisplayView::getNumberOfMonitors() const
{
    ClsDisplay* display = m_pDisplay;
    return display ? display->getNumberOfMonitors() : 1;
}
