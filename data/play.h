// ClsPlay, the log of song plays: one row each time a signed-in user has played a song, with when, how long,
// and whether the output screen was showing. The presentation core writes them; the plays report of the
// settings screens lists the signed-in user's through ClsPlayList. Every load sees only that user's plays. A play
// outlives its song: it keeps the id of a song deleted since.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/datetime.h"

class ClsPlay : public ClsDataObject<ClsPlay> {
public:
    static ClsRecordDescription<ClsPlay> const& Description();

    // A play belongs to its user.
    bool canChange() override;
    // On the server the stored uploaded is the time of the write, whatever the record holds; the record
    // keeps its own value.
    [[nodiscard]] bool Insert() override;
    [[nodiscard]] bool Update() const override;

    long long idUser = 0; // stored as a number also when 0
    long long idSong = 0;
    ClsDateTime datetime; // when the play began
    double length = 0.0; // seconds played
    bool externalScreen = false; // the output screen was showing
    bool subscribed = false;
    ClsDateTime uploaded; // when the server stored it; null on the client
};

class ClsPlaySet : public ClsDataObjectSet<ClsPlay> {
public:
    using ClsDataObjectSet<ClsPlay>::Load;
    [[nodiscard]] bool Load(ClsString const& where) override;
};

class ClsPlayList : public ClsDataObjectList<ClsPlay> {
public:
    using ClsDataObjectList<ClsPlay>::Load;
    [[nodiscard]] bool Load(ClsString const& where, ClsString const& order) override;
};
