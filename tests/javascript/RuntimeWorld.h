// A started script object runtime for tests: a global object of a few slots, the standard objects built, and
// helpers that make values and read properties.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/javascript/JS_Runtime.h"
#include "tests/VM/BytecodeFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

class RuntimeWorld : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_savedModel = g_ObjectModel;
        g_ObjectModel = true;
        GlobalInstance_Free();
        GlobalInstance_Create(4, 4);
        if (g_FunctionCount == 0) JS_RegisterVMHooks();
        JS_InitGlobalObjects();
    }
    void TearDown() override
    {
        JS_ResetExceptionState();
        GlobalInstance_Free();
        g_ObjectModel = m_savedModel;
    }

    static RValue Real(double d)
    {
        RValue v;
        RValue_SetUndefined(&v);
        JS_SetReal(&v, d);
        return v;
    }
    // A string value that the test owns.
    static RValue Text(const char* text)
    {
        RValue v;
        RValue_SetUndefined(&v);
        ZVCreateString(&v, text);
        return v;
    }
    // Lets go of a value made by Text; other kinds are left alone (objects belong to the collector).
    static void ReleaseText(RValue& v)
    {
        if (v.Kind() == VALUE_STRING) JS_Release(&v);
    }
    static RValue Object(ZVObjectBase* object)
    {
        RValue v;
        RValue_SetUndefined(&v);
        JS_SetObject(&v, object);
        return v;
    }
    static ZVObjectBase* NewObject()
    {
        RValue v;
        RValue_SetUndefined(&v);
        JS_StandardObjectInit(&v, nullptr, nullptr, 0, nullptr);
        return v.pObj;
    }
    // The text form of a value: "real 3", "string abc", "bool 1", "undefined", "object" ...
    static std::string Show(const RValue& v)
    {
        char text[128];
        switch (v.Kind())
        {
        case VALUE_REAL: std::snprintf(text, sizeof text, "real %.17g", v.val); return text;
        case VALUE_BOOL: std::snprintf(text, sizeof text, "bool %g", v.val); return text;
        case VALUE_INT32: std::snprintf(text, sizeof text, "int32 %d", v.v32); return text;
        case VALUE_STRING: return std::string("string ") + (RValueStringPtr(&v) != nullptr ? RValueStringPtr(&v) : "");
        case VALUE_UNDEFINED: return "undefined";
        case VALUE_NULL: return "null";
        case VALUE_OBJECT: return v.pObj != nullptr && JS_IsFunctionObject(v.pObj) ? "function" : "object";
        case VALUE_UNSET: return "unset";
        default: std::snprintf(text, sizeof text, "kind %u", v.Kind()); return text;
        }
    }
    static std::string Get(ZVObjectBase* object, const char* name)
    {
        RValue v;
        JS_Get(object, &v, name);
        return Show(v);
    }
    // The message of the pending exception's error object, or its kind name when it has none.
    static std::string Thrown()
    {
        ZVObjectBase* error = JS_ObjectOf(&g_JSException.value);
        if (error == nullptr) return g_JSException.pending ? Show(g_JSException.value) : "nothing";
        return Get(error, "name") + " / " + Get(error, "message");
    }

    bool m_savedModel = false;
    ErrorCapture m_errors;
};
