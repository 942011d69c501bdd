// The open-file and save-file dialogs behind get_open_filename and get_save_filename.
#pragma once

// Filters are written "description|patterns|description|patterns" (patterns separated by ";"). Any text
// may be null: no filter, an empty name, the current folder, the default title. The chosen path, in a
// buffer shared by both and overwritten by each call, or null when cancelled.
const char* FileDialog_Open(const char* filter, const char* defaultName, const char* folder, const char* title);
// A typed name without an extension gets the filter's first extension.
const char* FileDialog_Save(const char* filter, const char* defaultName, const char* folder, const char* title);
// Whether the last name came from a played-back recording rather than from the player: such a name is handed to
// the game, but a recording someone else made must not open the player's files to it.
bool FileDialog_AnsweredByRecording();
