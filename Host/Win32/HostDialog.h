// Dialogs that ask the player something (the runner's dialog templates and the common file dialogs):
// modal messages and questions through SDL's message box, modeless ones, text input, login and file names
// through zenity when it and a display are there (a modeless message or question without it is SDL's box).
// Headless, or with nothing to show them, every dialog answers at once as cancelled (a message as
// acknowledged). Tests put a script in the player's place.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum HostDialogKind : int32_t
{
    HOSTDIALOG_MESSAGE,
    HOSTDIALOG_QUESTION,
    HOSTDIALOG_INPUT,
    HOSTDIALOG_LOGIN,
    HOSTDIALOG_OPEN_FILE,
    HOSTDIALOG_SAVE_FILE,
};

struct HostDialogRequest
{
    HostDialogKind kind = HOSTDIALOG_MESSAGE;
    std::string caption;
    std::string text;   // the message, question or prompt
    std::string value;  // the default answer, the user name, or the default file name
    std::string second; // the password shown in the login dialog
    std::string folder; // file dialogs: the folder to start in (empty: the current one)
    std::vector<std::pair<std::string, std::string>> filters; // (description, patterns separated by ";")
};

struct HostDialogAnswer
{
    bool confirmed = false; // OK, Yes, or a file chosen
    std::string value;      // the answer, the user name or the chosen path
    std::string second;     // the password
};

// Answers in the player's place: called each time an open dialog is looked at; answers true with the
// answer filled in, or false while the "player" has not answered yet. Null gives the player back.
using HostDialogScript = bool (*)(const HostDialogRequest& request, HostDialogAnswer* answer);
void HostDialog_SetScript(HostDialogScript script);

// A modal dialog: returns when it has been answered.
HostDialogAnswer HostDialog_Run(const HostDialogRequest& request);

// A modeless dialog, looked at once a frame.
struct HostDialogSession;
HostDialogSession* HostDialog_Start(const HostDialogRequest& request);
// True once the dialog has been answered (the answer is then filled in); false while it is open.
bool HostDialog_Poll(HostDialogSession* session, HostDialogAnswer* answer);
// Whether the next look at the dialog shows it as a box that holds the caller until it is answered (a modeless
// message or question without the dialog program).
bool HostDialog_Holds(const HostDialogSession* session);
// Closes the dialog if it is still open and frees the session.
void HostDialog_Close(HostDialogSession* session);
