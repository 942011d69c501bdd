// A text argument of a built-in that converts further arguments: the game's variables reach a built-in as bare
// copies, and a script object's valueOf, run by a conversion, may free the text a variable held.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"

#include <cstdint>
#include <string>

class TextArgument
{
public:
    // A string's text is copied now, before anything is converted. Any other kind is read by the string getter
    // when the text is asked for, so that a wrong kind is reported where the built-in reads its text.
    TextArgument(RValue* arguments, int32_t count, int32_t i) : m_pArguments(arguments), m_Index(i)
    {
        m_Present = i < count;
        m_Taken = m_Present && arguments[i].Kind() == VALUE_STRING;
        if (!m_Taken) return;
        const char* text = RValueStringPtr(&arguments[i]);
        m_Given = text != nullptr;
        if (m_Given) m_Text = text;
    }
    TextArgument(const TextArgument&) = delete;
    TextArgument& operator=(const TextArgument&) = delete;

    // The text, or null when none was given (undefined, an object, a string record without text, an argument
    // not passed). Ask once: a wrong kind is reported at each asking.
    const char* Get() const
    {
        if (m_Taken) return m_Given ? m_Text.c_str() : nullptr;
        return m_Present ? ZVGetString(m_pArguments, m_Index) : nullptr;
    }

private:
    RValue* m_pArguments;
    int32_t m_Index;
    bool m_Present = false, m_Taken = false, m_Given = false;
    std::string m_Text;
};
