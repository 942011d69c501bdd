// The units' test world.
#include "tests/GameUnits/UnitsWorld.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue_Convert.h"

#include <gtest/gtest.h>

#include <map>

using namespace Game;

// Static, because the fakes in Draw are plain function pointers with no fixture to reach; the
// index is the Roll value, so the order must match that enum.
std::deque<double> UnitsWorld::s_Rolls[4];
std::vector<std::pair<double, double>> UnitsWorld::s_Ranges[4];

// Declares the game's event handlers at global scope, so that ROW can take their addresses by
// pasting the same object name.
#define EVENTS(object)                                                                                                 \
    void vtl_Object_##object##_Step_0(CInstance*, CInstance*);                                                         \
    void vtl_Object_##object##_Draw_0(CInstance*, CInstance*);
EVENTS(obj_peasant_001)
EVENTS(obj_princess_001)
EVENTS(obj_king_001)
EVENTS(obj_queen_001)
EVENTS(obj_knight_001)
EVENTS(obj_archer_001)
EVENTS(obj_lancer_001)
EVENTS(obj_catapult_001)
EVENTS(obj_ballista_001)
EVENTS(obj_rider_001)
EVENTS(obj_wizard_001)
EVENTS(obj_priestess_001)
EVENTS(obj_misc_001)
#undef EVENTS
void vtl_Object_obj_peasant_001_NEWER_Step_0(CInstance*, CInstance*);

namespace
{
using Event = void (*)(CInstance*, CInstance*);
struct Events
{
    Event step, draw;
};
#define ROW(object) {Object::object, {&vtl_Object_##object##_Step_0, &vtl_Object_##object##_Draw_0}}
// An object has to be listed here before Step or Draw can run it; both fail an assertion when the
// lookup finds nothing. obj_peasant_001_NEWER has a Step entry only.
const std::map<int32_t, Events>& Table()
{
    static const std::map<int32_t, Events> table = {
        ROW(obj_peasant_001),
        ROW(obj_princess_001),
        ROW(obj_king_001),
        ROW(obj_queen_001),
        ROW(obj_knight_001),
        ROW(obj_archer_001),
        ROW(obj_lancer_001),
        ROW(obj_catapult_001),
        ROW(obj_ballista_001),
        ROW(obj_rider_001),
        ROW(obj_wizard_001),
        ROW(obj_priestess_001),
        ROW(obj_misc_001),
        {Object::obj_peasant_001_NEWER, {&vtl_Object_obj_peasant_001_NEWER_Step_0, nullptr}},
    };
    return table;
}
#undef ROW

// Index of each real built-in, which Draw calls once its queue is empty.
int32_t s_Real[4] = {-1, -1, -1, -1};

// Stands in for the random built-in numbered K. After Rolls(kIrandom, {1, 99}) the first irandom
// call gives 1, the second 99 and the third goes to the real built-in.
template <int K> void Draw(RValue* result, CInstance* self, CInstance* other, int32_t n, RValue* a)
{
    std::deque<double>& queue = UnitsWorld::s_Rolls[K];
    // Logged before the queue is looked at, so that queued and real draws both leave their bounds
    // in s_Ranges.
    if ((K == 1 || K == 2) && n >= 2) UnitsWorld::s_Ranges[K].emplace_back(RValue_ToReal(&a[0]), RValue_ToReal(&a[1]));
    // With 13 queued, choose returns its fourteenth argument. A position outside the arguments is
    // still used up, and the result is left as it came in.
    if (!queue.empty() && K == 3)
    {
        // The fourth queue is choose's: it answers the argument at the queued position.
        const int32_t at = static_cast<int32_t>(queue.front());
        queue.pop_front();
        if (at >= 0 && at < n) RValueAssign(result, &a[at]);
        return;
    }
    // The queued number is returned as it is, not fitted to the bounds the caller asked for.
    if (!queue.empty())
    {
        result->kind = VALUE_REAL;
        result->flags = 0;
        result->val = queue.front();
        queue.pop_front();
        return;
    }
    // The arguments arrive as one array of values, but ZVCallBuiltin takes an array of pointers to
    // them.
    RValue* pointers[16];
    for (int32_t i = 0; i < n && i < 16; ++i)
        pointers[i] = &a[i];
    ZVCallBuiltin(self, other, result, n, s_Real[K], pointers);
}
} // namespace

void UnitsWorld::SetUp()
{
    EntitiesWorld::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be checked
    // for here before building on a world that failed to start.
    if (HasFatalFailure()) return;
    BuiltinSlotRecord* random[] = {&BUILTIN(irandom), &BUILTIN(irandom_range), &BUILTIN(random_range),
                                   &BUILTIN(choose)};
    // The :: is needed because the member Draw hides the template inside this class. The order
    // must match both random[] and the Roll enum.
    const TRoutine fakes[] = {&::Draw<0>, &::Draw<1>, &::Draw<2>, &::Draw<3>};
    for (int i = 0; i < 4; ++i)
    {
        // The queues and logs are static and outlive a test, so each test starts by emptying them.
        s_Rolls[i].clear();
        s_Ranges[i].clear();
        // Taken before Fake is installed, so that it holds the index the slot had until then.
        s_Real[i] = random[i]->index;
        Fake(*random[i], fakes[i]);
    }
    SetGlobal(VAR(ROOM_LEFT), 0);
    SetGlobal(VAR(ROOM_TOP), -2000);
    SetGlobal(VAR(ROOM_RIGHT), 8000);
    SetGlobal(VAR(ROOM_BOTTOM), 1600);
    SetGlobal(VAR(ROOM_WIDTH), 8000);
    SetGlobal(VAR(ROOM_GROUND), kGround);
    SetGlobal(VAR(STAGE_LEFT), 2000);
    SetGlobal(VAR(STAGE_RIGHT), 6000);
    SetGlobal(VAR(ASSET_TYPE), 25);
    SetGlobal(VAR(ASSET_SCALE), 1);
    SetGlobal(VAR(DEBUG_MODE), 0);
    SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1);
    SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
    for (const VariableSlotRecord* flag : {&VAR(PAUSE_GAMEPLAY), &VAR(GAMEPLAY_GAMEOVER), &VAR(GAMEPLAY_GAMEOVER_IDLE),
                                           &VAR(GAMEPLAY_ENDING), &VAR(GAMEPLAY_IS_RAMPAGING), &VAR(TIMER_SCREAM),
                                           &VAR(TIMER_SCREAM_DIE)})
        SetGlobal(*flag, 0);
    SetGlobal(VAR(TIMER_SCREAM_MAX), 60);
    SetGlobal(VAR(TIMER_SCREAM_DIE_MAX), 5);
    SetGlobal(VAR(SPEED_MOD), 1);
    // The view spans the middle of the stage.
    SetAt(m_pSelf, VAR(view_xview), 0, 3000);
    SetAt(m_pSelf, VAR(view_wview), 0, 2000);
    // Column 3 is the live count that a unit's start-up raises and its death lowers: a row set to
    // 4 reads 5 after the start-up and 4 again once the unit is gone.
    for (int32_t row = 0; row < 16; ++row)
    {
        SetCell(row, 3, 0);
        SetCell(row, 4, 80);
        SetCell(row, 9, 1);
    }
    // Played looks these calls up by the same label.
    RecordScript(Script::scr_audio_play, "scr_audio_play", 400001);
    m_Monster = SpawnedMonster(4000, kGround);
    m_Monster->SetSpriteIndex(Sprite::spr_debris_wood_25);
    Set(m_Monster, VAR(has_spawned), 1);
    Set(m_Monster, VAR(is_facing), 1);
    Set(m_Monster, VAR(is_rampaging), 0);
    Set(m_Monster, VAR(fsm_attack), "NONE");
    // Tests that need the monster gone overwrite this id, and must put it back for the units that
    // follow.
    SetGlobal(VAR(ID_PLAYER), m_Monster->m_ID);
}

void UnitsWorld::TearDown()
{
    for (std::deque<double>& queue : s_Rolls)
        queue.clear();
    EntitiesWorld::TearDown();
}

// Instances take turns within each round: {a, b} with a count of 2 runs a, b, a, b. Alive is asked
// before every step, since an earlier one may have destroyed the instance.
void UnitsWorld::Step(std::initializer_list<CInstance*> instances, int count)
{
    for (int i = 0; i < count; ++i)
        for (CInstance* instance : instances)
        {
            if (!Alive(instance)) continue;
            const auto found = Table().find(instance->m_ObjectIndex);
            ASSERT_NE(found, Table().end());
            found->second.step(instance, instance);
        }
}

void UnitsWorld::Draw(CInstance* instance)
{
    const auto found = Table().find(instance->m_ObjectIndex);
    ASSERT_NE(found, Table().end());
    found->second.draw(instance, instance);
}

void UnitsWorld::Destroy(CInstance* instance) { Call(BUILTIN(instance_destroy), instance, instance); }

// The start-up runs inside this call, so rolls meant for it must be queued beforehand. A test that
// needs a unit before its start-up calls Create instead.
CInstance* UnitsWorld::Spawned(int32_t object, double x)
{
    CInstance* unit = Create(object, x, kGround);
    Step(unit);
    return unit;
}

// Adds behind whatever is still waiting; it does not replace it.
void UnitsWorld::Rolls(Roll draw, std::initializer_list<double> rolls)
{
    s_Rolls[draw].insert(s_Rolls[draw].end(), rolls);
}

double UnitsWorld::Cell(int32_t row, int32_t column) { return GetGlobalAt(VAR(ENTITIES_ARRAY), row, column).Real(); }

void UnitsWorld::SetCell(int32_t row, int32_t column, double value)
{
    SetGlobalAt(VAR(ENTITIES_ARRAY), row, column, value);
}

std::vector<CInstance*> UnitsWorld::All(int32_t object)
{
    std::vector<CInstance*> found;
    CInstance* self = m_pSelf;
    CInstance* other = m_pSelf;
    // With points self at each match in turn, which the lambda sees through its reference; the
    // local copies keep m_pSelf unchanged.
    With(object, self, other, [&] { found.push_back(self); });
    return found;
}

std::vector<double> UnitsWorld::Played()
{
    std::vector<double> sounds;
    for (const Recorded& call : Calls("scr_audio_play"))
        sounds.push_back(call.Real(0));
    return sounds;
}
