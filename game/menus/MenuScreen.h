// What the menu controller, its screens and their callbacks share: leaving a window, and the skeleton of a
// screen's Create event.
#pragma once

#include "game/Game.h"
#include "game/drawing/LanguageText.h"

#include <cmath>
#include <string>

// The slot records live at global scope, and so do these helpers.

// The web pages the menus open, and the developer's handle on the social network.
constexpr const char* kFeedbackFormAddress = "https://skarnhold.example/feedback";
constexpr const char* kSocialPageAddress = "https://social.example/@skarnhold";
constexpr const char* kBlogAddress = "https://skarnhold.example/blog";
constexpr const char* kSocialHandle = "@skarnhold";

// A window stops taking input, slides out and, when the slide ends, takes its screen with it.
inline void MenuDismissWindow(CInstance* self, CInstance* other, const Game::Value& window)
{
    using namespace Game;
    CallScript(Script::scr_gui_lock_window, self, other, {window});
    CallScript(Script::scr_gui_close_window, self, other, {window});
    const Value screen = GetOn(window, VAR(my_parent));
    CallScript(Script::TweenOnFinishAdd, self, other,
               {GetOn(window, VAR(tween_move_y)), screen, Script::scr_instance_destroy, screen});
}

// A callback's widget dismisses its own window.
inline void MenuDismiss(CInstance* self, CInstance* other)
{
    MenuDismissWindow(self, other, Game::Get(self, VAR(my_parent)));
}

// The first lines of a screen's Create: unlocked, with its window in my_window.
inline Game::Value MenuCreateWindow(CInstance* self, CInstance* other, double width, double height,
                                    const Game::Value& title, const char* style)
{
    using namespace Game;
    Set(self, VAR(is_locked), 0);
    const Value window = CallScript(Script::scr_gui_create_window, self, other,
                                    {-1, -1, width, height, title, "FONT_DEFAULT_LARGE", style});
    Set(self, VAR(my_window), window);
    return window;
}

// The window's keyboard and gamepad navigator (run with the window as self).
inline void MenuAddNavigator(CInstance* window, CInstance* other)
{
    using namespace Game;
    const Value input = Call(BUILTIN(instance_create), window, other, {0, 0, Object::obj_gui_button_input});
    Set(window, VAR(my_array_input), input);
    SetOn(input, VAR(my_parent), Get(window, VAR(id)));
}

// A push button of a screen (run with the window as self), kept in my_array at its focus number; the
// neighbours are given as {up, down, left, right}.
struct MenuButton
{
    double buttonId, column, row;
    Game::Value text;
    double width, height;
    const char* id;
    int32_t callback;
    const char* style = "DEFAULT";
    double up = 0, down = 0, left = 0, right = 0;
};
inline Game::Value MenuAddButton(CInstance* window, CInstance* other, const MenuButton& b)
{
    using namespace Game;
    const Value button =
        CallScript(Script::scr_gui_create_button, window, other,
                   {b.column, b.row, b.buttonId, b.up, b.down, b.left, b.right, b.text, "FONT_DEFAULT_MEDIUM",
                    b.width, b.height, b.id, b.callback, b.style});
    SetAt(window, VAR(my_array), ToIndex(b.buttonId), button);
    return button;
}

// The screen's window slides up from the bottom of the GUI to where its builder put it, in 15 Steps.
inline void MenuSlideIn(CInstance* self, CInstance* other)
{
    using namespace Game;
    const Value window = Get(self, VAR(my_window));
    Set(self, VAR(tween_move_y),
        CallScript(Script::TweenFire, self, other,
                   {window, Script::my_y__, 0, Script::EaseOutCirc, GetGlobal(VAR(GUI_BOTTOM)),
                    GetOn(window, VAR(my_y)), 15}));
}

// The back button of an information screen: the pause menu while the stage is paused, else the main menu.
inline void MenuGoBack(CInstance* self, CInstance* other)
{
    using namespace Game;
    CallScript(Script::scr_gui_goto_menu, self, other,
               {GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5 ? "MENU PAUSE [INI]" : "MENU MAIN [INI]"});
}

// The quit and erase dialogs: a titled window with one line of text and one or two buttons answering to
// the dialogs' callback, the safe answer preselected. Sizes are multiples of the rulers.
struct MenuDialog
{
    double width, height; // of GUI_RULER_LARGE, GUI_RULER_MEDIUM
    int32_t title;
    const char* style;
    int32_t labelText;
    double labelRow, labelWidth; // of GUI_RULER_LARGE
    const char* labelStyle;
    struct Answer
    {
        const char* id; // nullptr: no such button
        int32_t text;
        double row, width; // width of GUI_RULER_LARGE, or -1 to fit the text
    } answers[2];
    double active;
};
inline void MenuBuildDialog(CInstance* self, CInstance* other, const MenuDialog& d)
{
    using namespace Game;
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), medium = GetGlobalReal(VAR(GUI_RULER_MEDIUM));
    const double tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    const Value window =
        MenuCreateWindow(self, other, d.width * large, d.height * medium, LanguageText(d.title), d.style);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             CallScript(Script::scr_gui_create_label, s, o,
                        {0, d.labelRow, LanguageText(d.labelText), "FONT_DEFAULT_MEDIUM", d.labelWidth * large,
                         tiny * 0.6, d.labelStyle, 1, 1, 0});
             MenuAddNavigator(s, o);
             for (int32_t k = 0; k < 2; ++k)
             {
                 const MenuDialog::Answer& a = d.answers[k];
                 if (a.id == nullptr) continue;
                 MenuAddButton(s, o,
                               {double(k + 1), 0, a.row, LanguageText(a.text), a.width < 0 ? -1 : a.width * large,
                                tiny * 0.6, a.id, Script::scr_callback_menu_popup});
             }
             Set(s, VAR(active_button), d.active);
         });
    MenuSlideIn(self, other);
}

// A name of the high-score table as a row shows it: the stored text on one line of a column `width` GUI
// pixels wide in the medium font. A "#" is shown as itself rather than starting a new line, a line break
// stands as a space, and what does not fit the column is left off the end. The table keeps the name as
// stored.
inline Game::Value MenuTableName(CInstance* self, CInstance* other, const Game::Value& name, double width)
{
    using namespace Game;
    const Value given = Call(BUILTIN(string), self, other, {name});
    std::string flat = given.Text() != nullptr ? given.Text() : "";
    for (char& c : flat)
        if (c == '\r' || c == '\n') c = ' ';
    const Value text = flat.c_str();
    const auto shown = [&](double characters)
    {
        const Value part = Call(BUILTIN(string_copy), self, other, {text, 1, characters});
        return Call(BUILTIN(string_replace_all), self, other, {part, "#", "\\#"});
    };
    Call(BUILTIN(draw_set_font), self, other,
         {CallScript(Script::scr_font_scale, self, other, {"FONT_DEFAULT_MEDIUM"})});
    const double room = width / GetGlobalReal(VAR(GUI_SCALE));
    const auto fits = [&](double characters)
    { return !Greater(Call(BUILTIN(string_width), self, other, {shown(characters)}).Real(), room); };
    double low = 0, high = Call(BUILTIN(string_length), self, other, {text}).Real();
    if (fits(high)) return shown(high);
    // The longest start that fits: `low` always fits, `high` never does.
    while (high - low > 1)
    {
        const double middle = std::floor((low + high) / 2);
        (fits(middle) ? low : high) = middle;
    }
    return shown(low);
}
