/*
 * Builds the font picker as a table: section 0 holds the reset row, the own-font row and possibly
 * a row for an own font outside the library, and section 1 lists the library read from a JSON
 * index. Init shows the index cached on disk and then fetches a fresh one. StartDownload records
 * the file in m_file and shows the spinner, and OnDownload sends the answer to ReceiveIndex or
 * ReceiveFont by comparing m_file with the index name. Downloaded and imported fonts are staged,
 * test-loaded, and only then committed and passed to Choose, which tells the owner and rebuilds
 * the rows.
 */
#include "view/operator/pickers/fontChoiceView.h"

#include "app/corePlayer.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/formats/jsonParser.h"
#include "core/system/file.h"
#include "core/system/stagedFile.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/platformServices.h"
#include "gui/widgets/messageView.h"
#include "view/operator/rows.h"
#include "view/output/backgroundHelper.h"

#include <cstring>

namespace {

// The content host's folder; the requested file name is appended to it.
constexpr char g_contentPath[] = "/contentV2/font/";
// Fonts and the cached index, relative to the support folder.
constexpr char g_fontFolder[] = "visual/User/";
// The largest index kept on disk that is read back.
constexpr unsigned long g_indexLimit = 16UL << 20;
// The icon of the row of the current font.
constexpr int kCurrentIcon = 2;

// Whether the screen can fetch anything at all.
bool CanFetch()
{
    return networkAvailable() && ClsServerRequest::ContentHost().HasContent();
}

ClsString FontPath(ClsString const& filename)
{
    // For "a.ttf" this is the support folder followed by "visual/User/a.ttf".
    return g_directoryContent + g_fontFolder + filename;
}

} // namespace

char const* get_filename_from_path(char const* path)
{
    char const* slash = strrchr(path, '/');
    char const* backslash = strrchr(path, '\\');
    // For "a\\b/c.ttf" the slash comes after the backslash, so "c.ttf" is returned.
    char const* last = slash > backslash ? slash : backslash;
    return last ? last + 1 : path;
}

ClsFontChoiceView::ClsFontChoiceView() = default;

ClsFontChoiceView::~ClsFontChoiceView()
{
    // Any request keyed by this view is abandoned before the members its reply would touch are
    // torn down.
    ClsServerRequest::Abandon(this);
    // The spinner is a member: the tree's unowned link to it must not outlive it.
    RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    ClsTableView::Free();
}

bool ClsFontChoiceView::Init()
{
    ClsTableView::Init();
    SetTitle("Font");
    m_spinner.Init();
    // m_file names the index even when StartDownload returns early offline, so OnDownload and
    // DownloadFailed treat the screen's request as the index's.
    m_file = strIndex;
    unsigned long length = 0;
    // Without a readable cache the library starts empty until the download answers.
    ClsMallocPtr<unsigned char[]> cached = ReadWholeFile(FontPath(strIndex), length, g_indexLimit);
    if (cached)
        ReadIndex(ClsString(reinterpret_cast<char const*>(cached.get()), length));
    // The fresh index is fetched even after a cache was read, and ReceiveIndex replaces the list
    // shown first.
    StartDownload(strIndex);
    return ReloadAll();
}

bool ClsFontChoiceView::SetCallback(ClsPointer<ClsView> view, ClsViewCallback callback)
{
    m_callback.Set(view, callback);
    return true;
}

bool ClsFontChoiceView::IsLibraryFileName(ClsString const& name)
{
    static constexpr char ending[] = ".ttf";
    size_t const n = sizeof ending - 1;
    char const* text = name;
    // A length that differs from strlen means an embedded NUL. The name must also be longer than
    // the ending, so ".ttf" alone is refused and "a.ttf" passes.
    if (strlen(text) != name.Length() || name.Length() <= n || strcmp(text + name.Length() - n, ending) != 0)
        return false;
    for (char const* p = text; *p; ++p) {
        unsigned char const c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\\' || c < ' ' || c == 0x7f)
            return false;
    }
    // Any "..", even inside a name such as "a..b.ttf", is refused.
    return strstr(text, "..") == nullptr;
}

bool ClsFontChoiceView::ReadIndex(ClsString const& text)
{
    ClsJson index;
    ClsString error;
    if (!ClsJsonParser().Parse(text, index, error)) {
        Trace("Error: %s\n", static_cast<char const*>(error));
        return false;
    }
    if (index.GetType() != ClsJson::jsonArray) {
        Trace("Error: The font index is no list\n");
        return false;
    }
    // The parse and type checks return before this, so a bad text keeps the previous list.
    m_fonts.RemoveAll();
    for (unsigned long i = 0; i < index.GetCount(); i++) {
        Item item { index[i]["name"].GetString(), index[i]["filename"].GetString() };
        // Entries whose file name fails the check are skipped; the rest keep index order.
        if (IsLibraryFileName(item.filename))
            m_fonts.Add(item);
    }
    return true;
}

bool ClsFontChoiceView::ReloadAll()
{
    // m_font is read from the setting on every rebuild, so the current mark follows what the owner
    // stored rather than what Choose last set.
    m_font.Free();
    m_font = setting::font.Get();
    // Offline only what is on disk can be chosen.
    bool const online = CanFetch();
    RemoveAllRows();
    AddHeader(HeaderRow());
    AddRow(TextRow(0, strOriginalFont, "", m_font.IsEmpty() ? kCurrentIcon : 0, m_font.HasContent()), true);
    AddRow(TextRow(0, strMyFont, "", kOpensScreenIcon), true);
    // An own font the library does not list has no row there: it is marked current on one of its own.
    if (m_font.HasContent() && !InLibrary(m_font))
        AddRow(TextRow(0, get_filename_from_path(m_font), "", kCurrentIcon, false), true);
    AddSection();
    AddHeader(HeaderRow("Font Library"));
    bool listed = false;
    for (unsigned long i = 0; i < m_fonts.GetCount(); i++) {
        // Built in the same form Choose stores, so the current font is found by string equality.
        ClsString const font = ClsString(g_fontFolder) + m_fonts[i].filename;
        if (!online && !ClsFileExists(g_directoryContent + font))
            continue;
        bool const current = font == m_font;
        ClsPointer<ClsTableTextRowView> row = TextRow(0, m_fonts[i].name, "", current ? kCurrentIcon : 0, !current);
        // OnRowSelected finds the font through the row's m_nUserData, not its position, since
        // fonts skipped offline leave gaps.
        LinkRow(*row, i);
        AddRow(row, true);
        listed = true;
    }
    // An empty library says why, rather than leaving a bare header.
    char const* note = listed ? nullptr : !online ? strLibraryOffline : m_bIndexFailed ? strLibraryFailed : nullptr;
    if (note) {
        ClsPointer<ClsTableTextRowView> row = TextRow(0, note, "", 0, false);
        // -1 becomes the largest size_t in OnRowSelected, so a click on the note fails the bounds
        // check and does nothing.
        row->m_nUserData = -1;
        AddRow(row, true);
    }
    return FinishedRows();
}

bool ClsFontChoiceView::InLibrary(ClsString const& font) const
{
    for (unsigned long i = 0; i < m_fonts.GetCount(); i++) {
        if (font == ClsString(g_fontFolder) + m_fonts[i].filename)
            return true;
    }
    return false;
}

bool ClsFontChoiceView::StartDownload(ClsString const& file)
{
    if (!CanFetch())
        return false;
    m_file = file;
    // Each download has a connection of its own: the last one's may still be closing.
    ClsServerRequest::eStart const started = ClsServerRequest::Fetch(ClsString(g_contentPath) + file, this,
        ClsBackgroundHelper::s_downloadLimit, [this](ClsServerReply const& reply) { OnDownload(reply); });
    // With no request started the spinner is not added, so IsDownloading stays false and a later
    // click can try again.
    if (started != ClsServerRequest::eStarted)
        return false;
    SizeAtOnce(m_spinner, FinalWidth(*this), FinalHeight(*this));
    // IsDownloading tests exactly this parent link; StopSpinner removes it.
    AddChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    return true;
}

void ClsFontChoiceView::StopSpinner()
{
    RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
}

bool ClsFontChoiceView::LoadsAsFont(ClsString const& path)
{
    ClsDisplayFont font;
    // The font is opened at the rows' text size only to test it.
    font.Init(path, ClsTableTextRowView::s_text_size);
    return font.IsInitialized();
}

bool ClsFontChoiceView::Choose(ClsString const& font)
{
    m_font = font;
    // The owner is told before the rebuild, so ReloadAll reads the setting "font" the owner has
    // just stored.
    bool const answer = m_callback.Call(GetThis());
    ReloadAll();
    return answer;
}

bool ClsFontChoiceView::OnRowSelected(unsigned long section, unsigned long row)
{
    if (section == 0 && row == 0) {
        Choose(ClsString());
    } else if (section == 0 && row == 1) {
        if (ClsCorePlayer::GetSingleton()->isPlaying()) {
            // The click counts as handled, and nothing is chosen, while the player plays.
            ClsMessageView::Show("PsalmLantern", "Please stop playback whilst chosing user fonts.");
            return true;
        }
        return ChooseFont();
    } else if (section == 1) {
        ClsPointer<ClsTableRowView> shown;
        // A failed lookup or a note row's -1 ends here without action.
        if (!GetRow(section, row, shown) || size_t(shown->m_nUserData) >= m_fonts.GetCount())
            return true;
        ClsString const filename = m_fonts[size_t(shown->m_nUserData)].filename;
        // A font already on disk is chosen only if it still loads; one not on disk is downloaded.
        if (ClsFileExists(FontPath(filename))) {
            if (LoadsAsFont(FontPath(filename)))
                Choose(ClsString(g_fontFolder) + filename);
            else
                ClsMessageView::Show("Error", "Failed to load font");
        } else if (!IsDownloading()) {
            // One download at a time: a click meanwhile waits for the spinner to stop.
            StartDownload(filename);
        }
    }
    return true;
}

bool ClsFontChoiceView::ChooseFont()
{
    ClsList<ClsString> extensions;
    extensions.AddTail("ttf");
    ClsString path;
    if (!chooseFile(extensions, path))
        return false;
    ClsString const name = get_filename_from_path(path);
    // A copy that fails, or that is no font, leaves the namesake the setting may name as it was.
    ClsStagedFile copy;
    // The copy goes to a part file first, so an existing font of the same name stays intact until
    // Commit.
    if (!copy.Copy(FontPath(name), path))
        return false;
    if (!LoadsAsFont(copy.GetPartPath())) {
        ClsMessageView::Show("Error", "Failed to load font");
        return false;
    }
    if (copy.Commit())
        Choose(ClsString(g_fontFolder) + name);
    return false;
}

bool ClsFontChoiceView::OnResize(int width, int height)
{
    // The spinner is sized even when it is not a child, so it already fits the table when the next
    // download shows it.
    SizeAtOnce(m_spinner, width, height);
    return ClsTableView::OnResize(width, height);
}

void ClsFontChoiceView::OnDownload(ClsServerReply const& reply)
{
    // The spinner stops on every answer, good or bad, so rows can start a new download.
    StopSpinner();
    ClsHttpResponse const* response = reply.response;
    if (reply.IsGood()) {
        // m_file tells which request this answer belongs to; only one runs at a time, since rows
        // start none while the spinner turns.
        if (m_file == strIndex)
            ReceiveIndex(reply.body, reply.length);
        else
            ReceiveFont(reply.body, reply.length);
    } else if (!response) {
        DownloadFailed("the font library could not be reached");
    } else {
        Trace("Error: %s\n", static_cast<char const*>(response->reason));
        ClsString why("the download broke off");
        if (reply.ok)
            why.Format("the server answered %d %s", response->status, static_cast<char const*>(response->reason));
        DownloadFailed(why);
    }
}

void ClsFontChoiceView::ReceiveIndex(unsigned char const* body, unsigned long length)
{
    // An index that does not read, an error page say, leaves the cached one for the next offline opening.
    if (!ReadIndex(body ? ClsString(reinterpret_cast<char const*>(body), length) : ClsString())) {
        DownloadFailed("the font list did not read");
        return;
    }
    m_bIndexFailed = false;
    // The list is rebuilt before the cache write, so a failing disk write costs only the cache.
    ReloadAll();
    ClsStagedFile cache;
    if (!cache.Write(FontPath(strIndex), body, length) || !cache.Commit())
        Trace("Error: The font index could not be stored\n");
}

void ClsFontChoiceView::DownloadFailed(ClsString const& why)
{
    // A failed index only flags the list, whose note appears when nothing is listed; a failed font
    // is reported in a message naming m_file.
    if (m_file == strIndex) {
        m_bIndexFailed = true;
        ReloadAll();
        return;
    }
    ClsMessageView::Show("Error", "The font \"%s\" could not be downloaded: %s.", static_cast<char const*>(m_file),
        static_cast<char const*>(why));
}

void ClsFontChoiceView::ReceiveFont(unsigned char const* body, unsigned long length)
{
    ClsStagedFile font;
    // A failed write commits nothing, so an existing file with this name stays.
    if (!font.Write(FontPath(m_file), body, length)) {
        Trace("Error: Font \"%s\" could not be stored\n", static_cast<char const*>(m_file));
        return;
    }
    if (!LoadsAsFont(font.GetPartPath())) {
        ClsMessageView::Show("Error", "Failed to load font");
        return;
    }
    // Only a committed font becomes the choice.
    if (font.Commit())
        Choose(ClsString(g_fontFolder) + m_file);
}
