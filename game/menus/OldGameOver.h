// What the two earlier game-over screens share: copies of the local high-score table, its rewrite from the
// copies, the rows of names and values, and the typing of the new entry's name.
#pragma once

#include "game/menus/MenuScreen.h"

#include <string>

constexpr const char* kEnterYourName = "< ENTER YOUR NAME >";

// The table's ten places into the screen's name and value arrays, place p at index p - 1 + first.
inline void OldCopyTable(CInstance* self, CInstance* other, int32_t first)
{
    using namespace Game;
    for (int32_t place = 1; place <= 10; ++place)
    {
        SetAt(self, VAR(array_highscore_name), place - 1 + first, Call(BUILTIN(highscore_name), self, other, {place}));
        SetAt(self, VAR(array_highscore_value), place - 1 + first,
              Call(BUILTIN(highscore_value), self, other, {place}));
    }
}

// The table rebuilt from the copies, in their order.
inline void OldRewriteTable(CInstance* self, CInstance* other, int32_t first)
{
    using namespace Game;
    Call(BUILTIN(highscore_clear), self, other);
    for (int32_t index = first; index < first + 10; ++index)
        Call(BUILTIN(highscore_add), self, other,
             {GetAt(self, VAR(array_highscore_name), index), GetAt(self, VAR(array_highscore_value), index)});
}

// One row of the table (run with the window as self): "n) ", the name label (returned), the value.
struct OldTableRow
{
    int32_t place;
    double y, nameWidth; // nameWidth of GUI_RULER_LARGE
    const char* nameStyle;
    double nameBackground;
    Game::Value value;
};
inline Game::Value OldAddTableRow(CInstance* window, CInstance* other, const OldTableRow& r)
{
    using namespace Game;
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    auto label =
        [&](double column, const Value& text, double width, const char* style, int32_t align, double background)
    {
        return CallScript(Script::scr_gui_create_label, window, other,
                          {column, r.y, text, "FONT_DEFAULT_MEDIUM", width, tiny * 0.5, style, align, 0, background});
    };
    label(-5.7, (std::to_string(r.place) + ") ").c_str(), large * 0.95, "DEFAULT", 2, 0);
    const Value name = label(-5.1, Call(BUILTIN(highscore_name), window, other, {r.place}), large * r.nameWidth,
                             r.nameStyle, 0, r.nameBackground);
    label(6.75, r.value, large * 0.95, "DEFAULT", 2, 0);
    return name;
}

// The typed name: no "#", no wider than the given share of GUI_RULER_LARGE, the placeholder while nothing is
// typed; it is kept in highscore_current_name and shown on the name label. A "#" is dropped however it came,
// also as the repeat of a held key, which types without a new press; text that arrives several characters
// in one Step (an input method) is cut to the column at once, so that a name confirmed in that Step keeps to
// its row.
inline void OldTypeName(CInstance* self, CInstance* other, double widthShare, const Game::Value& label)
{
    using namespace Game;
    Set(self, VAR(keyboard_string),
        Call(BUILTIN(string_replace_all), self, other, {Get(self, VAR(keyboard_string)), "#", ""}));
    const double room = GetGlobalReal(VAR(GUI_RULER_LARGE)) * widthShare;
    for (Value typed = Get(self, VAR(keyboard_string)); Call(BUILTIN(string_width), self, other, {typed}).Real() > room;
         typed = Get(self, VAR(keyboard_string)))
    {
        const double length = Call(BUILTIN(string_length), self, other, {typed}).Real();
        if (!(length > 0)) break;
        Set(self, VAR(keyboard_string), Call(BUILTIN(string_copy), self, other, {typed, 1, length - 1}));
    }
    Value name = Get(self, VAR(keyboard_string));
    if (name.Text() == nullptr || name.Text()[0] == '\0') name = kEnterYourName;
    Set(self, VAR(highscore_current_name), name);
    if (label.Real() >= 0) SetOn(label, VAR(my_text), name);
}
