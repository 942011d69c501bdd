// Stand-in for the script object runtime's collector until it lands: nothing to collect.
#include "Files/Run/Run_Services.h"

void ZVObject_Collect() {}
