// The scripted player of "-inputscript": actions queued as window events one frame ahead, so that the
// frame's own message pump delivers them as it would a person's.
#include "Files/IO/IO_InputScript.h"

#include "Files/Graphics_API/Display.h"
#include "Host/Inject/Inject.h"
#include "Host/Win32/SafeFile.h"
#include "Host/Window/Window.h"
#include "Platform/Console.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace
{
// Turns the lines of a script into injected key, text, mouse and quit events. Opening a script
// parses it into a table of actions keyed by frame number and queues those of frame 0 at once;
// each later advance steps the shared frame counter by one and queues that frame's actions. The
// table is only read while it plays, so actions stay in it until the script is closed or another
// is opened. An empty table makes advancing do nothing.
struct Action
{
    enum Kind
    {
        Down,
        Up,
        Text,
        Mouse,
        ButtonDown,
        ButtonUp,
        Quit
    } kind;
    // For a key, a is its code; for a mouse move, a and b are x and y; for a button, a is the
    // button and b and c are x and y.
    int32_t a = 0, b = 0, c = 0;
    std::string text = {};
};

// Actions with equal frames keep their insertion order, so those of one frame run in the order of
// the script's lines.
std::multimap<int64_t, Action> s_Actions;
// The frame whose actions were queued last.
int64_t s_Frame;

void Run(const Action& action)
{
    HWND window = Display_GetMainWindow();
    switch (action.kind)
    {
    case Action::Down: Inject_Key(window, action.a, true); break;
    case Action::Up: Inject_Key(window, action.a, false); break;
    case Action::Text: Inject_Text(window, action.text.c_str()); break;
    case Action::Mouse: Inject_MouseMove(window, action.a, action.b); break;
    case Action::ButtonDown: Inject_MouseButton(window, action.a, true, action.b, action.c); break;
    case Action::ButtonUp: Inject_MouseButton(window, action.a, false, action.b, action.c); break;
    case Action::Quit: Inject_Quit(); break;
    }
}

void Queue(int64_t frame)
{
    auto [from, to] = s_Actions.equal_range(frame);
    for (auto it = from; it != to; ++it)
        Run(it->second);
}

// Frames count from 0; one beyond this is no frame a run reaches, and the actions that follow a frame
// (a press's release two frames on) must stay countable.
constexpr long long kLastFrame = INT32_MAX;

// Adds a line's actions only after its operands have been read and checked, so a rejected line
// leaves nothing behind. Words left over after the operands are ignored, except by "text".
bool Parse(const std::string& line, bool* outOfRange)
{
    std::istringstream in(line);
    long long frame = 0;
    std::string verb;
    if (!(in >> frame >> verb) || frame < 0) return false;
    if (frame > kLastFrame)
    {
        *outOfRange = true;
        return false;
    }
    auto add = [&](int64_t at, Action action) { s_Actions.emplace(at, std::move(action)); };
    if (verb == "down" || verb == "up" || verb == "press")
    {
        std::string name;
        if (!(in >> name)) return false;
        const int32_t key = IO_InputScriptKey(name);
        if (key < 0) return false;
        if (verb != "up") add(frame, {Action::Down, key});
        // "10 press Space" gives a Down at frame 10 and an Up at frame 12.
        if (verb != "down") add(verb == "press" ? frame + 2 : frame, {Action::Up, key});
        return true;
    }
    if (verb == "text")
    {
        std::string rest;
        std::getline(in, rest);
        // Only the one space that separates the verb is dropped; further leading spaces are typed.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (rest.empty()) return false;
        Action action{Action::Text};
        action.text = rest;
        add(frame, action);
        return true;
    }
    if (verb == "mouse")
    {
        int32_t x = 0, y = 0;
        if (!(in >> x >> y)) return false;
        add(frame, {Action::Mouse, x, y});
        return true;
    }
    if (verb == "click")
    {
        int32_t button = 0, x = 0, y = 0;
        if (!(in >> button >> x >> y) || button < 1 || button > 3) return false;
        // The move is added first, so the pointer is at x, y before the button goes down.
        add(frame, {Action::Mouse, x, y});
        add(frame, {Action::ButtonDown, button, x, y});
        add(frame + 2, {Action::ButtonUp, button, x, y});
        return true;
    }
    if (verb == "quit")
    {
        add(frame, {Action::Quit});
        return true;
    }
    return false;
}
} // namespace

// Names are case-sensitive and tried before numbers.
int32_t IO_InputScriptKey(const std::string& name)
{
    static const std::map<std::string, int32_t> kNames = {
        {"Return", VK_RETURN}, {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE},   {"Space", VK_SPACE},
        {"Backspace", VK_BACK}, {"Tab", VK_TAB},     {"Shift", VK_SHIFT},     {"Control", VK_CONTROL},
        {"Alt", VK_MENU},       {"Left", VK_LEFT},   {"Up", VK_UP},           {"Right", VK_RIGHT},
        {"Down", VK_DOWN},      {"Home", VK_HOME},   {"End", VK_END},         {"Delete", VK_DELETE},
    };
    if (auto it = kNames.find(name); it != kNames.end()) return it->second;
    // A single digit means the digit key: "5" gives 53, the code of the character, not key code 5,
    // which has to be written "05".
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    const auto digits = [](const std::string& text)
    { return text.find_first_not_of("0123456789") == std::string::npos; };
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && digits(name.substr(1)))
    {
        const int n = std::atoi(name.c_str() + 1);
        // "F5" gives VK_F1 + 4; "F25" falls through and fails as a number too.
        if (n >= 1 && n <= 24) return VK_F1 + n - 1;
    }
    char* stop = nullptr;
    const long code = std::strtol(name.c_str(), &stop, 10);
    // The whole name must be a number from 1 to 255.
    if (stop != name.c_str() && *stop == 0 && code > 0 && code < 256) return int32_t(code);
    return -1;
}

void IO_InputScriptOpen(const char* file)
{
    IO_InputScriptClose();
    if (file == nullptr || file[0] == 0) return;
    // Read whole and only from a regular file, so that a named pipe there does not hold start-up.
    std::vector<uint8_t> bytes;
    bool notRegular = false;
    if (!Host_ReadWholeFile(file, false, bytes, &notRegular))
    {
        RunnerConsole.Output("Input script: cannot read %s%s\n", file, notRegular ? " (not a regular file)" : "");
        return;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    int32_t number = 0;
    for (std::string line; std::getline(in, line);)
    {
        ++number;
        // A file with CRLF line ends would otherwise pass the '\r' on as typed text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        bool outOfRange = false;
        if (Parse(line.substr(first), &outOfRange)) continue;
        if (outOfRange)
            RunnerConsole.Output("Input script: line %d names a frame beyond %lld: %s\n", number, kLastFrame,
                                 line.c_str());
        else
            RunnerConsole.Output("Input script: line %d is not an action: %s\n", number, line.c_str());
    }
    s_Frame = 0;
    // Frame 0 has no advance before it, so its actions are queued here.
    Queue(0);
}

void IO_InputScriptClose()
{
    // The frame counter may stay as it is: advancing stops at the empty table, and a script that
    // opens resets it.
    s_Actions.clear();
}

void IO_InputScriptAdvance()
{
    if (s_Actions.empty()) return;
    Queue(++s_Frame);
}
