// Shaders from the SHDR chunk: loading, compile failures, the built-in uniforms uploaded when a shader
// becomes current, the uniform setters and the shader built-ins, checked on pixels drawn through them.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Model.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Run/Run_Main.h"
#include "Files/javascript/JS_Runtime.h"
#include "Host/D3D9/D3D9.h"
#include "Platform/MemoryManager.h"
#include "tests/Graphics_API/VertexCalls.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/Values.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Every shader draws its vertices through the world-view-projection of the built-in matrices.
const char* kVertex = R"(
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = i.col;
    o.uv = i.uv;
    return o;
}
)";

const char* kAmbient = R"(
float4 vt_AmbientColour;
float4 main(float4 col : COLOR0) : COLOR0 { return vt_AmbientColour; }
)";

const char* kLights = R"(
float4 vt_Lights_Colour[8];
float4 vt_Lights_Direction[8];
float4 vt_Lights_PosRange[8];
bool vt_LightingEnabled;
float4 main(float4 col : COLOR0) : COLOR0
{
    if (vt_LightingEnabled) return float4(vt_Lights_Colour[1].rgb + vt_Lights_Colour[2].rgb, 1.0);
    return float4(vt_Lights_Direction[3].xy, vt_Lights_PosRange[3].w, 1.0);
}
)";

const char* kSetters = R"(
float4 u_colour;
float scale;
float _scale;
float3 u_pair[2];
float4x4 u_mats[2];
int4 u_ints;
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    if (u_ints.x == 1) return float4(u_pair[1].x, u_pair[0].z, u_pair[1].y, 1.0);
    if (u_ints.x == 2) return u_mats[1][0];
    if (u_ints.x == 3) return float4(_scale, scale, 0.0, 1.0);
    if (u_ints.x == 4) return float4(u_colour.z, u_colour.w, u_colour.x, 1.0);
    return u_colour;
}
)";

const char* kSecondTexture = R"(
sampler2D vt_BaseTexture;
sampler2D u_extra;
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(u_extra, float2(0.5, 0.5)) * tex2D(vt_BaseTexture, uv).a;
}
)";

// A uniform structure and an array of them, set through their registers.
const char* kStructs = R"(
struct Tint { float4 colour; float3 scale; bool invert; };
Tint u_tint;
Tint u_pair[2];
int u_pick;
float4 Apply(Tint t)
{
    float4 c = float4(t.colour.rgb * t.scale, t.colour.a);
    if (t.invert) c.rgb = 1.0 - c.rgb;
    return c;
}
float4 main(float4 col : COLOR0) : COLOR0
{
    if (u_pick == 1) return Apply(u_pair[1]);
    return Apply(u_tint);
}
)";

// An array of samplers after the base texture, mixed by weights in a loop.
const char* kSamplerArray = R"(
sampler2D vt_BaseTexture;
sampler2D u_layers[2];
float u_weight[2];
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    float4 c = float4(0.0, 0.0, 0.0, 1.0);
    for (int i = 0; i < 2; ++i) c.rgb += tex2D(u_layers[i], float2(0.5, 0.5)).rgb * u_weight[i];
    return c * tex2D(vt_BaseTexture, uv).a;
}
)";

Pack::Shader MakeShader(const char* name, const char* vertex, const char* fragment)
{
    Pack::Shader s;
    s.name = name;
    s.vertex = vertex;
    s.fragment = fragment;
    return s;
}

class ShaderTest : public TextureDrawFixture
{
protected:
    void SetUp() override
    {
        g_HeadlessNoDialogs = true;
        g_ErrorAborting = false;
        ClearError();
        TextureDrawFixture::SetUp();
        if (IsSkipped()) return;
        static const bool registered = []
        {
            Shader_InitFunctions();
            return true;
        }();
        (void)registered;
        Light_ResetTables();
        Draw_SetColour(0xFFFFFF);
    }
    void TearDown() override
    {
        if (g_pD3DDevice != nullptr)
        {
            Shader_SetPending(nullptr);
            if (Shader_IsDirty()) Shader_CommitState();
        }
        m_pLoaded.reset();
        for (RValue& v : m_Names)
            RValueRelease(&v);
        Shader_FreeAll();
        g_ErrorAborting = false;
        g_HeadlessNoDialogs = false;
        TextureDrawFixture::TearDown();
    }

    void Load(const std::vector<std::optional<Pack::Shader>>& shaders)
    {
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.AddShaders(shaders);
        m_pLoaded = std::make_unique<Fixture::CLoadedContainer>(w.Finish());
        ASSERT_TRUE(m_pLoaded->fullPass) << m_pLoaded->log;
    }

    static void ClearError()
    {
        if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
        g_pLastErrorText = nullptr;
    }
    static std::string LastError() { return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : ""; }

    // Calls a built-in through the function table, as compiled code does.
    static double Call(const char* name, std::vector<RValue> args)
    {
        for (int32_t i = 0; i < g_FunctionCount; ++i)
            if (std::strcmp(g_pFunctions[i].m_Name, name) == 0)
            {
                RValue result = Fixture::Undefined();
                g_pFunctions[i].m_pFunction(&result, nullptr, nullptr, static_cast<int32_t>(args.size()),
                                            args.empty() ? nullptr : args.data());
                return result.Kind() == VALUE_REAL ? result.val : -12345.0;
            }
        ADD_FAILURE() << "no built-in " << name;
        return 0;
    }
    static RValue R(double d) { return Fixture::Real(d); }
    // A string argument that the fixture releases at the end of the test.
    RValue Name(const char* text)
    {
        m_Names.push_back(Fixture::String(text));
        return m_Names.back();
    }

    // The handle of the current shader 0's uniform of that name (-1 for none).
    double Uniform(const char* name) { return Call("shader_get_uniform", {R(0), Name(name)}); }

    // A texture of 2 x 2 red texels.
    static int32_t RedTexture()
    {
        const uint32_t texels[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
        return Texture_CreateFromPixels(2, 2, texels, sizeof texels);
    }

    // The colour of the middle of a rectangle drawn with the current shader.
    uint32_t DrawnColour()
    {
        ClearTo(0xFF000000u);
        Draw_Rectangle(4, 4, 11, 11, false);
        return At(ReadBack(), 8, 8);
    }

    std::unique_ptr<Fixture::CLoadedContainer> m_pLoaded;
    std::vector<RValue> m_Names;
};

// A one-row array value that frees itself.
struct Array
{
    RValue v = Fixture::Undefined();
    explicit Array(const std::vector<double>& values)
    {
        GraphicsArgs::SetRealArray(&v, values.data(), static_cast<int32_t>(values.size()));
    }
    ~Array() { RValueRelease(&v); }
};
} // namespace

TEST_F(ShaderTest, TableSkipsEmptySlotsAndFindsNamesExactly)
{
    Load({MakeShader("sh_first", kVertex, kAmbient), std::nullopt, MakeShader("sh_second", kVertex, kLights)});
    EXPECT_EQ(Shader_Count(), 2);
    EXPECT_EQ(Shader_Find("sh_first"), 0);
    EXPECT_EQ(Shader_Find("sh_second"), 1);
    EXPECT_EQ(Shader_Find("SH_FIRST"), -1);
    EXPECT_EQ(Shader_Find("sh_third"), -1);
    ASSERT_NE(Shader_Data(1), nullptr);
    EXPECT_EQ(Shader_Data(1)->index, 1);
    EXPECT_EQ(Shader_Data(2), nullptr);
    EXPECT_EQ(Shader_Data(0)->errorText, nullptr);
    EXPECT_EQ(Call("shader_is_compiled", {R(1)}), 1.0);
}

TEST_F(ShaderTest, RecordKeepsEveryFieldOfTheEntryForEachBlobBlockVersion)
{
    // No vertex source: nothing is compiled, so every record keeps only what the entry holds.
    std::vector<std::optional<Pack::Shader>> entries;
    for (int32_t version : {-1, 0, 1, 2})
    {
        Pack::Shader s;
        s.name = "sh_v" + std::to_string(version + 1);
        s.kind = 3;
        s.texts[0] = "text a";
        s.texts[2] = "text c";
        s.fragment = kAmbient;
        s.texts2[0] = "text e";
        s.attributes = {"in_Position", "in_Colour"};
        s.blobVersion = version;
        s.blobs = {{1, 2, 3}, {}, {4, 5}, {6}, {7, 8}, {9}};
        entries.push_back(s);
    }
    Load(entries);
    ASSERT_EQ(Shader_Count(), 4);
    struct Case
    {
        int32_t blobs; // how many of the six blobs the entry carries
    } cases[] = {{0}, {0}, {4}, {6}};
    const std::vector<uint8_t> blobBytes[6] = {{1, 2, 3}, {}, {4, 5}, {6}, {7, 8}, {9}};
    for (int32_t i = 0; i < 4; ++i)
    {
        const CShader* s = Shader_Data(i);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(s->name);
        EXPECT_EQ(s->kind, 3);
        EXPECT_STREQ(s->texts[0], "text a");
        EXPECT_EQ(s->texts[1], nullptr);
        EXPECT_STREQ(s->texts[2], "text c");
        EXPECT_EQ(s->texts[3], nullptr);
        EXPECT_EQ(s->vertexSource, nullptr);
        EXPECT_STREQ(s->fragmentSource, kAmbient);
        EXPECT_STREQ(s->texts2[0], "text e");
        EXPECT_EQ(s->texts2[1], nullptr);
        ASSERT_EQ(s->attributeCount, 2);
        EXPECT_STREQ(s->attributeNames[0], "in_Position");
        EXPECT_STREQ(s->attributeNames[1], "in_Colour");
        for (int32_t b = 0; b < 6; ++b)
        {
            if (b >= cases[i].blobs)
            {
                EXPECT_EQ(s->blobs[b], nullptr) << "blob " << b + 1;
                if (b < 4)
                {
                    EXPECT_EQ(s->blobSizes[b], 0) << "blob " << b + 1;
                }
                continue;
            }
            ASSERT_NE(s->blobs[b], nullptr) << "blob " << b + 1;
            if (b < 4)
            {
                EXPECT_EQ(s->blobSizes[b], static_cast<int32_t>(blobBytes[b].size())) << "blob " << b + 1;
            }
            EXPECT_EQ(std::vector<uint8_t>(s->blobs[b], s->blobs[b] + blobBytes[b].size()), blobBytes[b])
                << "blob " << b + 1;
        }
        EXPECT_STREQ(s->errorText, "Invalid shader");
        EXPECT_EQ(s->native, nullptr);
        EXPECT_NE(m_pLoaded->log.find(std::string("Invalid shader (is it marked as incompatible type for this "
                                                  "target?) \"") +
                                      s->name + "\":\n"),
                  std::string::npos)
            << m_pLoaded->log;
    }
}

TEST_F(ShaderTest, EntryWithoutANameIsAShaderLikeAnyOther)
{
    Pack::Shader compiled = MakeShader("", kVertex, kAmbient);
    compiled.name.reset();
    Pack::Shader sourceless = compiled;
    sourceless.vertex.reset();
    Load({compiled, sourceless, MakeShader("sh_after", kVertex, kAmbient)});
    ASSERT_EQ(Shader_Count(), 3);
    EXPECT_EQ(Shader_Data(0)->name, nullptr);
    EXPECT_EQ(Shader_Data(0)->errorText, nullptr);
    EXPECT_STREQ(Shader_Data(1)->errorText, "Invalid shader");
    EXPECT_NE(m_pLoaded->log.find("Invalid shader (is it marked as incompatible type for this target?) \"\":\n"),
              std::string::npos)
        << m_pLoaded->log;
    EXPECT_EQ(Shader_Find("sh_after"), 2);
    EXPECT_EQ(Shader_Find(""), -1);
}

TEST_F(ShaderTest, BaseTextureStageFollowsTheCurrentShader)
{
    Load({MakeShader("sh_ambient", kVertex, kAmbient), MakeShader("sh_second", kVertex, kSecondTexture)});
    EXPECT_EQ(g_BaseTextureStage, 0);
    Call("shader_set", {R(0)});
    // A shader without vt_BaseTexture: batches bind no texture at all.
    EXPECT_EQ(g_BaseTextureStage, -1);
    Call("shader_set", {R(1)});
    EXPECT_EQ(g_BaseTextureStage, Shader_Data(1)->baseTextureRegister);
    Call("shader_reset", {});
    EXPECT_EQ(g_BaseTextureStage, 0);
}

// A game started by game_restart starts as a new game does, with no shader: the one the game before it left set
// is not made current again for it.
TEST_F(ShaderTest, TheNextGameStartsWithNoShader)
{
    Load({MakeShader("sh_ambient", kVertex, kAmbient), MakeShader("sh_second", kVertex, kSecondTexture)});
    Call("shader_set", {R(1)});
    ASSERT_EQ(Shader_GetCurrent(), Shader_Data(1));
    Run_EndGame();
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
    EXPECT_EQ(Shader_GetPending(), nullptr);
    EXPECT_EQ(g_BaseTextureStage, 0);
}

// Nor does its shader sample a texture the game before it gave a further stage (texture_set_stage), which a new
// game has not bound there; the game's own binding still takes.
TEST_F(ShaderTest, TheNextGameSamplesNoTextureTheGameBeforeBoundAtAFurtherStage)
{
    Load({MakeShader("sh_second", kVertex, kSecondTexture)});
    const int32_t red = RedTexture();
    Call("shader_set", {R(0)});
    const double stage = Call("shader_get_sampler_index", {R(0), Name("u_extra")});
    Call("texture_set_stage", {R(stage), R(red)});
    ASSERT_EQ(DrawnColour(), 0xFFFF0000u);
    Run_EndGame();
    Call("shader_set", {R(0)});
    EXPECT_NE(DrawnColour(), 0xFFFF0000u);
    EXPECT_EQ(Graphics_GetStageTexture(int32_t(stage)), nullptr);
    Call("texture_set_stage", {R(stage), R(red)});
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
    Call("shader_reset", {});
    Texture_Free(red);
}

TEST_F(ShaderTest, EmptyChunkGivesAnEmptyTable)
{
    Load({});
    EXPECT_EQ(Shader_Count(), 0);
    EXPECT_EQ(Shader_Find("anything"), -1);
}

TEST_F(ShaderTest, CompileFailuresStayInTheTableWithTheirMessageAndStage)
{
    const char* brokenPixel = "float4 main() : COLOR0 { return undeclared_colour; }";
    const char* brokenVertex = "float4 main() : POSITION { return undeclared_position; }";
    // A message of any kind fails the compile, a warning too.
    const std::string warnedVertex = std::string("#extension GL_unknown_thing : warn\n") + kVertex;
    // Two entry points of one name: the front end refuses to link them without a word of its own.
    const char* twoMains = "float4 main() : COLOR0 { return 1; } float4 main(float4 c : COLOR0) : COLOR0 { return c; }";
    Load({MakeShader("sh_nofragment", kVertex, ""), MakeShader("sh_badvertex", brokenVertex, kAmbient),
          MakeShader("sh_badfragment", kVertex, brokenPixel), MakeShader("sh_warned", warnedVertex.c_str(), kAmbient),
          MakeShader("sh_twomains", kVertex, twoMains)});
    struct Case
    {
        const char* name;
        const char* errorPart;
        uint8_t stage;
        const char* consoleLine;
    } cases[] = {
        {"sh_nofragment", "Invalid shader", 0,
         "Invalid shader (is it marked as incompatible type for this target?) \"sh_nofragment\":\n"},
        {"sh_badvertex", "undeclared_position", 0, "Error in vertex shader \"sh_badvertex\":\n\n "},
        {"sh_badfragment", "undeclared_colour", 1, "Error in fragment shader \"sh_badfragment\"\n\n "},
        {"sh_warned", "GL_unknown_thing", 0, "Error in vertex shader \"sh_warned\":\n\n "},
        {"sh_twomains", "HLSL linking failed", 1, "Error in fragment shader \"sh_twomains\"\n\n "},
    };
    for (const Case& c : cases)
    {
        const CShader* s = Shader_Data(Shader_Find(c.name));
        ASSERT_NE(s, nullptr) << c.name;
        ASSERT_NE(s->errorText, nullptr) << c.name;
        EXPECT_NE(std::string(s->errorText).find(c.errorPart), std::string::npos) << s->errorText;
        EXPECT_EQ(s->errorStage, c.stage) << c.name;
        EXPECT_EQ(s->native, nullptr) << c.name;
        EXPECT_NE(m_pLoaded->log.find(c.consoleLine), std::string::npos) << m_pLoaded->log;
        EXPECT_EQ(Call("shader_is_compiled", {R(s->index)}), 0.0) << c.name;
    }
    EXPECT_STREQ(Shader_Data(0)->errorText, "Invalid shader");
}

TEST_F(ShaderTest, EntryOutsideTheContainerIsACorruptChunkNotACrash)
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddShaders({MakeShader("sh_a", kVertex, kAmbient)});
    std::vector<uint8_t> bytes = w.Finish();
    size_t at = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "SHDR", 4) == 0) at = i;
    ASSERT_NE(at, 0u);
    const uint32_t wrong = static_cast<uint32_t>(bytes.size()) - 8;
    std::memcpy(&bytes[at + 8 + 4], &wrong, 4);
    Fixture::CLoadedContainer c(bytes);
    EXPECT_FALSE(c.fullPass);
    EXPECT_NE(c.log.find("shader 0 does not fit in the container"), std::string::npos) << c.log;
    EXPECT_EQ(Shader_Count(), 0);
}

// Every entry of a list of 100,000 shaders pointed at one entry: a container of a few megabytes asking for 300 GB
// of attribute tables, or 200 GB of sources to compile; and one entry whose million attributes all name one text of a
// megabyte, read a million times.
TEST(ShaderChunk, AnEntrySharedFarMoreOftenThanTheContainerHoldsFailsTheLoad)
{
    Pack::Shader attributed;
    attributed.name = "sh_attributes";
    attributed.attributes.assign(250000, "in_Position");
    Pack::Shader sourced;
    sourced.name = "sh_sources";
    sourced.vertex = std::string(1 << 20, ' ');
    sourced.fragment = std::string(1 << 20, '\t');
    Pack::Shader named;
    named.name = "sh_named";
    named.attributes.assign(1000000, "a");
    named.attributes[0] = std::string(1 << 20, 'a');
    struct Case
    {
        const Pack::Shader& shader;
        size_t entries;
    };
    for (const Case& c : {Case{attributed, 100000}, Case{sourced, 100000}, Case{named, 1}})
    {
        const Pack::Shader* shader = &c.shader;
        SCOPED_TRACE(*shader->name);
        std::vector<std::optional<Pack::Shader>> shaders(c.entries);
        shaders[0] = *shader;
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.AddShaders(shaders);
        w.AddStrings({});
        std::vector<uint8_t> bytes = w.Finish();
        ASSERT_TRUE(Fixture::ShareFirstEntry(bytes, "SHDR"));
        if (shader == &named)
        {
            // The attribute offsets follow the entry's 44 bytes.
            const size_t entry = Fixture::GetU32(bytes, Fixture::ChunkData(bytes, "SHDR") + 4);
            for (size_t i = 1; i < named.attributes.size(); ++i)
                Fixture::PutU32(bytes, entry + 44 + 4 * i, Fixture::GetU32(bytes, entry + 44));
        }
        const std::string error = Fixture::CappedLoadError(bytes);
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

TEST_F(ShaderTest, AmbientColourReachesTheShaderWhenItBecomesCurrent)
{
    Load({MakeShader("sh_ambient", kVertex, kAmbient)});
    // Before any ambient definition the uniform is opaque white.
    EXPECT_EQ(Call("shader_set", {R(0)}), -1.0);
    EXPECT_EQ(DrawnColour(), 0xFFFFFFFFu);
    Call("shader_reset", {});
    // Red in the low byte of the engine colour.
    g_LightTables.ambientColour = 0xFF336699u;
    EXPECT_EQ(DrawnColour(), 0xFFFFFFFFu) << "without a shader the fixed stages draw the white vertices";
    Call("shader_set", {R(0)});
    EXPECT_EQ(DrawnColour(), 0xFF996633u);
    // A change while the shader is current waits for the next commit.
    g_LightTables.ambientColour = 0xFF0000FFu;
    EXPECT_EQ(DrawnColour(), 0xFF996633u);
    Call("shader_set", {R(-1)});
    Call("shader_set", {R(0)});
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
}

TEST_F(ShaderTest, LightColoursAreScaledByTheirEnableAndTheSwitchIsABoolean)
{
    Load({MakeShader("sh_lights", kVertex, kLights)});
    for (int c = 0; c < 3; ++c)
    {
        g_LightTables.colour[1][c] = c == 0 ? 1.0f : 0.0f;
        g_LightTables.colour[2][c] = c == 2 ? 1.0f : 0.0f;
    }
    g_LightTables.enabled[1] = 1.0f;
    g_LightTables.enabled[2] = 0.0f; // defined but not enabled: black
    g_LightTables.direction[3][0] = 1.0f;
    g_LightTables.posRange[3][3] = 1.0f;
    g_LightTables.lighting = true;
    Call("shader_set", {R(0)});
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
    g_LightTables.lighting = false;
    Call("shader_reset", {});
    Call("shader_set", {R(0)});
    EXPECT_EQ(DrawnColour(), 0xFFFF00FFu);
}

TEST_F(ShaderTest, TransformChangesReachTheMatricesAtOnce)
{
    Load({MakeShader("sh_ambient", kVertex, kAmbient)});
    Call("shader_set", {R(0)});
    ClearTo(0xFF000000u);
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    world._41 = 20.0f;
    SetTransformMatrix(MATRIX_WORLD, &world);
    Draw_Rectangle(4, 4, 11, 11, false);
    auto pixels = ReadBack();
    EXPECT_EQ(At(pixels, 8, 8), 0xFF000000u);
    EXPECT_EQ(At(pixels, 28, 8), 0xFFFFFFFFu);
    world._41 = 0.0f;
    SetTransformMatrix(MATRIX_WORLD, &world);
}

TEST_F(ShaderTest, UniformSettersLayOutTheirValuesInRegisters)
{
    Load({MakeShader("sh_setters", kVertex, kSetters)});
    Call("shader_set", {R(0)});
    const double colour = Uniform("u_colour");
    const double pair = Uniform("u_pair");
    const double mats = Uniform("u_mats");
    const double ints = Uniform("u_ints");
    ASSERT_GE(colour, 0);
    ASSERT_GE(pair, 0);
    ASSERT_GE(mats, 0);
    ASSERT_GE(ints, 0);
    EXPECT_EQ(Uniform("u_missing"), -1.0);

    // Three arguments set two components; the others are 0.
    Call("shader_set_uniform_f", {R(colour), R(0.2), R(0.4), R(0.6), R(1.0)});
    EXPECT_EQ(DrawnColour(), 0xFF336699u);
    Call("shader_set_uniform_i", {R(ints), R(4)});
    Call("shader_set_uniform_f", {R(colour), R(1.0), R(1.0)});
    EXPECT_EQ(DrawnColour(), 0xFF0000FFu);

    // Two three-component vectors from six values: one register each, the fourth component 0.
    Call("shader_set_uniform_i", {R(ints), R(1.9)});
    Array six({0.0, 0.0, 0.6, 0.2, 1.0, 0.0});
    Call("shader_set_uniform_f_array", {R(pair), six.v});
    EXPECT_EQ(DrawnColour(), 0xFF3399FFu);

    // Forty values make two whole matrices; the second's first row shows.
    Call("shader_set_uniform_i", {R(ints), R(2)});
    std::vector<double> forty(40, 0.0);
    forty[16] = 0.2;
    forty[17] = 0.4;
    forty[18] = 0.6;
    forty[19] = 1.0;
    Array matrices(forty);
    Call("shader_set_uniform_matrix_array", {R(mats), matrices.v});
    EXPECT_EQ(DrawnColour(), 0xFF336699u);

    // The underscored name wins over the plain one.
    const double scale = Uniform("scale");
    EXPECT_EQ(scale, NativeShader_FindUniform(Shader_Data(0), "_scale"));
    Call("shader_set_uniform_i", {R(ints), R(3)});
    Call("shader_set_uniform_f", {R(scale), R(1.0)});
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
    // An invalid handle sets nothing and reports nothing.
    Call("shader_set_uniform_f", {R(-1), R(0.0)});
    Call("shader_set_uniform_f", {R(999), R(0.0)});
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
}

TEST_F(ShaderTest, OnlyKindOneShadersGetTheirSquareMatricesTransposed)
{
    // Kind 0 gets matrices as given: each register holds a row of the data, a column of the shader's matrix,
    // so its vertex shader multiplies from the other side to draw in the same place.
    const char* vertexAsGiven = R"(
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(vt_Matrices[4], float4(i.pos.xyz, 1.0));
    o.col = i.col;
    return o;
}
)";
    const char* firstRow = R"(
float4x4 u_m;
float4 main(float4 col : COLOR0) : COLOR0 { return u_m[0]; }
)";
    Pack::Shader asGiven = MakeShader("sh_kind0", vertexAsGiven, firstRow);
    asGiven.kind = 0;
    Pack::Shader transposed = MakeShader("sh_kind1", kVertex, firstRow);
    transposed.kind = 1;
    Load({asGiven, transposed});
    // Row 0 of the data is (0.2, 0.4, 0.6, 1), column 0 is (0.2, 0.8, 0, 1).
    std::vector<double> data(16, 0.0);
    data[0] = 0.2;
    data[1] = 0.4;
    data[2] = 0.6;
    data[3] = 1.0;
    data[4] = 0.8;
    data[12] = 1.0;
    Array values(data);
    struct Case
    {
        int32_t shader;
        const char* setter;
        uint32_t colour;
    } cases[] = {
        {0, "shader_set_uniform_matrix_array", 0xFF33CC00u},
        {0, "shader_set_uniform_f_array", 0xFF33CC00u},
        {1, "shader_set_uniform_matrix_array", 0xFF336699u},
        {1, "shader_set_uniform_f_array", 0xFF336699u},
    };
    for (const Case& c : cases)
    {
        Call("shader_set", {R(c.shader)});
        const double m = Call("shader_get_uniform", {R(c.shader), Name("u_m")});
        ASSERT_GE(m, 0);
        Call(c.setter, {R(m), values.v});
        EXPECT_EQ(DrawnColour(), c.colour) << "kind " << c.shader << ", " << c.setter;
    }
}

TEST_F(ShaderTest, IntegerUniformsTakeEveryRealTruncatedTowardZero)
{
    const char* exact = R"(
int4 u_big;
float4 main(float4 col : COLOR0) : COLOR0
{
    if (u_big.x == 16777217 && u_big.y == -3 && u_big.z == 2 && u_big.w == 0) return float4(1.0, 0.0, 0.0, 1.0);
    return float4(0.0, 1.0, 0.0, 1.0);
}
)";
    Load({MakeShader("sh_exact", kVertex, exact)});
    Call("shader_set", {R(0)});
    const double big = Uniform("u_big");
    ASSERT_GE(big, 0);
    // 16777217 has no exact single-precision form: it must not pass through one on its way.
    Call("shader_set_uniform_i", {R(big), R(16777217), R(-3.7), R(2.9)});
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
}

TEST_F(ShaderTest, TextureSetStageBindsASecondSampler)
{
    Load({MakeShader("sh_second", kVertex, kSecondTexture)});
    const int32_t red = RedTexture();
    ASSERT_GE(red, 0);
    Call("shader_set", {R(0)});
    const double stage = Call("shader_get_sampler_index", {R(0), Name("u_extra")});
    EXPECT_EQ(stage, 1.0);
    EXPECT_EQ(Shader_Data(0)->baseTextureRegister, 0);
    Call("texture_set_stage", {R(stage), R(red)});
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
    // Stages past 8 change nothing and report nothing.
    Call("texture_set_stage", {R(9), R(-1)});
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
    Call("texture_set_stage", {R(stage), R(-1)});
    EXPECT_NE(DrawnColour(), 0xFFFF0000u);
    Texture_Free(red);
}

// A texture freed while a shader samples it at a further stage (a texture of its own, a surface) is sampled no
// more: the stage held it and the shader went on drawing the freed picture.
TEST_F(ShaderTest, ATextureFreedWhileBoundAtAFurtherStageIsSampledNoMore)
{
    Load({MakeShader("sh_second", kVertex, kSecondTexture)});
    const uint32_t texels[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    for (const bool surface : {false, true})
    {
        SCOPED_TRACE(surface ? "a surface" : "a texture of its own");
        int32_t id = -1, slot = -1;
        if (surface)
        {
            id = Surface_Create(4, 4, -1);
            ASSERT_GE(id, 0);
            ASSERT_TRUE(Surface_SetTarget(0, id));
            ClearTo(0xFFFF0000u);
            ASSERT_TRUE(Surface_ResetTarget());
            slot = Surface_GetTexture(id);
        }
        else
        {
            slot = Texture_CreateFromPixels(2, 2, texels, sizeof texels);
        }
        ASSERT_TRUE(Texture_Exists(slot));
        Call("shader_set", {R(0)});
        const double stage = Call("shader_get_sampler_index", {R(0), Name("u_extra")});
        Call("texture_set_stage", {R(stage), R(slot)});
        ASSERT_EQ(DrawnColour(), 0xFFFF0000u);
        if (surface)
            Surface_Free(id, false);
        else
            Texture_Free(slot);
        EXPECT_NE(DrawnColour(), 0xFFFF0000u);
        Call("shader_reset", {});
    }
}

// Stage 8, the last that texture_set_stage takes, feeds a sampler at register 8 (a ninth sampler): the device
// held textures for the fixed-function pipeline's 8 stages only, so the sampler read nothing.
TEST_F(ShaderTest, StageEightFeedsASamplerAtRegisterEight)
{
    const char* ninth = R"(
sampler2D vt_BaseTexture;
sampler2D u_last : register(s8);
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(u_last, float2(0.5, 0.5)) * tex2D(vt_BaseTexture, uv).a;
}
)";
    Load({MakeShader("sh_ninth", kVertex, ninth)});
    const int32_t red = RedTexture();
    ASSERT_GE(red, 0);
    Call("shader_set", {R(0)});
    const double stage = Call("shader_get_sampler_index", {R(0), Name("u_last")});
    EXPECT_EQ(stage, 8.0);
    Call("texture_set_stage", {R(stage), R(red)});
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(g_pD3DDevice->GetTexture(8, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(Texture_GetDeviceTexture(red)->texture));
    if (bound) bound->Release();
    Call("texture_set_stage", {R(stage), R(-1)});
    EXPECT_NE(DrawnColour(), 0xFFFF0000u);
    Texture_Free(red);
}

TEST_F(ShaderTest, UniformStructuresAreSetThroughTheirRegisters)
{
    Load({MakeShader("sh_structs", kVertex, kStructs)});
    ASSERT_EQ(Shader_Data(0)->errorText, nullptr) << Shader_Data(0)->errorText;
    Call("shader_set", {R(0)});
    const double tint = Uniform("u_tint");
    const double pair = Uniform("u_pair");
    const double pick = Uniform("u_pick");
    ASSERT_GE(tint, 0);
    ASSERT_GE(pair, 0);
    ASSERT_GE(pick, 0);
    // Members are not uniforms of their own.
    EXPECT_EQ(Uniform("u_tint.colour"), -1.0);

    // Each member starts a register: colour, then scale, then the switch.
    struct Case
    {
        const char* what;
        std::vector<double> values;
        uint32_t colour;
    } cases[] = {
        {"all members", {0.2, 0.4, 0.6, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 0xFF336699u},
        {"scaled and inverted", {0.2, 0.4, 0.6, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0}, 0xFFCCFF66u},
        {"short list: the missing registers are left", {1.0, 0.0, 0.0, 1.0}, 0xFF00FFFFu},
    };
    for (const Case& c : cases)
    {
        Array values(c.values);
        Call("shader_set_uniform_f_array", {R(tint), values.v});
        EXPECT_EQ(DrawnColour(), c.colour) << c.what;
    }
    // A single register set on a structure lands in its first member.
    Call("shader_set_uniform_f", {R(tint), R(0.0), R(0.0), R(1.0), R(1.0)});
    EXPECT_EQ(DrawnColour(), 0xFFFFFF00u);

    // An array of structures is its elements' registers one after the other.
    std::vector<double> twoTints(24, 0.0);
    // Element 1 begins at register 3: blue, opaque, scale 1, not inverted.
    for (size_t i : {14u, 15u, 16u, 17u, 18u})
        twoTints[i] = 1.0;
    Array pairValues(twoTints);
    Call("shader_set_uniform_f_array", {R(pair), pairValues.v});
    Call("shader_set_uniform_i", {R(pick), R(1)});
    EXPECT_EQ(DrawnColour(), 0xFF0000FFu);
}

TEST_F(ShaderTest, SamplerArraysTakeOneStagePerElement)
{
    Load({MakeShader("sh_layers", kVertex, kSamplerArray)});
    ASSERT_EQ(Shader_Data(0)->errorText, nullptr) << Shader_Data(0)->errorText;
    const uint32_t redTexels[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    const uint32_t blueTexels[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    const int32_t red = Texture_CreateFromPixels(2, 2, redTexels, sizeof redTexels);
    const int32_t blue = Texture_CreateFromPixels(2, 2, blueTexels, sizeof blueTexels);
    ASSERT_GE(red, 0);
    ASSERT_GE(blue, 0);
    Call("shader_set", {R(0)});
    EXPECT_EQ(Shader_Data(0)->baseTextureRegister, 0);
    // The array is found by its name; its first element's stage comes back, the others follow it.
    const double first = Call("shader_get_sampler_index", {R(0), Name("u_layers")});
    ASSERT_EQ(first, 1.0);
    Call("texture_set_stage", {R(first), R(red)});
    Call("texture_set_stage", {R(first + 1), R(blue)});
    const double weight = Uniform("u_weight");
    ASSERT_GE(weight, 0);
    struct Case
    {
        std::vector<double> weights;
        uint32_t colour;
    } cases[] = {
        {{1.0, 0.0}, 0xFFFF0000u},
        {{0.0, 1.0}, 0xFF0000FFu},
        {{1.0, 1.0}, 0xFFFF00FFu},
    };
    for (const Case& c : cases)
    {
        Array weights(c.weights);
        Call("shader_set_uniform_f_array", {R(weight), weights.v});
        EXPECT_EQ(DrawnColour(), c.colour) << c.weights[0] << ", " << c.weights[1];
    }
    Call("texture_set_stage", {R(first), R(-1)});
    Call("texture_set_stage", {R(first + 1), R(-1)});
    Texture_Free(red);
    Texture_Free(blue);
}

TEST_F(ShaderTest, TexelSizeIsOneOverTheDeviceTextureSize)
{
    const int32_t t = Texture_Create(512, 64, false);
    ASSERT_GE(t, 0);
    EXPECT_EQ(Call("texture_get_texel_width", {R(t)}), 0.001953125);
    EXPECT_EQ(Call("texture_get_texel_height", {R(t)}), 1.0 / 64);
    EXPECT_EQ(Call("texture_get_texel_width", {R(-1)}), 1.0);
    EXPECT_EQ(Call("texture_get_texel_height", {R(t + 100)}), 1.0);
    Texture_Free(t);
}

TEST_F(ShaderTest, SettingAShaderThatFailedIsAFatalShaderError)
{
    Load({MakeShader("sh_broken", kVertex, "float4 main() : COLOR0 { return nothing_here; }")});
    Call("shader_set", {R(0)});
    const std::string report = LastError();
    EXPECT_NE(report.find("FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_broken\n\n\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("nothing_here"), std::string::npos) << report;
}

TEST_F(ShaderTest, MisusedBuiltinsReportAndKeepTheirDefaultResult)
{
    Load({MakeShader("sh_setters", kVertex, kSetters)});
    Array empty({});
    Array eight(std::vector<double>(8, 0.0));
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
        double result;
    } cases[] = {
        {"shader_set", {}, "shader_set: Illegal argument count", -1},
        {"shader_set", {Fixture::String("x")}, "Illegal argument type", -1},
        {"shader_set", {R(5)}, "Illegal shader handle", -1},
        {"shader_set", {R(std::nan(""))}, "Illegal shader handle", -1},
        {"shader_set", {R(-INFINITY)}, "Illegal shader handle", -1},
        {"shader_is_compiled", {R(std::nan(""))}, "Illegal shader handle", 0},
        {"shader_get_sampler_index", {R(INFINITY), Fixture::String("s")}, "Illegal shader handle", -1},
        {"shader_reset", {R(0)}, "shader_reset: Illegal argument count", -1},
        {"shader_is_compiled", {R(7)}, "Illegal shader handle", 0},
        {"shader_get_uniform", {R(0)}, "shader_get_uniform: Illegal argument count", -1},
        {"shader_get_uniform", {R(0), R(1)}, "Illegal argument type", -1},
        {"shader_get_sampler_index", {R(3), Fixture::String("s")}, "Illegal shader handle", -1},
        {"shader_get_sampler_index", {R(0)}, "shader_get_sampler_index: Illegal argument count", -1},
        {"shader_set_uniform_f", {R(0)}, "shader_set_uniform_f: Illegal argument count", -1},
        {"shader_set_uniform_i",
         {R(0), R(1), R(2), R(3), R(4), R(5)},
         "shader_set_uniform_i: Illegal argument count",
         -1},
        {"shader_set_uniform_f", {R(0), Fixture::String("1")}, "Illegal argument type", -1},
        {"shader_set_uniform_f_array", {R(0), R(1)}, "Illegal argument type", -1},
        {"shader_set_uniform_i_array", {R(0), empty.v}, "Illegal array count", -1},
        {"shader_set_uniform_matrix_array", {R(0), eight.v}, "Illegal array count", -1},
        {"shader_set_uniform_matrix_array", {R(0)}, "shader_set_uniform_matrix: Illegal argument count", -1},
        {"shader_set_uniform_matrix", {Fixture::String("m")}, "Illegal argument type", -1},
        {"shaders_are_supported", {R(1)}, "shaders_are_supported: Illegal argument count", 0},
        {"texture_set_stage", {R(1)}, "texture_set_stage: Illegal argument count", -1},
        {"texture_set_stage", {Fixture::String("1"), R(0)}, "Illegal argument type", -1},
    };
    for (Case& c : cases)
    {
        ClearError();
        EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
        EXPECT_NE(LastError().find(std::string("\n") + c.message + "\n"), std::string::npos)
            << c.name << ": " << LastError();
        for (RValue& v : c.args)
            if (v.Kind() == VALUE_STRING) RValueRelease(&v);
    }
    EXPECT_EQ(Call("shaders_are_supported", {}), 1.0);
}

TEST_F(ShaderTest, ManualClearDrawsWithoutTheShaderAndKeepsItAfterwards)
{
    Load({MakeShader("sh_ambient", kVertex, kAmbient)});
    g_LightTables.ambientColour = 0xFFFF0000u; // blue
    Call("shader_set", {R(0)});
    g_ManualClear = g_ManualClearQuad = true;
    Graphics_Clear(0xFF0000FFu, 1.0f, 0, CLEAR_TARGET); // red
    g_ManualClear = g_ManualClearQuad = false;
    auto pixels = ReadBack();
    EXPECT_EQ(At(pixels, 30, 30), 0xFFFF0000u);
    EXPECT_EQ(Shader_GetCurrent(), Shader_Data(0));
    Draw_Rectangle(4, 4, 11, 11, false);
    EXPECT_EQ(At(ReadBack(), 8, 8), 0xFF0000FFu);
}

TEST_F(ShaderTest, SelectingNoShaderWhenNoneIsSetLeavesQueuedDrawingQueued)
{
    Load({MakeShader("sh_ambient", kVertex, kAmbient)});
    FlushVertexBatch();
    Draw_Rectangle(4, 4, 11, 11, false);
    D3D9HostStats before{}, after{};
    D3D9Host_GetStats(g_pD3DDevice, &before);
    Call("shader_set", {R(-1)});
    D3D9Host_GetStats(g_pD3DDevice, &after);
    EXPECT_EQ(after.drawCalls, before.drawCalls);
    // Choosing a shader draws what was queued with the state it was queued with.
    g_LightTables.ambientColour = 0xFFFF0000u;
    Call("shader_set", {R(0)});
    D3D9Host_GetStats(g_pD3DDevice, &after);
    EXPECT_EQ(after.drawCalls, before.drawCalls + 1);
    EXPECT_EQ(At(ReadBack(), 8, 8), 0xFFFFFFFFu);
}

// A reset leaves the device with no shader; the game's shader is still the current one, and drawing after the
// reset goes through it.
TEST_F(ShaderTest, TheCurrentShaderDrawsAgainAfterAReset)
{
    Load({MakeShader("sh_ambient", kVertex, kAmbient)});
    g_LightTables.ambientColour = 0xFF336699u;
    Call("shader_set", {R(0)});
    ASSERT_EQ(DrawnColour(), 0xFF996633u);
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(DrawnColour(), 0xFF996633u) << "still current";
    Call("shader_set", {R(0)});
    EXPECT_EQ(DrawnColour(), 0xFF996633u) << "set again";
    Call("shader_reset", {});
    EXPECT_EQ(DrawnColour(), 0xFFFFFFFFu);
}

// A shader that takes each batch's texture on its second stage samples on the first a texture the game gave it
// there: a clear drawn as a quad (the manual-clear drivers) and a device reset leave it bound, where both unbound
// the first stage and the shader sampled nothing (white) from then on.
TEST_F(ShaderTest, ATextureGivenToTheFirstStageOutlivesAClearDrawnAsAQuadAndAReset)
{
    const char* firstStage = R"(
sampler2D u_first : register(s0);
sampler2D vt_BaseTexture : register(s1);
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(u_first, float2(0.5, 0.5)) * tex2D(vt_BaseTexture, uv).a;
}
)";
    Load({MakeShader("sh_first", kVertex, firstStage)});
    const int32_t red = RedTexture();
    ASSERT_GE(red, 0);
    Call("shader_set", {R(0)});
    ASSERT_EQ(Shader_Data(0)->baseTextureRegister, 1);
    Call("texture_set_stage", {R(0), R(red)});
    ASSERT_EQ(DrawnColour(), 0xFFFF0000u);
    for (const bool manual : {false, true})
    {
        g_ManualClear = g_ManualClearQuad = manual;
        Graphics_Clear(0xFF00FF00u, 1.0f, 0, CLEAR_TARGET);
        g_ManualClear = g_ManualClearQuad = false;
        EXPECT_EQ(DrawnColour(), 0xFFFF0000u) << (manual ? "a clear drawn as a quad" : "a clear");
    }
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u) << "a reset";
    Texture_Free(red);
}

// With textures made on demand, draw_texture_flush takes a texture given a further stage off the device but not
// off the stage: after a reset the stage has it again, made anew, where the stage had forgotten it and the shader
// sampled nothing from then on.
TEST_F(ShaderTest, ATextureGivenAFurtherStageStaysThereAcrossATextureFlushAndAReset)
{
    Load({MakeShader("sh_second", kVertex, kSecondTexture)});
    DeviceTexture_SetCreateOnDemand(true);
    const int32_t red = RedTexture();
    Call("shader_set", {R(0)});
    const double stage = Call("shader_get_sampler_index", {R(0), Name("u_extra")});
    Call("texture_set_stage", {R(stage), R(red)});
    ASSERT_EQ(DrawnColour(), 0xFFFF0000u);
    Texture_FlushAll();
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u) << "after the flush";
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u) << "after a reset";
    Call("shader_reset", {});
    Texture_Free(red);
    DeviceTexture_SetCreateOnDemand(false);
}

// A shader set before a surface becomes the target draws into the surface through the surface's view, and
// back on the screen through the screen's again.
TEST_F(ShaderTest, ACurrentShaderFollowsTheTargetToASurfaceAndBack)
{
    Load({MakeShader("sh_ambient", kVertex, kAmbient)});
    g_LightTables.ambientColour = 0xFF336699u;
    Call("shader_set", {R(0)});
    const int32_t surface = Surface_Create(32, 32, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    Draw_Rectangle(20, 20, 27, 27, false);
    ASSERT_TRUE(Surface_ResetTarget());
    auto* inside = static_cast<uint32_t*>(
        Graphics_ReadTexturePixels(Texture_GetDeviceTexture(Surface_GetTexture(surface)), 0, 0, 32, 32));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside[24 * 32 + 24], 0xFF996633u) << "drawn in the surface's view";
    EXPECT_EQ(inside[8 * 32 + 8], 0xFF000000u);
    MemoryManager::Free(inside);
    ClearTo(0xFF000000u);
    Draw_Rectangle(50, 36, 57, 43, false);
    const auto pixels = ReadBack();
    EXPECT_EQ(At(pixels, 54, 40), 0xFF996633u) << "drawn in the screen's view again";
    EXPECT_EQ(At(pixels, 24, 24), 0xFF000000u);
    EXPECT_EQ(Shader_GetCurrent(), Shader_Data(0));
    Surface_Free(surface, true);
}

// A uniform handle that is no whole number of 32 bits names no uniform, where it was read as 0 and the setters
// wrote the shader's first uniform.
TEST_F(ShaderTest, AHandleThatIsNoWholeNumberSetsNoUniform)
{
    const char* floatFirst = R"(
float4 u_first;
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = u_first;
    return o;
}
)";
    const char* intFirst = R"(
int4 u_first;
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = u_first.x == 1 ? float4(1.0, 0.0, 0.0, 1.0) : float4(0.0, 0.0, 1.0, 1.0);
    return o;
}
)";
    const char* passThrough = "float4 main(float4 col : COLOR0) : COLOR0 { return col; }";
    Load({MakeShader("sh_float_first", floatFirst, passThrough), MakeShader("sh_int_first", intFirst, passThrough)});
    Array red({1.0, 0.0, 0.0, 1.0});
    Array ones({1.0, 1.0, 1.0, 1.0});
    std::vector<double> matrix(16, 0.0);
    matrix[0] = matrix[3] = 1.0;
    Array redMatrix(matrix);
    struct Case
    {
        int32_t shader;
        const char* setter;
        std::vector<RValue> values;
    } cases[] = {
        {0, "shader_set_uniform_f", {R(1.0), R(0.0), R(0.0), R(1.0)}},
        {0, "shader_set_uniform_f_array", {red.v}},
        {0, "shader_set_uniform_matrix", {}},
        {0, "shader_set_uniform_matrix_array", {redMatrix.v}},
        {1, "shader_set_uniform_i", {R(1.0), R(1.0), R(1.0), R(1.0)}},
        {1, "shader_set_uniform_i_array", {ones.v}},
    };
    for (double handle : {std::nan(""), double(INFINITY), -double(INFINITY)})
        for (const Case& c : cases)
        {
            Call("shader_set", {R(c.shader)});
            ASSERT_EQ(NativeShader_FindUniform(Shader_Data(c.shader), "u_first"), 0);
            // Blue to begin with: opaque blue components, or an integer that is not 1.
            Call(c.shader == 0 ? "shader_set_uniform_f" : "shader_set_uniform_i",
                 {R(0), R(0.0), R(0.0), R(c.shader == 0 ? 1.0 : 0.0), R(1.0)});
            ASSERT_EQ(DrawnColour(), 0xFF0000FFu);
            std::vector<RValue> args{R(handle)};
            args.insert(args.end(), c.values.begin(), c.values.end());
            ClearError();
            Call(c.setter, args);
            EXPECT_EQ(LastError(), "") << c.setter;
            EXPECT_EQ(DrawnColour(), 0xFF0000FFu) << c.setter << " with a handle of " << handle;
        }
}

// A stage or texture that is no whole number of 32 bits names none: texture_set_stage(NaN, ...) binds nothing,
// a texture of NaN unbinds its stage as -1 does, and a 64-bit integer is taken by all its bits; before, they were
// read as stage 0, texture 0 or the texture of the integer's low bits. The texel sizes of such a texture are 1.
TEST_F(ShaderTest, AStageOrTextureThatIsNoWholeNumberNamesNone)
{
    const int32_t blue = Texture_Create(16, 8, false);
    ASSERT_GT(blue, 0);
    ASSERT_TRUE(Texture_Exists(0)) << "the texture that NaN and the low bits named";
    auto bound = [](int32_t stage)
    {
        IDirect3DBaseTexture9* texture = nullptr;
        EXPECT_EQ(g_pD3DDevice->GetTexture(static_cast<DWORD>(stage), &texture), D3D_OK);
        if (texture != nullptr) texture->Release();
        return texture;
    };
    auto deviceTexture = [](int32_t slot)
    { return static_cast<IDirect3DBaseTexture9*>(Texture_GetDeviceTexture(slot)->texture); };
    FlushVertexBatch();
    Graphics_SetTexture(0, nullptr);
    const RValue pastLowBits = Fixture::Kind(VALUE_INT64, int64_t(1) << 32);
    for (double stage : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        Call("texture_set_stage", {R(stage), R(blue)});
        EXPECT_EQ(bound(0), nullptr) << "stage " << stage;
    }
    Call("texture_set_stage", {R(2), R(blue)});
    Call("texture_set_stage", {R(2), pastLowBits});
    EXPECT_EQ(bound(2), deviceTexture(blue)) << "a 64-bit texture past 32 bits changes nothing";
    Call("texture_set_stage", {R(2), R(std::nan(""))});
    EXPECT_EQ(bound(2), nullptr) << "a texture of NaN unbinds";
    EXPECT_EQ(LastError(), "");

    EXPECT_EQ(Call("texture_get_texel_width", {R(blue)}), 1.0 / 16);
    const RValue blueLowBits = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + blue);
    EXPECT_EQ(Call("texture_get_texel_width", {blueLowBits}), 1.0);
    EXPECT_EQ(Call("texture_get_texel_height", {blueLowBits}), 1.0);
    EXPECT_EQ(Call("texture_get_texel_height", {R(std::nan(""))}), 1.0);
    Texture_Free(blue);
}

// A setter writes only the registers of the kind its uniform holds: a float setter given an integer uniform or
// a sampler, or an integer setter given a float uniform, sets nothing, where it wrote the registers of its own
// kind at that uniform's register number and so changed another uniform there.
TEST_F(ShaderTest, ASetterLeavesAUniformOfAnotherRegisterKindAndItsNeighbours)
{
    const char* mixed = R"(
float4 u_colour;
int4 u_pick;
sampler2D u_extra;
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    if (u_pick.x == 1) return float4(0.0, 1.0, 0.0, 1.0);
    return u_colour + min(tex2D(u_extra, uv).a, 0.0);
}
)";
    Load({MakeShader("sh_mixed", kVertex, mixed)});
    ASSERT_EQ(Shader_Data(0)->errorText, nullptr) << Shader_Data(0)->errorText;
    Call("shader_set", {R(0)});
    const double colour = Uniform("u_colour");
    const double pick = Uniform("u_pick");
    const double extra = Uniform("u_extra");
    ASSERT_GE(colour, 0);
    ASSERT_GE(pick, 0);
    ASSERT_GE(extra, 0);
    const CShader* s = Shader_Data(0);
    // The three share register number 0, each in its own kind of register.
    ASSERT_EQ(s->native->uniforms[int32_t(colour)].registerIndex, 0);
    ASSERT_EQ(s->native->uniforms[int32_t(pick)].registerIndex, 0);
    ASSERT_EQ(s->native->uniforms[int32_t(extra)].registerIndex, 0);
    Array red({1.0, 0.0, 0.0, 1.0});
    Array ones({1.0, 1.0, 1.0, 1.0});
    struct Case
    {
        const char* setter;
        double handle;
        std::vector<RValue> values;
    } cases[] = {
        {"shader_set_uniform_f", extra, {R(1.0), R(0.0), R(0.0), R(1.0)}},
        {"shader_set_uniform_f_array", extra, {red.v}},
        {"shader_set_uniform_f", pick, {R(1.0), R(0.0), R(0.0), R(1.0)}},
        {"shader_set_uniform_f_array", pick, {red.v}},
        {"shader_set_uniform_matrix", pick, {}},
        {"shader_set_uniform_i", colour, {R(1.0)}},
        {"shader_set_uniform_i_array", colour, {ones.v}},
        {"shader_set_uniform_i", extra, {R(1.0)}},
    };
    for (const Case& c : cases)
    {
        Call("shader_set_uniform_f", {R(colour), R(0.0), R(0.0), R(1.0), R(1.0)});
        Call("shader_set_uniform_i", {R(pick), R(0.0)});
        ASSERT_EQ(DrawnColour(), 0xFF0000FFu);
        std::vector<RValue> args{R(c.handle)};
        args.insert(args.end(), c.values.begin(), c.values.end());
        Call(c.setter, args);
        EXPECT_EQ(DrawnColour(), 0xFF0000FFu) << c.setter << " on uniform " << c.handle;
    }
    // Each still sets a uniform of its own kind.
    Call("shader_set_uniform_i", {R(pick), R(1.0)});
    EXPECT_EQ(DrawnColour(), 0xFF00FF00u);
}

// Only a sampler has a sampler register: shader_get_sampler_index of a uniform of another kind answers -1, and
// a vt_BaseTexture that is no sampler gives the shader no base-texture stage, where the float register's number
// came back and batches bound their texture on the stage of whichever sampler had that number.
TEST_F(ShaderTest, ANameThatIsNoSamplerHasNoSamplerIndex)
{
    const char* notSampler = R"(
float4 u_colour;
float4 vt_BaseTexture;
sampler2D u_first;
sampler2D u_second;
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    return u_colour + vt_BaseTexture + tex2D(u_first, uv) + tex2D(u_second, uv);
}
)";
    Load({MakeShader("sh_not_sampler", kVertex, notSampler)});
    ASSERT_EQ(Shader_Data(0)->errorText, nullptr) << Shader_Data(0)->errorText;
    const int32_t base = NativeShader_FindUniform(Shader_Data(0), "vt_BaseTexture");
    ASSERT_GE(base, 0);
    // The float's register number is that of the second sampler.
    ASSERT_EQ(Shader_Data(0)->native->uniforms[base].registerIndex, 1);
    EXPECT_EQ(Call("shader_get_sampler_index", {R(0), Name("u_second")}), 1.0);
    EXPECT_EQ(Call("shader_get_sampler_index", {R(0), Name("u_colour")}), -1.0);
    EXPECT_EQ(Call("shader_get_sampler_index", {R(0), Name("vt_BaseTexture")}), -1.0);
    EXPECT_EQ(Shader_Data(0)->baseTextureRegister, -1);
    Call("shader_set", {R(0)});
    EXPECT_EQ(g_BaseTextureStage, -1);
}

// Matrices are written into the registers of their uniform and no further: more matrices than the uniform holds,
// or a matrix set on a uniform of one register, leave the uniform after it, where the registers after the
// uniform's own were written and the next uniform took a row of the matrices.
TEST_F(ShaderTest, MatricesStayInTheRegistersOfTheirUniform)
{
    const char* afterMatrix = R"(
float4x4 u_m;
float4 u_single;
float4 u_after;
float4 main(float4 col : COLOR0) : COLOR0 { return u_after + u_m[0] * 0.0001 + u_single * 0.0001; }
)";
    Load({MakeShader("sh_after_matrix", kVertex, afterMatrix)});
    ASSERT_EQ(Shader_Data(0)->errorText, nullptr) << Shader_Data(0)->errorText;
    Call("shader_set", {R(0)});
    const double m = Uniform("u_m");
    const double single = Uniform("u_single");
    const double after = Uniform("u_after");
    ASSERT_GE(m, 0);
    ASSERT_GE(single, 0);
    ASSERT_GE(after, 0);
    ASSERT_EQ(Shader_Data(0)->native->uniforms[int32_t(single)].registerIndex, 4);
    ASSERT_EQ(Shader_Data(0)->native->uniforms[int32_t(after)].registerIndex, 5);
    // Every row (1, 0, 0, 1): red wherever it lands.
    std::vector<double> rows(48, 0.0);
    for (size_t r = 0; r < 12; ++r)
        rows[r * 4] = rows[r * 4 + 3] = 1.0;
    Array three(rows);
    struct Case
    {
        const char* setter;
        double handle;
        std::vector<RValue> values;
    } cases[] = {
        {"shader_set_uniform_matrix_array", m, {three.v}},
        {"shader_set_uniform_matrix_array", single, {three.v}},
        {"shader_set_uniform_matrix", single, {}},
    };
    for (const Case& c : cases)
    {
        Call("shader_set_uniform_f", {R(after), R(0.0), R(0.0), R(1.0), R(1.0)});
        ASSERT_EQ(DrawnColour(), 0xFF0000FFu);
        std::vector<RValue> args{R(c.handle)};
        args.insert(args.end(), c.values.begin(), c.values.end());
        Call(c.setter, args);
        EXPECT_EQ(DrawnColour(), 0xFF0000FFu) << c.setter << " on uniform " << c.handle;
    }
}

// A shader, handle, value or stage given as a 32- or 64-bit integer or a truth value, as bytecode passes a
// whole-number literal or a comparison, is taken as the real of its value, where each was refused with
// "Illegal argument type".
TEST_F(ShaderTest, IntegersAndTruthValuesAreTakenAsTheirReals)
{
    Load({MakeShader("sh_setters", kVertex, kSetters), MakeShader("sh_second", kVertex, kSecondTexture)});
    auto i32 = [](int32_t v)
    {
        RValue r = Fixture::Kind(VALUE_INT32);
        r.v32 = v;
        return r;
    };
    auto i64 = [](int64_t v) { return Fixture::Kind(VALUE_INT64, v); };
    auto truth = [](bool v)
    {
        RValue r = Fixture::Real(v ? 1.0 : 0.0);
        r.kind = VALUE_BOOL;
        return r;
    };
    EXPECT_EQ(Call("shader_is_compiled", {i32(0)}), 1.0);
    EXPECT_EQ(Call("shader_is_compiled", {i64(1)}), 1.0);
    Call("shader_set", {i32(0)});
    EXPECT_EQ(Shader_GetCurrent(), Shader_Data(0));
    const double colour = Call("shader_get_uniform", {i64(0), Name("u_colour")});
    ASSERT_GE(colour, 0);
    Call("shader_set_uniform_f", {i32(int32_t(colour)), i32(1), truth(false), i64(0), truth(true)});
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
    const double ints = Call("shader_get_uniform", {i32(0), Name("u_ints")});
    Call("shader_set_uniform_i", {i64(int64_t(ints)), i32(4)});
    // With u_ints of 4 the shader shows the blue, alpha and red components as red, green and blue.
    Array blue({1.0, 0.0, 0.0, 0.0});
    Call("shader_set_uniform_f_array", {i32(int32_t(colour)), blue.v});
    EXPECT_EQ(DrawnColour(), 0xFF0000FFu);

    const int32_t red = RedTexture();
    ASSERT_GE(red, 0);
    Call("shader_set", {i64(1)});
    EXPECT_EQ(Shader_GetCurrent(), Shader_Data(1));
    const double stage = Call("shader_get_sampler_index", {i32(1), Name("u_extra")});
    ASSERT_EQ(stage, 1.0);
    Call("texture_set_stage", {truth(true), i32(red)});
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
    Call("texture_set_stage", {i32(1), i32(-1)});
    EXPECT_EQ(LastError(), "");
    Texture_Free(red);
}

namespace
{
// The variable holding the array that a script object's valueOf frees while the array's values are read.
RValue* g_pArrayToFree = nullptr;

void FreeTheArray(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (g_pArrayToFree != nullptr) RValue_Free(g_pArrayToFree);
    g_pArrayToFree = nullptr;
    JS_SetReal(result, 0.0);
}
} // namespace

// The array setters read every value of the array they were given, although a value's conversion (a script
// object's valueOf) frees it: the game's variables reach a built-in as bare copies, and the values after that
// one were read from freed memory.
TEST_F(ShaderTest, AnArrayFreedByTheConversionOfOneOfItsValuesIsReadWhole)
{
    Load({MakeShader("sh_setters", kVertex, kSetters)});
    Call("shader_set", {R(0)});
    const double colour = Uniform("u_colour");
    const double ints = Uniform("u_ints");
    ASSERT_GE(colour, 0);
    ASSERT_GE(ints, 0);
    const bool savedModel = g_ObjectModel;
    g_ObjectModel = true;
    RValue object = Fixture::Undefined();
    JS_StandardObjectInit(&object, nullptr, nullptr, 0, nullptr);
    object.pObj->AddObjectProperty("valueOf", JS_NewNativeFunction(FreeTheArray, 0, false), JS_ATTR_HIDDEN);
    // Each array holds the object second; the values after it set the rest of the first register.
    auto setWith = [&](const char* setter, double handle, std::vector<double> values)
    {
        RValue variable = Fixture::Undefined();
        GraphicsArgs::SetRealArray(&variable, values.data(), static_cast<int32_t>(values.size()));
        RValueAssign(RValueArrayElementForWrite(&variable, 1), &object);
        g_pArrayToFree = &variable;
        Call(setter, {R(handle), variable});
        EXPECT_EQ(g_pArrayToFree, nullptr) << setter << ": the object was converted";
        RValue_Free(&variable);
    };
    std::vector<double> sixteen(16, 0.0);
    sixteen[0] = 1.0;
    sixteen[3] = 1.0;
    setWith("shader_set_uniform_f_array", colour, {1.0, 0.0, 0.6, 1.0});
    EXPECT_EQ(DrawnColour(), 0xFFFF0099u);
    setWith("shader_set_uniform_matrix_array", colour, sixteen);
    EXPECT_EQ(DrawnColour(), 0xFFFF0000u);
    // With u_ints of 4 the shader shows the blue, alpha and red components of u_colour as red, green and blue.
    setWith("shader_set_uniform_i_array", ints, {4.0, 0.0, 7.0, 9.0});
    EXPECT_EQ(DrawnColour(), 0xFF00FFFFu);
    RValue_Free(&object);
    g_ObjectModel = savedModel;
}

// An attribute name at offset 0 is none, as every other text of the entry at offset 0 is, where it failed the
// whole chunk as a shader that does not fit in the container.
TEST_F(ShaderTest, AnAttributeNameAtOffsetZeroIsNone)
{
    Pack::Shader s = MakeShader("sh_attributes", kVertex, kAmbient);
    s.attributes = {"in_Position", "in_Colour"};
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddShaders({s});
    std::vector<uint8_t> bytes = w.Finish();
    size_t at = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "SHDR", 4) == 0) at = i;
    ASSERT_NE(at, 0u);
    uint32_t entry = 0;
    std::memcpy(&entry, &bytes[at + 8 + 4], 4);
    ASSERT_LT(entry + 48u, bytes.size());
    const uint32_t none = 0;
    std::memcpy(&bytes[entry + 44], &none, 4);
    Fixture::CLoadedContainer c(bytes);
    ASSERT_TRUE(c.fullPass) << c.log;
    ASSERT_EQ(Shader_Count(), 1);
    const CShader* shader = Shader_Data(0);
    ASSERT_EQ(shader->attributeCount, 2);
    EXPECT_EQ(shader->attributeNames[0], nullptr);
    EXPECT_STREQ(shader->attributeNames[1], "in_Colour");
    EXPECT_EQ(shader->errorText, nullptr);
}

// A model drawn while a shader is current goes through the shader, on its first draw (which records it) and on
// every draw after, as every other drawing does.
TEST_F(ShaderTest, AModelDrawsThroughTheCurrentShader)
{
    Load({MakeShader("sh_ambient", kVertex, kAmbient)});
    g_LightTables.ambientColour = 0xFF336699u;
    Call("shader_set", {R(0)});
    const int32_t id = Model_Create();
    CModel3D* m = Model_Get(id);
    m->AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_TRIANGLEFAN)});
    m->AddCommand(MODEL_VERTEX, {4.0f, 4.0f, 0.0f});
    m->AddCommand(MODEL_VERTEX, {12.0f, 4.0f, 0.0f});
    m->AddCommand(MODEL_VERTEX, {12.0f, 12.0f, 0.0f});
    m->AddCommand(MODEL_VERTEX, {4.0f, 12.0f, 0.0f});
    m->AddCommand(MODEL_PRIMITIVE_END, {});
    for (const char* draw : {"recording it", "again"})
    {
        ClearTo(0xFF000000u);
        m->Draw(0, 0, 0, -1);
        EXPECT_EQ(At(ReadBack(), 8, 8), 0xFF996633u) << draw;
    }
    Model_Destroy(id);
}

// A vertex input of a usage that no fixed attribute takes (a third texture coordinate) reads its own element of the
// format, whatever else the format holds, and nothing when the format has none, where it read the vertex colour
// and the format's third texture coordinate reached no input.
TEST_F(ShaderTest, AShaderInputOfAnyUsageReadsItsOwnElement)
{
    const char* thirdTexcoord = R"(
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 t2 : TEXCOORD2; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = i.t2;
    return o;
}
)";
    Load({MakeShader("sh_third", thirdTexcoord, "float4 main(float4 col : COLOR0) : COLOR0 { return col; }")});
    VertexCalls::StartClean();
    constexpr int32_t kTexcoord = 4;
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> elements; // (type, usage)
        uint32_t colour;
    } cases[] = {
        {"three texture coordinates", {{2, 1}, {5, 2}, {4, kTexcoord}, {4, kTexcoord}, {4, kTexcoord}}, 0xFF00FF00u},
        {"more elements than the shader reads",
         {{2, 1}, {5, 2}, {3, 3}, {4, kTexcoord}, {4, 5}, {4, kTexcoord}, {1, 12}, {4, kTexcoord}, {4, kTexcoord}},
         0xFF00FF00u},
        {"no third texture coordinate", {{2, 1}, {5, 2}, {4, kTexcoord}, {4, kTexcoord}}, 0xFF000000u},
    };
    Call("shader_set", {R(0)});
    for (const Case& c : cases)
    {
        const int32_t format = VertexCalls::MakeFormat(c.elements);
        const int32_t buffer = int32_t(Call("vertex_create_buffer", {}));
        Call("vertex_begin", {R(buffer), R(format)});
        const double corners[6][2] = {{10, 10}, {30, 10}, {30, 20}, {30, 20}, {10, 20}, {10, 10}};
        for (const auto& corner : corners)
        {
            int32_t texcoords = 0;
            for (const auto& [type, usage] : c.elements)
            {
                if (usage == 1) Call("vertex_position", {R(buffer), R(corner[0]), R(corner[1])});
                if (usage == 2) Call("vertex_argb", {R(buffer), R(double(0xFFFF0000u))});
                if (usage == 3) Call("vertex_normal", {R(buffer), R(0), R(0), R(1)});
                if (type == 1) Call("vertex_float1", {R(buffer), R(1)});
                // Opaque green in the third texture coordinate, white in every other element of four.
                const bool third = usage == kTexcoord && texcoords++ == 2;
                if (type == 4) Call("vertex_float4", {R(buffer), R(third ? 0 : 1), R(1), R(third ? 0 : 1), R(1)});
            }
        }
        Call("vertex_end", {R(buffer)});
        ClearTo(0xFF0000FFu);
        Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
        EXPECT_EQ(VertexCalls::TakeReport().text, "") << c.name;
        EXPECT_EQ(At(ReadBack(), 20, 15), c.colour) << c.name;
    }
    Call("shader_reset", {});
    VertexCalls::CleanUp();
}

// The two stages of a shader meet in registers of four components: a pixel shader that reads fewer or more
// components of a semantic than its vertex shader wrote (a float3 colour, a float4 texture coordinate) draws, where
// the pair did not link and drew nothing.
TEST_F(ShaderTest, StagesMeetWhateverComponentsEachDeclares)
{
    const char* narrowOutputs = R"(
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; };
struct VSOut { float4 pos : POSITION; float3 col : COLOR0; float2 uv : TEXCOORD0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = i.col.rgb;
    o.uv = float2(1.0, 0.0);
    return o;
}
)";
    const char* narrowColour = "float4 main(float3 col : COLOR0) : COLOR0 { return float4(col, 1.0); }";
    const char* wideInputs =
        "float4 main(float4 col : COLOR0, float4 uv : TEXCOORD0) : COLOR0 { return float4(uv.x, uv.y, col.b, 1.0); }";
    Load({MakeShader("sh_narrow_colour", kVertex, narrowColour),
          MakeShader("sh_wide_inputs", narrowOutputs, wideInputs),
          MakeShader("sh_narrow_both", narrowOutputs, narrowColour)});
    struct Case
    {
        int32_t shader;
        uint32_t colour;
    } cases[] = {{0, 0xFF0000FFu}, {1, 0xFFFF00FFu}, {2, 0xFF0000FFu}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(Shader_Data(c.shader)->errorText, nullptr) << Shader_Data(c.shader)->errorText;
        Call("shader_set", {R(c.shader)});
        Draw_SetColour(0xFF0000); // blue
        EXPECT_EQ(DrawnColour(), c.colour) << Shader_Data(c.shader)->name;
    }
}

// A pixel shader's VPOS is the position of the pixel in the target, whole numbers at pixel centres and rows from the
// top, where it was read as an interpolated value that nothing wrote (0).
TEST_F(ShaderTest, VposIsThePixelsPositionInTheTarget)
{
    Load({MakeShader(
        "sh_vpos", kVertex,
        "float4 main(float2 vpos : VPOS) : COLOR0 { return float4(vpos.x / 255.0, vpos.y / 255.0, 0, 1); }")});
    ASSERT_EQ(Shader_Data(0)->errorText, nullptr) << Shader_Data(0)->errorText;
    Call("shader_set", {R(0)});
    ClearTo(0xFF000000u);
    Draw_Rectangle(0, 0, kWidth - 1, kHeight - 1, false);
    const auto pixels = ReadBack();
    for (const auto& [x, y] : {std::pair{0, 0}, {10, 20}, {63, 47}})
        EXPECT_EQ(At(pixels, x, y), 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8) << x << ", " << y;
}

// An array of values passed between the stages takes its semantic's index and the ones after it, element by element,
// on either side: a vertex shader's array reaches a pixel shader's separate values and its array, where the
// elements after the first reached nothing.
TEST_F(ShaderTest, AnArrayPassedBetweenTheStagesTakesTheIndicesAfterItsSemantic)
{
    const char* vs = R"(
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; };
struct VSOut { float4 pos : POSITION; float4 t[2] : TEXCOORD1; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.t[0] = float4(1, 0, 0, 1);
    o.t[1] = float4(0, 1, 0, 1);
    return o;
}
)";
    const char* ps =
        "float4 main(float4 a : TEXCOORD1, float4 b : TEXCOORD2) : COLOR0 { return float4(a.x, b.y, 0, 1); }";
    const char* ps2 = "float4 main(float4 t[2] : TEXCOORD1) : COLOR0 { return float4(t[0].x, t[1].y, 0, 1); }";
    Load({MakeShader("sh_separate", vs, ps), MakeShader("sh_array", vs, ps2)});
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(Shader_Data(i)->errorText, nullptr) << Shader_Data(i)->errorText;
        Call("shader_set", {R(i)});
        EXPECT_EQ(DrawnColour(), 0xFFFFFF00u) << Shader_Data(i)->name;
    }
}

// A vertex format without a position element draws through a shader that makes its position from another
// element, where the device refused the format's declaration and nothing was drawn;
// without a shader it still draws nothing.
TEST_F(ShaderTest, AFormatWithoutAPositionDrawsThroughAShader)
{
    const char* fromTexcoord = R"(
float4x4 vt_Matrices[5];
struct VSIn { float3 at : TEXCOORD0; float4 col : COLOR0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.at, 1.0), vt_Matrices[4]);
    o.col = i.col;
    return o;
}
)";
    Load({MakeShader("sh_texcoord_position", fromTexcoord,
                     "float4 main(float4 col : COLOR0) : COLOR0 { return col; }")});
    ASSERT_EQ(Shader_Data(0)->errorText, nullptr) << Shader_Data(0)->errorText;
    VertexCalls::StartClean();
    const int32_t format = VertexCalls::MakeFormat({{3, 4}, {5, 2}});
    ASSERT_NE(VertexFormat_Find(format)->declaration, nullptr);
    const int32_t buffer = int32_t(Call("vertex_create_buffer", {}));
    Call("vertex_begin", {R(buffer), R(format)});
    const double corners[6][2] = {{10, 10}, {30, 10}, {30, 20}, {30, 20}, {10, 20}, {10, 10}};
    for (const auto& corner : corners)
    {
        Call("vertex_float3", {R(buffer), R(corner[0]), R(corner[1]), R(0)});
        Call("vertex_argb", {R(buffer), R(double(0xFF00FF00u))});
    }
    Call("vertex_end", {R(buffer)});
    for (const bool shader : {true, false})
    {
        if (shader) Call("shader_set", {R(0)});
        D3D9HostStats before{}, after{};
        D3D9Host_GetStats(g_pD3DDevice, &before);
        ClearTo(0xFF0000FFu);
        Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
        EXPECT_EQ(VertexCalls::TakeReport().text, "");
        EXPECT_EQ(At(ReadBack(), 20, 15), shader ? 0xFF00FF00u : 0xFF0000FFu) << (shader ? "a shader" : "no shader");
        Call("shader_reset", {});
        D3D9Host_GetStats(g_pD3DDevice, &after);
        EXPECT_EQ(after.drawCalls - before.drawCalls, shader ? 1u : 0u) << (shader ? "a shader" : "no shader");
    }
    VertexCalls::CleanUp();
}

// A surface given to a further stage for a shader is sampled as it is when drawn with, after the game has drawn
// into it again, as the batch's own texture is, where it was sampled as it was when texture_set_stage bound it.
TEST_F(ShaderTest, ASurfaceAtAFurtherStageIsSampledAsItIsNow)
{
    Load({MakeShader("sh_second", kVertex, kSecondTexture)});
    const int32_t surface = Surface_Create(32, 32, -1);
    ASSERT_GE(surface, 0);
    Call("shader_set", {R(0)});
    const double stage = Call("shader_get_sampler_index", {R(0), Name("u_extra")});
    ASSERT_EQ(stage, 1.0);
    bool bound = false;
    // The clear takes the engine's colour (red in the low byte); the read-back gives device ARGB.
    const std::pair<uint32_t, uint32_t> colours[] = {
        {0xFF0000FFu, 0xFFFF0000u}, {0xFF00FF00u, 0xFF00FF00u}, {0xFFFF0000u, 0xFF0000FFu}};
    for (const auto& [engine, argb] : colours)
    {
        ASSERT_TRUE(Surface_SetTarget(0, surface));
        Graphics_Clear(engine, 1.0f, 0, CLEAR_TARGET);
        ASSERT_TRUE(Surface_ResetTarget());
        if (!bound) Call("texture_set_stage", {R(stage), R(Surface_GetTexture(surface))});
        bound = true;
        EXPECT_EQ(DrawnColour(), argb) << std::hex << argb;
    }
    Call("shader_reset", {});
    Surface_Free(surface, true);
}

// Every input of a vertex shader with more inputs of usages that no fixed attribute takes than the locations after
// those attributes (texture coordinates 2 to 7) reads its own element, or nothing when the format has none, where
// the last of them was left to the linker, which put it where the format's colour is fed: it read the vertex colour.
TEST_F(ShaderTest, EveryInputOfAShaderWithManyTextureCoordinatesReadsItsOwnElement)
{
    const char* vs = R"(
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 t2 : TEXCOORD2; float4 t3 : TEXCOORD3; float4 t4 : TEXCOORD4;
              float4 t5 : TEXCOORD5; float4 t6 : TEXCOORD6; float4 t7 : TEXCOORD7; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = i.t7 + (i.t2 + i.t3 + i.t4 + i.t5 + i.t6) * 0.0;
    return o;
}
)";
    Load({MakeShader("sh_many_inputs", vs, "float4 main(float4 col : COLOR0) : COLOR0 { return col; }")});
    ASSERT_EQ(Shader_Data(0)->errorText, nullptr) << Shader_Data(0)->errorText;
    VertexCalls::StartClean();
    constexpr int32_t kTexcoord = 4;
    struct Case
    {
        int32_t texcoords;
        uint32_t colour;
    } cases[] = {{8, 0xFF00FF00u}, {7, 0xFF000000u}};
    Call("shader_set", {R(0)});
    for (const Case& c : cases)
    {
        std::vector<std::pair<int32_t, int32_t>> elements = {{2, 1}, {5, 2}};
        for (int32_t i = 0; i < c.texcoords; ++i)
            elements.emplace_back(4, kTexcoord);
        const int32_t format = VertexCalls::MakeFormat(elements);
        const int32_t buffer = int32_t(Call("vertex_create_buffer", {}));
        Call("vertex_begin", {R(buffer), R(format)});
        const double corners[6][2] = {{10, 10}, {30, 10}, {30, 20}, {30, 20}, {10, 20}, {10, 10}};
        for (const auto& corner : corners)
        {
            Call("vertex_position", {R(buffer), R(corner[0]), R(corner[1])});
            Call("vertex_argb", {R(buffer), R(double(0xFFFF0000u))});
            // Opaque green in the eighth texture coordinate, white in the others.
            for (int32_t i = 0; i < c.texcoords; ++i)
                Call("vertex_float4", {R(buffer), R(i == 7 ? 0 : 1), R(1), R(i == 7 ? 0 : 1), R(1)});
        }
        Call("vertex_end", {R(buffer)});
        ClearTo(0xFF0000FFu);
        Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
        EXPECT_EQ(VertexCalls::TakeReport().text, "") << c.texcoords;
        EXPECT_EQ(At(ReadBack(), 20, 15), c.colour) << c.texcoords << " texture coordinates";
    }
    Call("shader_reset", {});
    VertexCalls::CleanUp();
}

// A vertex input whose semantic names no usage of a format's elements reads no element, where the linker put it
// where the format's colour is fed and it read the vertex colour.
TEST_F(ShaderTest, AnInputOfASemanticNoElementHasReadsNone)
{
    const char* vs = R"(
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 d : MYDATA; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = i.d;
    return o;
}
)";
    Load({MakeShader("sh_unfed", vs, "float4 main(float4 col : COLOR0) : COLOR0 { return col; }")});
    ASSERT_EQ(Shader_Data(0)->errorText, nullptr) << Shader_Data(0)->errorText;
    VertexCalls::StartClean();
    const int32_t format = VertexCalls::MakeFormat({{2, 1}, {5, 2}});
    const int32_t buffer = int32_t(Call("vertex_create_buffer", {}));
    Call("vertex_begin", {R(buffer), R(format)});
    const double corners[6][2] = {{10, 10}, {30, 10}, {30, 20}, {30, 20}, {10, 20}, {10, 10}};
    for (const auto& corner : corners)
    {
        Call("vertex_position", {R(buffer), R(corner[0]), R(corner[1])});
        Call("vertex_argb", {R(buffer), R(double(0xFFFF0000u))});
    }
    Call("vertex_end", {R(buffer)});
    Call("shader_set", {R(0)});
    ClearTo(0xFF0000FFu);
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_EQ(VertexCalls::TakeReport().text, "");
    EXPECT_EQ(At(ReadBack(), 20, 15), 0xFF000000u);
    Call("shader_reset", {});
    VertexCalls::CleanUp();
}

// A value that a pixel shader reads and its vertex shader does not write reads 0, with the fourth component 1, as the
// components a vertex shader leaves unwritten do, whichever vertex shader the same pixel shader is paired with
// otherwise, where it read whatever the GL driver left there and what the pair drew was lost.
TEST_F(ShaderTest, AValueTheVertexShaderDoesNotWriteReadsZero)
{
    const char* writesThird = R"(
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; float4 t : TEXCOORD3; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = i.col;
    o.t = float4(1.0, 0.0, 0.0, 1.0);
    return o;
}
)";
    const char* readsThird = "float4 main(float4 t : TEXCOORD3) : COLOR0 { return t + float4(0.0, 1.0, 0.0, 0.0); }";
    const char* readsSecondColour = "float4 main(float4 c : COLOR1) : COLOR0 { return c + float4(0.0, 0.0, 1.0, 0.0); }";
    Load({MakeShader("sh_unwritten", kVertex, readsThird), MakeShader("sh_written", writesThird, readsThird),
          MakeShader("sh_unwritten_colour", kVertex, readsSecondColour)});
    const uint32_t expected[] = {0xFF00FF00u, 0xFFFFFF00u, 0xFF0000FFu};
    for (int32_t s = 0; s < 3; ++s)
    {
        ASSERT_EQ(Shader_Data(s)->errorText, nullptr) << Shader_Data(s)->errorText;
        Call("shader_set", {R(s)});
        EXPECT_EQ(DrawnColour(), expected[s]) << Shader_Data(s)->name;
    }
}

// A pixel shader input sampled at the centroid, by the modifier or by a semantic ending in _centroid, reads what the
// vertex shader wrote for its semantic, where it read nothing of it.
TEST_F(ShaderTest, AnInputSampledAtTheCentroidReadsTheVertexShadersValue)
{
    const char* vs = R"(
float4x4 vt_Matrices[5];
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; float4 t : TEXCOORD0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = i.col;
    o.t = float4(0.0, 1.0, 0.0, 1.0);
    return o;
}
)";
    const char* pixels[] = {
        "float4 main(centroid float4 t : TEXCOORD0) : COLOR0 { return t; }",
        "float4 main(float4 t : TEXCOORD0_centroid) : COLOR0 { return t; }",
    };
    Load({MakeShader("sh_modifier", vs, pixels[0]), MakeShader("sh_semantic", vs, pixels[1])});
    for (int32_t s = 0; s < 2; ++s)
    {
        ASSERT_EQ(Shader_Data(s)->errorText, nullptr) << Shader_Data(s)->errorText;
        Call("shader_set", {R(s)});
        EXPECT_EQ(DrawnColour(), 0xFF00FF00u) << Shader_Data(s)->name;
    }
}

// A uniform that both stages declare and read takes the value set in both, whether the game sets it or it is a
// built-in one, where only the vertex shader's was set and the pixel shader read 0.
TEST_F(ShaderTest, AUniformBothStagesReadIsSetInBoth)
{
    const std::string vs = R"(
float4x4 vt_Matrices[5];
float4 NAME;
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), vt_Matrices[4]);
    o.col = NAME;
    return o;
}
)";
    const std::string ps = "float4 NAME; float4 main(float4 col : COLOR0) : COLOR0 { return float4(col.r, NAME.g, 0, 1); }";
    auto named = [](std::string text, const std::string& name)
    {
        for (size_t at = text.find("NAME"); at != std::string::npos; at = text.find("NAME"))
            text.replace(at, 4, name);
        return text;
    };
    const std::string sources[] = {named(vs, "u_tint"), named(ps, "u_tint"), named(vs, "vt_AmbientColour"),
                                   named(ps, "vt_AmbientColour")};
    Load({MakeShader("sh_tint", sources[0].c_str(), sources[1].c_str()),
          MakeShader("sh_ambient_both", sources[2].c_str(), sources[3].c_str())});
    Call("shader_set", {R(0)});
    const double tint = Uniform("u_tint");
    Call("shader_set_uniform_f", {R(tint), R(1), R(1), R(1), R(1)});
    EXPECT_EQ(DrawnColour(), 0xFFFFFF00u) << "shader_set_uniform_f";
    Call("shader_set_uniform_f", {R(tint), R(0), R(0), R(0), R(0)});
    Array ones({1, 1, 1, 1});
    Call("shader_set_uniform_f_array", {R(tint), ones.v});
    EXPECT_EQ(DrawnColour(), 0xFFFFFF00u) << "shader_set_uniform_f_array";
    g_LightTables.ambientColour = 0xFFFFFFFFu;
    Call("shader_set", {R(1)});
    EXPECT_EQ(DrawnColour(), 0xFFFFFF00u) << "vt_AmbientColour";
}
