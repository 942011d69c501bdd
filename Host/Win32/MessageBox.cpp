// Message boxes through SDL, or as lines on standard error when nobody can answer them.
#include "Host/Win32/MessageBox.h"

#include "Host/Win32/HostMode.h"

#include <SDL.h>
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
    SDL_MessageBoxData box = {};
    box.flags = flags;
    box.title = caption;
    box.message = text;
    box.numbuttons = buttons.count;
    box.buttons = data;
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return ToStandardError(text, caption, type);
    if (answered != nullptr) *answered = true;
    // Closing the box without a button gives -1; Windows answers Cancel, or OK for a box without one.
    if (chosen < 0) return buttons.count == 1 ? IDOK : (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    return chosen;
}
