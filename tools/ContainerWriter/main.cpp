// skarnhold-pack: writes a game-data container from a JSON description.
//   skarnhold-pack <description.json> <container> [folder ...]
// Files named in the description are found relative to the description's folder; included chunk files
// also in the further folders, in the order given.
#include "tools/ContainerWriter/ContainerWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Writes the whole container and closes it, checking each step: a full disk often shows only when the
// buffered bytes are flushed at close. A failed write leaves no partial container behind; a path that is
// not a regular file (a device) is never removed.
bool WriteContainer(const char* path, const std::vector<uint8_t>& bytes)
{
    struct stat before;
    const bool existed = stat(path, &before) == 0;
    const bool removable = !existed || S_ISREG(before.st_mode);
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
    {
        std::fprintf(stderr, "skarnhold-pack: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int error = ok ? 0 : errno;
    if (std::fflush(out) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (std::fclose(out) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (ok) return true;
    std::fprintf(stderr, "skarnhold-pack: cannot write %s: %s\n", path, std::strerror(error));
    if (removable) std::remove(path);
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: skarnhold-pack <description.json> <container> [folder ...]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "skarnhold-pack: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string folder = argv[1];
    size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);

    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<std::string> folders{folder};
    for (int i = 3; i < argc; ++i)
        folders.emplace_back(argv[i]);
    if (!Pack::WriteFromJson(text.str(), folders, bytes, error))
    {
        std::fprintf(stderr, "skarnhold-pack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return WriteContainer(argv[2], bytes) ? 0 : 1;
}
