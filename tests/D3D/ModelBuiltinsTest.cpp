// Models built with the model built-ins by name as the game builds them: the file a save writes, with the
// arguments converted as the game passes them, and the pixels of a model loaded back and drawn.
#include "tests/D3D/D3DFixture.h"

#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Graphics_API/GraphicsRecorder.h"
#include "Files/Graphics_API/Model.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/ValueOfObject.h"

#include <memory>
#include <string>
#include <vector>

using GraphicsCall::Call;
using GraphicsCall::R;
using GraphicsCall::Str;

namespace
{
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
// The draw colour reaches the pixels with the lowest bit of its word clear.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FEu;

class ModelBuiltins : public D3DFixture
{
protected:
    void SetUp() override
    {
        D3DFixture::SetUp();
        if (IsSkipped()) return;
        m_Area = std::make_unique<Fixture::CSaveArea>();
        Call("draw_set_colour", {R(0xFFFFFF)});
        Clear();
    }
    void TearDown() override
    {
        for (double m : m_Models)
            Call("d3d_model_destroy", {R(m)});
        m_Area.reset();
        Call("draw_set_colour", {R(0xFFFFFF)});
        D3DFixture::TearDown();
    }

    double NewModel()
    {
        m_Models.push_back(Call("d3d_model_create", {}).Real());
        return m_Models.back();
    }
    void Clear()
    {
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    }
    double Save(double model, const char* file)
    {
        const Str name(file);
        return Call("d3d_model_save", {R(model), name}).Real();
    }
    double Load(double model, const char* file)
    {
        const Str name(file);
        return Call("d3d_model_load", {R(model), name}).Real();
    }
    std::string Saved(const char* file) const { return Fixture::CSaveArea::Read(m_Area->save + file); }

    // A triangle from (20, 20) to (60, 20) and (40, 60).
    void Triangle(double model)
    {
        Call("d3d_model_primitive_begin", {R(model), R(4)});
        Call("d3d_model_vertex", {R(model), R(20), R(20), R(0)});
        Call("d3d_model_vertex", {R(model), R(60), R(20), R(0)});
        Call("d3d_model_vertex", {R(model), R(40), R(60), R(0)});
        Call("d3d_model_primitive_end", {R(model)});
    }

    std::unique_ptr<Fixture::CSaveArea> m_Area;
    std::vector<double> m_Models;
};

// Fields of 0 as the file writes them.
std::string Zeros(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "     0.0000";
    return out;
}
} // namespace

TEST_F(ModelBuiltins, ASavedTriangleIsTheVersionTheCountAndOneLinePerCommand)
{
    const double m = NewModel();
    Triangle(m);
    EXPECT_EQ(Save(m, "triangle.d3d"), -1);
    const std::string lines[] = {
        "100",
        "5",
        "0     4.0000" + Zeros(9),
        "2    20.0000    20.0000     0.0000" + Zeros(7),
        "2    60.0000    20.0000     0.0000" + Zeros(7),
        "2    40.0000    60.0000     0.0000" + Zeros(7),
        "1" + Zeros(10),
    };
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\r\n";
    EXPECT_EQ(Saved("triangle.d3d"), expected);
}

TEST_F(ModelBuiltins, ArgumentsAreStoredAsTheGamePassedThemConverted)
{
    // The index is rounded; colours and steps are rounded integers, closed is 1 from 0.5 up, the kind and
    // every other field are kept as they came.
    const double m = NewModel() + 0.4;
    struct Case
    {
        const char* name;
        std::vector<RValue> args; // after the index
        const char* line;
    };
    const Case cases[] = {
        {"d3d_model_primitive_begin", {R(4.4)}, "0     4.4000"},
        {"d3d_model_vertex_colour",
         {R(1), R(2), R(3), R(254.6), R(0.5)},
         "3     1.0000     2.0000     3.0000   255.0000     0.5000"},
        {"d3d_model_vertex_color",
         {R(1), R(2), R(3), R(16777215.4), R(1)},
         "3     1.0000     2.0000     3.0000 16777215.0000     1.0000"},
        {"d3d_model_vertex_texture",
         {R(1), R(2), R(3), R(0.25), R(0.75)},
         "4     1.0000     2.0000     3.0000     0.2500     0.7500"},
        {"d3d_model_vertex_texture_colour",
         {R(1), R(2), R(3), R(0.25), R(0.75), R(99.5), R(1)},
         "5     1.0000     2.0000     3.0000     0.2500     0.7500   100.0000     1.0000"},
        {"d3d_model_vertex_normal",
         {R(1), R(2), R(3), R(0), R(0), R(-1)},
         "6     1.0000     2.0000     3.0000     0.0000     0.0000    -1.0000"},
        {"d3d_model_vertex_normal_colour",
         {R(1), R(2), R(3), R(0), R(1), R(0), R(7.7), R(0.25)},
         "7     1.0000     2.0000     3.0000     0.0000     1.0000     0.0000     8.0000     0.2500"},
        {"d3d_model_vertex_normal_texture",
         {R(1), R(2), R(3), R(1), R(0), R(0), R(2), R(4)},
         "8     1.0000     2.0000     3.0000     1.0000     0.0000     0.0000     2.0000     4.0000"},
        {"d3d_model_vertex_normal_texture_colour",
         {R(1), R(2), R(3), R(0), R(0), R(1), R(0.5), R(0.5), R(65280.2), R(0.75)},
         "9     1.0000     2.0000     3.0000     0.0000     0.0000     1.0000     0.5000     0.5000 65280.0000     "
         "0.7500"},
        {"d3d_model_block",
         {R(0), R(0), R(0), R(10), R(20), R(30), R(2), R(3)},
         "10     0.0000     0.0000     0.0000    10.0000    20.0000    30.0000     2.0000     3.0000"},
        {"d3d_model_cylinder",
         {R(1), R(2), R(3), R(4), R(5), R(6), R(1), R(1), R(0.5), R(23.6)},
         "11     1.0000     2.0000     3.0000     4.0000     5.0000     6.0000     1.0000     1.0000     1.0000    "
         "24.0000"},
        {"d3d_model_cone",
         {R(1), R(2), R(3), R(4), R(5), R(6), R(1), R(1), R(0.49), R(7.2)},
         "12     1.0000     2.0000     3.0000     4.0000     5.0000     6.0000     1.0000     1.0000     0.0000     "
         "7.0000"},
        {"d3d_model_ellipsoid",
         {R(-1), R(-2), R(-3), R(1), R(2), R(3), R(1), R(2), R(15.8)},
         "13    -1.0000    -2.0000    -3.0000     1.0000     2.0000     3.0000     1.0000     2.0000    16.0000"},
        {"d3d_model_wall",
         {R(0), R(0), R(0), R(8), R(0), R(4), R(1), R(1)},
         "14     0.0000     0.0000     0.0000     8.0000     0.0000     4.0000     1.0000     1.0000"},
        {"d3d_model_floor",
         {R(0), R(0), R(0), R(8), R(8), R(0), R(4), R(4)},
         "15     0.0000     0.0000     0.0000     8.0000     8.0000     0.0000     4.0000     4.0000"},
        {"d3d_model_primitive_end", {}, "1"},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args = {R(m)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Call(c.name, args);
    }
    ASSERT_EQ(Save(m, "fields.d3d"), -1);
    const std::string text = Saved("fields.d3d");
    ASSERT_EQ(text.rfind("100\r\n16\r\n", 0), 0u) << text;
    size_t at = text.find("\r\n", text.find("\r\n") + 2) + 2;
    for (const Case& c : cases)
    {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << c.name;
        std::string line = text.substr(at, end - at);
        // Fields the command does not use are written as 0.
        std::string expected = c.line;
        while (expected.size() < line.size())
            expected += Zeros(1);
        EXPECT_EQ(line, expected) << c.name;
        at = end + 2;
    }

    // The integers read back as integers: the cylinder saved closed with 24 steps is saved again the same.
    const double copy = NewModel();
    EXPECT_EQ(Load(copy, "fields.d3d"), 1);
    ASSERT_EQ(Save(copy, "copy.d3d"), -1);
    EXPECT_EQ(Saved("copy.d3d"), text);
}

TEST_F(ModelBuiltins, ALoadedModelDrawsWhereItIsPutInTheDrawColourAndTexture)
{
    const double made = NewModel();
    Triangle(made);
    Call("d3d_model_floor", {R(made), R(100), R(20), R(0), R(140), R(60), R(0), R(1), R(1)});
    ASSERT_EQ(Save(made, "scene.d3d"), -1);

    const double m = NewModel();
    ASSERT_EQ(Load(m, "scene.d3d"), 1);
    Call("draw_set_colour", {R(0x0000FF)}); // red
    Call("d3d_model_draw", {R(m), R(0), R(0), R(0), R(-1)});
    Call("d3d_model_draw", {R(m), R(0), R(50), R(0), R(-1)});
    std::vector<uint32_t> p = Pixels();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(Pixel(p, 40, 30), kRed) << "the triangle";
    EXPECT_EQ(Pixel(p, 40, 80), kRed) << "the triangle moved down";
    EXPECT_EQ(Pixel(p, 120, 40), kRed) << "the floor";
    EXPECT_EQ(Pixel(p, 120, 90), kRed) << "the floor moved down";
    EXPECT_EQ(Pixel(p, 22, 55), kBlack) << "beside the triangle";
    EXPECT_EQ(Pixel(p, 80, 40), kBlack) << "between the two";

    // Drawn again in blue: the same recording re-coloured.
    Clear();
    Call("draw_set_colour", {R(0xFF0000)});
    Call("d3d_model_draw", {R(m), R(0), R(0), R(0), R(-1)});
    p = Pixels();
    EXPECT_EQ(Pixel(p, 40, 30), kBlue);
    EXPECT_EQ(Pixel(p, 120, 40), kBlue);

    // The texture comes with the draw, as a texture value or as its number; its shapes take it too.
    const std::vector<uint32_t> green(4 * 4, kGreen);
    const int32_t slot = Texture_CreateFromPixels(4, 4, green.data(), int32_t(green.size() * 4));
    ASSERT_TRUE(Texture_Exists(slot));
    RValue texture;
    GraphicsArgs::SetTexture(&texture, slot);
    for (const RValue& t : {texture, R(slot)})
    {
        Clear();
        Call("draw_set_colour", {R(0xFFFFFF)});
        Call("d3d_model_draw", {R(m), R(0), R(0), R(0), t});
        p = Pixels();
        EXPECT_EQ(Pixel(p, 40, 30), kGreen) << "the triangle's texture coordinates are 0";
        EXPECT_EQ(Pixel(p, 120, 40), kGreen);
        EXPECT_EQ(Pixel(p, 80, 40), kBlack);
    }
    Texture_Free(slot);
}

TEST_F(ModelBuiltins, ASaveMakesTheFolderItsNameNames)
{
    const double m = NewModel();
    Triangle(m);
    EXPECT_EQ(Save(m, "models/level1/triangle.d3d"), -1);
    EXPECT_EQ(Saved("models/level1/triangle.d3d").rfind("100\r\n5\r\n", 0), 0u);
}

TEST_F(ModelBuiltins, AFileOfAnotherVersionIsFoundButLeavesTheModelEmpty)
{
    Fixture::CSaveArea::Write(m_Area->save + "future.d3d", "101\n1\n2 1 2 3\n");
    const double m = NewModel();
    Triangle(m);
    EXPECT_EQ(Load(m, "future.d3d"), 1);
    ASSERT_EQ(Save(m, "empty.d3d"), -1);
    EXPECT_EQ(Saved("empty.d3d"), "100\r\n0\r\n") << "what the model held before is gone too";
    Call("d3d_model_draw", {R(m), R(0), R(0), R(0), R(-1)});
    const std::vector<uint32_t> p = Pixels();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(Pixel(p, 40, 30), kBlack);
}

TEST_F(ModelBuiltins, AHandleThatNamesNoModelIsIgnored)
{
    const double kept = NewModel();
    ASSERT_EQ(kept, 0) << "the first free slot";
    Triangle(kept);
    const double gone = NewModel();
    Call("d3d_model_destroy", {R(gone)});
    // Values no handle can be name no model either, not the first one.
    for (double handle : {gone, gone + 1, -1.0, 1e20, -1e20})
    {
        Call("d3d_model_vertex", {R(handle), R(1), R(2), R(3)});
        Call("d3d_model_draw", {R(handle), R(0), R(0), R(0), R(-1)});
        Call("d3d_model_clear", {R(handle)});
        Call("d3d_model_destroy", {R(handle)});
        EXPECT_EQ(Save(handle, "none.d3d"), -1);
        EXPECT_EQ(Saved("none.d3d"), "<missing>") << handle;
    }
    EXPECT_EQ(LastReport(), "");
    const std::vector<uint32_t> p = Pixels();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(Pixel(p, 40, 30), kBlack) << "nothing was drawn";
    ASSERT_EQ(Save(kept, "kept.d3d"), -1);
    EXPECT_EQ(Saved("kept.d3d").rfind("100\r\n5\r\n", 0), 0u) << "the first model is untouched";
}

// A shape whose closed flag or step count is a script object whose valueOf destroys the model adds nothing:
// the model is gone once the conversion has run, where the shape went into the freed model.
TEST_F(ModelBuiltins, AnArgumentThatDestroysTheModelAddsNothing)
{
    double doomed = -1;
    Fixture::ValueOfObject doom([&] { Call("d3d_model_destroy", {R(doomed)}); }, 0xFF);
    const std::vector<std::pair<const char*, std::vector<RValue>>> cases = {
        {"d3d_model_cylinder", {R(0), R(0), R(0), R(4), R(4), R(4), R(1), R(1), doom, R(8)}},
        {"d3d_model_cone", {R(0), R(0), R(0), R(4), R(4), R(4), R(1), R(1), R(1), doom}},
    };
    for (const auto& [call, rest] : cases)
    {
        SCOPED_TRACE(call);
        doomed = Call("d3d_model_create", {}).Real();
        std::vector<RValue> args = rest;
        args.insert(args.begin(), R(doomed));
        Call(call, args);
        EXPECT_EQ(Save(doomed, "gone.d3d"), -1.0) << "no model to save";
    }
}

// A model's primitive kind is rounded as d3d_primitive_begin rounds it, halves to even: 4.5 and 3.5 are the
// triangle list, whose four vertices make one triangle, where the replay rounded halves away from zero and drew
// 4.5 as a strip of two.
TEST_F(ModelBuiltins, APrimitiveKindIsRoundedAsTheDirectBeginRoundsIt)
{
    const double corners[4][2] = {{20, 20}, {60, 20}, {20, 60}, {60, 60}};
    for (const double kind : {4.5, 3.5})
    {
        SCOPED_TRACE(kind);
        Clear();
        Call("d3d_primitive_begin", {R(kind)});
        for (const auto& c : corners)
            Call("d3d_vertex", {R(c[0]), R(c[1]), R(0)});
        Call("d3d_primitive_end", {});
        const std::vector<uint32_t> direct = Pixels();
        ASSERT_FALSE(direct.empty());
        EXPECT_NE(Pixel(direct, 25, 25), kBlack);
        EXPECT_EQ(Pixel(direct, 55, 55), kBlack) << "one triangle";

        Clear();
        const double m = NewModel();
        Call("d3d_model_primitive_begin", {R(m), R(kind)});
        for (const auto& c : corners)
            Call("d3d_model_vertex", {R(m), R(c[0]), R(c[1]), R(0)});
        Call("d3d_model_primitive_end", {R(m)});
        Call("d3d_model_draw", {R(m), R(0), R(0), R(0), R(-1)});
        const std::vector<uint32_t> drawn = Pixels();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(Pixel(drawn, 55, 55), kBlack) << "one triangle";
        EXPECT_TRUE(drawn == direct) << "the model draws what the same calls draw directly";
    }
}

// A model's round shape takes a step count beyond the integer range as the most steps a shape has, as the shape
// drawn directly does, where the count was wrapped to its low 32 bits or read as 0 and the model drew 3 steps.
TEST_F(ModelBuiltins, AStepCountBeyondTheIntegerRangeRecordsTheMostSteps)
{
    struct Case
    {
        const char* name;
        double steps;
        int32_t triangles;
    };
    // An open cylinder or cone of n steps is a strip of 2n triangles; an ellipsoid of 128 steps is 64 bands of
    // 256 triangles.
    const Case cases[] = {
        {"d3d_model_cylinder", 3e9, 256}, {"d3d_model_cylinder", 1e12, 256},       {"d3d_model_cylinder", -3e9, 6},
        {"d3d_model_cone", 5e9, 256},     {"d3d_model_ellipsoid", 1e12, 64 * 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.steps) + " steps");
        const double m = NewModel();
        std::vector<RValue> args = {R(m), R(60), R(40), R(0), R(100), R(80), R(10), R(1), R(1)};
        if (std::string(c.name) != "d3d_model_ellipsoid") args.push_back(R(0));
        args.push_back(R(c.steps));
        Call(c.name, args);
        Call("d3d_model_draw", {R(m), R(0), R(0), R(0), R(-1)});
        const CModel3D* model = Model_Get(int32_t(m));
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->m_pRecorderHead, nullptr);
        EXPECT_EQ(model->m_pRecorderHead->triangles.count / 3, c.triangles);
    }
}
