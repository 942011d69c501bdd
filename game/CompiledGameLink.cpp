// skarnhold's link record: the generated tables of the compiled game and its embedded container.
#include "game/GameLink.h"

void CompiledGameLink_Init(CompiledGameLink* link)
{
    SkarnholdGameLink_Init(link);
}
