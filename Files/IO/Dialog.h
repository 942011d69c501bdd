// The message, question and text-input dialogs, their asynchronous forms and the login dialog. An
// asynchronous dialog is a record on the request list; one is on screen at a time, oldest first, and its
// answer fires the "Dialog" asynchronous event.
#pragma once

#include "Files/IO/AsyncRequest.h"

#include <cstdint>

// Answers are kept to the size of the runner's answer areas.
constexpr int32_t DIALOG_ANSWER_SIZE = 8194;

enum DialogType : int32_t
{
    DIALOG_TEXT_INPUT = 0,
    DIALOG_QUESTION = 1,
    DIALOG_MESSAGE = 2,
    DIALOG_LOGIN = 3,
};

struct HostDialogSession;

struct DIALOG_REQ_CONTEXT : HTTP_REQ_CONTEXT
{
    DIALOG_REQ_CONTEXT(DialogType type, const char* first, const char* second, const char* third,
                       AsyncCompleteFn complete);
    ~DIALOG_REQ_CONTEXT() override;

    DIALOG_REQ_CONTEXT* m_pNextDialog = nullptr;
    char* m_pFirst = nullptr;
    char* m_pSecond = nullptr;
    char* m_pThird = nullptr;
    DialogType m_Type;
    HostDialogSession* m_pSession = nullptr; // while it is the one on screen
};

// Not yet answered, newest first; the one shown is always the oldest (the tail).
extern DIALOG_REQ_CONTEXT* DialogQueue;

// Modal: true for OK, with *out replaced by an engine copy of the answer (freeing what it held).
bool InputQuery_Show(const char* caption, const char* prompt, const char* defaultText, char** out);
// Modal: true for Yes.
bool Question_Show(const char* caption, const char* text);

// Queues an asynchronous dialog and shows it when no other is waiting; answers the request id. Texts:
// input (caption, prompt, default), question and message (caption, text), login (user name, password).
int32_t AsyncDialog_Start(DialogType type, const char* first, const char* second, const char* third);
void DialogQueue_ShowNext();
// Finishes the request with that id: status 7, the value and the text (length bytes plus a zero).
void AsyncDialog_Complete(int32_t id, int32_t value, const char* text, int32_t length);
// The text holds the user name, a zero byte and the password; the value is the name's length + 1, or 0.
void AsyncDialog_LoginComplete(int32_t id, int32_t userLength, const char* text, int32_t length);
