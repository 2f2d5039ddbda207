// The folders free slides are kept in: a tree of named folders, each optionally owned by a user. The slide
// screens list one level of it at a time; service items may refer to a folder.
#pragma once

#include "core/storage/dataObject.h"

class ClsSlideFolder : public ClsDataObject<ClsSlideFolder> {
public:
    static ClsRecordDescription<ClsSlideFolder> const& Description();

    long long idUser = 0; // 0 for a folder every user shares
    long long idParent = 0; // 0 for a top-level folder
    ClsString name;
};

// The folder loads replace what the set or list held, so a screen can load one level after another into it.
class ClsSlideFolderSet : public ClsDataObjectSet<ClsSlideFolder> {
public:
    [[nodiscard]] bool Load(ClsString const& where) override { return ReplaceRows(where); }
    using ClsDataObjectSet<ClsSlideFolder>::Load;
};

class ClsSlideFolderList : public ClsDataObjectList<ClsSlideFolder> {
public:
    [[nodiscard]] bool Load(ClsString const& where, ClsString const& order) override
    {
        return ReplaceRows(where, order);
    }
    using ClsDataObjectList<ClsSlideFolder>::Load;
};
