// ClsSlideSelectView: the slide picker, one level of the slide-folder tree per screen: the level's folders
// (each opens a further picker of the same kind above this one, with the same listener) and its free slides.
// Choosing a slide, or the level's folder itself when the opener allows it, goes to the listener, which decides
// what becomes of the picker. An empty level offers to open the slides list there. The slides list (to copy a
// slide) and the service editor (to add a slide or a folder) open it. Loop thread only.
#pragma once

#include "app/dataManager.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "gui/tables/tableView.h"

// The opener of a slide picker.
class ClsSlideSelectViewTarget {
public:
    virtual ~ClsSlideSelectViewTarget() = default;
    // The operator chose the slide. False keeps the picker where it is (the listener has said why).
    virtual bool OnSlideClicked(ClsPointer<ClsSlide> slide) = 0;
    // The operator chose the whole folder ("Add this folder"). False keeps the picker.
    virtual bool OnSlideFolderClicked(ClsPointer<ClsSlideFolder> folder)
    {
        (void)folder;
        return false;
    }
};

class ClsSlideSelectView : public ClsTableView, public ClsDataManagerTarget {
public:
    // Row kinds, in ClsTableRowView::m_nTag.
    enum eRow : int { rowFolder = 1, rowSlide = 2, rowAddFolder = 3, rowAddSlides = 4 };

    ClsSlideSelectView();
    ~ClsSlideSelectView() override;

    // Opens the level of idFolder (0 the top level). allowFolder offers the level's folder itself as a choice
    // inside a folder. True.
    bool Init(long long idFolder, bool allowFolder);
    // Not owned: the opener, below the picker on the stack, outlives it. Before the picker is shown.
    void SetTarget(ClsSlideSelectViewTarget* target) { m_pTarget = target; }
    ClsSlideSelectViewTarget* GetTarget() const { return m_pTarget; }

    // The level's folder record; a folder that is gone makes the picker show the top level.
    void LoadCurrentFolder();
    // Loads the level and builds its rows.
    void ReloadAll();

    long long GetFolderId() const { return m_idFolder; }
    ClsSlideList const& GetSlides() const { return m_slides; }
    ClsSlideFolderList const& GetFolders() const { return m_folders; }

    // A screen above was popped (a slides list may have added slides here): the level is loaded again.
    bool OnPopView(ClsPointer<ClsStackableView> popped) override;
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // The server sends no slides or folders: only a change of account changes what a level lists.
    void OnDataChange() override { }
    // A shown level is built again for the account now signed in; inside another account's folder it shows the
    // top level. One its opener holds unshown is built at its next opening.
    void OnUserChange() override;

private:
    ClsSlideList m_slides;
    ClsSlideFolderList m_folders;
    ClsPointer<ClsSlideFolder> m_pFolder;
    long long m_idFolder = 0;
    bool m_bAllowFolder = false;
    ClsSlideSelectViewTarget* m_pTarget = nullptr;
};
