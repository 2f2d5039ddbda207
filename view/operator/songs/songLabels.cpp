/*
 * Builds the slider labels of the song detail from a song's key, bpm and the pitch and tempo
 * changes applied to them.
 */
#include "view/operator/songs/songLabels.h"

#include "core/base/utilities.h"
#include "data/utilities.h"

ClsString TransposeString(ClsString const& key, long semitones)
{
    ClsString label;
    if (key.IsEmpty()) {
        // Without a key only the change shows: 2 gives "+2", -1 gives "-1".
        if (semitones == 0)
            label = "Original";
        else
            label.Format("%+ld", semitones);
        return label;
    }
    // The key goes through its chord code, is moved by the semitones and is spelled back with or
    // without sharps as keyToSharp finds the key written.
    ClsString const moved = codeToChord(chordToCode(key), int(semitones), keyToSharp(key));
    if (semitones == 0)
        label.Format("Original [%s]", static_cast<char const*>(moved));
    else
        label.Format("%+ld [%s]", semitones, static_cast<char const*>(moved));
    return label;
}

ClsString TempoString(long bpm, long percent)
{
    ClsString label;
    // With a known bpm the resulting tempo shows: 120 at +10 gives 120 × 110 / 100 = 132, and at
    // -20 it gives 96.
    if (percent == 0)
        label = "Original";
    else if (bpm == 0)
        label.Format("%+ld%%", percent);
    else
        label.Format("%ld", long(Round(double(bpm) * double(percent + 100) / 100.0)));
    return label;
}
