// ClsOperatorWindow: what the operator window offers the screens it holds, so that a screen needs neither the
// window's root nor the live screen: putting a slide, a song or service items live, popping a screen up over
// the whole left column, closing back to the switcher, the question of the live keys and the window's previews
// of the output. The operator root implements it; a screen finds it with Of and asks it at the moment it acts.
//
// Loop thread only.
#pragma once

#include "core/base/list.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"
#include "gui/widgets/questionView.h"

#include <functional>

class ClsOutputView;
class ClsServiceItem;
class ClsSlide;
class ClsSong;
class ClsStackableView;
class ClsView;

class ClsOperatorWindow {
public:
    // The window the view stands in, through its parents and, for a covered screen out of the tree, through the
    // stack that holds it. Null when the view is in no operator window.
    static ClsOperatorWindow* Of(ClsView const& view);
    // A question with its title and message, made shared as Show wants it; the caller adds the buttons and shows
    // it over the window.
    static ClsPointer<ClsQuestionView> NewQuestion(ClsString const& title, ClsString const& message);
    // Shows a question answered "Yes", the default button, or "No", which changes nothing and is Escape's; a
    // Yes that destroys has the question open on No.
    static void AskYesNo(ClsString const& title, ClsString const& message, ClsPointer<ClsView> target,
        ClsViewCallback yes, ClsViewCallback no, ClsQuestionView::eAnswer yesAnswer);

    // Each hands the live screen a fresh copy from the database and, once it took it, slides the live side in.
    // False, with nothing shown, when the live screen did not take it (a slide or song no longer stored).
    virtual bool PresentSlide(ClsPointer<ClsSlide>& slide) = 0;
    virtual bool PresentSong(ClsPointer<ClsSong>& song) = 0;
    virtual bool PresentServiceItems(ClsList<ClsPointer<ClsServiceItem>>& items) = 0;
    // Slides the screen up from the bottom over the whole left column, the switcher included; the opener hears
    // of its pop. The stack holds a counted pointer to the screen. The stack's answer.
    virtual bool PopUp(ClsPointer<ClsStackableView> screen, ClsPointer<ClsStackableView> opener) = 0;
    // Pops every screen popped up over the switcher. True.
    virtual bool CloseToSwitcher() = 0;
    // Shows the question of the live keys. True.
    virtual bool showKeyboardShortcuts() = 0;
    // Calls fn with each of the window's previews of the output, which follow the operator's display settings.
    virtual void ForEachPreview(std::function<void(ClsOutputView&)> const& fn) = 0;

protected:
    // Not deleted through the interface: the application core owns the one window.
    ~ClsOperatorWindow() = default;
};
