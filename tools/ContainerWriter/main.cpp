// skarnhold-pack: writes a game-data container from a JSON description.
//   skarnhold-pack <description.json> <container> [folder ...]
// Files named in the description are found relative to the description's folder; included chunk files
// also in the further folders, in the order given.
#include "tools/ContainerWriter/ContainerWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.good())
    {
        std::fprintf(stderr, "skarnhold-pack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
