// The entity tests' world and its recorders.
#include "tests/GameEntities/EntitiesWorld.h"

#include "Files/Base/Code_Function.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "game/monster/Monster.h"

#include <array>
#include <utility>

namespace
{
// Replaces game built-ins and scripts with recorders for the length of a test, then puts the
// scripts' own functions back. A replaced function is not told which name it stands for, so a
// table of template instances supplies one function per slot, and the slot number leads to the
// name and the answer. Calls of both kinds land in one shared log in the order they happen. SetUp
// has to come before Record and RecordScript, because it takes the slot count back to 0.
std::vector<Recorded> s_Log;
constexpr size_t kSlots = 48;
std::array<std::string, kSlots> s_Names;
std::array<Game::Value, kSlots> s_Answers;
size_t s_Used = 0;

void Keep(size_t slot, double self, int32_t count, RValue* arguments)
{
    Recorded call{s_Names[slot], self, {}};
    for (int32_t i = 0; i < count; ++i)
    {
        Game::Value v;
        RValueAssign(v.Raw(), &arguments[i]);
        call.arguments.push_back(v);
    }
    s_Log.push_back(std::move(call));
}

template <size_t K> void BuiltinRecorder(RValue* result, CInstance* self, CInstance*, int32_t n, RValue* a)
{
    Keep(K, self != nullptr ? self->m_ID : 0, n, a);
    RValueAssign(result, s_Answers[K].Raw());
}

// Scripts receive an array of pointers to their arguments where built-ins receive the values in a
// row, so this repeats the loop of Keep instead of calling it.
template <size_t K> RValue* ScriptRecorder(CInstance* self, CInstance*, RValue* result, int32_t n, RValue** a)
{
    Recorded call{s_Names[K], self != nullptr ? double(self->m_ID) : 0, {}};
    for (int32_t i = 0; i < n; ++i)
    {
        Game::Value v;
        RValueAssign(v.Raw(), a[i]);
        call.arguments.push_back(v);
    }
    s_Log.push_back(std::move(call));
    RValueAssign(result, s_Answers[K].Raw());
    return result;
}

// The pack 0 to 47 becomes one function pointer per slot, so an index into the table equals the K
// its function was built with.
template <size_t... K> constexpr std::array<TRoutine, kSlots> Builtins(std::index_sequence<K...>)
{
    return {&BuiltinRecorder<K>...};
}
template <size_t... K> constexpr std::array<PFUNC_SCRIPT, kSlots> Scripts(std::index_sequence<K...>)
{
    return {&ScriptRecorder<K>...};
}
const std::array<TRoutine, kSlots> s_Builtins = Builtins(std::make_index_sequence<kSlots>());
const std::array<PFUNC_SCRIPT, kSlots> s_Scripts = Scripts(std::make_index_sequence<kSlots>());

size_t Slot(const char* name, const Game::Value& answer)
{
    const size_t slot = s_Used++;
    // Slot 47 is the last; a 49th request in one test aborts instead of writing past the arrays.
    if (slot >= kSlots) std::abort();
    s_Names[slot] = name;
    s_Answers[slot] = answer;
    return slot;
}
} // namespace

// A missing argument, or one that is no text, gives a marker, since a std::string must not be
// built from a null pointer.
std::string Recorded::Text(size_t i) const
{
    return i < arguments.size() && arguments[i].Text() != nullptr ? arguments[i].Text() : "<not a text>";
}

void EntitiesWorld::SetUp()
{
    // The log and the slot count are static and outlive the fixture object, so they are reset for
    // the new test.
    s_Log.clear();
    s_Used = 0;
    FrameworkWorld::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the start-up has to
    // be stopped here as well.
    if (HasFatalFailure()) return;
    // The tween library starts with the game (its extension's init), before any object runs.
    FrameworkWorld::Run(Script::TweenVTS_Init);
    StartUp();
    Run_SetCurrentRoom(Room_Data(Room::rm_gameplay));
}

void EntitiesWorld::TearDown()
{
    for (auto it = m_StoodIn.rbegin(); it != m_StoodIn.rend(); ++it)
        Script_GetData(it->script)->m_pEntry->pFunc = it->previous;
    m_StoodIn.clear();
    Run_ClearQueues();
    FrameworkWorld::TearDown();
    s_Log.clear();
    for (Game::Value& answer : s_Answers)
        answer = Game::Value();
}

CInstance* EntitiesWorld::Create(int32_t object, double x, double y)
{
    const Game::Value id = Game::Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {x, y, object});
    return FindInstance(Game::ToIndex(id.Real()));
}

CInstance* EntitiesWorld::SpawnedMonster(double x, double y)
{
    CInstance* monster = Create(Object::obj_monster_001, x, y);
    CInstance* other = monster;
    MonsterSpawn(monster, other);
    Game::SetGlobal(VAR(ID_PLAYER), monster->m_ID);
    return monster;
}

Game::Value EntitiesWorld::Run(CInstance* self, int32_t script, std::initializer_list<Game::Value> arguments)
{
    return CallScriptWith(script, self, self, arguments);
}

int32_t EntitiesWorld::Count(int32_t object)
{
    return Game::ToIndex(Game::Call(BUILTIN(instance_number), m_pSelf, m_pSelf, {object}).Real());
}

bool EntitiesWorld::Alive(CInstance* instance)
{
    return Game::Call(BUILTIN(instance_exists), m_pSelf, m_pSelf, {instance->m_ID}).Truth();
}

int32_t EntitiesWorld::SpriteIndex(const char* name)
{
    return Sprite_Find(name);
}

void EntitiesWorld::Record(BuiltinSlotRecord& record, const char* name, Game::Value answer)
{
    Fake(record, s_Builtins[Slot(name, answer)]);
}

void EntitiesWorld::RecordScript(int32_t script, const char* name, Game::Value answer)
{
    CScript* data = Script_GetData(script);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->m_pEntry, nullptr);
    // The old function is saved before it is overwritten, for TearDown to put back.
    m_StoodIn.push_back({script, data->m_pEntry->pFunc});
    data->m_pEntry->pFunc = CodeTable_Function(s_Scripts[Slot(name, answer)]);
}

// Takes no slot, so calls of this body do not reach the log by themselves.
void EntitiesWorld::StandIn(int32_t script, PFUNC_SCRIPT body)
{
    CScript* data = Script_GetData(script);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->m_pEntry, nullptr);
    m_StoodIn.push_back({script, data->m_pEntry->pFunc});
    data->m_pEntry->pFunc = CodeTable_Function(body);
}

// Returns copies, which stay valid after ClearLog; the reference from Log changes with the next
// recorded call.
std::vector<Recorded> EntitiesWorld::Calls(const std::string& name) const
{
    std::vector<Recorded> calls;
    for (const Recorded& call : s_Log)
        if (call.name == name) calls.push_back(call);
    return calls;
}

const std::vector<Recorded>& EntitiesWorld::Log() const
{
    return s_Log;
}

void EntitiesWorld::ClearLog()
{
    s_Log.clear();
}

std::string EntitiesWorld::Text(CInstance* self, const VariableSlotRecord& variable)
{
    const Game::Value v = Game::Get(self, variable);
    return v.Text() != nullptr ? v.Text() : "<not a text>";
}
