// Bytecode events whose own object is deleted while they run.
#include "Files/Base/Code_Function.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Room/Room_Class.h"
#include "tests/VM/BytecodeFixture.h"

#include <gtest/gtest.h>

namespace
{
std::string Steps(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '|') c = '\n';
    return out;
}
} // namespace

// The event's code goes on after the script that deleted its object returns, and after object_delete called
// by the event itself: its code stays until the event has ended.
TEST(BytecodeObjectDelete, AnEventGoesOnAfterItsOwnObjectIsDeleted)
{
    int32_t id;
    if (!Code_Function_Find("object_delete", &id)) Function_Resource_Init();
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts({Pack::Script{"scr_delete", 2}, Pack::Script{"scr_nothing", 3}}); };
    VMTest::CBytecodeGame game(
        {{"by_script", Steps("call.i scr_delete 0|popz.v|push.d 7|conv.d.v|call.i test_record 1|popz.v")},
         {"itself", Steps("push.d 0|conv.d.v|call.i object_delete 1|popz.v|call.i scr_nothing 0|popz.v"
                          "|push.d 8|conv.d.v|call.i test_record 1|popz.v")},
         {"scr_delete", Steps("push.d 0|conv.d.v|call.i object_delete 1|popz.v")},
         {"scr_nothing", ""}},
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    CRoom room;
    Run_SetCurrentRoom(&room);
    for (const int32_t entry : {0, 1})
    {
        SCOPED_TRACE(entry);
        Object_Init();
        const int32_t object = Object_Add();
        auto* event = new CEvent();
        event->m_pCode = new CCode(entry, 0);
        event->m_pMarker = "";
        FindObject(object)->m_Events[EVENT_STEP].SetLength(1);
        FindObject(object)->m_Events[EVENT_STEP][0] = event;
        CInstance instance(0.0f, 0.0f, 100001, object, true);
        VMTest::Recorded().clear();
        PerformEvent(&instance, &instance, object, EVENT_STEP, 0);
        EXPECT_FALSE(Object_Exists(object));
        EXPECT_FALSE(errors.Raised()) << errors.Report();
        ASSERT_EQ(VMTest::Recorded().size(), 1u);
        EXPECT_EQ(VMTest::Recorded()[0], entry == 0 ? "real 7" : "real 8");
    }
    Run_SetCurrentRoom(nullptr);
    Object_ClearAll();
}
