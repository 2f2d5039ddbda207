// The tab bar's pictures, drawn at build time into the resources folder: white shapes on transparent.
#include "gui/graphics/displayPng.h"
#include "gui/graphics/surface.h"

#include <gtest/gtest.h>

TEST(TabPicturesTest, EachIsAWhiteShapeOnTransparentAbout32PixelsSquare)
{
    for (char const* name : { "events.png", "songs.png", "show.png", "settings.png" }) {
        ClsSurface picture;
        ASSERT_TRUE(ClsDisplayPng().OpenFile(ClsString(PSALM_RESOURCE_DIR) + name, picture)) << name;
        unsigned char* pixels;
        int x1, y1, x2, y2, scale;
        unsigned long stride;
        ASSERT_TRUE(picture.Get(pixels, x1, y1, x2, y2, scale, stride));
        EXPECT_EQ(x2 - x1, 32) << name;
        EXPECT_EQ(y2 - y1, 32) << name;
        int opaque = 0, clear = 0, coloured = 0;
        for (int y = 0; y < (y2 - y1) * scale; y++) {
            for (int x = 0; x < (x2 - x1) * scale; x++) {
                unsigned char const* pixel = pixels + y * stride + x * 4;
                opaque += pixel[3] == 255;
                clear += pixel[3] == 0;
                coloured += pixel[0] != pixel[1] || pixel[1] != pixel[2] || (pixel[3] == 255 && pixel[0] != 255);
            }
        }
        EXPECT_GT(opaque, 100) << name;
        EXPECT_GT(clear, 200) << name;
        EXPECT_EQ(coloured, 0) << name;
    }
}
