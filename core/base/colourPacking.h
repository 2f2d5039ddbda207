// The packed integer form of a colour, as the settings table and the slides store it and the server sends it:
// red in bits 24-31, green in 16-23, blue in 8-15. The data layer reads and writes it; the views convert it.
#pragma once

struct colourRGB {
    unsigned char r;
    unsigned char g;
    unsigned char b;
};

// Packs in 32 bits and sign-extends, so a red of 128 or more gives a negative number (white is -256): stored
// settings and the server's records hold exactly these values.
void RGBtoLong(colourRGB colour, long& packed);
// Takes bits 24-31, 16-23 and 8-15; bits 0-7 and anything above bit 31 are ignored.
void longtoRGB(long packed, colourRGB& colour);
