// ClsSlideFolderSelectView: the "Move to..." picker of a slide's folder, one level of the slide-folder tree
// per screen. Its first row chooses the level itself; a folder without subfolders is chosen with one click,
// one with subfolders opens the next level above this one (same listener, same view to return to). A choice
// the listener accepts pops the stack back to the opener. The slide editor holds one by value and opens it at
// the top level each time. Loop thread only.
#pragma once

#include "app/dataManager.h"
#include "data/slideFolder.h"
#include "gui/tables/tableView.h"

// The opener of a folder picker.
class ClsSlideFolderSelectViewTarget {
public:
    virtual ~ClsSlideFolderSelectViewTarget() = default;
    // The operator chose the folder (0 the top level). False keeps the picker (the listener has said why).
    virtual bool OnSlideFolderClicked(long long idFolder) = 0;
};

class ClsSlideFolderSelectView : public ClsTableView, public ClsDataManagerTarget {
public:
    // Row kinds, in ClsTableRowView::m_nTag.
    enum eRow : int { rowHere = 1, rowFolder = 2 };

    ClsSlideFolderSelectView();
    ~ClsSlideFolderSelectView() override;

    // Opens the level of idFolder (0 the top level). True.
    bool Init(long long idFolder);
    // Not owned; set by the opener.
    void SetTarget(ClsSlideFolderSelectViewTarget* target) { m_pTarget = target; }
    // The screen a choice returns to, the opener: held weakly, it lies below on the same stack.
    void SetReturnView(ClsPointer<ClsView> view);

    void LoadCurrentFolder();
    void ReloadAll();
    // Tells the listener; when it accepts, the stack pops back to the return view and the pop's answer is the
    // result. False without a listener, when the listener refuses, or outside a stack.
    bool SelectFolder(long long idFolder);
    // Whether the signed-in user (or, signed out, nobody) owns a folder inside this one.
    static bool HasChildFolders(long long idFolder);

    long long GetFolderId() const { return m_idFolder; }
    ClsSlideFolderList const& GetFolders() const { return m_folders; }

    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // The server sends no folders: only a change of account changes what a level lists.
    void OnDataChange() override { }
    // A shown level is built again for the account now signed in; inside another account's folder it shows the
    // top level. The one the slide editor holds unshown is built at its next opening.
    void OnUserChange() override;

private:
    long long m_idFolder = 0;
    ClsPointer<ClsSlideFolder> m_pFolder;
    ClsSlideFolderList m_folders;
    ClsSlideFolderSelectViewTarget* m_pTarget = nullptr;
    ClsPointer<ClsView> m_pReturnView; // weak
};
