// Makes the runner's built-in image table at build time and writes it as a C++ source:
//   skarnhold-builtin-images <TrueType face> <output .cpp>
// The glyph sheet is rendered from the face with FreeType; the particle shapes come from BuiltinImages_Shape.
#include "Files/Graphics_API/BuiltinImages.h"
#include "tools/BuiltinImages/BuiltinImages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

namespace
{
// One grey-plus-alpha image kept as white with an opacity; written as RGBA.
struct Opacity
{
    // Row-major from the top: pixel (x, y) lives at alpha[y * width + x], so x = 3, y = 2 in a
    // 64-wide image is entry 131.
    int32_t width, height;
    std::vector<uint8_t> alpha;
    // Starts fully transparent, which gives the shape code its zeroed buffer and leaves the gaps
    // of the glyph sheet clear.
    Opacity(int32_t w, int32_t h) : width(w), height(h), alpha(size_t(w) * size_t(h), 0) {}
};

// Called by libpng for each piece of encoded output. The io pointer is the vector EncodePng
// registered, so the pieces gather there in order.
void PngAppend(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes in memory and returns an empty vector on failure, which main checks before it writes any
// size or offset.
std::vector<uint8_t> EncodePng(const Opacity& image)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The null tests must come before setjmp, because png_jmpbuf reaches into png. A libpng error
    // later in this function jumps back here with a nonzero result and takes the same cleanup
    // path.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngAppend, nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(image.width) * 4);
    for (int32_t y = 0; y < image.height; ++y)
    {
        for (int32_t x = 0; x < image.width; ++x)
        {
            uint8_t* p = &row[size_t(x) * 4];
            // Colour stays white even where alpha is 0, so filtering at an edge blends no dark
            // fringe into the shape.
            p[0] = p[1] = p[2] = 255;
            p[3] = image.alpha[size_t(y) * size_t(image.width) + size_t(x)];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The character each sheet position shows: ASCII, then the box for 127, then the code page's 128 to 136.
uint32_t SheetCharacter(int32_t code)
{
    static const uint32_t high[] = {0x25AF, 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6};
    // Code 130 picks high[3], 0x201A. Code 129 picks 0, meaning no character, and RenderSheet
    // leaves its cell blank. The table ends at code 136, so larger codes must not be passed.
    return code < 127 ? uint32_t(code) : high[code - 127];
}

// Packs the glyphs left to right in rows of equal height and records each cell as left, top,
// width, height. Returns false if the size cannot be set or a cell does not fit.
bool RenderSheet(FT_Face face, Opacity& sheet, uint8_t glyphs[BUILTIN_GLYPH_COUNT][4])
{
    // 11 pixels gives a line of 13, the overlay's text size.
    if (FT_Set_Pixel_Sizes(face, 0, 11) != 0) return false;
    // FreeType metrics count 64ths of a pixel, and adding 63 rounds up: 672 (10.5 pixels) gives
    // 735 >> 6 = 11.
    const int32_t ascent = int32_t((face->size->metrics.ascender + 63) >> 6);
    // The descender is negative below the baseline, so subtracting it adds its depth to the
    // height.
    const int32_t lineHeight = int32_t((face->size->metrics.ascender - face->size->metrics.descender + 63) >> 6);
    // Cells keep two clear pixels around them: the built-in font samples half a pixel outside its glyphs.
    constexpr int32_t gap = 2;
    int32_t x = gap, y = gap;
    for (int32_t i = 0; i < BUILTIN_GLYPH_COUNT; ++i)
    {
        const uint32_t character = SheetCharacter(BUILTIN_GLYPH_FIRST + i);
        int32_t advance = 0, left = 0;
        // The slot is reused by each load, so a glyph's bitmap has to be copied out before the
        // next FT_Load_Char.
        const FT_GlyphSlot g = face->glyph;
        const bool rendered = character != 0 && FT_Load_Char(face, character, FT_LOAD_RENDER) == 0;
        if (rendered)
        {
            // Adding 32 rounds to the nearest pixel: 416 (6.5 pixels) becomes 7.
            advance = int32_t((g->advance.x + 32) >> 6);
            // A glyph that reaches left of its origin is shifted right to begin at the cell's
            // edge.
            left = std::max(0, int32_t(g->bitmap_left));
        }
        else if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0)
            advance = int32_t((g->advance.x + 32) >> 6);
        // Wide enough for the ink as well as the advance: advance 5, left 1 and a bitmap 6 wide
        // make a cell of 7. An undrawn character takes the width of a space.
        const int32_t width = std::max(advance, rendered ? left + int32_t(g->bitmap.width) : 0);
        if (x + width + gap > sheet.width)
        {
            x = gap;
            y += lineHeight + gap;
        }
        // Tested after the wrap, so y is already that of the row the cell will use. The width
        // limit is there because glyphs stores it in one byte.
        if (y + lineHeight + gap > sheet.height || width > 255)
        {
            std::fprintf(stderr, "the glyph sheet is too small for the face\n");
            return false;
        }
        if (rendered)
            for (uint32_t row = 0; row < g->bitmap.rows; ++row)
                for (uint32_t column = 0; column < g->bitmap.width; ++column)
                {
                    const int32_t px = x + left + int32_t(column);
                    // y + ascent is the baseline and bitmap_top the rise of the first row above
                    // it: with ascent 11 and bitmap_top 8 the ink starts 3 rows into the cell.
                    const int32_t py = y + ascent - g->bitmap_top + int32_t(row);
                    // Drops ink outside the cell, so no glyph spills into the gap or a neighbour.
                    if (px < x || px >= x + width || py < y || py >= y + lineHeight) continue;
                    sheet.alpha[size_t(py) * size_t(sheet.width) + size_t(px)] =
                        g->bitmap.buffer[row * uint32_t(g->bitmap.pitch) + column];
                }
        glyphs[i][0] = uint8_t(x);
        glyphs[i][1] = uint8_t(y);
        glyphs[i][2] = uint8_t(width);
        glyphs[i][3] = uint8_t(lineHeight);
        x += width + gap;
    }
    return true;
}

void WriteBytes(FILE* out, const std::vector<uint8_t>& bytes)
{
    // Breaks the line after every 24 values. The comma after the last value is allowed in a C++
    // initialiser.
    for (size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(out, "%u,%s", bytes[i], i % 24 == 23 ? "\n" : "");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: skarnhold-builtin-images <TrueType face> <output .cpp>\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0)
    {
        std::fprintf(stderr, "cannot open the face %s\n", argv[1]);
        return 1;
    }
    Opacity sheet(BUILTIN_SHEET_WIDTH, BUILTIN_SHEET_HEIGHT);
    uint8_t glyphs[BUILTIN_GLYPH_COUNT][4] = {};
    const bool sheetMade = RenderSheet(face, sheet, glyphs);
    // The sheet and the rectangles are copies by now, so FreeType can go. The face is released
    // before the library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!sheetMade) return 1;

    // Push order is the image's index in the table, and the static_assert below ties the sheet's
    // index to the last shape.
    std::vector<std::vector<uint8_t>> images;
    Opacity white(BUILTIN_SHAPE_SIZE, BUILTIN_SHAPE_SIZE);
    std::fill(white.alpha.begin(), white.alpha.end(), 255);
    images.push_back(EncodePng(white));
    for (int32_t index = BUILTIN_SHAPE_FIRST; index <= BUILTIN_SHAPE_LAST; ++index)
    {
        Opacity shape(BUILTIN_SHAPE_SIZE, BUILTIN_SHAPE_SIZE);
        BuiltinImages_Shape(index, shape.alpha.data());
        images.push_back(EncodePng(shape));
    }
    images.push_back(EncodePng(sheet));
    static_assert(BUILTIN_IMAGE_GLYPHS == BUILTIN_SHAPE_LAST + 1);

    std::vector<uint8_t> table;
    // Appends 32 bits low byte first, whatever the byte order of the build machine.
    auto put = [&](uint32_t v) { table.insert(table.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
    put(uint32_t(images.size()));
    // The table is a count, then a size and offset per image, then the PNG data. Offsets run from
    // the start of the table: with 16 images the first is 4 + 8 * 16 = 132.
    uint32_t offset = uint32_t(4 + 8 * images.size());
    for (const auto& image : images)
    {
        if (image.empty())
        {
            std::fprintf(stderr, "a built-in image could not be encoded\n");
            return 1;
        }
        put(uint32_t(image.size()));
        put(offset);
        offset += uint32_t(image.size());
    }
    for (const auto& image : images) table.insert(table.end(), image.begin(), image.end());

    // Writing beside the target and renaming at the end keeps a half-written source from taking
    // the output's name.
    const std::string temporary = std::string(argv[2]) + ".part";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Made by skarnhold-builtin-images.\n#include \"Files/Graphics_API/BuiltinImages.h\"\n\n");
    std::fprintf(out, "alignas(8) const uint8_t g_BuiltinImageTable[] = {\n");
    WriteBytes(out, table);
    std::fprintf(out, "};\n\nconst uint8_t g_BuiltinGlyphs[BUILTIN_GLYPH_COUNT][4] = {\n");
    for (int32_t i = 0; i < BUILTIN_GLYPH_COUNT; ++i)
        std::fprintf(out, "    {%u, %u, %u, %u},\n", glyphs[i][0], glyphs[i][1], glyphs[i][2], glyphs[i][3]);
    std::fprintf(out, "};\n");
    // fclose flushes what is still buffered, so its result matters too, and the rename is tried
    // only once it succeeds.
    const bool written = std::fclose(out) == 0;
    if (!written || std::rename(temporary.c_str(), argv[2]) != 0)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
