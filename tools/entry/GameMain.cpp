// skarnhold: the runner with the compiled game, whose link record carries the embedded container.
#include "Files/Code/Code_Compiled.h"
#include "Win32/WinMain.h"

int main(int argc, char** argv)
{
    return Run_ProcessEntry(argc, argv, CompiledGameLink_Init);
}
