// Least stand-ins for the legacy 3D primitives and shapes and the 3D models: nothing is drawn and no model
// exists.
#include "Files/Function/D3D_Pending_Stub.h"

// Gives the 3D built-ins something to call: the bodies ignore their arguments and keep no state,
// so a primitive's begin, vertices and end may come in any order or number. The model functions
// agree with one another: creation hands out no index, lookup finds no model, and saving and
// loading report failure.
void D3D_PrimitiveBegin(int32_t, intptr_t) {}
void D3D_PrimitiveEnd() {}
void D3D_Vertex(float, float, float) {}
void D3D_VertexColour(float, float, float, int32_t, float) {}
void D3D_VertexTexture(float, float, float, float, float) {}
void D3D_VertexTextureColour(float, float, float, float, float, int32_t, float) {}
void D3D_VertexNormal(float, float, float, float, float, float) {}
void D3D_VertexNormalColour(float, float, float, float, float, float, int32_t, float) {}
void D3D_VertexNormalTexture(float, float, float, float, float, float, float, float) {}
void D3D_VertexNormalTextureColour(float, float, float, float, float, float, float, float, int32_t, float) {}
void D3D_DrawBlock(float, float, float, float, float, float, intptr_t, float, float) {}
void D3D_DrawCylinder(float, float, float, float, float, float, intptr_t, float, float, bool, int32_t) {}
void D3D_DrawCone(float, float, float, float, float, float, intptr_t, float, float, bool, int32_t) {}
void D3D_DrawEllipsoid(float, float, float, float, float, float, intptr_t, float, float, int32_t) {}
void D3D_DrawWall(float, float, float, float, float, float, intptr_t, float, float) {}
void D3D_DrawFloor(float, float, float, float, float, float, intptr_t, float, float) {}

void CModel3D::AddCommand(int32_t, const ModelValue*) {}
void CModel3D::Clear() {}
bool CModel3D::Save(const char*)
{
    return false;
}
bool CModel3D::Load(const char*)
{
    // The path is never opened, so a caller that tests the answer takes the load as failed.
    return false;
}
void CModel3D::Draw(float, float, float, intptr_t) {}

int32_t Model_Create()
{
    // A negative index names no model, and Model_Get answers it with null.
    return -1;
}
void Model_Destroy(int32_t) {}
CModel3D* Model_Get(int32_t)
{
    // Null even for index 0, so a caller must test the pointer before using it.
    return nullptr;
}
