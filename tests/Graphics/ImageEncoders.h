// Small in-memory PNG, JPEG, GIF and DDS writers for tests: fixtures are made in the test, never read from disk.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

namespace ImageFixtures
{
// Raw rows in the PNG's own sample layout (packed, bit depth and colour type as given).
struct PngSpec
{
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlace = false;
    std::vector<uint8_t> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency;
    bool greyTransparency = false;
    png_color_16 transparentColour{};
};

inline void PngWrite(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline std::vector<uint8_t> EncodePng(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 spec.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    if (spec.greyTransparency) png_set_tRNS(png, info, nullptr, 0, &spec.transparentColour);
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rowPointers(spec.height);
    for (int y = 0; y < spec.height; ++y)
        rowPointers[y] = const_cast<png_bytep>(spec.rows.data() + rowBytes * y);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// 32-bit pixels given as bytes red, green, blue, alpha, one image row after another.
inline std::vector<uint8_t> EncodePngRGBA(int width, int height, const std::vector<uint8_t>& rgba)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.rows = rgba;
    return EncodePng(spec);
}

// Samples interleaved with the given component count and colour space (JCS_GRAYSCALE, JCS_RGB, JCS_CMYK).
inline std::vector<uint8_t> EncodeJpeg(int width, int height, int components, J_COLOR_SPACE space,
                                       const std::vector<uint8_t>& samples, bool progressive = false)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c)
    {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t{cinfo.next_scanline} * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// An abbreviated pair, as a vector sprite keeps its bitmaps: a datastream of the tables alone, and the image
// without them (RGB samples, three a pixel).
struct JpegPair
{
    std::vector<uint8_t> tables;
    std::vector<uint8_t> image;
};

inline JpegPair EncodeJpegAbbreviated(int width, int height, const std::vector<uint8_t>& samples)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    JpegPair pair;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    jpeg_write_tables(&cinfo);
    pair.tables.assign(buffer, buffer + size);
    std::free(buffer);
    buffer = nullptr;
    size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    // The tables count as sent: the image's datastream leaves them out.
    jpeg_start_compress(&cinfo, FALSE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t{cinfo.next_scanline} * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    pair.image.assign(buffer, buffer + size);
    std::free(buffer);
    return pair;
}

struct GifImage
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlace = false;
    std::vector<uint8_t> indices; // rows in display order
    std::vector<GifColorType> localMap;
    int controlFlags = -1; // first byte of a graphics-control block, none when negative
    int transparentIndex = 0;
};

struct GifSpec
{
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<GifColorType> globalMap;
    std::vector<GifImage> images;
};

inline int GifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

inline ColorMapObject* GifMap(const std::vector<GifColorType>& colours)
{
    if (colours.empty()) return nullptr;
    return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

inline std::vector<uint8_t> EncodeGif(const GifSpec& spec)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = GifMap(spec.globalMap);
    EGifPutScreenDesc(gif, spec.screenWidth, spec.screenHeight, 8, 0, global);
    for (const GifImage& image : spec.images)
    {
        if (image.controlFlags >= 0)
        {
            const uint8_t block[4] = {static_cast<uint8_t>(image.controlFlags), 0, 0,
                                      static_cast<uint8_t>(image.transparentIndex)};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
        }
        ColorMapObject* local = GifMap(image.localMap);
        // giflib's encoder drops the previous image's local map without freeing it when the next has none.
        if (local == nullptr && gif->Image.ColorMap != nullptr)
        {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlace, local);
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < (image.interlace ? 4 : 1); ++pass)
            for (int y = image.interlace ? kStart[pass] : 0; y < image.height; y += image.interlace ? kStep[pass] : 1)
                EGifPutLine(gif, const_cast<GifPixelType*>(image.indices.data() + size_t(y) * image.width),
                            image.width);
        if (local != nullptr) GifFreeMapObject(local);
    }
    EGifCloseFile(gif, &error);
    if (global != nullptr) GifFreeMapObject(global);
    return out;
}

// A DDS file: the 128-byte header with the pixel format given (a four-character code, or a bit count and
// channel masks red, green, blue, alpha), then the payload as it is.
struct DdsFormat
{
    uint32_t flags; // 0x4 four-character code, 0x40 RGB, 0x1 alpha mask present
    const char* fourCC;
    uint32_t bitCount;
    uint32_t masks[4];
};

inline std::vector<uint8_t> EncodeDds(uint32_t width, uint32_t height, const DdsFormat& format,
                                      const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out(128, 0);
    auto put = [&out](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
    put(4, 124);
    put(8, 0x1007); // caps, height, width, pixel format
    put(12, height);
    put(16, width);
    put(28, 1);
    put(76, 32);
    put(80, format.flags);
    if (format.fourCC != nullptr)
        for (int i = 0; i < 4; ++i)
            out[84 + i] = uint8_t(format.fourCC[i]);
    put(88, format.bitCount);
    for (int i = 0; i < 4; ++i)
        put(92 + 4 * i, format.masks[i]);
    put(108, 0x1000); // a texture
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
} // namespace ImageFixtures
