// Real WebM videos made at test time: a still picture held for a few frames, encoded by Debian's vpxenc
// (vpx-tools) as VP8. The pictures come from the same builders as the tests' PNGs, so a test can make a video of
// any shape and look for its marks where the video is drawn.
#pragma once

#include "tests/support/core/pngFiles.h"

#include <cstdio>
#include <string>
#include <vector>

// Limited-range BT.601, as the decoder's conversion back to RGB expects.
inline void RgbToYuv(unsigned char const* rgb, int& y, int& u, int& v)
{
    int const r = rgb[0], g = rgb[1], b = rgb[2];
    y = (66 * r + 129 * g + 25 * b + 0x1080) >> 8;
    u = (112 * b - 74 * g - 38 * r + 0x8080) >> 8;
    v = (112 * r - 94 * g - 18 * b + 0x8080) >> 8;
}

// The picture as one 4:2:0 frame: the full-size luma plane, then the two chroma planes, each pixel of which is
// the mean of a 2 x 2 block. Even sides only.
inline std::string I420Frame(TestPicture const& picture)
{
    int const width = picture.width, height = picture.height;
    std::string lumaPlane, uPlane, vPlane;
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            int y, u, v;
            RgbToYuv(&picture.rgba[(size_t(row) * width + column) * 4], y, u, v);
            lumaPlane += char(y);
        }
    }
    for (int row = 0; row < height; row += 2) {
        for (int column = 0; column < width; column += 2) {
            int uSum = 0, vSum = 0;
            for (int dy = 0; dy < 2; dy++) {
                for (int dx = 0; dx < 2; dx++) {
                    int y, u, v;
                    RgbToYuv(&picture.rgba[(size_t(row + dy) * width + column + dx) * 4], y, u, v);
                    uSum += u;
                    vSum += v;
                }
            }
            uPlane += char((uSum + 2) / 4);
            vPlane += char((vSum + 2) / 4);
        }
    }
    return lumaPlane + uPlane + vPlane;
}

// A VP8 video of the picture held for the frames, 25 a second. False when the sides are odd or vpxenc did not
// make it.
inline bool WriteTestWebm(std::string const& path, TestPicture const& picture, int frames = 3)
{
    if (picture.width % 2 != 0 || picture.height % 2 != 0)
        return false;
    // Near-lossless, one block per frame, every frame shown.
    std::string const command = "vpxenc --quiet --codec=vp8 --passes=1 --good --cpu-used=4 --end-usage=q "
                                "--cq-level=4 --lag-in-frames=0 --auto-alt-ref=0 --threads=1 -o '"
        + path + "' - 2>/dev/null";
    FILE* encoder = popen(command.c_str(), "w");
    if (!encoder)
        return false;
    std::string const frame = I420Frame(picture);
    fprintf(encoder, "YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C420jpeg\n", picture.width, picture.height);
    for (int i = 0; i < frames; i++) {
        fputs("FRAME\n", encoder);
        fwrite(frame.data(), 1, frame.size(), encoder);
    }
    return pclose(encoder) == 0;
}
