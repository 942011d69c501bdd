// HLSL to GLSL for the Direct3D 9 device: glslang reads the HLSL and writes SPIR-V, SPIRV-Cross writes
// GLSL 3.30 from it. Uniforms become plain GLSL uniforms named by their registers' constants; stage inputs
// and outputs are matched by semantic, as Direct3D 9 matches them, rather than by declaration order.
#define ENABLE_HLSL 1 // the library is built with its HLSL front end; its header hides that part without this
#include "Host/D3DX/D3DX.h"

#include "Host/D3D9/GLShaderCode.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr uint32_t kExplicitSamplerShift = 1;
constexpr uint32_t kSamplerRegisters = 16;
// The float constant registers of a stage.
constexpr uint32_t kStageFloatRegisters = 256;

class D3DXBuffer final : public ID3DXBuffer
{
public:
    explicit D3DXBuffer(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        ULONG refs = --m_Refs;
        if (refs == 0) delete this;
        return refs;
    }
    void* GetBufferPointer() override { return m_Bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_Bytes.size()); }

private:
    std::vector<uint8_t> m_Bytes;
    ULONG m_Refs = 1;
};

ID3DXBuffer* TextBuffer(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return new D3DXBuffer(std::move(bytes));
}

struct TableEntry
{
    std::string name;
    D3DXCONSTANT_DESC desc{};
};

class D3DXConstantTable final : public ID3DXConstantTable
{
public:
    explicit D3DXConstantTable(std::vector<TableEntry> entries) : m_Entries(std::move(entries))
    {
        for (TableEntry& e : m_Entries)
            e.desc.Name = e.name.c_str();
    }
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        ULONG refs = --m_Refs;
        if (refs == 0) delete this;
        return refs;
    }
    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override
    {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = {"glslang HLSL", 0, static_cast<UINT>(m_Entries.size())};
        return D3D_OK;
    }
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override
    {
        if (parent || index >= m_Entries.size()) return nullptr;
        return m_Entries[index].desc.Name;
    }
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override
    {
        if (parent || !name) return nullptr;
        for (const TableEntry& e : m_Entries)
            if (e.name == name) return e.desc.Name;
        return nullptr;
    }
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* descs, UINT* count) override
    {
        if (!constant || !count) return D3DERR_INVALIDCALL;
        for (const TableEntry& e : m_Entries)
            if (e.desc.Name == constant)
            {
                if (descs && *count >= 1) descs[0] = e.desc;
                *count = 1;
                return D3D_OK;
            }
        return D3DERR_INVALIDCALL;
    }

private:
    std::vector<TableEntry> m_Entries;
    ULONG m_Refs = 1;
};

// A semantic split into its name and index: "TEXCOORD3" is ("TEXCOORD", 3), "COLOR" is ("COLOR", 0).
struct Semantic
{
    std::string base;
    uint32_t index = 0;
    std::string Name() const { return base + std::to_string(index); }
};

Semantic ParseSemantic(const char* text)
{
    Semantic s;
    std::string t = text ? text : "";
    for (char& c : t)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A pixel shader input sampled at the centroid names its register with this suffix ("TEXCOORD0_centroid").
    constexpr std::string_view kCentroid = "_CENTROID";
    if (t.size() > kCentroid.size() && t.compare(t.size() - kCentroid.size(), kCentroid.size(), kCentroid) == 0)
        t.resize(t.size() - kCentroid.size());
    size_t digits = t.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(t[digits - 1])))
        --digits;
    s.base = t.substr(0, digits);
    if (digits < t.size() && t.size() - digits < 4) s.index = static_cast<uint32_t>(std::stoul(t.substr(digits)));
    return s;
}

int DeclarationUsage(const std::string& base)
{
    static const char* const kUsages[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",     "PSIZE",
                                          "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                          "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
    for (int i = 0; i < static_cast<int>(std::size(kUsages)); ++i)
        if (base == kUsages[i]) return i;
    return -1;
}

D3DXPARAMETER_TYPE SamplerType(spvc_type type)
{
    switch (spvc_type_get_image_dimension(type))
    {
    case SpvDim1D:
        return D3DXPT_SAMPLER1D;
    case SpvDim3D:
        return D3DXPT_SAMPLER3D;
    case SpvDimCube:
        return D3DXPT_SAMPLERCUBE;
    default:
        return D3DXPT_SAMPLER2D;
    }
}

bool IsPosition(const Semantic& s)
{
    return (s.base == "POSITION" || s.base == "SV_POSITION") && s.index == 0;
}

// The translation of one stage; errors end it with a message.
class Translation
{
public:
    Translation(GLShaderStage stage, spvc_context context, const std::string& source)
        : m_Stage(stage), m_Context(context), m_Source(source)
    {
    }
    bool Run(const std::vector<uint32_t>& spirv);
    GLShaderCode m_Code;
    std::vector<TableEntry> m_Table;
    std::string m_Error;

private:
    bool Fail(const std::string& message)
    {
        m_Error = message;
        return false;
    }
    bool Uniforms(spvc_compiler compiler, const spvc_reflected_resource& block);
    bool Shape(spvc_compiler compiler, spvc_type_id owner, unsigned member, const std::string& name,
               GLShaderConstant* c, D3DXCONSTANT_DESC* d);
    bool StructMembers(spvc_compiler compiler, spvc_type_id structType, const std::string& glsl,
                       const std::string& name, uint32_t* next);
    bool ArrayLength(spvc_type type, const std::string& name, uint32_t* elements);
    void RenameMembers(spvc_compiler compiler, spvc_type_id structType, const char* prefix);
    bool Samplers(spvc_compiler compiler, const spvc_reflected_resource* list, size_t count);
    void StageInputsOutputs(spvc_compiler compiler, spvc_resources resources);
    std::string Wrap(const std::string& glsl) const;

    size_t DeclarationPosition(const char* name) const;

    GLShaderStage m_Stage;
    spvc_context m_Context;
    const std::string& m_Source;
    uint32_t m_NextRegister[3] = {0, 0, 0};
    bool m_bPositionOutput = false, m_bColourOutput = false, m_bSamplerArray = false;
    std::string m_BlockName;
};

// The shape of one constant that is not a structure: its type, components, matrix layout and array length.
// Registers are not given here.
bool Translation::Shape(spvc_compiler compiler, spvc_type_id owner, unsigned member, const std::string& name,
                        GLShaderConstant* c, D3DXCONSTANT_DESC* d)
{
    const spvc_type type = spvc_compiler_get_type_handle(
        compiler, spvc_type_get_member_type(spvc_compiler_get_type_handle(compiler, owner), member));
    if (!ArrayLength(type, name, &c->elements)) return false;
    const unsigned vector = spvc_type_get_vector_size(type);
    const unsigned columns = spvc_type_get_columns(type);
    switch (spvc_type_get_basetype(type))
    {
    case SPVC_BASETYPE_FP32:
        c->set = GLSHADER_SET_FLOAT4;
        c->valueType = GLSHADER_VALUE_FLOAT;
        d->Type = D3DXPT_FLOAT;
        break;
    case SPVC_BASETYPE_INT32:
        c->set = GLSHADER_SET_INT4;
        c->valueType = GLSHADER_VALUE_INT;
        d->Type = D3DXPT_INT;
        break;
    case SPVC_BASETYPE_BOOLEAN:
    case SPVC_BASETYPE_UINT32:
        // Booleans reach SPIR-V blocks as unsigned integers; the register model has no unsigned kind.
        c->set = GLSHADER_SET_BOOL;
        c->valueType = GLSHADER_VALUE_UINT;
        d->Type = D3DXPT_BOOL;
        break;
    default:
        return Fail("'" + name + "': this type of shader constant is not supported");
    }
    c->components = vector;
    if (columns > 1)
    {
        if (c->set != GLSHADER_SET_FLOAT4) return Fail("'" + name + "': only float matrices are supported");
        // A source matrix row is one GLSL column. Without row_major, registers hold source columns; the
        // front end marks those matrices RowMajor (it swaps the two terms).
        c->matrixColumns = columns;
        c->columnRegisters =
            spvc_compiler_has_member_decoration(compiler, owner, member, SpvDecorationRowMajor) ? 1 : 0;
        c->registersPerElement = c->columnRegisters ? vector : columns;
        d->Class = c->columnRegisters ? D3DXPC_MATRIX_COLUMNS : D3DXPC_MATRIX_ROWS;
        d->Rows = columns;
        d->Columns = vector;
    }
    else
    {
        c->registersPerElement = c->set == GLSHADER_SET_BOOL ? vector : 1;
        d->Class = vector > 1 ? D3DXPC_VECTOR : D3DXPC_SCALAR;
        d->Rows = 1;
        d->Columns = vector;
    }
    d->Elements = c->elements;
    return true;
}

// The members of one structure value named glsl in the GLSL, from register *next on. Every member lives in
// float registers and starts a register of its own; booleans and integers are read from them as numbers.
bool Translation::StructMembers(spvc_compiler compiler, spvc_type_id structType, const std::string& glsl,
                                const std::string& name, uint32_t* next)
{
    const spvc_type type = spvc_compiler_get_type_handle(compiler, structType);
    const unsigned members = spvc_type_get_num_member_types(type);
    for (unsigned m = 0; m < members; ++m)
    {
        const std::string memberName = name + "." + spvc_compiler_get_member_name(compiler, structType, m);
        const std::string memberGlsl = glsl + ".vt_m" + std::to_string(m);
        const spvc_type memberType = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(type, m));
        if (spvc_type_get_basetype(memberType) == SPVC_BASETYPE_STRUCT)
        {
            uint32_t elements = 0;
            if (!ArrayLength(memberType, memberName, &elements)) return false;
            for (uint32_t e = 0; e < elements; ++e)
                if (!StructMembers(compiler, spvc_type_get_base_type_id(memberType),
                                   spvc_type_get_num_array_dimensions(memberType)
                                       ? memberGlsl + "[" + std::to_string(e) + "]"
                                       : memberGlsl,
                                   memberName, next))
                    return false;
            continue;
        }
        GLShaderConstant c;
        D3DXCONSTANT_DESC d{};
        if (!Shape(compiler, structType, m, memberName, &c, &d)) return false;
        if (c.set == GLSHADER_SET_BOOL) c.registersPerElement = 1; // a vector of them in one float register
        c.set = GLSHADER_SET_FLOAT4;
        c.uniform = memberGlsl;
        c.registerIndex = *next;
        c.registerCount = c.registersPerElement * c.elements;
        *next += c.registerCount;
        m_Code.constants.push_back(c);
    }
    return true;
}

// Members get names of our own once all are described: names of the source may be reserved words of GLSL.
void Translation::RenameMembers(spvc_compiler compiler, spvc_type_id structType, const char* prefix)
{
    const spvc_type type = spvc_compiler_get_type_handle(compiler, structType);
    for (unsigned m = 0; m < spvc_type_get_num_member_types(type); ++m)
    {
        const spvc_type member = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(type, m));
        if (spvc_type_get_basetype(member) == SPVC_BASETYPE_STRUCT)
            RenameMembers(compiler, spvc_type_get_base_type_id(member), "vt_m");
        spvc_compiler_set_member_name(compiler, structType, m, (prefix + std::to_string(m)).c_str());
    }
}

// The array length of a constant, 1 when it is not an array.
bool Translation::ArrayLength(spvc_type type, const std::string& name, uint32_t* elements)
{
    const unsigned dims = spvc_type_get_num_array_dimensions(type);
    if (dims > 1) return Fail("'" + name + "': arrays of arrays are not supported as shader constants");
    if (dims == 1 && !spvc_type_array_dimension_is_literal(type, 0))
        return Fail("'" + name + "': the array size of a shader constant must be a number");
    *elements = dims == 1 ? spvc_type_get_array_dimension(type, 0) : 1;
    return true;
}

bool Translation::Uniforms(spvc_compiler compiler, const spvc_reflected_resource& block)
{
    const spvc_type type = spvc_compiler_get_type_handle(compiler, block.base_type_id);
    std::set<unsigned> active;
    const spvc_buffer_range* ranges = nullptr;
    size_t rangeCount = 0;
    if (spvc_compiler_get_active_buffer_ranges(compiler, block.id, &ranges, &rangeCount) == SPVC_SUCCESS)
        for (size_t i = 0; i < rangeCount; ++i)
            active.insert(ranges[i].index);
    m_BlockName = m_Stage == GLSHADER_VERTEX ? "vt_HostVS" : "vt_HostPS";
    spvc_compiler_set_name(compiler, block.id, m_BlockName.c_str());
    spvc_compiler_set_name(compiler, block.base_type_id, (m_BlockName + "Constants").c_str());
    spvc_compiler_unset_decoration(compiler, block.id, SpvDecorationBinding);
    spvc_compiler_unset_decoration(compiler, block.id, SpvDecorationDescriptorSet);
    const unsigned members = spvc_type_get_num_member_types(type);
    for (unsigned k = 0; k < members; ++k)
    {
        const std::string name = spvc_compiler_get_member_name(compiler, block.base_type_id, k);
        const std::string glslName = m_BlockName + ".vt_c" + std::to_string(k);
        // A constant that the code never reads gets no register: a name declared in both stages is then found
        // in the stage that uses it.
        if (!active.count(k)) continue;
        const spvc_type member = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(type, k));
        D3DXCONSTANT_DESC d{};
        if (spvc_type_get_basetype(member) == SPVC_BASETYPE_STRUCT)
        {
            // One constant over the registers of all its members, described as registers of four columns.
            uint32_t elements = 0;
            if (!ArrayLength(member, name, &elements)) return false;
            const spvc_type_id structType = spvc_type_get_base_type_id(member);
            const uint32_t first = m_NextRegister[GLSHADER_SET_FLOAT4];
            uint32_t next = first;
            for (uint32_t e = 0; e < elements; ++e)
                if (!StructMembers(compiler, structType,
                                   spvc_type_get_num_array_dimensions(member) ? glslName + "[" + std::to_string(e) + "]"
                                                                              : glslName,
                                   name, &next))
                    return false;
            m_NextRegister[GLSHADER_SET_FLOAT4] = next;
            d.RegisterSet = D3DXRS_FLOAT4;
            d.RegisterIndex = first;
            d.RegisterCount = next - first;
            d.Class = D3DXPC_STRUCT;
            d.Type = D3DXPT_VOID;
            d.Rows = 1;
            d.Columns = 4;
            d.Elements = elements;
            d.StructMembers = spvc_type_get_num_member_types(spvc_compiler_get_type_handle(compiler, structType));
            d.Bytes = d.RegisterCount * 16;
            m_Table.push_back({name, d});
            continue;
        }
        GLShaderConstant c;
        if (!Shape(compiler, block.base_type_id, k, name, &c, &d)) return false;
        c.uniform = glslName;
        c.registerIndex = m_NextRegister[c.set];
        c.registerCount = c.registersPerElement * c.elements;
        m_NextRegister[c.set] += c.registerCount;
        d.RegisterSet = static_cast<D3DXREGISTER_SET>(c.set);
        d.RegisterIndex = c.registerIndex;
        d.RegisterCount = c.registerCount;
        d.Bytes = d.Rows * d.Columns * c.elements * 4;
        m_Code.constants.push_back(c);
        m_Table.push_back({name, d});
    }
    RenameMembers(compiler, block.base_type_id, "vt_c");
    return true;
}

// Where a name first stands as a whole word in the source: its declaration, for names declared before use.
size_t Translation::DeclarationPosition(const char* name) const
{
    const size_t length = std::strlen(name);
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = m_Source.find(name); at != std::string::npos; at = m_Source.find(name, at + 1))
        if ((at == 0 || !word(m_Source[at - 1])) && (at + length >= m_Source.size() || !word(m_Source[at + length])))
            return at;
    return std::string::npos;
}

bool Translation::Samplers(spvc_compiler compiler, const spvc_reflected_resource* unordered, size_t count)
{
    // Registers are given in declaration order; SPIR-V lists the samplers in the order they are used. An array
    // takes one register per element, one after the other.
    std::vector<spvc_reflected_resource> ordered(unordered, unordered + count);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [this](const auto& a, const auto& b)
                     { return DeclarationPosition(a.name) < DeclarationPosition(b.name); });
    const spvc_reflected_resource* list = ordered.data();
    std::vector<uint32_t> elements(count, 1);
    for (size_t i = 0; i < count; ++i)
    {
        const spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].type_id);
        const unsigned dims = spvc_type_get_num_array_dimensions(type);
        if (dims > 1)
            return Fail(std::string("'") + list[i].name + "': arrays of arrays of samplers are not supported");
        if (dims == 1) elements[i] = spvc_type_get_array_dimension(type, 0);
        if (dims == 1 && (!spvc_type_array_dimension_is_literal(type, 0) || elements[i] == 0))
            return Fail(std::string("'") + list[i].name + "': the array size of a sampler must be a number");
    }
    auto explicitRegister = [&](size_t i)
    {
        const uint32_t binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
        return binding >= kExplicitSamplerShift ? static_cast<int64_t>(binding - kExplicitSamplerShift) : -1;
    };
    std::set<uint32_t> taken;
    for (size_t i = 0; i < count; ++i)
        if (explicitRegister(i) >= 0)
            for (uint32_t e = 0; e < elements[i]; ++e)
                taken.insert(static_cast<uint32_t>(explicitRegister(i)) + e);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t reg = 0;
        if (explicitRegister(i) >= 0)
            reg = static_cast<uint32_t>(explicitRegister(i));
        else
        {
            // The first run of free registers long enough for every element.
            auto free = [&](uint32_t at)
            {
                for (uint32_t e = 0; e < elements[i]; ++e)
                    if (taken.count(at + e)) return false;
                return true;
            };
            while (reg < kSamplerRegisters && !free(reg))
                ++reg;
            for (uint32_t e = 0; e < elements[i]; ++e)
                taken.insert(reg + e);
        }
        if (reg >= kSamplerRegisters || elements[i] > kSamplerRegisters - reg)
            return Fail(std::string("'") + list[i].name + "': sampler register out of range");
        spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationBinding);
        spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationDescriptorSet);
        const std::string glslName = (m_Stage == GLSHADER_VERTEX ? "vt_vs_s" : "vt_ps_s") + std::to_string(i);
        const bool array = spvc_type_get_num_array_dimensions(spvc_compiler_get_type_handle(compiler, list[i].type_id));
        m_bSamplerArray = m_bSamplerArray || array;
        for (uint32_t e = 0; e < elements[i]; ++e)
        {
            GLShaderConstant c;
            c.uniform = array ? glslName + "[" + std::to_string(e) + "]" : glslName;
            c.set = GLSHADER_SET_SAMPLER;
            c.valueType = GLSHADER_VALUE_SAMPLER;
            c.registerIndex = reg + e;
            c.registerCount = 1;
            m_Code.constants.push_back(c);
        }
        D3DXCONSTANT_DESC d{};
        d.RegisterSet = D3DXRS_SAMPLER;
        d.RegisterIndex = reg;
        d.RegisterCount = elements[i];
        d.Class = D3DXPC_OBJECT;
        d.Type = SamplerType(spvc_compiler_get_type_handle(compiler, list[i].type_id));
        d.Rows = d.Columns = 1;
        d.Elements = elements[i];
        d.Bytes = 4 * elements[i];
        m_Table.push_back({list[i].name, d});
        spvc_compiler_set_name(compiler, list[i].id, glslName.c_str());
    }
    return true;
}

void Translation::StageInputsOutputs(spvc_compiler compiler, spvc_resources resources)
{
    // The variables of a list in the order of their locations (the order of declaration), each named by its
    // semantic: the elements of an array after the first, which carry the array's semantic, take the next indices,
    // as Direct3D 9 gives them the registers that follow.
    auto ordered = [compiler](const spvc_reflected_resource* list, size_t count)
    {
        std::vector<std::pair<Semantic, spvc_variable_id>> out;
        std::vector<size_t> order(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b)
                         {
                             return spvc_compiler_get_decoration(compiler, list[a].id, SpvDecorationLocation) <
                                    spvc_compiler_get_decoration(compiler, list[b].id, SpvDecorationLocation);
                         });
        std::set<std::string> taken;
        for (size_t i : order)
        {
            Semantic s =
                ParseSemantic(spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationUserSemantic));
            while (!s.base.empty() && taken.count(s.Name()))
                ++s.index;
            taken.insert(s.Name());
            out.emplace_back(s, list[i].id);
        }
        return out;
    };
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    size_t i = 0;
    for (const auto& [s, id] : ordered(list, count))
    {
        spvc_compiler_unset_decoration(compiler, id, SpvDecorationLocation);
        if (m_Stage == GLSHADER_VERTEX)
        {
            // Vertex inputs are bound to the attribute slots of their declaration usage when linked.
            const std::string name = "vt_in" + std::to_string(i++);
            spvc_compiler_set_name(compiler, id, name.c_str());
            const int usage = DeclarationUsage(s.base);
            if (usage >= 0)
                m_Code.inputs.push_back({name, static_cast<uint32_t>(usage), s.index});
            else
                m_Code.inputs.push_back({name, GLSHADER_UNFED_INPUT, 0});
        }
        else
            spvc_compiler_set_name(compiler, id, ("vt_v_" + s.Name()).c_str());
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
    for (const auto& [s, id] : ordered(list, count))
    {
        if (m_Stage == GLSHADER_VERTEX)
        {
            spvc_compiler_unset_decoration(compiler, id, SpvDecorationLocation);
            spvc_compiler_set_name(compiler, id, ("vt_v_" + s.Name()).c_str());
            if (IsPosition(s)) m_bPositionOutput = true;
        }
        else if (s.base == "COLOR" || s.base == "SV_TARGET")
        {
            spvc_compiler_set_decoration(compiler, id, SpvDecorationLocation, s.index);
            spvc_compiler_set_name(compiler, id, ("vt_o_COLOR" + std::to_string(s.index)).c_str());
            if (s.index == 0) m_bColourOutput = true;
        }
    }
}

// The entry point is wrapped: positions are moved to Direct3D 9's pixel centres and into the device's
// top-down framebuffers, and the alpha test runs after the pixel shader, as the fixed stages do.
std::string Translation::Wrap(const std::string& glsl) const
{
    const std::string entry = "void main()";
    const size_t at = glsl.find(entry);
    if (at == std::string::npos) return {};
    std::string s = glsl.substr(0, at) + "void vt_host_main()" + glsl.substr(at + entry.size());
    // Loops over a sampler array index it by their counter, which version 3.30 allows only with this extension
    // (the compilers of the shader model unroll such loops).
    const size_t versionEnd = s.find('\n');
    if (m_bSamplerArray && s.compare(0, 8, "#version") == 0 && versionEnd != std::string::npos)
        s.insert(versionEnd + 1, "#ifdef GL_ARB_gpu_shader5\n#extension GL_ARB_gpu_shader5 : enable\n#endif\n");
    // The stages meet in registers of four components, as Direct3D 9 passes them: a pixel shader may read fewer or
    // more components of a semantic than the vertex shader wrote, which GLSL refuses to link. Each float varying
    // of one to four components becomes a private value of its own type, copied to or from a four-component
    // varying (unwritten components 0, the fourth 1). A pixel shader's VPOS is the pixel's position.
    std::string copies;
    {
        static const char* const kTypes[] = {"float", "vec2", "vec3", "vec4"};
        static const char* const kPads[] = {", 0.0, 0.0, 1.0)", ", 0.0, 1.0)", ", 1.0)", ")"};
        static const char* const kParts[] = {".x", ".xy", ".xyz", ""};
        const std::string direction = m_Stage == GLSHADER_VERTEX ? "out " : "in ";
        std::string rewritten;
        size_t line = 0;
        while (line < s.size())
        {
            size_t end = s.find('\n', line);
            end = end == std::string::npos ? s.size() : end + 1;
            std::string text = s.substr(line, end - line);
            line = end;
            // Centroid sampling only moves where a value is taken at the edges of a multisampled pixel: the input
            // meets the vertex shader's output as any other does, which GLSL would not match with one declared
            // without it.
            if (m_Stage == GLSHADER_PIXEL && text.compare(0, 12, "centroid in ") == 0) text.erase(0, 9);
            for (int n = 0; n < 4; ++n)
            {
                // A declaration of its own line, without qualifiers: "in vec3 vt_v_COLOR0;", or of an array whose
                // elements take the semantic's index and those after it: "in vec4 vt_v_TEXCOORD1[2];".
                const std::string head = direction + kTypes[n] + " ";
                const size_t semi = text.find(';');
                if (text.compare(0, head.size() + 5, head + "vt_v_") != 0 || semi == std::string::npos) continue;
                std::string name = text.substr(head.size(), semi - head.size());
                int elements = 0;
                if (const size_t bracket = name.find('['); bracket != std::string::npos && name.back() == ']')
                {
                    const std::string length = name.substr(bracket + 1, name.size() - bracket - 2);
                    if (length.empty() || length.size() > 2 ||
                        length.find_first_not_of("0123456789") != std::string::npos)
                        break;
                    elements = std::stoi(length);
                    name.resize(bracket);
                }
                if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") !=
                    std::string::npos)
                    break;
                if (m_Stage == GLSHADER_PIXEL && name == "vt_v_VPOS0" && elements == 0)
                {
                    // The pixel's position in the target: Direct3D 9 puts pixel centres on whole numbers.
                    text = std::string(kTypes[n]) + " " + name + ";\n";
                    copies += "    " + name + " = (gl_FragCoord - vec4(0.5, 0.5, 0.0, 0.0))" + kParts[n] + ";\n";
                    break;
                }
                const size_t digits = name.find_last_not_of("0123456789") + 1;
                const std::string base = "vt_io_" + name.substr(5, digits - 5);
                const int first = digits < name.size() ? std::stoi(name.substr(digits)) : 0;
                text = std::string(kTypes[n]) + " " + name + (elements ? "[" + std::to_string(elements) + "]" : "") +
                       ";\n";
                for (int e = 0; e < std::max(elements, 1); ++e)
                {
                    const std::string shared = base + std::to_string(first + e);
                    const std::string own = elements ? name + "[" + std::to_string(e) + "]" : name;
                    text += direction + "vec4 " + shared + ";\n";
                    copies += m_Stage == GLSHADER_VERTEX ? "    " + shared + " = vec4(" + own + kPads[n] + ";\n"
                                                         : "    " + own + " = " + shared + kParts[n] + ";\n";
                }
                break;
            }
            rewritten += text;
        }
        s = rewritten;
    }
    if (m_Stage == GLSHADER_VERTEX)
    {
        s += "\nuniform vec2 vt_HostPixelOffset;\n\nvoid main()\n{\n    vt_host_main();\n" + copies;
        if (m_bPositionOutput) s += "    gl_Position = vt_v_POSITION0;\n";
        s += "    vec4 p = gl_Position;\n"
             "    p.x += vt_HostPixelOffset.x * p.w;\n"
             "    p.y -= vt_HostPixelOffset.y * p.w;\n"
             "    gl_Position = vec4(p.x, -p.y, p.z * 2.0 - p.w, p.w);\n}\n";
        return s;
    }
    s += "\nuniform int vt_HostAlphaFunc;\nuniform float vt_HostAlphaRef;\n\nvoid main()\n{\n" + copies +
         "    vt_host_main();\n";
    if (m_bColourOutput)
        s += "    float a = floor(clamp(vt_o_COLOR0.a, 0.0, 1.0) * 255.0 + 0.5);\n"
             "    float ref = vt_HostAlphaRef;\n"
             "    bool pass = true;\n"
             "    switch (vt_HostAlphaFunc)\n    {\n"
             "    case 1: pass = false; break;\n"
             "    case 2: pass = a < ref; break;\n"
             "    case 3: pass = a == ref; break;\n"
             "    case 4: pass = a <= ref; break;\n"
             "    case 5: pass = a > ref; break;\n"
             "    case 6: pass = a != ref; break;\n"
             "    case 7: pass = a >= ref; break;\n"
             "    default: break;\n    }\n"
             "    if (!pass) discard;\n";
    s += "}\n";
    return s;
}

bool Translation::Run(const std::vector<uint32_t>& spirv)
{
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    if (spvc_context_parse_spirv(m_Context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(m_Context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) !=
            SPVC_SUCCESS)
        return Fail(spvc_context_get_last_error_string(m_Context));
    spvc_set active = nullptr;
    spvc_resources resources = nullptr;
    if (spvc_compiler_get_active_interface_variables(compiler, &active) != SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources_for_active_variables(compiler, &resources, active) != SPVC_SUCCESS)
        return Fail(spvc_context_get_last_error_string(m_Context));

    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, &list, &count);
    if (count) return Fail("separate texture objects are not supported: use sampler2D and tex2D");
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    for (size_t i = 0; i < count; ++i)
    {
        if (std::strcmp(list[i].name, "$Global") != 0)
            return Fail(std::string("'") + list[i].name + "': constant buffers are not supported");
        if (!Uniforms(compiler, list[i])) return false;
    }
    // Registers past a stage's own could be neither written nor read.
    if (m_NextRegister[GLSHADER_SET_FLOAT4] > kStageFloatRegisters)
        return Fail("constants need " + std::to_string(m_NextRegister[GLSHADER_SET_FLOAT4]) +
                    " float registers, more than the " + std::to_string(kStageFloatRegisters) + " a stage holds");
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    if (!Samplers(compiler, list, count)) return false;
    StageInputsOutputs(compiler, resources);

    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(compiler, &options);
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_EMIT_UNIFORM_BUFFER_AS_PLAIN_UNIFORMS, SPVC_TRUE);
    spvc_compiler_install_compiler_options(compiler, options);
    const char* glsl = nullptr;
    if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS || !glsl)
        return Fail(spvc_context_get_last_error_string(m_Context));
    m_Code.stage = m_Stage;
    m_Code.glsl = Wrap(glsl);
    if (m_Code.glsl.empty()) return Fail("the translated shader has no entry point");
    return true;
}

bool s_ProcessReady = false;

// The HLSL front end descends once for every nested bracket, prefix operator and else branch, and for every
// operator of a statement, on the caller's stack: a source nested deeper than any shader model can compile is
// refused before it overflows that stack. Its time grows faster than the count of functions, which each take a
// block: some thousands of them take minutes.
constexpr int kMostNesting = 256;
constexpr int kMostElseBranches = 1024;
constexpr int kMostStatementOperators = 4096;
constexpr int kMostBlocks = 2048;
// The translation to GLSL descends for every if, loop and switch that follows another: about 1500 ifs, or 900
// loops, overflow its stack. A loop counts as two.
constexpr int kMostControlStatements = 1280;
// The front end's time grows with the square of the statements and of the cases of a switch: 100000 local
// variables take a minute, 100000 cases minutes.
constexpr int kMostStatements = 16384;
constexpr int kMostCases = 2048;

std::string NestingError(const std::string& text)
{
    int depth = 0, prefix = 0, elses = 0, operators = 0, blocks = 0, controls = 0, statements = 0, cases = 0;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    auto keyword = [&](size_t i, const char* name)
    {
        const size_t n = std::strlen(name);
        return text.compare(i, n, name) == 0 && (i == 0 || !word(text[i - 1])) &&
               (i + n >= text.size() || !word(text[i + n]));
    };
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
        {
            i = std::min(text.find('\n', i), text.size());
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
        {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        // The front end fails on the declaration that a control character stands in.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "error: the source holds a control character\n";
        prefix = c == '-' || c == '+' || c == '!' || c == '~' ? prefix + 1 : 0;
        if (c == '(' || c == '[' || c == '{') ++depth;
        if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
        if (depth > kMostNesting || prefix > kMostNesting)
            return "error: expressions or blocks nested more than " + std::to_string(kMostNesting) +
                   " deep are not supported\n";
        if (c == ';' || c == '{' || c == '}')
            operators = 0;
        else if (std::strchr("+-*/%<>=!&|^?,", c) != nullptr && ++operators > kMostStatementOperators)
            return "error: more than " + std::to_string(kMostStatementOperators) +
                   " operators in one statement are not supported\n";
        if (c == '{' && ++blocks > kMostBlocks)
            return "error: more than " + std::to_string(kMostBlocks) + " blocks are not supported\n";
        if (c == ';' && ++statements > kMostStatements)
            return "error: more than " + std::to_string(kMostStatements) + " statements are not supported\n";
        if (keyword(i, "else") && ++elses > kMostElseBranches)
            return "error: more than " + std::to_string(kMostElseBranches) + " else branches are not supported\n";
        controls += keyword(i, "if") || keyword(i, "switch") ? 1 : keyword(i, "for") || keyword(i, "while") ? 2 : 0;
        if (keyword(i, "case") && ++cases > kMostCases)
            return "error: more than " + std::to_string(kMostCases) + " case labels are not supported\n";
        if (controls > kMostControlStatements)
            return "error: more than " + std::to_string(kMostControlStatements) +
                   " if, for, while and switch statements (a loop counting as two) are not supported\n";
    }
    return std::string();
}

// The front end fails on a parameter of the entry point that has no name (a type and a semantic alone): such a
// definition is refused before it reaches the front end. The text is the preprocessed source.
std::string EntryParameterError(const std::string& text, const std::string& entry)
{
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    static const std::set<std::string> kModifiers = {
        "in",     "out",      "inout",     "uniform",         "const",
        "static", "linear",   "centroid",  "nointerpolation", "noperspective",
        "sample", "precise",  "row_major", "column_major",    "point",
        "line",   "triangle", "lineadj",   "triangleadj",     "snorm",
        "unorm"};
    // Whether one parameter's text names it: a type and a name, besides modifiers, template arguments, array sizes,
    // a semantic and a default value.
    auto named = [&](const std::string& parameter, bool only)
    {
        std::string kept;
        int depth = 0;
        for (char c : parameter)
        {
            if (depth == 0 && (c == ':' || c == '=')) break;
            if (c == '<' || c == '[' || c == '(') ++depth;
            if ((c == '>' || c == ']' || c == ')') && depth > 0)
            {
                --depth;
                kept += ' ';
                continue;
            }
            kept += depth == 0 ? c : ' ';
        }
        std::vector<std::string> words;
        for (size_t i = 0; i < kept.size();)
        {
            if (!word(kept[i]))
            {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < kept.size() && word(kept[end]))
                ++end;
            if (std::string w = kept.substr(i, end - i); !kModifiers.count(w)) words.push_back(w);
            i = end;
        }
        return words.size() >= 2 || (only && words.size() == 1 && words[0] == "void");
    };
    int braces = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '{') ++braces;
        if (text[i] == '}' && braces > 0) --braces;
        if (braces != 0 || text.compare(i, entry.size(), entry) != 0 || (i > 0 && word(text[i - 1])) ||
            (i + entry.size() < text.size() && word(text[i + entry.size()])))
            continue;
        size_t open = i + entry.size();
        while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
            ++open;
        if (open >= text.size() || text[open] != '(') continue;
        // The parameters, split at the commas outside brackets, up to the bracket that closes the list.
        std::vector<std::string> parameters(1);
        int depth = 0;
        size_t close = open + 1;
        for (; close < text.size(); ++close)
        {
            const char c = text[close];
            if (c == ')' && depth == 0) break;
            if (c == '(' || c == '<' || c == '[') ++depth;
            if ((c == ')' || c == '>' || c == ']') && depth > 0) --depth;
            if (c == ',' && depth == 0)
                parameters.emplace_back();
            else
                parameters.back() += c;
        }
        // Only a definition: the list is followed by a semantic at most, then the body.
        size_t after = close + 1;
        while (after < text.size() && text[after] != '{' && text[after] != ';' && text[after] != '}')
            ++after;
        if (close >= text.size() || after >= text.size() || text[after] != '{') continue;
        const bool empty = parameters.size() == 1 && parameters[0].find_first_not_of(" \t\r\n") == std::string::npos;
        if (empty) continue;
        for (const std::string& parameter : parameters)
            if (!named(parameter, parameters.size() == 1))
                return "error: every parameter of the entry point '" + entry + "' needs a name\n";
    }
    return std::string();
}

// The front end also fails on some broken declarations of the global scope: a name declared twice (which the shader
// models refuse as a redefinition), a declaration it reads past an error (a missing operator or bracket in an
// array size, a second name without a comma), and brackets that close others than they opened. The text is the
// preprocessed source.
std::string DeclarationError(const std::string& text)
{
    struct Token
    {
        std::string text;
        bool operand; // an identifier or a number
    };
    std::vector<Token> tokens;
    auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    std::string open;
    for (size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        // Directives the preprocessing keeps (#extension, #pragma, #line) run to the end of their line.
        if (c == '#')
        {
            i = std::min(text.find('\n', i), text.size());
            continue;
        }
        if (c == '"')
        {
            const size_t end = text.find('"', i + 1);
            i = end == std::string::npos ? text.size() : end + 1;
            tokens.push_back({"\"\"", true});
            continue;
        }
        size_t end = i + 1;
        if (alpha(c))
            while (end < text.size() && (alpha(text[end]) || digit(text[end])))
                ++end;
        else if (digit(c) || (c == '.' && i + 1 < text.size() && digit(text[i + 1])))
        {
            // A number as the front end reads it: digits, a fraction and an exponent, one suffix letter.
            const bool hex = c == '0' && end < text.size() && (text[end] == 'x' || text[end] == 'X');
            if (hex) ++end;
            while (end < text.size() && (digit(text[end]) || text[end] == '.' ||
                                         (hex && std::isxdigit(static_cast<unsigned char>(text[end]))) ||
                                         (!hex && (text[end] == 'e' || text[end] == 'E') && end + 1 < text.size() &&
                                          (digit(text[end + 1]) || text[end + 1] == '-' || text[end + 1] == '+'))))
                end += !hex && (text[end] == 'e' || text[end] == 'E') ? 2 : 1;
            if (end < text.size() && std::strchr("fFhHlLuU", text[end]) != nullptr) ++end;
        }
        else if ((c == '+' || c == '-') && end < text.size() && text[end] == c)
            ++end;
        const std::string t = text.substr(i, end - i);
        i = end;
        if (t == "(" || t == "[" || t == "{") open += t[0];
        if (t == ")" || t == "]" || t == "}")
        {
            const char expected = t == ")" ? '(' : t == "]" ? '[' : '{';
            if (open.empty() || open.back() != expected) return "error: '" + t + "' closes no bracket of its kind\n";
            open.pop_back();
        }
        tokens.push_back({t, alpha(t[0]) || digit(t[0]) || (t[0] == '.' && t.size() > 1)});
    }
    if (!open.empty()) return std::string("error: a '") + open.back() + "' is never closed\n";

    // Increments and decrements of what is no variable (a number, a bracketed expression, a constructor) or of a
    // structure: the front end fails on them.
    std::set<std::string> structureTypes, structureValues;
    for (size_t k = 0; k + 1 < tokens.size(); ++k)
        if (tokens[k].text == "struct" && tokens[k + 1].operand) structureTypes.insert(tokens[k + 1].text);
    for (size_t k = 0; k + 1 < tokens.size(); ++k)
        if (structureTypes.count(tokens[k].text) && tokens[k + 1].operand) structureValues.insert(tokens[k + 1].text);
    for (size_t k = 1; k < tokens.size(); ++k)
    {
        const std::string& t = tokens[k].text;
        if (t != "++" && t != "--") continue;
        const Token& before = tokens[k - 1];
        const bool number = !before.text.empty() && (digit(before.text[0]) || before.text[0] == '.');
        if (number || before.text == ")" || before.text == "true" || before.text == "false" ||
            structureValues.count(before.text) || (k + 1 < tokens.size() && structureValues.count(tokens[k + 1].text)))
            return "error: '" + t + "' needs a variable of a number type\n";
    }

    static const std::set<std::string> kModifiers = {
        "uniform",      "static",      "const",  "extern",   "shared",          "volatile",      "precise", "row_major",
        "column_major", "groupshared", "linear", "centroid", "nointerpolation", "noperspective", "inline"};
    std::set<std::string> declared, structures;
    // The statements of the global scope, one at a time: a declaration, a function or a structure.
    for (size_t at = 0; at < tokens.size();)
    {
        size_t end = at, call = 0;
        int depth = 0, angle = 0;
        bool function = false, list = false, named = false;
        for (; end < tokens.size(); ++end)
        {
            const std::string& t = tokens[end].text;
            if (depth == 0 && t == ";") break;
            if (depth == 0 && (t == ":" || t == "=")) named = true;
            // Template arguments of a type hold commas of their own.
            if (depth == 0 && !named && (t == "<" || t == ">")) angle += t == "<" ? 1 : -1;
            if (depth == 0 && angle <= 0 && t == "," && !function) list = true;
            if (depth == 0 && t == "(" && end > at && tokens[end - 1].operand && !function && !named)
            {
                // A function named in a list of variables (a missing semicolon before it).
                if (list) return "error: a function is declared in a list of variables\n";
                function = true;
                call = end;
            }
            if (t == "(" || t == "[" || t == "{") ++depth;
            if (t == ")" || t == "]" || t == "}") --depth;
            // A function's body ends it without a semicolon.
            if (depth == 0 && t == "}" && function) break;
        }
        const size_t first = at, last = std::min(end, tokens.size());
        at = last + 1;
        size_t k = first;
        while (k < last && kModifiers.count(tokens[k].text))
            ++k;
        if (k >= last) continue;
        const std::string& kind = tokens[k].text;
        if (kind == "typedef" || kind == "cbuffer" || kind == "tbuffer" || kind == "namespace") continue;
        if (kind == "struct")
        {
            if (k + 1 < last && tokens[k + 1].operand) structures.insert(tokens[k + 1].text);
            // The declarators follow the body.
            while (k < last && tokens[k].text != "{")
                ++k;
            for (int d = 0; k < last; ++k)
            {
                if (tokens[k].text == "{") ++d;
                if (tokens[k].text == "}" && --d == 0) break;
            }
            ++k;
        }
        else
        {
            ++k;
            // The type's template arguments.
            if (k < last && tokens[k].text == "<")
                for (int d = 0; k < last; ++k)
                {
                    if (tokens[k].text == "<") ++d;
                    if (tokens[k].text == ">" && --d == 0)
                    {
                        ++k;
                        break;
                    }
                }
        }
        // A function: its type, then its name.
        if (function)
        {
            if (k + 1 != call)
                return "error: the declaration of the function '" + tokens[call - 1].text + "' is malformed\n";
            continue;
        }
        // Each declarator: a name and its array sizes, then a semantic, an annotation or a value, up to a comma.
        while (k < last)
        {
            if (!tokens[k].operand) return "error: a declaration of the global scope has no name\n";
            const std::string name = tokens[k].text;
            if (structures.count(name)) return "error: '" + name + "' names a structure\n";
            if (!declared.insert(name).second) return "error: '" + name + "' is declared more than once\n";
            ++k;
            while (k < last && tokens[k].text == "[")
            {
                for (++k; k < last && tokens[k].text != "]"; ++k)
                    if (tokens[k].operand && k + 1 < last && tokens[k + 1].operand)
                        return "error: the array size of '" + name + "' lacks an operator\n";
                ++k;
            }
            if (k < last && tokens[k].operand)
                return "error: '" + tokens[k].text + "' follows '" + name + "' without a comma\n";
            for (int d = 0; k < last && !(d == 0 && tokens[k].text == ","); ++k)
            {
                const std::string& t = tokens[k].text;
                if (t == "(" || t == "[" || t == "{") ++d;
                if (t == ")" || t == "]" || t == "}") --d;
            }
            ++k;
        }
    }
    return std::string();
}

// Macros that expand each other, or repeat their parameters, grow the text exponentially: forty lines of them
// are more tokens than memory holds, and the front end expands them before any other check. Their expansion is
// counted on the macros' definitions first (an estimate, without the conditionals).
constexpr double kMostExpandedTokens = 4194304.0;

class ExpansionCount
{
public:
    explicit ExpansionCount(const std::string& text)
    {
        std::vector<Token> source;
        Tokenise(text, true, &source);
        Walk(source, 0, source.size(), {}, &m_SourceCount);
    }
    double Tokens() const { return m_SourceCount; }

private:
    struct Token
    {
        std::string text;
        bool identifier;
    };
    struct Macro
    {
        bool function = false;
        std::vector<std::string> parameters;
        std::vector<Token> body;
        bool active = false;
        std::map<std::vector<double>, double> counted;
    };

    // The tokens of the text outside directives, definitions kept as macros; a directive's own text (directives
    // false) is all tokens.
    void Tokenise(const std::string& text, bool directives, std::vector<Token>* out)
    {
        size_t i = 0;
        bool lineStart = true;
        while (i < text.size())
        {
            const char c = text[i];
            if (c == '\n')
            {
                lineStart = true;
                ++i;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c)))
            {
                ++i;
                continue;
            }
            if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*'))
            {
                const size_t end = text[i + 1] == '/' ? text.find('\n', i) : text.find("*/", i + 2);
                i = end == std::string::npos ? text.size() : text[i + 1] == '/' ? end : end + 2;
                continue;
            }
            if (c == '#' && lineStart && directives)
            {
                // The directive runs to the end of its line, continued lines included.
                size_t end = i;
                while (end < text.size() && !(text[end] == '\n' && (end == 0 || text[end - 1] != '\\')))
                    ++end;
                Define(text.substr(i + 1, end - i - 1));
                i = end;
                continue;
            }
            lineStart = false;
            size_t end = i + 1;
            const bool identifier = std::isalpha(static_cast<unsigned char>(c)) || c == '_';
            if (identifier || std::isdigit(static_cast<unsigned char>(c)))
                while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                             (!identifier && text[end] == '.')))
                    ++end;
            out->push_back({text.substr(i, end - i), identifier});
            i = end;
        }
    }

    void Define(const std::string& directive)
    {
        std::vector<Token> tokens;
        Tokenise(directive, false, &tokens);
        if (tokens.size() < 2 || tokens[0].text != "define" || !tokens[1].identifier) return;
        Macro macro;
        size_t at = 2;
        // A function-like macro has its bracket right after its name.
        const size_t name = directive.find(tokens[1].text, directive.find("define") + 6);
        const size_t after = name + tokens[1].text.size();
        if (after < directive.size() && directive[after] == '(')
        {
            macro.function = true;
            for (at = 3; at < tokens.size() && tokens[at].text != ")"; ++at)
                if (tokens[at].identifier) macro.parameters.push_back(tokens[at].text);
            ++at;
        }
        if (at < tokens.size()) macro.body.assign(tokens.begin() + static_cast<std::ptrdiff_t>(at), tokens.end());
        m_Macros[tokens[1].text] = std::move(macro);
    }

    // Counts the expansion of tokens [first, last) into *count; false once past the limit.
    bool Walk(const std::vector<Token>& tokens, size_t first, size_t last,
              const std::map<std::string, double>& parameters, double* count)
    {
        for (size_t i = first; i < last; ++i)
        {
            if (*count > kMostExpandedTokens) return false;
            const Token& t = tokens[i];
            if (!t.identifier)
            {
                *count += 1;
                continue;
            }
            if (auto p = parameters.find(t.text); p != parameters.end())
            {
                *count += p->second;
                continue;
            }
            auto m = m_Macros.find(t.text);
            if (m == m_Macros.end() || m->second.active)
            {
                *count += 1;
                continue;
            }
            std::vector<double> arguments;
            if (m->second.function)
            {
                if (i + 1 >= last || tokens[i + 1].text != "(")
                {
                    *count += 1;
                    continue;
                }
                // Each argument counted as it expands, up to the bracket that closes the call.
                int depth = 0;
                size_t start = i + 2;
                size_t j = i + 1;
                for (; j < last; ++j)
                {
                    const std::string& k = tokens[j].text;
                    if (k == "(") ++depth;
                    if (k == ")" && --depth == 0) break;
                    if (k == "," && depth == 1)
                    {
                        double argument = 0;
                        if (!Walk(tokens, start, j, parameters, &argument)) return Over(count);
                        arguments.push_back(argument);
                        start = j + 1;
                    }
                }
                double argument = 0;
                if (!Walk(tokens, start, std::min(j, last), parameters, &argument)) return Over(count);
                arguments.push_back(argument);
                i = j;
            }
            double expanded = 0;
            if (!Expand(m->second, arguments, &expanded)) return Over(count);
            *count += expanded;
        }
        return *count <= kMostExpandedTokens;
    }

    bool Expand(Macro& macro, const std::vector<double>& arguments, double* count)
    {
        // A chain of macros each naming the next is counted down to this depth, and anything deeper as too much.
        if (m_Depth >= kMostMacroDepth) return Over(count);
        if (auto known = macro.counted.find(arguments); known != macro.counted.end())
        {
            *count = known->second;
            return *count <= kMostExpandedTokens;
        }
        std::map<std::string, double> parameters;
        for (size_t k = 0; k < macro.parameters.size(); ++k)
            parameters[macro.parameters[k]] = k < arguments.size() ? arguments[k] : 0;
        macro.active = true;
        ++m_Depth;
        const bool within = Walk(macro.body, 0, macro.body.size(), parameters, count);
        --m_Depth;
        macro.active = false;
        macro.counted[arguments] = *count;
        return within;
    }

    static bool Over(double* count)
    {
        *count = kMostExpandedTokens + 1;
        return false;
    }

    static constexpr int kMostMacroDepth = 1024;
    std::map<std::string, Macro> m_Macros;
    double m_SourceCount = 0;
    int m_Depth = 0;
};

// The values of the code's largest array, counted through its element types (a structure by its members). The
// shader models hold no array of more than 1024 values: 256 constant registers of four, and 32 temporaries; a
// driver given a local array of a few thousand spends seconds compiling it, of millions all its time.
constexpr uint64_t kMostArrayValues = 1024;

constexpr uint64_t kArrayValuesCap = uint64_t{1} << 40;

uint64_t LargestArray(const std::vector<uint32_t>& spirv)
{
    constexpr uint64_t kCap = kArrayValuesCap;
    std::map<uint32_t, uint64_t> values;    // a type's values
    std::map<uint32_t, uint64_t> constants; // an integer constant's value
    uint64_t largest = 0;
    auto of = [&values](uint32_t type) { return values.count(type) ? values[type] : 1; };
    auto times = [](uint64_t a, uint64_t b)
    { return b != 0 && a > kArrayValuesCap / b ? kArrayValuesCap : std::min(kArrayValuesCap, a * b); };
    for (size_t at = 5; at < spirv.size();)
    {
        const uint32_t words = spirv[at] >> 16;
        const uint32_t opcode = spirv[at] & 0xFFFF;
        if (words == 0 || at + words > spirv.size()) break;
        const uint32_t* w = &spirv[at];
        switch (opcode)
        {
        case 23: // OpTypeVector
        case 24: // OpTypeMatrix
            if (words >= 4) values[w[1]] = times(of(w[2]), w[3]);
            break;
        case 28: // OpTypeArray
            if (words >= 4)
            {
                const uint64_t length = constants.count(w[3]) ? constants[w[3]] : 1;
                values[w[1]] = times(of(w[2]), length);
                largest = std::max(largest, values[w[1]]);
            }
            break;
        case 30: // OpTypeStruct
        {
            uint64_t sum = 0;
            for (uint32_t m = 2; m < words; ++m)
                sum = std::min(kCap, sum + of(w[m]));
            if (words >= 2) values[w[1]] = sum;
            break;
        }
        case 43: // OpConstant
            if (words >= 4) constants[w[2]] = w[3];
            break;
        default:
            break;
        }
        at += words;
    }
    return largest;
}
} // namespace

const char* D3DXGetVertexShaderProfile(IDirect3DDevice9* device)
{
    return device ? "vs_3_0" : nullptr;
}

const char* D3DXGetPixelShaderProfile(IDirect3DDevice9* device)
{
    return device ? "ps_3_0" : nullptr;
}

HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* defines, ID3DXInclude*,
                          const char* entryPoint, const char* profile, DWORD, ID3DXBuffer** shader,
                          ID3DXBuffer** errors, ID3DXConstantTable** constantTable)
{
    if (shader) *shader = nullptr;
    if (errors) *errors = nullptr;
    if (constantTable) *constantTable = nullptr;
    if (!source || !entryPoint || !profile) return D3DERR_INVALIDCALL;
    GLShaderStage stage;
    if (std::strncmp(profile, "vs_", 3) == 0)
        stage = GLSHADER_VERTEX;
    else if (std::strncmp(profile, "ps_", 3) == 0)
        stage = GLSHADER_PIXEL;
    else
        return D3DERR_INVALIDCALL;
    if (!s_ProcessReady) s_ProcessReady = glslang::InitializeProcess();

    const EShLanguage language = stage == GLSHADER_VERTEX ? EShLangVertex : EShLangFragment;
    glslang::TShader front(language);
    const std::string text(source, length ? length : std::strlen(source));
    if (const std::string nesting = NestingError(text); !nesting.empty())
    {
        if (errors) *errors = TextBuffer(nesting);
        return D3DXERR_INVALIDDATA;
    }
    const char* strings[] = {text.c_str()};
    const int lengths[] = {static_cast<int>(text.size())};
    std::string preamble;
    for (const D3DXMACRO* m = defines; m && m->Name; ++m)
        preamble += std::string("#define ") + m->Name + " " + (m->Definition ? m->Definition : "") + "\n";
    if (ExpansionCount(preamble + text).Tokens() > kMostExpandedTokens)
    {
        if (errors)
            *errors = TextBuffer("error: macros that expand to more than 4194304 tokens, or nest more than 1024 "
                                 "deep, are not supported\n");
        return D3DXERR_INVALIDDATA;
    }
    const auto prepare = [&](glslang::TShader& shader)
    {
        shader.setStringsWithLengths(strings, lengths, 1);
        shader.setPreamble(preamble.c_str());
        shader.setEntryPoint(entryPoint);
        shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
        shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
        shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    };
    prepare(front);
    // Semantics are kept as decorations, so that the stages can be matched by them.
    front.setEnvTargetHlslFunctionality1();
    // Samplers without a register come out bound to 0: explicit registers are moved up by one to be told apart.
    front.setShiftBinding(glslang::EResSampler, kExplicitSamplerShift);
    front.setShiftBinding(glslang::EResTexture, kExplicitSamplerShift);
    const auto messages =
        static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible);
    auto fail = [&](const std::string& message)
    {
        if (errors) *errors = TextBuffer(message);
        return D3DXERR_INVALIDDATA;
    };
    {
        // Macros expand before the front end descends, so the nesting that reaches it is the expanded text's: a
        // few nested macros that each add brackets, prefix operators or else branches go as deep as any source.
        glslang::TShader expander(language);
        prepare(expander);
        glslang::TShader::ForbidIncluder includer;
        std::string expanded;
        if (!expander.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, messages, &expanded, includer))
        {
            const std::string expanderLog = expander.getInfoLog();
            return fail(expanderLog.empty() ? "HLSL preprocessing failed" : expanderLog);
        }
        if (const std::string nesting = NestingError(expanded); !nesting.empty()) return fail(nesting);
        if (const std::string unnamed = EntryParameterError(expanded, entryPoint); !unnamed.empty())
            return fail(unnamed);
        if (const std::string declaration = DeclarationError(expanded); !declaration.empty()) return fail(declaration);
    }
    {
        // The front end still fails on some broken sources that no check above knows (an increment of an unknown
        // name inside a constructor): a copy of the process parses the source first, and a source it fails on is
        // refused.
        const pid_t child = fork();
        if (child == 0)
        {
            for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
                std::signal(signal, SIG_DFL);
            glslang::TShader trial(language);
            prepare(trial);
            trial.setEnvTargetHlslFunctionality1();
            trial.setShiftBinding(glslang::EResSampler, kExplicitSamplerShift);
            trial.setShiftBinding(glslang::EResTexture, kExplicitSamplerShift);
            trial.parse(GetDefaultResources(), 100, false, messages);
            _exit(0);
        }
        // A copy that has not finished its parse in ten seconds is taken as failed: the load does not wait on it.
        int status = 0;
        if (child > 0)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            pid_t done = 0;
            while ((done = waitpid(child, &status, WNOHANG)) == 0 || (done < 0 && errno == EINTR))
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    kill(child, SIGKILL);
                    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
                    {
                    }
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        if (child > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            return fail("error: the HLSL front end failed on this source\n");
    }
    const bool parsed = front.parse(GetDefaultResources(), 100, false, messages);
    std::string log = front.getInfoLog();
    if (!parsed) return fail(log.empty() ? "HLSL parsing failed" : log);
    glslang::TProgram program;
    program.addShader(&front);
    if (!program.link(messages) || !program.mapIO())
    {
        // The front end refuses some programs (two entry points of one name) without a message of its own.
        const std::string linkLog = program.getInfoLog();
        return fail(linkLog.empty() ? "HLSL linking failed" : linkLog);
    }
    std::vector<uint32_t> spirv;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv);
    if (LargestArray(spirv) > kMostArrayValues)
        return fail("error: arrays of more than " + std::to_string(kMostArrayValues) + " values are not supported\n");

    spvc_context context = nullptr;
    if (spvc_context_create(&context) != SPVC_SUCCESS) return fail("out of memory");
    Translation t(stage, context, text);
    const bool translated = t.Run(spirv);
    spvc_context_destroy(context);
    if (!translated) return fail("error: " + t.m_Error + "\n");

    if (!log.empty() && errors) *errors = TextBuffer(log);
    if (shader)
    {
        std::vector<DWORD> words = GLShaderCode_Encode(t.m_Code);
        std::vector<uint8_t> bytes(words.size() * sizeof(DWORD));
        std::memcpy(bytes.data(), words.data(), bytes.size());
        *shader = new D3DXBuffer(std::move(bytes));
    }
    if (constantTable) *constantTable = new D3DXConstantTable(std::move(t.m_Table));
    return D3D_OK;
}
