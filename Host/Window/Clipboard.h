// The clipboard calls of the window system, over SDL's clipboard; without a display (offscreen runs) the
// host keeps its own store, so that set and get still pair up.
#pragma once

#include "Host/Window/Win32Types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// The clipboard's text as a zero-terminated UTF-16 block owned by the clipboard, valid until it closes;
// null when it holds no text. Only text formats are served.
HANDLE GetClipboardData(UINT format);
// Copies a zero-terminated UTF-16 block (CF_UNICODETEXT) onto the open clipboard; answers the data or null.
HANDLE SetClipboardData(UINT format, HANDLE data);
