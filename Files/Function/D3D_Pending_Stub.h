// The legacy 3D primitives and shapes and the 3D models, as the 3D built-ins call them; their module
// replaces these declarations.
#pragma once

#include <cstdint>

// Primitive kinds 1 to 6; texture: a texture-slot index, -1 for none, or a texture-page entry.
void D3D_PrimitiveBegin(int32_t kind, intptr_t texture);
void D3D_PrimitiveEnd();
// Colours are engine colours (red in the low byte), alpha 0 to 1.
void D3D_Vertex(float x, float y, float z);
void D3D_VertexColour(float x, float y, float z, int32_t colour, float alpha);
void D3D_VertexTexture(float x, float y, float z, float u, float v);
void D3D_VertexTextureColour(float x, float y, float z, float u, float v, int32_t colour, float alpha);
void D3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void D3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, int32_t colour, float alpha);
void D3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void D3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                   int32_t colour, float alpha);
void D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                   float vrepeat);
void D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                      float vrepeat, bool closed, int32_t steps);
void D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                  float vrepeat, bool closed, int32_t steps);
void D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                       float vrepeat, int32_t steps);
void D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                  float vrepeat);
void D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                   float vrepeat);

// One 32-bit field of a model command: a float, or an integer for colours, the closed flag and steps.
union ModelValue
{
    float f;
    int32_t i;
};

class CModel3D
{
public:
    // values: the command's ten fields, 1 to 10.
    void AddCommand(int32_t type, const ModelValue* values);
    void Clear();
    bool Save(const char* path);
    bool Load(const char* path);
    void Draw(float x, float y, float z, intptr_t texture);
};

int32_t Model_Create();
void Model_Destroy(int32_t index);
// The model at a table index, null for an empty slot or an index outside the table.
CModel3D* Model_Get(int32_t index);
