// ClsFont: one font file opened with FreeType at one pixel size, with the advance of each character measured
// once and kept. Slide pagination measures its lines with it; the views will draw their text through it.
#pragma once

#include "core/base/map.h"
#include "core/base/string2.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// The weight a variable font is opened at: 600, brought within the font's weight axis (design units, 16.16
// fixed point as FreeType gives them). The axis minimum wins over 600, the maximum over both.
long VariableFontWeight(long axisMinimum, long axisMaximum);

class ClsFont {
public:
    ClsFont() = default;
    ~ClsFont();
    ClsFont(ClsFont const&) = delete;
    ClsFont& operator=(ClsFont const&) = delete;

    // Opens the first face of the file at size pixels per em (size points at 72 dpi), releasing any face
    // opened before. False, traced with FreeType's error code, when the file cannot be opened or sized; the
    // font is then empty.
    bool Init(ClsString const& path, int size);
    // Releases the face and forgets every measurement; the font is empty afterwards.
    bool Free();

    // The horizontal advance of the character in pixels at the font's size; 0 for an empty font.
    float Width(unsigned long codePoint);

private:
    struct Metrics {
        float height;
        float advance;
    };

    Metrics const* Measure(unsigned long codePoint);
    void SetDefaultWeight();
    void Release();

    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
    int m_nSize = 0;
    bool m_bInitialised = false;
    ClsMap<unsigned long, Metrics> m_metrics;
};
