// Script values that name a persistent instance: the instance travels from room to room as a copy of itself,
// and the values go on naming it.
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Frame/FrameWorld.h"

#include <string>

using namespace FrameScene;

namespace
{
// What the global's property names: "instance <id>", "null", or the kind.
std::string Named(const char* name)
{
    const RValue* cell = GlobalInstance->FindOrAddProperty(name);
    if (cell->Kind() == VALUE_NULL) return "null";
    if (cell->Kind() != VALUE_OBJECT || cell->pObj == nullptr) return "kind " + std::to_string(cell->Kind());
    if (cell->pObj->m_ObjectKind != OBJECT_KIND_INSTANCE) return "object";
    const auto* instance = static_cast<const CInstance*>(cell->pObj);
    if (instance != FindInstance(instance->m_ID)) return "a stale copy";
    return "instance " + std::to_string(instance->m_ID);
}
} // namespace

// Room 0 places the persistent instance; room 1 does not, so it arrives there as a new instance, and room 0
// entered again hands the carried state to its placed instance of the id.
TEST_F(FrameWorld, ScriptValuesNamingAPersistentInstanceFollowItAcrossRooms)
{
    Start({Object("obj_p", {}, true), Object("obj_plain", {})},
          {Room("rm", {Place(0, 100001), Place(1, 100002)}), Room("rm2", {})});
    const bool savedModel = g_ObjectModel;
    g_ObjectModel = true;
    GlobalInstance->AddObjectProperty("traveller", FindInstance(100001), 0);
    GlobalInstance->AddObjectProperty("stayer", FindInstance(100002), 0);
    // A scope whose outer scope is the instance (code run with it).
    ZVObjectBase* inner = ZVObject_NewEmpty(0);
    inner->m_pAux = FindInstance(100001);
    GlobalInstance->AddObjectProperty("inner", inner, 0);

    Run_GotoRoom(1);
    EXPECT_EQ(Named("traveller"), "instance 100001") << "into a room that places no instance of the id";
    EXPECT_EQ(Named("stayer"), "null") << "the instance left behind is gone";
    Run_GotoRoom(0);
    EXPECT_EQ(Named("traveller"), "instance 100001") << "into a room that places its id";
    EXPECT_EQ(inner->m_pAux, FindInstance(100001)) << "the scope link follows the instance too";
    GlobalInstance->FindOrAddProperty("inner")->kind = VALUE_UNDEFINED;
    ZVObjectPool_Release(inner);

    // A restart ends the instance with its game: the value names nothing, not the new game's instance of the id.
    Run_EndGame();
    StartGame();
    ASSERT_NE(FindInstance(100001), nullptr);
    EXPECT_EQ(Named("traveller"), "null") << "after a restart";
    g_ObjectModel = savedModel;
}
