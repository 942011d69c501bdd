// Files delivered flat, with "@" standing for a folder separator in their names, are moved into the
// folders their names describe.
#pragma once

#include <string>

// Splits a flattened name into the relative path it stands for ("a@b@c" gives "a/b/c"). False when the
// name holds no "@" or a part that is not a plain folder or file name (empty, "." or "..", a drive or
// a separator).
bool Run_FlattenedNameToPath(const char* name, std::string& path);

// Restores every flattened file of the folder (the current directory at start-up). A file is moved only
// into folders that are real folders inside that folder and never over an existing entry; one that cannot
// be moved stays and is reported on the runner console. Returns the number of files moved.
int Run_RestoreFlattenedFiles(const char* folder);
