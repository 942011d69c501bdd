// Stand-in for HTTP until it lands: no worker is ever running.
#include "Files/Run/Run_Services.h"

void LoadSave_PollHttpThreads() {}
