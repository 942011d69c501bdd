// Readback of the back buffer and of render-target textures, writes and copies between textures, the
// device viewport, the screen grab, and PNG writing into the save area.
#include "Files/Base/Checked.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Runtime/Paths.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace
{
// A rectangle of a device surface, through a lockable surface of the rectangle's own size, so that a read of
// a few pixels copies only those from the device; false on failure.
bool ReadSurface(IDirect3DSurface9* source, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out,
                 int32_t outStride)
{
    IDirect3DSurface9* copy = nullptr;
    bool ok = false;
    const RECT from{x, y, x + width, y + height};
    if (SUCCEEDED(g_pD3DDevice->CreateRenderTarget(UINT(width), UINT(height), D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                                   TRUE, &copy, nullptr)) &&
        SUCCEEDED(g_pD3DDevice->StretchRect(source, &from, copy, nullptr, D3DTEXF_NONE)))
    {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            for (int32_t row = 0; row < height; ++row)
                std::memcpy(out + int64_t(row) * outStride, static_cast<uint8_t*>(locked.pBits) + int64_t(row) * locked.Pitch,
                            size_t(width) * 4);
            copy->UnlockRect();
            ok = true;
        }
    }
    if (copy != nullptr) copy->Release();
    return ok;
}

// A name of the game turned into a path inside the save area: "\" separates folders, and a name that is
// absolute, climbs out with ".." or passes through a folder link that leads out is refused, so that no file
// outside the area is ever written.
bool SaveAreaPath(const char* name, std::string* path)
{
    if (name == nullptr || name[0] == '\0') return false;
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (relative[0] == '/' || (relative.size() > 1 && relative[1] == ':')) return false;
    size_t start = 0;
    while (start <= relative.size())
    {
        const size_t end = relative.find('/', start);
        const std::string part = relative.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const char* area = Run_GetSaveDirectory();
    if (area == nullptr || area[0] == '\0') return false;
    *path = std::string(area) + relative;
    return Host_FoldersStayWithin(path->c_str(), area);
}

// The name mapped as the file layer maps every written name, or by SaveAreaPath before that is set.
bool MappedPath(const char* name, std::string* path)
{
    if (g_PngWriteHooks.SaveFileName == nullptr) return SaveAreaPath(name, path);
    if (name == nullptr || name[0] == '\0') return false;
    char mapped[4096];
    if (g_PngWriteHooks.SaveFileName(mapped, int32_t(sizeof mapped), name)[0] == '\0') return false;
    *path = mapped;
    return true;
}

void MakeFoldersOf(const std::string& path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
}

// The encoded picture is gathered in memory and written whole at the end, so that a failed write leaves no
// part of a file and whatever was at the name before.
void WriteToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool failed = false;
    try
    {
        bytes->insert(bytes->end(), data, data + length);
    }
    catch (const std::bad_alloc&)
    {
        failed = true;
    }
    if (failed) png_error(png, "out of memory");
}
void FlushNothing(png_structp) {}
} // namespace

PngWriteHooks g_PngWriteHooks = {};

void Graphics_SetDeviceViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!g_pD3DDevice || width <= 0 || height <= 0) return;
    // A port reaching past the target's left or top edge keeps its place there, as the device's signed origin, so
    // that what it shows is cut at the edge rather than moved in by the part that lies outside.
    D3DVIEWPORT9 vp{DWORD(uint32_t(x)), DWORD(uint32_t(y)), DWORD(width), DWORD(height), 0.0f, 1.0f};
    g_pD3DDevice->SetViewport(&vp);
}

void* Graphics_ReadBackBuffer(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width,
                              int32_t* height)
{
    FlushVertexBatch();
    x = std::max(0, x);
    y = std::max(0, y);
    // Taken in 64 bits: a limit may be negative (the graphics size of a room the game gave a negative size).
    *width = int32_t(std::max<int64_t>(0, std::min<int64_t>(*width, int64_t{limitWidth} - x)));
    *height = int32_t(std::max<int64_t>(0, std::min<int64_t>(*height, int64_t{limitHeight} - y)));
    if (!g_pD3DDevice || *width <= 0 || *height <= 0) return nullptr;
    IDirect3DSurface9* source = nullptr;
    const SurfaceEntry* target = Surface_Find(Surface_GetTarget());
    DeviceTexture* texture = target != nullptr ? Texture_GetDeviceTexture(target->texture) : nullptr;
    if (texture != nullptr)
    {
        DeviceTexture_EnsureCreated(texture);
        source = texture->renderSurface;
        if (source != nullptr) source->AddRef();
    }
    else if (FAILED(g_pD3DDevice->GetRenderTarget(0, &source)))
        source = nullptr;
    if (source == nullptr) return nullptr;
    D3DSURFACE_DESC desc{};
    source->GetDesc(&desc);
    *width = std::min(*width, int32_t(desc.Width) - x);
    *height = std::min(*height, int32_t(desc.Height) - y);
    void* block = nullptr;
    if (*width > 0 && *height > 0)
    {
        block = MemoryManager::Alloc(size_t(*width) * size_t(*height) * 4, __FILE__, __LINE__, false);
        if (!ReadSurface(source, x, y, *width, *height, static_cast<uint8_t*>(block), *width * 4))
        {
            MemoryManager::Free(block);
            block = nullptr;
        }
    }
    source->Release();
    return block;
}

void* Graphics_ReadTexturePixels(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    FlushVertexBatch();
    x = std::max(0, x);
    y = std::max(0, y);
    if (texture == nullptr || width <= 0 || height <= 0 || g_pD3DDevice == nullptr) return nullptr;
    // The block may reach past the texture (read as zero), but not past what any texture can be.
    const int32_t most = DeviceTexture_GetMaxSize();
    if (width > most || height > most) return nullptr;
    DeviceTexture_EnsureCreated(texture);
    const int32_t w = std::min(width, texture->Width() - x), h = std::min(height, texture->Height() - y);
    if (w <= 0 || h <= 0) return nullptr;
    auto* block = static_cast<uint8_t*>(
        MemoryManager::Alloc(size_t(width) * size_t(height) * 4, __FILE__, __LINE__, true));
    bool ok = false;
    if (texture->renderSurface != nullptr)
        ok = ReadSurface(texture->renderSurface, x, y, w, h, block, width * 4);
    else if (texture->pixels != nullptr && texture->kind != DEVTEX_KIND_A4R4G4B4)
    {
        for (int32_t row = 0; row < h; ++row)
            std::memcpy(block + int64_t(row) * width * 4, texture->pixels + int64_t(y + row) * texture->Width() + x,
                        size_t(w) * 4);
        ok = true;
    }
    else if (texture->texture != nullptr)
    {
        D3DLOCKED_RECT locked{};
        RECT rect{x, y, x + w, y + h};
        if (SUCCEEDED(texture->texture->LockRect(0, &locked, &rect, D3DLOCK_READONLY)))
        {
            for (int32_t row = 0; row < h; ++row)
                std::memcpy(block + int64_t(row) * width * 4,
                            static_cast<uint8_t*>(locked.pBits) + int64_t(row) * locked.Pitch, size_t(w) * 4);
            texture->texture->UnlockRect(0);
            ok = true;
        }
    }
    if (!ok)
    {
        MemoryManager::Free(block);
        return nullptr;
    }
    return block;
}

void* Graphics_GetTexturePixels(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return Graphics_ReadTexturePixels(texture, x, y, width, height);
}

void Graphics_WriteTexturePixels(const void* pixels, DeviceTexture* texture, int32_t x, int32_t y, int32_t width,
                                 int32_t height)
{
    FlushVertexBatch();
    x = std::max(0, x);
    y = std::max(0, y);
    if (pixels == nullptr || texture == nullptr || width < 1 || height < 1 || g_pD3DDevice == nullptr) return;
    DeviceTexture_EnsureCreated(texture);
    const int32_t w = std::min(width, texture->Width() - x), h = std::min(height, texture->Height() - y);
    if (w <= 0 || h <= 0 || texture->texture == nullptr) return;
    if ((texture->flags & DEVTEX_POOL_MANAGED) == 0)
    {
        // Only a managed texture can be locked: for the others (render targets) the pixels go through a
        // lockable surface of their own size, whose writable corner is copied onto the texture.
        if (texture->renderSurface == nullptr) return;
        IDirect3DSurface9* staging = nullptr;
        if (FAILED(g_pD3DDevice->CreateRenderTarget(UINT(width), UINT(height), D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                                    TRUE, &staging, nullptr)))
            return;
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(staging->LockRect(&locked, nullptr, 0)))
        {
            for (int32_t row = 0; row < height; ++row)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + int64_t(row) * locked.Pitch,
                            static_cast<const uint8_t*>(pixels) + int64_t(row) * width * 4, size_t(width) * 4);
            staging->UnlockRect();
            RECT from{0, 0, w, h}, to{x, y, x + w, y + h};
            g_pD3DDevice->StretchRect(staging, &from, texture->renderSurface, &to, D3DTEXF_NONE);
        }
        staging->Release();
        texture->flags |= DEVTEX_NEEDS_RESOLVE;
        return;
    }
    D3DLOCKED_RECT locked{};
    RECT rect{x, y, x + w, y + h};
    if (FAILED(texture->texture->LockRect(0, &locked, &rect, 0))) return;
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + int64_t(row) * locked.Pitch,
                    static_cast<const uint8_t*>(pixels) + int64_t(row) * width * 4, size_t(w) * 4);
    texture->texture->UnlockRect(0);
    texture->flags |= DEVTEX_NEEDS_RESOLVE;
}

void Graphics_CopyTexture(DeviceTexture* destination, int32_t dx, int32_t dy, DeviceTexture* source, int32_t sx,
                          int32_t sy, int32_t width, int32_t height)
{
    if (destination == nullptr || source == nullptr || g_pD3DDevice == nullptr) return;
    DeviceTexture_EnsureCreated(destination);
    DeviceTexture_EnsureCreated(source);
    FlushVertexBatch();
    if (sx < 0) width += sx, dx -= sx, sx = 0;
    if (sy < 0) height += sy, dy -= sy, sy = 0;
    if (dx < 0) width += dx, sx -= dx, dx = 0;
    if (dy < 0) height += dy, sy -= dy, dy = 0;
    width = std::min({width, source->Width() - sx, destination->Width() - dx});
    height = std::min({height, source->Height() - sy, destination->Height() - dy});
    if (width <= 0 || height <= 0 || source->renderSurface == nullptr || destination->renderSurface == nullptr) return;
    RECT from{sx, sy, sx + width, sy + height}, to{dx, dy, dx + width, dy + height};
    g_pD3DDevice->StretchRect(source->renderSurface, &from, destination->renderSurface, &to, D3DTEXF_LINEAR);
    destination->flags |= DEVTEX_NEEDS_RESOLVE;
}

TBitmap* Graphics_GrabScreen(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The screen as the current view sees it: the read is cut to the view's bounds.
    int32_t w = width, h = height;
    // Bounds at the ends of the integer range give the largest width rather than one that wraps.
    const int32_t boundsW = Int64_ClampInt32(int64_t{g_ViewBoundsRight} - g_ViewBoundsLeft, 0);
    const int32_t boundsH = Int64_ClampInt32(int64_t{g_ViewBoundsBottom} - g_ViewBoundsTop, 0);
    auto* pixels = static_cast<uint8_t*>(Graphics_ReadBackBuffer(boundsW, boundsH, x, y, &w, &h));
    if (pixels == nullptr) return nullptr;
    auto* bitmap = new TBitmap();
    bitmap->SetPixelFormat(BITMAP_FORMAT_32);
    bitmap->SetWidth(w);
    bitmap->SetHeight(h);
    int32_t stride = 0;
    uint8_t* rows = bitmap->GetRows(0, nullptr, &stride);
    for (int32_t row = 0; rows != nullptr && row < h; ++row)
        std::memcpy(rows + int64_t(stride) * row, pixels + int64_t(w) * 4 * row, size_t(w) * 4);
    MemoryManager::Free(pixels);
    return bitmap;
}

namespace
{
void ReportUnwritten(const char* name, const char* reason)
{
    RunnerConsole.Output("[write_png_file] Could not write %s: %s\n", name != nullptr ? name : "", reason);
}
} // namespace

bool write_png_file(const char* name, uint8_t* pixels, int32_t width, int32_t height)
{
    std::string path;
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    if (!MappedPath(name, &path))
    {
        ReportUnwritten(name, "the name lies outside the save area");
        return false;
    }
    // A link, folder, pipe or device planted at the name is left as it is.
    struct stat entry;
    if (lstat(path.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode))
    {
        ReportUnwritten(name, "not a regular file");
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
    {
        RunnerConsole.Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    // The library's default limits (a million pixels a side) are for reading untrusted files; a strip of a
    // sprite's frames may be wider, up to the format's own limit.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        RunnerConsole.Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    auto** rows = static_cast<png_bytep*>(
        MemoryManager::Alloc(sizeof(png_bytep) * size_t(height), __FILE__, __LINE__, false));
    for (int32_t y = 0; y < height; ++y)
        rows[y] = pixels + int64_t(y) * width * 4;
    std::vector<uint8_t> encoded;
    const char* volatile stage = "[write_png_file] Error during init_io\n";
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, &encoded, WriteToMemory, FlushNothing);
        stage = "[write_png_file] Error during writing header\n";
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        stage = "[write_png_file] Error during writing bytes";
        png_write_image(png, rows);
        stage = "[write_png_file] Error during end of write";
        png_write_end(png, nullptr);
        ok = true;
    }
    else
        RunnerConsole.Output("%s", stage);
    png_destroy_write_struct(&png, &info);
    MemoryManager::Free(rows);
    if (!ok) return false;
    MakeFoldersOf(path);
    if (!Host_WriteFileAtomic(path.c_str(), encoded.data(), encoded.size()))
    {
        ReportUnwritten(name, std::strerror(errno));
        return false;
    }
    return true;
}
