#include "gui/widgets/formKeys.h"

#include "gui/widgets/editView.h"

namespace {

void JoinFields(ClsView& view)
{
    for (ClsPointer<ClsView> const& child : view.GetChildren()) {
        if (!child)
            continue;
        if (auto* field = dynamic_cast<ClsEditView*>(child.Get()))
            field->SetInForm(true);
        JoinFields(*child);
    }
}

} // namespace

ClsFormKeys::ClsFormKeys(ClsView& form, ClsButtonView& confirm, ClsButtonView& cancel)
    : m_form(form)
    , m_confirm(confirm)
    , m_cancel(cancel)
{
}

ClsFormKeys::~ClsFormKeys()
{
    if (ClsKeyboardManager* keyboard = ClsKeyboardManager::Existing())
        keyboard->RemoveResponder(this, false);
}

void ClsFormKeys::Listen()
{
    ClsKeyboardManager* keyboard = ClsKeyboardManager::GetSingleton();
    keyboard->RemoveResponder(this, false);
    keyboard->AddResponder(this, false);
    JoinFields(m_form);
}

bool ClsFormKeys::OnKey(eKey key, bool, bool)
{
    if (!m_form.GetParent())
        return false;
    if (key != keyReturn && key != keyEscape)
        return false;
    // Taken even when the button's handler refuses (a name still missing): the key must not reach the screens
    // under the form, where Return would start the next item live.
    (key == keyReturn ? m_confirm : m_cancel).Activate();
    return true;
}

bool ClsFormKeys::OnString(ClsString const&)
{
    return false;
}

bool ClsFormKeys::OnCommand(eCommand, ClsString&)
{
    return false;
}
