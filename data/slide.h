// Slides: texts shown on the output display, either a song's lyrics (the slide a song points to) or a free
// slide kept in a slide folder at a position. A slide's text is split into pages at blank lines and each page
// is wrapped by a measure that does not depend on the screen; the output views, the playing list and the
// slide editor read it page by page.
#pragma once

#include "core/base/colourPacking.h"
#include "core/storage/dataObject.h"

class ClsSlide : public ClsDataObject<ClsSlide> {
public:
    static ClsRecordDescription<ClsSlide> const& Description();

    // The text arrives normalised, and the pages of the old text go.
    [[nodiscard]] bool FromJson(ClsJson const& json) override;

    // A copy with every "\r\n", then every remaining "\r", turned into "\n".
    static ClsString NormaliseText(ClsString const& text);
    // Stores the normalised text; the pages are built again on the next use.
    void SetText(ClsString const& text);
    // The text split at blank lines, each page wrapped to a width of 1024 pixels of the interface font at 50
    // pixels, so that a line breaks in the same place on every display. Built on first use.
    ClsList<ClsString> const& GetPages();
    // Page n, from 0; an empty text for an index outside the pages.
    ClsString const& GetPage(int n);
    // The page that holds the character (code point) at pos of the text, as the editor's caret stands; -1
    // between the two line ends of a blank line, which belongs to no page.
    long GetPageFromPosition(unsigned long pos) const;
    // Builds the pages afresh from the text.
    bool Repaginate();
    // Names the pages as they are now (building them when they are not): it changes whenever they are built
    // again, and no two buildings of any slides in the process share one, so what is measured over the pages
    // can be kept under it.
    unsigned long long GetPagesGeneration();
    // The next free position for a new free slide in the folder (0 for the top level): one past the highest
    // position there, 0 when the folder holds none. Song slides do not count.
    static long NextSequence(long long idFolder);

    long long idUser = 0; // owner; 0 for a slide every user shares
    long long idFolder = 0; // 0 for the top level
    long sequence = 0; // position of a free slide within its folder, from 0
    ClsString name;
    ClsString font; // the font, size and line count are the output views' to interpret
    long fontSize = 0;
    long lines = 0;
    long align = 0; // the editor's alignment code: left, centre, right or justify; 0 by default
    ClsString background; // picture or video name ("User/..." for the operator's own); empty for the default
    long colourFrom = 0; // background gradient, top colour packed as RGBtoLong packs it
    long colourTo = 0; // bottom colour
    ClsString content; // "\n" line ends only; a blank line separates pages

private:
    // The pages are derived from the text: a copy builds its own, and a slide assigned to drops the pages of
    // the text it had.
    struct ClsPageCache {
        ClsPageCache() = default;
        ClsPageCache(ClsPageCache const&) { }
        ClsPageCache& operator=(ClsPageCache const&)
        {
            pages.RemoveAll();
            generation = 0;
            return *this;
        }
        ClsList<ClsString> pages;
        unsigned long long generation = 0; // 0 until the pages are built
    };
    ClsPageCache m_pages;
};

// The background a slide is shown on: its own picture or video name and gradient colours when it has any of
// them, else the output's default, the settings "background", "colourFrom" and "colourTo" (black where a colour
// is missing). Without a slide, the default.
void SlideBackground(ClsSlide const* slide, ClsString& name, colourRGB& from, colourRGB& to);

// Song slides (true) or free slides (false): each load holds only the one kind. A load replaces what the set
// or list held.
class ClsSlideSet : public ClsDataObjectSet<ClsSlide> {
public:
    explicit ClsSlideSet(bool songSlides)
        : m_bSongSlides(songSlides)
    {
    }

    [[nodiscard]] bool Load(ClsString const& where) override;
    using ClsDataObjectSet<ClsSlide>::Load;

private:
    bool m_bSongSlides;
};

class ClsSlideList : public ClsDataObjectList<ClsSlide> {
public:
    explicit ClsSlideList(bool songSlides)
        : m_bSongSlides(songSlides)
    {
    }

    [[nodiscard]] bool Load(ClsString const& where, ClsString const& order) override;
    using ClsDataObjectList<ClsSlide>::Load;

private:
    bool m_bSongSlides;
};
