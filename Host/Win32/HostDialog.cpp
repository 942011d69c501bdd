// Dialogs through SDL's message box and zenity child processes. A zenity child is started directly (no
// shell) with its answer read from a pipe; a modeless one is polled without blocking.
#include "Host/Win32/HostDialog.h"

#include "Host/Win32/HostMode.h"
#include "Host/Win32/MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
HostDialogScript s_Script = nullptr;

// The separator of the login form's two answers: a byte nobody types.
constexpr char kFieldSeparator[] = "\x1f";

// Message boxes show line breaks as LF; the runner's texts break lines with CR.
std::string LineBreaks(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r')
        {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
        else
            out += text[i];
    }
    return out;
}

// The input dialog's prompt is read with backslash escapes and an underscore that marks the next letter as the
// access key: both are doubled, so that the prompt shows as written.
std::string PlainPrompt(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\\' || c == '_') out += c;
        out += c;
    }
    return out;
}

// The dialog program refuses a text that is not well-formed UTF-8 and ends at once, so the dialog would never
// be shown and would read as cancelled: a byte that starts no whole character (an engine surrogate among them)
// is shown as U+FFFD, as the conversion to the window system's text does.
std::string WellFormed(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    for (size_t at = 0; at < size;)
    {
        const uint32_t lead = p[at];
        size_t extra = 4; // no lead byte
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead < 0xE0)
            extra = 1;
        else if (lead >= 0xE0 && lead < 0xF0)
            extra = 2;
        else if (lead >= 0xF0 && lead < 0xF5)
            extra = 3;
        bool whole = extra < 4 && size - at > extra;
        uint32_t c = lead & (extra == 1 ? 0x1Fu : extra == 2 ? 0x0Fu : 0x07u);
        for (size_t i = 1; whole && i <= extra; ++i)
        {
            whole = (p[at + i] & 0xC0) == 0x80;
            c = (c << 6) | (p[at + i] & 0x3Fu);
        }
        if (whole && extra == 2 && c >= 0xD800 && c < 0xDC00 && size - at >= 6 && p[at + 3] == 0xED &&
            (p[at + 4] & 0xF0) == 0xB0 && (p[at + 5] & 0xC0) == 0x80)
        {
            // The engine's pair of three-byte surrogates is one character beyond 16 bits.
            const uint32_t low = 0xD000u | ((p[at + 4] & 0x3Fu) << 6) | (p[at + 5] & 0x3Fu);
            const uint32_t joined = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            out += char(0xF0 | (joined >> 18));
            out += char(0x80 | ((joined >> 12) & 0x3F));
            out += char(0x80 | ((joined >> 6) & 0x3F));
            out += char(0x80 | (joined & 0x3F));
            at += 6;
            continue;
        }
        if (whole && extra == 2) whole = c >= 0x800 && (c < 0xD800 || c > 0xDFFF);
        if (whole && extra == 3) whole = c >= 0x10000 && c <= 0x10FFFF;
        if (whole)
        {
            out.append(text, at, extra + 1);
            at += extra + 1;
        }
        else
        {
            out += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return out;
}

// One argument of a started program holds at most 128 KiB; a text is cut, before a character, to what still fits
// once its escapes have doubled and its replacement characters tripled its bytes. A longer one would keep the
// program from starting, and the dialog from showing.
constexpr size_t kTextLimit = 40000;
std::string Cut(const std::string& text, size_t limit = kTextLimit)
{
    if (text.size() <= limit) return text;
    size_t cut = limit;
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

bool FindProgram(const char* name, std::string& path)
{
    const char* pathList = std::getenv("PATH");
    const std::string list = pathList != nullptr ? pathList : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
        {
            path = folder + "/" + name;
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool CanShow()
{
    return !Host_IsHeadless() && Host_HasDisplay();
}

// Without anyone to ask, a message counts as read and everything else as cancelled.
HostDialogAnswer Unanswered(const HostDialogRequest& request)
{
    HostDialogAnswer answer;
    answer.confirmed = request.kind == HOSTDIALOG_MESSAGE;
    return answer;
}

HostDialogAnswer ShowBox(const HostDialogRequest& request)
{
    HostDialogAnswer answer;
    const std::string text = LineBreaks(request.text);
    if (request.kind == HOSTDIALOG_MESSAGE)
    {
        MessageBoxUtf8(text.c_str(), request.caption.c_str(), MB_OK | MB_TOPMOST);
        answer.confirmed = true;
    }
    else
    {
        // A box the display would not show answers its default, Yes: nobody was asked, so it counts as cancelled.
        bool answered = false;
        answer.confirmed =
            MessageBoxUtf8(text.c_str(), request.caption.c_str(), MB_YESNO | MB_TOPMOST, &answered) == IDYES &&
            answered;
    }
    return answer;
}

// A filter's patterns, separated by ";", as the dialog program's, separated by spaces. The game's patterns match
// without regard to case and "*.*" matches every file, one without an extension too; the program's are
// case-sensitive globs, in which a "[" opens a class, parted by spaces: a space within a pattern is a class too.
std::string Patterns(const std::string& patterns)
{
    std::string list;
    size_t start = 0;
    while (start <= patterns.size())
    {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        start = end + 1;
        const size_t first = pattern.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        pattern = pattern.substr(first, pattern.find_last_not_of(' ') - first + 1);
        if (!list.empty()) list += ' ';
        if (pattern == "*.*")
        {
            list += '*';
            continue;
        }
        for (char c : pattern)
        {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                list += std::string("[") + char(c | 0x20) + char(c & ~0x20) + "]";
            else if (c == '[')
                list += "[[]";
            else if (c == ' ')
                list += "[ ]";
            else
                list += c;
        }
    }
    return list;
}

// What is left, less a margin, of what a started program's arguments and environment may hold together (each
// text with its end and its pointer) once they hold the environment and the arguments given.
size_t ArgumentRoom(const std::vector<std::string>& args)
{
    // A quarter of the stack's limit as the system reports it, but no more than the usual 2 MiB: a larger stack
    // does not always raise what the system allows.
    const long limit = sysconf(_SC_ARG_MAX);
    const size_t most = std::min<size_t>(limit > 0 ? size_t(limit) : 131072, 2u << 20);
    size_t used = 16384;
    for (char** entry = environ; *entry != nullptr; ++entry)
        used += std::strlen(*entry) + 1 + sizeof(char*);
    for (const std::string& arg : args)
        used += arg.size() + 1 + sizeof(char*);
    return most > used ? most - used : 0;
}

std::vector<std::string> ZenityArguments(const HostDialogRequest& request)
{
    std::vector<std::string> args = {"zenity", "--title=" + WellFormed(Cut(request.caption))};
    switch (request.kind)
    {
    case HOSTDIALOG_INPUT:
        args.insert(args.end(), {"--entry", "--text=" + WellFormed(PlainPrompt(LineBreaks(Cut(request.text)))),
                                 "--entry-text=" + WellFormed(request.value)});
        break;
    case HOSTDIALOG_MESSAGE:
    case HOSTDIALOG_QUESTION:
        // Without markup the text is shown as it is, escapes and all.
        args.insert(args.end(), {request.kind == HOSTDIALOG_QUESTION ? "--question" : "--info", "--no-markup",
                                 "--text=" + WellFormed(LineBreaks(Cut(request.text)))});
        break;
    case HOSTDIALOG_LOGIN:
        args.insert(args.end(), {"--forms", "--text=Login", "--add-entry=Username", "--add-password=Password",
                                 std::string("--separator=") + kFieldSeparator});
        break;
    default:
    {
        args.push_back("--file-selection");
        if (request.kind == HOSTDIALOG_SAVE_FILE) args.insert(args.end(), {"--save", "--confirm-overwrite"});
        // A folder longer than a path can be is none: the dialog starts in the current one, where the program
        // could not be started with it and the dialog read as cancelled without showing.
        std::string start = request.folder.size() < PATH_MAX ? request.folder : std::string();
        if (!start.empty() && start.back() != '/') start += '/';
        // A file name is taken as the bytes it is: a file of the disk may have any.
        if (!start.empty() || !request.value.empty()) args.push_back("--filename=" + start + request.value);
        // A description and its patterns share one argument: each is cut once well-formed, the patterns before
        // they grow to four bytes a letter, so that together they fit and no pattern's class is cut open. The
        // choices follow one another while the program's arguments have room for them; the rest of a list too
        // long for it is left out, where the program could not be started.
        size_t room = ArgumentRoom(args);
        for (const auto& [description, patterns] : request.filters)
        {
            std::string filter = "--file-filter=" + Cut(WellFormed(description)) + " | " +
                                 Patterns(Cut(WellFormed(patterns), kTextLimit / 4));
            const size_t size = filter.size() + 1 + sizeof(char*);
            if (size > room) break;
            room -= size;
            args.push_back(std::move(filter));
        }
        break;
    }
    }
    return args;
}
} // namespace

struct HostDialogSession
{
    HostDialogRequest request;
    pid_t child = -1;
    int pipe = -1;
    std::string output;
    bool done = false;
    HostDialogAnswer answer;
};

namespace
{
bool StartZenity(HostDialogSession* session)
{
    std::string zenity;
    if (!FindProgram("zenity", zenity)) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::vector<std::string> args = ZenityArguments(session->request);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t child = -1;
    const int failed = posix_spawn(&child, zenity.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed != 0)
    {
        close(fds[0]);
        return false;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    session->child = child;
    session->pipe = fds[0];
    return true;
}

// Reads what the child has written so far; true once its end of the pipe is closed.
bool Drain(HostDialogSession* session)
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = read(session->pipe, buffer, sizeof buffer);
        if (n > 0)
            session->output.append(buffer, size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n == 0;
    }
}

void Finish(HostDialogSession* session, int status)
{
    Drain(session);
    close(session->pipe);
    session->pipe = -1;
    session->child = -1;
    session->done = true;
    // The program ends its answer with one line break; what stands before it is the answer's, a file name's
    // own line break or carriage return too.
    std::string out = session->output;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    HostDialogAnswer& answer = session->answer;
    answer.confirmed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!answer.confirmed) return;
    if (session->request.kind == HOSTDIALOG_LOGIN)
    {
        const size_t cut = out.find(kFieldSeparator[0]);
        answer.value = out.substr(0, cut);
        answer.second = cut == std::string::npos ? std::string() : out.substr(cut + 1);
    }
    else
        answer.value = out;
    // Cancel with an empty answer is still cancel for a file dialog.
    if ((session->request.kind == HOSTDIALOG_OPEN_FILE || session->request.kind == HOSTDIALOG_SAVE_FILE) &&
        answer.value.empty())
        answer.confirmed = false;
}

// True once the child has ended; waits for it when wait is set, reading its answer all the while: a child
// whose answer is longer than the pipe holds ends only once the pipe is read.
bool PollChild(HostDialogSession* session, bool wait)
{
    for (;;)
    {
        // Once the child's end is closed there is nothing more to read, and the wait may block.
        const bool closed = Drain(session);
        int status = 0;
        pid_t ended;
        do
            ended = waitpid(session->child, &status, wait && closed ? 0 : WNOHANG);
        while (ended < 0 && errno == EINTR);
        if (ended == 0)
        {
            if (!wait) return false;
            pollfd readable{session->pipe, POLLIN, 0};
            poll(&readable, 1, 50);
            continue;
        }
        if (ended < 0) status = 1 << 8;
        Finish(session, status);
        return true;
    }
}
} // namespace

void HostDialog_SetScript(HostDialogScript script)
{
    s_Script = script;
}

namespace
{
// A modeless message or question is a window of the dialog program, so that the frames go on while it is
// open; without the program it is the SDL box, which holds the game until it is answered, as a modal one does.
HostDialogSession* Start(const HostDialogRequest& request, bool modeless)
{
    auto* session = new HostDialogSession;
    session->request = request;
    if (s_Script != nullptr) return session;
    if (!CanShow())
    {
        session->answer = Unanswered(request);
        session->done = true;
    }
    else if (request.kind == HOSTDIALOG_MESSAGE || request.kind == HOSTDIALOG_QUESTION)
    {
        if (modeless) StartZenity(session);
    }
    else if (!StartZenity(session))
    {
        session->answer = Unanswered(request);
        session->done = true;
    }
    return session;
}
} // namespace

HostDialogSession* HostDialog_Start(const HostDialogRequest& request)
{
    return Start(request, true);
}

bool HostDialog_Poll(HostDialogSession* session, HostDialogAnswer* answer)
{
    if (session == nullptr) return false;
    if (!session->done)
    {
        if (s_Script != nullptr)
            session->done = s_Script(session->request, &session->answer);
        else if (session->child > 0)
            PollChild(session, false);
        else
        {
            // A message or a question: SDL's box is modal, so it is shown the first time it is looked at.
            session->answer = ShowBox(session->request);
            session->done = true;
        }
    }
    if (session->done && answer != nullptr) *answer = session->answer;
    return session->done;
}

bool HostDialog_Holds(const HostDialogSession* session)
{
    return session != nullptr && !session->done && s_Script == nullptr && session->child <= 0;
}

void HostDialog_Close(HostDialogSession* session)
{
    if (session == nullptr) return;
    if (session->child > 0)
    {
        kill(session->child, SIGTERM);
        // A dialog program that does not end when asked is ended after a second: closing never waits on it.
        bool ended = PollChild(session, false);
        for (int waited = 0; waited < 20 && !ended; ++waited)
        {
            poll(nullptr, 0, 50);
            ended = PollChild(session, false);
        }
        if (!ended)
        {
            kill(session->child, SIGKILL);
            PollChild(session, true);
        }
    }
    // A login's password leaves memory with its dialog.
    for (std::string* text : {&session->request.second, &session->answer.second, &session->output})
    {
        volatile char* p = text->data();
        for (size_t i = 0; i < text->size(); ++i)
            p[i] = 0;
    }
    delete session;
}

HostDialogAnswer HostDialog_Run(const HostDialogRequest& request)
{
    HostDialogSession* session = Start(request, false);
    HostDialogAnswer answer;
    if (s_Script != nullptr)
    {
        // A script that holds a modal dialog open would hang the game: it counts as cancelled.
        if (!s_Script(request, &answer)) answer = Unanswered(request);
    }
    else
    {
        if (session->child > 0) PollChild(session, true);
        HostDialog_Poll(session, &answer);
    }
    HostDialog_Close(session);
    return answer;
}
