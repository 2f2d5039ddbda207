// ClsDisplayFont: the light handle through which views measure text, naming a font file and a pixel size; all
// handles of one file and size share one ClsFont in a process-wide cache, counted by the handles that hold
// it. ClsFontString: a text with the font it is measured in, its width and height kept until either changes,
// as widgets keep their titles and labels. Both are used on the loop thread only; render threads open fonts
// of their own from the handle's name and size.
#pragma once

#include "core/base/map.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"

class ClsFont;
struct ClsDisplayFontTestAccess;

// The cache key of ClsDisplayFont: exact file name and size.
struct ClsDisplayFontKey {
    ClsString name;
    int size = 0;
    bool operator!=(ClsDisplayFontKey const& other) const { return size != other.size || name != other.name; }
};

// The end of the path and its length: the files of one process share their folder, and every row of a list
// looks its fonts up.
template <> inline uint64_t HashKey<ClsDisplayFontKey>(ClsDisplayFontKey const& key)
{
    constexpr size_t kHashedTail = 24;
    char const* text = key.name;
    size_t const length = key.name.Length();
    uint64_t hash = 5381 + length;
    for (size_t i = length > kHashedTail ? length - kHashedTail : 0; i < length; ++i)
        hash = hash * 33 + static_cast<unsigned char>(text[i]);
    return hash * uint64_t(int64_t(key.size));
}

class ClsDisplayFont {
public:
    using Key = ClsDisplayFontKey;

    ClsDisplayFont() = default;
    ~ClsDisplayFont() { Uncache(); }
    // A copy would share the cache reference without counting it.
    ClsDisplayFont(ClsDisplayFont const&) = delete;
    ClsDisplayFont& operator=(ClsDisplayFont const&) = delete;

    // Answers whether the calling thread is not the one that owns the cache now. The application installs it
    // (the fonts sit below the application and cannot ask it themselves); debug builds report a cache change
    // on such a thread. Null, the default, checks nothing.
    using ForeignThreadCheck = bool (*)();
    static void SetForeignThreadCheck(ForeignThreadCheck check);

    bool Init(ClsString const& name, int size) { return Cache(name, size); }
    // Takes a reference on the shared font of that file and size, opening it when no handle holds it yet. A
    // file that cannot be opened is cached all the same and measures 0. A handle already cached ignores the
    // call: Free it first to change the font. Always true.
    bool Cache(ClsString const& name, int size);
    // Drops the reference; the last one closes the font. Always true.
    bool Uncache();
    bool Free() { return Uncache(); }
    // The handle's own file at another size. False for a handle without a name.
    bool SetSize(int size);
    // Cached, and the file opened as a font.
    bool IsInitialized() const;

    // Measurements, each truncated to whole pixels; 0 while the handle is not cached.
    int Width(ClsString const& text) const;
    int Width(unsigned long codePoint) const;
    // The tallest character of the text.
    int Height(ClsString const& text) const;
    // How far the text's characters reach below the baseline, rounded up: drawn rows are whole.
    int Depth(ClsString const& text) const;
    // The line height, size × 1.2.
    int Height() const;
    int HeightWrapped(ClsString const& text, int width) const;

    ClsString const& GetName() const { return m_key.name; }
    int GetSize() const { return m_key.size; }

private:
    friend struct ClsDisplayFontTestAccess;

    struct CacheEntry {
        int nReferences = 0; // the handles that hold the font
        ClsFont* pFont = nullptr; // owned by the entry
    };
    // Never destroyed: views held by singletons let go of their fonts after static destruction has begun.
    static ClsMap<Key, CacheEntry>& s_cache();

    // The handle's own file and size, kept as the cache's key: a list builds hundreds of rows, and a key copied
    // for every lookup cost more than the lookup.
    Key m_key;
    ClsFont* m_pFont = nullptr; // shared through the cache, which owns it; null while not cached
};

class ClsFontString {
public:
    ClsFontString() = default;

    // The font the text is measured in: a handle held elsewhere (usually by the same view), which must outlive
    // this string.
    void setFont(ClsDisplayFont& font) { setFont(ClsPointer<ClsDisplayFont>::NotOwning(&font)); }
    // The text is measured again unless the font is the one already held; an empty pointer measures 0.
    void setFont(ClsPointer<ClsDisplayFont> font);
    // The text is measured again when it differs from the one held and a font is held.
    ClsFontString& operator=(ClsString const& text);

    ClsString const& GetText() const { return m_text; }
    // Measured at the first ask after a change: a list sets the text of hundreds of rows and asks the size of few.
    int Width() const
    {
        MeasureIfChanged();
        return m_nWidth;
    }
    int Height() const
    {
        MeasureIfChanged();
        return m_nHeight;
    }

private:
    void MeasureIfChanged() const;

    ClsPointer<ClsDisplayFont> m_font;
    ClsString m_text;
    mutable bool m_bChanged = false;
    mutable int m_nWidth = 0;
    mutable int m_nHeight = 0;
};
