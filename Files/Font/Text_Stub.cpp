// Stand-in for the text drawing state until fonts land: nothing to reset.
#include "Files/Run/Run_Services.h"
#include "Files/Sprite/SpriteServices.h"

void Draw_ResetDefaults() {}
void Font_Shutdown() {}
void Text_Shutdown() {}
