// SIGINT and SIGTERM as a close request, as closing the window is: the main loop finishes its frame and the
// game ends normally (Game End runs, files are written out). A second signal ends the process at once.
#pragma once

// Installed by every pass of the restart loop; a close that an earlier pass took is not the new pass's.
void Host_InstallCloseSignals();
// True once after a close signal arrived.
bool Host_TakeCloseRequest();
