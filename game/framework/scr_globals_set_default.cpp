// The defaults of the game's general globals, in a fixed order: later rows copy or derive from earlier ones,
// and the language, achievement, settings, save-data and audio set-ups run at their places in the order.
#include "game/Game.h"

using namespace Game;

// Fills the start-up values section by section and calls five set-up scripts in the middle.
// Derived values read their source back from its global, so a row must not move above the one it
// reads. The called scripts run on the same self and other, so what they write to self, such as
// the language texts that scr_lang_init keeps there, lands on the instance that runs this one.
// Rows after those calls overwrite whatever the calls put in the same globals.
GAME_SCRIPT(scr_globals_set_default)
{
    trace.Line(1);
    SetGlobal(VAR(GAME_VERSION_NUMBER), 1);
    SetGlobal(VAR(GAME_VERSION_NUMBER_CHECK), GetGlobal(VAR(GAME_VERSION_NUMBER)));
    SetGlobal(VAR(PAUSE_QUIT), 0);
    SetGlobal(VAR(DEBUG_SHOW_REMINDER), "");
    SetGlobal(VAR(SHOW_HUD), 1);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    SetGlobal(VAR(PAUSE_CONTROLS), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 0);
    SetGlobal(VAR(GAMEPLAY_ENDING), 0);
    SetGlobal(VAR(GAMEPLAY_FIRST_EAT), 2);
    SetGlobal(VAR(STEAM_ACTIVE), 0);
    SetGlobal(VAR(ACHIEVEMENT_CONTINUOUS_COMBO), 1);
    SetGlobal(VAR(DO_EXIT_DEFAULT), 100);
    // scr_do_debug stays silent while this is above 0, so with a start at 100 no loop is reported
    // until the count has been brought down to 0.
    SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
    SetGlobal(VAR(FONT_DEFAULT_SMALL), "");

    trace.Line(2);
    SetGlobal(VAR(RULER_LARGE), 512);
    SetGlobal(VAR(RULER_MEDIUM), 256);
    // Small and tiny follow the large ruler: 512 gives 128 and 76.8. The medium ruler is a number
    // of its own and does not move with it.
    SetGlobal(VAR(RULER_SMALL), GetGlobalReal(VAR(RULER_LARGE)) * 0.25);
    SetGlobal(VAR(RULER_TINY), GetGlobalReal(VAR(RULER_LARGE)) * 0.15);
    SetGlobal(VAR(RULER_PIXEL), 2);
    SetGlobal(VAR(RULER_COLLISION), 20);
    // 76.8 * 0.01 gives 0.768, so a change to the large ruler changes the gravity too.
    SetGlobal(VAR(GAMEPLAY_GRAVITY), GetGlobalReal(VAR(RULER_TINY)) * 0.01);
    SetGlobal(VAR(GUI_RULER_LARGE), 512);
    SetGlobal(VAR(GUI_RULER_MEDIUM), Call(BUILTIN(round), self, other, {256}));
    SetGlobal(VAR(GUI_RULER_SMALL), Call(BUILTIN(round), self, other, {GetGlobalReal(VAR(GUI_RULER_LARGE)) * 0.25}));
    // Rounded, unlike RULER_TINY with the same share: 76.8 becomes 77.
    SetGlobal(VAR(GUI_RULER_TINY), Call(BUILTIN(round), self, other, {GetGlobalReal(VAR(GUI_RULER_LARGE)) * 0.15}));
    SetGlobal(VAR(GUI_RULER_FONT_SHADOW), 1);
    SetGlobal(VAR(GUI_OFFSET_X), 0);
    SetGlobal(VAR(GUI_SHADOW_ALPHA), 0);

    trace.Line(3);
    SetGlobal(VAR(ROOM_TOP), 0);
    SetGlobal(VAR(ROOM_BOTTOM), 0);
    SetGlobal(VAR(ROOM_LEFT), 0);
    SetGlobal(VAR(ROOM_RIGHT), 0);
    SetGlobal(VAR(ROOM_WIDTH), 0);
    SetGlobal(VAR(ROOM_HEIGHT), 0);
    SetGlobal(VAR(ROOM_CENTER_X), 0);
    SetGlobal(VAR(ROOM_CENTER_Y), 0);
    SetGlobal(VAR(ROOM_GROUND), 0);
    SetGlobal(VAR(ID_PLAYER), TARGET_NOONE);
    // scr_stage_update reads its centre from this id as soon as a camera instance exists, so the
    // real id has to be stored here by then.
    SetGlobal(VAR(ID_CAMERA), TARGET_NOONE);
    SetGlobal(VAR(ID_CAMERA_TARGET), TARGET_NOONE);
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT), 60);
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), GetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT)));
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
    SetGlobal(VAR(GAMEPLAY_HIGHEST_COMBO), 0);
    SetGlobal(VAR(GAMEPLAY_NUM_EGGS), 0);
    SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1);
    SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
    SetGlobal(VAR(GAMEPLAY_NUM_SPEED_MOD), 1);
    SetGlobal(VAR(SPEED_MOD), 1);
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), 1);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    SetGlobal(VAR(COMBO_VALUE_LOCKED), 0);
    SetGlobal(VAR(GAMEPLAY_SCORE), 0);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 0);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 0);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_NEW), 0);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE), 0);
    SetGlobal(VAR(BUILDINGS_DESTROYED_GOAL), 100);
    SetGlobal(VAR(BUILDINGS_DESTROYED), 0);

    // The achievement table takes its names from the language texts, so the texts come first.
    trace.Line(4);
    CallScript(Script::scr_lang_init, self, other);
    CallScript(Script::scr_achievements_init, self, other);
    trace.Line(5);
    // No separator goes between the working folder and the file name.
    const Value folder = Get(self, VAR(working_directory));
    // A folder that is not text counts as empty, which leaves the bare file names.
    const std::string base = folder.Text() != nullptr ? folder.Text() : "";
    SetGlobal(VAR(DATA_FILE), (base + "DATA.QLM").c_str());
    SetGlobal(VAR(CONFIG_FILE), (base + "CONFIG.QLM").c_str());
    trace.Line(6);
    // Has to come after scr_lang_init, which writes the system's language to LANG_DATA and would
    // otherwise overwrite a row chosen by the settings.
    CallScript(Script::scr_config_init, self, other);
    CallScript(Script::scr_data_init, self, other);
    CallScript(Script::scr_audio_init, self, other);

    trace.Line(7);
    SetGlobal(VAR(FONT_COLOR_OUTLINE), Call(BUILTIN(make_colour_rgb), self, other, {90, 0, 0}));
    SetGlobal(VAR(ACHIEVEMENT_RAIN), 0);
    SetGlobal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), 0);
    SetGlobal(VAR(GAMEPLAY_FML), 0);
    SetGlobal(VAR(TIMER_SCREAM_MAX), 60);
    SetGlobal(VAR(TIMER_SCREAM), 100);
    SetGlobal(VAR(TIMER_SCREAM_DIE_MAX), 5);
    SetGlobal(VAR(TIMER_SCREAM_DIE), 0);
    SetGlobal(VAR(TIMER_MOO_MAX), 60);
    // Starts full by copying the row above, so a new maximum also moves the start value.
    SetGlobal(VAR(TIMER_MOO), GetGlobal(VAR(TIMER_MOO_MAX)));
    SetGlobal(VAR(TIMER_CHICKEN_MAX), 60);
    SetGlobal(VAR(TIMER_CHICKEN), GetGlobal(VAR(TIMER_CHICKEN_MAX)));
    SetGlobal(VAR(NUM_GALLOPS), 0);
    SetGlobal(VAR(MENU_OPTIONS_LANG), 0);
    return result;
}
