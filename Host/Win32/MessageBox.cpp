// Message boxes through SDL, or as lines on standard error when nobody can answer them.
#include "Host/Win32/MessageBox.h"

#include "Host/Win32/HostMode.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
struct ButtonSet
{
    int count;
    int ids[3];
    const char* labels[3];
};

ButtonSet ButtonsOf(uint32_t type)
{
    switch (type & 0xF)
    {
    case MB_OKCANCEL:
        return {2, {IDOK, IDCANCEL, 0}, {"OK", "Cancel", nullptr}};
    case MB_YESNOCANCEL:
        return {3, {IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}};
    case MB_YESNO:
        return {2, {IDYES, IDNO, 0}, {"Yes", "No", nullptr}};
    default:
        return {1, {IDOK, 0, 0}, {"OK", nullptr, nullptr}};
    }
}

int DefaultIndex(uint32_t type, int count)
{
    int index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    return index < count ? index : 0;
}

// The box lays its text out line by line and does not wrap, and the window system refuses a box wider or taller
// than it can make: such a box never shows, and one that shows may reach past the screen. So its lines are broken
// as a message box breaks them, at the last space that keeps a line within the screen's width or, in a word longer
// than a line, between two characters, and what does not fit the screen's height is left out. The box's font
// takes up to 16 pixels for a character and 28 for a line; a screen of 1024 by 768 is assumed where none is known.
struct BoxLimits
{
    size_t chars = 56;
    size_t lines = 22;
};

BoxLimits LimitsOfScreen()
{
    BoxLimits limits;
    SDL_Rect bounds{};
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(0, &bounds) != 0) return limits;
    limits.chars = std::max<size_t>(limits.chars, size_t(std::max(bounds.w - 128, 0)) / 16);
    limits.lines = std::max<size_t>(limits.lines, size_t(std::max(bounds.h - 140, 0)) / 28);
    return limits;
}

bool Continues(char c)
{
    return (uint8_t(c) & 0xC0) == 0x80;
}

std::string BoxText(const std::string& text, const BoxLimits& limits)
{
    std::string out;
    size_t lines = 0;
    for (size_t start = 0; start <= text.size() && lines < limits.lines;)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // The line's pieces: as many characters as a line holds, up to the last space among them.
        size_t at = start;
        do
        {
            size_t cut = at, chars = 0, space = std::string::npos;
            while (cut < end && chars < limits.chars)
            {
                if (text[cut] == ' ') space = cut;
                ++cut;
                while (cut < end && Continues(text[cut]))
                    ++cut;
                ++chars;
            }
            size_t next = cut;
            if (cut < end && space != std::string::npos && space > at)
            {
                cut = space;
                next = space + 1;
            }
            else if (cut < end && text[cut] == ' ')
                next = cut + 1;
            if (lines > 0) out += '\n';
            out.append(text, at, cut - at);
            ++lines;
            at = next;
        } while (at < end && lines < limits.lines);
        start = end + 1;
    }
    return out;
}

int ToStandardError(const char* text, const char* caption, uint32_t type)
{
    if (caption && caption[0])
        std::fprintf(stderr, "%s: %s\n", caption, text);
    else
        std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    return MessageBox_DefaultAnswer(type);
}
} // namespace

std::string MessageBox_LineBreaks(const char* text)
{
    std::string out;
    for (const char* p = text != nullptr ? text : ""; *p != 0; ++p)
    {
        if (*p != '\r')
            out += *p;
        else
        {
            out += '\n';
            if (p[1] == '\n') ++p;
        }
    }
    return out;
}

int MessageBox_DefaultAnswer(uint32_t type)
{
    ButtonSet buttons = ButtonsOf(type);
    return buttons.ids[DefaultIndex(type, buttons.count)];
}

int MessageBoxUtf8(const char* text, const char* caption, uint32_t type)
{
    return MessageBoxUtf8(text, caption, type, nullptr);
}

int MessageBoxUtf8(const char* text, const char* caption, uint32_t type, bool* answered)
{
    if (answered != nullptr) *answered = false;
    // The runner's texts may end lines in CR alone (a "#" of the game's), where the box would run them into one.
    const std::string lines = MessageBox_LineBreaks(text);
    text = lines.c_str();
    if (!caption) caption = "";
    if (Host_IsHeadless() || !Host_HasDisplay()) return ToStandardError(text, caption, type);

    ButtonSet buttons = ButtonsOf(type);
    int defaultIndex = DefaultIndex(type, buttons.count);
    SDL_MessageBoxButtonData data[3] = {};
    for (int i = 0; i < buttons.count; ++i)
    {
        data[i].buttonid = buttons.ids[i];
        data[i].text = buttons.labels[i];
        if (i == defaultIndex) data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons.ids[i] == IDCANCEL || (buttons.count == 1))
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    const std::string shown = BoxText(lines, LimitsOfScreen());
    SDL_MessageBoxData box = {};
    box.flags = flags;
    box.title = caption;
    box.message = shown.c_str();
    box.numbuttons = buttons.count;
    box.buttons = data;
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return ToStandardError(text, caption, type);
    if (answered != nullptr) *answered = true;
    // Closing the box without a button gives -1; Windows answers Cancel, or OK for a box without one.
    if (chosen < 0) return buttons.count == 1 ? IDOK : (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    return chosen;
}
