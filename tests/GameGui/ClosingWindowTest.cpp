// Widgets of a window that is closing (locked while it slides out) beside the same screen opened again.
#include "tests/GameGui/GuiWorld.h"

#include <gtest/gtest.h>

using namespace Game;

class ClosingWindow : public GuiWorld
{
protected:
    CInstance* Radio(CInstance* window, double row, double buttonId, const char* value, double status)
    {
        const Value id = Run(window, Script::scr_gui_create_radio,
                             {0, row, buttonId, 0, 0, 0, 0, value, "FONT_DEFAULT_MEDIUM", -1, -1, "radio_effects",
                              Script::scr_callback_menu_main, "DEFAULT", value, status});
        return FindInstance(ToIndex(id.Real()));
    }
    void Destroy(CInstance* instance)
    {
        CInstance* s = instance;
        CInstance* o = instance;
        Call(BUILTIN(instance_destroy), s, o);
    }
};

// The graphics screen left and opened again at once: the old window, locked, still holds its three options
// while the new one builds its own with the same group id. The runner steps the older instances first.
TEST_F(ClosingWindow, AClosingWindowsChoiceLeavesTheReopenedGroupAlone)
{
    Record(BUILTIN(string_width), "width", 40);
    Record(BUILTIN(string_height), "height", 12);
    for (const bool sameChoice : {true, false})
    {
        SCOPED_TRACE(sameChoice ? "the same choice in both windows" : "another choice in the new window");
        CInstance* old = Window();
        CInstance* oldLow = Radio(old, -1, 1, "LOW", 0);
        CInstance* oldHigh = Radio(old, 1, 3, "HIGH", 1);
        Run(m_pSelf, Script::scr_gui_lock_window, {old->m_ID});
        CInstance* fresh = Window();
        CInstance* low = Radio(fresh, -1, 1, "LOW", sameChoice ? 0 : 1);
        CInstance* high = Radio(fresh, 1, 3, "HIGH", sameChoice ? 1 : 0);
        StepAll({old->m_ID, oldLow->m_ID, oldHigh->m_ID, fresh->m_ID, low->m_ID, high->m_ID}, 3);
        EXPECT_EQ(Real(high, VAR(my_status)), sameChoice ? 1 : 0);
        EXPECT_EQ(Real(low, VAR(my_status)), sameChoice ? 0 : 1);
        EXPECT_EQ(Real(oldHigh, VAR(my_status)), 0) << "the open window's choice still speaks for the group";

        // The old window goes when its slide ends; its options follow, and the new choice stays.
        Destroy(old);
        StepAll({oldLow->m_ID, oldHigh->m_ID, low->m_ID, high->m_ID}, 2);
        EXPECT_EQ(Live(oldHigh->m_ID), nullptr);
        EXPECT_EQ(Real(sameChoice ? high : low, VAR(my_status)), 1);
        Destroy(fresh);
        StepAll({low->m_ID, high->m_ID});
    }
}
