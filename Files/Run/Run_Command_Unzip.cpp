// Extracting a zip archive into a folder: entry names are outside input, so each must name a plain relative
// path that stays inside the folder, and entries are streamed to their files under a size cap.
#include "Files/Run/Run_Command.h"

#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr size_t kPathLimit = 1023;
constexpr zip_uint64_t kChunk = 65536;

// The entry's name as a relative path of plain components joined by "/", or empty when the name is absolute,
// carries a drive or device colon, climbs with "..", or is empty. A backslash counts as a separator so that
// "a\..\..\b" is seen for what it is.
std::string SafeRelativeName(const char* name)
{
    std::string out;
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\') return {};
    std::string component;
    auto finish = [&]()
    {
        if (component.empty() || component == ".") return true;
        if (component == "..") return false;
        if (!out.empty()) out += '/';
        out += component;
        component.clear();
        return true;
    };
    for (const char* c = name; *c != '\0'; ++c)
    {
        if (*c == ':') return {};
        if (*c == '/' || *c == '\\')
        {
            if (!finish()) return {};
            component.clear();
        }
        else
        {
            component += *c;
        }
    }
    if (!finish()) return {};
    return out;
}

// True when no part of the path below the folder that already exists is a symbolic link, which could lead
// a write outside the folder.
bool NoLinksBelow(const fs::path& folder, const std::string& relative)
{
    fs::path at = folder;
    size_t start = 0;
    while (start <= relative.size())
    {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        at /= relative.substr(start, end - start);
        std::error_code error;
        fs::file_status status = fs::symlink_status(at, error);
        if (!error && fs::is_symlink(status)) return false;
        start = end + 1;
    }
    return true;
}

// A relative folder lies in the save area.
std::string DestinationFolder(const char* folder)
{
    std::string result = folder != nullptr ? folder : "";
    const char* save = Run_GetSaveDirectory();
    if ((result.empty() || result[0] != '/') && save != nullptr && save[0] != '\0')
    {
        std::string base = save;
        if (base.back() != '/') base += '/';
        result = base + result;
    }
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// Streams the open entry into the file, which is replaced only once the entry is written whole (a link or a
// second name of another file at the path is replaced, not written through); false when the entry cannot be
// read to its stated size or the file cannot be written, and then whatever the path held stays as it was.
bool StreamEntry(zip_file_t* entry, zip_uint64_t size, const std::string& path)
{
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    return Host_WriteFileAtomicFrom(
        path.c_str(),
        [entry, size](const HostPieceWriter& write)
        {
            static char buffer[kChunk];
            zip_uint64_t done = 0;
            while (done < size)
            {
                zip_uint64_t ask = size - done < kChunk ? size - done : kChunk;
                zip_int64_t got = zip_fread(entry, buffer, ask);
                if (got <= 0)
                {
                    RunnerConsole.Output("UNZIP: read underflow detected after %llu of %llu bytes\n",
                                         static_cast<unsigned long long>(done),
                                         static_cast<unsigned long long>(size));
                    return false;
                }
                if (!write(buffer, size_t(got))) return false;
                done += zip_uint64_t(got);
            }
            return true;
        });
}

void FillSlot(char** names, int32_t slots, int32_t slotSize, zip_uint64_t i, const std::string& text)
{
    if (names == nullptr || zip_uint64_t(slots) <= i || slotSize <= 0 || names[i] == nullptr) return;
    std::snprintf(names[i], size_t(slotSize), "%s", text.c_str());
}
} // namespace

int32_t Command_UnzipWithLimit(const char* archive, const char* folder, int32_t slots, int32_t slotSize, char** names,
                               int64_t entryLimit)
{
    int zipError = 0;
    // The archive opens through the file layer (a regular file, without waiting, and in the save area not through
    // a link); the library takes the handle.
    std::FILE* file =
        archive != nullptr ? Host_OpenRegularFile(archive, nullptr, LoadSave_IsInSaveArea(archive)) : nullptr;
    const int fd = file != nullptr ? dup(fileno(file)) : -1;
    if (file != nullptr) std::fclose(file);
    // The archive's own file, which the library goes on reading while entries are written.
    struct stat archiveFile = {};
    const bool knownFile = fd >= 0 && fstat(fd, &archiveFile) == 0;
    zip_t* zip = fd >= 0 ? zip_fdopen(fd, ZIP_RDONLY, &zipError) : nullptr;
    if (zip == nullptr && fd >= 0) close(fd);
    if (zip == nullptr)
    {
        RunnerConsole.Output("Unable to open %s for decompression", archive != nullptr ? archive : "");
        return 0;
    }
    const std::string destination = DestinationFolder(folder);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // What the entries may write in all: a small archive can state entries of many times its size, each within
    // the limit, and as many of them as it likes.
    const zip_uint64_t budget = entryLimit <= 0              ? 0
                                : entryLimit > INT64_MAX / 4 ? UINT64_MAX
                                                             : zip_uint64_t(entryLimit) * 4;
    zip_uint64_t extracted = 0;
    for (zip_int64_t i = 0; i < count; ++i)
    {
        const zip_uint64_t index = zip_uint64_t(i);
        const char* stored = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
        const std::string relative = SafeRelativeName(stored);
        const std::string path = destination + "/" + relative;
        if (relative.empty() || path.size() > kPathLimit || !NoLinksBelow(destination, relative))
        {
            RunnerConsole.Output("UNZIP: Skipping unsafe entry name %s\n", stored != nullptr ? stored : "");
            FillSlot(names, slots, slotSize, index, "");
            continue;
        }
        struct stat existing = {};
        if (knownFile && stat(path.c_str(), &existing) == 0 && existing.st_dev == archiveFile.st_dev &&
            existing.st_ino == archiveFile.st_ino)
        {
            RunnerConsole.Output("UNZIP: Skipping entry %s, which would overwrite the archive being read\n", stored);
            FillSlot(names, slots, slotSize, index, "");
            continue;
        }
        FillSlot(names, slots, slotSize, index, path);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size == 0) continue;
        size_t length = std::strlen(stored);
        if (length > 0 && (stored[length - 1] == '/' || stored[length - 1] == '\\')) continue;
        if (stat.size > zip_uint64_t(entryLimit))
        {
            RunnerConsole.Output("UNZIP: Skipping entry %s larger than %lld bytes\n", stored,
                                 static_cast<long long>(entryLimit));
            continue;
        }
        if (stat.size > budget - extracted)
        {
            RunnerConsole.Output("UNZIP: Skipping entry %s, which would take the archive past %llu bytes in all\n",
                                 stored, static_cast<unsigned long long>(budget));
            FillSlot(names, slots, slotSize, index, "");
            continue;
        }
        extracted += stat.size;
        zip_file_t* entry = zip_fopen_index(zip, index, 0);
        if (entry == nullptr)
        {
            RunnerConsole.Output("UNZIP: Failed to write compressed file entry :o");
            continue;
        }
        bool written = StreamEntry(entry, stat.size, path);
        zip_fclose(entry);
        if (!written)
        {
            RunnerConsole.Output("UNZIP: Failed to write compressed file entry :o");
            FillSlot(names, slots, slotSize, index, "");
        }
    }
    zip_close(zip);
    return count > INT32_MAX ? INT32_MAX : int32_t(count);
}

int32_t Command_Unzip(const char* archive, const char* folder, int32_t slots, int32_t slotSize, char** names)
{
    return Command_UnzipWithLimit(archive, folder, slots, slotSize, names, COMMAND_UNZIP_ENTRY_LIMIT);
}
