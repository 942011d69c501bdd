// The debug overlay's two audio views, drawn at the end of a frame: every playing source of the pool with its
// queue, and the members of the sync group chosen for debugging.
#pragma once

void Audio_DebugDraw();
void Audio_SyncDebug();
