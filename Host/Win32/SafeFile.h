// File operations of the save area that must not be led astray by symbolic links, whole-file reads and
// atomic writes, folder trees, the temporary folder and started programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Reads a whole regular file. With noFollow a symbolic link as the last component is refused. Anything that
// is not a regular file (a folder, a named pipe, a device) is refused without waiting; notRegular, when
// given, is set then.
bool Host_ReadWholeFile(const char* path, bool noFollow, std::vector<uint8_t>& out, bool* notRegular = nullptr);
// True when the path opens for reading as a regular file; refuses the rest as Host_ReadWholeFile does.
bool Host_CanOpenFile(const char* path, bool noFollow, bool* notRegular = nullptr);
// A regular file opened for binary reading, or null; refuses the rest as Host_ReadWholeFile does.
std::FILE* Host_OpenRegularFile(const char* path, bool* notRegular = nullptr, bool noFollow = false);
// A regular file opened for binary writing, or null: created with the usual permissions when absent, emptied
// (or, with append, written at its end) when present. The open never waits: a named pipe, a device or a folder
// is refused (notRegular is set then, errno EINVAL) and left as it was; with noFollow a symbolic link as the
// last component is refused (errno ELOOP). On failure errno tells why.
std::FILE* Host_CreateRegularFile(const char* path, bool noFollow, bool append = false, bool* notRegular = nullptr);
// Writes the bytes to a temporary file beside the path and renames it over the path, so that a reader
// never sees half a file and a link at the path is replaced, not followed. A replaced file keeps its mode;
// one without its owner's write permission is refused (errno EROFS). On failure errno tells why and the
// path is untouched.
bool Host_WriteFileAtomic(const char* path, const void* bytes, size_t count);
// The same for bytes made piece by piece: the source is called once with the writer of the pieces, which
// answers false when a piece could not be written. The path is replaced only when the source answers true
// and every piece was written; otherwise it is untouched.
using HostPieceWriter = std::function<bool(const void* bytes, size_t count)>;
bool Host_WriteFileAtomicFrom(const char* path, const std::function<bool(const HostPieceWriter& write)>& source);
// Removes the temporary files that Host_WriteFileAtomic is writing at this moment; safe in a signal handler, for
// an exit that does not wait for the writes to end.
void Host_RemoveFilesBeingWritten();
// Removes, in the folder and the folders below it, the temporary files that Host_WriteFileAtomic left behind
// when the process was killed while writing: regular files of ours named "NAME.XXXXXX" (six letters or
// digits, not all small letters) that still have the temporary's mode, no permission bits at all (a finished
// file gets its own mode, however restrictive, before it is renamed into place), and were last written more
// than a minute ago (a younger one may be another process's write in progress). Links are neither followed
// nor removed. Returns how many were removed.
int32_t Host_RemoveStaleTemporaries(const char* folder);
// Removes a file (or a link itself); false when nothing was removed.
bool Host_DeleteFile(const char* path);
// Renames a file; false (errno EEXIST) when the new name is taken: the file there is never replaced.
bool Host_RenameFile(const char* from, const char* to);
// The canonical path of an existing entry, links resolved.
bool Host_RealPath(const char* path, std::string& out);
// True when no link among the folders of the path below root leads out of root: the deepest of them that
// exists resolves inside root's real folder. The last component is not looked at (a writer replaces a link
// there, a reader refuses one). True as well when root itself does not exist yet or the path is not below it.
bool Host_FoldersStayWithin(const char* path, const char* root);
bool Host_IsDirectory(const char* path);
// An existing entry that is neither a folder nor a device.
bool Host_IsRegularFile(const char* path);
// Windows-style attribute bits of an entry: read-only 1, hidden 2, folder 16, archive 32; -1 when absent.
int32_t Host_FileAttributes(const char* path);
// Deletes a folder and everything below it without following any link inside it.
bool Host_DeleteTree(const char* path);
// A new private folder (mode 0700) below base whose name starts with prefix.
bool Host_MakeTempDirectory(const char* base, const char* prefix, std::string& out);
// Names in a folder matching a pattern of "*" and "?" ("?" is one UTF-8 character), which match a leading dot too
// ("." and ".." among them), a final ".*" taking names without an extension as well; isFolder tells each entry's
// kind.
struct HostDirEntry
{
    std::string name;
    bool isFolder;
    int32_t attributes;
};
std::vector<HostDirEntry> Host_ListMatching(const char* folder, const char* pattern);
// Starts a program with its arguments split on blanks (no shell is involved) in a folder; with wait set,
// waits for it, calling pump every 50 ms. False when it could not be started.
bool Host_SpawnProcess(const char* program, const char* arguments, const char* folder, bool wait,
                       void (*pump)());
// Opens a file or address with the desktop's opener, the target as one argument that is never taken for an option.
bool Host_OpenWithDesktop(const char* target, const char* folder);
// Programs started without waiting that are still running; those that have ended are collected first
// (as every later start does).
int32_t Host_UnwaitedChildren();
