// Stand-in for the platform services' frame work until they land: no service, network, store or
// debugger has anything to do.
#include "Files/Run/Run_Services.h"

void Steam_Tick() {}
