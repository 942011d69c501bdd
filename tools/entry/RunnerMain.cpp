// skarnhold-runner: the runner alone, with an empty link record; runs the container named by "-game" or
// the "data.win" beside it.
#include "Files/Code/Code_Compiled.h"
#include "Win32/WinMain.h"

#include <cstring>

void CompiledGameLink_Init(CompiledGameLink* link)
{
    std::memset(link, 0, sizeof *link);
}

int main(int argc, char** argv)
{
    return Run_ProcessEntry(argc, argv, CompiledGameLink_Init);
}
