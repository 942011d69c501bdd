// The error dialog: its resource, its procedure and the wait that lets the window settle before it opens.
#include "Files/Base/ErrorDialog.h"

#include "Files/Base/Messages.h"
#include "Files/Base/Timing.h"
#include "Platform/Assert.h"

namespace
{
ErrorDialogRecord g_ErrorDialogRecord;

// Positions leave a margin of 7: the edit control ends at 7 + 385 = 392 of 399, as does Clear at
// 342 + 50, and the button row ends at 286 + 14 = 300 of 307.
const DialogItem ERROR_DIALOG_ITEMS[] = {
    {IDC_ERROR_TEXT, DIALOG_ITEM_EDIT, "", 7, 7, 385, 273},
    {IDC_ERROR_ABORT, DIALOG_ITEM_BUTTON, "Abort", 7, 286, 50, 14},
    {IDC_ERROR_IGNORE, DIALOG_ITEM_BUTTON, "Ignore", 65, 286, 50, 14},
    {IDC_ERROR_COPY, DIALOG_ITEM_BUTTON, "Copy", 291, 286, 50, 14},
    {IDC_ERROR_CLEAR, DIALOG_ITEM_BUTTON, "Clear", 342, 286, 50, 14},
};

// Unattended, a non-fatal error goes on (Ignore) and a fatal one, whose dialog has no Ignore, ends (Abort).
const WORD ERROR_DIALOG_UNATTENDED[] = {IDC_ERROR_IGNORE, IDC_ERROR_ABORT};
} // namespace

ErrorDialogRecord* g_pErrorDialog = nullptr;

const DialogResource IDD_ERROR_CODE = {"IDD_ERROR_CODE",
                                       "Code Error",
                                       399,
                                       307,
                                       "MS Shell Dlg",
                                       8,
                                       ERROR_DIALOG_ITEMS,
                                       int32_t(sizeof ERROR_DIALOG_ITEMS / sizeof ERROR_DIALOG_ITEMS[0]),
                                       ERROR_DIALOG_UNATTENDED,
                                       int32_t(sizeof ERROR_DIALOG_UNATTENDED / sizeof ERROR_DIALOG_UNATTENDED[0])};

// The record is static, so nothing frees it; calling this again keeps the pointer and only drops
// the text and hides Ignore for the next showing, so the caller fills both in afterwards.
void ErrorForm_Create()
{
    if (g_pErrorDialog == nullptr) g_pErrorDialog = &g_ErrorDialogRecord;
    g_pErrorDialog->pText = nullptr;
    g_pErrorDialog->ignoreAllowed = false;
}

INT_PTR ErrorDialog_Show()
{
    // Nothing to settle when nobody will see the dialog; the waits would only slow unattended runs.
    if (Dialog_CanAsk())
    {
        // Two rounds of waiting and pumping, so that messages which arrive during the first wait
        // or are caused by handling it are dealt with before the modal loop starts.
        Timing_Sleep(100000);
        Run_ProcessMessages();
        Timing_Sleep(100000);
        Run_ProcessMessages();
    }
    return DialogBoxIndirectParamUtf8(&IDD_ERROR_CODE, nullptr, ErrorDialog_Proc, 0);
}

// Returns TRUE for what it handled and FALSE for the rest, which leaves default handling to the
// dialog manager.
INT_PTR ErrorDialog_Proc(HDLG dialog, UINT message, WPARAM wParam, LPARAM)
{
    ErrorDialogRecord* record = g_pErrorDialog;
    ZV_ASSERT(record != nullptr, "the error dialog is shown only once its record has been created");
    if (message == WM_INITDIALOG)
    {
        // Hiding the button is how a fatal error loses its Ignore; the item itself stays in the
        // resource.
        ShowWindow(GetDlgItem(dialog, IDC_ERROR_IGNORE), record->ignoreAllowed ? SW_SHOW : SW_HIDE);
        SetDlgItemTextUtf8(dialog, IDC_ERROR_TEXT, record->pText);
        ShowWindow(dialog, SW_SHOWNORMAL);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    // The low word of wParam is the control's id; the high word, a notification code, is masked
    // off. Notifications of the edit control match no case and fall to the default.
    switch (static_cast<int>(wParam & 0xFFFF))
    {
    case IDC_ERROR_ABORT:
        EndDialog(dialog, 1);
        return TRUE;
    case IDC_ERROR_IGNORE:
        EndDialog(dialog, 0);
        return TRUE;
    // Copy and Clear leave the dialog open; only Abort and Ignore end it, with the values that
    // ErrorDialog_Show hands back.
    case IDC_ERROR_COPY:
        if (record->pText != nullptr) ErrorDialog_SetClipboardText(record->pText);
        return TRUE;
    case IDC_ERROR_CLEAR:
        // The text is borrowed, so it is let go and not freed; a Copy after this finds null and
        // leaves the clipboard alone.
        record->pText = nullptr;
        SetDlgItemTextUtf8(dialog, IDC_ERROR_TEXT, " ");
        return TRUE;
    default:
        return FALSE;
    }
}
