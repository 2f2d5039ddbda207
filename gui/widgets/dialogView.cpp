/*
 * Shows a content view above a row of OK and Cancel buttons and reports the answer through the
 * callback, with the dialog as sender. The constructor takes the content and sizes the dialog
 * around it; Init must then set up the buttons, the focus chain and the key listener. Answer
 * stores the choice in m_bOK, asks for the dialog to be released after the current message, then
 * calls the callback.
 */
#include "gui/widgets/dialogView.h"

#include "gui/graphics/shapeDraw.h"
#include "gui/views/releaseLater.h"

int ClsDialogView::s_margin = 20;
int ClsDialogView::s_gap = 6;
int ClsDialogView::s_button_height = 36;

ClsDialogView::ClsDialogView(ClsPointer<ClsView> target, ClsViewCallback callback, ClsPointer<ClsView> content)
    : m_pContent(content)
{
    m_callback.Set(target, callback);
    AddChild(content);
    // Content height plus two margins and a button row: content 200 tall gives 276.
    SetSize(int(content->GetWidth().FinalValue()),
        int(content->GetHeight().FinalValue()) + 2 * s_margin + s_button_height, 0, animationEaseOut, 1.2);
}

bool ClsDialogView::Init()
{
    float h, s, b;
    s_main_colour.getHSB(h, s, b);
    m_ok.Init();
    m_ok.SetTitle("OK");
    m_ok.SetCallback(GetThis(), ViewCallback(&ClsDialogView::OnOK));
    m_ok.SetColour(s_main_colour);
    m_ok.SetTextColour(s_text_colour);
    m_cancel.Init();
    m_cancel.SetTitle("Cancel");
    m_cancel.SetCallback(GetThis(), ViewCallback(&ClsDialogView::OnCancel));
    m_cancel.SetColour(s_text_colour);
    // The main colour's hue at saturation 0.5 and brightness 0.8.
    m_cancel.SetTextColour(ClsColour(h, 0.5f, 0.8f));
    AddChild(ClsPointer<ClsView>::NotOwning(&m_ok));
    AddChild(ClsPointer<ClsView>::NotOwning(&m_cancel));
    // Focus moves from OK to Cancel.
    m_ok.SetNext(ClsPointer<ClsFocusView>::NotOwning(&m_cancel));
    m_keys.Listen();
    // Places the buttons for the size set in the constructor, since they exist only from here on.
    OnResize(int(GetWidth().FinalValue()), int(GetHeight().FinalValue()));
    return true;
}

bool ClsDialogView::Answer(bool ok)
{
    // Set before the callback, so the handler can read the answer.
    m_bOK = ok;
    // A counted copy keeps the dialog alive through the release request and the callback, whatever
    // they drop.
    ClsPointer<ClsView> const self = GetThis().Counted();
    ReleaseAfterMessage(self);
    return m_callback.Call(self);
}

bool ClsDialogView::OnOK(ClsPointer<ClsView>)
{
    return Answer(true);
}

bool ClsDialogView::OnCancel(ClsPointer<ClsView>)
{
    return Answer(false);
}

bool ClsDialogView::Free()
{
    // Detaches the content the constructor added.
    RemoveChild(m_pContent);
    return true;
}

bool ClsDialogView::OnResize(int width, int height)
{
    int const y = height - s_margin - s_button_height;
    // Two equal buttons between the margins with a gap: width 300 gives 127 each, OK at 20 and
    // Cancel at 153, ending at 280.
    int const buttonWidth = (width - 2 * s_margin) / 2 - s_gap / 2;
    PlaceAtOnce(m_ok, s_margin, y, buttonWidth, s_button_height);
    PlaceAtOnce(m_cancel, s_margin + buttonWidth + s_gap, y, buttonWidth, s_button_height);
    return true;
}

bool ClsDialogView::OnDraw(ClsViewDraw& node)
{
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    // A background band behind the button row, from two margins and a button height above the
    // bottom down to the bottom.
    node.Add(new ClsRectDraw(
        AtOnce(0), height - (s_button_height + 2 * s_margin), AtOnce(width), height, s_background_colour, AtOnce(255)));
    // Nothing here animates.
    return false;
}
