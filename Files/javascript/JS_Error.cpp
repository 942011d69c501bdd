// The toString shared by the error prototypes: "name: message", or whichever of the two is not empty.
#include "Files/javascript/JS_BuiltinSupport.h"
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue_Convert.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The errors whose text is being made, innermost last. An error met again inside its own text (its name or
// message is itself, or holds it) adds nothing there; nesting too deep to follow is a RangeError. Either way
// the native stack is never exhausted.
std::vector<const ZVObjectBase*> s_Converting;
constexpr size_t kTextDepthLimit = 1000;

class TextGuard
{
public:
    TextGuard() = default;
    ~TextGuard()
    {
        if (m_Entered) s_Converting.pop_back();
    }
    TextGuard(const TextGuard&) = delete;
    TextGuard& operator=(const TextGuard&) = delete;

    // False when the error's text must not be made now; the result is then set or an exception raised.
    bool Enter(const ZVObjectBase* object, RValue* result)
    {
        if (std::find(s_Converting.begin(), s_Converting.end(), object) != s_Converting.end())
        {
            ZVSetText(result, "");
            return false;
        }
        if (s_Converting.size() >= kTextDepthLimit)
        {
            JS_ThrowRangeError("Error nesting too deep to convert to text");
            return false;
        }
        s_Converting.push_back(object);
        m_Entered = true;
        return true;
    }

private:
    bool m_Entered = false;
};

// A property as text; absent and undefined count as empty.
std::string PropertyText(ZVObjectBase* object, const char* name, bool* stop)
{
    RValue value;
    RValue_SetUndefined(&value);
    JS_GetOwned(object, &value, name);
    // A getter that threw ends the text there: its exception travels on and no later getter runs.
    if (JS_ExceptionUnwinding())
    {
        JS_Release(&value);
        *stop = true;
        return {};
    }
    if (value.Kind() == VALUE_UNSET || value.Kind() == VALUE_UNDEFINED) return {};
    RValue text;
    const bool converted = JSBuiltin::ToText(&value, &text);
    JS_Release(&value);
    if (!converted)
    {
        *stop = true;
        return {};
    }
    std::string s = JSBuiltin::TextOf(&text);
    JS_Release(&text);
    return s;
}
} // namespace

void JS_Error_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = self != nullptr ? JS_SelfObject(self) : nullptr;
    if (object == nullptr || !JS_HasClass(object, "Error"))
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    TextGuard guard;
    if (!guard.Enter(object, result)) return;
    bool stop = false;
    const std::string name = PropertyText(object, "name", &stop);
    if (stop) return;
    const std::string message = PropertyText(object, "message", &stop);
    if (stop) return;
    // A text past the longest a string may be would have its 32-bit length wrapped.
    if (!name.empty() && !message.empty() &&
        static_cast<int64_t>(name.size() + 2 + message.size()) > Text_LengthLimit())
    {
        JS_ThrowRangeError("Invalid string length");
        return;
    }
    std::string text;
    if (name.empty())
        text = message;
    else if (message.empty())
        text = name;
    else
        text = name + ": " + message;
    ZVSetText(result, text.c_str());
}
