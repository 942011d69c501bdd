// The shader table: the SHDR chunk's shaders compiled for the device, the one current shader with its
// built-in uniforms, the uniform setters, and the shader built-ins.
#pragma once

#include <cstdint>

class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
class ID3DXConstantTable;

struct ShaderUniform
{
    char* name;
    const char* handle; // the constant table's handle
    uint8_t stage;      // 1 vertex shader, 0 pixel shader
    int32_t registerIndex;
    int32_t registerCount;
    int32_t parameterClass;
    int32_t parameterType;
    int32_t bytes;
    int32_t columns;
    int32_t rows;
    int32_t size; // columns x rows
    int32_t elements;
    uint8_t registerSet; // the kind of register it lives in: 0 Boolean, 1 integer, 2 float, 3 sampler
};

struct NativeShader
{
    IDirect3DVertexShader9* vertexShader;
    ID3DXConstantTable* vertexConstants;
    IDirect3DPixelShader9* pixelShader;
    ID3DXConstantTable* pixelConstants;
    ShaderUniform* uniforms;
    int32_t uniformCount;
};

struct CShader
{
    int32_t index;
    const char* name; // in the container; null when the entry names none
    int32_t kind;     // bit 31 cleared
    const char* texts[4];
    const char* vertexSource;
    const char* fragmentSource;
    const char* texts2[2];
    const uint8_t* blobs[6];
    int32_t blobSizes[4];
    char* errorText;    // null when the shader compiled
    uint8_t errorStage; // 0 the vertex shader failed, 1 the fragment shader failed
    int32_t attributeCount;
    const char** attributeNames;
    NativeShader* native;
    // Built-in uniforms: the sampler register of vt_BaseTexture, then uniform indices; -1 when not declared.
    int32_t baseTextureRegister;
    int32_t uniformMatrices;
    int32_t uniformLightsDirection;
    int32_t uniformLightsPosRange;
    int32_t uniformLightsColour;
    int32_t uniformAmbientColour;
    int32_t uniformLightingEnabled;
};

// SHDR reader.
bool Shader_Load(uint8_t* data, uint32_t size, uint8_t* container);
// Frees every shader (at the start of the full pass and at shut-down).
void Shader_FreeAll();
CShader* Shader_Add(const char* name, int32_t kind, const char* const texts[8], const uint8_t* const blobs[6],
                    const int32_t blobSizes[4], int32_t attributeCount, const uint32_t* attributeOffsets);
int32_t Shader_Count();
CShader* Shader_Data(int32_t index);
bool Shader_Exists(int32_t index);
// The index of the first shader whose name is exactly this, -1 when none.
int32_t Shader_Find(const char* name);

void Shader_SetPending(CShader* shader);
CShader* Shader_GetPending();
CShader* Shader_GetCurrent();
bool Shader_IsDirty();
void Shader_CommitState();
// Gives the device the current shader again, with its built-in uniforms (a reset left it with none).
void Shader_RestoreDevice();
// Uploads the matrix set to vt_Matrices of the current shader (the matrices changed).
void Shader_UploadMatrices();

bool NativeShader_Compile(CShader* shader);
void NativeShader_BuildUniforms(CShader* shader);
void NativeShader_Free(NativeShader* native);
int32_t NativeShader_FindUniform(CShader* shader, const char* name);
int32_t NativeShader_FindSampler(CShader* shader, const char* name);
void NativeShader_Apply(CShader* shader);
bool NativeShader_SetUniformB(int32_t index, int32_t count, double x, double y, double z, double w);
bool NativeShader_SetUniformI(int32_t index, int32_t count, double x, double y, double z, double w);
bool NativeShader_SetUniformF(int32_t index, int32_t count, double x, double y, double z, double w);
bool NativeShader_SetUniformIArray(int32_t index, int32_t count, const int32_t* data);
bool NativeShader_SetUniformFArray(int32_t index, int32_t count, const float* data);
bool NativeShader_SetUniformMatrixArray(int32_t index, int32_t matrixCount, const float* data);

void Shader_InitFunctions();
