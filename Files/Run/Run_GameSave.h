// Game save and load: snapshots of the running game written at once, loads applied at the next frame.
#pragma once

// Applies the queued load, if any; called by the frame before its stages. Answers whether it applied.
bool LoadGame_Apply();
