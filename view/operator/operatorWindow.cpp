/*
 * Finds the operator window that a view belongs to, and builds and shows the window's questions.
 * Of walks up from a view. NewQuestion and AskYesNo create a question, add its buttons and show
 * it.
 */
#include "view/operator/operatorWindow.h"

#include "gui/widgets/questionView.h"
#include "gui/widgets/stackView.h"

ClsOperatorWindow* ClsOperatorWindow::Of(ClsView const& view)
{
    // The cast drops const only because dynamic_cast must give a non-const window pointer; the
    // view itself is not changed.
    ClsView* at = const_cast<ClsView*>(&view);
    while (at) {
        if (auto* window = dynamic_cast<ClsOperatorWindow*>(at))
            return window;
        ClsView* const parent = at->GetParent().Get();
        auto* const screen = dynamic_cast<ClsStackableView*>(at);
        // The walk follows the parent while there is one. A stackable screen with no parent is
        // followed into the stack that holds it. A view with neither ends the walk, and the result
        // is null.
        at = parent || !screen ? parent : ClsStackView::Of(*screen);
    }
    return nullptr;
}

ClsPointer<ClsQuestionView> ClsOperatorWindow::NewQuestion(ClsString const& title, ClsString const& message)
{
    ClsPointer<ClsQuestionView> question(new ClsQuestionView);
    question->SetTitle(title);
    question->SetMessage(message);
    return question;
}

void ClsOperatorWindow::AskYesNo(ClsString const& title, ClsString const& message, ClsPointer<ClsView> target,
    ClsViewCallback yes, ClsViewCallback no, ClsQuestionView::eAnswer yesAnswer)
{
    ClsPointer<ClsQuestionView> const question = NewQuestion(title, message);
    question->AddButton("Yes", target, yes, true, yesAnswer);
    // No always keeps things as they are, whatever the caller passed as yesAnswer.
    question->AddButton("No", target, no, false, ClsQuestionView::answerKeeps);
    question->Show();
}
