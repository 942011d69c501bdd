// The "compiled code" that our D3DX compiler hands to CreateVertexShader and CreatePixelShader: GLSL text
// for one stage with the register layout of its constants, so that the device can feed each GLSL uniform
// from the Direct3D 9 constant registers. Words in memory; the second word is the total length in words.
#pragma once

#include "Host/D3D9/D3D9Types.h"

#include <string>
#include <vector>

enum GLShaderStage : uint32_t
{
    GLSHADER_VERTEX = 0,
    GLSHADER_PIXEL = 1,
};

enum GLShaderRegisterSet : uint32_t
{
    GLSHADER_SET_BOOL = 0,
    GLSHADER_SET_INT4 = 1,
    GLSHADER_SET_FLOAT4 = 2,
    GLSHADER_SET_SAMPLER = 3,
};

// The GLSL type a constant has once translated.
enum GLShaderValueType : uint32_t
{
    GLSHADER_VALUE_FLOAT = 0,
    GLSHADER_VALUE_INT = 1,
    GLSHADER_VALUE_UINT = 2, // booleans live as unsigned integers in translated uniforms
    GLSHADER_VALUE_SAMPLER = 3,
};

struct GLShaderConstant
{
    std::string uniform; // the GLSL name that glGetUniformLocation takes
    uint32_t set = GLSHADER_SET_FLOAT4;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
    uint32_t valueType = GLSHADER_VALUE_FLOAT;
    uint32_t components = 1;    // components of a vector; of one GLSL matrix column
    uint32_t matrixColumns = 0; // GLSL columns of a matrix (one per source row), 0 when not a matrix
    uint32_t elements = 1;      // array length, 1 when not an array
    uint32_t registersPerElement = 1;
    uint32_t columnRegisters = 0; // 1 when each register holds a source column rather than a row
};

// The usage of a vertex input whose semantic names no declaration usage: no element feeds it, and it reads the
// constant value of a location of its own.
constexpr uint32_t GLSHADER_UNFED_INPUT = 0xFF;

// A vertex input and the declaration usage its semantic names.
struct GLShaderInput
{
    std::string name;
    uint32_t usage = 0;
    uint32_t usageIndex = 0;
};

struct GLShaderCode
{
    uint32_t stage = GLSHADER_VERTEX;
    std::string glsl;
    std::vector<GLShaderConstant> constants;
    std::vector<GLShaderInput> inputs;
};

std::vector<DWORD> GLShaderCode_Encode(const GLShaderCode& code);
// False for words that are not a complete, well-formed encoding.
bool GLShaderCode_Decode(const DWORD* words, GLShaderCode* code);
