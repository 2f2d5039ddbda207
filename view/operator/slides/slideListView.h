// ClsSlideListView: the operator's library of free slides, one level of the slide-folder tree per screen: the
// level's folders and slides, the actions that create a text slide, import pictures as picture slides, copy a
// slide through the slide picker and create a folder, and inside a folder its name, its deletion and "Play
// Folder". Slides are reordered by dragging, only among the slides of the level. Every change is stored at
// once, and a change of account shows that account's library at once. It is the Slides tab's root (the top
// level) and the service editor opens it on a folder; a folder row pushes a further list above this one. Loop
// thread only; the file chooser blocks it while it runs.
#pragma once

#include "app/dataManager.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "gui/tables/tableEditView.h"
#include "gui/widgets/editView.h"
#include "gui/widgets/stackView.h"
#include "view/operator/slides/slideSelectView.h"

class ClsSlideListView : public ClsTableEditView, public ClsSlideSelectViewTarget, public ClsDataManagerTarget {
public:
    // Row kinds, in ClsTableRowView::m_nTag.
    enum eRow : int {
        rowCreateSlide = 1,
        rowImportPicture = 2,
        rowCopySlide = 3,
        rowCreateFolder = 4,
        rowFolderName = 5,
        rowDeleteFolder = 6,
        rowFolder = 7,
        rowSlide = 8,
        rowPlayFolder = 9,
    };
    // Where the operator's own pictures go, under the support folder, and the prefix a slide's background
    // gives them.
    static constexpr char const* strUserFolder = "visual/User/";
    static constexpr char const* strUserPrefix = "User/";

    ClsSlideListView();
    // The table first, then the members.
    ~ClsSlideListView() override;

    // Opens the level of idFolder (0 the top level). True.
    bool Init(long long idFolder);
    // The level's folder and the title; a folder that is gone makes the list show the top level.
    void LoadCurrentFolder();
    // Loads the level's folders and slides and builds the rows.
    void ReloadAll();

    // The picture import: the chooser, then each chosen file copied and made a slide, in the chooser's order.
    // The first refused or failed file ends it; what was imported before stays. False when cancelled or ended
    // by a failure.
    bool ImportPictures();
    // The stored extension of a chosen picture by its ending, exactly as written (".jpg", ".JPG", ".jpeg" or
    // ".JPEG" give ".jpg"; ".png", ".PNG"; ".tiff", ".TIFF"). False for any other.
    static bool PictureExtension(ClsString const& path, ClsString& extension);

    long long GetFolderId() const { return m_idFolder; }
    ClsPointer<ClsSlideFolder> GetFolder() const { return m_pFolder; }
    ClsSlideList const& GetSlides() const { return m_slides; }
    ClsSlideFolderList const& GetFolders() const { return m_folders; }
    // The create-folder dialog's name field while the dialog is open.
    ClsPointer<ClsEditView> GetFolderNameEdit() const { return m_pFolderNameEdit; }

    bool OnPopView(ClsPointer<ClsStackableView> popped) override;
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    bool OnRowChanged(unsigned long section, unsigned long row) override;
    bool CanPickupRow(unsigned long section, unsigned long row, bool& copy) override;
    bool CanDropRow(unsigned long section, unsigned long row, bool& copy) override;
    void DroppedRow(unsigned long section, unsigned long row, bool copy) override;
    bool OnSlideClicked(ClsPointer<ClsSlide> slide) override;
    // The server sends no slides or folders: only a change of account changes what a level lists.
    void OnDataChange() override { }
    // The level is built again for the account now signed in; inside another account's folder it shows the top
    // level.
    void OnUserChange() override;

    bool OnCreateFolderDialog(ClsPointer<ClsView> sender);
    bool OnDeleteFolder(ClsPointer<ClsView> sender);
    bool OnCancelDeleteFolder(ClsPointer<ClsView> sender);

private:
    ClsStackView* ParentStack() const;
    // Pushes the slide's editor above this list.
    void OpenEditor(ClsPointer<ClsSlide> slide);
    void OpenFolder(long long idFolder);
    void ShowCreateFolder();
    bool CreateTextSlide();
    bool PlayFolder();
    void AskDeleteFolder();
    // The tag of the row, or 0 when there is none there.
    int TagAt(unsigned long section, unsigned long row) const;
    bool SectionHoldsSlide(unsigned long section) const;

    ClsSlideList m_slides;
    ClsSlideFolderList m_folders;
    ClsPointer<ClsSlideFolder> m_pFolder;
    long long m_idFolder = 0;
    ClsPointer<ClsEditView> m_pFolderNameEdit;
    ClsPointer<ClsStackView> m_pStackView; // weak: the stack holds this list
};
