/*
 * Stores the pair Set is given; Same decides whether Set changes anything, and Call resolves the
 * weak target afresh on each call.
 */
#include "gui/views/widgetCallback.h"

bool ClsWidgetCallback::Set(ClsPointer<ClsView> target, ClsViewCallback callback)
{
    if (Same(target, callback))
        return false;
    m_target = target.Weak();
    m_callback = callback;
    return true;
}

bool ClsWidgetCallback::Same(ClsPointer<ClsView> const& target, ClsViewCallback callback) const
{
    // Liveness is compared too, so a dead target at the same address as a live one counts as a
    // change.
    return m_callback == callback && m_target.Address() == target.Address() && bool(m_target) == bool(target);
}

bool ClsWidgetCallback::Call(ClsPointer<ClsView> sender) const
{
    ClsPointer<ClsView> const target = m_target.Counted();
    if (!m_callback || !target)
        return true;
    return (target.Get()->*m_callback)(sender);
}
