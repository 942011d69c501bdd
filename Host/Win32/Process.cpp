// Linux answers for the process queries of the runner.
#include "Host/Win32/Process.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Turns Linux process state into the narrow-string answers a Windows-style caller expects.
// Arguments are joined once into this string, which later command-line queries return by pointer,
// so a pointer handed out earlier must not be kept across another Host_SetProcessArguments. The
// path queries keep no state: they build the answer in a local buffer and copy it out only when it
// fits whole.
std::string g_CommandLine;

bool IsBlank(unsigned char c)
{
    return c >= 1 && c <= 32;
}

void CopyOut(const std::string& text, char* out, size_t size)
{
    if (size == 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}
} // namespace

size_t Host_JoinCommandLine(int argc, const char* const* argv, char* out, size_t size)
{
    // The arguments game, my save and an empty one become game "my save" "", 17 bytes; a null
    // entry counts as empty.
    std::string line;
    for (int i = 0; i < argc; ++i)
    {
        std::string arg;
        bool quote = false;
        for (const char* p = argv[i] ? argv[i] : ""; *p; ++p)
        {
            if (*p == '"') continue;
            quote = quote || IsBlank(static_cast<unsigned char>(*p));
            arg += *p;
        }
        quote = quote || arg.empty();
        if (i > 0) line += ' ';
        if (quote) line += '"';
        line += arg;
        if (quote) line += '"';
    }
    CopyOut(line, out, size);
    return line.size();
}

void Host_SetProcessArguments(int argc, const char* const* argv)
{
    // A size of 0 only measures, so the null buffer is never written; the second pass gets one
    // byte more for the terminating zero.
    size_t needed = Host_JoinCommandLine(argc, argv, nullptr, 0);
    std::vector<char> buffer(needed + 1);
    Host_JoinCommandLine(argc, argv, buffer.data(), buffer.size());
    g_CommandLine.assign(buffer.data(), needed);
}

const char* GetCommandLineUtf8()
{
    return g_CommandLine.c_str();
}

bool GetModuleFileNameUtf8(char* out, size_t size)
{
    if (size == 0) return false;
    out[0] = 0;
    std::vector<char> buffer(4096);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no zero and cuts silently, so a completely filled buffer is treated as a cut
    // path.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size() || static_cast<size_t>(n) >= size) return false;
    std::memcpy(out, buffer.data(), static_cast<size_t>(n));
    out[n] = 0;
    return true;
}

bool GetFullPathNameUtf8(const char* path, char* out, size_t size)
{
    if (size == 0) return false;
    out[0] = 0;
    std::string full;
    if (path[0] != '/')
    {
        std::vector<char> cwd(4096);
        if (!getcwd(cwd.data(), cwd.size())) return false;
        full = cwd.data();
        full += '/';
    }
    full += path;

    // Fold "." and ".." and repeated separators, as the Windows call does.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size())
    {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..")
        {
            // At the root there is nothing to drop, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    // A trailing separator survives: "/a/./b/../c/" becomes "/a/c/". The root is handled first so
    // that it is not doubled.
    if (result.empty())
        result.assign(1, '/');
    else if (full.back() == '/')
        result += '/';
    // Refused here because CopyOut would shorten the path; out stays an empty string.
    if (result.size() >= size) return false;
    CopyOut(result, out, size);
    return true;
}

const char* GetEnvironmentVariableUtf8(const char* name)
{
    return name ? std::getenv(name) : nullptr;
}
