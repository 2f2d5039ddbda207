// The resamplers that scale a four-channel picture (bytes red, green, blue, alpha, rows packed without gaps)
// to another size: ClsSurface::ScaleFrom turns every loaded picture into a surface of the size it is shown at.
#pragma once

// Averages the covered source area when shrinking (and when enlarging on one axis only) and interpolates
// between the four nearest pixels when enlarging on both. Colours are weighted by alpha, so transparent
// pixels lend no colour; alpha is averaged by area. Writes nothing when a size is below 1 or a pointer is
// null.
void Resize_HQ_4ch(unsigned char const* source, int w1, int h1, unsigned char* destination, int w2, int h2);
// The older form: the same positions and weights, but colours are not weighted by alpha and every written
// alpha byte is 0.
void Resize_HQ_4ch_OLD(unsigned char const* source, int w1, int h1, unsigned char* destination, int w2, int h2);
