// HLSL shaders on the device: compiled by our D3DX layer, fed from constant registers, drawn into pixels.
#include "DeviceFixture.h"

#include "Host/D3DX/D3DX.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace
{
// Positions in pixels through a float4x4 in registers c0 to c3, colour from the vertex times a tint.
const char* kVertexSource = R"(
float4x4 u_Projection;
struct VSIn { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
VSOut main(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos.xyz, 1.0), u_Projection);
    o.col = i.col;
    o.uv = i.uv;
    return o;
}
)";

const char* kPixelSource = R"(
float4 u_Tint;
sampler2D u_Texture;
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(u_Texture, uv) * col * u_Tint;
}
)";

struct Compiled
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    HRESULT result = D3D_OK;
    ~Compiled()
    {
        for (IUnknown* u :
             {static_cast<IUnknown*>(code), static_cast<IUnknown*>(errors), static_cast<IUnknown*>(table)})
            if (u) u->Release();
    }
    std::string Errors() const { return errors ? static_cast<const char*>(errors->GetBufferPointer()) : std::string(); }
    bool Find(const char* name, D3DXCONSTANT_DESC* desc) const
    {
        D3DXHANDLE h = table ? table->GetConstantByName(nullptr, name) : nullptr;
        UINT count = 1;
        return h && SUCCEEDED(table->GetConstantDesc(h, desc, &count));
    }
};

void Compile(const char* source, const char* profile, Compiled* out)
{
    out->result = D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), nullptr, nullptr, "main", profile,
                                    0, &out->code, &out->errors, &out->table);
}

// The pixel projection of the fixture, transposed into column registers as the runner uploads matrices.
void PixelProjectionRegisters(float* registers, float width, float height)
{
    float m[16] = {2.0f / width,         0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1.0f - 1.0f / width,
                   1.0f + 1.0f / height, 0, 1};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            registers[c * 4 + r] = m[r * 4 + c];
}
// One constant of a compiled shader's table, as the table should describe it.
struct ExpectedConstant
{
    const char* name;
    D3DXREGISTER_SET set;
    UINT index, count, rows, columns, elements, members;
    D3DXPARAMETER_CLASS cls;
};

void ExpectConstants(Compiled& c, std::initializer_list<ExpectedConstant> expected)
{
    for (const ExpectedConstant& k : expected)
    {
        D3DXCONSTANT_DESC d{};
        ASSERT_TRUE(c.Find(k.name, &d)) << k.name;
        EXPECT_EQ(d.RegisterSet, k.set) << k.name;
        EXPECT_EQ(d.RegisterIndex, k.index) << k.name;
        EXPECT_EQ(d.RegisterCount, k.count) << k.name;
        EXPECT_EQ(d.Rows, k.rows) << k.name;
        EXPECT_EQ(d.Columns, k.columns) << k.name;
        EXPECT_EQ(d.Elements, k.elements) << k.name;
        EXPECT_EQ(d.StructMembers, k.members) << k.name;
        EXPECT_EQ(d.Class, k.cls) << k.name;
    }
}
} // namespace

using ShaderTest = DeviceFixture;

TEST(ShaderCompile, ConstantTableGivesRegistersInDeclarationOrderAndSkipsUnusedConstants)
{
    Compiled c;
    Compile(R"(
float4x4 m[2];
float unused;
float3 v[2];
row_major float4x3 r;
bool flag;
int4 counts;
float4 main(float4 p : POSITION) : POSITION
{
    float4 q = mul(p, m[1]) + float4(v[1], 0) + float4(mul(p, r), 0) * counts.x;
    return flag ? q : p;
}
)",
            "vs_3_0", &c);
    ASSERT_EQ(c.result, D3D_OK) << c.Errors();
    ExpectConstants(c, {
        {"m", D3DXRS_FLOAT4, 0, 8, 4, 4, 2, 0, D3DXPC_MATRIX_COLUMNS},
        {"v", D3DXRS_FLOAT4, 8, 2, 1, 3, 2, 0, D3DXPC_VECTOR},
        {"r", D3DXRS_FLOAT4, 10, 4, 4, 3, 1, 0, D3DXPC_MATRIX_ROWS},
        {"flag", D3DXRS_BOOL, 0, 1, 1, 1, 1, 0, D3DXPC_SCALAR},
        {"counts", D3DXRS_INT4, 0, 1, 1, 4, 1, 0, D3DXPC_VECTOR},
    });
    D3DXCONSTANT_DESC d{};
    EXPECT_FALSE(c.Find("unused", &d));
}

TEST(ShaderCompile, SamplersKeepExplicitRegistersAndTakeTheFirstFreeOtherwise)
{
    Compiled c;
    Compile(R"(
sampler2D a : register(s0);
sampler2D b;
sampler2D c : register(s3);
float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(a, uv) + tex2D(b, uv) + tex2D(c, uv); }
)",
            "ps_3_0", &c);
    ASSERT_EQ(c.result, D3D_OK) << c.Errors();
    for (auto [name, reg] : {std::pair{"a", 0u}, {"b", 1u}, {"c", 3u}})
    {
        D3DXCONSTANT_DESC d{};
        ASSERT_TRUE(c.Find(name, &d)) << name;
        EXPECT_EQ(d.RegisterSet, D3DXRS_SAMPLER);
        EXPECT_EQ(d.RegisterIndex, reg) << name;
    }
}

TEST(ShaderCompile, StructuresAndSamplerArraysAreConstantsOfTheirOwn)
{
    Compiled c;
    Compile(R"(
struct Tint { float4 colour; float3x3 turn; bool invert; };
float4 first;
Tint u_tint;
Tint u_pair[2];
float4 after;
sampler2D u_base;
sampler2D u_layers[3];
sampler2D u_fixed[2] : register(s5);
float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 c = first + u_tint.colour + u_pair[1].colour + after;
    c.rgb = mul(c.rgb, u_pair[0].turn);
    if (u_tint.invert) c = 1.0 - c;
    for (int i = 0; i < 3; ++i) c += tex2D(u_layers[i], uv);
    return c * tex2D(u_base, uv) * tex2D(u_fixed[1], uv);
}
)",
            "ps_3_0", &c);
    ASSERT_EQ(c.result, D3D_OK) << c.Errors();
    // A structure is one constant over its members' registers, each member starting a register; it is
    // described as four columns a register. A sampler array takes one register an element.
    ExpectConstants(c, {
        {"first", D3DXRS_FLOAT4, 0, 1, 1, 4, 1, 0, D3DXPC_VECTOR},
        {"u_tint", D3DXRS_FLOAT4, 1, 5, 1, 4, 1, 3, D3DXPC_STRUCT},
        {"u_pair", D3DXRS_FLOAT4, 6, 10, 1, 4, 2, 3, D3DXPC_STRUCT},
        {"after", D3DXRS_FLOAT4, 16, 1, 1, 4, 1, 0, D3DXPC_VECTOR},
        {"u_base", D3DXRS_SAMPLER, 0, 1, 1, 1, 1, 0, D3DXPC_OBJECT},
        {"u_layers", D3DXRS_SAMPLER, 1, 3, 1, 1, 3, 0, D3DXPC_OBJECT},
        {"u_fixed", D3DXRS_SAMPLER, 5, 2, 1, 1, 2, 0, D3DXPC_OBJECT},
    });
}

TEST(ShaderCompile, SamplersAreDescribedByTheirDimension)
{
    Compiled c;
    Compile(R"(
sampler1D u_line;
sampler2D u_flat;
sampler3D u_volume;
samplerCUBE u_cube;
float4 main(float3 uv : TEXCOORD0) : COLOR0
{
    return tex1D(u_line, uv.x) + tex2D(u_flat, uv.xy) + tex3D(u_volume, uv) + texCUBE(u_cube, uv);
}
)",
            "ps_3_0", &c);
    ASSERT_EQ(c.result, D3D_OK) << c.Errors();
    for (auto [name, type] : {std::pair{"u_line", D3DXPT_SAMPLER1D},
                              {"u_flat", D3DXPT_SAMPLER2D},
                              {"u_volume", D3DXPT_SAMPLER3D},
                              {"u_cube", D3DXPT_SAMPLERCUBE}})
    {
        D3DXCONSTANT_DESC d{};
        ASSERT_TRUE(c.Find(name, &d)) << name;
        EXPECT_EQ(d.Type, type) << name;
    }
}

TEST(ShaderCompile, FeaturesOfLaterShaderModelsAreRefused)
{
    struct Case
    {
        const char* source;
        const char* message;
    } cases[] = {
        {"Texture2D t; SamplerState s;\n"
         "float4 main(float2 uv : TEXCOORD0) : COLOR0 { return t.Sample(s, uv); }",
         "separate texture objects are not supported"},
        {"cbuffer Extra { float4 k; };\nfloat4 main() : COLOR0 { return k; }",
         "'Extra': constant buffers are not supported"},
    };
    for (const Case& k : cases)
    {
        Compiled c;
        Compile(k.source, "ps_3_0", &c);
        EXPECT_TRUE(FAILED(c.result)) << k.source;
        EXPECT_EQ(c.code, nullptr) << k.source;
        EXPECT_NE(c.Errors().find(k.message), std::string::npos) << c.Errors();
    }
}

TEST(ShaderCompile, BrokenSourceGivesTheMessageAndNoCode)
{
    Compiled c;
    Compile("float4 main() : COLOR0 { return undeclared_name; }", "ps_3_0", &c);
    EXPECT_TRUE(FAILED(c.result));
    EXPECT_EQ(c.code, nullptr);
    EXPECT_EQ(c.table, nullptr);
    EXPECT_NE(c.Errors().find("undeclared_name"), std::string::npos) << c.Errors();
}

// Broken sources on which the front end failed and the process ended (a corrupt or crafted container) are refused
// with a message: an entry point's parameter without a name, a global name declared twice (which the shader
// models refuse as a redefinition), a second name without a comma, an array size without an operator, brackets
// closed by another kind, a function in a list of variables, a variable named as a structure, a control character,
// and an increment of what is no variable or of a structure. Sources that declare the same things soundly still
// compile.
TEST(ShaderCompile, BrokenDeclarationsAreRefusedNotACrash)
{
    const char* entry = "float4 main(float4 c : COLOR0) : COLOR0 { return c; }\n";
    struct Case
    {
        std::string source;
        const char* error;
    } broken[] = {
        {"float4 main(float2 : TEXCOORD0) : COLOR0 { return 1; }", "parameter of the entry point 'main' needs a name"},
        {"float4 main(float4 c : COLOR0, float2) : COLOR0 { return c; }", "needs a name"},
        {"float4 main(out float4 : COLOR0) { }", "needs a name"},
        {"struct S { float4 c : COLOR0; }; float4 main(S) : COLOR0 { return 1; }", "needs a name"},
        {"#define P float2\nfloat4 main(P) : COLOR0 { return 1; }", "needs a name"},
        {std::string("float m[3]; float m;\n") + entry, "'m' is declared more than once"},
        {std::string("static float m[3]; float m[2];\n") + entry, "'m' is declared more than once"},
        {std::string("float4x4 m[3]; float4 m : register(c200);\n") + entry, "'m' is declared more than once"},
        {std::string("int3 i[0]i[2];\n") + entry, "'i' follows 'i' without a comma"},
        {std::string("float4 m[3]; out bool bb;\n") + entry, "'bb' follows 'bool' without a comma"},
        {std::string("float4 m[3]; float4 ii[2 m];\n") + entry, "the array size of 'ii' lacks an operator"},
        {"float4 main(float4 c[2 : COLOR0) : COLOR0 { return 1; }", "')' closes no bracket of its kind"},
        {std::string("float m[3]; float ii[2 m\n"), "'[' is never closed"},
        {"float4x4 m[3]; float4 m, in(float4 c : COLOR0) : COLOR0 { return c; }",
         "a function is declared in a list of variables"},
        {"struct S { float a; }; bool S main(float4 c : COLOR0) : COLOR0 { return c; }",
         "the declaration of the function 'main' is malformed"},
        {std::string("struct S { float a; }; bool S;\n") + entry, "'S' names a structure"},
        {std::string("float4 m[3]; out bool \x12 bb;\n") + entry, "the source holds a control character"},
        {"float4 main(float4 c : COLOR0) : COLOR0 { return float4((c + 1)++); }",
         "'++' needs a variable of a number type"},
        {"float4 main(float4 c : COLOR0) : COLOR0 { return float4(1.0f++, 1, 1, 1); }", "'++' needs a variable"},
        {"struct S { float4 p; }; float4 main(S i : TEXCOORD0) : COLOR0 { return float4(i--.p.xyz, 1); }",
         "'--' needs a variable"},
    };
    for (const Case& c : broken)
        for (const char* profile : {"ps_3_0", "vs_3_0"})
        {
            Compiled out;
            Compile(c.source.c_str(), profile, &out);
            EXPECT_EQ(out.result, D3DXERR_INVALIDDATA) << c.source;
            EXPECT_EQ(out.code, nullptr) << c.source;
            EXPECT_NE(out.Errors().find(c.error), std::string::npos) << c.source << "\n" << out.Errors();
        }
    const char* sound[] = {
        "struct T { float4 c; float3 s; }; T u_t, u_p[2]; float a[2 * 2], b = 1.0; vector<float, 4> v;\n"
        "static const float k[3] = {1, 2, 3}; float4x4 m : register(c8); sampler2D s : register(s1);\n"
        "float4 f(float x); inline float4 f(float x) { return x; } vector<float, 4> g(T t) { return t.c; }\n"
        "float4 main(float4 c : COLOR0) : COLOR0\n"
        "{ return c * u_t.c + u_p[1].c * a[3] + v * b * k[1] + m[0] + tex2D(s, c.xy) + f(1.5e-3f) + g(u_t); }",
        "float4 main(void) : COLOR0 { float m[3]; float n[0x2]; m[0] = .5; n[1] = 2; return m[0] + n[1]; }",
        "float4 main(float4 c : COLOR0) : COLOR0\n"
        "{ float4 r = c; int n = 0; float a[3]; a[1] = 1; a[1]++; --a[2]; r.x++; ++r.y; n++; return r + n - -1 - --n; "
        "}",
        "typedef float4 colour; colour u; float4 a = float4(1, 2, 3, 4), z;\n"
        "float4 main(vector<float, 2> u2 : TEXCOORD0, in float4 c[2] : COLOR0) : COLOR0 { return u + a + z + c[1]; }",
    };
    for (const char* source : sound)
    {
        Compiled out;
        Compile(source, "ps_3_0", &out);
        EXPECT_EQ(out.result, D3D_OK) << source << "\n" << out.Errors();
    }
}

// A source the front end fails on that no check knows (an increment of a name never declared, inside a
// constructor) is refused with a message, where the process ended.
TEST(ShaderCompile, ASourceTheFrontEndFailsOnIsRefusedNotACrash)
{
    for (const char* source : {"float4 main(float4 c : COLOR0) : COLOR0 { return float4(q++, 1, 1, 1); }",
                               "float4 main(float4 c : COLOR0) : COLOR0 { return float4(q--.xyz, 1); }"})
    {
        Compiled out;
        Compile(source, "ps_3_0", &out);
        EXPECT_EQ(out.result, D3DXERR_INVALIDDATA) << source;
        EXPECT_EQ(out.code, nullptr) << source;
        EXPECT_NE(out.Errors().find("the HLSL front end failed on this source"), std::string::npos) << out.Errors();
    }
}

// Sources nested deeper than any shader needs (brackets, prefix operators, chains of else branches; a corrupt or
// crafted container) are refused with a message, where the front end ran out of stack and the process ended;
// the same constructs at the limit still compile, and brackets in comments do not count. Macros count as they
// expand: nested macros that add brackets, or one repeated, went as deep with a source well within the limit.
// So are statements of more operators than any shader has, where the front end ran out of stack, and more
// blocks (functions) than any shader has, where a chain of thousands of functions took minutes, and more if
// statements or loops than any shader has, where the translation to GLSL ran out of stack. Statements and case
// labels past any shader's are refused too: the front end's time grows with their square.
TEST(ShaderCompile, SourcesNestedTooDeepAreRefusedNotACrash)
{
    const auto shader = [](const std::string& body, const std::string& statements = "")
    {
        return "float4 main(float4 c : COLOR0) : COLOR0 { float4 r = c;" + statements + " return float4(" + body +
               ", 0, 0, 1) * r; }\n";
    };
    const auto elses = [](int n)
    {
        std::string s = " if (c.x > 0.5) r = c;";
        for (int i = 0; i < n; ++i)
            s += " else if (c.x > 0.1) r = c;";
        return s;
    };
    const auto repeat = [](const char* piece, int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += piece;
        return s;
    };
    // n functions, each calling the one before.
    const auto chain = [](int n)
    {
        std::string s = "float f0(float x) { return x + 1; }\n";
        for (int i = 1; i < n; ++i)
            s += "float f" + std::to_string(i) + "(float x) { return f" + std::to_string(i - 1) + "(x) * 0.5; }\n";
        return s + "float4 main(float4 c : COLOR0) : COLOR0 { return f" + std::to_string(n - 1) + "(c.x); }\n";
    };
    const struct
    {
        const char* name;
        std::string source;
        const char* message; // null when it compiles
    } cases[] = {
        {"brackets at the limit", shader(repeat("(", 250) + "c.x" + repeat(")", 250)), nullptr},
        {"brackets past it", shader(repeat("(", 20000) + "c.x" + repeat(")", 20000)), "nested more than 256"},
        {"brackets in a comment", "// " + repeat("(", 20000) + "\n" + shader("c.x"), nullptr},
        {"prefix operators at the limit", shader(repeat("- ", 250) + "c.x"), nullptr},
        {"prefix operators past it", shader(repeat("- ", 200000) + "c.x"), "nested more than 256"},
        {"else branches at the limit", shader("c.x", elses(1024)), nullptr},
        {"else branches past it", shader("c.x", elses(20000)), "more than 1024 else branches"},
        {"operators of a statement at the limit", shader("c.x" + repeat(" + c.y", 4000)), nullptr},
        {"operators of a statement past it", shader("c.x" + repeat(" + c.y", 20000)), "operators in one statement"},
        {"a chain of functions", chain(1000), nullptr},
        {"a chain of functions past the blocks", chain(3000), "more than 2048 blocks"},
        {"if statements one after another at the limit", shader("c.x", repeat(" if (c.x > 0.5) r = c;", 1279)), nullptr},
        {"if statements one after another past it", shader("c.x", repeat(" if (c.x > 0.5) r = c;", 2000)),
         "if, for, while and switch statements"},
        {"statements past the limit", shader("c.x", repeat(" float v = c.x;", 20000)), "more than 16384 statements"},
        {"case labels past the limit",
         shader("c.x", " switch (int(c.x)) {" + repeat(" case 1: r = c; break;", 3000) + " }"),
         "more than 2048 case labels"},
        {"loops one after another at the limit", shader("c.x", repeat(" while (r.x < 0.0) r += c;", 640)), nullptr},
        {"loops one after another past it", shader("c.x", repeat(" for (int i = 0; i < 2; ++i) r += c;", 1000)),
         "if, for, while and switch statements"},
        // Macros nest as deep once expanded, each of them shallow in the source.
        {"brackets of macros past it",
         "#define P(x) " + repeat("(", 100) + "x" + repeat(")", 100) + "\n" + shader(repeat("P(", 200) + "c.x" + repeat(")", 200)),
         "nested more than 256"},
        {"brackets of macros at the limit", "#define P(x) ((x))\n" + shader(repeat("P(", 80) + "c.x" + repeat(")", 80)),
         nullptr},
        {"prefix operators of a macro past it", "#define N " + repeat("- ", 100) + "\n" + shader(repeat("N ", 2000) + "c.x"),
         "nested more than 256"},
        {"else branches of a macro past it",
         "#define E else if (c.x > 0.1) r = c;\n" + shader("c.x", " if (c.x > 0.5) r = c;" + repeat(" E", 20000)),
         "more than 1024 else branches"},
    };
    for (const auto& k : cases)
    {
        Compiled c;
        Compile(k.source.c_str(), "ps_3_0", &c);
        if (k.message == nullptr)
        {
            EXPECT_EQ(c.result, D3D_OK) << k.name << ": " << c.Errors();
            continue;
        }
        EXPECT_EQ(c.result, D3DXERR_INVALIDDATA) << k.name;
        EXPECT_EQ(c.code, nullptr) << k.name;
        EXPECT_NE(c.Errors().find(k.message), std::string::npos) << k.name << ": " << c.Errors();
    }
}

// Macros that expand each other or repeat their parameters grow exponentially; such a source (a corrupt or
// crafted container) is refused with a message, where the front end expanded it until memory ran out. Macros
// that expand a few times over, and a long chain of macros naming the next, still compile.
TEST(ShaderCompile, MacrosExpandingPastAnyShaderAreRefusedNotExpanded)
{
    const auto shader = [](const std::string& defines, const std::string& body)
    { return defines + "float4 main(float4 c : COLOR0) : COLOR0 { return float4(" + body + ", 0, 0, 1); }\n"; };
    std::string doubling = "#define M0 c.x\n";
    for (int i = 1; i <= 40; ++i)
        doubling += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " + M" + std::to_string(i - 1) + "\n";
    std::string chain = "#define M0 c.x\n";
    for (int i = 1; i <= 1000; ++i)
        chain += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "\n";
    std::string repeated, closing;
    for (int i = 0; i < 40; ++i)
    {
        repeated += "D(";
        closing += ")";
    }
    const struct
    {
        const char* name;
        std::string source;
        bool refused;
    } cases[] = {
        {"macros doubling each other", shader(doubling, "M40"), true},
        {"a macro repeating its parameter, nested", shader("#define D(x) x + x\n", repeated + "c.x" + closing), true},
        {"a macro nested a few times",
         shader("#define SQR(x) ((x) * (x))\n#define SUM(a, b) (SQR(a) + SQR(b))\n", "SUM(SQR(SQR(c.x)), c.y)"), false},
        {"a chain of a thousand macros", shader(chain, "M1000"), false},
    };
    for (const auto& k : cases)
    {
        Compiled c;
        Compile(k.source.c_str(), "ps_3_0", &c);
        if (!k.refused)
        {
            EXPECT_EQ(c.result, D3D_OK) << k.name << ": " << c.Errors();
            continue;
        }
        EXPECT_EQ(c.result, D3DXERR_INVALIDDATA) << k.name;
        EXPECT_EQ(c.code, nullptr) << k.name;
        EXPECT_NE(c.Errors().find("macros that expand to more than"), std::string::npos) << k.name << ": " << c.Errors();
    }
}

// An array of more values than a shader model holds (a corrupt or crafted container) is refused with a message,
// where it compiled and the driver, given a uniform or local array of millions, spent all its time and memory
// linking it at the first draw; arrays as large as the registers hold still compile.
TEST(ShaderCompile, ArraysLargerThanAShaderModelHoldsAreRefused)
{
    const struct
    {
        const char* name;
        const char* source;
        bool refused;
    } cases[] = {
        {"a uniform array", "float4 a[1000000000]; float4 main() : COLOR0 { return a[5]; }", true},
        {"a uniform array of matrices", "float4x4 m[1073741824]; float4 main() : COLOR0 { return m[3][0]; }", true},
        {"a uniform array of structures",
         "struct S { float4 a; }; S s[100000000]; float4 main() : COLOR0 { return s[5].a; }", true},
        {"a local array",
         "float4 main(float4 c : COLOR0) : COLOR0 { float4 big[100000000]; big[7] = c; return big[int(c.x)]; }", true},
        {"a static array",
         "static float4 big[100000000]; float4 main(float4 c : COLOR0) : COLOR0 { big[7] = c; return big[int(c.x)]; }",
         true},
        {"a local array of arrays",
         "float4 main(float4 c : COLOR0) : COLOR0 { float big[64][64]; big[1][2] = c.x; return big[int(c.x)][1]; }",
         true},
        {"every float register as matrices", "float4x4 m[64]; float4 main() : COLOR0 { return m[63][0]; }", false},
        {"a table of weights",
         "static const float w[4] = {0.1, 0.2, 0.3, 0.4}; float4 main(float4 c : COLOR0) : COLOR0 { return w[int(c.x)]; }",
         false},
        {"a local array of its registers",
         "float4 main(float4 c : COLOR0) : COLOR0 { float4 a[256]; a[7] = c; return a[int(c.x)]; }", false},
    };
    for (const auto& k : cases)
    {
        Compiled c;
        Compile(k.source, "ps_3_0", &c);
        if (!k.refused)
        {
            EXPECT_EQ(c.result, D3D_OK) << k.name << ": " << c.Errors();
            continue;
        }
        EXPECT_EQ(c.result, D3DXERR_INVALIDDATA) << k.name;
        EXPECT_EQ(c.code, nullptr) << k.name;
        EXPECT_NE(c.Errors().find("arrays of more than 1024 values"), std::string::npos) << k.name << ": " << c.Errors();
    }
}

// Constants that need more float registers than a stage holds (256) are refused with a message, where they
// compiled with registers past the device's, which no setter could write and the shader read as 0; constants that
// fill the registers exactly still compile.
TEST(ShaderCompile, ConstantsPastTheFloatRegistersOfAStageAreRefused)
{
    const struct
    {
        const char* name;
        const char* source;
        const char* refusal; // null: compiles
    } cases[] = {
        {"float arrays past 256", "float4 a[250]; float4 b[10]; float4 main() : COLOR0 { return a[3] + b[9]; }",
         "260 float registers"},
        {"matrices and a vector past 256", "float4x4 m[64]; float4 v; float4 main() : COLOR0 { return m[63][0] + v; }",
         "257 float registers"},
        {"structures past 256",
         "struct S { float4 a; float4 b; }; S s[100]; float4 t[57]; float4 main() : COLOR0 { return s[99].b + t[56]; }",
         "257 float registers"},
        {"every float register", "float4 a[250]; float4 b[6]; float4 main() : COLOR0 { return a[3] + b[5]; }", nullptr},
    };
    for (const auto& k : cases)
        for (const char* profile : {"vs_3_0", "ps_3_0"})
        {
            Compiled c;
            // The vertex shader's one output is its position.
            std::string source = k.source;
            if (std::strncmp(profile, "vs", 2) == 0) source.replace(source.find("COLOR0"), 6, "POSITION");
            Compile(source.c_str(), profile, &c);
            if (k.refusal == nullptr)
            {
                EXPECT_EQ(c.result, D3D_OK) << k.name << " " << profile << ": " << c.Errors();
                continue;
            }
            EXPECT_EQ(c.result, D3DXERR_INVALIDDATA) << k.name << " " << profile;
            EXPECT_EQ(c.code, nullptr) << k.name << " " << profile;
            EXPECT_NE(c.Errors().find(k.refusal), std::string::npos) << k.name << " " << profile << ": " << c.Errors();
        }
}

TEST(ShaderCompile, WarningsComeBackBesideTheCode)
{
    Compiled c;
    Compile("#extension GL_unknown_thing : warn\nfloat4 main(float4 p : POSITION) : POSITION { return p; }", "vs_3_0",
            &c);
    EXPECT_EQ(c.result, D3D_OK);
    EXPECT_NE(c.code, nullptr);
    EXPECT_NE(c.Errors().find("GL_unknown_thing"), std::string::npos) << c.Errors();
}

TEST(ShaderCompile, ProfileOtherThanVertexOrPixelIsRefused)
{
    Compiled c;
    Compile(kPixelSource, "fx_2_0", &c);
    EXPECT_EQ(c.result, D3DERR_INVALIDCALL);
    EXPECT_EQ(c.code, nullptr);
}

TEST_F(ShaderTest, DrawingThroughShadersUsesTheirConstantsAndTexture)
{
    Compiled vs, ps;
    Compile(kVertexSource, D3DXGetVertexShaderProfile(m_pDevice), &vs);
    Compile(kPixelSource, D3DXGetPixelShaderProfile(m_pDevice), &ps);
    ASSERT_EQ(vs.result, D3D_OK) << vs.Errors();
    ASSERT_EQ(ps.result, D3D_OK) << ps.Errors();
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexShader(static_cast<const DWORD*>(vs.code->GetBufferPointer()), &vertex), D3D_OK);
    ASSERT_EQ(m_pDevice->CreatePixelShader(static_cast<const DWORD*>(ps.code->GetBufferPointer()), &pixel), D3D_OK);

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const uint32_t texels[2] = {0xFFFFFFFFu, 0xFF808080u};
    std::memcpy(locked.pBits, texels, 8);
    texture->UnlockRect(0);

    D3DXCONSTANT_DESC projection{}, tint{}, sampler{};
    ASSERT_TRUE(vs.Find("u_Projection", &projection));
    ASSERT_TRUE(ps.Find("u_Tint", &tint));
    ASSERT_TRUE(ps.Find("u_Texture", &sampler));
    float registers[16];
    PixelProjectionRegisters(registers, kWidth, kHeight);
    m_pDevice->SetVertexShaderConstantF(projection.RegisterIndex, registers, 4);
    const float half[4] = {0.0f, 1.0f, 0.5f, 1.0f};
    m_pDevice->SetPixelShaderConstantF(tint.RegisterIndex, half, 1);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetTexture(sampler.RegisterIndex, texture);
    m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    m_pDevice->SetVertexShader(vertex);
    m_pDevice->SetPixelShader(pixel);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const D3DCOLOR c = 0xFFFFFFFFu;
    TestVertexUV v[4] = {{4, 2, 0, c, 0, 0}, {12, 2, 0, c, 1, 0}, {4, 10, 0, c, 0, 1}, {12, 10, 0, c, 1, 1}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TestVertexUV)), D3D_OK);
    auto pixels = ReadPixels();
    // Left texel white, right texel grey; tint keeps green, halves blue, drops red.
    EXPECT_EQ(Pixel(pixels, 4, 2), 0xFF00FF80u);
    EXPECT_EQ(Pixel(pixels, 7, 9), 0xFF00FF80u);
    EXPECT_EQ(Pixel(pixels, 8, 2), 0xFF008040u);
    EXPECT_EQ(Pixel(pixels, 11, 9), 0xFF008040u);
    EXPECT_EQ(Pixel(pixels, 3, 2), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 12, 2), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 4, 10), 0xFF000000u);

    // A new tint reaches the next draw; without shaders the fixed stages draw again.
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_pDevice->SetPixelShaderConstantF(tint.RegisterIndex, red, 1);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TestVertexUV)), D3D_OK);
    pixels = ReadPixels();
    EXPECT_EQ(Pixel(pixels, 4, 2), 0xFFFF0000u);
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    SetPixelProjection(true);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TestVertexUV)), D3D_OK);
    pixels = ReadPixels();
    EXPECT_EQ(Pixel(pixels, 4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 8, 2), 0xFF808080u);

    m_pDevice->SetTexture(sampler.RegisterIndex, nullptr);
    texture->Release();
    vertex->Release();
    pixel->Release();
}

TEST_F(ShaderTest, CodeThatIsNotCompiledShaderCodeIsRefused)
{
    const DWORD junk[4] = {1, 2, 3, 4};
    IDirect3DVertexShader9* vertex = reinterpret_cast<IDirect3DVertexShader9*>(1);
    EXPECT_EQ(m_pDevice->CreateVertexShader(junk, &vertex), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertex, nullptr);
    Compiled ps;
    Compile(kPixelSource, "ps_3_0", &ps);
    ASSERT_EQ(ps.result, D3D_OK);
    // Pixel shader code is no vertex shader.
    EXPECT_EQ(m_pDevice->CreateVertexShader(static_cast<const DWORD*>(ps.code->GetBufferPointer()), &vertex),
              D3DERR_INVALIDCALL);
}

TEST_F(ShaderTest, SystemValueSemanticsAndRegisterBindingsDrawAsTheLegacyOnes)
{
    const char* vertexSource = R"(
#define MATRIX_WORLD_VIEW_PROJECTION 4
uniform float4x4 u_Matrices[5];
struct VertexShaderInput { float3 pos : POSITION; float4 colour : COLOR; };
struct VertexShaderOutput { float4 pos : SV_POSITION; float4 colour : COLOR0; };
VertexShaderOutput main(VertexShaderInput input)
{
    VertexShaderOutput output;
    output.pos = mul(float4(input.pos, 1.0), u_Matrices[MATRIX_WORLD_VIEW_PROJECTION]);
    output.colour = input.colour;
    return output;
}
)";
    const char* pixelSource = R"(
struct PixelShaderInput { float4 pos : SV_POSITION; float4 colour : COLOR0; };
uniform sampler2D u_Base : register(S0);
float4 main(PixelShaderInput input) : SV_TARGET { return input.colour.bgra * tex2D(u_Base, float2(0.5, 0.5)); }
)";
    Compiled vs, ps;
    Compile(vertexSource, "vs_3_0", &vs);
    Compile(pixelSource, "ps_3_0", &ps);
    ASSERT_EQ(vs.result, D3D_OK) << vs.Errors();
    ASSERT_EQ(ps.result, D3D_OK) << ps.Errors();
    D3DXCONSTANT_DESC matrices{};
    ASSERT_TRUE(vs.Find("u_Matrices", &matrices));
    EXPECT_EQ(matrices.RegisterCount, 20u);
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexShader(static_cast<const DWORD*>(vs.code->GetBufferPointer()), &vertex), D3D_OK);
    ASSERT_EQ(m_pDevice->CreatePixelShader(static_cast<const DWORD*>(ps.code->GetBufferPointer()), &pixel), D3D_OK);
    float registers[16];
    PixelProjectionRegisters(registers, kWidth, kHeight);
    m_pDevice->SetVertexShaderConstantF(matrices.RegisterIndex + 16, registers, 4);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetTexture(0, nullptr); // samples white
    m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    m_pDevice->SetVertexShader(vertex);
    m_pDevice->SetPixelShader(pixel);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const D3DCOLOR c = 0xFF102030u;
    TestVertex v[4] = {{2, 2, 0, c}, {6, 2, 0, c}, {2, 6, 0, c}, {6, 6, 0, c}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TestVertex)), D3D_OK);
    auto pixels = ReadPixels();
    EXPECT_EQ(Pixel(pixels, 2, 2), 0xFF302010u);
    EXPECT_EQ(Pixel(pixels, 5, 5), 0xFF302010u);
    EXPECT_EQ(Pixel(pixels, 6, 6), 0xFF000000u);
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    vertex->Release();
    pixel->Release();
}

