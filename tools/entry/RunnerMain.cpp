// skarnhold-runner: the runner alone, with an empty link record; runs the container named by "-game" or
// the "data.win" beside it.
#include "Win32/WinMain.h"

int main(int argc, char** argv)
{
    return Run_ProcessEntry(argc, argv, nullptr);
}
