// ClsDialogView: frames a content view with OK and Cancel buttons on a band beneath it. Its owner pushes it as
// a modal and takes it down again in the callback, which reads m_bOK to learn which button was used. Return
// answers OK and Escape Cancel, also from the content's text fields.
#pragma once

#include "gui/views/view.h"
#include "gui/views/widgetCallback.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/formKeys.h"

class ClsDialogView : public ClsView {
public:
    // The content becomes its child; the dialog is as wide as the content and tall enough for the buttons.
    ClsDialogView(ClsPointer<ClsView> target, ClsViewCallback callback, ClsPointer<ClsView> content);

    // Titles, colours and callbacks of the two buttons; both become children, OK before Cancel in the Tab
    // order, and the dialog starts taking Return and Escape. True.
    bool Init();
    // The owner's callback runs with the dialog as sender, which stays alive until the loop message ends even
    // when the owner takes it down and lets go of it there. Its result, or true without a callback.
    bool OnOK(ClsPointer<ClsView> sender);
    bool OnCancel(ClsPointer<ClsView> sender);
    // Lets go of the content. True.
    bool Free();

    bool OnResize(int width, int height) override;
    bool OnDraw(ClsViewDraw& node) override;

    ClsButtonView& GetOKButton() { return m_ok; }
    ClsButtonView& GetCancelButton() { return m_cancel; }

    static int s_margin;
    static int s_gap;
    static int s_button_height;

    // False until OK is pressed; the callback reads it.
    bool m_bOK = false;

private:
    bool Answer(bool ok);

    ClsWidgetCallback m_callback;
    ClsPointer<ClsView> m_pContent;
    ClsButtonView m_ok; // members: their own pointers own nothing
    ClsButtonView m_cancel;
    ClsFormKeys m_keys { *this, m_ok, m_cancel };
};
