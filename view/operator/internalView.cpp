#include "view/operator/internalView.h"

#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/system/crashDump.h"
#include "core/system/datetime.h"
#include "core/system/fileOperations.h"
#include "data/settings.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/atOnce.h"
#include "gui/views/platformServices.h"
#include "gui/views/widgetCallback.h"
#include "gui/widgets/questionView.h"

ClsInternalView* ClsInternalView::s_pSingleton = nullptr;

namespace {

void SetIntegerSetting(char const* key, long value)
{
    if (!ClsSettings::GetSingleton()->Set(key, value))
        Trace("Failed to store the setting %s\n", key);
}

} // namespace

ClsInternalView::ClsInternalView()
{
    s_pDefaultModal = ClsPointer<ClsView>::NotOwning(this);
    s_pSingleton = this;
}

ClsInternalView::~ClsInternalView()
{
    Free();
    if (s_pDefaultModal.Get() == this)
        s_pDefaultModal = ClsPointer<ClsView>();
    if (s_pSingleton == this)
        s_pSingleton = nullptr;
    // The screens are members: the tree's unowned links to them must not outlive them.
    RemoveAllChilds();
}

ClsPointer<ClsQuestionView> ClsInternalView::NewQuestion(ClsString const& title, ClsString const& message)
{
    ClsPointer<ClsQuestionView> question(new ClsQuestionView);
    question->SetThis(question);
    question->SetTitle(title);
    question->SetMessage(message);
    return question;
}

bool ClsInternalView::Init()
{
    m_preview.Init(false);
    m_live.Init();
    AddChild(ClsPointer<ClsView>::NotOwning(&m_live));
    AddChild(ClsPointer<ClsView>::NotOwning(&m_preview));
    return true;
}

bool ClsInternalView::Free()
{
    m_live.Free();
    m_preview.Free();
    return true;
}

bool ClsInternalView::OnResize(int width, int height)
{
    // Two 16:9 screens side by side, centred in the height that is left.
    int const gap = 20;
    int const paneWidth = (width - 3 * gap) / 2;
    int const paneHeight = paneWidth * 9 / 16;
    int const top = (height - paneHeight) / 2;
    PlaceAtOnce(m_live, gap, top, paneWidth, paneHeight);
    PlaceAtOnce(m_preview, 2 * gap + paneWidth, top, paneWidth, paneHeight);
    return true;
}

bool ClsInternalView::OnDraw(ClsViewDraw& node)
{
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, s_background_colour, AtOnce(255)));
    return true;
}

bool ClsInternalView::OnFatalError(ClsPointer<ClsView> sender)
{
    (void)sender;
    closeApp();
    return true;
}

bool ClsInternalView::OnEmailDumpFile(ClsPointer<ClsView> sender)
{
    (void)sender;
    Trace("The crash dump cannot be sent from this version\n");
    ClsPointer<ClsQuestionView> question = NewQuestion("Diagnostics", kDumpNotSentMessage);
    ClsPointer<ClsView> self = ClsPointer<ClsView>::NotOwning(this);
    question->AddButton("Yes", self, ViewCallback(&ClsInternalView::OnCancel), true);
    question->AddButton("No", self, ViewCallback(&ClsInternalView::OnRemoveDumpFile), false);
    question->Show();
    return true;
}

bool ClsInternalView::OnRemoveDumpFile(ClsPointer<ClsView> sender)
{
    (void)sender;
    ClsString const dated = ClsDateTime::GetLocalDateTime().Format("psalmlantern-(%Y-%m-%d-%H-%M-%S).dmp");
    if (!ClsFileMove(g_directoryContent + g_crashDumpFile, g_directoryContent + dated))
        Trace("Failed to rename the crash dump to %s\n", static_cast<char const*>(dated));
    return true;
}

bool ClsInternalView::OnInstallUpdate(ClsPointer<ClsView> sender)
{
    (void)sender;
    openURL(ClsString("https://") + g_host + "/download");
    return true;
}

bool ClsInternalView::OnInstallUpdateAndQuit(ClsPointer<ClsView> sender)
{
    OnInstallUpdate(sender);
    closeApp();
    return true;
}

bool ClsInternalView::OnCancel(ClsPointer<ClsView> sender)
{
    (void)sender;
    return true;
}

bool ClsInternalView::OnChangeAudioToFast(ClsPointer<ClsView> sender)
{
    (void)sender;
    SetIntegerSetting("pitchChoice", -1);
    return true;
}

bool ClsInternalView::OnChangeAudioIgnore(ClsPointer<ClsView> sender)
{
    (void)sender;
    SetIntegerSetting("changeAudioIgnore", 1);
    return true;
}
