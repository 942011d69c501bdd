// Modal dialogs from a dialog resource through SDL's message box: the box shows the dialog's text and its
// visible push buttons; a button that does not end the dialog (Copy, Clear) shows the box again.
#include "Host/Win32/ErrorDialog.h"

#include "Host/Win32/HostMode.h"
#include "Host/Window/HostWindow.h"
#include "Platform/Console.h"

#include <SDL.h>

#include <string>
#include <vector>

// Run-time state of one control. The text and visibility start from the resource and are then
// changed by the dialog procedure; the resource itself stays untouched.
struct HostDialogItem
{
    // Points into the resource's item array and is not owned, so the resource must outlive the
    // dialog.
    const DialogItem* pItem;
    std::string text;
    bool visible;
};

// Lives on the stack of DialogBoxIndirectParamUtf8. The handles given to the procedure are plain
// pointers to it and its items, so none may be kept after that call returns. The item list is not
// resized once WM_INITDIALOG is sent, which keeps item handles valid until then.
struct HostDialog
{
    const DialogResource* pResource;
    std::vector<HostDialogItem> items;
    bool ended;
    INT_PTR result;
};

namespace
{
DialogChooser g_Chooser;

// A message box cannot scroll: the box shows the head of a long text, the procedure still holds all of it.
constexpr int32_t BOX_MAX_LINES = 48;
constexpr size_t BOX_MAX_LINE_BYTES = 200;

// The first item wins when an id occurs twice. A null dialog or unknown id gives null, which
// callers turn into FALSE or an empty string.
HostDialogItem* FindItem(HDLG dialog, int id)
{
    if (dialog == nullptr) return nullptr;
    for (HostDialogItem& item : dialog->items)
        if (item.pItem->id == id) return &item;
    return nullptr;
}

// Visibility is not considered, and text in further edit controls reaches neither the box nor
// standard error.
const HostDialogItem* FirstEdit(const HostDialog& dialog)
{
    for (const HostDialogItem& item : dialog.items)
        if (item.pItem->kind == DIALOG_ITEM_EDIT) return &item;
    return nullptr;
}

// Edit controls break lines with "\r\n"; everything else here wants "\n".
std::string PlainLines(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    // Only a "\r" directly before "\n" is dropped; a lone one stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    return plain;
}

// Moves a cut position back until it no longer points at a UTF-8 continuation byte, so that no
// character is split. With a two-byte character at offsets 199 and 200, a cut at 200 becomes 199
// and the whole character goes.
size_t Utf8Cut(const std::string& text, size_t at)
{
    while (at > 0 && at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

std::string BoxText(const std::string& plain)
{
    std::string box;
    int32_t lines = 0;
    size_t start = 0;
    // The comparison includes the end of the text, so empty text still gives one empty line; start
    // then passes the size and the loop ends.
    while (start <= plain.size() && lines < BOX_MAX_LINES)
    {
        size_t end = plain.find('\n', start);
        if (end == std::string::npos) end = plain.size();
        std::string line = plain.substr(start, end - start);
        if (line.size() > BOX_MAX_LINE_BYTES) line.resize(Utf8Cut(line, BOX_MAX_LINE_BYTES));
        box += line;
        box += '\n';
        ++lines;
        start = end + 1;
    }
    return box;
}

// -1 when no visible button is listed as an unattended answer.
int UnattendedCommand(const HostDialog& dialog)
{
    const DialogResource* r = dialog.pResource;
    for (int32_t i = 0; i < r->unattendedCount; ++i)
    {
        const HostDialogItem* item = FindItem(const_cast<HDLG>(&dialog), r->unattendedCommands[i]);
        // The order of the resource's list decides. A command whose button the procedure has
        // hidden is passed over for the next one.
        if (item != nullptr && item->visible && item->pItem->kind == DIALOG_ITEM_BUTTON) return item->pItem->id;
    }
    return -1;
}

// Writes the whole text, without the line limits that BoxText applies.
void ToStandardError(const HostDialog& dialog)
{
    const HostDialogItem* edit = FirstEdit(dialog);
    const std::string text =
        std::string(dialog.pResource->caption) + ":\n" + (edit ? PlainLines(edit->text) : "") + "\n";
    Console_WriteStandardError(text.c_str());
}

// The button pressed in SDL's box; 0 when the box was closed without one; -1 when it could not be shown.
int AskWithMessageBox(const HostDialog& dialog)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const HostDialogItem& item : dialog.items)
    {
        if (item.pItem->kind != DIALOG_ITEM_BUTTON || !item.visible) continue;
        SDL_MessageBoxButtonData button = {};
        button.buttonid = item.pItem->id;
        button.text = item.pItem->text;
        buttons.push_back(button);
    }
    const HostDialogItem* edit = FirstEdit(dialog);
    // Kept in a named variable because the box holds only a pointer to its characters until SDL
    // has shown it.
    const std::string text = BoxText(edit ? PlainLines(edit->text) : std::string());
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = dialog.pResource->caption;
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(buttons.size());
    box.buttons = buttons.data();
    // SDL reports a box closed without a button as -1. That becomes 0 below, leaving -1 to mean
    // that no box could be shown.
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    return chosen < 0 ? 0 : chosen;
}

void Command(HDLG dialog, DLGPROC proc, int id)
{
    proc(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
}
} // namespace

// The box is built afresh on each pass of the loop, so text or visibility changed by the procedure
// shows up the next time. The owner window is not used.
INT_PTR DialogBoxIndirectParamUtf8(const DialogResource* resource, HWND, DLGPROC proc, LPARAM param)
{
    if (resource == nullptr || proc == nullptr) return -1;
    HostDialog dialog{resource, {}, false, 0};
    for (int32_t i = 0; i < resource->itemCount; ++i)
        dialog.items.push_back({&resource->items[i], resource->items[i].text ? resource->items[i].text : "", true});

    // The procedure may already call EndDialog here; the loop is then skipped and nothing is
    // shown.
    proc(&dialog, WM_INITDIALOG, 0, param);
    // A chooser takes precedence even in a headless run, so tests get their answers without a
    // display.
    bool unattended = g_Chooser == nullptr && (Host_IsHeadless() || !Host_HasDisplay());
    while (!dialog.ended)
    {
        int id = 0;
        // A box that fails to show switches to the unattended answer within the same pass, so the
        // text still reaches standard error.
        if (g_Chooser != nullptr)
            id = g_Chooser(&dialog);
        else if (!unattended && (id = AskWithMessageBox(dialog)) < 0)
            unattended = true;
        if (unattended)
        {
            ToStandardError(dialog);
            id = UnattendedCommand(dialog);
            if (id < 0) return -1;
            Command(&dialog, proc, id);
            // An unattended answer that does not end the dialog would repeat for ever.
            return dialog.ended ? dialog.result : -1;
        }
        // Closing the box is the dialog's cancel command, which its procedure may ignore.
        Command(&dialog, proc, id > 0 ? id : 2);
    }
    return dialog.result;
}

// Only records the result. The procedure runs on to its return before the loop sees the flag, and
// a second call before then replaces the result.
BOOL EndDialog(HDLG dialog, INT_PTR result)
{
    if (dialog == nullptr) return FALSE;
    dialog->ended = true;
    dialog->result = result;
    return TRUE;
}

HDLGITEM GetDlgItem(HDLG dialog, int id)
{
    return FindItem(dialog, id);
}

// Answers whether the item was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HDLGITEM item, int command)
{
    if (item == nullptr) return FALSE;
    const bool wasVisible = item->visible;
    item->visible = command != SW_HIDE;
    return wasVisible ? TRUE : FALSE;
}

// The dialog's own visibility is not tracked: the command is ignored and a valid handle answers
// TRUE.
BOOL ShowWindow(HDLG dialog, int)
{
    return dialog != nullptr ? TRUE : FALSE;
}

BOOL SetDlgItemTextUtf8(HDLG dialog, int id, const char* text)
{
    HostDialogItem* item = FindItem(dialog, id);
    if (item == nullptr) return FALSE;
    item->text = text ? text : "";
    return TRUE;
}

const char* GetDlgItemTextUtf8(HDLG dialog, int id)
{
    HostDialogItem* item = FindItem(dialog, id);
    return item ? item->text.c_str() : "";
}

BOOL IsDlgItemVisible(HDLG dialog, int id)
{
    HostDialogItem* item = FindItem(dialog, id);
    return item && item->visible ? TRUE : FALSE;
}

// The opposite of the first unattended test in DialogBoxIndirectParamUtf8; the two must change
// together. A box may still fail to show after this answers true.
bool Dialog_CanAsk()
{
    return g_Chooser != nullptr || (!Host_IsHeadless() && Host_HasDisplay());
}

void Dialog_SetChooser(DialogChooser chooser)
{
    g_Chooser = chooser;
}

bool ErrorDialog_SetClipboardText(const char* text)
{
    static bool s_Reported = false;
    // The tests run left to right, so video is not initialised in a headless run or without a
    // display, and SDL's clipboard is called only once video is up.
    if (text != nullptr && !Host_IsHeadless() && Host_HasDisplay() && HostWindow_InitVideo() &&
        SDL_SetClipboardText(text) == 0)
        return true;
    if (!s_Reported)
    {
        s_Reported = true;
        Console_WriteStandardError("Clipboard not available on this host\n");
    }
    return false;
}
