// The readable labels of a song's pitch and tempo changes, as the song detail shows them beside its sliders:
// "+2 [A]" for key G moved up two semitones, "132" for 120 bpm played 10 % faster.
#pragma once

#include "core/base/string2.h"

// "Original" (with the key in brackets when there is one) for no change; otherwise the signed semitones, with
// the key they lead to spelled as the key itself is.
ClsString TransposeString(ClsString const& key, long semitones);
// "Original" for no change; otherwise the tempo it leads to, or the signed percentage when the bpm is unknown (0).
ClsString TempoString(long bpm, long percent);
