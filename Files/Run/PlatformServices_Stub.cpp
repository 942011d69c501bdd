// Stand-in for the platform services' frame work until they land: no network, store or debugger has
// anything to do.
#include "Files/Run/Run_Services.h"

void Network_Tick() {}
void IAP_DispatchEvents() {}
void Debug_ServiceLink() {}
