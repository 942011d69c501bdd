// The file-name dialogs on the host's dialog layer.
#include "Files/IO/FileDialogs.h"

#include "Files/Graphics_API/Display.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Runtime/LoadSave.h"
#include "Host/Win32/HostDialog.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// Longer than the original's 260 bytes: Linux paths often are.
char s_Result[LOADSAVE_PATH_SIZE];
bool s_FromRecording;
// The default name keeps the original's limit.
constexpr size_t kNameLimit = 259;

std::vector<std::pair<std::string, std::string>> Filters(const char* filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (filter == nullptr) return pairs;
    // Every "|" ends a part and an empty part ends the list, as in the list the dialog is given.
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = filter;; ++p)
    {
        if (*p == '|' || *p == 0)
        {
            if (part.empty()) break;
            parts.push_back(part);
            part.clear();
            if (*p == 0) break;
        }
        else
            part += *p;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

// The text after the first "." that follows the first "|", up to the next separator, without the spaces that
// may stand before it (a file name does not end in them); none for a wildcard extension.
std::string DefaultExtension(const char* filter)
{
    if (filter == nullptr) return std::string();
    const char* bar = std::strchr(filter, '|');
    if (bar == nullptr) return std::string();
    const char* dot = std::strchr(bar + 1, '.');
    if (dot == nullptr) return std::string();
    std::string extension;
    for (const char* p = dot + 1; *p != 0 && *p != '|' && *p != ';'; ++p)
        extension += *p;
    extension.erase(extension.find_last_not_of(' ') + 1);
    if (extension.find_first_of("*?") != std::string::npos) return std::string();
    return extension;
}

// Asks the player: the file-name dialog, and whether to replace a file that the extension added names.
HostDialogAnswer Ask(HostDialogKind kind, const char* filter, const std::string& name, const char* folder,
                     const char* title)
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);

    HostDialogRequest request;
    request.kind = kind;
    request.caption = title != nullptr ? title : (kind == HOSTDIALOG_OPEN_FILE ? "Open" : "Save As");
    request.value = name;
    request.folder = folder != nullptr ? folder : "";
    request.filters = Filters(filter);
    const std::string extension = kind == HOSTDIALOG_SAVE_FILE ? DefaultExtension(filter) : std::string();
    HostDialogAnswer answer;
    for (;;)
    {
        answer = HostDialog_Run(request);
        if (!answer.confirmed || answer.value.empty() || extension.empty()) break;
        const size_t slash = answer.value.find_last_of('/');
        const std::string last = answer.value.substr(slash == std::string::npos ? 0 : slash + 1);
        if (last.find('.') != std::string::npos) break;
        // The dialog asked about replacing the name as typed; the name the file gets is asked about here.
        const std::string typed = answer.value;
        answer.value += "." + extension;
        if (!std::filesystem::exists(answer.value, error)) break;
        HostDialogRequest replace;
        replace.kind = HOSTDIALOG_QUESTION;
        replace.caption = "Confirm Save As";
        replace.text = last + "." + extension + " already exists.\nDo you want to replace it?";
        if (HostDialog_Run(replace).confirmed) break;
        request.folder = slash == std::string::npos ? std::string() : typed.substr(0, slash + 1);
        request.value = last;
    }

    // The dialog may have moved the process's current folder.
    if (!current.empty()) std::filesystem::current_path(current, error);
    return answer;
}

const char* Run(HostDialogKind kind, const char* filter, const char* defaultName, const char* folder, const char* title)
{
    s_Result[0] = 0;
    // Modal, as the message boxes are: a full-screen window would hide it.
    Display_ApplyPendingReset();
    std::string name = defaultName != nullptr ? defaultName : "";
    if (name.size() > kNameLimit)
    {
        // Cut before the character that crosses the limit, never inside it.
        size_t cut = kNameLimit;
        while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    // A played-back run takes the name its recording kept and shows nothing.
    HostDialogAnswer answer;
    int64_t chosen = 0;
    s_FromRecording = Replay_TakeText(REPLAY_DIALOG, &chosen, &answer.value);
    if (!s_FromRecording)
    {
        answer = Ask(kind, filter, name, folder, title);
        Replay_RecordText(REPLAY_DIALOG, answer.confirmed ? 1 : 0, answer.value);
    }
    else
        answer.confirmed = chosen != 0;
    if (!answer.confirmed || answer.value.empty()) return nullptr;
    if (answer.value.size() >= sizeof s_Result) return nullptr;
    std::memcpy(s_Result, answer.value.c_str(), answer.value.size() + 1);
    return s_Result;
}
} // namespace

const char* FileDialog_Open(const char* filter, const char* defaultName, const char* folder, const char* title)
{
    return Run(HOSTDIALOG_OPEN_FILE, filter, defaultName, folder, title);
}

const char* FileDialog_Save(const char* filter, const char* defaultName, const char* folder, const char* title)
{
    return Run(HOSTDIALOG_SAVE_FILE, filter, defaultName, folder, title);
}

bool FileDialog_AnsweredByRecording()
{
    return s_FromRecording;
}
