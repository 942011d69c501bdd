// Modal dialog boxes from a dialog resource with a dialog procedure (DialogBoxParamW), as the error dialog
// uses them: SDL's message box with the visible push buttons when a display is there; otherwise, or in a
// headless run, the text goes to standard error and the dialog takes the resource's unattended answer.
#pragma once

#include "Host/Window/Window.h"

#include <cstdint>

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;

struct HostDialog;
struct HostDialogItem;
using HDLG = HostDialog*;
using HDLGITEM = HostDialogItem*;
using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HDLG dialog, UINT message, WPARAM wParam, LPARAM lParam);

enum DialogItemKind : uint8_t
{
    DIALOG_ITEM_EDIT,   // multi-line, read-only text
    DIALOG_ITEM_BUTTON, // push button: pressing it sends WM_COMMAND with its id
};

// One control line of a dialog resource; positions and sizes in dialog units.
struct DialogItem
{
    WORD id;
    DialogItemKind kind;
    const char* text;
    int16_t x, y, cx, cy;
};

struct DialogResource
{
    const char* name;
    const char* caption;
    int16_t cx, cy;
    const char* font;
    int16_t points;
    const DialogItem* items;
    int32_t itemCount;
    // With nobody to answer, the first of these commands whose button is visible is pressed.
    const WORD* unattendedCommands;
    int32_t unattendedCount;
};

// Runs the dialog modally: sends WM_INITDIALOG with param, then WM_COMMAND for each button pressed, until
// the procedure calls EndDialog; answers EndDialog's result, or -1 when the dialog could not run.
INT_PTR DialogBoxIndirectParamUtf8(const DialogResource* resource, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HDLG dialog, INT_PTR result);
HDLGITEM GetDlgItem(HDLG dialog, int id);
// SW_HIDE hides an item; any other command shows it (or the dialog).
BOOL ShowWindow(HDLGITEM item, int command);
BOOL ShowWindow(HDLG dialog, int command);
BOOL SetDlgItemTextUtf8(HDLG dialog, int id, const char* text);
// The item's text, empty for an unknown item; valid until the text changes.
const char* GetDlgItemTextUtf8(HDLG dialog, int id);
BOOL IsDlgItemVisible(HDLG dialog, int id);

// True when a dialog will be put in front of someone (a display, not headless) or a chooser answers.
bool Dialog_CanAsk();

// Answers in place of the user (tests): called with the dialog each time a button is to be pressed and
// returns the id of the one pressed. Null restores the user.
using DialogChooser = int (*)(HDLG dialog);
void Dialog_SetChooser(DialogChooser chooser);

// Places the text on the clipboard; false, with a line on standard error the first time, when this host
// has no clipboard to reach.
bool ErrorDialog_SetClipboardText(const char* text);
