// Extension packages: the EXTN reader, preparation, the start and end functions, lookups and calls; and the
// external functions of shared libraries, called through libffi.
#include "Files/Extension/Extension.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Container.h"
#include "Files/Base/FrameServices.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Extension/Extension_Class.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runtime/Paths.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/DS_Map.h"
#include "Host/Win32/DynamicLibrary.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <dlfcn.h>
#include <ffi.h>
#include <sys/stat.h>

namespace
{
std::vector<CExtensionPackage*> s_Packages;
int32_t s_HighestId = 0;
// Ids come from the container and may be sparse or huge: they are keys, never sizes.
std::unordered_map<int32_t, int32_t> s_ExternalIndex; // per id: the external definition; none for -1
std::unordered_map<int32_t, int32_t> s_CallKind;      // per id: 2 a script-dispatch function; none for 0

constexpr const char* kToolPackage = "ZuvoWorks";

bool IsToolPackage(const CExtensionPackage* package)
{
    return package->GetInternalName() != nullptr && std::strcmp(package->GetInternalName(), kToolPackage) == 0;
}

// Every function name the code chunk resolves is asked of the packages first, built-ins' names included: the
// answers are kept by name, where each lookup walked every function of every package (10 ms a name over a
// million functions).
std::unordered_map<std::string, int32_t> s_FunctionIds;

// The answer of a walk in package order: a package's first function of a name answers for the package, and
// one whose id is negative, or too large to become a function id, passes the name on to the later packages.
// The tool's own package is passed over also before preparation drops it: the function chunk resolves its
// names while the container is read.
void IndexFunctions()
{
    s_FunctionIds.clear();
    for (CExtensionPackage* package : s_Packages)
    {
        if (package == nullptr || IsToolPackage(package)) continue;
        std::unordered_set<std::string_view> seen;
        for (int32_t j = 0; j < package->GetFileCount(); ++j)
            for (int32_t k = 0; k < package->GetFile(j)->GetFunctionCount(); ++k)
            {
                const CExtensionFunction* f = package->GetFile(j)->GetFunction(k);
                if (f->GetName() == nullptr || !seen.insert(f->GetName()).second) continue;
                if (f->GetId() >= 0 && f->GetId() <= INT32_MAX - FUNCTION_ID_EXTENSION_BASE)
                    s_FunctionIds.emplace(f->GetName(), f->GetId());
            }
    }
}

// What the reader may still read and make: records and texts are reached through offsets and may be shared, so
// one package or one long text named a hundred thousand times was read as many times over, and a small container
// asked for more memory than any machine has. The reader charges 4 bytes for each entry of its offset lists and
// the bytes of each text it copies; once a charge is refused the rest of the read is.
ContainerAllowance s_Allowance{0};
bool s_AllowanceSpent = false;

bool Spend(uint64_t amount)
{
    if (s_AllowanceSpent || !s_Allowance.Take(amount)) s_AllowanceSpent = true;
    return !s_AllowanceSpent;
}

// A text of a record, or null for an absent one; false once the reader's budget is spent. A text without its
// terminator is absent, and the bytes searched for it are charged as well.
bool TextAt(uint32_t offset, const char*& text)
{
    text = offset == 0 ? nullptr : Container_Text(offset);
    if (text != nullptr) return Spend(std::strlen(text) + 1);
    return offset == 0 || offset >= g_Container.size || Spend(g_Container.size - offset);
}

// A list {count, offsets} at an offset, checked to lie in the container; -1 when it does not, or when its
// slots are more than the reader's budget has left.
int32_t ListAt(const uint8_t* p, const uint8_t*& offsets)
{
    if (!Container_Holds(p, 4)) return -1;
    const uint32_t count = Container_ReadU32(p);
    if (count > INT32_MAX / 4 || !Container_Holds(p + 4, uint64_t(count) * 4)) return -1;
    if (!Spend(uint64_t(count) * 4)) return -1;
    offsets = p + 4;
    return int32_t(count);
}

bool ReadFunction(CExtensionFunction* f, uint32_t offset)
{
    const uint8_t* r = Container_At(offset, 24);
    const char* name = nullptr;
    const char* external = nullptr;
    if (r == nullptr || !TextAt(Container_ReadU32(r), name) || !TextAt(Container_ReadU32(r + 16), external))
        return false;
    f->SetName(name);
    f->SetId(Container_ReadI32(r + 4));
    f->SetConvention(Container_ReadI32(r + 8));
    f->SetReturnType(Container_ReadI32(r + 12));
    f->SetExternalName(external);
    const int32_t count = Container_ReadI32(r + 20);
    f->SetArgumentCount(count);
    // A negative count has no types after it: the function is kept, and its definition refuses the count.
    if (count > 0 && !Container_Holds(r + 24, uint64_t(count) * 4)) return false;
    for (int32_t l = 0; l < count && l < CExtensionFunction::MAX_ARGUMENT_TYPES; ++l)
        f->SetArgumentType(l, Container_ReadI32(r + 24 + 4 * l));
    return true;
}

bool ReadFile(CExtensionFile* file, uint32_t offset)
{
    const uint8_t* r = Container_At(offset, 16);
    const char* texts[3] = {};
    if (r == nullptr) return false;
    for (int32_t i = 0; i < 3; ++i)
        if (!TextAt(Container_ReadU32(r + 4 * i), texts[i])) return false;
    file->SetFileName(texts[0]);
    file->SetFinalName(texts[1]);
    file->SetInitName(texts[2]);
    file->SetKind(Container_ReadI32(r + 12));
    const uint8_t* offsets = nullptr;
    const int32_t n = ListAt(r + 16, offsets);
    if (n < 0) return false;
    file->SetFunctionCount(n);
    for (int32_t k = 0; k < n; ++k)
    {
        const uint32_t at = Container_ReadU32(offsets + 4 * k);
        if (at != 0 && !ReadFunction(file->GetFunction(k), at)) return false;
    }
    return true;
}

bool ReadPackage(CExtensionPackage* p, uint32_t offset)
{
    const uint8_t* r = Container_At(offset, 12);
    const char* texts[3] = {};
    if (r == nullptr) return false;
    for (int32_t i = 0; i < 3; ++i)
        if (!TextAt(Container_ReadU32(r + 4 * i), texts[i])) return false;
    p->SetInternalName(texts[0]);
    p->SetName(texts[1]);
    p->SetAuxiliary(texts[2]);
    const uint8_t* offsets = nullptr;
    const int32_t n = ListAt(r + 12, offsets);
    if (n < 0) return false;
    p->SetFileCount(n);
    for (int32_t j = 0; j < n; ++j)
    {
        const uint32_t at = Container_ReadU32(offsets + 4 * j);
        if (at != 0 && !ReadFile(p->GetFile(j), at)) return false;
    }
    return true;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == 0;
}

// How many files, in package and file order, the initialisation has passed: only those are finalised, so a
// game whose start failed before (or during) the initialisation finalises nothing it never initialised.
int32_t s_FilesInitialised = 0;

bool RunHooks(bool initialise)
{
    const int32_t limit = initialise ? INT32_MAX : s_FilesInitialised;
    s_FilesInitialised = 0;
    int32_t walked = 0;
    for (CExtensionPackage* package : s_Packages)
    {
        if (package == nullptr) continue;
        // The package's functions by name, the first in file and function order answering, made when a first
        // name is not a script: each file's search of the whole package cost the square of the file count.
        std::unordered_map<std::string_view, CExtensionFunction*> functions;
        bool indexed = false;
        auto find = [&](const char* name) -> CExtensionFunction*
        {
            if (!indexed)
            {
                for (int32_t f = 0; f < package->GetFileCount(); ++f)
                    for (int32_t k = 0; k < package->GetFile(f)->GetFunctionCount(); ++k)
                    {
                        CExtensionFunction* function = package->GetFile(f)->GetFunction(k);
                        if (function->GetName() != nullptr) functions.emplace(function->GetName(), function);
                    }
                indexed = true;
            }
            const auto found = functions.find(name);
            return found != functions.end() ? found->second : nullptr;
        };
        for (int32_t j = 0; j < package->GetFileCount(); ++j, ++walked)
        {
            if (walked >= limit) return true;
            CExtensionFile* file = package->GetFile(j);
            const char* name = initialise ? file->GetInitName() : file->GetFinalName();
            if (IsEmpty(name))
            {
                if (initialise) s_FilesInitialised = walked + 1;
                continue;
            }
            auto temporary = std::make_unique<CInstance>(0.0f, 0.0f, 0, 0, false);
            RValue scratch;
            RValue_SetUndefined(&scratch);
            // A script of the game with that name wins over an extension function of the package.
            const int32_t script = Script_Find(name);
            bool ok = true;
            char message[1024];
            if (script >= 0)
            {
                // A fatal error inside the script has ended the game: its run failed, though the script returned.
                const bool aborting = g_ErrorAborting;
                if (!Script_Execute(script, temporary.get(), temporary.get(), 0, &scratch, nullptr) ||
                    (!aborting && g_ErrorAborting))
                {
                    std::snprintf(message, sizeof message, "%s failed to run", name);
                    ok = false;
                }
            }
            else if (CExtensionFunction* function = find(name))
                Extension_CallFunction(function->GetId(), 0, nullptr, &scratch);
            else
            {
                std::snprintf(message, sizeof message,
                              initialise ? "Could not locate initialization function %s"
                                         : "Could not locate finalization function %s",
                              name);
                ok = false;
            }
            if (RValue_CanOwn(&scratch)) RValueRelease(&scratch);
            // What the code did to its self (a new depth, a change of object, an activation) must not reach
            // the frame's queues once the stand-in is gone.
            Run_ForgetQueued(temporary.get());
            temporary.reset();
            if (!ok)
            {
                Error_Show(message, true);
                return false;
            }
            if (initialise) s_FilesInitialised = walked + 1;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// External functions.

struct ExternalFunction
{
    std::string path;
    void* module = nullptr;
    std::string name;
    void* entry = nullptr;
    bool decorated = false;
    int32_t argumentCount = 0;
    int32_t argumentKinds[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    int32_t resultKind = 0;
};

std::vector<std::unique_ptr<ExternalFunction>> s_External;
// Per path, the module of the last definition made under it (null once freed): a definition finds a loaded
// library here, where it walked every definition made before it, and the preparation of a package of many
// functions cost the square of their count (40,000 of them took 7 s, a million over an hour).
std::unordered_map<std::string, void*> s_ModuleOfPath;
bool s_CallsSuppressed = false;

// The program's own folder with a trailing "/", resolved through links.
std::string ProgramFolder()
{
    const char* exe = Run_GetExePath();
    if (exe == nullptr || exe[0] == 0) return "";
    char* real = realpath(exe, nullptr);
    std::string path = real != nullptr ? real : exe;
    std::free(real);
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A folder's own path with a trailing "/", resolved through links; empty when it does not resolve.
std::string RealFolder(const std::string& folder)
{
    if (folder.empty()) return "";
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return "";
    std::string path = real;
    std::free(real);
    return path.back() == '/' ? path : path + "/";
}

// Libraries load only from the program's folder or the game file's folder: never from the writable save
// area, and never by a bare name that the system's search path would resolve. A Windows library name
// finds the shared object of the same name. The save area is left out also where it lies inside one of
// those folders, or holds the game file (a game run from its save area): what the game wrote or downloaded
// there is no library.
bool ResolveIn(const std::string& folder, const std::string& saveArea, std::string candidate, std::string& path)
{
    if (folder.empty()) return false;
    if (candidate[0] != '/') candidate = folder + candidate;
    char* real = realpath(candidate.c_str(), nullptr);
    if (real == nullptr) return false;
    path = real;
    std::free(real);
    if (!saveArea.empty() && path.compare(0, saveArea.size(), saveArea) == 0) return false;
    return path.compare(0, folder.size(), folder) == 0;
}

bool ResolveLibrary(const char* name, std::string& path)
{
    if (IsEmpty(name)) return false;
    std::string candidate = name;
    for (char& c : candidate)
        if (c == '\\') c = '/';
    std::string shared = candidate;
    if (shared.size() > 4 && shared.compare(shared.size() - 4, 4, ".dll") == 0) shared.replace(shared.size() - 4, 4, ".so");
    std::string gameFolder;
    if (g_pGameFile != nullptr)
    {
        const std::string game = g_pGameFile;
        const size_t slash = game.find_last_of('/');
        if (slash != std::string::npos)
            if (char* real = realpath(game.substr(0, slash + 1).c_str(), nullptr))
            {
                gameFolder = std::string(real) + "/";
                std::free(real);
            }
    }
    const std::string saveArea = RealFolder(Run_GetSaveDirectory());
    for (const std::string& folder : {ProgramFolder(), gameFolder})
        for (const std::string& n : {candidate, shared})
            if (ResolveIn(folder, saveArea, n, path)) return true;
    return false;
}

void Callback_PostMapEvent(int32_t map, int32_t event)
{
    Async_PostMapEvent(map, event);
}

// A library may test what an add answers: true when the key was added, false when it was there already or
// the map does not exist.
bool Callback_AddReal(int32_t map, const char* key, double value)
{
    return DsMap_AddRealUnchecked(map, key, value);
}

bool Callback_AddString(int32_t map, const char* key, const char* value)
{
    return DsMap_AddStringUnchecked(map, key, value);
}

using RegisterCallbacksFunction = void (*)(void*, void*, void*, void*);
} // namespace

int32_t Extension_FindFunction(const char* name)
{
    ZV_ASSERT(name != nullptr, "the function lookup has already refused a missing name");
    const auto found = s_FunctionIds.find(name);
    return found != s_FunctionIds.end() ? found->second : -1;
}

bool Extension_Load(uint8_t* data, uint32_t size, uint8_t* container)
{
    Extension_Free();
    const uint32_t count = size >= 4 ? Container_ReadU32(data) : 0;
    if (size < 4 || count > (size - 4) / 4)
    {
        Container_Error("the extension list does not fit in its chunk");
        return false;
    }
    s_Packages.assign(count, nullptr);
    s_Allowance = ContainerAllowance(g_Container.size);
    s_AllowanceSpent = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * size_t(i));
        if (offset == 0) continue;
        CExtensionPackage* package = new CExtensionPackage();
        s_Packages[i] = package;
        if (!Spend(4) || !ReadPackage(package, offset))
        {
            if (s_AllowanceSpent)
                Container_Error("the extension packages name more than their container holds (from package %u on)", i);
            else
                Container_Error("extension package %u lies outside the container", i);
            return false;
        }
    }
    IndexFunctions();
    return true;
}

bool Extension_Prepare()
{
    for (CExtensionPackage*& package : s_Packages)
    {
        if (package == nullptr) continue;
        if (IsToolPackage(package))
        {
            delete package;
            package = nullptr;
            continue;
        }
        for (int32_t j = 0; j < package->GetFileCount(); ++j)
        {
            CExtensionFile* file = package->GetFile(j);
            for (int32_t k = 0; k < file->GetConstantCount(); ++k)
                Constant_DefineFromText(file->GetConstant(k)->GetName(), file->GetConstant(k)->GetValue());
        }
    }
    s_HighestId = 0;
    for (CExtensionPackage* package : s_Packages)
        for (int32_t j = 0; package != nullptr && j < package->GetFileCount(); ++j)
            for (int32_t k = 0; k < package->GetFile(j)->GetFunctionCount(); ++k)
                if (package->GetFile(j)->GetFunction(k)->GetId() > s_HighestId)
                    s_HighestId = package->GetFile(j)->GetFunction(k)->GetId();
    s_ExternalIndex.clear();
    s_CallKind.clear();
    for (CExtensionPackage* package : s_Packages)
    {
        if (package == nullptr) continue;
        for (int32_t j = 0; j < package->GetFileCount(); ++j)
        {
            CExtensionFile* file = package->GetFile(j);
            for (int32_t k = 0; k < file->GetFunctionCount(); ++k)
            {
                CExtensionFunction* f = file->GetFunction(k);
                f->m_pOwner = package;
                const int32_t id = f->GetId();
                if (file->GetKind() == 1)
                {
                    int32_t kinds[EXTERNAL_MAX_ARGUMENTS + 1] = {};
                    const int32_t n = f->GetArgumentCount();
                    for (int32_t i = 0; i < n && i <= EXTERNAL_MAX_ARGUMENTS; ++i)
                        kinds[i] = f->GetArgumentType(i) == 1 ? 1 : 0;
                    const int32_t index =
                        External_Define(file->GetFileName(), f->GetExternalName(), f->GetConvention() == 12 ? 0 : 1,
                                        n, kinds, f->GetReturnType() == 1 ? 1 : 0);
                    if (id >= 0) s_ExternalIndex[id] = index;
                }
                else if (file->GetKind() == 4)
                {
                    f->ClearScriptText();
                    if (id >= 0) s_CallKind[id] = 2;
                }
            }
        }
    }
    return true;
}

bool Extension_Initialise()
{
    return RunHooks(true);
}

bool Extension_Finalise()
{
    return RunHooks(false);
}

void Extension_RegisterGameGates()
{
    GameGate_Register(GAME_GATE_START, Extension_Initialise);
    GameGate_Register(GAME_GATE_END, Extension_Finalise);
}

bool Extension_CallFunction(int32_t index, int32_t argumentCount, RValue* arguments, RValue* result)
{
    if (index < 0 || index > s_HighestId || Code_CallWithheld()) return false;
    const auto kind = s_CallKind.find(index);
    switch (kind != s_CallKind.end() ? kind->second : 0)
    {
    case 0:
    {
        const auto external = s_ExternalIndex.find(index);
        External_Call(external != s_ExternalIndex.end() ? external->second : -1, argumentCount, arguments, result);
        return true;
    }
    case 2:
        // A script-dispatch function has no body that this runner can run: report that nothing was called
        // rather than a success with nothing done.
        return false;
    default:
        return false;
    }
}

bool Extension_CallById(int32_t id, int32_t argumentCount, RValue* arguments, RValue* result)
{
    return Extension_CallFunction(id - FUNCTION_ID_EXTENSION_BASE, argumentCount, arguments, result);
}

void Extension_Free()
{
    for (CExtensionPackage* package : s_Packages)
        delete package;
    s_Packages.clear();
    s_FunctionIds.clear();
    s_FilesInitialised = 0;
    s_HighestId = 0;
    s_ExternalIndex.clear();
    s_CallKind.clear();
    // The functions the packages and external_define declared go with the game.
    External_FreeAll();
}

int32_t Extension_PackageCount()
{
    return static_cast<int32_t>(s_Packages.size());
}

CExtensionPackage* Extension_GetPackage(int32_t index)
{
    return index >= 0 && size_t(index) < s_Packages.size() ? s_Packages[size_t(index)] : nullptr;
}

int32_t External_Define(const char* library, const char* function, int32_t conventionHint, int32_t argumentCount,
                        const int32_t* argumentKinds, int32_t resultKind)
{
    (void)conventionHint;
    if (argumentCount < 0 || argumentCount > EXTERNAL_MAX_ARGUMENTS || IsEmpty(function)) return -1;
    for (int32_t i = 0; i < argumentCount; ++i)
        if (argumentCount > 4 && argumentKinds[i] != 0) return -1;
    std::string path;
    if (!ResolveLibrary(library, path))
    {
        // A library that does not load, as one that cannot be found: Windows' code for a missing module.
        RunnerConsole.Output("LoadLibraryA failed with error code %d\n", 126);
        RunnerConsole.Output("External library %s refused: libraries load only from the program's folder\n",
                             library != nullptr ? library : "");
        return -1;
    }
    const auto known = s_ModuleOfPath.find(path);
    void* module = known != s_ModuleOfPath.end() ? known->second : nullptr;
    if (module == nullptr)
    {
        // Only a plain file is opened: the loader's open of a FIFO planted under the name would wait for a
        // writer for good, and a device could be anything.
        struct stat status;
        if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        {
            RunnerConsole.Output("LoadLibraryA failed with error code %d\n", 193);
            RunnerConsole.Output("%s is not a library file\n", path.c_str());
            return -1;
        }
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
        {
            RunnerConsole.Output("LoadLibraryA failed with error code %d\n", 126);
            const char* why = dlerror();
            if (why != nullptr) RunnerConsole.Output("%s\n", why);
            return -1;
        }
    }
    void* entry = GetProcAddress(module, function);
    bool decorated = false;
    if (entry == nullptr)
    {
        int32_t bytes = 0;
        for (int32_t i = 0; i < argumentCount; ++i)
            bytes += argumentKinds[i] == 1 ? 4 : 8;
        std::string name = "_";
        name.append(function).append("@").append(std::to_string(bytes));
        entry = GetProcAddress(module, name.c_str());
        decorated = true;
    }
    if (entry == nullptr) return -1;
    auto record = std::make_unique<ExternalFunction>();
    record->path = path;
    record->module = module;
    record->name = function;
    record->entry = entry;
    record->decorated = decorated;
    record->argumentCount = argumentCount;
    for (int32_t i = 0; i < argumentCount; ++i)
        record->argumentKinds[i] = argumentKinds[i] == 1 ? 1 : 0;
    record->resultKind = resultKind == 1 ? 1 : 0;
    s_ModuleOfPath[path] = module;
    s_External.push_back(std::move(record));
    if (std::strstr(function, "RegisterCallbacks") != nullptr)
        reinterpret_cast<RegisterCallbacksFunction>(entry)(reinterpret_cast<void*>(&Callback_PostMapEvent),
                                                           reinterpret_cast<void*>(&CreateDsMapFromPairs),
                                                           reinterpret_cast<void*>(&Callback_AddReal),
                                                           reinterpret_cast<void*>(&Callback_AddString));
    return static_cast<int32_t>(s_External.size()) - 1;
}

void External_Call(int32_t index, int32_t argumentCount, const RValue* arguments, RValue* result)
{
    RValue_Free(result);
    result->kind = VALUE_REAL;
    result->val = 0.0;
    if (index < 0 || size_t(index) >= s_External.size()) return;
    const ExternalFunction* f = s_External[size_t(index)].get();
    if (argumentCount != f->argumentCount || f->module == nullptr) return;
    double reals[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    const char* texts[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    ffi_type* types[EXTERNAL_MAX_ARGUMENTS + 1];
    void* values[EXTERNAL_MAX_ARGUMENTS + 1];
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        const RValue& a = arguments[i];
        const uint32_t kind = a.Kind();
        // An integer passes its value (bytecode gives a whole-number literal as one); any other kind its bits.
        if (kind == VALUE_INT32)
            reals[i] = double(a.v32);
        else if (kind == VALUE_INT64)
            reals[i] = double(a.v64);
        else
            std::memcpy(&reals[i], &a.val, sizeof(double));
        texts[i] = kind == VALUE_STRING ? RValueStringPtr(&a) : kind == VALUE_PTR ? static_cast<const char*>(a.ptr) : nullptr;
        // With more than four arguments every one goes as a real.
        const bool text = argumentCount <= 4 && f->argumentKinds[i] == 1;
        types[i] = text ? &ffi_type_pointer : &ffi_type_double;
        values[i] = text ? static_cast<void*>(&texts[i]) : static_cast<void*>(&reals[i]);
    }
    // "-ext" on the command line stops every call, from the built-ins and from extension packages alike.
    if (s_CallsSuppressed || g_NoExternalCalls) return;
    ffi_cif cif;
    ffi_type* resultType = f->resultKind == 1 ? &ffi_type_pointer : &ffi_type_double;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(argumentCount), resultType, types) != FFI_OK) return;
    if (f->resultKind == 1)
    {
        const char* text = nullptr;
        ffi_call(&cif, FFI_FN(f->entry), &text, values);
        if (text != nullptr)
            ZVSetString(result, text);
        else
        {
            result->kind = VALUE_STRING;
            result->pRefString = nullptr;
        }
        return;
    }
    double real = 0.0;
    ffi_call(&cif, FFI_FN(f->entry), &real, values);
    result->val = real;
}

void External_Free(const char* path)
{
    if (path == nullptr) return;
    std::string resolved = path;
    ResolveLibrary(path, resolved);
    bool freed = false;
    for (const auto& f : s_External)
    {
        if (f->module == nullptr || (f->path != path && f->path != resolved)) continue;
        if (!freed) dlclose(f->module);
        freed = true;
        f->module = nullptr;
        s_ModuleOfPath[f->path] = nullptr;
    }
}

void External_FreeAll()
{
    s_External.clear();
    s_ModuleOfPath.clear();
}

int32_t External_Count()
{
    return static_cast<int32_t>(s_External.size());
}

void External_SetCallsSuppressed(bool suppressed)
{
    s_CallsSuppressed = suppressed;
}
