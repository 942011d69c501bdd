// Stand-ins until game save and load, the run state's room index and transition kind, and the PNG writer
// land; their owners delete the parts they provide.
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Command_Neighbours.h"

bool write_png_file(const char*, uint8_t*, int32_t, int32_t)
{
    return false;
}
