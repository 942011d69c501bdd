// Stand-in for the run configuration flags that the loader sets and reads, until the process entry
// lands them; the names are the run configuration's own.
#pragma once

extern bool g_SteamBuild; // "-steam", header info flag 0x1000
extern bool g_InAWindow;  // "-inawindow": the container's full-screen option is ignored
extern bool g_ShowErrors; // cleared by "-noerrors"; the full loading pass sets it again
