// Stand-in for the vertex formats until they land: no format to forget.
#include "Files/Run/Run_Services.h"

void VertexFormat_Reset() {}
