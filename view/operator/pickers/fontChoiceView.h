// ClsFontChoiceView: the screen on which the operator picks the font of the output text: the output's own font
// ("Reset to original font"), an own TrueType file ("Choose own font"), or one of the font library the content
// host offers. The library's index and its fonts are downloaded over plain HTTP into the support folder's
// "visual/User/" and kept there, so a font is fetched once and the list shows at once from the cached index the
// next time. The text style screen owns it and stores the choice, m_font, as the setting "font".
//
// Outside input: the index arrives unauthenticated, so only plain ".ttf" file names are listed; fonts are
// written whole or not at all and become the choice only once they load. Offline (no network or no content
// host) the rows that need no host are there, and of the library the fonts already downloaded.
//
// Loop thread only: the downloads' answers come from the application's socket poll, and choosing an own font
// blocks the loop while the platform's chooser runs.
#pragma once

#include "app/serverRequest.h"
#include "core/base/array.h"
#include "gui/tables/tableView.h"
#include "gui/views/widgetCallback.h"
#include "gui/widgets/spinnerView.h"

class ClsFontChoiceView : public ClsTableView {
public:
    // A font of the library.
    struct Item {
        ClsString name; // the row's text
        ClsString filename; // on the content host and in "visual/User/"
    };

    static constexpr char const* strOriginalFont = "Reset to original font";
    static constexpr char const* strMyFont = "Choose own font";
    // The library's note when it lists nothing.
    static constexpr char const* strLibraryOffline = "Offline: library fonts can be downloaded when online.";
    static constexpr char const* strLibraryFailed = "The font library could not be loaded.";
    // The library's index, on the content host and cached in "visual/User/".
    static constexpr char const* strIndex = "index.json";

    ClsFontChoiceView();
    // Abandons a download under way; the owner is not released (it was never counted).
    ~ClsFontChoiceView() override;

    // Titles the screen, shows the cached library and, with a network and a content host, starts fetching the
    // index; the spinner turns while a download runs. True.
    bool Init();
    // The owner is held weakly: it lies below the screen in the stack and outlives it. True.
    bool SetCallback(ClsPointer<ClsView> view, ClsViewCallback callback);
    // The rows, from the library and the setting "font", the current choice marked: an own font outside the
    // library on a row of its own below "Choose own font". True.
    bool ReloadAll();
    // Copies an own font into "visual/User/" (replacing its namesake only once whole and loadable) and makes it
    // the choice. False, always: the row's selection stays the table's.
    bool ChooseFont();

    // Whether a library entry names a file the screen may write: a plain name ending in ".ttf".
    static bool IsLibraryFileName(ClsString const& name);

    bool OnResize(int width, int height) override;
    bool OnRowSelected(unsigned long section, unsigned long row) override;

    ClsArray<Item> const& GetFonts() const { return m_fonts; }
    ClsSpinnerView& GetSpinner() { return m_spinner; }
    // Whether a download runs: the spinner turns meanwhile.
    bool IsDownloading() const { return m_spinner.GetParent().Get() == this; }

    // The result, read by the owner in its callback: "visual/User/" and the font's file name, relative to the
    // support folder; empty for the output's own font.
    ClsString m_font;

private:
    // Whether the font (relative to the support folder) is one of the library's.
    bool InLibrary(ClsString const& font) const;
    // Fills m_fonts from the index text; false, with the list as it was, when the text is no index.
    bool ReadIndex(ClsString const& text);
    // Fetches the file from the content host, on a request of its own; false when none starts.
    bool StartDownload(ClsString const& file);
    void StopSpinner();
    // The answer of the download of m_file: the spinner stops, and the file is read or stored, or the failure told.
    void OnDownload(ClsServerReply const& reply);
    // Whether the file can be loaded as a font.
    static bool LoadsAsFont(ClsString const& path);
    // Makes the font (relative to the support folder; empty: the output's own) the choice and tells the owner.
    bool Choose(ClsString const& font);
    void ReceiveIndex(unsigned char const* body, unsigned long length);
    void ReceiveFont(unsigned char const* body, unsigned long length);
    // A download that ended without its file: the index leaves a note in the list, a font says why at once.
    void DownloadFailed(ClsString const& why);

    ClsArray<Item> m_fonts; // the library, in index order
    bool m_bIndexFailed = false; // the last index download brought no readable list
    ClsString m_file; // what the download under way, or the last, asks for
    ClsWidgetCallback m_callback; // the owner, weak
    ClsSpinnerView m_spinner; // a child while a download runs
};

// Two strings, neither pointing into itself.
template <> struct ClsRelocatable<ClsFontChoiceView::Item> : std::true_type {
};

// The text after the path's last '/' or '\', whichever comes later; the whole path when it holds neither. A
// pointer into path.
char const* get_filename_from_path(char const* path);
