// skarnhold-testrunner: the runner with the test link record, whose code table holds small event and
// creation-code functions that log what runs; runs the container named by "-game".
#include "Files/Code/Code_Compiled.h"
#include "Win32/WinMain.h"

int main(int argc, char** argv)
{
    return Run_ProcessEntry(argc, argv, CompiledGameLink_Init);
}
