// The clipboard over SDL. SDL offers UTF-8 text only, which serves both text formats.
#include "Host/Window/Clipboard.h"

#include "Host/Window/HostWindow.h"

#include <string>

namespace
{
bool s_Open;
// Backs the pointer that GetClipboardData returns: the next successful call replaces this text and
// CloseClipboard clears it, so a caller copies what it needs before either.
std::u16string s_Read;
// The offscreen driver has no clipboard of its own.
std::string s_Store;
bool s_HasStore;

bool UseSDL()
{
    return HostWindow_InitVideo() && !HostWindow_IsHeadless();
}

bool HasText()
{
    if (UseSDL()) return SDL_HasClipboardText() == SDL_TRUE;
    return s_HasStore && !s_Store.empty();
}

std::string ReadText()
{
    if (!UseSDL()) return s_HasStore ? s_Store : std::string();
    char* text = SDL_GetClipboardText();
    std::string out = text != nullptr ? text : "";
    // SDL hands over an allocated copy, which has to go back through SDL_free once out holds its
    // own.
    SDL_free(text);
    return out;
}

void WriteText(const std::string& text)
{
    if (UseSDL())
        SDL_SetClipboardText(text.c_str());
    else
    {
        s_Store = text;
        s_HasStore = true;
    }
}
} // namespace

BOOL OpenClipboard(HWND)
{
    if (s_Open) return FALSE;
    s_Open = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!s_Open) return FALSE;
    s_Open = false;
    s_Read.clear();
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!s_Open) return FALSE;
    WriteText("");
    // WriteText marks the offscreen store as filled, so the flag is dropped after it; the other
    // order would leave it set.
    s_HasStore = false;
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    return (format == CF_TEXT || format == CF_UNICODETEXT) && HasText() ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT format)
{
    if (!s_Open || (format != CF_TEXT && format != CF_UNICODETEXT) || !HasText()) return nullptr;
    s_Read = HostUtf8ToUtf16(ReadText().c_str());
    return s_Read.data();
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    // CF_TEXT is refused here although it can be asked for. The block is read up to its zero and
    // converted, so the caller still owns it.
    if (!s_Open || format != CF_UNICODETEXT || data == nullptr) return nullptr;
    WriteText(HostUtf16ToUtf8(static_cast<const WCHAR*>(data)));
    return data;
}
