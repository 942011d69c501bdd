// Stand-in until the drawing built-ins land: none are registered.
#include "Files/Sprite/SpriteServices.h"

void Graphics_InitFunctions() {}
