/*
 * Runs the modal feedback form. Init lays out the invitation text, a multiline field, Send and
 * Cancel, all placed below the wrapped text's height. A Send press goes through OnButton, Validate
 * and StartToServer to OnConnected, which posts a feedback record whose one item holds the field's
 * text, and then to OnReply, which closes the form on a 2xx status. Each failure goes through
 * Fail, which ends the attempt and returns the focus to where the operator was.
 */
#include "view/operator/account/feedbackView.h"

#include "app/jsonPost.h"
#include "core/base/directories.h"
#include "data/feedback.h"
#include "data/session.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/atOnce.h"
#include "gui/widgets/messageView.h"

char const* const ClsFeedbackView::s_invitation
    = "We would love your feedback. PsalmLantern is shaped by real churches using it week by week, so your ideas, "
      "frustrations, and rough edges help us decide what to improve next.";

namespace {

constexpr int kFeedbackWidth = 350;
constexpr int kFeedbackMargin = 20;
constexpr int kFeedbackWrap = 310;
constexpr int kFeedbackTextSize = 16;
// The text alignment ClsFontWrappedDraw reads as left.
constexpr int kFeedbackAlignLeft = 3;
constexpr unsigned char kFeedbackWhite = 255;
constexpr char s_couldNotSend[] = "Could not send feedback.";

} // namespace

ClsFeedbackView::ClsFeedbackView() = default;

ClsFeedbackView::~ClsFeedbackView()
{
    // The form's requests are abandoned first, since the connect and reply lambdas capture this.
    ClsServerRequest::Abandon(this);
    RemoveAllChilds();
}

int ClsFeedbackView::TextHeight() const
{
    return m_font.HeightWrapped(m_text, kFeedbackWrap);
}

bool ClsFeedbackView::Init()
{
    // Init runs at each opening; the font is loaded only the first time.
    if (!m_font.IsInitialized())
        m_font.Init(g_directoryResource + s_font_name, kFeedbackTextSize);
    m_text = s_invitation;
    // Every row below is offset by the text's height: with th = 60, the field sits at y 100, the
    // buttons at y 280, and the form is 340 high.
    int const th = TextHeight();

    float h, s, b;
    s_main_colour.getHSB(h, s, b);
    // The children are set up and added once; later openings only reset text, callbacks and
    // places.
    if (!m_bLaidOut) {
        m_edit.Init();
        m_edit.SetHint("Feedback");
        m_edit.SetMultiline(true);
        m_edit.SetWordWrap(true);
        AddChild(ClsPointer<ClsView>::NotOwning(&m_edit));
        m_buttonSend.Init();
        m_buttonSend.SetColour(ClsColour(h, 0.7f, 1.0f));
        m_buttonSend.SetTitle("Send");
        AddChild(ClsPointer<ClsView>::NotOwning(&m_buttonSend));
        m_buttonCancel.Init();
        m_buttonCancel.SetTextColour(ClsColour(h, 0.5f, 0.8f));
        m_buttonCancel.SetColour(ClsColour(h, 0, 0));
        m_buttonCancel.SetTitle("Cancel");
        AddChild(ClsPointer<ClsView>::NotOwning(&m_buttonCancel));
        m_edit.SetNext(ClsPointer<ClsFocusView>::NotOwning(&m_buttonSend));
        m_buttonSend.SetNext(ClsPointer<ClsFocusView>::NotOwning(&m_buttonCancel));
        m_bLaidOut = true;
    }
    // Rearmed at each opening, in case the form was closed while Send was disarmed.
    ArmSend();
    m_buttonCancel.SetCallback(GetThis(), ViewCallback(&ClsFeedbackView::OnButton));
    m_edit.SetText("");
    PlaceAtOnce(m_edit, kFeedbackMargin, th + 40, kFeedbackWrap, 160);
    m_edit.SetFocus();
    m_keys.Listen();
    // Two 152-wide buttons: 20 + 152 ends at 172, the second starts at 178 and ends at 330,
    // leaving the 20 margin of the 350 width.
    PlaceAtOnce(m_buttonSend, kFeedbackMargin, th + 220, 152, 40);
    PlaceAtOnce(m_buttonCancel, 178, th + 220, 152, 40);

    // A zero width means the spinner was never initialised; it covers the whole form while shown.
    if (m_spinner.GetWidth().FinalValue() == 0)
        m_spinner.Init();
    SizeAtOnce(m_spinner, kFeedbackWidth, th + 280);
    SizeAtOnce(*this, kFeedbackWidth, th + 280);
    SetChanged(true);
    return true;
}

void ClsFeedbackView::ArmSend()
{
    m_buttonSend.SetCallback(GetThis(), ViewCallback(&ClsFeedbackView::OnButton));
}

bool ClsFeedbackView::Validate()
{
    if (!m_edit.GetText().IsEmpty())
        return true;
    ClsMessageView::Show("Error", "Please enter feedback.");
    m_edit.SetFocus();
    return false;
}

void ClsFeedbackView::Close()
{
    // Without a parent, Close does nothing.
    if (ClsPointer<ClsView> const parent = GetParent()) {
        parent->PopModal();
        parent->SetChanged(true);
    }
}

bool ClsFeedbackView::OnButton(ClsPointer<ClsView> sender)
{
    if (sender.Get() == &m_buttonCancel) {
        Close();
        return true;
    }
    if (sender.Get() != &m_buttonSend || !Validate())
        return true;
    ClsFocusView* const last = ClsFocusView::LastFocusWithin(*this);
    // After a failure the focus returns here, or to the field when nothing in the form had the
    // focus.
    m_pAttemptFocus = last ? last : &m_edit;
    // Disarmed until the attempt ends, so a second press sends nothing.
    m_buttonSend.SetCallback(ClsPointer<ClsView>(), nullptr);
    if (!m_spinner.GetParent())
        AddChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    SetChanged(true);
    // Each message has a connection of its own: the last one's may still be closing.
    ClsServerRequest::eStart const started = ClsServerRequest::StartToServer(
        this, [this](ClsServerRequest& request, int result) { OnConnected(request, result); });
    // A connection that cannot start ends the attempt at once through Fail, so the spinner goes
    // and Send is armed again.
    if (started != ClsServerRequest::eStarted)
        Fail(ClsServerRequest::StartError(started));
    return true;
}

void ClsFeedbackView::EndAttempt()
{
    if (m_spinner.GetParent())
        RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    ArmSend();
    SetChanged(true);
}

void ClsFeedbackView::Fail(ClsString const& message)
{
    EndAttempt();
    ClsMessageView::Show("Error", "%s", static_cast<char const*>(message));
    // The message is kept for another try: once the failure is read the keys go back to where the operator was.
    ClsMessageView::ReturnFocusTo(GetThis(), m_pAttemptFocus);
}

void ClsFeedbackView::OnConnected(ClsServerRequest& request, int result)
{
    // A nonzero result means the connection was not made; its error text is shown.
    if (result != 0) {
        Fail(ClsServerRequest::ConnectionError(result));
        return;
    }
    ClsSession const* session = ClsSession::GetCurrentSession();
    ClsFeedback feedback;
    feedback.idUser = session->idUser;
    feedback.name = "App Feedback";
    ClsPointer<ClsFeedbackItem> item(new ClsFeedbackItem);
    item->name = "Feedback";
    item->value = m_edit.GetText();
    feedback.items.AddTail(item);
    ClsJson json;
    feedback.ToJson(json);
    auto const replied = [this](ClsServerRequest&, bool ok, ClsHttpResponse const* response, ClsString const&) {
        OnReply(ok, response);
    };
    // An empty session value sends no cookie.
    if (!PostJson(request, "/feedbacks/", json, replied, session->value))
        Fail(s_couldNotSend);
}

void ClsFeedbackView::OnReply(bool ok, ClsHttpResponse const* response)
{
    // Only a status from 200 to 299 is a success; a missing response or, say, a 404 shows the
    // fixed message, never the reply's text.
    if (!ok || !response || response->status < 200 || response->status > 299) {
        Fail(s_couldNotSend);
        return;
    }
    // The attempt ends before Close, so Send is armed for the next opening.
    EndAttempt();
    Close();
    ClsMessageView::Show("Feedback", "Thank you for your feedback.");
}

bool ClsFeedbackView::OnDraw(ClsViewDraw& node)
{
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    // The background fills the form's final size; the invitation is drawn in white from (20, 20),
    // wrapped at 310.
    node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, s_modal_background_colour, AtOnce(255)));
    node.Add(new ClsFontWrappedDraw(m_font, m_text, kFeedbackMargin, kFeedbackMargin,
        ClsColour(kFeedbackWhite, kFeedbackWhite, kFeedbackWhite), AtOnce(255), 0, kFeedbackWrap, kFeedbackAlignLeft));
    return true;
}
