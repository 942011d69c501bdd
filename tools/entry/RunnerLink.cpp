// The empty link record of the bare runner: no compiled game and no embedded container, so the runner
// loads the container named by "-game" or the "data.win" beside it.
#include "Files/Code/Code_Compiled.h"

void CompiledGameLink_Init(CompiledGameLink* link) {}
