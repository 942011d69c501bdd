// The 21 built-ins that declare, call and free functions in shared objects beside the game; the
// definitions, library loading and typed calls are the extension module's.
#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Extension/Extension.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/TextArgument.h"
#include "Files/Runtime/Paths.h"
#include "Host/Win32/DynamicLibrary.h"
#include "Platform/Console.h"

#include <cmath>

void Function_External_Register();

namespace
{
constexpr int32_t kMaxArguments = EXTERNAL_MAX_ARGUMENTS;

// A count or kind given as a number that is no whole number of 32 bits (NaN, an infinity, one beyond the range, a
// 64-bit integer past 32 bits) is -1: no count the arguments can match, and a kind that is neither 0 nor 1.
int32_t WholeNumber(RValue* args, int32_t i)
{
    return ZVGetIndex(args, i);
}

// The same for a number rounded to the nearest integer.
int32_t NearestWholeNumber(RValue* args, int32_t i)
{
    const double rounded = std::nearbyint(ZVGetReal(args, i));
    return Real_FitsInt32(rounded) ? int32_t(rounded) : -1;
}

void Define(RValue* result, const char* dll, const char* name, int32_t count, const int32_t* kinds, int32_t resultKind)
{
    const int32_t id = External_Define(dll, name, 0, count, kinds, resultKind == 1 ? 1 : 0);
    ZVSetReal(result, id);
    if (id < 0) Error_ShowAction("Error defining an external function.", false);
}

// The game's variables reach a built-in as bare copies, and a number's conversion (a script object's valueOf)
// may free the text a variable held: the library and function names are taken before any number is converted.
void F_ExternalDefine(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const TextArgument dllText(args, argc, 0), nameText(args, argc, 1);
    // The count is converted once: the number checked against the arguments given is the one whose kinds are read.
    const int32_t count = argc < 5 ? 0 : WholeNumber(args, 4);
    if (argc < 5 || int64_t(argc) != int64_t(count) + 5)
    {
        Error_ShowAction("Wrong number of arguments to external_define()", false);
        return;
    }
    const char* dll = dllText.Get();
    const char* name = nameText.Get();
    const int32_t callType = ZVGetInt32(args, 2);
    const int32_t resultKind = WholeNumber(args, 3);
    if (count > kMaxArguments)
    {
        Error_ShowAction("DLL functions can have at most 16 arguments", false);
        return;
    }
    int32_t kinds[kMaxArguments] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        // A long declaration takes kind 0 alone; only after that check does any kind but 1 count as real.
        const int32_t kind = WholeNumber(args, 5 + i);
        kinds[i] = kind == 1 ? 1 : 0;
        if (count > 4 && kind != 0)
        {
            Error_ShowAction("DLL functions with more than 4 arguments cannot have string arguments", false);
            return;
        }
    }
    const int32_t id = External_Define(dll, name, callType, count, kinds, resultKind == 1 ? 1 : 0);
    ZVSetReal(result, id);
    if (id < 0) Error_ShowAction("Error defining an external function.", false);
}

// A fixed form called with fewer arguments than it reads declares nothing: what lies past the arguments given
// is no argument of the call.
bool DefineArgumentsGiven(int32_t argc, int32_t needed)
{
    if (argc >= needed) return true;
    Error_ShowAction("Wrong number of arguments to external_define()", false);
    return false;
}

// external_define0 to external_define4: the kinds, then the result kind.
template <int32_t N> void F_ExternalDefineN(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!DefineArgumentsGiven(argc, N + 3)) return;
    const TextArgument dll(args, argc, 0), name(args, argc, 1);
    int32_t kinds[4] = {};
    auto integer = [&](int32_t i) { return N == 4 ? NearestWholeNumber(args, i) : WholeNumber(args, i); };
    for (int32_t i = 0; i < N; ++i)
        kinds[i] = integer(2 + i);
    const int32_t resultKind = integer(2 + N);
    Define(result, dll.Get(), name.Get(), N, kinds, resultKind);
}

// external_define5 to external_define8: reals only, then the result kind.
template <int32_t N> void F_ExternalDefineReals(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!DefineArgumentsGiven(argc, 3)) return;
    const TextArgument dll(args, argc, 0), name(args, argc, 1);
    const int32_t kinds[8] = {};
    const int32_t resultKind = WholeNumber(args, 2);
    Define(result, dll.Get(), name.Get(), N, kinds, resultKind);
}

// The texts passed on are held while the id is converted: a script object's valueOf may free a variable whose
// text is one of them, and the library would be handed the freed text.
class HeldTexts
{
public:
    HeldTexts(const RValue* arguments, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            if (arguments[i].Kind() == VALUE_STRING && arguments[i].pRefString != nullptr)
            {
                RValue& hold = m_Holds[m_Count++];
                RValue_SetUndefined(&hold);
                RValueAssign(&hold, &arguments[i]);
            }
    }
    ~HeldTexts()
    {
        for (int32_t i = 0; i < m_Count; ++i)
            RValueRelease(&m_Holds[i]);
    }
    HeldTexts(const HeldTexts&) = delete;
    HeldTexts& operator=(const HeldTexts&) = delete;

private:
    RValue m_Holds[kMaxArguments];
    int32_t m_Count = 0;
};

void F_ExternalCall(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0.0);
    if (argc < 1 || argc - 1 > kMaxArguments) return;
    const HeldTexts held(args + 1, argc - 1);
    // A real id is read as it is: the getter's 0 for NaN and the infinities would name the first function.
    const double id = std::nearbyint(args[0].Kind() == VALUE_REAL ? args[0].val : ZVGetReal(args, 0));
    if (!(id >= 0 && id < 2147483647.0)) return;
    External_Call(int32_t(id), argc - 1, args + 1, result);
}

// Called with fewer than its id and N arguments, a fixed form calls nothing and gives 0, as a call whose count
// differs from the declaration does.
template <int32_t N> void F_ExternalCallN(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < N + 1)
    {
        ZVSetReal(result, 0.0);
        return;
    }
    const HeldTexts held(args + 1, N);
    External_Call(ZVGetIndex(args, 0), N, args + 1, result);
}

void F_ExternalFree(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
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
    // A store build offers no external libraries; "-ext" only silences the calls (the extension layer).
    if (g_SteamBuild) return;
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}
