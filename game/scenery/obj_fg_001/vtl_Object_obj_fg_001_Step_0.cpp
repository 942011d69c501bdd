// The plot decides each step whether the village builds on it: it recruits idle peasants standing on it,
// clears a wreck that has finished dying, and puts up a building site of a kind the village still needs.
#include "game/Game.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace Game;

namespace
{
// Row numbers of the global ENTITIES_ARRAY, read through Cell. The rules below hold column 3 as a
// tally against column 4 as its limit, and for turrets and walls take a column 2 above 0.5 as a
// yes.
enum Row
{
    kHouses = 0,
    kPeasants = 1,
    kTurrets = 4,
    kBarracks = 6,
    kWalls = 7,
    kTowers = 14
};
constexpr const char* kHouse = "SPR_CONSTRUCTION_HOUSE_001";
constexpr const char* kBarracksSite = "SPR_CONSTRUCTION_BARRACKS_001";
constexpr const char* kTower = "SPR_CONSTRUCTION_TOWER_001";
constexpr const char* kTurret = "SPR_CONSTRUCTION_TURRET_001";
constexpr const char* kWall = "SPR_CONSTRUCTION_WALL_001";
} // namespace

static double Cell(int32_t row, int32_t column)
{
    return GetGlobalAt(VAR(ENTITIES_ARRAY), row, column).Real();
}

// irandom includes both ends, so this gives a whole number from 0 to 100, 101 outcomes in all: a
// test for less than 2 passes on 0 and 1, or 2 times in 101.
static double Roll(CInstance*& self, CInstance*& other)
{
    return Call(BUILTIN(irandom), self, other, {100}).Real();
}

// N comes from the braced list at the call, and each entry has the same chance, so listing a kind
// twice would double its weight.
template <std::size_t N> static Value Choose(CInstance*& self, CInstance*& other, const Value (&kinds)[N])
{
    return Call(BUILTIN(choose), self, other, kinds);
}

// The kind of the next building: each rule that holds overrides the ones before it.
static Value Kind(CInstance*& self, CInstance*& other)
{
    Value kind = Choose(self, other, {kHouse, kTurret});
    if (Less(Cell(kBarracks, 3), Cell(kBarracks, 4)))
    {
        // Turrets join the draw only when one is already tallied and their column 2 allows it. The
        // three kinds then have a third each; otherwise barracks and house have a half each.
        if (Greater(Cell(kTurrets, 3), 0) && Cell(kTurrets, 2) > 0.5)
            kind = Choose(self, other, {kBarracksSite, kHouse, kTurret});
        else
            kind = Choose(self, other, {kBarracksSite, kHouse});
    }
    // The roll stands last, so it is made only when the table allows a tower; 0 to 24 pass, 25 in
    // 101.
    if (Less(Cell(kTowers, 3), Cell(kTowers, 4)) && Greater(Cell(kBarracks, 3), 2) && !Greater(Roll(self, other), 24))
        kind = Cell(kTurrets, 2) > 0.5 ? Choose(self, other, {kTower, kTurret}) : Value(kTower);
    // A shortage of either one forces a house: 9 houses with 50 peasants still gives a house,
    // whatever was chosen above.
    if (Less(Cell(kHouses, 3), 10) || Less(Cell(kPeasants, 3), 20)) kind = kHouse;
    // Standing after the house rule, a wall can win even while houses are short, on a roll of 0 to
    // 9.
    if (Cell(kWalls, 2) > 0.5 && Less(Cell(kWalls, 3), Cell(kWalls, 4)) && !Greater(Roll(self, other), 9)) kind = kWall;
    return kind;
}

// Every test only reads, so the one that turns most peasants away (the distance) comes first and the search of
// the state's text last.
static bool Eligible(CInstance* peasant, double tileX)
{
    const auto building = [peasant]
    {
        // A state without text counts as not building, and the null test keeps strstr from reading
        // a null pointer.
        return TestText(peasant, VAR(fsm_state),
                        [](const char* text) { return text != nullptr && std::strstr(text, "BUILD") != nullptr; });
    };
    return Less(std::fabs(GetReal(peasant, VAR(x)) - tileX), GetGlobalReal(VAR(RULER_TINY))) &&
           Get(peasant, VAR(has_spawned)).Truth() && !Greater(GetReal(peasant, VAR(timer_invincible)), 0) &&
           Greater(GetReal(peasant, VAR(num_health)), 0) && !Greater(GetReal(peasant, VAR(timer_cant_flee)), 0) &&
           !building();
}

// The peasant (self inside the with) takes the first free place of the tile's (other's) list.
static void Recruit(CInstance*& self, CInstance*& other)
{
    // Kept under its own name because self is the peasant here; every list and counter below
    // belongs to the tile.
    CInstance* tile = other;
    const double peasant = GetReal(self, VAR(id));
    Set(tile, VAR(can_join), 1);
    // A peasant already in any of the five places clears can_join, so nobody is listed twice
    // however many steps they stand on the plot.
    for (int32_t i = 0; i < 5; ++i)
    {
        Set(tile, VAR(which_peasant), i);
        if (Equal(GetAt(tile, VAR(builders_array), i).Real(), peasant)) Set(tile, VAR(can_join), 0);
    }
    if (!Get(tile, VAR(can_join)).Truth()) return;
    Set(tile, VAR(which_peasant), -1);
    // DO_EXIT is a budget of passes that ends the loop even if which_peasant never reaches 4. With
    // a default of 3 only places 0 to 2 would be looked at.
    SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
    do
    {
        SetGlobal(VAR(DO_EXIT), GetGlobalReal(VAR(DO_EXIT)) - 1);
        const double place = GetReal(tile, VAR(which_peasant)) + 1;
        Set(tile, VAR(which_peasant), place);
        // A place holding -4 is free. With place 0 taken and place 1 free, the second pass writes
        // the peasant into place 1 and sets which_peasant to 4, which ends the loop. A full list
        // also ends at 4, with nothing written.
        if (!Less(place, 0) && Less(place, 5) && Equal(GetAt(tile, VAR(builders_array), ToIndex(place)).Real(), -4))
        {
            SetAt(tile, VAR(builders_array), ToIndex(place), peasant);
            Set(tile, VAR(which_peasant), 4);
        }
    } while (Less(GetReal(tile, VAR(which_peasant)), 4) && Greater(GetGlobalReal(VAR(DO_EXIT)), 0));
    if (!Greater(GetGlobalReal(VAR(DO_EXIT)), 0) && GetGlobal(VAR(DEBUG_MODE)).Truth())
    {
        const Value name = Call(BUILTIN(object_get_name), self, other, {Get(tile, VAR(object_index))});
        const std::string message =
            std::string("Had to bail on: Creating builders for ") + (name.Text() ? name.Text() : "") + "!";
        Call(BUILTIN(show_debug_message), self, other, {message.c_str()});
    }
}

// Creates the site at the room's ground line rather than the tile's y, hands it the tile's slot
// and builders, and enters it in the engine's table. Plot calls this only when the slot held 0.
static void StartSite(CInstance*& self, CInstance*& other)
{
    const Value site = Call(BUILTIN(instance_create), self, other,
                            {Get(self, VAR(x)), GetGlobal(VAR(ROOM_GROUND)), Object::obj_construction_001});
    Set(self, VAR(my_construction), site);
    With(ToIndex(site.Real()), self, other,
         [&]
         {
             // Inside this With self is the new site and other is the tile that made it.
             CInstance* tile = other;
             Set(self, VAR(my_tile), Get(tile, VAR(id)));
             Set(self, VAR(my_type), Kind(self, other));
             Set(self, VAR(my_slot), Get(tile, VAR(my_slot)));
             // A copy: the site and the tile keep their own lists from here on.
             for (int32_t i = 4; i >= 0; --i)
                 SetAt(self, VAR(builders_array), i, GetAt(tile, VAR(builders_array), i));
         });
    const int32_t slot = ToIndex(GetReal(self, VAR(my_slot)));
    // From the next step Plot finds the site's id in the slot instead of 0, which keeps a second
    // site from being started over it.
    With(Object::obj_main_engine, self, other, [&] { SetAt(self, VAR(buildings_array), slot, site); });
}

// One decision of the plot, made in order: stage clock, wait, permission, recruiting, then
// clearing or building. Each early return leaves the later stages untouched for this step.
static void Plot(CInstance*& self, CInstance*& other)
{
    With(Object::obj_main_engine, self, other,
         [&]
         {
             // Once the stage clock has run out no plot starts again.
             if (!Less(GetReal(self, VAR(timer_gameplay)), 34))
             {
                 // Written before the wait is read below, so the plot is already held back in this
                 // same step.
                 Set(other, VAR(timer_can_build), 999);
                 Set(self, VAR(fsm_state), "GAMEOVER");
             }
         });
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER)).Truth()) return;
    const double wait = GetReal(self, VAR(timer_can_build));
    // A wait of 3 uses up three steps as 3, 2 and 1, and the plot decides on the fourth.
    if (Greater(wait, 0))
    {
        Set(self, VAR(timer_can_build), wait - 1);
        return;
    }
    const int32_t slot = ToIndex(GetReal(self, VAR(my_slot)));
    Value standing = 0;
    With(Object::obj_main_engine, self, other, [&] { standing = GetAt(self, VAR(buildings_array), slot); });
    Set(self, VAR(buildings_array_my_slot), standing);
    Set(self, VAR(can_build), 0);
    const double here = standing.Real();

    // With fewer than 5 houses or 5 barracks every decision goes on; after that only a roll of 0
    // or 1 does. The roll comes first, so it is made at each decision.
    if (Less(Roll(self, other), 2) || Less(Cell(kHouses, 3), 5) || Less(Cell(kBarracks, 3), 5))
    {
        // Three things permit work: an empty slot, a spawned site standing in it, or a spawned
        // building there with no health left.
        if (Equal(here, 0)) Set(self, VAR(can_build), 1);
        With(Object::obj_construction_001, self, other,
             [&]
             {
                 if (Equal(GetReal(self, VAR(id)), here) && Get(self, VAR(has_spawned)).Truth())
                     Set(other, VAR(can_build), 1);
             });
        With(Object::obj_building, self, other,
             [&]
             {
                 if (Equal(GetReal(self, VAR(id)), here) && Get(self, VAR(has_spawned)).Truth() &&
                     !Greater(GetReal(self, VAR(num_health)), 0))
                     Set(other, VAR(can_build), 1);
             });
    }
    if (!Get(self, VAR(can_build)).Truth()) return;

    Set(self, VAR(can_join), 0);
    const double tileX = GetReal(self, VAR(x));
    With(Object::obj_peasant_001, self, other,
         [&]
         {
             if (Eligible(self, tileX)) Recruit(self, other);
         });
    // Recruit fills the lowest free place first, so a taken place 0 means there is at least one
    // builder.
    if (!Equal(GetAt(self, VAR(builders_array), 0).Real(), -4))
    {
        With(Object::obj_building, self, other,
             [&]
             {
                 if (Equal(GetReal(self, VAR(id)), here) && Get(self, VAR(has_spawned)).Truth() &&
                     !Greater(GetReal(self, VAR(num_health)), 0) && StateIs(self, VAR(fsm_state), "DIE [EXE]"))
                 {
                     // The slot must be read while self is still the wreck, since the nested With
                     // makes self the engine. It is emptied before the wreck is destroyed, so the
                     // table does not keep the id of a destroyed instance.
                     const int32_t wreckSlot = ToIndex(GetReal(self, VAR(my_slot)));
                     With(Object::obj_main_engine, self, other,
                          [&] { SetAt(self, VAR(buildings_array), wreckSlot, 0); });
                     Call(BUILTIN(instance_destroy), self, other);
                 }
             });
        // A plot cleared just now gets its site on a later step.
        if (Equal(here, 0)) StartSite(self, other);
    }
    Set(self, VAR(can_build), 0);
}

// Swaps the sprite on an art size change, runs the plot's states unless paused, and updates
// visibility even in a pause.
GAME_EVENT(vtl_Object_obj_fg_001_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        Set(self, VAR(SPR_fg_001),
            CallScript(Script::scr_skeleton_init, self, other,
                       {Sprite::spr_fg_001_100, Sprite::spr_fg_001_50, Sprite::spr_fg_001_25, Sprite::spr_fg_001_15,
                        GetGlobal(VAR(ASSET_SCALE))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_fg_001)));
    }
    trace.Line(2);
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        // This copy is taken once, so SPAWN [INI] and IDLE [INI] fall on separate steps. The test
        // for IDLE [EXE] below reads the field afresh, so the first Plot runs in the same step as
        // IDLE [INI].
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "SPAWN [INI]"))
        {
            CallScript(Script::scr_speed_mod_init, self, other, {1, 0});
            CallScript(Script::scr_visible_init, self, other, {0});
            Call(BUILTIN(skeleton_animation_set), self, other, {"idle_001"});
            Set(self, VAR(has_spawned), 1);
            Set(self, VAR(fsm_state), "IDLE [INI]");
        }
        else if (StateIs(state, "IDLE [INI]"))
        {
            Set(self, VAR(timer_can_build_init), 360);
            Set(self, VAR(timer_can_build), 0);
            // The debug text shows it from now on, even when the stage's end keeps the plot from ever deciding.
            Set(self, VAR(can_build), 0);
            for (int32_t i = 4; i >= 0; --i)
                SetAt(self, VAR(builders_array), i, -4);
            Set(self, VAR(fsm_state), "IDLE [EXE]");
        }
        trace.Line(3);
        if (StateIs(self, VAR(fsm_state), "IDLE [EXE]")) Plot(self, other);
    }
    trace.Line(4);
    const double x = GetReal(self, VAR(x)), medium = GetGlobalReal(VAR(RULER_MEDIUM));
    const double left = GetAt(self, VAR(view_xview), 0).Real();
    const double width = GetAt(self, VAR(view_wview), 0).Real();
    // The margin keeps a plot visible while part of it may still show: with the view from 0 to
    // 1000 and a medium ruler of 200, it is visible for x between -200 and 1200, both ends
    // excluded.
    Set(self, VAR(visible), Greater(x + medium, left) && Less(x - medium, left + width) ? 1 : 0);
}
