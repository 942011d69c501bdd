// The Windows vocabulary shared by the window and Direct3D layers: integer types, handles, rectangles
// and result codes, declared here because the runner's graphics code is written against them.
#pragma once

#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using HRESULT = int32_t;
using WCHAR = char16_t;
using LPCWSTR = const WCHAR*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HANDLE = void*;
using HINSTANCE = void*;
using HMENU = void*;
using HBRUSH = void*;
using ATOM = uint16_t;

// Left incomplete here so that each handle is a pointer type of its own, and passing an HCURSOR
// where an HWND belongs fails to compile.
struct HostWindow;
struct HostMonitor;
struct HostCursor;
struct HostIcon;
using HWND = HostWindow*;
using HMONITOR = HostMonitor*;
using HCURSOR = HostCursor*;
using HICON = HostIcon*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT
{
    LONG x;
    LONG y;
};

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The cast puts the top bit of the unsigned literal into the sign: 0x80004001 becomes a negative
// HRESULT, which is what FAILED tests for.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// S_FALSE is 1 and so counts as success; a caller that must tell it from S_OK compares the value
// itself.
inline bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
inline bool FAILED(HRESULT hr)
{
    return hr < 0;
}

inline WORD LOWORD(uintptr_t v)
{
    return static_cast<WORD>(v & 0xFFFF);
}
inline WORD HIWORD(uintptr_t v)
{
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// Each half is cut to 16 bits first, so a negative low value cannot spill into the high half: (-1,
// 2) gives 0x0002FFFF.
inline LPARAM MAKELPARAM(int32_t low, int32_t high)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16));
}
