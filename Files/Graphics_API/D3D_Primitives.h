// The legacy 3D primitives, built vertex by vertex in 36-byte vertices with normals and drawn through the
// batcher or, while a model is being recorded, handed to its recorder.
#pragma once

#include <cstdint>

// A vertex that takes the draw colour carries it with bit 0 of the colour word clear; a vertex given its own
// colour has bit 0 set, so that a recording can re-colour the first kind only.
constexpr uint32_t D3D_OWN_COLOUR_BIT = 1;

// The texture is a slot index, -1 for none, or a texture-page handle (TPAGE_HANDLE_BASE + entry index), into
// whose rectangle the texture coordinates of the vertices are mapped; any other value draws untextured.
void D3D_PrimitiveBegin(int32_t kind, int64_t texture);
// Submits the vertices and finishes the primitive: until the next begin, vertices reach nothing and an end
// draws nothing.
void D3D_PrimitiveEnd();
// A model replays its commands apart from the primitive the game is building: set aside, that primitive waits
// untouched while an empty one without a kind (whose vertices reach nothing before a begin) takes its place;
// taken back, it goes on where it was.
void D3D_PrimitiveSetAside();
void D3D_PrimitiveTakeBack();
// Graphics start-up for a game drops what the game before left open, with the texture and page entry it named.
void D3D_PrimitiveDiscard();

// Colours are engine colours (red in the low byte); alphas 0..1.
void D3D_Vertex(float x, float y, float z);
void D3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha);
void D3D_VertexTexture(float x, float y, float z, float u, float v);
void D3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha);
void D3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void D3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha);
void D3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void D3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                   uint32_t colour, float alpha);
