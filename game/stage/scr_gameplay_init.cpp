// Builds a fresh stage: resets the clock and the spawn table, lays the ground blocks and their building
// slots, and replaces the scenery, the HUD, the monster, the camera and the lighting of any earlier stage.
// The centre is only moved near the end, so everything placed before that is placed around (0, 0).
#include "game/Game.h"
#include "game/stage/Stage.h"

using namespace Game;

namespace
{
// Zeroes the clock and room globals, then places things in two passes: ground blocks and scenery
// while the centre still reads zero, then the monster and camera once the edges have given the
// final centre. The clock, slot table and ids left here are what the later update and spawn
// scripts work from, so moving a step across the edge calculation shifts whatever it places.
const int32_t kScenery[] = {Object::obj_fg_draw_001, Object::obj_bg_trees_draw_001, Object::obj_bg_trees_draw_002,
                            Object::obj_bg_mountain_draw_001, Object::obj_bg_mountain_draw_002};
const int32_t kReplaced[] = {Object::obj_gui_hud,     Object::obj_player,     Object::obj_camera,
                             Object::obj_lighting,    Object::obj_gui_meters, Object::obj_gui_timer};
} // namespace

GAME_SCRIPT(scr_gameplay_init)
{
    trace.Line(1);
    Set(self, VAR(timer_gameplay_mod_init), 100);
    // With no count-down left and no pause, the first unpaused update moves the clock from 0 to 1,
    // which triggers the opening village.
    Set(self, VAR(timer_gameplay_mod), 0);
    Set(self, VAR(timer_gameplay), 0);
    Set(self, VAR(timer_gameplay_pause), 0);
    trace.Line(2);
    CallScript(Script::scr_gameplay_spawn_init, self, other);
    trace.Line(3);
    for (const VariableSlotRecord* edge : {&VAR(ROOM_TOP), &VAR(ROOM_BOTTOM), &VAR(ROOM_LEFT), &VAR(ROOM_RIGHT),
                                           &VAR(ROOM_WIDTH), &VAR(ROOM_HEIGHT), &VAR(ROOM_CENTER_X),
                                           &VAR(ROOM_CENTER_Y), &VAR(ROOM_GROUND)})
        SetGlobal(*edge, 0);
    trace.Line(4);
    // Dropping the old array first forgets the previous stage's houses; PlaceVillage takes a slot
    // holding 0 as free.
    Set(self, VAR(buildings_array), 0);
    SetAt(self, VAR(buildings_array), 100, 0);
    trace.Line(5);
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    // Runs from -20 to 20 inclusive, so 41 blocks span x -4000 to 4000, 400 past either stage
    // edge. The counter is an instance variable because the With body below reads it through
    // other.
    for (Set(self, VAR(num_blocks), -20); !Greater(GetReal(self, VAR(num_blocks)), 20);
         Set(self, VAR(num_blocks), GetReal(self, VAR(num_blocks)) + 1))
    {
        const Value block = CallScript(
            Script::scr_skeleton_create, self, other,
            {GetReal(self, VAR(num_blocks)) * 200 + GetGlobalReal(VAR(ROOM_CENTER_X)),
             GetGlobalReal(VAR(ROOM_CENTER_Y)) + large, Object::obj_fg_001, "idle_001"});
        // The offset of 50 keeps slots positive: block -20 gets slot 30 and block 20 gets 70.
        // PlaceVillage uses the same offset, so a house and the block under it share a number.
        With(TargetOf(block), self, other,
             [&] { Set(self, VAR(my_slot), GetReal(other, VAR(num_blocks)) + 50); });
    }
    trace.Line(6);
    for (int32_t layer : kScenery)
        CallScript(Script::scr_instance_destroy, self, other, {layer});
    for (int32_t layer : kScenery)
        Call(BUILTIN(instance_create), self, other,
             {GetGlobalReal(VAR(ROOM_CENTER_X)), GetGlobalReal(VAR(ROOM_CENTER_Y)) + 0.99 * large, layer});
    trace.Line(7);
    // Has to come before the vertical centre moves, as the ground must match the height the
    // scenery was just given.
    SetGlobal(VAR(ROOM_GROUND),
              Call(BUILTIN(round), self, other, {0.99 * large + GetGlobalReal(VAR(ROOM_CENTER_Y))}));
    trace.Line(8);
    const double centerX = GetGlobalReal(VAR(ROOM_CENTER_X));
    const double centerY = GetGlobalReal(VAR(ROOM_CENTER_Y));
    SetGlobal(VAR(ROOM_TOP), centerY - 4 * large);
    SetGlobal(VAR(ROOM_BOTTOM), centerY + 1.6 * large);
    SetGlobal(VAR(ROOM_LEFT), centerX - 3600);
    SetGlobal(VAR(ROOM_RIGHT), centerX + 3600);
    SetGlobal(VAR(ROOM_WIDTH), GetGlobalReal(VAR(ROOM_RIGHT)) - GetGlobalReal(VAR(ROOM_LEFT)));
    SetGlobal(VAR(ROOM_HEIGHT), GetGlobalReal(VAR(ROOM_BOTTOM)) - GetGlobalReal(VAR(ROOM_TOP)));
    trace.Line(9);
    // The horizontal centre stays at 0, but the vertical one becomes -4 + 0.5 * 5.6 = -1.2 large
    // rulers, above the ground line.
    SetGlobal(VAR(ROOM_CENTER_X), GetGlobalReal(VAR(ROOM_LEFT)) + 0.5 * GetGlobalReal(VAR(ROOM_WIDTH)));
    SetGlobal(VAR(ROOM_CENTER_Y), GetGlobalReal(VAR(ROOM_TOP)) + 0.5 * GetGlobalReal(VAR(ROOM_HEIGHT)));
    trace.Line(10);
    // Clears the old objects before any new one is made, so the ids stored below belong to this
    // stage.
    for (int32_t object : kReplaced)
        CallScript(Script::scr_instance_destroy, self, other, {object});
    trace.Line(11);
    SetGlobal(VAR(ID_GUI_HUD), Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_hud}));
    trace.Line(12);
    // One large ruler below the new centre is -0.2 large, so the monster starts about 1.19 large
    // above the ground.
    SetGlobal(VAR(ID_PLAYER),
              CallScript(Script::scr_skeleton_create, self, other,
                         {GetGlobalReal(VAR(ROOM_CENTER_X)), GetGlobalReal(VAR(ROOM_CENTER_Y)) + large,
                          Object::obj_monster_001, "idle_001"}));
    trace.Line(13);
    SetGlobal(VAR(ID_CAMERA),
              Call(BUILTIN(instance_create), self, other,
                   {GetGlobalReal(VAR(ROOM_CENTER_X)),
                    GetGlobalReal(VAR(ROOM_CENTER_Y)) - GetGlobalReal(VAR(RULER_TINY)), Object::obj_camera}));
    trace.Line(14);
    CallScript(Script::scr_display_reset, self, other, {Get(self, VAR(room))});
    trace.Line(15);
    // Copied only now, when the edges hold their final values.
    Set(self, VAR(ROOM_LEFT_TARGET), GetGlobal(VAR(ROOM_LEFT)));
    Set(self, VAR(ROOM_RIGHT_TARGET), GetGlobal(VAR(ROOM_RIGHT)));
    trace.Line(16);
    Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_lighting});
    Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_meters});
    trace.Line(17);
    Set(self, VAR(last_gameplay_num_combo), 0);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 0);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 0);
    Set(self, VAR(last_timer_gameplay), 0);
    trace.Line(18);
    CallScript(Script::scr_audio_play, self, other, {Sound::sfx_combo_001});
    CallScript(Script::scr_audio_play, self, other, {Sound::sfx_priestess_off});
    return result;
}
