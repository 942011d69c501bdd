// The buildings' test world.
#include "tests/GameBuildings/BuildingsWorld.h"

#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

#include <algorithm>

using namespace Game;

// Sets up a stage in which single buildings can be created, hit and stepped by hand, and gives
// tests short ways to read the outcome. SetUp fixes the room's rulers and clears the pause,
// game-over and ending flags before it creates the engine instance and runs the spawn script.
// Strike only writes a building's fields; the building acts on them when Step runs its step event.
// Cell and SetCell reach into the global ENTITIES_ARRAY, in which tests follow the counts of each
// kind.
void BuildingsWorld::SetUp()
{
    EntitiesWorld::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this check
    // the rest would run on a half-built world.
    if (HasFatalFailure()) return;
    SetGlobal(VAR(ROOM_GROUND), kGround);
    SetGlobal(VAR(ROOM_TOP), -4 * 512);
    SetGlobal(VAR(ROOM_BOTTOM), 1.6 * 512);
    SetGlobal(VAR(ROOM_LEFT), -3600);
    SetGlobal(VAR(ROOM_RIGHT), 3600);
    SetGlobal(VAR(ASSET_TYPE), 25);
    SetGlobal(VAR(ASSET_SCALE), 1);
    SetGlobal(VAR(DEBUG_MODE), 0);
    SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1);
    SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
    for (const VariableSlotRecord* flag : {&VAR(PAUSE_GAMEPLAY), &VAR(GAMEPLAY_GAMEOVER), &VAR(GAMEPLAY_GAMEOVER_IDLE),
                                           &VAR(GAMEPLAY_ENDING), &VAR(GAMEPLAY_IS_RAMPAGING)})
        SetGlobal(*flag, 0);
    // The engine only counts the stage's progress here; its own events are not run.
    m_Engine = Run_Room->CreateInstance(0, 0, Object::obj_main_engine);
    Set(m_Engine, VAR(timer_gameplay), 0);
    Run(m_pSelf, Script::scr_gameplay_spawn_init);
    // -4 is GameMaker's noone: a test begins without a player.
    SetGlobal(VAR(ID_PLAYER), -4);
    Record(BUILTIN(show_debug_message), "show_debug_message");
}

void BuildingsWorld::Step(CInstance* instance, int count)
{
    // An instance may destroy itself in its own step, so count is an upper limit.
    for (int i = 0; i < count && Alive(instance); ++i)
        PerformInstanceEvent(instance, instance, EVENT_STEP, 0);
}

void BuildingsWorld::Draw(CInstance* instance)
{
    PerformInstanceEvent(instance, instance, EVENT_DRAW, 0);
}

CInstance* BuildingsWorld::Raise(int32_t object, double x, double slot)
{
    CInstance* building = Create(object, x, kGround);
    Set(building, VAR(my_slot), slot);
    Step(building);
    return building;
}

void BuildingsWorld::Strike(CInstance* building, double damage, bool fire)
{
    // Health stops at 0, while the damage taken is kept in full: 5 damage on 1 health leaves 0 and
    // records 5.
    Set(building, VAR(num_health), std::max(0.0, GetReal(building, VAR(num_health)) - damage));
    Set(building, VAR(num_damage_taken), damage);
    Set(building, fire ? VAR(is_taking_fire) : VAR(is_taking_physical), 1);
    Set(building, VAR(fsm_state), "BEING HIT [INI]");
}

CInstance* BuildingsWorld::Monster(double x, double y)
{
    m_Player = SpawnedMonster(x, y);
    Set(m_Player, VAR(is_rampaging), 0);
    return m_Player;
}

std::string BuildingsWorld::Animation(CInstance* instance)
{
    const Value name = Call(BUILTIN(skeleton_animation_get), instance, instance);
    // Building a std::string from a null pointer is undefined, so a value without text becomes an
    // empty name.
    return name.Text() != nullptr ? name.Text() : "";
}

double BuildingsWorld::Cell(int32_t row, int32_t column)
{
    return GetGlobalAt(VAR(ENTITIES_ARRAY), row, column).Real();
}

void BuildingsWorld::SetCell(int32_t row, int32_t column, double value)
{
    SetGlobalAt(VAR(ENTITIES_ARRAY), row, column, value);
}
