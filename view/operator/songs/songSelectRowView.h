// ClsSongSelectRowView: a row of the song picker, holding the song it stands for so that a click hands over
// that very record. Loop thread only.
#pragma once

#include "data/song.h"
#include "gui/tables/tableTextRowView.h"

class ClsSongSelectRowView : public ClsTableTextRowView {
public:
    ~ClsSongSelectRowView() override;

    ClsPointer<ClsSong> m_pSong;
};
