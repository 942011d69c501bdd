// JPEG through libjpeg and GIF through giflib, both read from a memory block.
#include "Files/Graphics/JPEG_Main.h"

#include "Files/Graphics/ImageLimits.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>

namespace
{
// libjpeg's default error exit ends the process; ours returns to JPEG_Decode, which gives null.
struct JpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void Jpeg_ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings about damaged data would otherwise go to standard error; the decode result says enough.
void Jpeg_OutputMessage(j_common_ptr) {}

const JOCTET kJpegEndOfImage[2] = {0xFF, JPEG_EOI};

void Jpeg_InitSource(j_decompress_ptr) {}
void Jpeg_TermSource(j_decompress_ptr) {}

// Called only when the whole block has been consumed: a truncated image ends at a supplied end-of-image
// marker, so libjpeg finishes what it has instead of reading past the data.
boolean Jpeg_FillInputBuffer(j_decompress_ptr cinfo)
{
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kJpegEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof(kJpegEndOfImage);
    return TRUE;
}

void Jpeg_SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    const size_t skip =
        static_cast<size_t>(count) < src->bytes_in_buffer ? static_cast<size_t>(count) : src->bytes_in_buffer;
    src->next_input_byte += skip;
    src->bytes_in_buffer -= skip;
}

// The work of a decode grows with the pixels the header claims and the scans that go over them, and a
// truncated scan is decoded in full from the supplied end marker on: a tiny file can claim a huge image and
// hold its caller for seconds. Every 8 x 8 block of the image takes at least one bit of coded data, so a file
// cannot honestly hold more than 512 pixels a byte; below a size every game image may have, anything goes.
constexpr int64_t kJpegFreePixels = int64_t{1} << 22;
constexpr int64_t kJpegPixelsPerByte = 512;
// Encoders write about ten scans for a progressive image; each scan is another pass over every block.
constexpr int kJpegMaxScans = 100;
// Each scan goes over every block of its components however few bytes it holds: a run of "nothing here" codes
// covers thousands of blocks, and a scan cut short is gone over in full from the supplied end marker. The passes
// over blocks are counted as each scan starts. An image within the free size may take every scan allowed; beyond
// it, the passes may come to 16 for each block the data could hold at its densest (8 a byte), more than the ten
// or so scans over every block that an encoder writes.
constexpr int64_t kJpegFreeBlockPasses = kJpegFreePixels / 64 * kJpegMaxScans;
constexpr int64_t kJpegBlockPassesPerByte = 128;

struct JpegProgress
{
    jpeg_progress_mgr pub;
    int scan;            // the last scan counted
    int64_t blockPasses; // blocks gone over by the scans counted
    size_t size;         // bytes of data
};

void Jpeg_ProgressMonitor(j_common_ptr cinfo)
{
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kJpegMaxScans)
    {
        RunnerConsole.Output("JPEG: the image has more than %d scans and is refused\n", kJpegMaxScans);
        Jpeg_ErrorExit(cinfo);
    }
    auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
    if (decompress->input_scan_number == progress->scan) return;
    progress->scan = decompress->input_scan_number;
    for (int i = 0; i < decompress->comps_in_scan; ++i)
        progress->blockPasses +=
            int64_t{decompress->cur_comp_info[i]->width_in_blocks} * decompress->cur_comp_info[i]->height_in_blocks;
    if (progress->blockPasses <= kJpegFreeBlockPasses ||
        progress->blockPasses / kJpegBlockPassesPerByte <= static_cast<int64_t>(progress->size))
        return;
    RunnerConsole.Output("JPEG: %d scans go over more blocks than %zu bytes of data can stand for: refused\n",
                         progress->scan, progress->size);
    Jpeg_ErrorExit(cinfo);
}

// Whatever a longjmp must find again lives here, outside the frame that setjmp saved.
struct JpegDecodeState
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    jpeg_source_mgr source;
    JpegProgress progress;
    uint8_t* row;
    uint32_t* pixels;
};

void Jpeg_ConvertRow(const uint8_t* in, uint32_t* out, int32_t width, int components)
{
    for (int32_t x = 0; x < width; ++x)
    {
        uint32_t r, g, b, a;
        if (components == 1)
        {
            r = g = b = in[x];
            a = 255;
        }
        else if (components == 3)
        {
            r = in[x * 3];
            g = in[x * 3 + 1];
            b = in[x * 3 + 2];
            a = 255;
        }
        else
        {
            r = in[x * 4];
            g = in[x * 4 + 1];
            b = in[x * 4 + 2];
            a = in[x * 4 + 3];
        }
        out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

// Decodes into state->pixels; any libjpeg error lands back here and gives false.
bool Jpeg_Run(JpegDecodeState* state, const uint8_t* data, size_t size, int32_t* width, int32_t* height)
{
    jpeg_decompress_struct* cinfo = &state->cinfo;
    if (setjmp(state->error.jump)) return false;

    jpeg_create_decompress(cinfo);
    // Progressive images keep every coefficient in memory; a claimed size beyond this is refused.
    cinfo->mem->max_memory_to_use = 1L << 30;
    state->source.next_input_byte = data;
    state->source.bytes_in_buffer = size;
    state->source.init_source = Jpeg_InitSource;
    state->source.fill_input_buffer = Jpeg_FillInputBuffer;
    state->source.skip_input_data = Jpeg_SkipInputData;
    state->source.resync_to_restart = jpeg_resync_to_restart;
    state->source.term_source = Jpeg_TermSource;
    cinfo->src = &state->source;

    // Tables shared by several images come as a datastream of their own in front of the image (a vector
    // sprite's bitmaps are joined so): they are kept and the header is read again from the next datastream.
    // Each such datastream takes bytes of the data, and a read past its end fails for want of a start marker.
    int header = JPEG_HEADER_TABLES_ONLY;
    while (header == JPEG_HEADER_TABLES_ONLY)
        header = jpeg_read_header(cinfo, FALSE);
    if (header != JPEG_HEADER_OK) return false;
    if (!Image_SizeAcceptable(cinfo->image_width, cinfo->image_height)) return false;
    const int64_t claimed = int64_t{cinfo->image_width} * cinfo->image_height;
    if (claimed > kJpegFreePixels && claimed / kJpegPixelsPerByte > static_cast<int64_t>(size))
    {
        RunnerConsole.Output("JPEG: %u x %u pixels claimed by %zu bytes of data: refused\n", cinfo->image_width,
                             cinfo->image_height, size);
        return false;
    }
    state->progress.pub.progress_monitor = Jpeg_ProgressMonitor;
    state->progress.size = size;
    cinfo->progress = &state->progress.pub;

    if (!jpeg_start_decompress(cinfo)) return false;
    const int32_t w = static_cast<int32_t>(cinfo->output_width);
    const int32_t h = static_cast<int32_t>(cinfo->output_height);
    const int components = cinfo->output_components;
    if (!Image_SizeAcceptable(w, h) || (components != 1 && components != 3 && components != 4)) return false;

    state->row =
        static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(w) * components, __FILE__, __LINE__, false));
    state->pixels =
        static_cast<uint32_t*>(MemoryManager::Alloc(static_cast<size_t>(w) * h * 4, __FILE__, __LINE__, false));
    while (cinfo->output_scanline < cinfo->output_height)
    {
        const int32_t y = static_cast<int32_t>(cinfo->output_scanline);
        JSAMPROW rowPointer = state->row;
        if (jpeg_read_scanlines(cinfo, &rowPointer, 1) != 1) return false;
        Jpeg_ConvertRow(state->row, state->pixels + static_cast<size_t>(y) * w, w, components);
    }
    jpeg_finish_decompress(cinfo);
    *width = w;
    *height = h;
    return true;
}

// The logical screen is what the decode allocates and what every later copy of the image (the loader, the
// frame, the working bitmap) goes over, and it costs the file nothing: 35 bytes can claim 16384 x 16384
// pixels. The image data can honestly cover at most about 2730 pixels a byte (a 12-bit code for a string of
// up to 4096 pixels); a screen larger than its data could cover, beyond a size every game image may have, is
// refused.
constexpr int64_t kGifFreePixels = int64_t{1} << 22;
constexpr int64_t kGifPixelsPerByte = 4096;

bool Gif_ScreenBackedByData(const GifFileType* gif, size_t size)
{
    const int64_t claimed = int64_t{gif->SWidth} * gif->SHeight;
    if (claimed <= kGifFreePixels || claimed / kGifPixelsPerByte <= static_cast<int64_t>(size)) return true;
    RunnerConsole.Output("GIF: %d x %d pixels claimed by %zu bytes of data: refused\n", gif->SWidth, gif->SHeight,
                         size);
    return false;
}

// Interlaced rows arrive in four passes: pass p holds the rows from kGifPassStart[p] on, kGifPassStep[p] apart.
constexpr int kGifPassStart[4] = {0, 4, 2, 1};
constexpr int kGifPassStep[4] = {8, 8, 4, 2};

// The rows of the first image that land on the logical screen: none for an image right of it.
int64_t Gif_RowsOnScreen(const GifFileType* gif)
{
    const GifImageDesc& desc = gif->Image;
    return desc.Left < gif->SWidth ? std::clamp<int64_t>(int64_t{gif->SHeight} - desc.Top, 0, desc.Height) : 0;
}

// The rows read until the last one that lands is in, in the order they arrive. The rows that land are the first
// of each pass, so the rows of an interlaced image's first passes are all read before the screen's odd rows,
// however far below the screen they reach.
int64_t Gif_RowsRead(const GifFileType* gif)
{
    const GifImageDesc& desc = gif->Image;
    const int64_t landing = Gif_RowsOnScreen(gif);
    int64_t left = landing, read = 0;
    for (int pass = 0; pass < (desc.Interlace ? 4 : 1) && left > 0; ++pass)
    {
        const int64_t start = desc.Interlace ? kGifPassStart[pass] : 0;
        const int64_t step = desc.Interlace ? kGifPassStep[pass] : 1;
        const auto rowsAbove = [&](int64_t end) { return end > start ? (end - start + step - 1) / step : 0; };
        const int64_t landingInPass = rowsAbove(landing);
        read += landingInPass >= left ? landingInPass : rowsAbove(desc.Height);
        left -= landingInPass;
    }
    return read;
}

// Each row read is decoded whole, its columns past the screen's right edge too: the codes run on from one row
// into the next, so none can be passed over. An image as wide as its screen decodes no more than the screen
// holds; beyond a size every game image may have, a first image that would take more than twice that is refused.
bool Gif_FirstImageFitsItsScreen(const GifFileType* gif)
{
    const int64_t decoded = Gif_RowsRead(gif) * gif->Image.Width;
    if (decoded <= kGifFreePixels || decoded <= 2 * int64_t{gif->SWidth} * gif->SHeight) return true;
    RunnerConsole.Output("GIF: a first image of %d x %d pixels on a screen of %d x %d: refused\n", gif->Image.Width,
                         gif->Image.Height, gif->SWidth, gif->SHeight);
    return false;
}

// What the first image does not cover stays clear, and that costs the file nothing either: a file may reach the
// size its screen asks for with bytes that cover no pixel (a comment, later images), and a one-pixel first image
// on a screen of 16384 x 16384 in a 77 KB file held a sprite_add for six seconds and three gigabytes. Beyond a size
// every game image may have, a screen more than twice the part of it that the first image covers is refused.
bool Gif_ScreenCoveredByFirstImage(const GifFileType* gif)
{
    const GifImageDesc& desc = gif->Image;
    const int64_t columns = std::clamp<int64_t>(int64_t{gif->SWidth} - desc.Left, 0, desc.Width);
    const int64_t covered = columns * Gif_RowsOnScreen(gif);
    const int64_t screen = int64_t{gif->SWidth} * gif->SHeight;
    if (screen <= kGifFreePixels || screen <= 2 * covered) return true;
    RunnerConsole.Output("GIF: a first image of %d x %d pixels covers %lld of a screen of %d x %d: refused\n",
                         desc.Width, desc.Height, static_cast<long long>(covered), gif->SWidth, gif->SHeight);
    return false;
}

struct GifMemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t cursor;
};

// A short read makes giflib fail the record, so nothing past the block is ever read.
int Gif_ReadFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* reader = static_cast<GifMemoryReader*>(gif->UserData);
    if (length <= 0) return 0;
    size_t n = static_cast<size_t>(length);
    if (n > reader->size - reader->cursor) n = reader->size - reader->cursor;
    std::memcpy(out, reader->data + reader->cursor, n);
    reader->cursor += n;
    return static_cast<int>(n);
}

// Reads records up to the first image, remembering the transparent index of a graphics-control block.
bool Gif_FindFirstImage(GifFileType* gif, int* transparent)
{
    *transparent = -1;
    for (;;)
    {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
        if (record == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
        if (record != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4)
            *transparent = (block[1] & 1) != 0 ? block[4] : -1;
        while (block != nullptr)
        {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
        }
    }
}

// The first image lands at its place on the logical screen; what it does not cover stays transparent.
// Interlaced rows arrive in four passes and are put back in order. Reading stops once every row that lands
// on the screen is in, and an image right of the screen is not read at all: the rows that miss it would be
// decoded for nothing, and an image may be far taller than its screen (a 1 x 1 screen under 32768 rows held
// the caller for seconds).
bool Gif_ReadFirstImage(GifFileType* gif, int transparent, uint32_t* pixels, uint8_t* line)
{
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) return false;
    const int passes = desc.Interlace ? 4 : 1;
    int64_t rowsLeft = Gif_RowsOnScreen(gif);
    for (int pass = 0; pass < passes && rowsLeft > 0; ++pass)
    {
        const int start = desc.Interlace ? kGifPassStart[pass] : 0;
        const int step = desc.Interlace ? kGifPassStep[pass] : 1;
        for (int row = start; row < desc.Height && rowsLeft > 0; row += step)
        {
            if (DGifGetLine(gif, line, desc.Width) == GIF_ERROR) return false;
            const int64_t y = int64_t{desc.Top} + row;
            if (y >= gif->SHeight) continue;
            --rowsLeft;
            uint32_t* out = pixels + y * gif->SWidth;
            for (int col = 0; col < desc.Width; ++col)
            {
                const int64_t x = int64_t{desc.Left} + col;
                if (x >= gif->SWidth) break;
                const int index = line[col];
                if (index == transparent)
                {
                    const GifColorType& c = index < map->ColorCount ? map->Colors[index] : GifColorType{};
                    out[x] = (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
                    continue;
                }
                if (index >= map->ColorCount)
                {
                    out[x] = 0xFF000000u;
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                out[x] = 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
            }
        }
    }
    return true;
}
} // namespace

uint32_t* JPEG_Decode(const void* data, int32_t size, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    if (data == nullptr || size <= 0) return nullptr;
    auto state = std::make_unique<JpegDecodeState>();
    state->cinfo.err = jpeg_std_error(&state->error.pub);
    state->error.pub.error_exit = Jpeg_ErrorExit;
    state->error.pub.output_message = Jpeg_OutputMessage;
    const bool ok = Jpeg_Run(state.get(), static_cast<const uint8_t*>(data), static_cast<size_t>(size), width, height);
    jpeg_destroy_decompress(&state->cinfo);
    MemoryManager::Free(state->row);
    uint32_t* pixels = state->pixels;
    if (!ok)
    {
        MemoryManager::Free(pixels);
        *width = 0;
        *height = 0;
        return nullptr;
    }
    return pixels;
}

uint32_t* GIF_Decode(const void* data, int32_t size, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    if (data == nullptr || size <= 0) return nullptr;
    GifMemoryReader reader{static_cast<const uint8_t*>(data), static_cast<size_t>(size), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, Gif_ReadFromMemory, &error);
    if (gif == nullptr) return nullptr;

    uint32_t* pixels = nullptr;
    uint8_t* line = nullptr;
    int transparent = -1;
    bool ok = Image_SizeAcceptable(gif->SWidth, gif->SHeight) && Gif_ScreenBackedByData(gif, reader.size) &&
              Gif_FindFirstImage(gif, &transparent) && gif->Image.Width > 0 && gif->Image.Height > 0 &&
              gif->Image.Width <= kImageMaxSide && gif->Image.Height <= kImageMaxSide &&
              Gif_FirstImageFitsItsScreen(gif) && Gif_ScreenCoveredByFirstImage(gif);
    if (ok)
    {
        pixels = static_cast<uint32_t*>(
            MemoryManager::Alloc(static_cast<size_t>(gif->SWidth) * gif->SHeight * 4, __FILE__, __LINE__, true));
        line = static_cast<uint8_t*>(
            MemoryManager::Alloc(static_cast<size_t>(gif->Image.Width), __FILE__, __LINE__, false));
        ok = Gif_ReadFirstImage(gif, transparent, pixels, line);
    }
    if (ok)
    {
        *width = gif->SWidth;
        *height = gif->SHeight;
    }
    MemoryManager::Free(line);
    DGifCloseFile(gif, &error);
    if (!ok)
    {
        MemoryManager::Free(pixels);
        return nullptr;
    }
    return pixels;
}
