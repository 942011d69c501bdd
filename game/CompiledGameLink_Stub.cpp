// Stand-in for the compiled game's generated link record until the game lands: an empty record, no
// embedded container. The game's generated link data replaces this file.
#include "Files/Code/Code_Compiled.h"

#include <cstring>

void CompiledGameLink_Init(CompiledGameLink* link)
{
    std::memset(link, 0, sizeof *link);
}
