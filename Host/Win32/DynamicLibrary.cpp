#include "Host/Win32/DynamicLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <string>
#include <sys/stat.h>

namespace
{
thread_local uint32_t t_LastError = 0;

// Windows' code for a module that could not be found or loaded.
constexpr uint32_t kModNotFound = 126;
constexpr uint32_t kProcNotFound = 127;
// Windows' code for a file that is no loadable module.
constexpr uint32_t kBadFormat = 193;

// Whether the address lies in a loaded segment that holds code. A name the module exports for data (a
// variable, a constant table) is no function: a call through it would jump into the data.
bool InCode(const void* address)
{
    struct Search
    {
        uintptr_t address;
        bool code;
    } search{reinterpret_cast<uintptr_t>(address), false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data)
        {
            Search* s = static_cast<Search*>(data);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
            {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type != PT_LOAD || s->address < start || s->address - start >= segment.p_memsz) continue;
                s->code = (segment.p_flags & PF_X) != 0;
                return 1;
            }
            return 0;
        },
        &search);
    return search.code;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

HMODULE LoadLibraryA(const char* path)
{
    t_LastError = 0;
    if (path == nullptr || path[0] == 0)
    {
        t_LastError = kModNotFound;
        return nullptr;
    }
    std::string name = path;
    if (!Exists(name) && name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        name.replace(name.size() - 4, 4, ".so");
    // A path names a file that is opened as it stands: only a plain file, where the open of a FIFO would wait
    // for a writer for good. A bare name is left to the loader's search.
    struct stat info;
    if (name.find('/') != std::string::npos && stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        t_LastError = kBadFormat;
        return nullptr;
    }
    void* module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) t_LastError = kModNotFound;
    return module;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (module == nullptr || name == nullptr) return nullptr;
    void* entry = dlsym(module, name);
    // The lookup also searches the libraries the module depends on: a name that only one of those defines (the
    // C library's exit, say) is none of the module's exports.
    link_map* own = nullptr;
    link_map* holder = nullptr;
    Dl_info info;
    if (entry != nullptr && (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 ||
                             dladdr1(entry, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 ||
                             holder != own || !InCode(entry)))
        entry = nullptr;
    if (entry == nullptr) t_LastError = kProcNotFound;
    return entry;
}

bool FreeLibrary(HMODULE module)
{
    return module != nullptr && dlclose(module) == 0;
}

uint32_t GetLastError()
{
    return t_LastError;
}
