// The PNG reader: libpng fed from a memory block, transformed to the engine's pixel layout.
#include "Files/Graphics/PNG_Reader.h"

#include "Files/Graphics/ImageLimits.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace
{
struct PNGDecoderState
{
    bool error;
    const uint8_t* data;
    size_t size;
    size_t cursor;
    int32_t width;
    int32_t height;
    png_structp png;
    png_infop info;
    png_infop endInfo;
    uint8_t* pixels;
    size_t pixelBytes;
    png_bytep* rows;
};

PNGDecoderState* g_PNGState = nullptr;

// A read past the end of the block is an error of the image, never a read of foreign memory.
void PNG_ReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* state = static_cast<PNGDecoderState*>(png_get_io_ptr(png));
    if (length > state->size - state->cursor) png_error(png, "PNG data ends early");
    std::memcpy(out, state->data + state->cursor, length);
    state->cursor += length;
}

// libpng's own handlers print to standard error; the reader reports its failures itself.
void PNG_OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void PNG_OnWarning(png_structp, png_const_charp) {}

void PNG_DestroyStructs(PNGDecoderState* state)
{
    if (state->png != nullptr) png_destroy_read_struct(&state->png, &state->info, &state->endInfo);
    state->png = nullptr;
    state->info = nullptr;
    state->endInfo = nullptr;
}

void PNG_DeleteState(PNGDecoderState* state)
{
    if (state == nullptr) return;
    PNG_DestroyStructs(state);
    MemoryManager::Free(state->pixels);
    MemoryManager::Free(state->rows);
    delete state;
}

struct PNGStateDeleter
{
    void operator()(PNGDecoderState* state) const { PNG_DeleteState(state); }
};
using PNGStateOwner = std::unique_ptr<PNGDecoderState, PNGStateDeleter>;

PNGStateOwner PNG_NewState(const void* data, int32_t size)
{
    PNGStateOwner state(new PNGDecoderState{});
    state->data = static_cast<const uint8_t*>(data);
    state->size = (data != nullptr && size > 0) ? static_cast<size_t>(size) : 0;
    state->width = -1;
    state->height = -1;
    return state;
}

// Reads the header, sets the transforms and, unless only the header is wanted, the whole image.
// Everything that a longjmp must see lives in the heap state, so no local is touched after setjmp.
bool ReadPNG(PNGDecoderState* state, bool headerOnly)
{
    if (state->size < 8 || png_sig_cmp(state->data, 0, 8) != 0)
    {
        RunnerConsole.Output("Not a PNG");
        state->error = true;
    }
    else
    {
        state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, PNG_OnError, PNG_OnWarning);
        if (state->png != nullptr)
        {
            state->info = png_create_info_struct(state->png);
            state->endInfo = png_create_info_struct(state->png);
        }
        if (state->png == nullptr || state->info == nullptr || state->endInfo == nullptr) state->error = true;
    }
    if (!state->error)
    {
        if (setjmp(png_jmpbuf(state->png)))
        {
            state->error = true;
        }
        else
        {
            png_structp png = state->png;
            png_infop info = state->info;
            state->cursor = 8;
            png_set_read_fn(png, state, PNG_ReadFromMemory);
            png_set_sig_bytes(png, 8);
            png_set_user_limits(png, kImageMaxSide, kImageMaxSide);
            // The text chunks are of no use here, and each compressed one is inflated up to 8 MB before the
            // header is done: a hundred such chunks of a few kilobytes each held a one-pixel image's decode for
            // seconds. They are passed over unread.
            static const png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
            png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
            png_read_info(png, info);

            const int bitDepth = png_get_bit_depth(png, info);
            const int colourType = png_get_color_type(png, info);
            const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
            const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;

            if (bitDepth == 16) png_set_scale_16(png);
            if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
            if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
            if (hasTransparency) png_set_tRNS_to_alpha(png);
            if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
            if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            png_set_bgr(png);
            png_set_interlace_handling(png);

            const png_uint_32 width = png_get_image_width(png, info);
            const png_uint_32 height = png_get_image_height(png, info);
            png_read_update_info(png, info);
            const size_t rowBytes = png_get_rowbytes(png, info);
            if (!Image_SizeAcceptable(width, height) || rowBytes != static_cast<size_t>(width) * 4)
                png_error(png, "unsupported PNG size or layout");
            state->width = static_cast<int32_t>(width);
            state->height = static_cast<int32_t>(height);

            if (!headerOnly)
            {
                const size_t bytes = rowBytes * height;
                if (state->pixels == nullptr || state->pixelBytes < bytes)
                {
                    MemoryManager::Free(state->pixels);
                    state->pixels = static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
                    state->pixelBytes = bytes;
                }
                MemoryManager::Free(state->rows);
                state->rows = static_cast<png_bytep*>(
                    MemoryManager::Alloc(sizeof(png_bytep) * height, __FILE__, __LINE__, false));
                for (png_uint_32 y = 0; y < height; ++y)
                    state->rows[y] = state->pixels + rowBytes * y;
                png_read_image(png, state->rows);
            }
        }
    }
    PNG_DestroyStructs(state);
    if (state->error)
    {
        RunnerConsole.Output("ReadPNG :: a PNG error occured");
        state->width = -1;
        state->height = -1;
        return false;
    }
    return true;
}
} // namespace

uint32_t* PNG_Decode(const void* data, int32_t size, int32_t* width, int32_t* height, bool shrink)
{
    // The previous image goes first, so that an unreleased one cannot leak.
    PNG_Release();
    PNGStateOwner state = PNG_NewState(data, size);
    if (!ReadPNG(state.get(), false))
    {
        *width = -1;
        *height = -1;
        return nullptr;
    }
    // Kept until the next decode or PNG_Release: the caller reads the pixels in place.
    g_PNGState = state.release();
    *width = g_PNGState->width;
    *height = g_PNGState->height;
    return reinterpret_cast<uint32_t*>(g_PNGState->pixels);
}

void PNG_Release()
{
    PNG_DeleteState(g_PNGState);
    g_PNGState = nullptr;
}

bool PNG_GetSize(const void* data, int32_t size, int32_t* width, int32_t* height, bool shrink)
{
    PNGStateOwner state = PNG_NewState(data, size);
    const bool ok = ReadPNG(state.get(), true);
    *width = state->width;
    *height = state->height;
    return ok;
}
