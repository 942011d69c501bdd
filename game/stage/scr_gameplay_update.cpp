// One step of a stage: the clock, the opening village with its first wave at clock 1, the two rampage gates
// at clocks 2 and 3, then the wave director; and on every unpaused step one spawn attempt per spawnable kind.
#include "game/Game.h"
#include "game/stage/Stage.h"

#include <cmath>
#include <string>

using namespace Game;
using namespace Stage;

namespace
{
// Peasants, knights, archers, catapults, floor spikes, lancers, ballistas, riders, wizards, priestesses,
// props. Houses, turrets, barracks, walls and towers are built by the village and the ground blocks.
const int32_t kSpawned[] = {1, 2, 3, 5, 8, 9, 10, 11, 12, 13, 15};
// The clock of the wave director's kill pass, which every later phase follows.
const double kKillPass = 33;

std::string TextOf(const Value& v)
{
    return v.Text() != nullptr ? v.Text() : "";
}
} // namespace

// At global scope: the slot records the helper macros name are global.
static void PlaceVillage(CInstance*& self, CInstance*& other, StackTraceScope& trace)
{
    trace.Line(20);
    Set(self, VAR(num_buildings), 0);
    SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
    do
    {
        SetGlobal(VAR(DO_EXIT), GetGlobalReal(VAR(DO_EXIT)) - 0.1);
        Set(self, VAR(array_slot), Call(BUILTIN(irandom_range), self, other, {-18, 18}));
        const double slotNumber = GetReal(self, VAR(array_slot));
        Set(self, VAR(try_x), slotNumber * 200 + GetGlobalReal(VAR(ROOM_CENTER_X)));
        Set(self, VAR(try_y), GetGlobal(VAR(ROOM_GROUND)));
        const int32_t slot = ToIndex(slotNumber + 50);
        // A stage run without its set-up has no slot table yet: every slot is free, and the first house
        // makes the table.
        const bool table = Get(self, VAR(buildings_array)).Raw()->Kind() == VALUE_ARRAY;
        if (table && !Equal(GetAt(self, VAR(buildings_array), slot).Real(), 0)) continue;
        Set(self, VAR(num_buildings), GetReal(self, VAR(num_buildings)) + 1);
        const Value house = CallScript(Script::scr_skeleton_create, self, other,
                                       {Get(self, VAR(try_x)), Get(self, VAR(try_y)), KindCell(0, KIND_OBJECT),
                                        "idle_001"});
        With(TargetOf(house), self, other, [&] {
            SetKindCell(0, KIND_COUNT, KindCell(0, KIND_COUNT).Real() + 1);
            Set(self, VAR(my_slot), GetReal(other, VAR(array_slot)) + 50);
            SetAt(other, VAR(buildings_array), ToIndex(GetReal(other, VAR(array_slot)) + 50), Get(self, VAR(id)));
        });
    } while (!Equal(GetReal(self, VAR(num_buildings)), 10) && Greater(GetGlobalReal(VAR(DO_EXIT)), 0));
    trace.Line(21);
    if (!Greater(GetGlobalReal(VAR(DO_EXIT)), 0) && GetGlobal(VAR(DEBUG_MODE)).Truth())
    {
        const Value name = Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))});
        Call(BUILTIN(show_debug_message), self, other,
             {("Had to bail on: Creating " + TextOf(name) + " buildings?").c_str()});
    }
    trace.Line(22);
    Call(BUILTIN(show_debug_message), self, other, {Get(self, VAR(buildings_array))});
}

// The two tutorial lines, the first wave of twenty peasants around the monster and the peasants' switch; run
// with the monster as self.
static void GreetMonster(CInstance*& self, CInstance*& other, StackTraceScope& trace)
{
    trace.Line(30);
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    trace.Line(31);
    const std::string key =
        TextOf(CallScript(Script::scr_input_convert, self, other, {GetGlobal(VAR(INPUT_ACTION3_BIND)), "KEYBOARD"}));
    SetLanguageText(TextId::hint_eat_keyboard, (TextOf(LanguageText(TextId::hint_eat_before_key)) + key +
                                                TextOf(LanguageText(TextId::hint_eat_after_key)))
                                                   .c_str());
    const std::string button = TextOf(
        CallScript(Script::scr_input_convert, self, other, {GetGlobal(VAR(INPUT_ACTION3_BIND_GP)), "GAMEPAD"}));
    SetLanguageText(TextId::hint_eat_gamepad, (TextOf(LanguageText(TextId::hint_eat_before_key)) + key + " / " +
                                               button + TextOf(LanguageText(TextId::hint_eat_after_key)))
                                                  .c_str());
    trace.Line(32);
    const double centerX = GetGlobalReal(VAR(GUI_CENTER_X));
    const double top = GetGlobalReal(VAR(GUI_TOP));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const auto tutorial = [&](const VariableSlotRecord& variable) {
        const double depth = GetReal(self, VAR(depth));
        With(TargetOf(Get(self, variable)), self, other, [&] {
            Set(self, VAR(depth), depth + 2);
            Set(self, VAR(fsm_state), "SPAWN WARNING [INI]");
        });
    };
    Set(self, VAR(gib_text_tutorial1),
        CallScript(Script::scr_create_gib_text, self, other,
                   {centerX, top + small + 0.4 * small, 1, 1, 0, Object::obj_gib_text, 1,
                    LanguageText(TextId::tutorial_smash_the_village), "FONT_DEFAULT_LARGE", 1, 1, -1, -1,
                    Call(BUILTIN(make_colour_rgb), self, other, {255, 0, 0}), 0, 1}));
    tutorial(VAR(gib_text_tutorial1));
    trace.Line(33);
    const bool pad = Call(BUILTIN(gamepad_is_connected), self, other, {0}).Truth();
    const double scale = pad ? 0.75 : 1;
    Set(self, VAR(gib_text_tutorial2),
        CallScript(Script::scr_create_gib_text, self, other,
                   {centerX, top + 1.35 * small + 0.4 * small, scale, scale, 0, Object::obj_gib_text, 1,
                    LanguageText(pad ? TextId::hint_eat_gamepad : TextId::hint_eat_keyboard), "FONT_DEFAULT_MEDIUM", 1,
                    1, -1, -1, Call(BUILTIN(make_colour_rgb), self, other, {190, 0, 0}), 0, 1}));
    tutorial(VAR(gib_text_tutorial2));
    trace.Line(34);
    Set(self, VAR(timer_announcement), 50);
    trace.Line(35);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    for (Set(self, VAR(num_firstWave), 0); Less(GetReal(self, VAR(num_firstWave)), 20);
         Set(self, VAR(num_firstWave), GetReal(self, VAR(num_firstWave)) + 1))
    {
        const double x = tiny * 0.15 *
                         (GetReal(self, VAR(x)) + Call(BUILTIN(irandom_range), self, other, {-40, 40}).Real()) *
                         GetReal(self, VAR(is_facing));
        const Value peasant = Call(BUILTIN(instance_create), self, other,
                                   {x, GetGlobalReal(VAR(ROOM_GROUND)), Object::obj_peasant_001});
        With(TargetOf(peasant), self, other, [&] { Set(self, VAR(timer_cant_flee), 2000); });
    }
    trace.Line(36);
    SetKindCell(1, KIND_ON, 1);
    SetKindCell(1, KIND_COUNTDOWN, 0);
    SetKindCell(1, KIND_FACTOR, 2);
}

static void Opening(CInstance*& self, CInstance*& other, StackTraceScope& trace)
{
    PlaceVillage(self, other, trace);
    trace.Line(23);
    CallScript(Script::scr_instance_destroy, self, other, {Object::obj_bg_cloud_draw_001});
    Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_bg_cloud_draw_001});
    With(TargetOf(GetGlobal(VAR(ID_PLAYER))), self, other, [&] { GreetMonster(self, other, trace); });
    trace.Line(40);
    SetKindCell(1, KIND_ON, 1);
    for (int32_t row : {2, 3, 5, 4, 7, 8, 9, 10, 11, 12, 13})
        SetKindCell(row, KIND_ON, 0);
    trace.Line(41);
    Set(self, VAR(timer_gameplay_pause), 1);
    Set(self, VAR(timer_gameplay), 2);
    Set(self, VAR(timer_gameplay_mod), 0);
}

GAME_SCRIPT(scr_gameplay_update)
{
    trace.Line(1);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return result;
    // A stage stepped without its set-up starts from the table every stage starts from, rather than reading
    // cells of a table that is not there.
    if (GetGlobal(VAR(ENTITIES_ARRAY)).Raw()->Kind() != VALUE_ARRAY)
        CallScript(Script::scr_gameplay_spawn_init, self, other);
    trace.Line(2);
    const double countdown = GetReal(self, VAR(timer_gameplay_mod));
    if (Greater(countdown, 0))
        Set(self, VAR(timer_gameplay_mod), countdown - 1);
    else
    {
        trace.Line(3);
        if (!Get(self, VAR(timer_gameplay_pause)).Truth())
        {
            Set(self, VAR(timer_gameplay), GetReal(self, VAR(timer_gameplay)) + 1);
            Set(self, VAR(timer_gameplay_mod), Get(self, VAR(timer_gameplay_mod_init)));
        }
        trace.Line(4);
        const Value clock = Get(self, VAR(timer_gameplay));
        if (!Equal(clock.Real(), GetReal(self, VAR(last_timer_gameplay))))
        {
            const Value text = Call(BUILTIN(string), self, other, {clock});
            Call(BUILTIN(show_debug_message), self, other, {("timer_gameplay: " + TextOf(text)).c_str()});
            Set(self, VAR(last_timer_gameplay), clock);
        }
        trace.Line(5);
        if (Equal(GetReal(self, VAR(timer_gameplay)), 1)) Opening(self, other, trace);
        trace.Line(6);
        if (Equal(GetReal(self, VAR(timer_gameplay)), 2) && GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth())
        {
            Set(self, VAR(timer_gameplay), 3);
            Set(self, VAR(timer_gameplay_mod), 0);
        }
        trace.Line(7);
        if (Equal(GetReal(self, VAR(timer_gameplay)), 3))
        {
            CInstance* controller = self;
            With(Object::obj_player, self, other, [&] {
                const bool rampageOver = std::trunc(GetReal(self, VAR(first_rampage_end))) > 0;
                if (!GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth() || rampageOver)
                {
                    Set(controller, VAR(timer_gameplay_pause), 0);
                    Set(controller, VAR(timer_gameplay), 4);
                    Set(controller, VAR(timer_gameplay_mod), 0);
                }
            });
        }
        trace.Line(8);
        CallScript(Script::scr_gameplay_update_timer, self, other);
    }
    trace.Line(9);
    // Once the king is gone the kill pass sends everything left to die: a newcomer would walk the closing
    // screen alive.
    if (!Less(GetReal(self, VAR(timer_gameplay)), kKillPass)) return result;
    for (int32_t kind : kSpawned)
        CallScript(Script::scr_entity_spawn, self, other, {kind});
    return result;
}
