// External library calls: declarations of functions in shared objects beside the game, typed calls through
// libffi, and the 21 built-ins that declare, call and free them. Libraries load only from the game's own
// folder: the save area holds files the game or a download wrote, and code must not come from there.
#include "Files/Code/Code_Function.h"
#include "Files/Code/RValue_Convert.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Run/Run_Services.h"
#include "Host/Win32/DynamicLibrary.h"
#include "Platform/Console.h"
#include "Win32/Paths.h"
#include "Win32/RunConfig.h"
#include "Win32/RuntimeErrorReporting.h"

#include <ffi.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

void Function_External_Register();
int32_t External_Define(const char* dll, const char* name, int32_t callType, int32_t count, const int32_t* kinds,
                        bool resultString);
void External_Call(int32_t id, int32_t count, RValue* values, RValue* result);
void External_Free(const char* dll);

namespace
{
constexpr int32_t kMaxArguments = 16;

struct ExternalDefinition
{
    std::string path;
    HMODULE module = nullptr;
    std::string name;
    void* entry = nullptr;
    bool standardCall = false;
    int32_t count = 0;
    bool stringArgument[kMaxArguments] = {};
    bool resultString = false;
};

std::vector<ExternalDefinition> g_Definitions;

void SetReal(RValue* result, double value)
{
    result->val = value;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

// The library's path inside the game's folder, or empty when the name would lead outside it.
std::string ResolveInGameFolder(const char* dll)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::string name = dll;
    for (char& c : name)
        if (c == '\\') c = '/';
    // Without a game file the game's folder is the working folder, as for the game's other files.
    const std::string game = Run_GetGameDirectory();
    const fs::path folder = fs::weakly_canonical(game.empty() ? fs::current_path(error) : fs::absolute(game, error), error);
    if (error || fs::path(name).is_absolute()) return "";
    const fs::path path = fs::weakly_canonical(folder / name, error);
    if (error) return "";
    std::string base = folder.string();
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string inside = base + "/";
    const std::string resolved = path.string();
    if (resolved.compare(0, inside.size(), inside) != 0) return "";
    return resolved;
}

// The four runner services handed to a library's RegisterCallbacks: event posting and map building.
void PostMapEvent(int32_t map, int32_t event)
{
    Async_PostMapEvent(map, event);
}
int32_t CreateMap()
{
    return DsMap_Create();
}
void AddMapReal(int32_t map, const char* key, double value)
{
    DsMap_AddReal(map, key, value);
}
void AddMapString(int32_t map, const char* key, const char* value)
{
    DsMap_AddString(map, key, value);
}
} // namespace

int32_t External_Define(const char* dll, const char* name, int32_t, int32_t count, const int32_t* kinds,
                        bool resultString)
{
    if (dll == nullptr || name == nullptr || count < 0 || count > kMaxArguments) return -1;
    for (int32_t i = 0; i < count && count > 4; ++i)
        if (kinds[i] == 1) return -1;
    const std::string path = ResolveInGameFolder(dll);
    if (path.empty())
    {
        DebugConsole.Output("External library %s is not in the game's folder\n", dll);
        return -1;
    }
    HMODULE module = nullptr;
    for (const ExternalDefinition& d : g_Definitions)
        if (d.path == path && d.module != nullptr) module = d.module;
    if (module == nullptr)
    {
        module = LoadLibraryA(path.c_str());
        if (module == nullptr)
        {
            DebugConsole.Output("LoadLibraryA failed with error code %d\n", int(GetLastError()));
            return -1;
        }
    }
    ExternalDefinition definition;
    definition.entry = GetProcAddress(module, name);
    if (definition.entry == nullptr)
    {
        int32_t bytes = 0;
        for (int32_t i = 0; i < count; ++i)
            bytes += kinds[i] == 1 ? 4 : 8;
        char decorated[320];
        std::snprintf(decorated, sizeof decorated, "_%s@%d", name, bytes);
        definition.entry = GetProcAddress(module, decorated);
        definition.standardCall = definition.entry != nullptr;
    }
    if (definition.entry == nullptr) return -1;
    definition.path = path;
    definition.module = module;
    definition.name = name;
    definition.count = count;
    for (int32_t i = 0; i < count; ++i)
        definition.stringArgument[i] = kinds[i] == 1;
    definition.resultString = resultString;
    g_Definitions.push_back(definition);
    if (std::strstr(name, "RegisterCallbacks") != nullptr)
    {
        using Register = void (*)(void*, void*, void*, void*);
        reinterpret_cast<Register>(definition.entry)(reinterpret_cast<void*>(PostMapEvent),
                                                     reinterpret_cast<void*>(CreateMap),
                                                     reinterpret_cast<void*>(AddMapReal),
                                                     reinterpret_cast<void*>(AddMapString));
    }
    return int32_t(g_Definitions.size() - 1);
}

void External_Call(int32_t id, int32_t count, RValue* values, RValue* result)
{
    SetReal(result, 0.0);
    if (g_NoExternalCalls || id < 0 || id >= int32_t(g_Definitions.size())) return;
    const ExternalDefinition& d = g_Definitions[size_t(id)];
    if (d.module == nullptr || d.entry == nullptr || count != d.count) return;
    ffi_type* types[kMaxArguments];
    void* pointers[kMaxArguments];
    double reals[kMaxArguments];
    const void* addresses[kMaxArguments];
    for (int32_t i = 0; i < count; ++i)
    {
        const RValue* v = &values[i];
        if (d.stringArgument[i])
        {
            types[i] = &ffi_type_pointer;
            if (v->Kind() == VALUE_PTR)
                addresses[i] = v->ptr;
            else
            {
                const char* text = RValueStringPtr(v);
                addresses[i] = text != nullptr ? text : "";
            }
            pointers[i] = &addresses[i];
        }
        else
        {
            types[i] = &ffi_type_double;
            reals[i] = v->Kind() == VALUE_PTR ? double(reinterpret_cast<uintptr_t>(v->ptr)) : RValue_ToReal(v);
            pointers[i] = &reals[i];
        }
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(count), d.resultString ? &ffi_type_pointer : &ffi_type_double,
                     types) != FFI_OK)
        return;
    if (d.resultString)
    {
        const char* text = nullptr;
        ffi_call(&cif, FFI_FN(d.entry), &text, pointers);
        ZVSetString(result, text != nullptr ? text : "");
    }
    else
    {
        double real = 0.0;
        ffi_call(&cif, FFI_FN(d.entry), &real, pointers);
        SetReal(result, real);
    }
}

void External_Free(const char* dll)
{
    if (dll == nullptr) return;
    HMODULE freed = nullptr;
    for (ExternalDefinition& d : g_Definitions)
    {
        if (d.path != dll || d.module == nullptr) continue;
        if (d.module != freed)
        {
            FreeLibrary(d.module);
            freed = d.module;
        }
        d.module = nullptr;
    }
}

namespace
{
void Define(RValue* result, const char* dll, const char* name, int32_t count, const int32_t* kinds, int32_t resultKind)
{
    const int32_t id = External_Define(dll, name, 0, count, kinds, resultKind == 1);
    SetReal(result, id);
    if (id < 0) Error_ShowAction("Error defining an external function.", false);
}

void F_ExternalDefine(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 5 || argc != ZVGetInt32(args, 4) + 5)
    {
        Error_ShowAction("Wrong number of arguments to external_define()", false);
        return;
    }
    const char* dll = ZVGetString(args, 0);
    const char* name = ZVGetString(args, 1);
    const int32_t callType = ZVGetInt32(args, 2);
    const int32_t resultKind = ZVGetInt32(args, 3);
    const int32_t count = ZVGetInt32(args, 4);
    if (count > kMaxArguments)
    {
        Error_ShowAction("DLL functions can have at most 16 arguments", false);
        return;
    }
    int32_t kinds[kMaxArguments] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        kinds[i] = ZVGetInt32(args, 5 + i) == 1 ? 1 : 0;
        if (count > 4 && kinds[i] != 0)
        {
            Error_ShowAction("DLL functions with more than 4 arguments cannot have string arguments", false);
            return;
        }
    }
    const int32_t id = External_Define(dll, name, callType, count, kinds, resultKind == 1);
    SetReal(result, id);
    if (id < 0) Error_ShowAction("Error defining an external function.", false);
}

// external_define0 to external_define4: the kinds, then the result kind.
template <int32_t N> void F_ExternalDefineN(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t kinds[4] = {};
    auto integer = [&](int32_t i) {
        if (N == 4) return int32_t(std::nearbyint(ZVGetReal(args, i)));
        return ZVGetInt32(args, i);
    };
    for (int32_t i = 0; i < N; ++i)
        kinds[i] = integer(2 + i);
    Define(result, ZVGetString(args, 0), ZVGetString(args, 1), N, kinds, integer(2 + N));
}

// external_define5 to external_define8: reals only, then the result kind.
template <int32_t N> void F_ExternalDefineReals(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t kinds[8] = {};
    Define(result, ZVGetString(args, 0), ZVGetString(args, 1), N, kinds, ZVGetInt32(args, 2));
}

void F_ExternalCall(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetReal(result, 0.0);
    if (argc < 1 || argc - 1 > kMaxArguments) return;
    const double id = std::nearbyint(ZVGetReal(args, 0));
    if (!(id >= 0 && id < 2147483647.0)) return;
    External_Call(int32_t(id), argc - 1, args + 1, result);
}

template <int32_t N> void F_ExternalCallN(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    External_Call(ZVGetInt32(args, 0), N, args + 1, result);
}

void F_ExternalFree(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* dll = ZVGetString(args, 0);
    if (dll != nullptr) External_Free(dll);
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

const Registration kFunctions[] = {
    {"external_define", F_ExternalDefine, -1},
    {"external_define0", F_ExternalDefineN<0>, 3},
    {"external_define1", F_ExternalDefineN<1>, 4},
    {"external_define2", F_ExternalDefineN<2>, 5},
    {"external_define3", F_ExternalDefineN<3>, 6},
    {"external_define4", F_ExternalDefineN<4>, 7},
    {"external_define5", F_ExternalDefineReals<5>, 3},
    {"external_define6", F_ExternalDefineReals<6>, 3},
    {"external_define7", F_ExternalDefineReals<7>, 3},
    {"external_define8", F_ExternalDefineReals<8>, 3},
    {"external_call", F_ExternalCall, -1},
    {"external_call0", F_ExternalCallN<0>, 1},
    {"external_call1", F_ExternalCallN<1>, 2},
    {"external_call2", F_ExternalCallN<2>, 3},
    {"external_call3", F_ExternalCallN<3>, 4},
    {"external_call4", F_ExternalCallN<4>, 5},
    {"external_call5", F_ExternalCallN<5>, 6},
    {"external_call6", F_ExternalCallN<6>, 7},
    {"external_call7", F_ExternalCallN<7>, 8},
    {"external_call8", F_ExternalCallN<8>, 9},
    {"external_free", F_ExternalFree, 1},
};
static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == 21, "the external group has 21 built-ins");
} // namespace

void Function_External_Register()
{
    if (g_NoExternalCalls) return;
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}
