// Stand-in declarations of the user-primitive drawing calls of the graphics layer, until it lands.
#pragma once

#include <cstdint>

void Draw_PrimitiveBegin(int32_t kind, int32_t texture);
void Draw_Vertex(float x, float y);
void Draw_PrimitiveEnd();
