#include "data/song.h"

#include "core/base/directories.h"
#include "core/storage/sqlText.h"
#include "core/system/file.h"
#include "data/id3Tags.h"
#include "data/session.h"
#include "media/audioMP3Unit.h"

#include <cstdlib>
#include <cstring>

namespace {

using SongField = ClsRecordField<ClsSong>;

constexpr SongField s_songFields[] = {
    SongField::Id(),
    // The owner is set when the song is made and never moves.
    SongField::Reference("idUser", &ClsSong::idUser).Flags(fieldNotUpdated),
    SongField::Text("filename", &ClsSong::filename),
    SongField::Text("title", &ClsSong::title),
    SongField::Text("subtitle", &ClsSong::subtitle),
    SongField::Text("artists", &ClsSong::artists),
    SongField::Integer("ccli", &ClsSong::ccli),
    SongField::Real("duration", &ClsSong::duration),
    SongField::Text("key", &ClsSong::key),
    SongField::Integer("pitchChange", &ClsSong::pitchChange).Key("pitch_change"),
    SongField::Integer("capoPosition", &ClsSong::capoPosition).Key("capo_position"),
    SongField::Integer("bpm", &ClsSong::bpm),
    SongField::Integer("tempoChange", &ClsSong::tempoChange).Key("tempo_change"),
    SongField::RequiredReference("idSlide", &ClsSong::idSlide),
};

constexpr char const* s_songCreate[] = {
    "CREATE TABLE Songs (id INTEGER PRIMARY KEY,idUser INTEGER NULL,filename TEXT NOT NULL,title TEXT NOT "
    "NULL,subtitle TEXT NOT NULL,artists TEXT NOT NULL,ccli INTEGER NOT NULL,duration DOUBLE NOT NULL,key TEXT "
    "NOT NULL,pitchChange INTEGER NOT NULL,capoPosition INTEGER NOT NULL,bpm INTEGER NOT NULL,tempoChange "
    "INTEGER NOT NULL,idSlide INTEGER NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idSlide) "
    "REFERENCES Slides(id))",
};

// Every load of slides asks whether a song points to each of them (song slides and the others are never loaded
// together): without the index each load read the whole Songs table, a service editor's reload once per kind.
constexpr char const* s_indexSlides[] = {
    "CREATE INDEX IF NOT EXISTS Songs_idSlide ON Songs(idSlide)",
};

constexpr ClsSchemaStep s_songSchema[] = {
    { 0, 1, s_songCreate },
    { 6, 7, s_indexSlides },
};

// The lyrics live in the song's slide, so a lyrics search looks at the content of the slides songs point to.
constexpr ClsFilterRule s_songFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "title", "title LIKE %s", ClsFilterValue::search },
    { "subtitle", "subtitle LIKE %s", ClsFilterValue::search },
    { "artists", "artists LIKE %s", ClsFilterValue::search },
    { "ccli", "ccli = %s", ClsFilterValue::integer },
    { "key", "key = %s", ClsFilterValue::text },
    { "bpm", "bpm = %s", ClsFilterValue::integer },
    { "lyrics", "idSlide IN (SELECT id FROM Slides WHERE content LIKE %s)", ClsFilterValue::search },
};

constexpr ClsRecordDescription<ClsSong> s_songDescription {
    .table = "Songs",
    .fields = s_songFields,
    .schema = s_songSchema,
    .filters = s_songFilters,
    .unknownFilter = ClsFilterUnknown::stop,
};

using LoadedSongs = ClsDataObjectList<ClsSong>::Records;

// Gives each song just loaded by where its lyric slide, when there is one. False, with the error of the
// slides' load, when they cannot be read: songs without their lyrics would pass for songs that have none.
bool AttachSlides(ClsString const& where, LoadedSongs const& songs, ClsString& error)
{
    if (songs.IsEmpty())
        return true;
    ClsString condition;
    if (where.HasContent())
        condition = " id IN (SELECT idSlide FROM Songs WHERE " + where + ")";
    ClsSlideSet slides(true);
    if (!slides.Load(condition)) {
        error = slides.GetError();
        return false;
    }
    for (ClsPointer<ClsSong> const& song : songs) {
        if (ClsPointer<ClsSlide> const* slide = slides.Lookup(song->idSlide))
            song->slide = *slide;
    }
    return true;
}

// The songs matching where, in order, each with its lyric slide.
bool LoadSongs(ClsString const& where, ClsString const& order, LoadedSongs& loaded, ClsString& error)
{
    auto add = [&loaded](ClsPointer<ClsSong> const& song) { loaded.AddTail(song); };
    return ClsRecordTable<ClsSong>::Load(where, order, add, error) && AttachSlides(where, loaded, error);
}

} // namespace

ClsRecordDescription<ClsSong> const& ClsSong::Description()
{
    return s_songDescription;
}

ClsSong::ClsSong(ClsSong const& other)
    : ClsDataObject<ClsSong>(other)
{
    *this = other;
}

ClsSong& ClsSong::operator=(ClsSong const& other)
{
    ClsDataObject<ClsSong>::operator=(other);
    idUser = other.idUser;
    filename = other.filename;
    title = other.title;
    subtitle = other.subtitle;
    artists = other.artists;
    ccli = other.ccli;
    duration = other.duration;
    key = other.key;
    pitchChange = other.pitchChange;
    capoPosition = other.capoPosition;
    bpm = other.bpm;
    tempoChange = other.tempoChange;
    idSlide = other.idSlide;
    return *this;
}

bool ClsSong::canChange()
{
    if (idUser != 0 && idUser == ClsSession::GetCurrentSession()->idUser)
        return true;
    return ClsDataObjectBase::canChange();
}

bool ClsSong::Insert()
{
    return InTransaction([this] {
        if (idSlide == 0 && slide) {
            bool const stored = slide->id != 0 || slide->Insert();
            idSlide = slide->id;
            if (!stored)
                return false;
        }
        return Table::InsertRow(*this);
    });
}

bool ClsSong::Delete()
{
    return InTransaction([this] {
        if (!Table::DeleteRow(*this))
            return false;
        // Left behind, the lyrics would no longer be a song's: they would stand as a nameless free slide.
        ClsString sql;
        sql.Format("DELETE FROM Slides WHERE id = %lld AND NOT EXISTS (SELECT 1 FROM Songs WHERE idSlide = %lld)",
            idSlide, idSlide);
        return ClsDatabase::GetSingleton()->ExecuteSQL(sql);
    });
}

ClsString ClsSong::FilePath() const
{
    return g_directoryContent + cache_directory + filename;
}

bool ClsSong::fileOK() const
{
    return ClsFileExists(FilePath());
}

bool ClsSong::readFromFile()
{
    ClsString path = FilePath();
    unsigned long length = 0;
    ClsMallocPtr<unsigned char[]> data = ReadWholeFile(path, length);
    // An empty file holds no song to read.
    if (!data || length == 0)
        return false;

    ClsSongTags tags;
    tags.title = title;
    tags.subtitle = subtitle;
    tags.artists = artists;
    tags.key = key;
    tags.bpm = bpm;
    tags.ccli = ccli;
    ReadSongTags(data.get(), length, tags);
    title = tags.title;
    subtitle = tags.subtitle;
    artists = tags.artists;
    key = tags.key;
    bpm = tags.bpm;
    ccli = tags.ccli;
    if (tags.lyricsRead && slide)
        slide->SetText(tags.lyrics);

    // Whole seconds at the file's own rate: a 48 kHz song is as long as it plays.
    unsigned long long samples = 0;
    long sampleRate = 0;
    if (ClsAudioMP3Unit::GetSamples(path, samples, sampleRate) && sampleRate > 0)
        duration = static_cast<double>(samples / static_cast<unsigned long long>(sampleRate));
    return true;
}

bool MakeFilter(char const* column, ClsString const& value, bool like, ClsString& out)
{
    // A NUL byte would end the statement text inside the literal.
    if (strlen(value) != value.Length())
        return false;
    ClsString literal = SqlLiteral(like ? SqlSearchPattern(value) : SqlUnquoted(value));
    out.Format("%s %s %s", column, like ? "LIKE" : "=", static_cast<char const*>(literal));
    return true;
}

bool ClsSongSet::Load(ClsString const& where)
{
    LoadedSongs loaded;
    if (!LoadSongs(where, ClsString(), loaded, m_strError))
        return false;
    for (ClsPointer<ClsSong> const& song : loaded)
        SetAt(song->id, song);
    return true;
}

bool ClsSongList::Load(ClsString const& where, ClsString const& order)
{
    LoadedSongs loaded;
    if (!LoadSongs(where, order, loaded, m_strError))
        return false;
    RemoveAll();
    for (ClsPointer<ClsSong> const& song : loaded)
        AddTail(song);
    return true;
}
