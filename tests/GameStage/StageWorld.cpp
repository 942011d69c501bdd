// The stage fixture: fakes for the random built-ins and stand-ins for helpers the game has not written yet.
#include "tests/GameStage/StageWorld.h"
#include "tests/GameStage/StandIns.h"

#include "Files/Base/Code_Function.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"

#include <gtest/gtest.h>

// Gives the stage tests a controlled world: a queue of prepared random values, temporary bodies
// for scripts that have none, and helpers to make, find and destroy instances and to read the
// tables. Set-up builds the framework and the game, then routes three random built-ins through the
// queue; when it is empty they fall back to the real ones. The queue is static because the fakes
// are plain functions without access to the fixture. Tear-down empties it and takes the temporary
// bodies out before the framework goes down.
std::deque<double> StageWorld::s_Rolls;

namespace
{
// The indices of the real built-ins, read in SetUp before the fakes are installed, so that Draw
// can still reach them.
int32_t s_RealIrandom = -1, s_RealIrandomRange = -1, s_RealChoose = -1;
std::vector<CodeTableEntry*> s_StoodIn;

// One queue serves all three built-ins, so values go out in call order whichever function asks. A
// queued value is returned as it is, without a check against the call's bounds or choices.
void Draw(RValue* result, CInstance* self, CInstance* other, int32_t n, RValue* a, int32_t real)
{
    if (!StageWorld::s_Rolls.empty())
    {
        result->kind = VALUE_REAL;
        result->flags = 0;
        result->val = StageWorld::s_Rolls.front();
        StageWorld::s_Rolls.pop_front();
        return;
    }
    // The fake gets its arguments as an array of values, but the call helper wants an array of
    // pointers to them.
    RValue* pointers[16];
    for (int32_t i = 0; i < n && i < 16; ++i)
        pointers[i] = &a[i];
    ZVCallBuiltin(self, other, result, n, real, pointers);
}
void Irandom(RValue* r, CInstance* s, CInstance* o, int32_t n, RValue* a) { Draw(r, s, o, n, a, s_RealIrandom); }
void IrandomRange(RValue* r, CInstance* s, CInstance* o, int32_t n, RValue* a)
{
    Draw(r, s, o, n, a, s_RealIrandomRange);
}
void Choose(RValue* r, CInstance* s, CInstance* o, int32_t n, RValue* a) { Draw(r, s, o, n, a, s_RealChoose); }

// Fills a script's entry just when it has no function yet, so a real implementation takes
// precedence as soon as it exists. Filled entries are remembered so that TearDown can empty them
// again.
void StandIn(int32_t script, RValue* (*body)(CInstance*, CInstance*, RValue*, int32_t, RValue**))
{
    CScript* data = Script_GetData(script);
    if (data == nullptr || data->m_pEntry == nullptr || data->m_pEntry->pFunc != nullptr) return;
    data->m_pEntry->pFunc = CodeTable_Function(body);
    s_StoodIn.push_back(data->m_pEntry);
}
} // namespace

// At global scope: the slot records the helper macros name are global.
// Level scaling kept in the test: a level of 0 to the highest level interpolates the range linearly.
static double s_LevelMax = 0;
// Keeps the highest level for later LevelExe calls, until the next init. A false first argument
// stores 0, which turns scaling off.
static RValue* LevelInit(CInstance*, CInstance*, RValue* result, int32_t n, RValue** a)
{
    s_LevelMax = Game::Argument(n, a, 0).Truth() ? Game::Argument(n, a, 2).Real() : 0;
    return result;
}
// With scaling off the result is left as it came in. Otherwise a range of 10 to 20 with a highest
// level of 5 gives 10 + 10 / 5 x 2 = 14 at level 2.
static RValue* LevelExe(CInstance*, CInstance*, RValue* result, int32_t n, RValue** a)
{
    using namespace Game;
    if (s_LevelMax <= 0) return result;
    const double low = Argument(n, a, 0).Real();
    const double high = Argument(n, a, 1).Real();
    return Return(result, low + (high - low) / s_LevelMax * Argument(n, a, 2).Real());
}
// Returns the first, second or third argument for LOW, MED or HIGH, and 0 for any other setting.
// The choice is also stored on the calling instance as effects_value.
static RValue* EffectsLevel(CInstance* self, CInstance*, RValue* result, int32_t n, RValue** a)
{
    using namespace Game;
    const Value level = GetGlobal(VAR(OPTION_GRAPHICS_EFFECTS));
    Value chosen = 0;
    const char* names[] = {"LOW", "MED", "HIGH"};
    for (int32_t i = 0; i < 3; ++i)
        if (StateIs(level, names[i])) chosen = Argument(n, a, i);
    Set(self, VAR(effects_value), chosen);
    return Return(result, chosen);
}

void StageWorld::SetUp()
{
    FrameworkWorld::SetUp();
    // The tween library starts with the game (its extension's init), before any object runs.
    Run(Script::TweenVTS_Init);
    StartUp();
    Run_SetCurrentRoom(Room_Data(Room::rm_gameplay));
    s_Rolls.clear();
    s_RealIrandom = BUILTIN(irandom).index;
    s_RealIrandomRange = BUILTIN(irandom_range).index;
    s_RealChoose = BUILTIN(choose).index;
    Fake(BUILTIN(irandom), Irandom);
    Fake(BUILTIN(irandom_range), IrandomRange);
    Fake(BUILTIN(choose), Choose);
    StandIn(Script::scr_skeleton_create, StandInSkeletonCreate);
    StandIn(Script::scr_instance_destroy, StandInInstanceDestroy);
    StandIn(Script::scr_level_init, LevelInit);
    StandIn(Script::scr_level_exe, LevelExe);
    StandIn(Script::scr_options_graphics_effects, EffectsLevel);
}

// The entries go back to null so that the next test's StandIn finds them empty and fills them
// afresh.
void StageWorld::TearDown()
{
    for (CodeTableEntry* entry : s_StoodIn)
        entry->pFunc = nullptr;
    s_StoodIn.clear();
    s_Rolls.clear();
    // Destroys made outside a frame stay queued; they name this test's instances.
    Run_ClearQueues();
    FrameworkWorld::TearDown();
}

CInstance* StageWorld::Create(int32_t object, double x, double y)
{
    return Instance(Game::Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {x, y, object}));
}

// Collects the matches in a list of its own, so a caller can destroy instances while looping over
// it. The local self is what With moves from match to match; the fixture's own pointer stays put.
std::vector<CInstance*> StageWorld::Instances(int32_t object)
{
    std::vector<CInstance*> found;
    CInstance* self = m_pSelf;
    CInstance* other = m_pSelf;
    Game::With(object, self, other, [&] { found.push_back(self); });
    return found;
}

// Instance ids start at 100000, so object indices, the special negative targets and values that
// aren't numbers give null without a lookup.
CInstance* StageWorld::Instance(const Game::Value& id)
{
    return id.IsNumber() && id.Real() >= 100000 ? FindInstance(static_cast<int32_t>(id.Real())) : nullptr;
}

// The built-in destroys whoever calls it, so the victim is passed as the caller.
void StageWorld::Destroy(CInstance* instance)
{
    Game::Call(BUILTIN(instance_destroy), instance, instance);
}

double StageWorld::Cell(int32_t row, int32_t column)
{
    return Game::GetGlobalAt(VAR(ENTITIES_ARRAY), Game::At(row, column)).Real();
}

void StageWorld::SetCell(int32_t row, int32_t column, double value)
{
    Game::SetGlobalAt(VAR(ENTITIES_ARRAY), Game::At(row, column), value);
}

// LANG_DATA selects the row of the current language and n the entry, the same pair that Language
// reads back.
void StageWorld::SetLanguage(int32_t n, const char* text)
{
    Game::SetGlobalAt(VAR(LANG_CURRENT), Game::At(Game::ToIndex(Global(VAR(LANG_DATA))), n), text);
}

std::string StageWorld::Language(int32_t n)
{
    return Text(Game::GetGlobalAt(VAR(LANG_CURRENT), Game::At(Game::ToIndex(Global(VAR(LANG_DATA))), n)));
}

// Also registers the monster as ID_PLAYER, or TARGET_NOONE if it couldn't be made, so callers
// should check the returned pointer.
CInstance* StageWorld::MakePlayer(double x, double y)
{
    CInstance* player = Create(Object::obj_monster_001, x, y);
    Game::SetGlobal(VAR(ID_PLAYER), player != nullptr ? player->m_ID : TARGET_NOONE);
    return player;
}
