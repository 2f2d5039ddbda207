// A background index as the content host serves it: a property list whose root dict holds "backgrounds",
// an array of one dict per tile (folders, gradients, pictures and videos in turn), indented as plist
// writers indent. Built together with the variant it must load into, for the property-list tests and
// benchmark.
#pragma once

#include "core/formats/variant.h"

#include <string>

// Holds the plist text and the variant it should load into, built side by side so that each tile
// appended to the text is appended to the expected value in the same step.
struct BackgroundIndex {
    std::string text;
    ClsVariant expected;
};

namespace backgroundIndexDetail {

// The written form goes into the XML and the read form into the variant, so escaped text can be
// checked: "Sun &amp; Sea 0" is written and "Sun & Sea 0" is expected.
inline void AddString(
    BackgroundIndex& index, ClsVariant& entry, char const* key, std::string const& written, std::string const& read)
{
    index.text += "\t\t\t<key>" + std::string(key) + "</key>\n\t\t\t<string>" + written + "</string>\n";
    entry.AddMap(key, ClsString(read.c_str()));
}

inline void AddColour(BackgroundIndex& index, ClsVariant& entry, char const* key, int seed)
{
    ClsVariant colour;
    index.text += "\t\t\t<key>" + std::string(key) + "</key>\n\t\t\t<dict>\n";
    char const* const channels[] = { "Red", "Green", "Blue" };
    for (int i = 0; i < 3; i++) {
        // Each channel is (seed * 37 + channel * 85) mod 256, which keeps it within 0..255: seed 5
        // gives Red 185, Green 270 % 256 = 14 and Blue 355 % 256 = 99.
        int value = (seed * 37 + i * 85) % 256;
        index.text += "\t\t\t\t<key>" + std::string(channels[i]) + "</key>\n\t\t\t\t<integer>" + std::to_string(value)
            + "</integer>\n";
        colour.AddMap(channels[i], value);
    }
    index.text += "\t\t\t</dict>\n";
    entry.AddMap(key, std::move(colour));
}

} // namespace backgroundIndexDetail

// With zero entries the text still holds an empty "backgrounds" array, and the expected map still
// has that key with an empty variant.
inline BackgroundIndex GenerateBackgroundIndex(int entries)
{
    using namespace backgroundIndexDetail;
    BackgroundIndex index;
    index.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                 "<plist version=\"1.0\">\n<dict>\n\t<key>backgrounds</key>\n\t<array>\n";
    ClsVariant backgrounds;
    for (int i = 0; i < entries; i++) {
        std::string n = std::to_string(i);
        ClsVariant entry;
        index.text += "\t\t<dict>\n";
        // The tile kind cycles with i: for example, i = 6 gives case 2, a picture tile naming
        // Nature/lake-6.jpg and Nature/lake-6(sm).jpg.
        switch (i % 4) {
        case 0:
            AddString(index, entry, "link", "Sun &amp; Sea " + n, "Sun & Sea " + n);
            break;
        case 1:
            AddColour(index, entry, "ColourFrom", i);
            // ColourTo is seeded with i + 1, so the two colours of one gradient tile differ in
            // every channel.
            AddColour(index, entry, "ColourTo", i + 1);
            break;
        case 2:
            AddString(index, entry, "Picture", "Nature/lake-" + n + ".jpg", "Nature/lake-" + n + ".jpg");
            AddString(index, entry, "PictureSmall", "Nature/lake-" + n + "(sm).jpg", "Nature/lake-" + n + "(sm).jpg");
            break;
        default:
            AddString(index, entry, "video", "Motion/waves-" + n + ".webm", "Motion/waves-" + n + ".webm");
            AddString(index, entry, "videoSmall", "Motion/waves-" + n + ".jpg", "Motion/waves-" + n + ".jpg");
            break;
        }
        index.text += "\t\t</dict>\n";
        backgrounds.AddArray(std::move(entry));
    }
    index.text += "\t</array>\n</dict>\n</plist>\n";
    index.expected.AddMap("backgrounds", std::move(backgrounds));
    return index;
}
