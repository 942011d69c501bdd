// The end of one pass: the end-of-run steps and the modules' shut-down list.
#pragma once

void Profiler_DumpAtExit();
void Run_Shutdown();
