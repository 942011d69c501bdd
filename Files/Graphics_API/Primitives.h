// The draw colour and alpha, and the 2D shapes (points, lines, triangles, rectangles, ellipses, rounded
// rectangles, arrows, buttons, health bars and the game's own primitives) written into the vertex batcher.
#pragma once

#include <cstdint>

uint32_t Draw_MakeColour(int32_t r, int32_t g, int32_t b);
void Draw_SetColour(uint32_t colour);
void Draw_SetAlpha(double alpha);
uint32_t Draw_GetColour();
double Draw_GetAlpha();
// The draw colour as a device ARGB word, and its alpha byte.
uint32_t Draw_GetColourARGB();
uint32_t Draw_GetAlphaByte();
void Draw_Clear(uint32_t colour);
void Draw_ClearAlpha(uint32_t colour, double alpha);

// Added to the coordinates of most shapes; the matrix set makes them 1 with its half-pixel correction.
void Draw_SetPrimitiveOffsets(float x, float y);
float Draw_GetPrimitiveOffsetX();
float Draw_GetPrimitiveOffsetY();

void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, bool outline);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colourTopLeft, uint32_t colourTopRight,
                          uint32_t colourBottomRight, uint32_t colourBottomLeft, bool outline);

void Draw_SetCirclePrecision(int32_t precision);
void Draw_InitCirclePrecision();
int32_t Draw_GetCirclePrecision();
// Centre and edge colours are device ARGB words.
void Draw_EllipseBox(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour, bool outline);
void Draw_Circle(float x, float y, float r, bool outline);
void Draw_CircleColour(float x, float y, float r, uint32_t centreColour, uint32_t edgeColour, bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour,
                        bool outline);
void Draw_RoundRectBox(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                       uint32_t centreColour, uint32_t edgeColour, bool outline);
void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                          uint32_t centreColour, uint32_t edgeColour, bool outline);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder);

// The game's own primitives. The texture is a slot index, -1 for none, or a texture-page handle
// (TPAGE_HANDLE_BASE + entry index); anything else is refused with a runtime error.
void Draw_PrimitiveBegin(int32_t kind, int64_t texture);
void Draw_Vertex(float x, float y);
void Draw_VertexColour(float x, float y, uint32_t colour, double alpha);
void Draw_VertexTexture(float x, float y, float u, float v);
void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, double alpha);
void Draw_PrimitiveEnd();
// Graphics start-up for a game drops the primitive the game before left, with the texture and page entry it named.
void Draw_PrimitiveDiscard();
// The runner's own user primitive (a path drawn as a line strip) is built apart from the game's: set aside before
// it begins, the game's primitive is taken back after it ends and goes on where it was.
void Draw_PrimitiveSetAside();
void Draw_PrimitiveTakeBack();
