// Device textures over the device's textures and surfaces: creation now or on first use, uploads through
// the system copy, sampler binding, render targets and their stack.
#include "Files/Graphics_API/Textures.h"

#include "Files/Base/RunConfig.h"
#include "Files/Graphics/DDS_Reader.h"
#include "Files/Graphics/JPEG_Main.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Host/D3D9/D3D9.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
constexpr int32_t kTextureCap = 8192;
constexpr int32_t kMaxTargets = 4;
constexpr int32_t kTargetStackSize = 8;
constexpr int32_t kRawHeaderSize = 16;

DeviceTexture* g_TextureList = nullptr;
DeviceTexture* g_LastBound = nullptr;
// What each further stage was given last, bound again after a device reset; stage 0 follows the batch.
DeviceTexture* g_StageTextures[9] = {};
int32_t g_TextureChanges = 0;

DeviceTexture* g_BoundTargets[kMaxTargets] = {};

struct TargetStackEntry
{
    IDirect3DSurface9* surfaces[kMaxTargets];
    IDirect3DSurface9* depth;
    DeviceTexture* textures[kMaxTargets];
};
TargetStackEntry g_TargetStack[kTargetStackSize] = {};
int32_t g_TargetStackCount = 0;

const uint8_t* g_BuiltinTable = nullptr;
int64_t g_BuiltinTotalSize = 0;

D3DPOOL Texture_Pool()
{
    return g_PlainD3D9 ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
}

uint32_t Texture_PoolFlags(D3DPOOL pool)
{
    return pool == D3DPOOL_DEFAULT ? DEVTEX_POOL_DEFAULT : (pool == D3DPOOL_MANAGED ? DEVTEX_POOL_MANAGED : 0);
}

int32_t Texture_SimultaneousTargets()
{
    if (g_pD3DDevice == nullptr) return 1;
    D3DCAPS9 caps{};
    if (FAILED(g_pD3DDevice->GetDeviceCaps(&caps)) || caps.NumSimultaneousRTs < 1) return 1;
    return caps.NumSimultaneousRTs > kMaxTargets ? kMaxTargets : static_cast<int32_t>(caps.NumSimultaneousRTs);
}

D3DFORMAT Texture_Format(int32_t kind)
{
    switch (kind)
    {
    case 0:
    case 6:
        return D3DFMT_A8R8G8B8;
    case 1:
        return D3DFMT_DXT1;
    case 2:
        return D3DFMT_DXT2;
    case 3:
        return D3DFMT_DXT3;
    case 4:
        return D3DFMT_DXT4;
    case 5:
        return D3DFMT_DXT5;
    case 7:
        return D3DFMT_D32;
    case 8:
        return D3DFMT_D24S8;
    case 9:
        return D3DFMT_R16F;
    case 10:
        return D3DFMT_R32F;
    case 11:
        return D3DFMT_A4R4G4B4;
    default:
        return static_cast<D3DFORMAT>(kind);
    }
}

int32_t Texture_BytesPerPixel(int32_t kind)
{
    return kind == DEVTEX_KIND_A4R4G4B4 ? 2 : 4;
}

uint32_t Texture_PackSize(int32_t width, int32_t height, int32_t levels)
{
    return static_cast<uint32_t>(width - 1) | (static_cast<uint32_t>(height - 1) << 13) |
           (static_cast<uint32_t>(levels - 1) << 26);
}

bool Texture_SizeFits(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= kTextureCap && height <= kTextureCap;
}

int32_t Texture_PowerOfTwo(int32_t side, int32_t cap)
{
    int32_t size = 1;
    while (size < side)
    {
        if (size * 2 > cap) return cap;
        size *= 2;
    }
    return size;
}

void Texture_Link(DeviceTexture* texture)
{
    texture->prev = nullptr;
    texture->next = g_TextureList;
    if (g_TextureList != nullptr) g_TextureList->prev = texture;
    g_TextureList = texture;
}

// At once from its neighbours: a search from the newest texture made freeing a strip's frames, the oldest first,
// cost the square of their count (a sprite of 16384 frames took seven seconds to delete, a fiftieth of that to
// make).
void Texture_Unlink(DeviceTexture* texture)
{
    if (texture->prev == nullptr && g_TextureList != texture) return;
    (texture->prev != nullptr ? texture->prev->next : g_TextureList) = texture->next;
    if (texture->next != nullptr) texture->next->prev = texture->prev;
    texture->next = texture->prev = nullptr;
}

bool Texture_AllocCopy(DeviceTexture* texture)
{
    const size_t bytes = static_cast<size_t>(texture->Width()) * texture->Height() * 4;
    texture->pixelBlock = MemoryManager::Alloc(bytes + 16, __FILE__, __LINE__, true);
    const auto address = reinterpret_cast<uintptr_t>(texture->pixelBlock);
    texture->pixels = reinterpret_cast<uint32_t*>((address + 15) & ~uintptr_t{15});
    return true;
}

void Texture_ReleaseDeviceObjects(DeviceTexture* texture)
{
    if (texture->renderSurface != nullptr) texture->renderSurface->Release();
    if (texture->depthSurface != nullptr) texture->depthSurface->Release();
    if (texture->texture != nullptr) texture->texture->Release();
    texture->renderSurface = nullptr;
    texture->depthSurface = nullptr;
    texture->texture = nullptr;
}

// Everything that still names the texture forgets it before it goes. A texture freed leaves the device's stages
// too: a stage holds what it is given, and a shader would go on sampling the freed picture there. One evicted
// stays the stage's, so that binding the stage again (after a reset) makes it anew.
void Texture_Forget(DeviceTexture* texture, bool freed)
{
    // Queued vertices may sample it at a further stage too (texture_set_stage for a shader): they are drawn
    // while it is still there.
    for (int32_t stage = 0; stage < 9; ++stage)
        if (g_StageTextures[stage] == texture && stage != g_BaseTextureStage) FlushVertexBatch();
    Batch_ForgetTexture(texture);
    RenderTarget_ForgetSaved(texture);
    for (DeviceTexture*& bound : g_BoundTargets)
        if (bound == texture) bound = nullptr;
    if (g_LastBound == texture) g_LastBound = nullptr;
    for (int32_t stage = 0; stage < 9 && freed; ++stage)
    {
        if (g_StageTextures[stage] != texture) continue;
        g_StageTextures[stage] = nullptr;
        if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTexture(static_cast<DWORD>(stage), nullptr);
    }
}

bool Texture_IsRaw(const uint8_t* data, int32_t size)
{
    return data != nullptr && size >= 4 && std::memcmp(data, "RAW ", 4) == 0;
}

uint32_t Texture_ReadU32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A "RAW " block's header, checked against the bytes that follow it: the block comes from the container.
bool Texture_ReadRawHeader(const uint8_t* data, int32_t size, int32_t* width, int32_t* height, int32_t* pixelKind)
{
    if (!Texture_IsRaw(data, size) || size < kRawHeaderSize) return false;
    const uint32_t w = Texture_ReadU32(data + 4);
    const uint32_t h = Texture_ReadU32(data + 8);
    const uint32_t kind = Texture_ReadU32(data + 12);
    if (kind > 1 || w == 0 || h == 0 || w > static_cast<uint32_t>(kTextureCap) ||
        h > static_cast<uint32_t>(kTextureCap))
        return false;
    const uint64_t bytes = uint64_t{w} * h * (kind == 0 ? 4 : 2);
    if (bytes > static_cast<uint64_t>(size - kRawHeaderSize)) return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    *pixelKind = static_cast<int32_t>(kind);
    return true;
}

// Kind 0 is stored R, G, B, A and becomes B, G, R, A; kind 1's four 4-bit fields are reversed.
void Texture_ConvertRaw(uint8_t* pixels, int32_t width, int32_t height, int32_t pixelKind)
{
    const size_t count = static_cast<size_t>(width) * height;
    if (pixelKind == 0)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t r = pixels[i * 4];
            pixels[i * 4] = pixels[i * 4 + 2];
            pixels[i * 4 + 2] = r;
        }
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const uint16_t v = static_cast<uint16_t>(pixels[i * 2] | pixels[i * 2 + 1] << 8);
        const uint16_t r = static_cast<uint16_t>((v & 0xF) << 12 | (v & 0xF0) << 4 | (v & 0xF00) >> 4 | v >> 12);
        pixels[i * 2] = static_cast<uint8_t>(r);
        pixels[i * 2 + 1] = static_cast<uint8_t>(r >> 8);
    }
}

// Whether a texture other than except holds the block converted.
bool Texture_RawBlockHeld(const uint8_t* block, const DeviceTexture* except)
{
    for (const DeviceTexture* texture = g_TextureList; texture != nullptr; texture = texture->next)
        if (texture != except && texture->rawBlock == block) return true;
    return false;
}

// Converting is its own inverse: a converted block converted again reads as it was stored. The header was
// checked when the block was first converted and is never touched.
void Texture_ConvertRawBlock(uint8_t* block)
{
    Texture_ConvertRaw(block + kRawHeaderSize, static_cast<int32_t>(Texture_ReadU32(block + 4)),
                       static_cast<int32_t>(Texture_ReadU32(block + 8)),
                       static_cast<int32_t>(Texture_ReadU32(block + 12)));
}

// The bytes a texture converted go back to what they were when no other texture reads them converted: the
// container is read again from the same memory by the next pass of the restart loop.
void Texture_GiveBackRawBlock(DeviceTexture* texture)
{
    uint8_t* block = texture->rawBlock;
    if (block == nullptr) return;
    texture->rawBlock = nullptr;
    if (!Texture_RawBlockHeld(block, texture)) Texture_ConvertRawBlock(block);
}

// The encoded images the runner reads: PNG, JPEG, DDS and GIF, told apart by their first bytes. The pixels are
// a new memory-manager block.
uint32_t* Texture_DecodeImage(const uint8_t* data, int32_t size, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    if (data == nullptr || size < 4) return nullptr;
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    {
        int32_t w = 0, h = 0;
        const uint32_t* decoded = PNG_Decode(data, size, &w, &h, false);
        if (decoded == nullptr) return nullptr;
        const size_t bytes = static_cast<size_t>(w) * h * 4;
        auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
        std::memcpy(copy, decoded, bytes);
        PNG_Release();
        *width = w;
        *height = h;
        return copy;
    }
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return JPEG_Decode(data, size, width, height);
    if (DDS_IsImage(data, size)) return DDS_Decode(data, size, width, height);
    if (std::memcmp(data, "GIF8", 4) == 0) return GIF_Decode(data, size, width, height);
    return nullptr;
}

// Copies rows of pixels into a locked rectangle, rows of rowBytes apart in the source.
void Texture_CopyRows(const D3DLOCKED_RECT& locked, const uint8_t* source, size_t rowBytes, size_t copyBytes,
                      int32_t rows)
{
    auto* target = static_cast<uint8_t*>(locked.pBits);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(target + static_cast<size_t>(locked.Pitch) * y, source + rowBytes * y, copyBytes);
}

// Uploads a whole level from pixels with rows of rowBytes: directly into a managed texture, through a
// system-memory staging texture into a default-pool one.
bool Texture_Upload(DeviceTexture* texture, const uint8_t* pixels, size_t rowBytes, int32_t width, int32_t height)
{
    if (texture->texture == nullptr || g_pD3DDevice == nullptr) return false;
    const size_t copyBytes = static_cast<size_t>(width) * Texture_BytesPerPixel(texture->kind);
    D3DLOCKED_RECT locked{};
    if ((texture->flags & DEVTEX_POOL_DEFAULT) == 0)
    {
        if (FAILED(texture->texture->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) return false;
        Texture_CopyRows(locked, pixels, rowBytes, copyBytes, height);
        return SUCCEEDED(texture->texture->UnlockRect(0));
    }
    IDirect3DTexture9* staging = nullptr;
    if (FAILED(g_pD3DDevice->CreateTexture(static_cast<UINT>(texture->Width()), static_cast<UINT>(texture->Height()), 1,
                                           0, Texture_Format(texture->kind), D3DPOOL_SYSTEMMEM, &staging, nullptr)))
    {
        RunnerConsole.Output("Failed CreateTexture on SystemMem");
        return false;
    }
    bool ok = SUCCEEDED(staging->LockRect(0, &locked, nullptr, 0)) && locked.pBits != nullptr;
    if (ok)
    {
        Texture_CopyRows(locked, pixels, rowBytes, copyBytes, height);
        ok = SUCCEEDED(staging->UnlockRect(0));
    }
    if (ok)
    {
        texture->texture->AddDirtyRect(nullptr);
        ok = SUCCEEDED(g_pD3DDevice->UpdateTexture(staging, texture->texture));
    }
    staging->Release();
    return ok;
}

// The device's auto depth-stencil surface tells the format and multisampling that render targets share.
void Texture_TargetFormats(D3DFORMAT* depthFormat, D3DMULTISAMPLE_TYPE* multisample)
{
    *depthFormat = D3DFMT_D24S8;
    *multisample = D3DMULTISAMPLE_NONE;
    IDirect3DSurface9* depth = nullptr;
    if (SUCCEEDED(g_pD3DDevice->GetDepthStencilSurface(&depth)) && depth != nullptr)
    {
        D3DSURFACE_DESC desc{};
        if (SUCCEEDED(depth->GetDesc(&desc)))
        {
            *depthFormat = desc.Format;
            *multisample = desc.MultiSampleType;
        }
        depth->Release();
    }
}

// Texture, render surface and depth surface of a render target; the result of the last creation.
HRESULT Texture_CreateTargetObjects(DeviceTexture* texture)
{
    const UINT w = static_cast<UINT>(texture->Width());
    const UINT h = static_cast<UINT>(texture->Height());
    const D3DFORMAT format = Texture_Format(texture->kind);
    D3DFORMAT depthFormat;
    D3DMULTISAMPLE_TYPE multisample;
    Texture_TargetFormats(&depthFormat, &multisample);
    HRESULT hr = g_pD3DDevice->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture->texture,
                                             nullptr);
    if (SUCCEEDED(hr))
        hr = g_pD3DDevice->CreateRenderTarget(w, h, format, multisample, 0, FALSE, &texture->renderSurface, nullptr);
    if (SUCCEEDED(hr))
        hr = g_pD3DDevice->CreateDepthStencilSurface(w, h, depthFormat, multisample, 0, TRUE, &texture->depthSurface,
                                                     nullptr);
    // A new target starts transparent black, in the surface drawn into and in the texture sampled from.
    if (SUCCEEDED(hr))
    {
        IDirect3DSurface9* level0 = nullptr;
        if (SUCCEEDED(texture->texture->GetSurfaceLevel(0, &level0)) && level0 != nullptr)
        {
            g_pD3DDevice->ColorFill(level0, nullptr, 0);
            level0->Release();
        }
        g_pD3DDevice->ColorFill(texture->renderSurface, nullptr, 0);
    }
    return hr;
}

void Texture_UseLevelZeroAsSurface(DeviceTexture* texture)
{
    if (texture->texture != nullptr && texture->renderSurface == nullptr)
        texture->texture->GetSurfaceLevel(0, &texture->renderSurface);
}

DeviceTexture* Texture_NewRecord(int32_t width, int32_t height, int32_t levels, int32_t kind)
{
    auto* texture = static_cast<DeviceTexture*>(MemoryManager::Alloc(sizeof(DeviceTexture), __FILE__, __LINE__, true));
    texture->packedSize = Texture_PackSize(width, height, levels);
    texture->kind = kind;
    Texture_Link(texture);
    return texture;
}

// The device texture of an encoded image at the image's own size, one level; false when the image does
// not decode or the device refuses.
bool Texture_CreateFromEncoded(DeviceTexture* texture, const uint8_t* data, int32_t size, int32_t kind, int32_t* width,
                               int32_t* height)
{
    uint32_t* pixels = Texture_DecodeImage(data, size, width, height);
    if (pixels == nullptr) return false;
    bool ok = false;
    if (g_pD3DDevice != nullptr && Texture_SizeFits(*width, *height))
    {
        // Compressed formats are not offered by the device; "-compresstextures" keeps 32-bit pixels.
        const int32_t uploadKind = DEVTEX_KIND_A8R8G8B8;
        const D3DPOOL pool = Texture_Pool();
        texture->kind = kind == DEVTEX_KIND_FROM_FILE || kind == DEVTEX_KIND_A8R8G8B8 ? kind : uploadKind;
        texture->packedSize = Texture_PackSize(*width, *height, 1);
        if (SUCCEEDED(g_pD3DDevice->CreateTexture(static_cast<UINT>(*width), static_cast<UINT>(*height), 1, 0,
                                                  D3DFMT_A8R8G8B8, pool, &texture->texture, nullptr)))
        {
            texture->flags = (texture->flags & ~(DEVTEX_POOL_DEFAULT | DEVTEX_POOL_MANAGED)) | Texture_PoolFlags(pool);
            ok = Texture_Upload(texture, reinterpret_cast<const uint8_t*>(pixels), static_cast<size_t>(*width) * 4,
                                *width, *height);
            if (!ok)
            {
                texture->texture->Release();
                texture->texture = nullptr;
                texture->flags &= ~(DEVTEX_POOL_DEFAULT | DEVTEX_POOL_MANAGED);
            }
        }
    }
    MemoryManager::Free(pixels);
    return ok;
}
} // namespace

DeviceTexture* DeviceTexture_Init(int32_t width, int32_t height, int32_t levels)
{
    if (!Texture_SizeFits(width, height) || levels < 1 || levels > 64) return nullptr;
    return Texture_NewRecord(width, height, levels, DEVTEX_KIND_A8R8G8B8);
}

DeviceTexture* DeviceTexture_InitFromTexture(IDirect3DTexture9* d3dTexture, int32_t width, int32_t height,
                                             int32_t levels, int32_t kind)
{
    DeviceTexture* texture = DeviceTexture_Init(width, height, levels);
    if (texture == nullptr) return nullptr;
    texture->kind = kind;
    texture->texture = d3dTexture;
    Texture_UseLevelZeroAsSurface(texture);
    return texture;
}

namespace
{
// A texture of exactly the size given (a render target when asked), with its device objects unless they are
// made on demand.
DeviceTexture* Texture_CreateSized(int32_t width, int32_t height, bool target, int32_t kind)
{
    if (!Texture_SizeFits(width, height)) return nullptr;
    const D3DPOOL pool = target ? D3DPOOL_DEFAULT : Texture_Pool();
    DeviceTexture* texture = Texture_NewRecord(width, height, 1, kind);
    if (!(target && g_CreateTexturesOnDemand)) Texture_AllocCopy(texture);
    if (!g_CreateTexturesOnDemand)
    {
        HRESULT hr = E_FAIL;
        if (g_pD3DDevice != nullptr)
        {
            if (target)
                hr = Texture_CreateTargetObjects(texture);
            else
                hr = g_pD3DDevice->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0,
                                                 Texture_Format(kind), pool, &texture->texture, nullptr);
        }
        if (FAILED(hr))
        {
            RunnerConsole.Output("CreateTexture failed - %08x\n", static_cast<unsigned>(hr));
            Texture_ReleaseDeviceObjects(texture);
            Texture_Unlink(texture);
            MemoryManager::Free(texture->pixelBlock);
            MemoryManager::Free(texture);
            return nullptr;
        }
        Texture_UseLevelZeroAsSurface(texture);
    }
    texture->flags |= Texture_PoolFlags(pool);
    return texture;
}
} // namespace

DeviceTexture* DeviceTexture_Create(int32_t width, int32_t height, uint32_t flags, int32_t kind)
{
    const bool target = (flags & DEVTEX_CREATE_RENDER_TARGET) != 0;
    if (width <= 0 || height <= 0) return nullptr;
    // A side above the device's largest is capped to it, so that an oversized image still shows its part.
    if (!target && !g_CreateTexturesOnDemand)
    {
        const int32_t cap = DeviceTexture_GetMaxSize();
        width = Texture_PowerOfTwo(width, cap);
        height = Texture_PowerOfTwo(height, cap);
    }
    return Texture_CreateSized(width, height, target, kind);
}

DeviceTexture* DeviceTexture_CreateFromPixels(const uint32_t* pixels, int32_t width, int32_t height,
                                              DeviceTextureInfo* info)
{
    if (width <= 0 || height <= 0) return nullptr;
    DeviceTexture* texture = DeviceTexture_Create(width, height, 0, DEVTEX_KIND_A8R8G8B8);
    if (texture == nullptr) return nullptr;
    if (info != nullptr)
    {
        info->width = texture->Width();
        info->height = texture->Height();
    }
    if (pixels != nullptr) DeviceTexture_WritePixels(texture, 0, width, height, pixels);
    return texture;
}

DeviceTexture* DeviceTexture_CreateFromImage(const void* data, int32_t size, DeviceTextureInfo* info, int32_t kind)
{
    auto* bytes = static_cast<uint8_t*>(const_cast<void*>(data));
    if (bytes == nullptr || size <= 0) return nullptr;
    DeviceTextureInfo ignored{};
    if (info == nullptr) info = &ignored;

    if (Texture_IsRaw(bytes, size))
    {
        int32_t w = 0, h = 0, pixelKind = 0;
        if (!Texture_ReadRawHeader(bytes, size, &w, &h, &pixelKind)) return nullptr;
        info->width = w;
        info->height = h;
        const int32_t rawKind = pixelKind == 0 ? DEVTEX_KIND_A8R8G8B8 : DEVTEX_KIND_A4R4G4B4;
        // A block another live texture was made of is converted already.
        const bool convertedBefore = Texture_RawBlockHeld(bytes, nullptr);
        if (!convertedBefore) Texture_ConvertRaw(bytes + kRawHeaderSize, w, h, pixelKind);
        if (g_CreateTexturesOnDemand)
        {
            DeviceTexture* texture = Texture_NewRecord(w, h, 1, rawKind);
            texture->source = bytes;
            texture->sourceSize = size;
            texture->rawBlock = bytes;
            texture->flags |= Texture_PoolFlags(Texture_Pool());
            return texture;
        }
        // A texture made at once keeps the converted pixels in its system copy and does not read the block
        // again, so the block is given back as soon as they are written (its caller may free it then). It keeps
        // the block's own size (held to the device's largest), as an image made at once keeps the image's, so
        // that the texels of the size reported are the texture's.
        const int32_t cap = DeviceTexture_GetMaxSize();
        DeviceTexture* texture = Texture_CreateSized(w < cap ? w : cap, h < cap ? h : cap, false, rawKind);
        if (texture != nullptr)
            DeviceTexture_WritePixels(texture, 0, w, h, reinterpret_cast<const uint32_t*>(bytes + kRawHeaderSize));
        if (!convertedBefore) Texture_ConvertRaw(bytes + kRawHeaderSize, w, h, pixelKind);
        return texture;
    }

    if (g_CreateTexturesOnDemand)
    {
        int32_t w = 1, h = 1;
        if (bytes[0] == 0x89 && size >= 4 && std::memcmp(bytes + 1, "PNG", 3) == 0)
        {
            int32_t pw = 0, ph = 0;
            if (PNG_GetSize(bytes, size, &pw, &ph, false) && Texture_SizeFits(pw, ph))
            {
                w = pw;
                h = ph;
            }
            else
            {
                RunnerConsole.Output("an error occured");
            }
        }
        else
        {
            uint32_t* pixels = Texture_DecodeImage(bytes, size, &w, &h);
            MemoryManager::Free(pixels);
            if (pixels == nullptr || !Texture_SizeFits(w, h)) return nullptr;
        }
        DeviceTexture* texture = Texture_NewRecord(w, h, 1, DEVTEX_KIND_A8R8G8B8);
        texture->source = bytes;
        texture->sourceSize = size;
        texture->flags |= Texture_PoolFlags(Texture_Pool());
        info->width = w;
        info->height = h;
        return texture;
    }

    DeviceTexture* texture = Texture_NewRecord(1, 1, 1, kind);
    int32_t w = 0, h = 0;
    if (!Texture_CreateFromEncoded(texture, bytes, size, kind, &w, &h))
    {
        if (!Texture_SizeFits(w, h))
        {
            // The image does not decode at all: there is nothing to make a texture of.
            Texture_Unlink(texture);
            MemoryManager::Free(texture);
            return nullptr;
        }
        texture->packedSize = Texture_PackSize(w, h, 1);
    }
    texture->source = bytes;
    texture->sourceSize = size;
    Texture_UseLevelZeroAsSurface(texture);
    info->width = w;
    info->height = h;
    return texture;
}

void DeviceTexture_Free(DeviceTexture* texture)
{
    if (texture == nullptr) return;
    Texture_GiveBackRawBlock(texture);
    Texture_Forget(texture, true);
    Texture_ReleaseDeviceObjects(texture);
    MemoryManager::Free(texture->pixelBlock);
    Texture_Unlink(texture);
    MemoryManager::Free(texture);
}

void SetupD3DTexture(DeviceTexture* texture)
{
    ZV_ASSERT(texture != nullptr, "device objects are made for a texture the caller holds");
    if (g_pD3DDevice == nullptr || texture->texture != nullptr) return;
    const D3DPOOL pool = Texture_Pool();
    if (Texture_IsRaw(texture->source, texture->sourceSize) ||
        (texture->source == nullptr && texture->pixels != nullptr))
    {
        const bool raw = texture->source != nullptr;
        const HRESULT hr = g_pD3DDevice->CreateTexture(
            static_cast<UINT>(texture->Width()), static_cast<UINT>(texture->Height()),
            static_cast<UINT>(texture->Levels()), 0, Texture_Format(texture->kind), pool, &texture->texture, nullptr);
        if (FAILED(hr))
        {
            RunnerConsole.Output("SetupD3DTexture failed - %08x\n", static_cast<unsigned>(hr));
            texture->texture = nullptr;
            return;
        }
        texture->flags = (texture->flags & ~(DEVTEX_POOL_DEFAULT | DEVTEX_POOL_MANAGED)) | Texture_PoolFlags(pool);
        // Rows of the block and of the system copy follow each other directly, at the kind's pixel size.
        const size_t rowBytes = static_cast<size_t>(texture->Width()) * Texture_BytesPerPixel(texture->kind);
        const uint8_t* pixels = raw ? texture->source + kRawHeaderSize : reinterpret_cast<uint8_t*>(texture->pixels);
        Texture_Upload(texture, pixels, rowBytes, texture->Width(), texture->Height());
    }
    else if (texture->source != nullptr)
    {
        int32_t w = 0, h = 0;
        Texture_CreateFromEncoded(texture, texture->source, texture->sourceSize, texture->kind, &w, &h);
    }
    else
    {
        const HRESULT hr = Texture_CreateTargetObjects(texture);
        if (FAILED(hr))
        {
            RunnerConsole.Output("SetupD3DTexture failed - %08x\n", static_cast<unsigned>(hr));
            Texture_ReleaseDeviceObjects(texture);
            return;
        }
        texture->flags = (texture->flags & ~(DEVTEX_POOL_DEFAULT | DEVTEX_POOL_MANAGED)) | DEVTEX_POOL_DEFAULT;
    }
    Texture_UseLevelZeroAsSurface(texture);
}

bool DeviceTexture_WritePixels(DeviceTexture* texture, int32_t level, int32_t width, int32_t height,
                               const uint32_t* pixels)
{
    if (texture == nullptr || pixels == nullptr || width <= 0 || height <= 0 || level != 0) return false;
    if (texture->pixels == nullptr) Texture_AllocCopy(texture);
    const int32_t bytesPerPixel = Texture_BytesPerPixel(texture->kind);
    const int32_t w = width < texture->Width() ? width : texture->Width();
    const int32_t h = height < texture->Height() ? height : texture->Height();
    const auto* source = reinterpret_cast<const uint8_t*>(pixels);
    auto* copy = reinterpret_cast<uint8_t*>(texture->pixels);
    const size_t copyRow = static_cast<size_t>(texture->Width()) * bytesPerPixel;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(copy + copyRow * y, source + static_cast<size_t>(width) * bytesPerPixel * y,
                    static_cast<size_t>(w) * bytesPerPixel);
    if (texture->texture == nullptr)
    {
        if (!g_CreateTexturesOnDemand) return false;
        SetupD3DTexture(texture);
        return texture->texture != nullptr;
    }
    return Texture_Upload(texture, copy, copyRow, texture->Width(), texture->Height());
}

bool DeviceTexture_UpdateRegion(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (texture == nullptr || texture->pixels == nullptr) return false;
    if (texture->texture == nullptr) return true;
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    if (x + width > texture->Width()) width = texture->Width() - x;
    if (y + height > texture->Height()) height = texture->Height() - y;
    if (width <= 0 || height <= 0) return true;
    const size_t bytesPerPixel = static_cast<size_t>(Texture_BytesPerPixel(texture->kind));
    const size_t copyRow = static_cast<size_t>(texture->Width()) * bytesPerPixel;
    const auto* copy = reinterpret_cast<const uint8_t*>(texture->pixels);
    // Only the rectangle goes to the device, in either pool: a glyph added to a 4096-pixel cache would
    // otherwise send all 64 MB of it. Every byte of the rectangle is written, so nothing is read back first.
    const RECT rect{x, y, x + width, y + height};
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->texture->LockRect(0, &locked, &rect, D3DLOCK_DISCARD)) || locked.pBits == nullptr)
        return false;
    Texture_CopyRows(locked, copy + copyRow * y + static_cast<size_t>(x) * bytesPerPixel, copyRow,
                     static_cast<size_t>(width) * bytesPerPixel, height);
    return SUCCEEDED(texture->texture->UnlockRect(0));
}

void DeviceTexture_EnsureCreated(DeviceTexture* texture)
{
    if (texture != nullptr && texture->texture == nullptr) SetupD3DTexture(texture);
}

void DeviceTexture_Prefetch(DeviceTexture* texture)
{
    if (g_CreateTexturesOnDemand) DeviceTexture_EnsureCreated(texture);
}

bool DeviceTexture_Drawable(DeviceTexture* texture)
{
    if (texture == nullptr) return false;
    DeviceTexture_Prefetch(texture);
    return texture->texture != nullptr;
}

void DeviceTexture_Evict(DeviceTexture* texture)
{
    if (!g_CreateTexturesOnDemand || texture == nullptr || texture->texture == nullptr) return;
    // A texture with neither an encoded source nor a system copy (a surface's render target) holds the only
    // copy of its pixels: made again it would come back empty, so it stays.
    if (texture->source == nullptr && texture->pixels == nullptr) return;
    Texture_Forget(texture, false);
    Texture_ReleaseDeviceObjects(texture);
}

void DeviceTexture_EvictAll()
{
    FlushVertexBatch();
    for (DeviceTexture* texture = g_TextureList; texture != nullptr; texture = texture->next)
        DeviceTexture_Evict(texture);
}

int32_t DeviceTexture_GetMaxSize()
{
    if (g_pD3DDevice == nullptr) return kTextureCap;
    D3DCAPS9 caps{};
    if (FAILED(g_pD3DDevice->GetDeviceCaps(&caps)) || caps.MaxTextureWidth == 0 || caps.MaxTextureHeight == 0)
        return kTextureCap;
    const DWORD smaller = caps.MaxTextureWidth < caps.MaxTextureHeight ? caps.MaxTextureWidth : caps.MaxTextureHeight;
    return smaller > static_cast<DWORD>(kTextureCap) ? kTextureCap : static_cast<int32_t>(smaller);
}

void DeviceTexture_ResolveTarget(DeviceTexture* texture)
{
    if (texture == nullptr || texture->texture == nullptr) return;
    texture->flags &= ~DEVTEX_NEEDS_RESOLVE;
    IDirect3DSurface9* level0 = nullptr;
    if (FAILED(texture->texture->GetSurfaceLevel(0, &level0)) || level0 == nullptr) return;
    if (texture->renderSurface != nullptr && texture->renderSurface != level0)
        g_pD3DDevice->StretchRect(texture->renderSurface, nullptr, level0, nullptr, D3DTEXF_LINEAR);
    level0->Release();
}

void DeviceTexture_SetCreateOnDemand(bool onDemand)
{
    g_CreateTexturesOnDemand = onDemand;
}
bool DeviceTexture_GetCreateOnDemand()
{
    return g_CreateTexturesOnDemand;
}
void DeviceTexture_SetCompress(bool compress)
{
    g_CompressTextures = compress;
}
int32_t DeviceTexture_GetChangeCount()
{
    return g_TextureChanges;
}
void DeviceTexture_ResetChangeCount()
{
    g_TextureChanges = 0;
}

void DeviceTexture_SetBuiltinImages(const void* table)
{
    g_BuiltinTable = static_cast<const uint8_t*>(table);
    g_BuiltinTotalSize = 0;
    if (g_BuiltinTable == nullptr) return;
    int32_t count;
    std::memcpy(&count, g_BuiltinTable, 4);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t size;
        std::memcpy(&size, g_BuiltinTable + 4 + i * 8, 4);
        g_BuiltinTotalSize += size;
    }
}

DeviceTexture* DeviceTexture_CreateBuiltin(int32_t index)
{
    if (g_BuiltinTable == nullptr) return nullptr;
    int32_t count, size, offset;
    std::memcpy(&count, g_BuiltinTable, 4);
    if (index < 0 || index >= count) return nullptr;
    std::memcpy(&size, g_BuiltinTable + 4 + index * 8, 4);
    std::memcpy(&offset, g_BuiltinTable + 8 + index * 8, 4);
    return DeviceTexture_CreateFromImage(g_BuiltinTable + offset, size, nullptr, DEVTEX_KIND_FROM_FILE);
}

void Graphics_SetTexture(int32_t stage, DeviceTexture* texture)
{
    if (stage < 0 || stage > 8 || g_pD3DDevice == nullptr) return;
    g_StageTextures[stage] = texture;
    if (texture == nullptr)
    {
        g_pD3DDevice->SetTexture(static_cast<DWORD>(stage), nullptr);
        return;
    }
    if (g_CreateTexturesOnDemand) DeviceTexture_EnsureCreated(texture);
    if ((texture->flags & DEVTEX_NEEDS_RESOLVE) != 0)
    {
        DeviceTexture_ResolveTarget(texture);
        // Sampled while it is still a target (a surface drawn into itself): what is drawn into it from now on
        // needs a copy of its own at the next bind.
        for (const DeviceTexture* bound : g_BoundTargets)
            if (bound == texture) texture->flags |= DEVTEX_NEEDS_RESOLVE;
    }
    g_pD3DDevice->SetTexture(static_cast<DWORD>(stage), texture->texture);
    if (texture != g_LastBound)
    {
        ++g_TextureChanges;
        g_LastBound = texture;
    }
}

namespace
{
bool s_StageModulate = true;
}

void Graphics_RebindStageTextures()
{
    for (int32_t stage = 0; stage < 9; ++stage)
        if (DeviceTexture* texture = g_StageTextures[stage]) Graphics_SetTexture(stage, texture);
}

void Graphics_ResolveStageTextures()
{
    // The batch's texture is copied out of its target at each bind; one bound at a further stage is bound once
    // and would be sampled as it was then. One that is still a target is copied when it stops being one, not at
    // every draw into it.
    for (int32_t stage = 0; stage < 9; ++stage)
    {
        DeviceTexture* texture = g_StageTextures[stage];
        if (texture == nullptr || stage == g_BaseTextureStage || (texture->flags & DEVTEX_NEEDS_RESOLVE) == 0) continue;
        bool target = false;
        for (const DeviceTexture* bound : g_BoundTargets)
            target = target || bound == texture;
        if (!target) Graphics_SetTexture(stage, texture);
    }
}

DeviceTexture* Graphics_GetStageTexture(int32_t stage)
{
    return stage >= 0 && stage < 9 ? g_StageTextures[stage] : nullptr;
}

bool Graphics_GetTextureStageBlend()
{
    return s_StageModulate;
}

void Graphics_SetTextureStageBlend(bool modulate)
{
    if (g_pD3DDevice == nullptr) return;
    s_StageModulate = modulate;
    if (modulate)
    {
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    else
    {
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
}

bool RenderTarget_Set(int32_t index, DeviceTexture* texture)
{
    if (g_pD3DDevice == nullptr) return false;
    FlushVertexBatch();
    if (g_CreateTexturesOnDemand) DeviceTexture_EnsureCreated(texture);
    if (index < 0 || index >= Texture_SimultaneousTargets() || texture == nullptr || texture->renderSurface == nullptr)
        return false;
    HRESULT hr = g_pD3DDevice->SetRenderTarget(static_cast<DWORD>(index), texture->renderSurface);
    if (index == 0) hr = g_pD3DDevice->SetDepthStencilSurface(texture->depthSurface);
    g_BoundTargets[index] = texture;
    texture->flags |= DEVTEX_NEEDS_RESOLVE;
    return SUCCEEDED(hr);
}

void RenderTarget_Unset(int32_t index)
{
    if (g_pD3DDevice == nullptr || index < 1 || index >= kMaxTargets) return;
    FlushVertexBatch();
    g_pD3DDevice->SetRenderTarget(static_cast<DWORD>(index), nullptr);
    g_BoundTargets[index] = nullptr;
}

bool RenderTarget_Push()
{
    if (g_TargetStackCount >= kTargetStackSize || g_pD3DDevice == nullptr) return false;
    TargetStackEntry& entry = g_TargetStack[g_TargetStackCount];
    const int32_t targets = Texture_SimultaneousTargets();
    for (int32_t i = 0; i < kMaxTargets; ++i)
    {
        entry.surfaces[i] = nullptr;
        entry.textures[i] = i < targets ? g_BoundTargets[i] : nullptr;
        if (i < targets && FAILED(g_pD3DDevice->GetRenderTarget(static_cast<DWORD>(i), &entry.surfaces[i])))
            entry.surfaces[i] = nullptr;
    }
    entry.depth = nullptr;
    if (FAILED(g_pD3DDevice->GetDepthStencilSurface(&entry.depth))) entry.depth = nullptr;
    ++g_TargetStackCount;
    return true;
}

bool RenderTarget_Pop()
{
    if (g_pD3DDevice == nullptr || g_TargetStackCount <= 0) return false;
    FlushVertexBatch();
    TargetStackEntry& entry = g_TargetStack[--g_TargetStackCount];
    bool ok = true;
    for (int32_t i = 0; i < kMaxTargets; ++i)
    {
        if (ok && (i == 0 || i < Texture_SimultaneousTargets()))
        {
            if (FAILED(g_pD3DDevice->SetRenderTarget(static_cast<DWORD>(i), entry.surfaces[i])))
                ok = false;
            else
            {
                g_BoundTargets[i] = entry.textures[i];
                if (DeviceTexture* saved = entry.textures[i]; saved != nullptr)
                {
                    if (g_CreateTexturesOnDemand) DeviceTexture_EnsureCreated(saved);
                    saved->flags |= DEVTEX_NEEDS_RESOLVE;
                }
            }
        }
        if (entry.surfaces[i] != nullptr) entry.surfaces[i]->Release();
        entry.surfaces[i] = nullptr;
        entry.textures[i] = nullptr;
    }
    if (ok) g_pD3DDevice->SetDepthStencilSurface(entry.depth);
    if (entry.depth != nullptr) entry.depth->Release();
    entry.depth = nullptr;
    return ok;
}

void RenderTarget_ForgetSaved(const DeviceTexture* texture)
{
    if (texture == nullptr) return;
    for (int32_t e = 0; e < g_TargetStackCount; ++e)
    {
        TargetStackEntry& entry = g_TargetStack[e];
        for (int32_t i = 1; i < kMaxTargets; ++i)
            if (entry.textures[i] == texture)
            {
                if (entry.surfaces[i] != nullptr) entry.surfaces[i]->Release();
                entry.surfaces[i] = nullptr;
                entry.textures[i] = nullptr;
            }
        if (entry.textures[0] != texture) continue;
        // The pop would bind the image the texture leaves behind: it binds what the entry beneath saved
        // instead (entries are handled from the bottom, so that one names no gone texture), or the back buffer.
        IDirect3DSurface9* surface = nullptr;
        IDirect3DSurface9* depth = entry.depth;
        DeviceTexture* saved = nullptr;
        if (e > 0)
        {
            const TargetStackEntry& beneath = g_TargetStack[e - 1];
            surface = beneath.surfaces[0];
            depth = beneath.depth;
            saved = beneath.textures[0];
            if (surface != nullptr) surface->AddRef();
            if (depth != nullptr) depth->AddRef();
            if (entry.depth != nullptr) entry.depth->Release();
        }
        else if (g_pD3DDevice == nullptr ||
                 FAILED(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
            surface = nullptr;
        if (entry.surfaces[0] != nullptr) entry.surfaces[0]->Release();
        entry.surfaces[0] = surface;
        entry.depth = depth;
        entry.textures[0] = saved;
    }
}

bool RenderTarget_Replace(const DeviceTexture* old, DeviceTexture* replacement)
{
    if (old == nullptr || replacement == nullptr || g_pD3DDevice == nullptr) return false;
    DeviceTexture_EnsureCreated(replacement);
    if (replacement->renderSurface == nullptr) return false;
    FlushVertexBatch();
    auto take = [](IDirect3DSurface9** slot, IDirect3DSurface9* surface)
    {
        if (*slot != nullptr) (*slot)->Release();
        *slot = surface;
        if (surface != nullptr) surface->AddRef();
    };
    for (int32_t e = 0; e < g_TargetStackCount; ++e)
    {
        TargetStackEntry& entry = g_TargetStack[e];
        for (int32_t i = 0; i < kMaxTargets; ++i)
        {
            if (entry.textures[i] != old) continue;
            take(&entry.surfaces[i], replacement->renderSurface);
            if (i == 0) take(&entry.depth, replacement->depthSurface);
            entry.textures[i] = replacement;
        }
    }
    for (int32_t i = 0; i < kMaxTargets; ++i)
        if (g_BoundTargets[i] == old) RenderTarget_Set(i, replacement);
    return true;
}

void RenderTarget_PopAll()
{
    while (g_TargetStackCount > 0)
        RenderTarget_Pop();
}

int32_t RenderTarget_StackDepth()
{
    return g_TargetStackCount;
}
