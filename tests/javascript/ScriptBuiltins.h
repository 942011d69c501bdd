// A started script runtime for tests of the built-in objects: the global object and every prototype, with
// calls of natives and a look at the exception they raise.
#pragma once

#include "tests/javascript/RuntimeWorld.h"

#include "Files/javascript/JS_Machine.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ScriptTest
{

// While it lives, code counts as running around the natives a test calls: an exception no catch takes ends
// every level of them, as it does in a game.
class CodeRunning
{
public:
    CodeRunning() : m_Saved(g_JSMachineHooks.CurrentMachine) { g_JSMachineHooks.CurrentMachine = Machine; }
    ~CodeRunning() { g_JSMachineHooks.CurrentMachine = m_Saved; }
    CodeRunning(const CodeRunning&) = delete;
    CodeRunning& operator=(const CodeRunning&) = delete;

private:
    static VMMachine* Machine()
    {
        static VMMachine machine;
        return &machine;
    }
    VMMachine* (*m_Saved)();
};

// A throw that no script catches is a fatal error report, which the world captures.
class Runtime : public RuntimeWorld
{
protected:
    void TearDown() override
    {
        for (RValue& v : m_Held)
            JS_Release(&v);
        m_Held.clear();
        RuntimeWorld::TearDown();
    }

    // A value kept until the end of the test (strings are released then).
    RValue Hold(const RValue& v)
    {
        m_Held.push_back(v);
        return v;
    }
    RValue Str(const char* text)
    {
        RValue v;
        RValue_SetUndefined(&v);
        ZVCreateString(&v, text);
        return Hold(v);
    }
    static RValue Undef()
    {
        RValue v;
        RValue_SetUndefined(&v);
        return v;
    }

    // Calls a native with an object as this; the result is held.
    RValue Call(JS_Native native, ZVObjectBase* self, std::vector<RValue> arguments = {})
    {
        RValue result;
        RValue_SetUndefined(&result);
        native(&result, JS_AsSelf(self), JS_AsSelf(self), static_cast<int32_t>(arguments.size()), arguments.data());
        return Hold(result);
    }
    ZVObjectBase* Make(JS_Native construct, std::vector<RValue> arguments = {})
    {
        return Call(construct, nullptr, std::move(arguments)).pObj;
    }

    static std::string Text(const RValue& v)
    {
        const char* s = v.Kind() == VALUE_STRING ? RValueStringPtr(&v) : nullptr;
        return s != nullptr ? s : "<not a string>";
    }
    std::string TextOfCall(JS_Native native, ZVObjectBase* self, std::vector<RValue> arguments = {})
    {
        return Text(Call(native, self, std::move(arguments)));
    }

    // "Name: message" of the pending exception, then forgets it; empty when none is pending.
    std::string Thrown()
    {
        m_errors.Reset();
        if (!g_JSException.pending) return "";
        std::string text = "<not an error>";
        if (ZVObjectBase* error = JS_ObjectOf(&g_JSException.value))
        {
            RValue name, message;
            JS_Get(error, &name, "name");
            JS_Get(error, &message, "message");
            text = Text(name) + ": " + Text(message);
        }
        JS_ResetExceptionState();
        return text;
    }

    // The element values of an array as texts ("1", "a", "<hole>").
    static std::vector<std::string> Elements(ZVObjectBase* array)
    {
        std::vector<std::string> out;
        ZVObjectBase* store = JS_ElementStore(array);
        for (int32_t i = 0; store != nullptr && i < store->m_SlotCount; ++i)
        {
            const RValue& e = store->m_pSlots[i];
            if (e.Kind() == VALUE_UNSET)
            {
                out.emplace_back("<hole>");
                continue;
            }
            RValue text;
            RValue_SetUndefined(&text);
            F_JS_ToString(&text, &e);
            out.push_back(Text(text));
            JS_Release(&text);
        }
        return out;
    }

    // An array of these elements; an unset value leaves a hole.
    ZVObjectBase* ArrayOf(std::initializer_list<RValue> values)
    {
        RValue made;
        RValue_SetUndefined(&made);
        JS_ArrayCreate(&made, nullptr, nullptr, static_cast<int32_t>(values.size()), nullptr);
        ZVObjectBase* store = JS_ElementStore(made.pObj);
        int32_t i = 0;
        for (const RValue& v : values)
        {
            if (v.Kind() != VALUE_UNSET) JS_ElementStore_Set(store, i, &v);
            ++i;
        }
        return made.pObj;
    }
    static RValue Hole()
    {
        RValue v;
        RValue_SetUndefined(&v);
        v.kind = VALUE_UNSET;
        return v;
    }

    std::vector<RValue> m_Held;
};

} // namespace ScriptTest
