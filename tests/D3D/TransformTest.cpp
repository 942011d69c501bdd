// The world-transform built-ins and their stack, and the projection built-ins, seen through the points they
// move and the pixels they put on the screen.
#include "tests/D3D/D3DFixture.h"

#include "Files/Sprite/Sprite_Main.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <vector>

using GraphicsCall::Call;
using GraphicsCall::R;

namespace
{
using Reals = std::vector<double>;

// The tests run the world-transform, stack and projection built-ins by name and look at what they
// leave behind: where a point ends up, what the stack answers, the camera's globals, the view
// matrix, or pixels read back from the device. The world matrix and its stack are state shared by
// all these calls, so the fixture empties the stack and sets the identity before each test. Within
// a test the order of calls matters, since an add builds on the world that the calls before it
// left.
class Transform : public D3DFixture
{
protected:
    void SetUp() override
    {
        D3DFixture::SetUp();
        // A skip raised in the base SetUp returns from that function only, so without this check
        // the calls below would still run.
        if (IsSkipped()) return;
        Call("d3d_transform_stack_clear", {});
        Call("d3d_transform_set_identity", {});
    }

    // Sends a point through the current world matrix and rounds each coordinate to four decimals.
    // A quarter turn in floats leaves a cosine of about -0.00000004 instead of 0; rounding removes
    // it, so results can be compared exactly. Expected values must therefore have no more than
    // four decimals.
    static Reals Moved(double x, double y, double z)
    {
        Reals out = Call("d3d_transform_vertex", {R(x), R(y), R(z)}).Reals();
        for (double& v : out)
            v = std::nearbyint(v * 1e4) / 1e4;
        return out;
    }
    // For built-ins without arguments; the stack calls answer 1 for yes or done and 0 for no or
    // refused.
    static double Answer(const char* name) { return Call(name, {}).Real(); }
};
} // namespace

TEST_F(Transform, SetAndAddBuildTheWorldMatrix)
{
    struct Step
    {
        const char* name;
        std::vector<double> args;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        Reals point, expected;
    };
    // Each case opens with a set call, which discards the world of the case before, so the cases
    // do not depend on their order. An add acts after what is there: translating then scaling
    // gives (1 + 1) × 2 = 4 in x, scaling then translating gives 1 × 2 + 1 = 3. In "added
    // rotations" the origin moves to (1, 0, 0), turns about z to (0, -1, 0) and about x to (0, 1,
    // 0). The axis (0, 0, 2) shows that an axis need not have length one.
    const Case cases[] = {
        {"translation", {{"d3d_transform_set_translation", {1, 2, 3}}}, {1, 1, 1}, {2, 3, 4}},
        {"scaling", {{"d3d_transform_set_scaling", {2, 3, 4}}}, {1, 1, 1}, {2, 3, 4}},
        {"rotation about z", {{"d3d_transform_set_rotation_z", {90}}}, {1, 0, 0}, {0, -1, 0}},
        {"rotation about x", {{"d3d_transform_set_rotation_x", {90}}}, {0, 1, 0}, {0, 0, -1}},
        {"rotation about y", {{"d3d_transform_set_rotation_y", {90}}}, {0, 0, 1}, {-1, 0, 0}},
        {"rotation about an axis turns as the single-axis rotations do",
         {{"d3d_transform_set_rotation_axis", {0, 0, 2, 90}}},
         {1, 0, 0},
         {0, -1, 0}},
        {"a set replaces what was there",
         {{"d3d_transform_set_scaling", {5, 5, 5}}, {"d3d_transform_set_translation", {1, 0, 0}}},
         {1, 1, 1},
         {2, 1, 1}},
        {"added after: translate, then scale",
         {{"d3d_transform_set_translation", {1, 2, 3}}, {"d3d_transform_add_scaling", {2, 2, 2}}},
         {1, 1, 1},
         {4, 6, 8}},
        {"added after: scale, then translate",
         {{"d3d_transform_set_scaling", {2, 2, 2}}, {"d3d_transform_add_translation", {1, 2, 3}}},
         {1, 1, 1},
         {3, 4, 5}},
        {"added rotations",
         {{"d3d_transform_set_translation", {1, 0, 0}},
          {"d3d_transform_add_rotation_z", {90}},
          {"d3d_transform_add_rotation_x", {180}}},
         {0, 0, 0},
         {0, 1, 0}},
        {"added axis rotation",
         {{"d3d_transform_set_identity", {}},
          {"d3d_transform_add_rotation_axis", {0, 0, 1, 90}},
          {"d3d_transform_add_rotation_y", {0}}},
         {1, 0, 0},
         {0, -1, 0}},
        {"identity",
         {{"d3d_transform_set_rotation_z", {30}}, {"d3d_transform_set_identity", {}}},
         {4, 5, 6},
         {4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        for (const Step& s : c.steps)
        {
            std::vector<RValue> args;
            for (double v : s.args)
                args.push_back(R(v));
            Call(s.name, args);
        }
        // Whole vectors are compared, so an answer with the wrong number of coordinates fails too.
        EXPECT_EQ(Moved(c.point[0], c.point[1], c.point[2]), c.expected) << c.name;
    }
}

TEST_F(Transform, TheStackSavesAndRestoresTheWorldMatrix)
{
    EXPECT_EQ(Answer("d3d_transform_stack_empty"), 1);
    EXPECT_EQ(Answer("d3d_transform_stack_pop"), 0) << "nothing to pop";
    EXPECT_EQ(Answer("d3d_transform_stack_top"), 0);
    EXPECT_EQ(Answer("d3d_transform_stack_discard"), 0);

    Call("d3d_transform_set_translation", {R(10), R(0), R(0)});
    EXPECT_EQ(Answer("d3d_transform_stack_push"), 1);
    EXPECT_EQ(Answer("d3d_transform_stack_empty"), 0);
    Call("d3d_transform_add_scaling", {R(2), R(2), R(2)});
    // The scaling comes after the translation: (1 + 10) × 2 = 22. The saved matrix has no scaling
    // and would give 11, which is how the checks below tell the two apart.
    EXPECT_EQ(Moved(1, 0, 0), (Reals{22, 0, 0}));

    EXPECT_EQ(Answer("d3d_transform_stack_top"), 1);
    EXPECT_EQ(Moved(1, 0, 0), (Reals{11, 0, 0})) << "top restores the saved matrix";
    EXPECT_EQ(Answer("d3d_transform_stack_empty"), 0) << "and keeps it";

    // The world already equals the saved matrix after the top call; without this change a pop that
    // restored nothing would pass.
    Call("d3d_transform_set_identity", {});
    EXPECT_EQ(Answer("d3d_transform_stack_pop"), 1);
    EXPECT_EQ(Moved(1, 0, 0), (Reals{11, 0, 0}));
    EXPECT_EQ(Answer("d3d_transform_stack_empty"), 1);

    // The world pushed here is the translation by 10 that the pop brought back. A discard that
    // loaded it would move the point to 11 instead of leaving it at 1.
    Call("d3d_transform_stack_push", {});
    Call("d3d_transform_set_identity", {});
    EXPECT_EQ(Answer("d3d_transform_stack_discard"), 1);
    EXPECT_EQ(Moved(1, 0, 0), (Reals{1, 0, 0})) << "discard leaves the world matrix";
    EXPECT_EQ(Answer("d3d_transform_stack_empty"), 1);

    // Two entries, so that a clear removing just the uppermost would leave the stack not empty.
    Call("d3d_transform_stack_push", {});
    Call("d3d_transform_stack_push", {});
    Call("d3d_transform_stack_clear", {});
    EXPECT_EQ(Answer("d3d_transform_stack_empty"), 1);
}

TEST_F(Transform, TheStackHolds51MatricesInOrder)
{
    for (int32_t i = 0; i < 51; ++i)
    {
        // Every matrix carries its own push number as its x translation, so each pop shows which
        // entry it returned.
        Call("d3d_transform_set_translation", {R(i), R(0), R(0)});
        ASSERT_EQ(Answer("d3d_transform_stack_push"), 1) << "push " << i + 1;
    }
    // A value that no stored matrix has: if the refused push overwrote the uppermost entry, the
    // first pop below would give 99 instead of 50.
    Call("d3d_transform_set_translation", {R(99), R(0), R(0)});
    EXPECT_EQ(Answer("d3d_transform_stack_push"), 0) << "the 52nd push finds the stack full";
    for (int32_t i = 50; i >= 0; --i)
    {
        ASSERT_EQ(Answer("d3d_transform_stack_pop"), 1);
        EXPECT_EQ(Moved(0, 0, 0), (Reals{double(i), 0, 0}));
    }
    // After 51 pops nothing is left, so the refused push did not add to the count either.
    EXPECT_EQ(Answer("d3d_transform_stack_pop"), 0);
}

// A world matrix put back from the stack's top culls sprites as pop and the setters do: a sprite at a place in
// view is drawn under it, where it was culled against the world of the last sprite drawn before.
TEST_F(Transform, SpritesAreCulledThroughTheWorldTheStackTopGivesBack)
{
    const std::vector<uint32_t> red(16, 0xFFFF0000u);
    CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
    sprite->LoadFromImage(red.data(), 4, 4, 1, false, false, false, 0, 0, 1);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // Saves the identity from SetUp, which the top call later gives back.
    Call("d3d_transform_stack_push", {});
    Call("d3d_transform_set_translation", {R(-1000), R(0), R(0)});
    // The translation by -1000 brings x = 1020 to 20 on the screen. This draw also makes the
    // translated world the last one used for culling.
    sprite->DrawSimple(0, 1020, 20);
    EXPECT_EQ(Answer("d3d_transform_stack_top"), 1);
    // Under the restored identity the sprite stands at 60, in view. Under the translation it would
    // stand at -940 and be culled, so the red pixel at (61, 21) proves that culling uses the
    // restored world.
    sprite->DrawSimple(0, 60, 20);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 21, 21), 0xFFFF0000u) << "drawn through the translation";
    EXPECT_EQ(Pixel(p, 61, 21), 0xFFFF0000u) << "drawn through the world the top gave back";
    Sprite_FreeAll();
}

TEST_F(Transform, ProjectionsSetTheCameraAndItsCullingMode)
{
    // The last two arguments are the near and far planes, 2 and 500, checked below.
    Call("d3d_set_projection_ext",
         {R(0), R(0), R(-100), R(0), R(0), R(0), R(0), R(1), R(0), R(60), R(1.5), R(2), R(500)});
    EXPECT_FALSE(g_Orthographic);
    EXPECT_FALSE(g_SpriteCullingOff);
    EXPECT_EQ(g_NearPlane, 2.0f);
    EXPECT_EQ(g_FarPlane, 500.0f);

    Call("d3d_set_projection_ortho", {R(0), R(0), R(160), R(120), R(0)});
    EXPECT_TRUE(g_Orthographic);
    EXPECT_TRUE(g_SpriteCullingOff) << "sprites are not culled under a projection the game set";
    EXPECT_EQ(g_FarPlane, 32000.0f);

    // Runs right after the orthographic call, so both flags have to be switched back, not merely
    // left alone.
    Call("d3d_set_projection_perspective", {R(0), R(0), R(160), R(120), R(0)});
    EXPECT_FALSE(g_Orthographic);
    EXPECT_FALSE(g_SpriteCullingOff);
}

TEST_F(Transform, ACameraCloserToAShapeShowsItLarger)
{
    const uint32_t red = 0xFFFF0000u, black = 0xFF000000u;
    Call("d3d_start", {});
    struct Case
    {
        double distance;
        // The colours expected in the middle and 20 pixels right of and below it. The square
        // reaches 6 pixels from the middle at distance 100 and 30 at distance 20, so the second
        // point is black first and red later.
        uint32_t centre, offCentre;
    };
    // At 100 units a 90-degree view is 200 units high, so the 20-unit square covers 12 of 120 pixels; at 20
    // units it covers 60.
    for (const Case& c : {Case{100, red, black}, Case{20, red, red}})
    {
        // The depth buffer is reset along with the colour, so the square drawn in the first round
        // cannot affect the second.
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1.0f, 0);
        // The cast keeps the fraction of the aspect ratio, which a division of integers would
        // drop.
        Call("d3d_set_projection_ext", {R(0), R(0), R(-c.distance), R(0), R(0), R(0), R(0), R(1), R(0), R(90),
                                        R(double(kWidth) / kHeight), R(1), R(1000)});
        DrawQuad(-10, -10, 10, 10, red);
        const std::vector<uint32_t> pixels = Pixels();
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(Pixel(pixels, 80, 60), c.centre) << c.distance;
        EXPECT_EQ(Pixel(pixels, 80 + 20, 60 + 20), c.offCentre) << c.distance;
        EXPECT_EQ(Pixel(pixels, 5, 5), black) << c.distance;
    }
    Call("d3d_end", {});
}

// An angle beyond the float range turns by what is left of it after whole turns: 360 × 2^120 degrees is whole
// turns and turns nothing, where the float it became was an infinity whose sine filled the world matrix, the
// view of a projection or a built matrix with values that are no number, and nothing was drawn through them.
TEST_F(Transform, AnAngleBeyondTheFloatRangeTurnsByWhatIsLeftAfterWholeTurns)
{
    // Scaling by a power of two changes only the exponent, so the double is an exact number of
    // whole turns, about 4.79e38, above the largest float of about 3.4e38.
    const double turns = std::ldexp(360.0, 120);
    ASSERT_GT(turns, 3.5e38);
    for (const double angle : {turns, -turns})
    {
        SCOPED_TRACE(angle);
        for (const char* name :
             {"d3d_transform_set_rotation_x", "d3d_transform_set_rotation_y", "d3d_transform_set_rotation_z",
              "d3d_transform_add_rotation_x", "d3d_transform_add_rotation_y", "d3d_transform_add_rotation_z"})
        {
            // A translation by nothing is the identity, so the set and the add forms start from
            // the same world and both must leave the point where it was.
            Call("d3d_transform_set_translation", {R(0), R(0), R(0)});
            Call(name, {R(angle)});
            EXPECT_EQ(Moved(1, 2, 3), (Reals{1, 2, 3})) << name;
        }
        for (const char* name : {"d3d_transform_set_rotation_axis", "d3d_transform_add_rotation_axis"})
        {
            Call("d3d_transform_set_identity", {});
            Call(name, {R(0), R(0), R(1), R(angle)});
            EXPECT_EQ(Moved(1, 2, 3), (Reals{1, 2, 3})) << name;
        }
        // Arguments four to six are the angles. With no offset and a scale of one, anything other
        // than the identity must come from them.
        const Reals built =
            Call("matrix_build", {R(0), R(0), R(0), R(angle), R(angle), R(angle), R(1), R(1), R(1)}).Reals();
        ASSERT_EQ(built.size(), 16u);
        // Elements 0, 5, 10 and 15 are the diagonal of the 4 × 4 matrix. They are compared without
        // rounding, since a remainder of exactly zero has to give exact ones and zeros.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(built[i], i % 5 == 0 ? 1.0 : 0.0) << "matrix_build element " << i;

        for (const char* name : {"d3d_set_projection_ortho", "d3d_set_projection_perspective"})
        {
            Call(name, {R(0), R(0), R(160), R(120), R(0)});
            // The view for angle 0 is the reference; the second call differs in its angle alone,
            // so all 16 elements must match.
            const D3DMATRIX straight = Matrix(MATRIX_VIEW);
            Call(name, {R(0), R(0), R(160), R(120), R(angle)});
            const D3DMATRIX turned = Matrix(MATRIX_VIEW);
            for (int32_t i = 0; i < 16; ++i)
                EXPECT_EQ(turned.m[i / 4][i % 4], straight.m[i / 4][i % 4]) << name << " view element " << i;
        }
    }
    Call("d3d_transform_set_identity", {});
}

// An angle given as a 32-bit integer turns as the same angle given as a real: 360 × 372,829 degrees, past 2^27, is
// whole turns and turns nothing, where the float it became was 8 degrees off and turned the world by them.
TEST_F(Transform, AnIntegerAnglePastTheFloatsWholeDegreesTurnsAsTheRealDoes)
{
    // This is 134,218,440. Floats of this size lie 16 apart, so the nearest one is 134,218,432,
    // which is 8 degrees short.
    const int64_t turns = 360 * int64_t{372829};
    // Guards the premise: for an angle that a float holds exactly, the test would pass without
    // proving anything.
    ASSERT_NE(double(float(turns)), double(turns));
    // Builds the value as a 32-bit integer, which the number fits; the kind of the argument is
    // what this test is about.
    const RValue angle = Fixture::Kind(VALUE_INT32, turns);
    for (const char* name :
         {"d3d_transform_set_rotation_x", "d3d_transform_set_rotation_z", "d3d_transform_add_rotation_y"})
    {
        Call("d3d_transform_set_identity", {});
        Call(name, {angle});
        EXPECT_EQ(Moved(1, 2, 3), (Reals{1, 2, 3})) << name;
    }
    Call("d3d_transform_set_identity", {});
    Call("d3d_transform_add_rotation_axis", {R(0), R(0), R(1), angle});
    EXPECT_EQ(Moved(1, 2, 3), (Reals{1, 2, 3})) << "d3d_transform_add_rotation_axis";
    // All three angles are integers here, so a single one taken through a float would disturb the
    // identity.
    const Reals built = Call("matrix_build", {R(0), R(0), R(0), angle, angle, angle, R(1), R(1), R(1)}).Reals();
    ASSERT_EQ(built.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(built[i], i % 5 == 0 ? 1.0 : 0.0) << "matrix_build element " << i;
    Call("d3d_transform_set_identity", {});
}
