// ClsSong, a song of the library: an MP3 backing track in the support folder's "cache/" subfolder, its
// catalogue data and one lyric slide. The song screens import songs (readFromFile fills one from its file's
// tags) and the song lists, the services and the player load them with their slides.
#pragma once

#include "core/storage/dataObject.h"
#include "data/slide.h"

class ClsSong : public ClsDataObject<ClsSong> {
public:
    static ClsRecordDescription<ClsSong> const& Description();

    ClsSong() = default;
    // Copies take the stored fields only: a copy starts without a slide, an assigned song keeps its own.
    ClsSong(ClsSong const& other);
    ClsSong& operator=(ClsSong const& other);

    // A song belongs to its owner; a shared song (no owner) is the base's to decide.
    bool canChange() override;
    // Inserts the song's slide first when it is new, in the same transaction.
    [[nodiscard]] bool Insert() override;
    // Removes the song and its lyric slide together, or neither (a service that holds the song keeps both). A
    // lyric slide another song also names stays. The plays of the song stay, naming its id.
    [[nodiscard]] bool Delete() override;

    // Fills the song from its audio file: the ID3 tags (the lyrics into its slide, when it has one) and the
    // duration. False, with the song unchanged, only when the file cannot be read whole; damaged tags give
    // what they hold.
    bool readFromFile();
    // Whether the song's audio file is there.
    bool fileOK() const;
    // g_directoryContent + cache_directory + filename.
    ClsString FilePath() const;

    long long idUser = 0; // owner; 0 for a shared song
    ClsString filename; // the audio file's name inside the cache folder
    ClsString title;
    ClsString subtitle;
    ClsString artists;
    long ccli = 0; // number in the CCLI licence scheme; 0 when not given
    double duration = 0; // seconds
    ClsString key; // a note name, as "Bb" or "F#m"
    long pitchChange = 0; // semitones, applied when playing
    long capoPosition = 0;
    long bpm = 0; // 0 when not given
    long tempoChange = 0; // percent, applied when playing
    long long idSlide = 0; // the lyric slide
    // The loaded lyric slide; neither stored nor compared nor copied.
    ClsPointer<ClsSlide> slide;
};

// One search condition on a column: with like, a LIKE of the value's search pattern (SqlSearchPattern: a
// quoted value as written, a value holding "%" as it is, else a prefix); without, equality with the value
// (its quotes removed). The value enters only as an SQL literal. False for a value holding a NUL byte.
bool MakeFilter(char const* column, ClsString const& value, bool like, ClsString& out);

// Songs by id, each with its lyric slide when that is found. A load whose songs or slides cannot be read adds
// nothing.
class ClsSongSet : public ClsDataObjectSet<ClsSong> {
public:
    using ClsDataObjectSet<ClsSong>::Load;
    [[nodiscard]] bool Load(ClsString const& where) override;
};

// Songs in the order asked for, each with its lyric slide when that is found. A load replaces what the list
// held; one whose songs or slides cannot be read leaves it as it was.
class ClsSongList : public ClsDataObjectList<ClsSong> {
public:
    using ClsDataObjectList<ClsSong>::Load;
    [[nodiscard]] bool Load(ClsString const& where, ClsString const& order) override;
};
