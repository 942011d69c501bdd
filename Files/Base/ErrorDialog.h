// The error dialog "IDD_ERROR_CODE" ("Code Error"): the report in a read-only edit control with Abort,
// Ignore, Copy and Clear; its record is made once at start-up.
#pragma once

#include "Host/Win32/ErrorDialog.h"

constexpr int IDC_ERROR_TEXT = 1001;
constexpr int IDC_ERROR_ABORT = 3;
constexpr int IDC_ERROR_IGNORE = 4;
constexpr int IDC_ERROR_COPY = 1063;
constexpr int IDC_ERROR_CLEAR = 1064;

// What the dialog shows: the text is borrowed for the time of the dialog.
struct ErrorDialogRecord
{
    const char* pText;
    bool ignoreAllowed;
};
extern ErrorDialogRecord* g_pErrorDialog;

extern const DialogResource IDD_ERROR_CODE;

// "Create Error Form": makes the record when it does not exist yet.
void ErrorForm_Create();
// 1 for Abort, 0 for Ignore, -1 when the dialog could not run.
INT_PTR ErrorDialog_Show();
INT_PTR ErrorDialog_Proc(HDLG dialog, UINT message, WPARAM wParam, LPARAM lParam);
