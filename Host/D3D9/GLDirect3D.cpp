// The Direct3D object: adapters are SDL's displays, modes are their display modes, and devices are GL
// contexts on the runner's window, or null devices (NullDevice.h) when those were chosen as it was made.
#include "Host/D3D9/GLDevice.h"
#include "Host/D3D9/NullDevice.h"

#include "Host/Window/HostWindow.h"

#include <cstdio>
#include <cstring>

namespace
{
// Gives the pixel size that the mode queries compare with SDL's. A format not listed yields 0,
// which no mode with a known pixel size equals, so such a format enumerates nothing.
UINT BitsOf(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
        return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 16;
    default:
        return 0;
    }
}

// Anything but 16 becomes X8R8G8B8, so a 24-bit desktop is reported as a 32-bit format.
D3DFORMAT FormatOfBits(UINT bits)
{
    return bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
}

// The object starts with one reference, owned by whoever called the create function, and deletes
// itself when the last is released. Whether it makes null or GL devices is fixed at construction.
class GLDirect3D final : public IDirect3D9Ex
{
public:
    explicit GLDirect3D(bool null) : m_bNull(null) {}

    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        // The count is copied first because the member no longer exists after the delete.
        ULONG refs = --m_Refs;
        if (refs == 0) delete this;
        return refs;
    }

    UINT GetAdapterCount() override
    {
        int n = SDL_GetNumVideoDisplays();
        // SDL reports failure as a negative number. Returning 0 then makes the adapter checks in
        // the other methods reject every index.
        return n > 0 ? static_cast<UINT>(n) : 0;
    }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        if (!identifier || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
        // Fields not filled in below read as zero.
        std::memset(identifier, 0, sizeof *identifier);
        std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", m_bNull ? "null" : "OpenGL");
        std::snprintf(identifier->Description, sizeof identifier->Description, "%s",
                      m_bNull ? "Null display adapter" : GLHost_Limits().renderer);
        // Display names count from one: adapter 0 becomes \\.\DISPLAY1.
        std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
        return D3D_OK;
    }

    // Must filter exactly as EnumAdapterModes does, since callers use this count as the upper
    // bound of its mode index.
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        UINT count = 0;
        if (adapter < GetAdapterCount())
            for (const SDL_DisplayMode& m : HostDisplay_Modes(static_cast<int>(adapter)))
                if (SDL_BYTESPERPIXEL(m.format) * 8 == BitsOf(format)) ++count;
        return count;
    }

    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override
    {
        if (!displayMode || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
        UINT found = 0;
        for (const SDL_DisplayMode& m : HostDisplay_Modes(static_cast<int>(adapter)))
        {
            if (SDL_BYTESPERPIXEL(m.format) * 8 != BitsOf(format)) continue;
            // The index counts matching modes only. With modes of 32, 16 and 32 bits and a 32-bit
            // format, index 1 picks the third. A refresh rate SDL doesn't know is given as 60.
            if (found++ == mode)
            {
                *displayMode = {static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                                static_cast<UINT>(m.refresh_rate > 0 ? m.refresh_rate : 60), format};
                return D3D_OK;
            }
        }
        return D3DERR_INVALIDCALL;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        if (!mode || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
        SDL_DisplayMode m{};
        // Adapter 0 answers with the requested mode when there is one; otherwise, and for other
        // adapters, the desktop mode is asked for. SDL returns nonzero on failure.
        if (!(adapter == 0 && HostDisplay_GetRequestedMode(&m)) &&
            SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &m) != 0)
            return D3DERR_NOTAVAILABLE;
        *mode = {static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                 static_cast<UINT>(m.refresh_rate > 0 ? m.refresh_rate : 60),
                 FormatOfBits(SDL_BYTESPERPIXEL(m.format) * 8)};
        return D3D_OK;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                              D3DFORMAT checkFormat) override
    {
        GLFormatInfo info;
        // The description is read only after GLFormat_Describe has succeeded, so this test must
        // stay ahead of the usage checks.
        if (adapter >= GetAdapterCount() || !GLFormat_Describe(checkFormat, &info)) return D3DERR_NOTAVAILABLE;
        if ((usage & D3DUSAGE_DEPTHSTENCIL) && !info.depth) return D3DERR_NOTAVAILABLE;
        // Depth formats and formats with a nonzero block size are refused as render targets.
        if ((usage & D3DUSAGE_RENDERTARGET) && (info.depth || info.blockBytes)) return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE multiSample,
                                       DWORD* qualityLevels) override
    {
        if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
        // The enum values from 2 to 16 equal their sample counts, so they compare directly with
        // the GL limit: with a limit of 8, 8 samples pass and 9 fail.
        bool ok = multiSample == D3DMULTISAMPLE_NONE || multiSample == D3DMULTISAMPLE_NONMASKABLE ||
                  (multiSample >= D3DMULTISAMPLE_2_SAMPLES && multiSample <= D3DMULTISAMPLE_16_SAMPLES &&
                   static_cast<GLint>(multiSample) <= GLHost_Limits().maxSamples);
        // Written on failure too, as 0. One level means that quality 0 is the only valid choice.
        if (qualityLevels) *qualityLevels = ok ? 1 : 0;
        return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (!caps || adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
        GLHost_FillCaps(caps, adapter);
        return D3D_OK;
    }

    HMONITOR GetAdapterMonitor(UINT adapter) override
    {
        // This is a token, not a system monitor handle. Adding one keeps adapter 0 distinct from
        // null.
        return adapter < GetAdapterCount() ? reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(adapter) + 1) : nullptr;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override
    {
        // A rejected call leaves the caller's device pointer untouched; past this point it is null
        // unless creation succeeds.
        if (!device || !parameters || adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (m_bNull)
        {
            HRESULT hr = D3D_OK;
            if (!NullDevice_Create(focusWindow, parameters, device, &hr)) return FAILED(hr) ? hr : D3DERR_NOTAVAILABLE;
            return D3D_OK;
        }
        auto* d = new GLDevice();
        HRESULT hr = D3D_OK;
        if (!d->Init(focusWindow, behaviour, parameters, &hr))
        {
            d->Release();
            // A creator may fail without setting an error code; the fallback keeps that from being
            // returned as success.
            return FAILED(hr) ? hr : D3DERR_NOTAVAILABLE;
        }
        *device = d;
        return D3D_OK;
    }

private:
    ULONG m_Refs = 1;
    bool m_bNull;
};
} // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // The version is compared first, so a mismatch returns before video is initialised.
    if (sdkVersion != D3D_SDK_VERSION || !HostWindow_InitVideo()) return nullptr;
    return new GLDirect3D(NullDevice_Chosen());
}

HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** direct3D)
{
    // The output is cleared before the other checks, so each later failure leaves it null.
    if (!direct3D) return D3DERR_INVALIDCALL;
    *direct3D = nullptr;
    if (sdkVersion != D3D_SDK_VERSION || !HostWindow_InitVideo()) return D3DERR_NOTAVAILABLE;
    *direct3D = new GLDirect3D(NullDevice_Chosen());
    return D3D_OK;
}

bool D3D9Host_WindowIsFullScreen(HWND window)
{
    SDL_Window* sdl = HostWindow_GetSDLWindow(window);
    // SDL's desktop full-screen flag includes this bit, so both kinds of full screen count. A
    // handle with no SDL window gives false.
    return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}
