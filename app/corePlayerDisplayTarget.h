// ClsCorePlayerDisplayTarget: what the song and slide player tells each display it drives (the output views)
// about what to show. The player calls these on the loop thread, in registration order; a display overrides
// the ones it needs, the others do nothing.
#pragma once

#include "core/base/colourPacking.h"
#include "core/base/list.h"
#include "core/base/string2.h"

class ClsCorePlayerDisplayTarget {
public:
    // Every page of the slide about to be shown, so that the display can size its text for the whole set.
    virtual void setTextSize(ClsList<ClsString> const& pages) { (void)pages; }
    // The page now shown; empty for none.
    virtual void textChanged(ClsString const& text) { (void)text; }
    virtual void nextTextChanged(ClsString const& text) { (void)text; }
    // A picture or video name (relative to the support folder's "visual/"), else the gradient's two colours.
    virtual void backgroundChanged(ClsString const& name, colourRGB const& from, colourRGB const& to)
    {
        (void)name, (void)from, (void)to;
    }
    // The text colour, the font file (relative to the support folder; empty for the interface fonts), the
    // alignment code and the user's text size factor.
    virtual void foregroundChanged(colourRGB const& colour, ClsString const& font, long align, float size)
    {
        (void)colour, (void)font, (void)align, (void)size;
    }
    // Fractions of the display's width (left, right) and height (top, bottom).
    virtual void marginsChanged(float left, float right, float top, float bottom)
    {
        (void)left, (void)right, (void)top, (void)bottom;
    }
    // The song's key text, its pitch change and its capo position, in semitones.
    virtual void keyChanged(ClsString const& key, int pitch, int capo) { (void)key, (void)pitch, (void)capo; }
    // The credit line: title, artists and CCLI number.
    virtual void ccliChanged(ClsString const& text) { (void)text; }

protected:
    ~ClsCorePlayerDisplayTarget() = default;
};
