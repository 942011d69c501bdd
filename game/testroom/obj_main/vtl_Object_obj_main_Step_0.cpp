// The test room's loop: title, then a menu in which 1 or 2 picks the prototype monster of which ten are
// made, then play; and the test keys that work in every state.
#include "game/testroom/TestRoom.h"

using namespace Game;

// Moves the string in OBJ_MAIN_STATE through pairs of [INI] and [EXE] states, with one chain of
// tests for each half. The [INI] chain runs first and the [EXE] chain reads the global again, so a
// state can be entered and acted on in one step. CreateMonsters ends the menu by writing GAMEPLAY
// [INI], and the monsters' own step events wait for GAMEPLAY [EXE]. No branch here leaves GAMEPLAY
// [EXE], so play goes on until the state is set from somewhere else.
static bool InState(const char* state)
{
    return StateIs(GetGlobal(VAR(OBJ_MAIN_STATE)), state);
}

// True just in the step in which the key goes down, so holding a key does not repeat its action.
static bool Pressed(CInstance* self, CInstance* other, int32_t key)
{
    return Call(BUILTIN(keyboard_check_pressed), self, other, {key}).Truth();
}

// Ten of the picked monster, stacked at the centre of the view.
static void CreateMonsters(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(num_monster), 0);
    while (Less(GetReal(self, VAR(num_monster)), 10))
    {
        const float x =
            static_cast<float>(GetAt(self, VAR(view_xview), 0).Real() + GetAt(self, VAR(view_wview), 0).Real() * 0.5);
        const float y =
            static_cast<float>(GetAt(self, VAR(view_yview), 0).Real() + GetAt(self, VAR(view_hview), 0).Real() * 0.5);
        // Each pass overwrites ID_MONSTER, so after the loop it holds the tenth monster.
        SetGlobal(VAR(ID_MONSTER), Call(BUILTIN(instance_create), self, other,
                                        {x, y, static_cast<double>(ToIndex(GetReal(self, VAR(which_monster))))}));
        Set(self, VAR(num_monster), GetReal(self, VAR(num_monster)) + 1);
    }
    SetGlobal(VAR(OBJ_MAIN_STATE), "GAMEPLAY [INI]");
}

GAME_EVENT(vtl_Object_obj_main_Step_0)
{
    trace.Line(1);
    CallScript(Script::scr_fps_update, self, other);
    trace.Line(2);
    if (InState("TITLE [INI]"))
        SetGlobal(VAR(OBJ_MAIN_STATE), "TITLE [EXE]");
    else if (InState("MAIN MENU [INI]"))
    {
        // Here -4 means nothing picked yet; without this reset, coming back to the menu would
        // create the previous pick at once.
        Set(self, VAR(which_monster), -4);
        SetGlobal(VAR(OBJ_MAIN_STATE), "MAIN MENU [EXE]");
    }
    else if (InState("GAMEPLAY [INI]"))
        SetGlobal(VAR(OBJ_MAIN_STATE), "GAMEPLAY [EXE]");
    else if (InState("RESET [INI]"))
        SetGlobal(VAR(OBJ_MAIN_STATE), "RESET [EXE]");
    else if (InState("GAMEOVER [INI]"))
        SetGlobal(VAR(OBJ_MAIN_STATE), "GAMEOVER [EXE]");
    trace.Line(3);
    // TITLE [INI] becomes TITLE [EXE] above and MAIN MENU [INI] here, all in one step; the menu
    // then opens and reads its keys in the next.
    if (InState("TITLE [EXE]"))
        SetGlobal(VAR(OBJ_MAIN_STATE), "MAIN MENU [INI]");
    else if (InState("MAIN MENU [EXE]"))
    {
        if (Pressed(self, other, 49)) Set(self, VAR(which_monster), Object::obj_monster);
        // Tested second, so 2 wins when both keys go down in the same step.
        if (Pressed(self, other, 50)) Set(self, VAR(which_monster), Object::obj_monster_old);
        if (!Equal(GetReal(self, VAR(which_monster)), -4)) CreateMonsters(self, other);
    }
    else if (InState("RESET [EXE]"))
        SetGlobal(VAR(OBJ_MAIN_STATE), "GAMEOVER [INI]");
    else if (InState("GAMEOVER [EXE]"))
        SetGlobal(VAR(OBJ_MAIN_STATE), "TITLE [INI]");
    trace.Line(4);
    CallScript(Script::scr_gui_update_rulers, self, other);
    constexpr int32_t kRight = 39, kSpace = 32, kEscape = 27, kF6 = 117;
    if (Pressed(self, other, kRight)) TestRoomWarning(self, other);
    if (Pressed(self, other, kSpace)) TestRoomAssetShuffle(self, other);
    // With points self at each obj_monster in turn, so each flips its own flag. While it is 0, the
    // monster's step returns before it writes x or counts timer_step.
    if (Pressed(self, other, kEscape))
        With(Object::obj_monster, self, other,
             [&] { Set(self, VAR(is_active), Get(self, VAR(is_active)).Truth() ? 0 : 1); });
    trace.Line(5);
    if (Pressed(self, other, kF6)) Call(BUILTIN(game_restart), self, other);
}
