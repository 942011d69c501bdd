// The string and array arguments of a built-in that converts a script object: the game's variables reach a
// built-in as bare copies, and the object's valueOf, run by a conversion, may free the string or array a
// variable held. ZVCallBuiltin holds every call's arguments so; a built-in that another routine calls directly
// holds its own.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"

#include <cstdint>
#include <vector>

// While a call has a script object among its arguments, each string and array argument holds a reference of
// its own to the end of the call, so the value the call stores, compares or reads is the one it was given.
class HeldArguments
{
public:
    HeldArguments(int32_t argc, RValue* args)
    {
        bool converts = false;
        for (int32_t i = 0; i < argc && !converts; ++i)
            converts = args[i].Kind() == VALUE_OBJECT;
        if (!converts) return;
        for (int32_t i = 0; i < argc; ++i)
        {
            const RValue& v = args[i];
            if (v.Kind() == VALUE_STRING && v.pRefString != nullptr)
                v.pRefString->m_refCount += 1;
            else if (v.Kind() == VALUE_ARRAY && v.pRefArray != nullptr)
                v.pRefArray->refCount += 1;
            else
                continue;
            // A bare copy of its own, which no later store reaches: it owns no array and drops only this
            // reference.
            m_Held.push_back(v);
        }
    }
    ~HeldArguments()
    {
        for (RValue& v : m_Held)
            RValueRelease(&v);
    }
    HeldArguments(const HeldArguments&) = delete;
    HeldArguments& operator=(const HeldArguments&) = delete;

private:
    std::vector<RValue> m_Held;
};

// A built-in that reads several numbers, any of which may be a text, run with its arguments held: a script
// object's valueOf, run by an earlier conversion, may free the text a later argument's variable held.
template <TRoutine Routine>
void WithHeldArguments(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    Routine(result, self, other, argc, args);
}
