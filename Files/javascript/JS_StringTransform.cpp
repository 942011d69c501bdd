// The String built-ins that build new text: case mapping, trim, split and replace. Split and replace take
// their separator and pattern as text (no regular expressions) and count positions in bytes.
#include "Files/javascript/JS_BuiltinSupport.h"
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/javascript/JS_Text.h"

#include <utf8proc.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using JSBuiltin::TextFits;
using JSBuiltin::TextOf;
using JSBuiltin::ThisText;
using JSBuiltin::ToText;

const RValue* ArgumentOrUndefined(int32_t argumentCount, RValue* arguments, int32_t i, RValue* undefined)
{
    RValue_SetUndefined(undefined);
    return i < argumentCount ? &arguments[i] : undefined;
}

// The bytes of the character at p when they are a one to four byte form; 0 for a byte that starts none (a
// continuation byte, 0xF8 and up, a lead whose continuation bytes are missing).
size_t FormLength(const char* p)
{
    const auto lead = static_cast<uint8_t>(p[0]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<uint8_t>(p[i]) & 0xC0) != 0x80) return 0;
    return n;
}

// The code point of the well-formed character at p (one whose FormLength is not 0). The reader starts there
// without measuring the rest of the text, which for every character of a long text made its reading quadratic.
uint32_t CodePointAt(const char* p)
{
    Utf8Reader reader;
    reader.StartAt(p);
    return reader.Next();
}

void MapCase(RValue* result, CInstance* self, bool upper)
{
    RValue text;
    if (!ThisText(self, &text)) return;
    const char* p = TextOf(&text);
    std::string mapped;
    mapped.reserve(std::strlen(p));
    char bytes[4];
    while (*p != '\0')
    {
        // A byte that starts no character is kept as it stands, so that it neither changes nor takes the
        // character after it along; so is every character that does not map to another.
        const size_t n = FormLength(p);
        if (n == 0)
        {
            mapped += *p++;
            continue;
        }
        uint32_t c = CodePointAt(p);
        const uint32_t original = c;
        // Simple one-to-one mappings of the Unicode data only: sharp s has none (the library's capital
        // sharp s is its own addition) and stays as it is.
        if (c != 0 && c <= 0x10FFFF && c != 0xDF)
        {
            const auto cp = static_cast<utf8proc_int32_t>(c);
            c = static_cast<uint32_t>(upper ? utf8proc_toupper(cp) : utf8proc_tolower(cp));
        }
        if (c != original)
            mapped.append(bytes, static_cast<size_t>(JS_WriteUtf8(c, bytes)));
        else
            mapped.append(p, n);
        p += n;
    }
    JS_Release(&text);
    // A mapping may take more bytes than the character it replaces.
    if (!TextFits(mapped.size())) return;
    ZVSetText(result, mapped.c_str());
}

// The white space of trim, narrower than that of the number conversion.
bool IsTrimSpace(uint32_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

// The replacement text with its dollar patterns expanded, handed to emit piece by piece (bytes, count).
template <typename Emit>
void ExpandDollars(const char* c, const std::string& match, const std::string& before, const std::string& after,
                   Emit emit)
{
    for (size_t i = 0; c[i] != '\0'; ++i)
    {
        if (c[i] != '$')
        {
            emit(c + i, 1);
            continue;
        }
        switch (c[i + 1])
        {
        case '$':
            emit(c + i, 1);
            break;
        case '&':
            emit(match.data(), match.size());
            break;
        case '`':
            emit(before.data(), before.size());
            break;
        case '\'':
            emit(after.data(), after.size());
            break;
        case '\0':
            emit(c + i, 1);
            continue;
        default:
            emit(c + i, 2);
            break;
        }
        i += 1;
    }
}

void AppendElement(ZVObjectBase* array, const char* bytes, size_t count, uint32_t index)
{
    const std::string part(bytes, count);
    RValue element;
    RValue_SetUndefined(&element);
    ZVCreateString(&element, part.c_str());
    char name[16];
    std::snprintf(name, sizeof(name), "%u", index);
    JS_Array_PutIndex(array, &element, name);
    JS_Release(&element);
}
} // namespace

void JS_String_toLowerCase(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    MapCase(result, self, false);
}

void JS_String_toUpperCase(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    MapCase(result, self, true);
}

void JS_String_trim(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    RValue text;
    if (!ThisText(self, &text)) return;
    const char* first = nullptr;
    const char* last = nullptr;
    // Only the end of the text ends the reading: a zero in its long form is a character like another.
    for (const char* p = TextOf(&text); *p != '\0';)
    {
        // A byte that starts no character stands by itself, as the case mappings keep it, so that it never
        // takes the white space after it along.
        const size_t n = FormLength(p);
        const uint32_t c = n != 0 ? CodePointAt(p) : 0xFFFD;
        const char* before = p;
        p += n != 0 ? n : 1;
        if (IsTrimSpace(c)) continue;
        if (first == nullptr) first = before;
        last = p;
    }
    const std::string trimmed = first != nullptr ? std::string(first, last) : std::string();
    JS_Release(&text);
    ZVSetText(result, trimmed.c_str());
}

void JS_String_split(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue text;
    if (!ThisText(self, &text)) return;
    JS_ArrayCreate(result, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* array = result->pObj;
    int32_t limit = -1;
    if (argumentCount >= 2)
    {
        RValue converted;
        RValue_SetUndefined(&converted);
        JS_ToUint32(&converted, &arguments[1]);
        limit = static_cast<int32_t>(static_cast<uint32_t>(converted.val));
    }
    const char* s = TextOf(&text);
    const size_t length = std::strlen(s);
    RValue undefined;
    RValue separator;
    if (!ToText(ArgumentOrUndefined(argumentCount, arguments, 0, &undefined), &separator))
    {
        JS_Release(&text);
        return;
    }
    const char* r = TextOf(&separator);
    const size_t rLength = std::strlen(r);
    size_t end = 0;
    if (limit == 0)
    {
    }
    else if (argumentCount == 0)
    {
        AppendElement(array, s, length, 0);
    }
    else if (length == 0)
    {
        if (!JS_MatchLiteralAt(s, length, 0, r, rLength, &end)) AppendElement(array, s, 0, 0);
    }
    else
    {
        size_t p = 0;
        size_t q = 0;
        uint32_t count = 0;
        bool limited = false;
        while (q != length)
        {
            if (JS_MatchLiteralAt(s, length, q, r, rLength, &end) && end != p)
            {
                AppendElement(array, s + p, q - p, count++);
                if (static_cast<int64_t>(count) == limit)
                {
                    limited = true;
                    break;
                }
                p = end;
                q = end;
            }
            else
            {
                q += 1;
            }
        }
        if (!limited) AppendElement(array, s + p, length - p, count);
    }
    JS_Release(&separator);
    JS_Release(&text);
}

void JS_String_replace(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue text, pattern, undefined;
    if (!ThisText(self, &text)) return;
    if (!ToText(ArgumentOrUndefined(argumentCount, arguments, 0, &undefined), &pattern))
    {
        JS_Release(&text);
        return;
    }
    const std::string s = TextOf(&text);
    const std::string p = TextOf(&pattern);
    JS_Release(&text);
    JS_Release(&pattern);
    const size_t at = s.find(p);
    if (at == std::string::npos)
    {
        ZVSetText(result, s.c_str());
        return;
    }
    const std::string before = s.substr(0, at);
    const std::string after = s.substr(at + p.size());
    // The result's length is known before it is built: dollar patterns can make it far longer than the texts
    // it is made of, and one past the longest text is refused before its buffer grows beyond what can be had.
    JS_FixedTextBuffer out;
    const RValue* replacement = ArgumentOrUndefined(argumentCount, arguments, 1, &undefined);
    if (JS_IsCallable(replacement))
    {
        // The function has the String object of the text for this. A text's object made for this call alone
        // holds no index entries (replace reads it only as text): the function gets the whole object, which it
        // may read.
        ZVObjectBase* thisObject = self != nullptr ? JS_SelfObject(self) : nullptr;
        RValue whole;
        RValue_SetUndefined(&whole);
        if (thisObject != nullptr && JS_HasClass(thisObject, "String") &&
            JS_OwnMapEntry(thisObject, "[[PrimitiveValue_UTF16]]") == nullptr)
        {
            RValue primitive;
            RValue_SetUndefined(&primitive);
            ZVCreateString(&primitive, s.c_str());
            JS_String_Construct(&whole, nullptr, nullptr, 1, &primitive);
            JS_Release(&primitive);
            thisObject = JS_ObjectOf(&whole);
        }
        RValue callArguments[3];
        RValue_SetUndefined(&callArguments[0]);
        RValue_SetUndefined(&callArguments[2]);
        ZVCreateString(&callArguments[0], p.c_str());
        callArguments[1].val = static_cast<double>(at);
        callArguments[1].flags = 0;
        callArguments[1].kind = VALUE_REAL;
        ZVCreateString(&callArguments[2], s.c_str());
        RValue answer;
        RValue_SetUndefined(&answer);
        const int32_t status = JS_Call(thisObject, &answer, replacement->pObj, 3, callArguments);
        JS_Release(&whole);
        JS_Release(&callArguments[0]);
        JS_Release(&callArguments[2]);
        if (status == JS_EXCEPTION || JS_ExceptionUnwinding())
        {
            JS_Release(&answer);
            return;
        }
        RValue inserted;
        const bool converted = ToText(&answer, &inserted);
        JS_Release(&answer);
        if (!converted) return;
        const char* text = TextOf(&inserted);
        const size_t length = std::strlen(text);
        if (!TextFits(before.size() + length + after.size()))
        {
            JS_Release(&inserted);
            return;
        }
        out.Init();
        out.Append(before.c_str());
        out.Append(text, length);
        JS_Release(&inserted);
    }
    else
    {
        RValue r;
        if (!ToText(replacement, &r)) return;
        const char* c = TextOf(&r);
        size_t length = before.size() + after.size();
        ExpandDollars(c, p, before, after, [&](const char*, size_t count) { length += count; });
        if (!TextFits(length))
        {
            JS_Release(&r);
            return;
        }
        out.Init();
        out.Append(before.c_str());
        ExpandDollars(c, p, before, after, [&](const char* bytes, size_t count) { out.Append(bytes, count); });
        JS_Release(&r);
    }
    out.Append(after.c_str());
    ZVSetText(result, out.Text());
}
