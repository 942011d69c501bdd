// The window layer's system built-ins close the general group, in their order, and reach the window layer.
#include "tests/Function/BuiltinCall.h"

#include <string>

using namespace BuiltinCall;

namespace
{
// Registers the built-ins, then searches the table from the front, so the answer is the first
// index whose name matches, or -1 when there is none.
int32_t IdOf(const char* name)
{
    Register();
    for (int32_t i = 0; i < g_FunctionCount; ++i)
        if (std::string(g_pFunctions[i].m_Name) == name) return i;
    return -1;
}
} // namespace

TEST(SystemBuiltins, FollowTheExternalGroupInOrder)
{
    const char* names[] = {"window_handle",      "window_device",      "set_program_priority", "set_application_title",
                           "clipboard_has_text", "clipboard_get_text", "clipboard_set_text"};
    // The seven names must hold ids first + 0 to first + 6 without a gap. A name that is not
    // registered gives -1, which cannot equal any of these since first is at least 0.
    const int32_t first = IdOf("window_handle");
    ASSERT_GE(first, 0);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(IdOf(names[i]), first + i) << names[i];
    EXPECT_LT(IdOf("external_free"), first);
}

TEST(SystemBuiltins, ClipboardTextGoesRoundThroughTheBuiltins)
{
    Str text("Skarnhold clipboard");
    Call("clipboard_set_text", {text});
    EXPECT_EQ(Call("clipboard_has_text", {}).Real(), 1.0);
    EXPECT_EQ(Call("clipboard_get_text", {}).Text(), "Skarnhold clipboard");
}
