// Test pictures as PNG files, through libpng's simplified API: failed drawing tests write what they drew, and
// golden tests read the committed pictures they compare with. Pixels are 4 bytes, red, green, blue, alpha.
#pragma once

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// False when the file cannot be written.
inline bool WriteTestPng(std::string const& path, TestPicture const& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)picture.width;
    image.height = (png_uint_32)picture.height;
    image.format = PNG_FORMAT_RGBA;
    bool const written = png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

// False, with the picture empty, when the file is missing or not a PNG.
inline bool ReadTestPng(std::string const& path, TestPicture& picture)
{
    picture = TestPicture();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    picture.width = (int)image.width;
    picture.height = (int)image.height;
    picture.rgba = std::move(rgba);
    return true;
}
