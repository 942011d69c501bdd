// Stand-in for the user-primitive drawing calls of the graphics layer, until it lands: nothing is drawn.
#include "Files/Path/Draw_Stub.h"

void Draw_PrimitiveBegin(int32_t kind, int32_t texture) {}
void Draw_Vertex(float x, float y) {}
void Draw_PrimitiveEnd() {}
