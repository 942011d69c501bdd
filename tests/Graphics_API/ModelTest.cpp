// 3D models: the command list, the model file written and read back, broken files, and drawing through the
// graphics recorder checked against drawing the same primitives directly.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/D3D_Shapes.h"
#include "Files/Graphics_API/GraphicsRecorder.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Model.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Platform/MemoryManager.h"
#include "tests/Graphics/ImageEncoders.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Exercises 3D models by saving, loading and drawing them. Commands added to a model are written
// as text and read back field by field, and damaged files show how much of them is kept. A draw
// replays the commands into a recording kept for that texture, and a later draw with the same
// texture uses the recording again, so the drawing tests look at the recorder's count and vertex
// lists as well as at pixels. Those tests share the global draw colour, matrices and texture
// settings, and set the ones their result depends on.
constexpr uint32_t kBlack = 0xFF000000u;

// Gives each test a new temporary folder and removes it afterwards, so a file name can be used
// again in another test without finding old contents.
class ModelFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. If it
        // fails, the assertion returns before m_Folder is set.
        std::string pattern = (std::filesystem::temp_directory_path() / "model-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        // An empty path means that no folder was made, so there is nothing to remove.
        if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder);
    }

    std::string PathOf(const char* name) const { return (m_Folder / name).string(); }
    // Writes by length, so NUL bytes reach the file, and in binary, so line ends stay as given.
    // The unnamed stream closes at the end of its statement, before the path is returned to a
    // caller that loads it.
    std::string Write(const char* name, const std::string& bytes) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }
    // Reads in binary so that "\r\n" can be compared exactly. A file that cannot be opened comes
    // back as an empty string.
    std::string Read(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::filesystem::path m_Folder;
};

// One command per type, every field it uses filled with a value the file's four decimals hold exactly.
void AddEveryCommand(CModel3D& m)
{
    // The type of each argument matters: a value given as int32_t is kept as an integer, and the
    // others as floats. Without the int32_t a colour or step count would be stored with the bits
    // of a float.
    m.AddCommand(MODEL_PRIMITIVE_BEGIN, {5.0f});
    m.AddCommand(MODEL_VERTEX, {1.0f, -2.5f, 3.25f});
    m.AddCommand(MODEL_VERTEX_COLOUR, {4.0f, 5.0f, 6.0f, int32_t{0xFFFFFF}, 0.5f});
    m.AddCommand(MODEL_VERTEX_TEXTURE, {7.0f, 8.0f, 9.0f, 0.125f, 0.875f});
    m.AddCommand(MODEL_VERTEX_TEXTURE_COLOUR, {1.0f, 2.0f, 3.0f, 0.5f, 1.5f, int32_t{0x123456}, 1.0f});
    m.AddCommand(MODEL_VERTEX_NORMAL, {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f});
    m.AddCommand(MODEL_VERTEX_NORMAL_COLOUR, {2.0f, 2.0f, 2.0f, 0.0f, 1.0f, 0.0f, int32_t{255}, 0.25f});
    m.AddCommand(MODEL_VERTEX_NORMAL_TEXTURE, {3.0f, 3.0f, 3.0f, 1.0f, 0.0f, 0.0f, 2.0f, 4.0f});
    m.AddCommand(MODEL_VERTEX_NORMAL_TEXTURE_COLOUR,
                 {4.0f, 4.0f, 4.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f, int32_t{0x00FF00}, 0.75f});
    m.AddCommand(MODEL_PRIMITIVE_END, {});
    m.AddCommand(MODEL_BLOCK, {0.0f, 0.0f, 0.0f, 10.0f, 20.0f, 30.0f, 2.0f, 3.0f});
    // This is command 11 counting from 0, and EveryCommandComesBackAsItWasSaved fetches it by that
    // index. A command inserted above it would move it.
    m.AddCommand(MODEL_CYLINDER, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 1.0f, 1.0f, int32_t{1}, int32_t{24}});
    m.AddCommand(MODEL_CONE, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 1.0f, 1.0f, int32_t{0}, int32_t{7}});
    m.AddCommand(MODEL_ELLIPSOID, {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f, 1.0f, 2.0f, int32_t{16}});
    m.AddCommand(MODEL_WALL, {0.0f, 0.0f, 0.0f, 8.0f, 0.0f, 4.0f, 1.0f, 1.0f});
    m.AddCommand(MODEL_FLOOR, {0.0f, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, 4.0f, 4.0f});
}

::testing::AssertionResult SameCommands(const CModel3D& a, const CModel3D& b)
{
    // The counts are compared first, so the loop can index both lists by the count of one.
    if (a.m_CommandCount != b.m_CommandCount)
        return ::testing::AssertionFailure() << a.m_CommandCount << " commands against " << b.m_CommandCount;
    for (int32_t i = 0; i < a.m_CommandCount; ++i)
    {
        const ModelCommand& x = *a.m_pCommands[i];
        const ModelCommand& y = *b.m_pCommands[i];
        if (x.type != y.type)
            return ::testing::AssertionFailure() << "command " << i << ": type " << x.type << " against " << y.type;
        // All ten values are compared, used by the type or not, and through .i for the float
        // fields too. A field the command does not use must therefore also survive the file.
        for (int32_t k = 0; k < 10; ++k)
            if (x.values[k].i != y.values[k].i)
                return ::testing::AssertionFailure()
                       << "command " << i << " (type " << x.type << ") value " << k + 1 << ": " << x.values[k].f
                       << " / " << x.values[k].i << " against " << y.values[k].f << " / " << y.values[k].i;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ModelFileTest, ATriangleListModelIsWrittenLineByLine)
{
    CModel3D model;
    model.AddCommand(MODEL_PRIMITIVE_BEGIN, {4.0f});
    model.AddCommand(MODEL_VERTEX, {1.0f, 2.0f, 3.0f});
    model.AddCommand(MODEL_VERTEX, {4.0f, 5.0f, 6.0f});
    model.AddCommand(MODEL_VERTEX, {7.0f, 8.0f, -9.5f});
    model.AddCommand(MODEL_PRIMITIVE_END, {});
    ASSERT_TRUE(model.Save(PathOf("tri.d3d").c_str()));
    // One value takes eleven characters: a space, then the number with four decimals,
    // right-aligned in ten.
    const std::string zero = "     0.0000";
    std::string zeros7, zeros9;
    for (int i = 0; i < 7; ++i)
        zeros7 += zero;
    zeros9 = zeros7 + zero + zero;
    // The file is the version, the number of commands, then one line for each command: its type
    // and ten values. The begin uses one value and is padded with nine zeros, a vertex uses three
    // and gets seven, and the end has ten zeros. Each line ends in "\r\n", the last one too.
    EXPECT_EQ(Read(PathOf("tri.d3d")), "100\r\n"
                                       "5\r\n"
                                       "0     4.0000" +
                                           zeros9 +
                                           "\r\n"
                                           "2     1.0000     2.0000     3.0000" +
                                           zeros7 +
                                           "\r\n"
                                           "2     4.0000     5.0000     6.0000" +
                                           zeros7 +
                                           "\r\n"
                                           "2     7.0000     8.0000    -9.5000" +
                                           zeros7 + "\r\n1" + zeros9 + zero + "\r\n");
}

TEST_F(ModelFileTest, EveryCommandComesBackAsItWasSaved)
{
    CModel3D model, loaded;
    AddEveryCommand(model);
    ASSERT_TRUE(model.Save(PathOf("all.d3d").c_str()));
    ASSERT_TRUE(loaded.Load(PathOf("all.d3d").c_str()));
    EXPECT_TRUE(SameCommands(model, loaded));
    // Saving the loaded copy must give the same bytes, so repeated loading and saving does not let
    // the file drift.
    ASSERT_TRUE(loaded.Save(PathOf("again.d3d").c_str()));
    EXPECT_EQ(Read(PathOf("again.d3d")), Read(PathOf("all.d3d")));

    // Integer fields are written as the real of their value and read back as integers.
    const std::string text = Read(PathOf("all.d3d"));
    // The search starts at a line end so that 11 is matched as the type of a line. The last two
    // values are the integers 1 and 24.
    EXPECT_NE(text.find("\r\n11     1.0000     2.0000     3.0000     4.0000     5.0000     6.0000     1.0000"
                        "     1.0000     1.0000    24.0000\r\n"),
              std::string::npos);
    // 16777215.0000 has thirteen characters and overflows the width of ten. The space before it is
    // still written, which keeps it apart from the value in front.
    EXPECT_NE(text.find(" 16777215.0000     0.5000"), std::string::npos);
    const ModelCommand& cylinder = *loaded.m_pCommands[11];
    EXPECT_EQ(cylinder.type, MODEL_CYLINDER);
    EXPECT_EQ(cylinder.values[8].i, 1);
    EXPECT_EQ(cylinder.values[9].i, 24);
}

// A colour field holds a whole 32-bit word (one with its alpha byte set, as the pixel reads answer): the file holds
// it exactly and it is read back exactly, not through a float that keeps 24 bits.
TEST_F(ModelFileTest, ColourWordsBeyondTwentyFourBitsComeBackWhole)
{
    CModel3D model, loaded;
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold: it would come back as
    // 16777216. 0xFE123457 has its top bit set and so is written as a negative number, and the
    // last two are the ends of the integer range.
    const int32_t colours[] = {0x7F123456, int32_t(0xFE123457u), 16777217, INT32_MIN, INT32_MAX};
    for (const int32_t colour : colours)
        model.AddCommand(MODEL_VERTEX_COLOUR, {1.0f, 2.0f, 3.0f, colour, 0.5f});
    ASSERT_TRUE(model.Save(PathOf("colours.d3d").c_str()));
    ASSERT_TRUE(loaded.Load(PathOf("colours.d3d").c_str()));
    ASSERT_EQ(loaded.m_CommandCount, 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(loaded.m_pCommands[i]->values[3].i, colours[i]) << std::hex << colours[i];
        // The field after the colour is checked as well, since a number this wide must not run
        // into its neighbour.
        EXPECT_EQ(loaded.m_pCommands[i]->values[4].f, 0.5f);
    }
    EXPECT_TRUE(SameCommands(model, loaded));
}

TEST_F(ModelFileTest, AnEmptyModelIsTwoLinesAndAnUnwritablePathIsRefused)
{
    CModel3D model;
    ASSERT_TRUE(model.Save(PathOf("empty.d3d").c_str()));
    // The count line is written even when it is 0, with nothing after it.
    EXPECT_EQ(Read(PathOf("empty.d3d")), "100\r\n0\r\n");
    // Save does not create missing folders; it returns false and leaves the disk as it was.
    EXPECT_FALSE(model.Save(PathOf("no-such-folder/model.d3d").c_str()));
    EXPECT_FALSE(std::filesystem::exists(PathOf("no-such-folder")));
}

TEST_F(ModelFileTest, BrokenFilesLoadWhatTheyHoldAndNeverMore)
{
    // loads is the expected result of Load and commands the number left in the model afterwards.
    // The two are separate, because a file can load and still give no commands.
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
        int32_t commands;
    };
    // The first line that is not empty must be exactly "100", so a trailing space is refused. The
    // count is only an upper limit: -5 and "many" read nothing, while 999999999 stops at the end
    // of the file with two commands. In the case with NULs, the length of 22 keeps the bytes after
    // the first NUL, and takes in the literal's own terminator. Its text is split after each "\0"
    // because a digit straight after it would be read as part of the escape.
    const Case cases[] = {
        {"another version", "101\r\n1\r\n2 1 2 3\r\n", false, 0},
        {"an empty file", "", false, 0},
        {"the version alone", "100", true, 0},
        {"a negative count", "100\n-5\n2 1 2 3\n", true, 0},
        {"a count far beyond the file", "100\r\n999999999\r\n2 1 2 3\r\n1\r\n", true, 2},
        {"a count that is no number", "100\nmany\n2 1 2 3\n", true, 0},
        {"fewer lines than counted", "100\n4\n2 1 2 3\n", true, 1},
        {"blank lines, NUL and CR line ends",
         std::string("\n\r100\0\0"
                     "2\r\r\n\n2 1 2 3\0"
                     "1",
                     22),
         true, 2},
        {"a version with trailing text", "100 \n1\n2 1 2 3\n", false, 0},
    };
    for (const Case& c : cases)
    {
        CModel3D model;
        // The model already holds a command, so a count of 0 below shows that Load empties it even
        // when the file is refused.
        model.AddCommand(MODEL_VERTEX, {9.0f, 9.0f, 9.0f});
        EXPECT_EQ(model.Load(Write("broken.d3d", c.bytes).c_str()), c.loads) << c.name;
        EXPECT_EQ(model.m_CommandCount, c.commands) << c.name;
    }
    CModel3D model;
    // A file that is not there empties the model too, so a caller cannot count on its old commands
    // after a failed load.
    model.AddCommand(MODEL_VERTEX, {9.0f, 9.0f, 9.0f});
    EXPECT_FALSE(model.Load(PathOf("missing.d3d").c_str()));
    EXPECT_EQ(model.m_CommandCount, 0);
}

TEST_F(ModelFileTest, ShortLinesKeepThePreviousLinesValuesAndOddIntegersBecomeZero)
{
    CModel3D model;
    // Line by line: "2 1 2 3" sets three values, "4 7" replaces the type and the first value only,
    // and "xyz" has no type and changes no value. The last line ends without a line break and
    // still counts as the fifth command.
    ASSERT_TRUE(model.Load(Write("short.d3d", "100\n5\n2 1 2 3\n4 7\nxyz\n3 1 1 1 65280.9 0.5\n"
                                              "11 0 0 0 1 1 1 1 1 1e30 nan")
                               .c_str()));
    ASSERT_EQ(model.m_CommandCount, 5);
    const ModelCommand* const* c = model.m_pCommands;
    EXPECT_EQ(c[1]->type, MODEL_VERTEX_TEXTURE);
    EXPECT_EQ(c[1]->values[0].f, 7.0f);
    EXPECT_EQ(c[1]->values[1].f, 2.0f);
    EXPECT_EQ(c[1]->values[2].f, 3.0f);
    // Type 0 is also the number a primitive begin has in the file, and its first value is still
    // the 7 of the line before.
    EXPECT_EQ(c[2]->type, 0) << "a line without a type";
    EXPECT_EQ(c[2]->values[0].f, 7.0f);
    // 65280.9 loses its fraction and is not rounded up to 65281.
    EXPECT_EQ(c[3]->values[3].i, 65280) << "integer fields are truncated";
    EXPECT_EQ(c[3]->values[4].f, 0.5f);
    EXPECT_EQ(c[4]->values[8].i, 0) << "a real beyond any integer";
    EXPECT_EQ(c[4]->values[9].i, 0) << "not a number";
}

TEST(ModelTableTest, HandlesAreReusedAndUnknownOnesIgnored)
{
    // The three handles follow one another only if the table has no gaps above the first, so a
    // test that leaves models behind in scattered places can upset this one.
    const int32_t a = Model_Create(), b = Model_Create(), c = Model_Create();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    Model_Destroy(b);
    EXPECT_EQ(Model_Get(b), nullptr);
    // The freed middle handle is given again before a new one past c.
    EXPECT_EQ(Model_Create(), b);
    ASSERT_NE(Model_Get(a), nullptr);
    EXPECT_EQ(Model_Get(a)->m_CommandCount, 0);
    // One handle below the table, one just past the last model and one far beyond any table:
    // destroying them does nothing, and looking them up gives null.
    for (const int32_t bad : {-1, c + 1, 1 << 30})
    {
        Model_Destroy(bad);
        EXPECT_EQ(Model_Get(bad), nullptr);
    }
    // Growing the table past its first block keeps the models already made.
    Model_Get(a)->AddCommand(MODEL_VERTEX, {1.0f, 2.0f, 3.0f});
    std::vector<int32_t> more;
    for (int i = 0; i < 40; ++i)
        more.push_back(Model_Create());
    // The model is looked up again by its handle after the growth, and still has the command added
    // before it.
    EXPECT_EQ(Model_Get(a)->m_CommandCount, 1);
    for (const int32_t i : more)
        Model_Destroy(i);
    for (const int32_t i : {a, b, c})
        Model_Destroy(i);
}

TEST(GraphicsRecorderTest, StripsFansAndLineStripsAreUnrolledIntoLists)
{
    // The expected numbers count vertices in the three lists, not primitives: a strip of 5
    // vertices makes 3 triangles and so 9 vertices.
    struct Case
    {
        int32_t kind;
        int32_t vertices;
        int32_t triangles, lines, points;
    };
    // Vertices left over are dropped: 7 in a triangle list keep 6, and 5 in a line list keep 4. A
    // strip too short for one primitive records nothing, and the unknown kind 9 is recorded as
    // points.
    for (const Case c :
         {Case{PRIM_TRIANGLESTRIP, 5, 9, 0, 0}, Case{PRIM_TRIANGLEFAN, 5, 9, 0, 0}, Case{PRIM_LINESTRIP, 5, 0, 8, 0},
          Case{PRIM_TRIANGLELIST, 7, 6, 0, 0}, Case{PRIM_LINELIST, 5, 0, 4, 0}, Case{PRIM_POINTLIST, 5, 0, 0, 5},
          Case{PRIM_TRIANGLESTRIP, 2, 0, 0, 0}, Case{PRIM_LINESTRIP, 1, 0, 0, 0}, Case{9, 3, 0, 0, 3}})
    {
        RecorderVertex v[8] = {};
        // Each x is the vertex's own index, so the lists show which source vertex went where.
        for (int i = 0; i < 8; ++i)
            v[i].x = float(i);
        GraphicsRecorder* r = GraphicsRecorder_Create(0, -1);
        // AddPrimitive takes no recorder and adds to the current one. The pointer is cleared
        // straight afterwards, so it does not outlive the recorder freed below.
        g_pCurrentRecorder = r;
        GraphicsRecorder_AddPrimitive(c.kind, c.vertices, v);
        g_pCurrentRecorder = nullptr;
        EXPECT_EQ(r->triangles.count, c.triangles) << "kind " << c.kind << ", " << c.vertices << " vertices";
        EXPECT_EQ(r->lines.count, c.lines) << "kind " << c.kind << ", " << c.vertices << " vertices";
        EXPECT_EQ(r->points.count, c.points) << "kind " << c.kind << ", " << c.vertices << " vertices";
        if (c.kind == PRIM_LINESTRIP && c.vertices == 5)
            for (int k = 0; k < 4; ++k)
            {
                // Segment k joins vertices k and k + 1, so every inner vertex is stored twice.
                EXPECT_EQ(r->lines.vertices[2 * k].x, float(k));
                EXPECT_EQ(r->lines.vertices[2 * k + 1].x, float(k + 1));
            }
        if (c.kind == PRIM_TRIANGLESTRIP && c.vertices == 5)
        {
            // The second triangle is stored as 3, 2, 1 and not 1, 2, 3: every other triangle of a
            // strip winds the other way, and swapping its ends gives all of them the same facing.
            const float order[9] = {0, 1, 2, 3, 2, 1, 2, 3, 4};
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(r->triangles.vertices[i].x, order[i]) << i;
        }
        if (c.kind == PRIM_TRIANGLEFAN && c.vertices == 5)
        {
            // All triangles of a fan share vertex 0, and the last vertex of one is the second of
            // the next.
            const float order[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(r->triangles.vertices[i].x, order[i]) << i;
        }
        GraphicsRecorder_Free(r);
    }
}

TEST(GraphicsRecorderTest, ListsGrowByDoublingAndShrinkToTheirCount)
{
    RecorderVertexList list{};
    ASSERT_NE(GraphicsRecorder_Grow(&list, 3), nullptr);
    EXPECT_EQ(list.capacity, 3);
    // 3 + 4 needs 7 places: the capacity of 3 doubles to 6, which is too few, and again to 12. The
    // array may move while growing, so the result is compared with list.vertices as it is after
    // the call.
    RecorderVertex* more = GraphicsRecorder_Grow(&list, 4);
    ASSERT_EQ(more, list.vertices + 3);
    EXPECT_EQ(list.count, 7);
    EXPECT_EQ(list.capacity, 12);
    // Asking for no vertices gives null and leaves the list as it was.
    EXPECT_EQ(GraphicsRecorder_Grow(&list, 0), nullptr);
    EXPECT_EQ(list.count, 7);
    // A negative count adds nothing and trims the capacity from 12 to the 7 in use.
    GraphicsRecorder_Grow(&list, -1);
    EXPECT_EQ(list.capacity, 7);
    EXPECT_EQ(list.count, 7);
    // No recorder owns this list, so the test frees its array itself.
    MemoryManager::Free(list.vertices);
}

// Keeps the handles of the models a test makes and destroys them before the base fixture is torn
// down, also when an assertion ended the test early.
class ModelDrawTest : public TextureDrawFixture
{
protected:
    void TearDown() override
    {
        for (int32_t i : m_Models)
            Model_Destroy(i);
        TextureDrawFixture::TearDown();
    }
    // The pointer stays valid until TearDown and is not the caller's to free.
    CModel3D* NewModel()
    {
        m_Models.push_back(Model_Create());
        return Model_Get(m_Models.back());
    }
    // Adds a square as a fan of four corners, which is recorded as two triangles, or six vertices.
    // The vertices have no colour of their own and so take the draw colour.
    static void Quad(CModel3D* m, float x1, float y1, float x2, float y2)
    {
        m->AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_TRIANGLEFAN)});
        m->AddCommand(MODEL_VERTEX, {x1, y1, 0.0f});
        m->AddCommand(MODEL_VERTEX, {x2, y1, 0.0f});
        m->AddCommand(MODEL_VERTEX, {x2, y2, 0.0f});
        m->AddCommand(MODEL_VERTEX, {x1, y2, 0.0f});
        m->AddCommand(MODEL_PRIMITIVE_END, {});
    }

    std::vector<int32_t> m_Models;
};

TEST_F(ModelDrawTest, ARecordedModelDrawsTheSamePixelsAsItsPrimitivesDrawnDirectly)
{
    const uint32_t checker[4] = {0xFFFFFFFFu, 0xFF808080u, 0xFF808080u, 0xFFFFFFFFu};
    const int32_t slot = Texture_CreateFromPixels(2, 2, checker, sizeof checker);
    ASSERT_TRUE(Texture_Exists(slot));
    // Without interpolation each texel has hard edges, so exact colours can be expected below.
    Graphics_SetTextureInterpolation(false);

    // Everything a model can hold: a textured strip, own-coloured triangles, lines, a line strip, points and
    // two shapes, laid out so that nothing overlaps.
    CModel3D* m = NewModel();
    m->AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_TRIANGLESTRIP)});
    m->AddCommand(MODEL_VERTEX_TEXTURE, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    m->AddCommand(MODEL_VERTEX_TEXTURE, {0.0f, 8.0f, 0.0f, 0.0f, 1.0f});
    // u runs to 2 over 8 pixels, so the two texels are laid down twice, each 2 pixels wide.
    m->AddCommand(MODEL_VERTEX_TEXTURE, {8.0f, 0.0f, 0.0f, 2.0f, 0.0f});
    m->AddCommand(MODEL_VERTEX_TEXTURE, {8.0f, 8.0f, 0.0f, 2.0f, 1.0f});
    m->AddCommand(MODEL_PRIMITIVE_END, {});
    m->AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_TRIANGLELIST)});
    m->AddCommand(MODEL_VERTEX_COLOUR, {12.0f, 0.0f, 0.0f, int32_t{0x00FF00}, 1.0f});
    m->AddCommand(MODEL_VERTEX_NORMAL_COLOUR, {22.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, int32_t{0xFF0000}, 1.0f});
    m->AddCommand(MODEL_VERTEX_COLOUR, {12.0f, 10.0f, 0.0f, int32_t{0x0000FF}, 1.0f});
    m->AddCommand(MODEL_PRIMITIVE_END, {});
    m->AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_LINELIST)});
    m->AddCommand(MODEL_VERTEX, {0.0f, 14.0f, 0.0f});
    m->AddCommand(MODEL_VERTEX, {20.0f, 14.0f, 0.0f});
    m->AddCommand(MODEL_PRIMITIVE_END, {});
    m->AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_LINESTRIP)});
    m->AddCommand(MODEL_VERTEX, {0.0f, 18.0f, 0.0f});
    m->AddCommand(MODEL_VERTEX, {10.0f, 18.0f, 0.0f});
    m->AddCommand(MODEL_VERTEX, {10.0f, 26.0f, 0.0f});
    m->AddCommand(MODEL_PRIMITIVE_END, {});
    m->AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_POINTLIST)});
    m->AddCommand(MODEL_VERTEX, {30.0f, 2.0f, 0.0f});
    m->AddCommand(MODEL_VERTEX, {32.0f, 2.0f, 0.0f});
    m->AddCommand(MODEL_PRIMITIVE_END, {});
    m->AddCommand(MODEL_BLOCK, {26.0f, 8.0f, 0.0f, 34.0f, 16.0f, 0.5f, 2.0f, 2.0f});
    m->AddCommand(MODEL_CYLINDER, {36.0f, 4.0f, 0.0f, 50.0f, 18.0f, 0.5f, 1.0f, 1.0f, int32_t{1}, int32_t{16}});

    Draw_SetColour(0x00FFFF); // yellow
    m->Draw(4, 6, 0, slot);
    const std::vector<uint32_t> recorded = ReadBack();

    // The same primitives, drawn straight into the batch under the same translation.
    ClearTo(kBlack);
    // The world matrix is kept to be put back after the direct pass. The offset goes into the
    // fourth row and repeats the 4 and 6 given to the model's Draw.
    D3DMATRIX world, moved;
    GetTransformMatrix(MATRIX_WORLD, &world);
    moved = world;
    moved._41 += 4;
    moved._42 += 6;
    SetTransformMatrix(MATRIX_WORLD, &moved);
    const bool repeat = Graphics_GetTextureRepeat();
    // The model was drawn without this call, since its Draw turns repetition on by itself; the
    // direct primitives need it for u beyond 1.
    Graphics_SetTextureRepeat(true);
    D3D_PrimitiveBegin(PRIM_TRIANGLESTRIP, slot);
    D3D_VertexTexture(0, 0, 0, 0, 0);
    D3D_VertexTexture(0, 8, 0, 0, 1);
    D3D_VertexTexture(8, 0, 0, 2, 0);
    D3D_VertexTexture(8, 8, 0, 2, 1);
    D3D_PrimitiveEnd();
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, slot);
    D3D_VertexColour(12, 0, 0, 0x00FF00, 1);
    D3D_VertexNormalColour(22, 0, 0, 0, 0, 1, 0xFF0000, 1);
    D3D_VertexColour(12, 10, 0, 0x0000FF, 1);
    D3D_PrimitiveEnd();
    D3D_PrimitiveBegin(PRIM_LINELIST, slot);
    D3D_Vertex(0, 14, 0);
    D3D_Vertex(20, 14, 0);
    D3D_PrimitiveEnd();
    D3D_PrimitiveBegin(PRIM_LINESTRIP, slot);
    D3D_Vertex(0, 18, 0);
    D3D_Vertex(10, 18, 0);
    D3D_Vertex(10, 26, 0);
    D3D_PrimitiveEnd();
    D3D_PrimitiveBegin(PRIM_POINTLIST, slot);
    D3D_Vertex(30, 2, 0);
    D3D_Vertex(32, 2, 0);
    D3D_PrimitiveEnd();
    D3D_DrawBlock(26, 8, 0, 34, 16, 0.5f, slot, 2, 2);
    D3D_DrawCylinder(36, 4, 0, 50, 18, 0.5f, slot, 1, 1, true, 16);
    Graphics_SetTextureRepeat(repeat);
    SetTransformMatrix(MATRIX_WORLD, &world);
    const std::vector<uint32_t> direct = ReadBack();

    int lit = 0, differ = 0;
    for (size_t i = 0; i < direct.size(); ++i)
    {
        lit += direct[i] != kBlack;
        // differ counts every mismatch, but only the first eight are reported, so a wholly wrong
        // picture does not flood the output.
        if (recorded[i] != direct[i] && differ++ < 8)
            ADD_FAILURE() << "pixel (" << i % kWidth << "," << i / kWidth << "): recorded " << std::hex << recorded[i]
                          << ", direct " << direct[i];
    }
    EXPECT_EQ(differ, 0);
    // Two black pictures would also be equal, so enough of the scene must really be drawn.
    EXPECT_GT(lit, 300) << "the scene must show something";
    // The two-texel-wide texture repeats twice across the strip, in the draw colour.
    EXPECT_EQ(At(recorded, 4, 7), 0xFFFFFF00u);
    // The grey texel 0x80 times yellow gives 0xFF808000. The strip starts at x = 4, so the texels
    // change at 6, 8 and 10.
    EXPECT_EQ(At(recorded, 6, 7), 0xFF808000u);
    EXPECT_EQ(At(recorded, 8, 7), 0xFFFFFF00u);
    EXPECT_EQ(At(recorded, 10, 7), 0xFF808000u);
}

TEST_F(ModelDrawTest, DrawingLeavesTheWorldMatrixAndRepetitionAsTheyWere)
{
    CModel3D* m = NewModel();
    Quad(m, 0, 0, 4, 4);
    Draw_SetColour(0xFFFFFF);
    Graphics_SetTextureRepeat(false);
    // A further stage a shader samples repeats on its own (texture_set_repeat_ext).
    Graphics_SetTextureRepeatExt(1, true);
    D3DMATRIX before, after;
    GetTransformMatrix(MATRIX_WORLD, &before);
    m->Draw(10, 20, 0, -1);
    // Were the first draw's offset left in the world matrix, this one would land at x = 40 and the
    // pixel at 31 would stay black.
    m->Draw(30, 20, 0, -1);
    GetTransformMatrix(MATRIX_WORLD, &after);
    // The bytes are compared, so the matrix must be put back exactly and not nearly.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_FALSE(Graphics_GetTextureRepeat());
    for (int32_t stage = 0; stage < 8; ++stage)
    {
        // 1 is expected where a stage clamps and 0 where it repeats, so stage 1 must keep its own
        // setting and the others must be back to clamping.
        const uint32_t clamp = stage == 1 ? 0 : 1;
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, GSS_ADDRESSU), clamp) << "stage " << stage;
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, GSS_ADDRESSV), clamp) << "stage " << stage;
    }
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_NE(At(p, 11, 21), kBlack);
    EXPECT_NE(At(p, 31, 21), kBlack);
    EXPECT_EQ(At(p, 20, 21), kBlack);
}

TEST_F(ModelDrawTest, ADrawInAnotherColourRecoloursOnlyTheVerticesThatTookTheDrawColour)
{
    CModel3D* m = NewModel();
    Quad(m, 2, 2, 12, 12);
    m->AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_TRIANGLEFAN)});
    // Only the first corner is spelled as a pair; it fixes the element type for the other three.
    for (const auto& [x, y] : {std::pair{20.0f, 2.0f}, {30.0f, 2.0f}, {30.0f, 12.0f}, {20.0f, 12.0f}})
        m->AddCommand(MODEL_VERTEX_COLOUR, {x, y, 0.0f, int32_t{0x00FF00}, 1.0f});
    m->AddCommand(MODEL_PRIMITIVE_END, {});

    Draw_SetColour(0x0000FF);
    m->Draw(0, 0, 0, -1);
    std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 4, 4, 10, 10, 0xFFFF0000u));
    // Bit 0 of a recorded colour tells the two sorts of vertex apart. Own green is 0xFF00FF00 and
    // is stored with the bit set, as 0xFF00FF01, while a draw colour is stored with it cleared.
    EXPECT_TRUE(PixelsEqual(p, kWidth, 22, 4, 28, 10, 0xFF00FF01u));
    ASSERT_EQ(m->m_RecorderCount, 1);
    GraphicsRecorder* r = m->m_pRecorderHead;
    // The marker is the draw colour the vertices carry now. The next draw has to know it to find
    // the vertices it must recolour.
    EXPECT_EQ(r->colourMarker, 0xFFFF0000u);

    ClearTo(kBlack);
    Draw_SetColour(0xFF0000);
    Draw_SetAlpha(1.0);
    m->Draw(0, 0, 0, -1);
    p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 4, 4, 10, 10, 0xFF0000FEu)) << "blue with bit 0 cleared";
    EXPECT_TRUE(PixelsEqual(p, kWidth, 22, 4, 28, 10, 0xFF00FF01u));
    // The recording was recoloured in place and no second one was made, so r still points at it.
    EXPECT_EQ(m->m_RecorderCount, 1);
    EXPECT_EQ(r->colourMarker, 0xFF0000FEu);
    // After the second draw no vertex may keep the old 0xFFFF0000, and the green ones must be
    // untouched.
    for (int32_t i = 0; i < r->triangles.count; ++i)
        EXPECT_TRUE(r->triangles.vertices[i].colour == 0xFF0000FEu || r->triangles.vertices[i].colour == 0xFF00FF01u)
            << std::hex << r->triangles.vertices[i].colour;
}

TEST_F(ModelDrawTest, AModelOfOwnColoursOnlyKeepsNoColourMarker)
{
    CModel3D* m = NewModel();
    m->AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_TRIANGLEFAN)});
    for (const auto& [x, y] : {std::pair{2.0f, 2.0f}, {12.0f, 2.0f}, {12.0f, 12.0f}, {2.0f, 12.0f}})
        m->AddCommand(MODEL_VERTEX_COLOUR, {x, y, 0.0f, int32_t{0x0000FF}, 1.0f});
    m->AddCommand(MODEL_PRIMITIVE_END, {});
    Draw_SetColour(0x00FF00);
    m->Draw(0, 0, 0, -1);
    ASSERT_NE(m->m_pRecorderHead, nullptr);
    // A marker of 0 says that no vertex took the draw colour, so a later draw has nothing to
    // recolour.
    EXPECT_EQ(m->m_pRecorderHead->colourMarker, 0u);
    Draw_SetColour(0xFF0000);
    m->Draw(0, 0, 0, -1);
    // 0x0000FF is red, with the blue byte on top, and becomes 0xFFFF0000; bit 0 is then set for an
    // own colour. The new draw colour must not change it.
    EXPECT_EQ(m->m_pRecorderHead->triangles.vertices[0].colour, 0xFFFF0001u);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 4, 4, 10, 10, 0xFFFF0001u));
}

TEST_F(ModelDrawTest, EachTextureGetsItsOwnRecordingMadeOnce)
{
    const uint32_t white[1] = {0xFFFFFFFFu};
    const int32_t first = Texture_CreateFromPixels(1, 1, white, sizeof white);
    const int32_t second = Texture_CreateFromPixels(1, 1, white, sizeof white);
    CModel3D* m = NewModel();
    Quad(m, 0, 0, 4, 4);
    m->Draw(0, 0, 0, first);
    m->Draw(0, 0, 0, second);
    EXPECT_EQ(m->m_RecorderCount, 2);
    // A command added now is not in the recordings already made, only in new ones.
    Quad(m, 20, 20, 30, 30);
    m->Draw(0, 0, 0, first);
    EXPECT_EQ(m->m_RecorderCount, 2);
    // The recording for the first texture still has one quad, 6 vertices, although the model now
    // has two.
    EXPECT_EQ(m->m_pRecorderHead->triangles.count, 6);
    // No texture (-1) counts as a texture of its own here. Its recording is made now, goes to the
    // end of the list and holds both quads, 12 vertices.
    m->Draw(0, 0, 0, -1);
    EXPECT_EQ(m->m_RecorderCount, 3);
    EXPECT_EQ(m->m_pRecorderTail->triangles.count, 12);
    m->Clear();
    // Clear drops the recordings too, so pointers to them must not be kept across it.
    EXPECT_EQ(m->m_RecorderCount, 0);
    EXPECT_EQ(m->m_pRecorderHead, nullptr);
}

TEST_F(ModelDrawTest, ARecordingOutlivesTheTextureItWasMadeWith)
{
    const uint32_t white[1] = {0xFFFFFFFFu};
    const int32_t slot = Texture_CreateFromPixels(1, 1, white, sizeof white);
    CModel3D* m = NewModel();
    Quad(m, 0, 0, 8, 8);
    Draw_SetColour(0xFFFFFF);
    m->Draw(0, 0, 0, slot);
    Texture_Free(slot);
    ClearTo(kBlack);
    // The slot number no longer names a texture, yet the model is still drawn with it.
    m->Draw(0, 0, 0, slot);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_NE(At(p, 4, 4), kBlack) << "drawn untextured";
}

// A texture slot is a slot however many the game has made: a model drawn with slot 16,385 or past it draws that
// slot's texture, as a primitive begun with it does, where the recording took it for a texture-page handle and
// drew untextured.
TEST_F(ModelDrawTest, ATextureSlotPastSixteenThousandIsDrawnWithItsTexture)
{
    std::vector<int32_t> fillers;
    // Takes slots without textures until number 16399 has been given, so the next lies past the
    // range under test. A negative slot, for a table that cannot grow, ends the loop as well.
    for (int32_t slot = -1; slot + 1 < 16400 && (slot = Texture_AddDeviceTexture(nullptr, 4, 4)) >= 0;)
        fillers.push_back(slot);
    const uint32_t green[1] = {0xFF00FF00u};
    const int32_t slot = Texture_CreateFromPixels(1, 1, green, sizeof green);
    // The fillers go before the assertion, so a failure there does not leave thousands of slots
    // taken. The slot made after them keeps its number.
    for (int32_t filler : fillers)
        Texture_Free(filler);
    ASSERT_GE(slot, 16385);
    CModel3D* m = NewModel();
    Quad(m, 0, 0, 8, 8);
    Draw_SetColour(0xFFFFFF);
    m->Draw(0, 0, 0, slot);
    const std::vector<uint32_t> p = ReadBack();
    // The white draw colour is stored as 0xFFFFFFFE, but the texture has no blue, so the lost bit
    // does not show and green comes out exact.
    EXPECT_EQ(At(p, 4, 4), 0xFF00FF00u) << std::hex << At(p, 4, 4);
    Texture_Free(slot);
}

// A model on a texture the device holds no picture of draws nothing, as its primitives drawn directly on it do,
// where the recording was drawn untextured in white.
TEST_F(ModelDrawTest, AModelOnATextureTheDeviceRefusesDrawsNothing)
{
    // The limit is global to the host and must be put back, or later textures would be refused
    // too.
    const int32_t kept = GLHost_Limits().maxTextureSize;
    const std::vector<uint8_t> png = ImageFixtures::EncodePngRGBA(32, 32, std::vector<uint8_t>(32 * 32 * 4, 0xFF));
    for (const bool onDemand : {false, true})
    {
        SCOPED_TRACE(onDemand ? "on demand" : "created at once");
        DeviceTexture_SetCreateOnDemand(onDemand);
        // A side of 32 is now beyond the limit of 16. The limit stays low until after the draw,
        // because a texture made on demand is only asked for at its first use.
        GLHost_Limits().maxTextureSize = 16;
        const int32_t slot = Texture_CreateFromImage(png.data(), int32_t(png.size()), 0);
        // The slot is taken even though the device has no picture for it, so the model cannot tell
        // the case from the slot number alone.
        ASSERT_TRUE(Texture_Exists(slot));
        CModel3D* m = NewModel();
        Quad(m, 0, 0, 8, 8);
        Draw_SetColour(0xFFFFFF);
        ClearTo(kBlack);
        m->Draw(0, 0, 0, slot);
        GLHost_Limits().maxTextureSize = kept;
        EXPECT_EQ(At(ReadBack(), 4, 4), kBlack) << std::hex << At(ReadBack(), 4, 4);
        Texture_Free(slot);
    }
    // Later tests expect textures to be made at once unless they ask otherwise.
    DeviceTexture_SetCreateOnDemand(false);
}
} // namespace

// A model replays into its recording apart from the primitive the game is building: a model whose commands
// lack a begin records none of what the game drew before, and a model drawn between the game's begin and end
// takes none of the game's vertices, which the game's end then draws.
TEST_F(ModelDrawTest, AReplayNeitherTakesNorLeavesTheGamesPrimitive)
{
    Draw_SetColour(0xFFFFFF);
    ClearTo(kBlack);
    // This finished triangle is what a replay without a begin could pick up, if the two shared
    // their vertices.
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
    D3D_Vertex(2, 2, 0);
    D3D_Vertex(14, 2, 0);
    D3D_Vertex(2, 14, 0);
    D3D_PrimitiveEnd();

    CModel3D* headless = NewModel();
    headless->AddCommand(MODEL_VERTEX, {40.0f, 2.0f, 0.0f});
    headless->AddCommand(MODEL_VERTEX, {52.0f, 2.0f, 0.0f});
    headless->AddCommand(MODEL_VERTEX, {40.0f, 14.0f, 0.0f});
    headless->AddCommand(MODEL_PRIMITIVE_END, {});
    ClearTo(kBlack);
    headless->Draw(0, 20, 0, -1);
    // The whole picture is checked, because a wrongly recorded triangle could show up at either
    // position.
    EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack))
        << "a model without a begin records nothing, not the game's last primitive";

    CModel3D* square = NewModel();
    Quad(square, 30, 30, 40, 40);
    ClearTo(kBlack);
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
    D3D_Vertex(2, 2, 0);
    D3D_Vertex(14, 2, 0);
    D3D_Vertex(2, 14, 0);
    // The model has a begin and an end of its own, and both run while the game's primitive is
    // still open.
    square->Draw(10, 0, 0, -1);
    D3D_PrimitiveEnd();
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_NE(At(p, 4, 4), kBlack) << "the game's triangle, ended after the model";
    // The square spans 30 to 40 and is moved by 10 in x, so it covers 45 but not 35.
    EXPECT_NE(At(p, 45, 35), kBlack) << "the model";
    EXPECT_EQ(At(p, 35, 35), kBlack);
    const std::vector<uint32_t> once = p;
    // This end has no begin before it. If the model's square were still pending, it would be drawn
    // here without the offset and light up (35, 35), which was black above.
    D3D_PrimitiveEnd();
    EXPECT_EQ(ReadBack(), once) << "the model's last primitive is not left for the game's next end";
}
