// The menu controller's state machine: an entry state creates its screen, the mode follows the pause, and in
// a menu the back keys (Escape, the pad's second and fourth face buttons) close the screen and ask for the
// menu one level up. Returning to the game fades the dimming out before the controller goes.
#include "game/menus/MenuScreen.h"

using namespace Game;

namespace
{
// Runs the menus from one text state, fsm_state, in three stages per step: an entry state creates
// its screen, a living screen turns the state into the idle or the paused mode, and that mode
// listens for the back keys. Two tables drive it, one from entry state to screen object and one
// from screen object to the state one level up. A back key writes a new entry state, which the
// next step picks up. There are two levels of my_window: the controller's names the screen object,
// and the screen's names the window in it.
struct MenuEntry
{
    const char* state;
    int32_t screen; // -1: none
};

// One way back: idle is the next state outside a pause and pause the one during it. The two flags
// ask for extra work when a graphics scale is being given up.
struct BackStep
{
    int32_t screen;
    const char* idle;  // nullptr: no new state
    const char* pause;
    bool restoreScale, changeRooms;
};

// Finds the row for a screen's object index, or nullptr if it has none. The table is static, so
// the returned pointer stays valid after the call. During a pause the settings pages go straight
// to the pause menu: graphics leads to options when idle but to "MENU PAUSE [INI]" when paused.
const BackStep* BackStepOf(double screen)
{
    static const BackStep steps[] = {
        {Object::obj_gui_menu_main, "MENU QUIT GAME [INI]", nullptr, false, false},
        {Object::obj_gui_menu_options, "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_graphics, "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_graphics_scale, "MENU GRAPHICS [INI]", "MENU PAUSE [INI]", true, false},
        {Object::obj_gui_menu_graphics_confirm, "MENU GRAPHICS [INI]", "MENU PAUSE [INI]", true, true},
        {Object::obj_gui_menu_audio, "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_controls, "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_quit_game, "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_quit_game_pause, nullptr, "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_erase_data, "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_data_is_erased, "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_high_scores, "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_credits, "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_achievements, "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_achievements_page2, "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_achievements_page3, "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_stats, "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_stage_select, "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {Object::obj_gui_menu_pause, nullptr, "MENU BACK TO GAME [INI]", false, false}};
    for (const BackStep& step : steps)
        if (Equal(step.screen, screen)) return &step;
    return nullptr;
}
} // namespace

// Starts from the present opacity rather than a fixed one, so a fade that begins while another is
// unfinished does not jump.
static void FadeShadow(CInstance* self, CInstance* other, int32_t ease, double destination)
{
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::GUI_SHADOW_ALPHA__, 0, ease, GetGlobal(VAR(GUI_SHADOW_ALPHA)),
                destination, 10});
}

// Handles at most one entry state per step and returns. Each state has to be left again, or its
// screen would be created anew on every step: some branches below do that themselves, and for the
// other screens the step event replaces the state as soon as the screen exists.
static void EntryPart(CInstance* self, CInstance* other)
{
    static const MenuEntry entries[] = {
        {"SPAWN [INI]", -1},
        {"MENU MAIN [INI]", Object::obj_gui_menu_main},
        {"MENU ACHIEVEMENTS [INI]", Object::obj_gui_menu_achievements},
        {"MENU ACHIEVEMENTS PAGE 2 [INI]", Object::obj_gui_menu_achievements_page2},
        {"MENU ACHIEVEMENTS PAGE 3 [INI]", Object::obj_gui_menu_achievements_page3},
        {"MENU STATS [INI]", Object::obj_gui_menu_stats},
        {"MENU HIGH SCORES [INI]", Object::obj_gui_menu_high_scores},
        {"MENU HIGH SCORES PAUSE [INI]", Object::obj_gui_menu_high_scores},
        {"MENU OPTIONS [INI]", Object::obj_gui_menu_options},
        {"MENU GRAPHICS [INI]", Object::obj_gui_menu_graphics},
        {"MENU GRAPHICS SCALE [INI]", Object::obj_gui_menu_graphics_scale},
        {"MENU GRAPHICS CONFIRM [INI]", Object::obj_gui_menu_graphics_confirm},
        {"MENU AUDIO [INI]", Object::obj_gui_menu_audio},
        {"MENU CONTROLS [INI]", Object::obj_gui_menu_controls},
        {"MENU CREDITS [INI]", Object::obj_gui_menu_credits},
        {"MENU QUIT GAME [INI]", Object::obj_gui_menu_quit_game},
        {"MENU ERASE DATA [INI]", Object::obj_gui_menu_erase_data},
        {"MENU DATA IS ERASED [INI]", Object::obj_gui_menu_data_is_erased},
        {"MENU STAGE SELECT [INI]", Object::obj_gui_menu_stage_select},
        {"MENU PAUSE [INI]", Object::obj_gui_menu_pause},
        {"MENU QUIT GAME PAUSE [INI]", Object::obj_gui_menu_quit_game_pause},
        {"MENU BACK TO GAME [INI]", -1},
        {"DIE [INI]", -1}};
    // A copy taken before the loop, so a state written by a branch is not acted on until the next
    // step: SPAWN only names the main menu, and the step after creates it.
    const Value state = Get(self, VAR(fsm_state));
    for (const MenuEntry& entry : entries)
    {
        if (!StateIs(state, entry.state)) continue;
        // instance_create runs the screen's Create event before it returns, so the screen's window
        // is already built when my_window is set.
        if (entry.screen >= 0)
            Set(self, VAR(my_window), Call(BUILTIN(instance_create), self, other, {0, 0, entry.screen}));
        if (StateIs(state, "SPAWN [INI]"))
            Set(self, VAR(fsm_state), "MENU MAIN [INI]");
        else if (StateIs(state, "MENU MAIN [INI]") || StateIs(state, "MENU PAUSE [INI]"))
        {
            FadeShadow(self, other, Script::EaseOutSine, 0.8);
            Set(self, VAR(fsm_state), "");
        }
        else if (StateIs(state, "MENU BACK TO GAME [INI]"))
        {
            // The game is told to resume at once, while the controller stays to fade the dimming
            // out.
            Set(self, VAR(fsm_state), "DIE [INI]");
            SetGlobal(VAR(FSM_GAME), "UNPAUSE [INI]");
        }
        else if (StateIs(state, "DIE [INI]"))
        {
            FadeShadow(self, other, Script::EaseInSine, 0);
            // Matches the 10 given to the fade. The countdown already begins in this step, 10 to
            // 9, reaches 0 nine steps later, and the step after that destroys the controller.
            Set(self, VAR(timer_die), 10);
            Set(self, VAR(fsm_state), "DIE [EXE]");
        }
        return;
    }
}

// The back keys close the current screen and name the menu one level up.
static void MenuPart(CInstance* self, CInstance* other, bool paused)
{
    // Reset on each step, so one key press leads to one step back.
    Set(self, VAR(switch_menus), 0);
    // While the drop-down exists the back keys are not looked at.
    const bool dropDown = Call(BUILTIN(instance_exists), self, other, {Object::obj_online_ads_dropDown}).Truth();
    if (!dropDown && (Call(BUILTIN(keyboard_check_pressed), self, other, {27}).Truth() ||
                      Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, 32770}).Truth() ||
                      Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, 32772}).Truth()))
    {
        Set(self, VAR(switch_menus), 1);
        const Value shown = Get(self, VAR(my_window));
        // The controls screen waiting for a key keeps the back keys for itself.
        if (Equal(GetOn(shown, VAR(object_index)).Real(), Object::obj_gui_menu_controls) &&
            !GetOn(GetOn(GetOn(shown, VAR(my_window)), VAR(my_array_input)), VAR(can_be_used)).Truth())
            Set(self, VAR(switch_menus), 0);
    }
    if (!(GetReal(self, VAR(switch_menus)) > 0.5)) return;
    const Value screen = Get(self, VAR(my_window));
    // A screen already gone leaves nothing to close and nowhere to go back from.
    if (!screen.IsNumber() || !Call(BUILTIN(instance_exists), self, other, {screen}).Truth()) return;
    const Value window = GetOn(screen, VAR(my_window));
    const bool windowLives = Call(BUILTIN(instance_exists), self, other, {window}).Truth();
    // A window already locked is leaving: an answer of its own dismissed it (the quit dialog hands over to the
    // ad screen without naming a menu), and there is no level up from it any more.
    if (windowLives && GetOn(window, VAR(is_locked)).Truth()) return;
    // If the screen lives on without its window there is nothing to dismiss, but the way back
    // below is still followed.
    if (windowLives)
    {
        const Value sound = CallScript(Script::scr_audio_play, self, other, {Sound::sfx_catapult});
        // The sound's id is stored on the window before the dismissal, while the window is known
        // to exist.
        SetOn(window, VAR(id_sfx_menu), sound);
        Call(BUILTIN(audio_sound_pitch), self, other, {sound, 2});
        Call(BUILTIN(audio_sound_gain), self, other, {sound, 0.05, 0});
        MenuDismissWindow(self, other, window);
    }
    const BackStep* step = BackStepOf(GetOn(screen, VAR(object_index)).Real());
    if (step == nullptr) return;
    // A null target ends here, before the flags are looked at: the main menu has none during a
    // pause, and the pause menu none outside one.
    const char* next = paused ? step->pause : step->idle;
    if (next == nullptr) return;
    CInstance* s = self;
    CInstance* o = other;
    // Written after this step's entry stage and mode change, so the new state survives until the
    // next step, where the entry stage reads it first.
    With(Object::obj_main_engine, s, o, [&] { SetOn(Get(s, VAR(id_gui_menus)), VAR(fsm_state), next); });
    // Backing out of either scale dialog puts the previous scale back. It has to be restored
    // before the room change is requested, which only the confirm dialog needs.
    if (step->restoreScale) SetGlobal(VAR(OPTION_GRAPHICS_SCALE), GetGlobal(VAR(OPTION_GRAPHICS_SCALE_LAST)));
    if (step->changeRooms) SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
}

// The order matters: the entry stage must see a state before the mode overwrites it. For example,
// "MENU OPTIONS [INI]" creates the options screen, then becomes "MENU IDLE [EXE]" here, and the
// back keys already work in the same step.
GAME_EVENT(vtl_Object_obj_gui_menus_Step_0)
{
    trace.Line(1);
    EntryPart(self, other);
    trace.Line(2);
    // No screen is named before the first entry state has made one.
    const Value screen = Get(self, VAR(my_window));
    if (screen.IsNumber() && Call(BUILTIN(instance_exists), self, other, {screen}).Truth())
    {
        const Value state = Get(self, VAR(fsm_state));
        // A state containing DIE is kept even though a screen may still exist; overwriting it
        // would cancel the departure and leave the controller running.
        if (Call(BUILTIN(string_pos), self, other, {"DIE", state}).Real() == 0)
            Set(self, VAR(fsm_state), GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5 ? "MENU PAUSE [EXE]" : "MENU IDLE [EXE]");
    }
    trace.Line(3);
    // Read afresh, because both the entry stage and the mode change may have replaced the state in
    // this step.
    const Value state = Get(self, VAR(fsm_state));
    if (StateIs(state, "MENU IDLE [EXE]") || StateIs(state, "MENU PAUSE [EXE]"))
        MenuPart(self, other, StateIs(state, "MENU PAUSE [EXE]"));
    else if (StateIs(state, "DIE [EXE]"))
    {
        if (GetReal(self, VAR(timer_die)) > 0)
            Set(self, VAR(timer_die), GetReal(self, VAR(timer_die)) - 1);
        else
            Call(BUILTIN(instance_destroy), self, other);
    }
}
