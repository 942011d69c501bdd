// The downloaded ad table and what the two ad panels (the drop-down banner and the end slate on the quit
// screen) and their arrow buttons share: reading rows that may be cut short, the preview downloads, the
// pointer box, the scale tweens, paging and the closing slide.
#pragma once

#include "game/Game.h"

#include <cstring>
#include <string>

// Where the ad list lives. The previews and links come from the list itself.
constexpr const char* kAdListAddress = "https://skarnhold.example/games/http/http_data.txt";
constexpr const char* kAdListFile = "http_data.txt";

// Columns of a row of ARRAY_http_data.
enum AdColumn : int32_t
{
    AD_PLACEMENT = 0,
    AD_LINK = 1,
    AD_PREVIEW = 2,
    AD_FRAMES = 3,
    AD_SPEED = 4,
    AD_REMOVE_BACK = 5,
    AD_SMOOTH = 6,
    AD_TIME = 7,
    AD_FILTER = 8,
    AD_TEXT = 10,
    AD_SPRITE = 11,
    AD_READY = 12,
    AD_COLUMNS = 13,
};

// Rows of the table; 0 while it is not a table (before the list arrives, or a list without ads).
inline int32_t AdRows(CInstance* self, CInstance* other)
{
    using namespace Game;
    return ToIndex(Call(BUILTIN(array_height_2d), self, other, {GetGlobal(VAR(ARRAY_http_data))}).Real());
}

// A cell of the table, or undefined where the row is missing or was cut short by the end of the list.
inline Game::Value AdCell(CInstance* self, CInstance* other, int32_t row, int32_t column)
{
    using namespace Game;
    const Value table = GetGlobal(VAR(ARRAY_http_data));
    if (row < 0 || row >= AdRows(self, other)) return Value();
    if (column >= ToIndex(Call(BUILTIN(array_length_2d), self, other, {table, row}).Real())) return Value();
    return GetGlobalAt(VAR(ARRAY_http_data), row, column);
}
inline std::string AdText(CInstance* self, CInstance* other, int32_t row, int32_t column)
{
    const Game::Value v = AdCell(self, other, row, column);
    return v.Text() != nullptr ? v.Text() : "";
}
inline void SetAdCell(int32_t row, int32_t column, const Game::Value& value)
{
    Game::SetGlobalAt(VAR(ARRAY_http_data), row, column, value);
}

// A complete row (all 13 columns), placed on the end slate or not.
inline bool AdIsComplete(CInstance* self, CInstance* other, int32_t row)
{
    using namespace Game;
    if (row < 0 || row >= AdRows(self, other)) return false;
    return ToIndex(Call(BUILTIN(array_length_2d), self, other, {GetGlobal(VAR(ARRAY_http_data)), row}).Real()) >=
           AD_COLUMNS;
}
inline bool AdIsEnd(CInstance* self, CInstance* other, int32_t row)
{
    return AdText(self, other, row, AD_PLACEMENT) == "end";
}
// The rows a panel shows: its placement, complete, and "0" somewhere in the filter column.
inline bool AdIsShown(CInstance* self, CInstance* other, int32_t row, bool endSlate)
{
    return AdIsComplete(self, other, row) && AdIsEnd(self, other, row) == endSlate &&
           AdText(self, other, row, AD_FILTER).find('0') != std::string::npos;
}
inline bool AdIsReady(CInstance* self, CInstance* other, int32_t row)
{
    return AdCell(self, other, row, AD_READY).Truth();
}

// Addresses from the list are only ever fetched or opened as web addresses: a bare name would reach the
// player's own files.
inline bool IsWebAddress(const std::string& address)
{
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

// Starts the preview download of a row; its sprite index answers the image-loaded event.
inline void AdRequestPreview(CInstance* self, CInstance* other, int32_t row)
{
    using namespace Game;
    const std::string address = AdText(self, other, row, AD_PREVIEW);
    Value sprite = -4;
    if (IsWebAddress(address))
        sprite = Call(BUILTIN(sprite_add), self, other,
                      {address.c_str(), AdCell(self, other, row, AD_FRAMES), AdCell(self, other, row, AD_REMOVE_BACK),
                       AdCell(self, other, row, AD_SMOOTH), 0, 0});
    else
        Call(BUILTIN(show_debug_message), self, other,
             {("ERROR: Can't find http image " + std::to_string(row)).c_str()});
    SetAdCell(row, AD_SPRITE, sprite);
}

// Opens the current ad's link in the browser.
inline void AdOpenLink(CInstance* self, CInstance* other)
{
    using namespace Game;
    const std::string link = AdText(self, other, ToIndex(GetReal(self, VAR(ad_current))), AD_LINK);
    if (IsWebAddress(link))
        Call(BUILTIN(url_open), self, other, {link.c_str()});
    else
        Call(BUILTIN(show_debug_message), self, other, {("ERROR: Not a web address: " + link).c_str()});
}

// The GUI-space pointer against the instance's scaled sprite box, centred on (GUI_LEFT + x, GUI_TOP + y).
// Both tests are strict, so a pointer on an edge neither enters nor leaves.
struct PointerBox
{
    double mx, my, left, right, top, bottom;
    bool Inside() const { return mx > left && mx < right && my > top && my < bottom; }
    bool Outside() const { return mx < left || mx > right || my < top || my > bottom; }
};
inline PointerBox PointerOnSprite(CInstance* self, CInstance* other)
{
    using namespace Game;
    const double cx = GetGlobalReal(VAR(GUI_LEFT)) + GetReal(self, VAR(x));
    const double cy = GetGlobalReal(VAR(GUI_TOP)) + GetReal(self, VAR(y));
    const double hw = GetReal(self, VAR(sprite_width)) * 0.5, hh = GetReal(self, VAR(sprite_height)) * 0.5;
    return {Call(BUILTIN(device_mouse_x_to_gui), self, other, {0}).Real(),
            Call(BUILTIN(device_mouse_y_to_gui), self, other, {0}).Real(),
            cx - hw,
            cx + hw,
            cy - hh,
            cy + hh};
}

// Both scales tweened from where they are to the given size; the horizontal tween's id is returned.
inline Game::Value TweenScales(CInstance* self, CInstance* other, int32_t ease, double to, double steps)
{
    using namespace Game;
    const Value own = Get(self, VAR(id));
    const Value tween = CallScript(Script::TweenFire, self, other,
                                   {own, Script::image_xscale__, 0, ease, Get(self, VAR(image_xscale)), to, steps});
    CallScript(Script::TweenFire, self, other,
               {own, Script::image_yscale__, 0, ease, Get(self, VAR(image_yscale)), to, steps});
    return tween;
}

// The " [INIT]" handler of the state the Step begins in, then the " [STEP]" handler of the state after it.
template <typename Init, typename Steady> void RunStateMachine(CInstance* self, Init init, Steady steady)
{
    using namespace Game;
    auto state = [&] {
        const Value v = Get(self, VAR(FSM_State));
        return std::string(v.Text() != nullptr ? v.Text() : "");
    };
    const std::string first = state();
    if (first.size() >= 7 && first.compare(first.size() - 7, 7, " [INIT]") == 0) init(first);
    const std::string second = state();
    if (second.size() >= 7 && second.compare(second.size() - 7, 7, " [STEP]") == 0) steady(second);
}

// An arrow button of a panel, if it still exists.
inline bool InstanceAlive(CInstance* self, CInstance* other, const Game::Value& id)
{
    using namespace Game;
    return id.Real() >= 0 && Call(BUILTIN(instance_exists), self, other, {id}).Truth();
}
inline void DestroyInstance(CInstance* self, CInstance* other, const Game::Value& id)
{
    using namespace Game;
    if (!InstanceAlive(self, other, id)) return;
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(id.Real()), s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
}

// The left and right inputs act as clicks on the arrow buttons.
inline void AdArrowInputs(CInstance* self, CInstance* other)
{
    using namespace Game;
    if (GetGlobal(VAR(INPUT_LEFT_PRESSED)).Truth())
    {
        const Value left = Get(self, VAR(id_button_left));
        if (InstanceAlive(self, other, left)) SetOn(left, VAR(FSM_State), "CLICK [INIT]");
    }
    if (GetGlobal(VAR(INPUT_RIGHT_PRESSED)).Truth())
    {
        const Value right = Get(self, VAR(id_button_right));
        if (InstanceAlive(self, other, right)) SetOn(right, VAR(FSM_State), "CLICK [INIT]");
    }
}

// Escape, pad face buttons 2 and 4, the down input, or a left click below the preview.
inline bool AdDismissPressed(CInstance* self, CInstance* other)
{
    using namespace Game;
    if (Call(BUILTIN(keyboard_check_pressed), self, other, {27}).Truth()) return true;
    for (int32_t button : {32770, 32772})
        if (Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, button}).Truth()) return true;
    if (GetGlobal(VAR(INPUT_DOWN_PRESSED)).Truth()) return true;
    const double below = GetReal(self, VAR(bbox_bottom)) + GetGlobalReal(VAR(RULER_TINY)) * 0.1;
    return GetReal(self, VAR(mouse_y)) > below && Call(BUILTIN(mouse_check_button_pressed), self, other, {1}).Truth();
}

// Enter, Space, pad face buttons 1 and 3.
inline bool AdConfirmPressed(CInstance* self, CInstance* other)
{
    using namespace Game;
    for (int32_t key : {13, 32})
        if (Call(BUILTIN(keyboard_check_pressed), self, other, {key}).Truth()) return true;
    for (int32_t button : {32769, 32771})
        if (Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, button}).Truth()) return true;
    return false;
}

// The panel's buttons go, it slides up by a ruler and is destroyed with its tween when the slide ends.
inline void AdClose(CInstance* self, CInstance* other)
{
    using namespace Game;
    DestroyInstance(self, other, Get(self, VAR(id_button_left)));
    DestroyInstance(self, other, Get(self, VAR(id_button_right)));
    const double y = GetReal(self, VAR(y));
    const Value tween =
        CallScript(Script::TweenFire, self, other,
                   {Get(self, VAR(id)), Script::y__, 0, Script::EaseInBack, y, y - GetGlobalReal(VAR(RULER_TINY)), 15});
    Set(self, VAR(tween_y_destroy), tween);
    CallScript(Script::TweenDestroyWhenDone, self, other, {tween, 1, 1});
    Set(self, VAR(FSM_State), "DESTROY");
}

// Pages to the next (+1) or previous (-1) row whose placement is (or, for the banner, is not) "end", under
// the shared loop budget, and lays the panel out again. A row cut short by the end of the list is stepped
// over like a row of the other placement.
inline void AdPage(CInstance* self, CInstance* other, int32_t direction, bool endSlate)
{
    using namespace Game;
    const int32_t rows = AdRows(self, other);
    int32_t current = ToIndex(GetReal(self, VAR(ad_current)));
    SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
    if (rows > 0)
    {
        do
        {
            SetGlobal(VAR(DO_EXIT), GetGlobalReal(VAR(DO_EXIT)) - 0.01);
            current += direction;
            if (current >= rows) current = 0;
            if (current < 0) current = rows - 1;
        } while ((!AdIsComplete(self, other, current) || AdIsEnd(self, other, current) != endSlate) &&
                 Greater(GetGlobalReal(VAR(DO_EXIT)), 0));
    }
    Set(self, VAR(ad_current), current);
    CallScript(Script::scr_do_debug, self, other, {"couldn't find the next ad"});
    Set(self, VAR(FSM_State), "CREATE [INIT]");
}

// The first lines of both panels' Create: colours, counters, the wrap width, no buttons yet.
inline void AdPanelInit(CInstance* self, CInstance* other, const char* loadingMessage)
{
    using namespace Game;
    (void)other;
    Set(self, VAR(FSM_State), "NONE");
    Set(self, VAR(color_backing), 0);
    Set(self, VAR(color_bg), 0x40A0FF);
    Set(self, VAR(color_outline), 0x00FFFF);
    Set(self, VAR(ad_current), -1);
    Set(self, VAR(ad_count), 0);
    Set(self, VAR(timer_can_input), 10);
    Set(self, VAR(ad_text_width), GetGlobalReal(VAR(GUI_WIDTH)) * 0.85);
    Set(self, VAR(text_y_offset), 0);
    Set(self, VAR(id_button_left), -4);
    Set(self, VAR(id_button_right), -4);
    Set(self, VAR(my_loading_message), loadingMessage);
    Set(self, VAR(x), GetGlobal(VAR(GUI_CENTER_X)));
}

// Counts the panel's rows, starts their preview downloads and measures the first ad's text; a panel
// without rows of its own destroys itself.
inline void AdPanelCollect(CInstance* self, CInstance* other, bool endSlate)
{
    using namespace Game;
    const Value width = Get(self, VAR(ad_text_width));
    for (int32_t row = 0; row < AdRows(self, other); ++row)
    {
        Set(self, VAR(which_http_data), row);
        if (!AdIsShown(self, other, row, endSlate)) continue;
        Set(self, VAR(ad_count), GetReal(self, VAR(ad_count)) + 1);
        if (Equal(GetReal(self, VAR(ad_current)), -1)) Set(self, VAR(ad_current), row);
        AdRequestPreview(self, other, row);
        Call(BUILTIN(draw_set_font), self, other,
             {endSlate ? Value(Font::fnt_default_small_25)
                       : CallScript(Script::scr_font_scale, self, other, {"FONT_DEFAULT_SMALL"})});
        Set(self, VAR(text_y_offset),
            Call(BUILTIN(string_height_ext), self, other,
                 {AdCell(self, other, ToIndex(GetReal(self, VAR(ad_current))), AD_TEXT), -1, width}));
    }
    if (!Greater(GetReal(self, VAR(ad_count)), 0)) Call(BUILTIN(instance_destroy), self, other);
    Set(self, VAR(FSM_State), "CREATE [INIT]");
}

// The layout of the current ad: the preview centred on the instance below the text when it is ready, else
// room for the loading text; the arrow buttons on the first layout; the slide to the new place.
inline void AdLayout(CInstance* self, CInstance* other, bool endSlate)
{
    using namespace Game;
    const int32_t row = ToIndex(GetReal(self, VAR(ad_current)));
    const double guiTop = GetGlobalReal(VAR(GUI_TOP)), tiny = GetGlobalReal(VAR(RULER_TINY));
    if (AdIsReady(self, other, row))
    {
        const Value sprite = AdCell(self, other, row, AD_SPRITE);
        Set(self, VAR(sprite_index), sprite);
        const double w = Call(BUILTIN(sprite_get_width), self, other, {sprite}).Real();
        const double h = Call(BUILTIN(sprite_get_height), self, other, {sprite}).Real();
        Set(self, VAR(my_width), w);
        Set(self, VAR(my_height), h);
        Call(BUILTIN(sprite_set_offset), self, other, {sprite, w * 0.5, h * 0.5});
        Set(self, VAR(y_target), h * 0.55 + guiTop + GetReal(self, VAR(text_y_offset)));
    }
    else
    {
        Set(self, VAR(my_width), 0);
        Set(self, VAR(my_height), 0);
        Call(BUILTIN(draw_set_font), self, other, {Font::fnt_default_large_25});
        const double height =
            Call(BUILTIN(string_height_ext), self, other, {"Loading previews...", -1, Get(self, VAR(ad_text_width))})
                .Real();
        Set(self, VAR(text_y_offset), height);
        Set(self, VAR(y_target), height * 1.5 + guiTop);
    }
    if (!Get(self, VAR(visible)).Truth())
    {
        DestroyInstance(self, other, Get(self, VAR(id_button_left)));
        DestroyInstance(self, other, Get(self, VAR(id_button_right)));
        if (Greater(GetReal(self, VAR(ad_count)), 1))
        {
            const double y = guiTop + tiny * 0.4;
            const Value left = Call(BUILTIN(instance_create), self, other,
                                    {GetGlobalReal(VAR(GUI_LEFT)) + tiny * 0.35, y, Object::obj_online_ads_button});
            const Value right = Call(BUILTIN(instance_create), self, other,
                                     {GetGlobalReal(VAR(GUI_RIGHT)) - tiny * 0.35, y, Object::obj_online_ads_button});
            Set(self, VAR(id_button_left), left);
            Set(self, VAR(id_button_right), right);
            const Value own = Get(self, VAR(id));
            SetOn(left, VAR(my_parent), own);
            SetOn(right, VAR(my_parent), own);
            SetOn(left, VAR(is_facing), -1);
        }
    }
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::y__, 0, Script::EaseOutBack, Get(self, VAR(y)), Get(self, VAR(y_target)),
                15});
    Set(self, VAR(timer_can_input), 25);
    if (!endSlate) Set(self, VAR(timer_visible), AdCell(self, other, row, AD_TIME));
    Set(self, VAR(image_speed), AdCell(self, other, row, AD_SPEED));
    Set(self, VAR(visible), 1);
    Set(self, VAR(FSM_State), "NORMAL [INIT]");
}

// A finished preview download: the row of the panel's placement whose sprite it is becomes ready when a
// picture came; the current ad is laid out again with it.
inline void AdPreviewArrived(CInstance* self, CInstance* other, bool endSlate)
{
    using namespace Game;
    const Value load = Get(self, VAR(async_load));
    const Value id = Call(BUILTIN(ds_map_find_value), self, other, {load, "id"});
    const Value status = Call(BUILTIN(ds_map_find_value), self, other, {load, "status"});
    for (int32_t row = 0; row < AdRows(self, other); ++row)
    {
        Set(self, VAR(which_http_data), row);
        if (!AdIsComplete(self, other, row) || AdIsEnd(self, other, row) != endSlate || AdIsReady(self, other, row))
            continue;
        if (!Equal(AdCell(self, other, row, AD_SPRITE).Real(), id.Real())) continue;
        // An answer that is no picture (an error page, a text, broken image data) leaves the sprite without
        // frames: that preview has not arrived.
        const bool picture = !Less(status.Real(), 0) &&
                             Greater(Call(BUILTIN(sprite_get_number), self, other, {id}).Real(), 0);
        if (picture)
        {
            Call(BUILTIN(show_debug_message), self, other,
                 {("SUCCESS: Found http image " + std::to_string(row)).c_str()});
            // A panel sliding away after its close takes no more previews: laid out again it would drop back
            // in and take the keys, and without a layout it would draw a preview it never placed.
            if (StateIs(self, VAR(FSM_State), "DESTROY")) continue;
            SetAdCell(row, AD_READY, 1);
            if (Equal(GetReal(self, VAR(ad_current)), row)) Set(self, VAR(FSM_State), "CREATE [INIT]");
        }
        else
            Call(BUILTIN(show_debug_message), self, other,
                 {("ERROR: Can't find http image " + std::to_string(row)).c_str()});
    }
}

// The entry states both panels share; after a click the banner waits for the window focus and the slate is
// back under the pointer at once.
inline void AdEnterState(CInstance* self, CInstance* other, const std::string& state, bool endSlate)
{
    using namespace Game;
    if (state == "CREATE [INIT]")
        AdLayout(self, other, endSlate);
    else if (state == "NORMAL [INIT]")
    {
        TweenScales(self, other, Script::EaseOutBack, 1, 15);
        Set(self, VAR(FSM_State), "NORMAL [STEP]");
    }
    else if (state == "HOVER [INIT]")
    {
        TweenScales(self, other, Script::EaseOutElastic, 1.05, 25);
        Set(self, VAR(FSM_State), "HOVER [STEP]");
    }
    else if (state == "CLICK [INIT]")
    {
        TweenScales(self, other, Script::EaseOutElastic, 1.05, 25);
        AdOpenLink(self, other);
        if (!endSlate) Set(self, VAR(timer_click), 100);
        Set(self, VAR(FSM_State), endSlate ? "HOVER [STEP]" : "CLICK [STEP]");
    }
    else if (state == "INCREASE [INIT]")
        AdPage(self, other, 1, endSlate);
    else if (state == "DECREASE [INIT]")
        AdPage(self, other, -1, endSlate);
}

// The pointer on the preview: entering starts the hover, leaving ends it, and a press while hovering clicks
// (also on the Step the pointer leaves).
inline void AdPointerState(CInstance* self, CInstance* other, const std::string& state)
{
    using namespace Game;
    if (state == "NORMAL [STEP]")
    {
        if (PointerOnSprite(self, other).Inside()) Set(self, VAR(FSM_State), "HOVER [INIT]");
    }
    else if (state == "HOVER [STEP]")
    {
        if (PointerOnSprite(self, other).Outside()) Set(self, VAR(FSM_State), "NORMAL [INIT]");
        if (Call(BUILTIN(mouse_check_button_pressed), self, other, {1}).Truth())
            Set(self, VAR(FSM_State), "CLICK [INIT]");
    }
}

inline bool AdStateHas(CInstance* self, const char* part)
{
    const Game::Value state = Game::Get(self, VAR(FSM_State));
    return state.Text() != nullptr && std::strstr(state.Text(), part) != nullptr;
}

// Both panels' inputs after the arrows and the dismiss test: the confirm keys open the link once the preview
// is ready and the panel has settled for a while after its last layout.
inline void AdConfirmInputs(CInstance* self, CInstance* other)
{
    using namespace Game;
    if (AdStateHas(self, "DESTROY") || !AdIsReady(self, other, ToIndex(GetReal(self, VAR(ad_current))))) return;
    const double wait = GetReal(self, VAR(timer_can_input));
    if (wait > 0.5)
        Set(self, VAR(timer_can_input), wait - 1);
    else if (AdConfirmPressed(self, other))
        Set(self, VAR(FSM_State), "CLICK [INIT]");
}
