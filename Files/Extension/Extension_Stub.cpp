// Stand-in for extension packages until they land: there are none to start or finish.
#include "Files/Run/Run_Services.h"

bool Extension_Initialise()
{
    return true;
}
bool Extension_Finalise()
{
    return true;
}
