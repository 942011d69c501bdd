// Restoring "@"-flattened files into their folders, refusing every name that would leave the folder.
#include "Win32/FlattenedFiles.h"

#include "Host/Win32/FileSystem.h"
#include "Platform/Console.h"

#include <cstring>
#include <vector>

namespace
{
// Turns names such as "a@b@c" into relative paths and moves the files there. A name is split at
// each "@" and every part is checked before a path is built; the restore loop then makes the
// folders from the outermost inward and moves the file last. A file that fails at one of these
// steps is reported and skipped, and the loop goes on with the next.
bool IsPlainPart(const std::string& part)
{
    if (part.empty() || part == "." || part == "..") return false;
    // Separators of either host, and a drive or stream part.
    return part.find_first_of("/\\:") == std::string::npos;
}
} // namespace

bool Run_FlattenedNameToPath(const char* name, std::string& path)
{
    // Cleared first and filled only after all parts pass, so a false answer leaves the path empty.
    path.clear();
    if (name == nullptr || std::strchr(name, '@') == nullptr) return false;
    std::string text = name;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        size_t at = text.find('@', start);
        // An "@" at either end yields an empty part: "a@" splits into "a" and "", which the check
        // below refuses.
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    for (const std::string& part : parts)
        if (!IsPlainPart(part)) return false;
    for (size_t i = 0; i < parts.size(); ++i)
        path += (i ? "/" : "") + parts[i];
    return true;
}

int Run_RestoreFlattenedFiles(const char* folder)
{
    std::string base = folder;
    // An empty folder gets no slash, since "/" would turn the relative names into paths from the
    // root.
    if (!base.empty() && base.back() != '/') base += '/';
    int moved = 0;
    for (const std::string& name : Host_ListPlainFiles(folder))
    {
        if (name.find('@') == std::string::npos) continue;
        std::string relative;
        if (!Run_FlattenedNameToPath(name.c_str(), relative))
        {
            RunnerConsole.Output("Flattened file %s not restored: its name is not a plain relative path\n",
                                 name.c_str());
            continue;
        }
        // Each folder on the way must be a real folder (not a link that could lead elsewhere).
        bool ok = true;
        // For "a/b/c" this asks for "a" and then "a/b"; the part after the last slash is the file
        // itself.
        for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        {
            if (!CreateDirectoryUtf8((base + relative.substr(0, slash)).c_str()))
            {
                ok = false;
                break;
            }
        }
        // Testing ok first means no move is tried after a folder failed.
        if (!ok || !MoveFileNoReplaceUtf8((base + name).c_str(), (base + relative).c_str()))
        {
            RunnerConsole.Output("Flattened file %s not restored: %s cannot be made or already exists\n", name.c_str(),
                                 relative.c_str());
            continue;
        }
        ++moved;
    }
    return moved;
}
