// Modal messages to the player.
#pragma once

// Returns when the message has been acknowledged.
void ShowMessageBox(const char* text);
