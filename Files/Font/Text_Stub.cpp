// Stand-in for the text drawing state until fonts land: nothing to reset.
#include "Files/Run/Run_Services.h"

void Draw_ResetDefaults() {}
