// An instance that holds the global instance's variables for a while (the one room creation code runs on when
// the object model is on) names its slots by the global table, as the global instance does: a name looked up on
// it finds the global slot of that name.
#include "VariableTestSupport.h"

namespace
{
class GlobalVariablesLent : public VariableWorld
{
};
} // namespace

TEST_F(GlobalVariablesLent, AnInstanceHoldingTheGlobalVariablesNamesItsSlotsByTheGlobalTable)
{
    g_VariableNameTables = true;
    Variable_AllocNameTables(3, 3);
    // "gold" is global slot 2 and instance slot 0.
    Variable_SetName("gold", TARGET_GLOBAL, 2);
    Variable_SetName("gold", TARGET_SELF, 0);
    CInstance holder(0.0f, 0.0f, 0, 0, false);
    RValue* const own = holder.m_pSlots;
    const int32_t ownCount = holder.m_SlotCount;
    CVariableList* const ownList = holder.m_pVariables;
    holder.m_pSlots = GlobalInstance->m_pSlots;
    holder.m_SlotCount = GlobalInstance->m_SlotCount;
    holder.m_pVariables = GlobalInstance->m_pVariables;
    EXPECT_EQ(Variable_FindSlotForObject(&holder, "gold"), 2);
    EXPECT_EQ(Variable_InstanceIdOnObject(&holder, VARIABLE_USER_BASE), VARIABLE_USER_BASE + 2);
    holder.m_pSlots = own;
    holder.m_SlotCount = ownCount;
    holder.m_pVariables = ownList;
    // With its own variables it is an instance like any other.
    EXPECT_EQ(Variable_FindSlotForObject(&holder, "gold"), 0);
    EXPECT_EQ(Variable_InstanceIdOnObject(&holder, VARIABLE_USER_BASE), VARIABLE_USER_BASE);
}
