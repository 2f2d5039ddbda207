#include "data/slide.h"

#include "core/base/directories.h"
#include "core/base/lineBreaks.h"
#include "data/settings.h"
#include "gui/graphics/font.h"
#include "gui/views/view.h"

#include <array>
#include <atomic>
#include <string>
#include <string_view>

namespace {

using SlideField = ClsRecordField<ClsSlide>;

constexpr SlideField s_slideFields[] = {
    SlideField::Id(),
    SlideField::Reference("idUser", &ClsSlide::idUser).Flags(fieldNotUpdated),
    SlideField::Reference("idFolder", &ClsSlide::idFolder),
    SlideField::Integer("sequence", &ClsSlide::sequence),
    SlideField::Text("name", &ClsSlide::name),
    SlideField::Text("content", &ClsSlide::content).Key("text"),
    SlideField::Text("font", &ClsSlide::font),
    SlideField::Integer("fontSize", &ClsSlide::fontSize).Key("font_size"),
    SlideField::Integer("lines", &ClsSlide::lines),
    SlideField::Integer("align", &ClsSlide::align),
    SlideField::Text("background", &ClsSlide::background),
    SlideField::Integer("colourFrom", &ClsSlide::colourFrom).Key("colour_from"),
    SlideField::Integer("colourTo", &ClsSlide::colourTo).Key("colour_to"),
};

constexpr char s_createFirst[]
    = "CREATE TABLE Slides (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idFolder INTEGER NULL,name TEXT NOT "
      "NULL,content TEXT NOT NULL,font TEXT NOT NULL,fontSize INTEGER NOT NULL,lines INTEGER NOT NULL,background "
      "TEXT NOT NULL,colourFrom INTEGER NOT NULL,colourTo INTEGER NOT NULL,FOREIGN KEY(idUser) REFERENCES "
      "Users(id),FOREIGN KEY(idFolder) REFERENCES SlideFolders(id))";

constexpr char const* s_slideCreate[] = {
    s_createFirst,
};

// The folders table is new at this version, so any folder a slide named before cannot be one of its rows.
constexpr char const* s_clearFolders[] = {
    "PRAGMA foreign_keys = OFF",
    "DROP TABLE IF EXISTS TempSlides",
    "ALTER TABLE Slides RENAME TO TempSlides",
    s_createFirst,
    "INSERT INTO Slides (id, idUser, idFolder, name, content, font, fontSize, lines, background, colourFrom, "
    "colourTo) SELECT id, idUser, NULL, name, content, font, fontSize, lines, background, colourFrom, colourTo "
    "FROM TempSlides",
    "DROP TABLE TempSlides",
    "PRAGMA foreign_keys = ON",
};

// The new position column goes in its place in the column order; the slides then count from 0 within each
// folder in the order of their names, so the screens show them as they were shown before.
constexpr char const* s_addSequence[] = {
    "PRAGMA foreign_keys = OFF",
    "DROP TABLE IF EXISTS TempSlides",
    "ALTER TABLE Slides RENAME TO TempSlides",
    "CREATE TABLE Slides (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idFolder INTEGER NULL,sequence INTEGER NOT "
    "NULL,name TEXT NOT NULL,content TEXT NOT NULL,font TEXT NOT NULL,fontSize INTEGER NOT NULL,lines INTEGER "
    "NOT NULL,background TEXT NOT NULL,colourFrom INTEGER NOT NULL,colourTo INTEGER NOT NULL,FOREIGN KEY(idUser) "
    "REFERENCES Users(id),FOREIGN KEY(idFolder) REFERENCES SlideFolders(id))",
    "INSERT INTO Slides (id, idUser, idFolder, sequence, name, content, font, fontSize, lines, background, "
    "colourFrom, colourTo) SELECT id, idUser, idFolder, 0, name, content, font, fontSize, lines, background, "
    "colourFrom, colourTo FROM TempSlides",
    "DROP TABLE TempSlides",
    "PRAGMA foreign_keys = ON",
    "UPDATE Slides SET sequence = (SELECT COUNT(*) FROM Slides AS prior WHERE (prior.idFolder = Slides.idFolder "
    "OR (prior.idFolder IS NULL AND Slides.idFolder IS NULL)) AND (prior.name < Slides.name OR (prior.name = "
    "Slides.name AND prior.id < Slides.id)))",
};

constexpr char const* s_addAlign[] = {
    "ALTER TABLE Slides ADD COLUMN align INTEGER NOT NULL DEFAULT 0",
};

constexpr ClsSchemaStep s_slideSchema[] = {
    { 0, 1, s_slideCreate },
    { 1, 2, s_clearFolders },
    { 2, 3, s_addSequence },
    { 4, 5, s_addAlign },
};

constexpr ClsFilterRule s_slideFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idUser", "idUser = %s", ClsFilterValue::integer },
    { "idFolder", "idFolder = %s", ClsFilterValue::integer, "idFolder IS NULL" },
    { "sequence", "sequence = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::prefix },
    // The table keeps the text in content; "text" is its name in JSON.
    { "text", "content LIKE %s", ClsFilterValue::prefix },
};

constexpr ClsRecordDescription<ClsSlide> s_slideDescription {
    .table = "Slides",
    .fields = s_slideFields,
    .schema = s_slideSchema,
    .filters = s_slideFilters,
};

// A slide is a song's slide when a song points to it; the two kinds are never loaded together. Each slide the
// rest of the filter keeps asks the songs' index of slides, so a few slides by id cost a few look-ups where a
// list of every song's slide was made first.
ClsString SlidesOfKind(bool songSlides, ClsString const& where)
{
    ClsString const pointedTo("EXISTS (SELECT 1 FROM Songs WHERE Songs.idSlide = Slides.id)");
    return SqlScoped(songSlides ? pointedTo : "NOT " + pointedTo, where);
}

constexpr int s_nMeasureSize = 50;
constexpr float s_fLineWidth = 1024.0f;

// Opening a face costs far more than wrapping a page, so one font measures every slide. It is opened again
// when the interface font has changed or the last attempt failed; until then a missing font measures every
// character as 0 and nothing wraps.
ClsFont& MeasuringFont()
{
    static ClsFont s_font;
    static ClsString s_path;
    static bool s_bOpen = false;
    ClsString path = g_directoryResource + ClsView::s_font_name;
    if (!s_bOpen || !(path == s_path)) {
        s_path = path;
        s_bOpen = s_font.Init(path, s_nMeasureSize);
    }
    return s_font;
}

bool IsLineEnd(unsigned long c)
{
    return c == '\n' || c == '\r';
}

// The advances a slide's pages are wrapped by. A folder paginates every slide it shows, and asking the font for
// each character again cost more than the rest of the wrap: the ASCII ones are asked once a slide.
class Advances {
public:
    explicit Advances(ClsFont& font)
        : m_font(font)
    {
        m_ascii.fill(-1.0f);
    }
    float Of(unsigned long c)
    {
        if (c >= m_ascii.size())
            return m_font.Width(c);
        float& known = m_ascii[c];
        if (known < 0.0f)
            known = m_font.Width(c);
        return known;
    }

private:
    ClsFont& m_font;
    std::array<float, 128> m_ascii;
};

// The character at pos, pos moved past it; an ASCII byte is its own character.
unsigned long NextChar(ClsString const& text, char const* bytes, unsigned long& pos)
{
    unsigned char const byte = static_cast<unsigned char>(bytes[pos]);
    if (byte < 0x80) {
        pos++;
        return byte;
    }
    return text.NextCodePoint(pos);
}

// The widths of a page's characters as the lines show them: a bracketed chord takes none, as it is either
// hidden or drawn above the words. A "[" with no "]" after it is text, as stripChords leaves it.
class PageWidths {
public:
    PageWidths(Advances& advances, char const* bytes, unsigned long length)
        : m_advances(advances)
    {
        // One look for the last "]" keeps the walk linear however many "[" the page holds.
        for (unsigned long at = length; at > 0; at--) {
            if (bytes[at - 1] == ']') {
                m_nLastClose = at - 1;
                break;
            }
        }
    }
    // The characters in order, each with its byte position.
    float Of(unsigned long c, unsigned long at)
    {
        if (m_bInChord) {
            m_bInChord = c != ']';
            return 0.0f;
        }
        if (c == '[' && at < m_nLastClose) {
            m_bInChord = true;
            return 0.0f;
        }
        return m_advances.Of(c);
    }

private:
    Advances& m_advances;
    unsigned long m_nLastClose = 0;
    bool m_bInChord = false;
};

// Breaks the lines of one page where the next word would cross the width; a word runs to the next place a line
// may break, so Chinese and Japanese break between their characters. A word wider than a line is never split:
// it stands alone on its line. A run of blanks that crosses the width becomes the line break; the blanks
// before a word that moves to the next line stay at the end of the line before.
ClsString Wrap(ClsString const& page, Advances& advances)
{
    char const* bytes = page;
    unsigned long length = page.Length();
    PageWidths widths(advances, bytes, length);
    // Built in one buffer: a folder paginates every slide it loads, and a string grown piece by piece was most
    // of that.
    std::string wrapped;
    wrapped.reserve(length + length / 8);
    float width = 0.0f;
    unsigned long pos = 0;
    while (pos < length) {
        unsigned long start = pos;
        unsigned long afterFirst = pos;
        unsigned long first = NextChar(page, bytes, afterFirst);
        if (IsLineEnd(first)) {
            pos = afterFirst;
            wrapped.append(bytes + start, pos - start);
            width = 0.0f;
            continue;
        }
        // A run of blanks, or a word: everything up to the next blank, line end or other place a line may break
        // (never between two blanks).
        bool blanks = IsSpaceOrTab(first);
        float run = widths.Of(first, start);
        unsigned long previous = first;
        pos = afterFirst;
        while (pos < length) {
            unsigned long next = pos;
            unsigned long c = NextChar(page, bytes, next);
            if (IsLineEnd(c) || IsSpaceOrTab(c) != blanks || MayBreakBetween(previous, c))
                break;
            run += widths.Of(c, pos);
            previous = c;
            pos = next;
        }
        std::string_view const text(bytes + start, pos - start);
        if (blanks) {
            width += run;
            if (width > s_fLineWidth) {
                wrapped += '\n';
                width = 0.0f;
            } else {
                wrapped += text;
            }
        } else if (width > 0.0f && width + run > s_fLineWidth) {
            wrapped += '\n';
            wrapped += text;
            width = run;
        } else {
            wrapped += text;
            width += run;
        }
    }
    return wrapped.empty() ? ClsString() : ClsString(wrapped.data(), wrapped.size());
}

} // namespace

ClsRecordDescription<ClsSlide> const& ClsSlide::Description()
{
    return s_slideDescription;
}

bool ClsSlide::FromJson(ClsJson const& json)
{
    if (!ClsDataObject<ClsSlide>::FromJson(json))
        return false;
    SetText(content);
    return true;
}

ClsString ClsSlide::NormaliseText(ClsString const& text)
{
    ClsString normalised(text);
    if (normalised.Find("\r") != ClsString::NotFound) {
        normalised.Replace("\r\n", "\n");
        normalised.Replace("\r", "\n");
    }
    return normalised;
}

void ClsSlide::SetText(ClsString const& text)
{
    content = NormaliseText(text);
    m_pages.pages.RemoveAll();
    m_pages.generation = 0;
}

ClsList<ClsString> const& ClsSlide::GetPages()
{
    if (m_pages.pages.IsEmpty() && content.HasContent())
        Repaginate();
    return m_pages.pages;
}

ClsString const& ClsSlide::GetPage(int n)
{
    static ClsString const s_empty;
    if (n < 0)
        return s_empty;
    for (ClsString const& page : GetPages()) {
        if (n-- == 0)
            return page;
    }
    return s_empty;
}

long ClsSlide::GetPageFromPosition(unsigned long pos) const
{
    // Every second line end of a run of them closes a page, as the split at blank lines does.
    unsigned long length = content.Length();
    unsigned long at = 0;
    unsigned long run = 0;
    long breaks = 0;
    for (unsigned long walked = 0; walked < pos && at < length; walked++) {
        if (!IsLineEnd(content.NextCodePoint(at))) {
            run = 0;
        } else if (++run % 2 == 0) {
            breaks++;
        }
    }
    if (run % 2 == 1 && at < length && IsLineEnd(content.CodePointAt(at)))
        return -1;
    return breaks;
}

unsigned long long ClsSlide::GetPagesGeneration()
{
    GetPages();
    return m_pages.generation;
}

bool ClsSlide::Repaginate()
{
    // Any thread may paginate a slide of its own.
    static std::atomic<unsigned long long> s_nGenerations { 0 };
    m_pages.generation = ++s_nGenerations;
    ClsList<ClsString>& pages = m_pages.pages;
    pages.RemoveAll();
    NormaliseText(content).Split("\n\n", pages);
    Advances advances(MeasuringFont());
    for (ClsString& page : pages)
        page = Wrap(page, advances);
    return true;
}

long ClsSlide::NextSequence(long long idFolder)
{
    ClsString folder("idFolder IS NULL");
    if (idFolder != 0)
        folder.Format("idFolder = %lld", idFolder);
    ClsString const sql = "SELECT sequence FROM Slides WHERE " + SlidesOfKind(false, folder)
        + " ORDER BY sequence DESC, id DESC LIMIT 1";
    ClsRecordset rows;
    if (!rows.Prepare(sql) || !rows.GetNextRow(true))
        return 0;
    long highest = 0;
    rows.GetColumn(0, highest);
    return highest + 1;
}

bool ClsSlideSet::Load(ClsString const& where)
{
    if (!ReplaceRows(SlidesOfKind(m_bSongSlides, where)))
        return false;
    ForEach([](long long, ClsPointer<ClsSlide> const& slide) {
        slide->SetText(slide->content);
        return true;
    });
    return true;
}

bool ClsSlideList::Load(ClsString const& where, ClsString const& order)
{
    if (!ReplaceRows(SlidesOfKind(m_bSongSlides, where), order))
        return false;
    for (ClsPointer<ClsSlide> const& slide : *this)
        slide->SetText(slide->content);
    return true;
}

void SlideBackground(ClsSlide const* slide, ClsString& name, colourRGB& from, colourRGB& to)
{
    name = ClsString();
    from = colourRGB { 0, 0, 0 };
    to = colourRGB { 0, 0, 0 };
    if (slide && (slide->background.HasContent() || slide->colourFrom != 0 || slide->colourTo != 0)) {
        name = slide->background;
        longtoRGB(slide->colourFrom, from);
        longtoRGB(slide->colourTo, to);
        return;
    }
    // Every thumbnail of a folder asks: the keys are made once, not once a row.
    static ClsString const s_background("background");
    static ClsString const s_colourFrom("colourFrom");
    static ClsString const s_colourTo("colourTo");
    ClsSettings const& settings = *ClsSettings::GetSingleton();
    settings.Get(s_background, name);
    settings.Get(s_colourFrom, from);
    settings.Get(s_colourTo, to);
}
