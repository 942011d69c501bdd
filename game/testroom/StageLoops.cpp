// The opening that the earlier stage loops share, and their small helpers.
#include "game/testroom/StageLoops.h"

#include "game/monster/TutorialText.h"

#include <cmath>
#include <string>

using namespace Game;

// These helpers build a stage's opening and then drive it from the controller's `timer_gameplay`.
// The opening fills `buildings_array` with houses, then writes the prompts and the first wave
// through the player. After that, the clock functions compare `timer_gameplay` with fixed values
// and edit cells of the global `ENTITIES_ARRAY`, the table StageSpawnAll's rows refer to. Inside a
// With block `self` is the target and `other` the caller, so controller variables are reached
// through `other` there.
void StageCountUp(CInstance* instance, const VariableSlotRecord& variable)
{
    Value value = Get(instance, variable);
    const Value one = 1;
    // The sum is formed in a local value and stored back, so a value the operator leaves alone is
    // written back unchanged.
    RValue_AddAssign(value.Raw(), one.Raw());
    Set(instance, variable, value);
}

// One attempt at one random slot; a taken slot ends it without a house. Slot -3 gives an x 600
// left of the room's centre and uses entry 47 of `buildings_array`.
static void PlaceHouse(CInstance*& self, CInstance*& other)
{
    // Paid before the early return, so failed attempts also use up the budget; otherwise the
    // caller's loop could run forever once the slots are full.
    SetGlobal(VAR(DO_EXIT), GetGlobalReal(VAR(DO_EXIT)) - 0.1);
    Set(self, VAR(array_slot), Call(BUILTIN(irandom_range), self, other, {-18, 18}));
    Set(self, VAR(try_x), GetGlobalReal(VAR(ROOM_CENTER_X)) + GetReal(self, VAR(array_slot)) * 200);
    Set(self, VAR(try_y), GetGlobal(VAR(ROOM_GROUND)));
    // The offset of 50 turns slots -18 to 18 into entries 32 to 68, so the index is never
    // negative. The With block below must use the same offset.
    const int32_t entry = ToIndex(GetReal(self, VAR(array_slot)) + 50);
    if (!Equal(GetAt(self, VAR(buildings_array), entry).Real(), 0)) return;
    Set(self, VAR(num_buildings), GetReal(self, VAR(num_buildings)) + 1);
    const Value house =
        CallScript(Script::scr_skeleton_create, self, other,
                   {Get(self, VAR(try_x)), Get(self, VAR(try_y)), GetGlobalAt(VAR(ENTITIES_ARRAY), 0, 0), "idle_001"});
    With(StageInstance(house), self, other,
         [&]
         {
             // Cell (0, 3) is a running count of houses, raised by one for each instance made.
             Value houses = GetGlobalAt(VAR(ENTITIES_ARRAY), 0, 3);
             const Value one = 1;
             RValue_AddAssign(houses.Raw(), one.Raw());
             StageKindCell(0, 3, houses);
             Set(self, VAR(my_slot), GetReal(other, VAR(array_slot)) + 50);
             // Storing the id makes the entry non-zero, which is what later attempts test to see
             // that the slot is taken.
             SetAt(other, VAR(buildings_array), ToIndex(GetReal(other, VAR(array_slot)) + 50), Get(self, VAR(id)));
         });
}

// Attempts repeat until ten houses stand or the budget is gone. `buildings_array` is not cleared
// here, so entries that are already non-zero stay taken.
void StageOpeningHouses(CInstance*& self, CInstance*& other, const char* bailEnd)
{
    Set(self, VAR(num_buildings), 0);
    // A fresh budget for every opening. Each attempt costs 0.1, so a default of 5 would allow
    // about 50 attempts.
    SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
    // The budget bounds the attempts when too few slots are free.
    do
        PlaceHouse(self, other);
    while (!Equal(GetReal(self, VAR(num_buildings)), 10) && Greater(GetGlobalReal(VAR(DO_EXIT)), 0));
    if (!Greater(GetGlobalReal(VAR(DO_EXIT)), 0) && GetGlobal(VAR(DEBUG_MODE)).Truth())
    {
        const Value name = Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))});
        const Value text = Call(BUILTIN(string), self, other, {name});
        // Adding a null pointer to a std::string is undefined, hence the empty fallback. The
        // joined temporary lives until the call has returned, which keeps its `c_str()` valid.
        Call(BUILTIN(show_debug_message), self, other,
             {(std::string("Had to bail on: Creating ") + (text.Text() != nullptr ? text.Text() : "") + bailEnd)
                  .c_str()});
    }
    Call(BUILTIN(show_debug_message), self, other, {Get(self, VAR(buildings_array))});
    // Destroy comes before create: the call names the object, not one instance, so the reverse
    // order could take the new layer too.
    CallScript(Script::scr_instance_destroy, self, other, {Object::obj_bg_cloud_draw_001});
    Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_bg_cloud_draw_001});
}

static std::string Converted(CInstance* self, CInstance* other, const VariableSlotRecord& binding, const char* device)
{
    return TutorialPlain(CallScript(Script::scr_input_convert, self, other, {GetGlobal(binding), device}));
}

// A red tutorial line on the GUI layer, drawn just behind the player, in its warning state.
static Value TutorialLine(CInstance*& self, CInstance*& other, double y, double scale, int32_t text, const char* font,
                          double colour)
{
    const Value line = CallScript(Script::scr_create_gib_text, self, other,
                                  {GetGlobal(VAR(GUI_CENTER_X)), y, scale, scale, 0, Object::obj_gib_text, 1,
                                   LanguageText(text), font, 1, 1, -1, -1, colour, 0, 1});
    With(StageInstance(line), self, other,
         [&]
         {
             // Higher depths are drawn earlier, so a player at depth -100 puts the line at -98,
             // behind it.
             Set(self, VAR(depth), GetReal(other, VAR(depth)) + 2);
             Set(self, VAR(fsm_state), "SPAWN WARNING [INI]");
         });
    return line;
}

static void WriteText(int32_t row, int32_t n, const std::string& text)
{
    if (row < 0)
        TutorialWriteEntry(n, text);
    else
        SetGlobalAt(VAR(LANG_CURRENT), At(row, n), text.c_str());
}

// The whole block runs as the player, so the timers, line ids and wave counter land on that
// instance. The prompts are written before the tutorial lines are made, because TutorialLine reads
// its text through LanguageText at creation and would otherwise pick up the earlier wording.
void StageOpeningPlayer(CInstance*& self, CInstance*& other, const OpeningStyle& style)
{
    With(StageInstance(GetGlobal(VAR(ID_PLAYER))), self, other,
         [&]
         {
             CallScript(Script::scr_spawn_gibs_init, self, other, {1});
             const VariableSlotRecord& key = VAR(INPUT_ACTION3_BIND);
             // Both branches fill the keyboard and the gamepad entry, whichever device is in use;
             // the choice between them comes later.
             if (style.pressWording)
             {
                 WriteText(style.languageRow, TextId::hint_eat_keyboard,
                           "Press " + Converted(self, other, key, "KEYBOARD") + " to Eat and fill your Hunger Meter!");
                 WriteText(style.languageRow, TextId::hint_eat_gamepad,
                           "Press " + Converted(self, other, key, "KEYBOARD") + " or " +
                               Converted(self, other, VAR(INPUT_ACTION3_BIND_GP), "GAMEPAD") +
                               " to Eat and fill your Hunger Meter!");
             }
             else
             {
                 // The language's two fragments surround the key: "Press ", "E" and " to eat" give
                 // "Press E to eat", and with a gamepad key "A" the other entry reads "Press E / A
                 // to eat".
                 const std::string before = TutorialPlain(LanguageText(TextId::hint_eat_before_key));
                 const std::string after = TutorialPlain(LanguageText(TextId::hint_eat_after_key));
                 WriteText(style.languageRow, TextId::hint_eat_keyboard,
                           before + Converted(self, other, key, "KEYBOARD") + after);
                 WriteText(style.languageRow, TextId::hint_eat_gamepad,
                           before + Converted(self, other, key, "KEYBOARD") + " / " +
                               Converted(self, other, VAR(INPUT_ACTION3_BIND_GP), "GAMEPAD") + after);
             }
             const double small = GetGlobalReal(VAR(RULER_SMALL));
             const double top = GetGlobalReal(VAR(GUI_TOP));
             Set(self, VAR(gib_text_tutorial1),
                 TutorialLine(self, other, small * 1.7 + top, 1, TextId::tutorial_smash_the_village,
                              "FONT_DEFAULT_LARGE", 255));
             // The device is queried only when the style asks for it, and only slot 0 counts. The
             // gamepad prompt names two keys and is drawn at 0.75 scale.
             const bool gamepad = style.gamepadTest && Call(BUILTIN(gamepad_is_connected), self, other, {0}).Truth();
             Set(self, VAR(gib_text_tutorial2),
                 TutorialLine(self, other, small * 2 + top, gamepad ? 0.75 : 1,
                              gamepad ? TextId::hint_eat_gamepad : TextId::hint_eat_keyboard, "FONT_DEFAULT_MEDIUM",
                              190));
             Set(self, VAR(timer_announcement), 50);
             // The counter is a variable of the player and stays at 20 afterwards. The inner With
             // changes `self` only for its own block, so the step expression still counts on the
             // player.
             for (Set(self, VAR(num_firstWave), 0); Less(GetReal(self, VAR(num_firstWave)), 20);
                  Set(self, VAR(num_firstWave), GetReal(self, VAR(num_firstWave)) + 1))
             {
                 const double x =
                     GetGlobalReal(VAR(RULER_TINY)) * 0.15 *
                     (GetReal(self, VAR(x)) + Call(BUILTIN(irandom_range), self, other, {-40, 40}).Real()) *
                     GetReal(self, VAR(is_facing));
                 const Value peasant = Call(BUILTIN(instance_create), self, other,
                                            {x, GetGlobal(VAR(ROOM_GROUND)), Object::obj_peasant_001});
                 With(StageInstance(peasant), self, other, [&] { Set(self, VAR(timer_cant_flee), 2000); });
             }
         });
}

// Column 2 is a kind's on/off switch. Only that column changes, so count-downs and multipliers
// keep their values, and row 15, which StageSpawnAll also runs, is left alone.
void StageOnlyPeasants()
{
    StageKindCell(1, 2, 1);
    for (const int32_t row : {2, 3, 5, 4, 7, 8, 9, 10, 11, 12, 13})
        StageKindCell(row, 2, 0);
}

void StageClockLine(CInstance* self, CInstance* other, bool always)
{
    // With `always` the stored value is neither compared nor updated. Otherwise a clock held at 6
    // is printed once and then stays silent until it moves.
    if (!always && Equal(GetReal(self, VAR(timer_gameplay)), GetReal(self, VAR(last_timer_gameplay)))) return;
    const Value text = Call(BUILTIN(string), self, other, {Get(self, VAR(timer_gameplay))});
    Call(BUILTIN(show_debug_message), self, other, {(std::string("timer_gameplay: ") + TutorialPlain(text)).c_str()});
    if (!always) Set(self, VAR(last_timer_gameplay), Get(self, VAR(timer_gameplay)));
}

// Each listed row is passed on whether or not its switch in column 2 is set; nothing is filtered
// here.
void StageSpawnAll(CInstance* self, CInstance* other)
{
    for (const int32_t row : {1, 2, 3, 5, 8, 9, 10, 11, 12, 13, 15})
        CallScript(Script::scr_entity_spawn, self, other, {row});
}

void StageKindOn(int32_t row, double multiplier)
{
    StageKindCell(row, 2, 1);
    StageKindCell(row, 5, 0);
    StageKindCell(row, 8, multiplier);
}

// The whole table is scanned, so entries sharing a clock value all apply, in table order. The
// match is on equality: a value the clock skips is never applied, and one it is held on is applied
// again in every pass.
void StageTimeline(CInstance* self, const StageEntry* entries, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const StageEntry& entry = entries[i];
        if (!Equal(GetReal(self, VAR(timer_gameplay)), entry.clock)) continue;
        // The reset precedes the switch-on, so an entry naming the same row twice ends with the
        // new multiplier. A `resetTo` of 0 is stored as 0; only negative values select the
        // default.
        if (entry.resetRow >= 0)
            StageKindCell(entry.resetRow, 8,
                          entry.resetTo < 0 ? Get(self, VAR(default_timer_spawn_mod)) : Value(entry.resetTo));
        if (entry.row < 0) continue;
        // A negative multiplier touches the switch alone and keeps the row's count-down and
        // multiplier.
        if (entry.multiplier < 0)
            StageKindCell(entry.row, 2, 1);
        else
            StageKindOn(entry.row, entry.multiplier);
    }
}

// The pause is set before the player is checked, so the clock stays on the visit's value and the
// visit is tried again each pass until the conditions hold. The pause is not lifted here;
// StageRoyalGone does that at the next value.
void StageRoyalVisit(CInstance*& self, CInstance*& other, int32_t royal, bool rampageMatters)
{
    Set(self, VAR(timer_gameplay_pause), 1);
    With(StageInstance(GetGlobal(VAR(ID_PLAYER))), self, other,
         [&]
         {
             if (!(std::trunc(GetReal(self, VAR(is_touching_ground))) > 0) ||
                 !Less(GetReal(self, VAR(num_hspeed)), GetGlobalReal(VAR(RULER_TINY)) * 0.1) ||
                 (rampageMatters && GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth()))
                 return;
             const double small = GetGlobalReal(VAR(RULER_SMALL));
             // The range lies one small ruler inside the room and is cut to whole numbers for the
             // integer draw: edges 0 and 1000 with a ruler of 64.5 give 64 to 935.
             const double left = std::trunc(GetGlobalReal(VAR(ROOM_LEFT)) + small);
             const double right = std::trunc(GetGlobalReal(VAR(ROOM_RIGHT)) - small);
             Call(BUILTIN(instance_create), self, other,
                  {Call(BUILTIN(irandom_range), self, other, {left, right}), GetGlobal(VAR(ROOM_GROUND)), royal});
             // The clock belongs to the controller, which is `other` here. Moving it from 28 to 29
             // by hand is needed because the pause stops the normal count.
             StageCountUp(other, VAR(timer_gameplay));
         });
}

void StageRoyalGone(CInstance* self, CInstance* other, int32_t royal)
{
    if (!Call(BUILTIN(instance_exists), self, other, {royal}).Truth()) Set(self, VAR(timer_gameplay_pause), 0);
}

// The clock is read afresh for each test. When a visit moves it from 28 to 29, the release test
// runs in the same pass, finds the royal just created and leaves the pause in place.
void StageRoyals(CInstance*& self, CInstance*& other, bool rampageMatters)
{
    const auto clock = [&](double value) { return Equal(GetReal(self, VAR(timer_gameplay)), value); };
    const struct
    {
        double visit;
        int32_t royal;
    } visits[] = {{28, Object::obj_princess_001}, {33, Object::obj_queen_001}, {40, Object::obj_king_001}};
    for (const auto& visit : visits)
    {
        if (clock(visit.visit)) StageRoyalVisit(self, other, visit.royal, rampageMatters);
        if (clock(visit.visit + 1)) StageRoyalGone(self, other, visit.royal);
    }
}

// The first cut falls at 28, since 25 is no multiple of 4. It repeats in each pass while the clock
// stands on such a value.
void StageSpeedCut(CInstance* self, CInstance* other, double factor)
{
    const double clock = GetReal(self, VAR(timer_gameplay));
    if (Less(clock, 25) || !Equal(std::fmod(clock, 4), 0)) return;
    Call(BUILTIN(show_debug_message), self, other, {"Speed cut"});
    // Rounding up keeps a positive multiplier from reaching 0: with a factor of 0.25, 10 becomes
    // 3, then 1, and stays 1. Rows 1 and 15 are not shortened.
    for (const int32_t row : {2, 3, 4, 5, 12, 13, 8, 7, 9, 10, 11})
        StageKindCell(row, 8, std::ceil(GetGlobalAt(VAR(ENTITIES_ARRAY), row, 8).Real() * factor));
}
