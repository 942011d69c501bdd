// Dialogs on the host's dialog layer, and the asynchronous dialog queue on the request list.
#include "Files/IO/Dialog.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Graphics_API/Display.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Object/Event_Class.h"
#include "Files/Support/DS_Map.h"
#include "Host/Win32/HostDialog.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

DIALOG_REQ_CONTEXT* DialogQueue = nullptr;

namespace
{
const char* const kFile = "Files/IO/Dialog";

std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

// Cuts an answer to the answer area, never inside a UTF-8 character.
std::string Fit(std::string text)
{
    if (text.size() < size_t(DIALOG_ANSWER_SIZE)) return text;
    size_t cut = size_t(DIALOG_ANSWER_SIZE) - 1;
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

// What an answer edit gives back: at most 4097 wide (UTF-16) characters, then cut to the answer area.
std::string Typed(std::string text)
{
    constexpr size_t kEditChars = 4097;
    size_t units = 0;
    for (size_t at = 0; at < text.size(); ++at)
    {
        const auto byte = uint8_t(text[at]);
        if ((byte & 0xC0) == 0x80) continue;
        units += byte >= 0xF0 ? 2 : 1;
        if (units > kEditChars)
        {
            text.resize(at);
            break;
        }
    }
    return Fit(std::move(text));
}

void Wipe(std::string& text)
{
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

void WipeText(char* text)
{
    if (text == nullptr) return;
    volatile char* p = text;
    for (size_t i = 0; text[i] != 0; ++i)
        p[i] = 0;
}

void Prepare()
{
    Display_ApplyPendingReset();
}

// A modal dialog's answer: a played-back run takes the one its recording kept and shows nothing; otherwise the
// player answers, and a recording keeps the answer.
HostDialogAnswer Ask(const HostDialogRequest& request)
{
    HostDialogAnswer answer;
    int64_t confirmed = 0;
    if (Replay_TakeText(REPLAY_DIALOG, &confirmed, &answer.value))
    {
        answer.confirmed = confirmed != 0;
        return answer;
    }
    answer = HostDialog_Run(request);
    Replay_RecordText(REPLAY_DIALOG, answer.confirmed ? 1 : 0, answer.value);
    return answer;
}

DIALOG_REQ_CONTEXT* FindDialog(int32_t id)
{
    for (HTTP_REQ_CONTEXT* request = g_pHttpRequests; request != nullptr; request = request->m_pNext)
        if (request->m_ID == id && request->m_Kind == 1) return static_cast<DIALOG_REQ_CONTEXT*>(request);
    return nullptr;
}

void Unqueue(DIALOG_REQ_CONTEXT* dialog)
{
    for (DIALOG_REQ_CONTEXT** link = &DialogQueue; *link != nullptr; link = &(*link)->m_pNextDialog)
        if (*link == dialog)
        {
            *link = dialog->m_pNextDialog;
            dialog->m_pNextDialog = nullptr;
            return;
        }
}

DIALOG_REQ_CONTEXT* Oldest()
{
    DIALOG_REQ_CONTEXT* dialog = DialogQueue;
    while (dialog != nullptr && dialog->m_pNextDialog != nullptr)
        dialog = dialog->m_pNextDialog;
    return dialog;
}

void SetData(HTTP_REQ_CONTEXT* request, const char* text, int32_t length)
{
    MemoryManager::Free(request->m_pData);
    request->m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(length) + 1, kFile, __LINE__, true));
    if (length > 0) std::memcpy(request->m_pData, text, size_t(length));
    request->m_DataSize = length + 1;
    request->m_ReceivedSize = length + 1;
}

const char* DataText(const HTTP_REQ_CONTEXT* request)
{
    return request->m_pData != nullptr ? reinterpret_cast<const char*>(request->m_pData) : "";
}

// The one that was answered leaves the queue and the next one comes up.
void Dismiss(HTTP_REQ_CONTEXT* request)
{
    auto* dialog = static_cast<DIALOG_REQ_CONTEXT*>(request);
    Unqueue(dialog);
    HostDialog_Close(dialog->m_pSession);
    dialog->m_pSession = nullptr;
    DialogQueue_ShowNext();
}

int32_t AsyncDialog_InputResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    const char* answer = DataText(request);
    *asyncLoad = CreateDsMapFromPairs(4, "id", double(request->m_ID), nullptr, "result", 0.0, answer, "value",
                                      Text_ToReal(answer), nullptr, "status", double(request->m_HttpStatus), nullptr);
    Dismiss(request);
    return EVENT_OTHER_ASYNC_DIALOG;
}

int32_t AsyncDialog_MessageResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    *asyncLoad = CreateDsMapFromPairs(2, "id", double(request->m_ID), nullptr, "status", 1.0, nullptr);
    Dismiss(request);
    return EVENT_OTHER_ASYNC_DIALOG;
}

int32_t AsyncDialog_LoginResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    const char* user = DataText(request);
    const char* password = request->m_DataSize > int32_t(std::strlen(user)) + 1 ? user + std::strlen(user) + 1 : "";
    *asyncLoad = CreateDsMapFromPairs(4, "id", double(request->m_ID), nullptr, "username", 0.0, user, "password",
                                      0.0, password, "status", double(request->m_HttpStatus), nullptr);
    Dismiss(request);
    return EVENT_OTHER_ASYNC_DIALOG;
}

HostDialogRequest RequestOf(const DIALOG_REQ_CONTEXT* dialog)
{
    HostDialogRequest request;
    switch (dialog->m_Type)
    {
    case DIALOG_TEXT_INPUT:
        request.kind = HOSTDIALOG_INPUT;
        request.caption = Text(dialog->m_pFirst);
        request.text = Text(dialog->m_pSecond);
        request.value = Fit(Text(dialog->m_pThird));
        break;
    case DIALOG_QUESTION:
    case DIALOG_MESSAGE:
        request.kind = dialog->m_Type == DIALOG_QUESTION ? HOSTDIALOG_QUESTION : HOSTDIALOG_MESSAGE;
        request.caption = Text(dialog->m_pFirst);
        request.text = Text(dialog->m_pSecond);
        break;
    case DIALOG_LOGIN:
        request.kind = HOSTDIALOG_LOGIN;
        request.caption = "Login";
        request.value = Fit(Text(dialog->m_pFirst));
        request.second = Fit(Text(dialog->m_pSecond));
        break;
    }
    return request;
}

// Runs on every frame for each dialog record: the one on screen is looked at, and its answer finishes it.
// A played-back run answers an asynchronous dialog in the frame its recording handed the answer over, with the
// answer it kept: its status and text (a login's user name, with an empty password).
void PlayBackAnswer(DIALOG_REQ_CONTEXT* dialog)
{
    if (dialog->m_Status == ASYNC_STATUS_FINISHED || !Replay_AsyncDue(REPLAY_ASYNC, dialog->m_ID)) return;
    int64_t status = 0;
    std::string text;
    if (!Replay_TakeText(REPLAY_DIALOG_ASYNC, &status, &text))
    {
        // The run has left its recording: the dialog is answered as cancelled rather than held for good.
        status = 0;
        text.clear();
    }
    if (dialog->m_Type == DIALOG_LOGIN)
    {
        const std::string user = Fit(text.substr(0, text.find('\0')));
        const std::string data = user + '\0';
        AsyncDialog_LoginComplete(dialog->m_ID, int32_t(user.size()), data.data(), int32_t(data.size()));
        return;
    }
    const std::string fitted = Fit(text);
    AsyncDialog_Complete(dialog->m_ID, int32_t(std::clamp<int64_t>(status, INT32_MIN, INT32_MAX)), fitted.c_str(),
                         int32_t(fitted.size()));
    if (dialog->m_Type == DIALOG_QUESTION)
        RunnerConsole.Output(dialog->m_HttpStatus != 0 ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
}

void DialogRequest_Poll(HTTP_REQ_CONTEXT* request)
{
    auto* dialog = static_cast<DIALOG_REQ_CONTEXT*>(request);
    if (Replay_PlaysDialogs())
    {
        PlayBackAnswer(dialog);
        return;
    }
    if (dialog->m_Status == ASYNC_STATUS_FINISHED) return;
    // One that a played-back run started but did not show, as its recording ended, comes up in its turn.
    if (dialog->m_pSession == nullptr && dialog == Oldest()) DialogQueue_ShowNext();
    if (dialog->m_pSession == nullptr) return;
    // Shown as a box that holds the game, it is shown as a modal one is: the game may have gone full screen since
    // it asked, and the box would come up behind the window.
    if (HostDialog_Holds(dialog->m_pSession)) Prepare();
    HostDialogAnswer answer;
    if (!HostDialog_Poll(dialog->m_pSession, &answer)) return;
    switch (dialog->m_Type)
    {
    case DIALOG_TEXT_INPUT:
    {
        const std::string text = answer.confirmed ? Typed(answer.value) : std::string();
        AsyncDialog_Complete(dialog->m_ID, answer.confirmed ? 1 : 0, text.c_str(), int32_t(text.size()));
        break;
    }
    case DIALOG_QUESTION:
        AsyncDialog_Complete(dialog->m_ID, answer.confirmed ? 1 : 0, answer.confirmed ? "1" : "",
                             answer.confirmed ? 1 : 0);
        RunnerConsole.Output(answer.confirmed ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
        break;
    case DIALOG_MESSAGE:
        AsyncDialog_Complete(dialog->m_ID, 1, "OK", 2);
        break;
    case DIALOG_LOGIN:
    {
        std::string user = answer.confirmed ? Typed(answer.value) : std::string();
        std::string password = answer.confirmed ? Typed(answer.second) : std::string();
        std::string text = user + '\0' + password;
        AsyncDialog_LoginComplete(dialog->m_ID, int32_t(user.size()), text.data(), int32_t(text.size()));
        Wipe(password);
        Wipe(text);
        break;
    }
    }
    Wipe(answer.second);
    // What the game is handed: the status and the result's text; a login's text ends with its user name, so its
    // password is not written.
    Replay_RecordText(REPLAY_DIALOG_ASYNC, dialog->m_HttpStatus, DataText(dialog));
}

void DialogRequest_Cleanup(HTTP_REQ_CONTEXT* request)
{
    // The login's password leaves memory with its event.
    if (request->m_pData != nullptr && request->m_DataSize > 0)
    {
        volatile uint8_t* p = request->m_pData;
        for (int32_t i = 0; i < request->m_DataSize; ++i)
            p[i] = 0;
    }
}

AsyncCompleteFn CompletionOf(DialogType type)
{
    switch (type)
    {
    case DIALOG_MESSAGE:
        return AsyncDialog_MessageResult;
    case DIALOG_LOGIN:
        return AsyncDialog_LoginResult;
    default:
        return AsyncDialog_InputResult;
    }
}

char* Copy(const char* text)
{
    return text != nullptr ? ZVStrDup(text) : nullptr;
}
} // namespace

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(DialogType type, const char* first, const char* second, const char* third,
                                       AsyncCompleteFn complete)
    : HTTP_REQ_CONTEXT(nullptr, 0, complete, DialogRequest_Cleanup, nullptr, false), m_pFirst(Copy(first)),
      m_pSecond(Copy(second)), m_pThird(Copy(third)), m_Type(type)
{
    m_Kind = 1;
    m_pPoll = DialogRequest_Poll;
}

DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT()
{
    Unqueue(this);
    HostDialog_Close(m_pSession);
    if (m_Type == DIALOG_LOGIN) WipeText(m_pSecond);
    DialogRequest_Cleanup(this);
    MemoryManager::Free(m_pFirst);
    MemoryManager::Free(m_pSecond);
    MemoryManager::Free(m_pThird);
}

bool InputQuery_Show(const char* caption, const char* prompt, const char* defaultText, char** out)
{
    Prepare();
    HostDialogRequest request;
    request.kind = HOSTDIALOG_INPUT;
    request.caption = Text(caption);
    request.text = Text(prompt);
    request.value = Fit(Text(defaultText));
    const HostDialogAnswer answer = Ask(request);
    if (!answer.confirmed) return false;
    if (out != nullptr)
    {
        MemoryManager::Free(*out);
        *out = ZVStrDup(Typed(answer.value).c_str());
    }
    return true;
}

bool Question_Show(const char* caption, const char* text)
{
    Prepare();
    HostDialogRequest request;
    request.kind = HOSTDIALOG_QUESTION;
    request.caption = Text(caption);
    request.text = Text(text);
    const bool yes = Ask(request).confirmed;
    RunnerConsole.Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

int32_t AsyncDialog_Start(DialogType type, const char* first, const char* second, const char* third)
{
    Prepare();
    auto* dialog = new DIALOG_REQ_CONTEXT(type, first, second, third, CompletionOf(type));
    dialog->m_pNextDialog = DialogQueue;
    DialogQueue = dialog;
    if (dialog->m_pNextDialog == nullptr) DialogQueue_ShowNext();
    return dialog->m_ID;
}

void DialogQueue_ShowNext()
{
    DIALOG_REQ_CONTEXT* dialog = Oldest();
    // A played-back run shows none: each is answered from the recording.
    if (dialog == nullptr || dialog->m_pSession != nullptr || Replay_PlaysDialogs()) return;
    dialog->m_pSession = HostDialog_Start(RequestOf(dialog));
}

void AsyncDialog_Complete(int32_t id, int32_t value, const char* text, int32_t length)
{
    DIALOG_REQ_CONTEXT* dialog = FindDialog(id);
    if (dialog == nullptr) return;
    SetData(dialog, text, length);
    dialog->m_HttpStatus = value;
    dialog->m_Status = ASYNC_STATUS_FINISHED;
}

void AsyncDialog_LoginComplete(int32_t id, int32_t userLength, const char* text, int32_t length)
{
    DIALOG_REQ_CONTEXT* dialog = FindDialog(id);
    if (dialog == nullptr) return;
    SetData(dialog, text, length);
    dialog->m_HttpStatus = userLength > 0 ? userLength + 1 : 0;
    dialog->m_ReceivedSize = userLength;
    dialog->m_Status = ASYNC_STATUS_FINISHED;
}
