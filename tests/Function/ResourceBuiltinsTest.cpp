// The object, script, sound and name-lookup built-ins on objects made at run time.
#include "Files/Object/Object_Main.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
class ResourceBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            Function_Resource_Init();
            return true;
        }();
        (void)registered;
        Object_ClearAll();
        Object_Init();
    }
    void TearDown() override { Object_ClearAll(); }
};
} // namespace

TEST_F(ResourceBuiltins, ObjectsParentsAndFlags)
{
    const double a = Call("object_add", {}).Real();
    const double b = Call("object_add", {}).Real();
    const double c = Call("object_add", {}).Real();
    Call("object_set_parent", {R(b), R(a)});
    Call("object_set_parent", {R(c), R(b)});
    EXPECT_EQ(Call("object_get_parent", {R(c)}).Real(), b);
    EXPECT_EQ(Call("object_is_ancestor", {R(c), R(a)}).Real(), 1.0);
    EXPECT_EQ(Call("object_is_ancestor", {R(a), R(c)}).Real(), 0.0);
    EXPECT_EQ(Call("object_is_ancestor", {R(a), R(-1)}).Real(), 1.0) << "every chain ends in -1";

    ErrorCapture errors;
    Call("object_set_parent", {R(a), R(a)});
    EXPECT_FALSE(errors.Raised()) << "an object as its own parent changes nothing and reports nothing";
    Call("object_set_parent", {R(a), R(c)});
    EXPECT_TRUE(errors.Reported("Creating a cycle in the parent relation."));
    EXPECT_EQ(Call("object_get_parent", {R(a)}).Real(), -1.0);
    errors.Reset();
    Call("object_set_parent", {R(a), R(999)});
    EXPECT_TRUE(errors.Reported("Setting a non-existing parent."));

    Call("object_set_solid", {R(a), R(1)});
    Call("object_set_depth", {R(a), R(-40)});
    EXPECT_EQ(Call("object_get_solid", {R(a)}).Real(), 1.0);
    EXPECT_EQ(Call("object_get_visible", {R(a)}).Real() , Call("object_get_visible", {R(b)}).Real());
    EXPECT_EQ(Call("object_get_depth", {R(a)}).Real(), -40.0);
    EXPECT_EQ(Call("object_get_depth", {R(999)}).Real(), -1.0);

    const std::string name = Call("object_get_name", {R(b)}).Text();
    Str text(name.c_str());
    EXPECT_EQ(Call("asset_get_type", {text}).Real(), 0.0);
    EXPECT_EQ(Call("asset_get_index", {text}).Real(), b);
    Str nothing("no_such_asset");
    EXPECT_EQ(Call("asset_get_type", {nothing}).Real(), -1.0);

    errors.Reset();
    EXPECT_EQ(Call("object_delete", {R(b)}).Real(), 1.0);
    EXPECT_EQ(Call("object_delete", {R(b)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Trying to delete non-existing object."));
}

TEST_F(ResourceBuiltins, MissingScriptsAndSounds)
{
    {
        ErrorCapture errors;
        EXPECT_TRUE(Call("script_execute", {R(12345), R(1)}).Undefined());
        EXPECT_TRUE(errors.Reported("Trying to execute non-existing script."));
    }
    EXPECT_EQ(Call("script_exists", {R(12345)}).Real(), 0.0);
    EXPECT_EQ(Call("script_get_name", {R(12345)}).Text(), "<undefined>");
    EXPECT_EQ(Call("sound_get_kind", {R(12345)}).Real(), -1.0);
    EXPECT_EQ(Call("sound_exists", {R(12345)}).Real(), 0.0);
}
