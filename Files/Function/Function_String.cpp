// The string built-ins: conversions between values and text, and the string_ family. Positions count
// characters from 1; only the byte built-ins count bytes.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Utf8.h"
#include "Files/Function/Function_Math.h"
#include "Platform/MemoryManager.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <string>

void Function_String_Register();

namespace
{
// The longest text a string built-in builds; longer requests are refused with a message.
constexpr size_t kMaxResult = size_t(1) << 30;

// A missing text counts as the empty text.
const char* Text(RValue* args, int32_t i)
{
    const char* text = ZVGetString(args, i);
    return text != nullptr ? text : "";
}

// A text argument held for the whole call: the game's variables reach a built-in as bare copies, and a script
// object's valueOf, run by the conversion of a later number, may free the text the variable held. The string
// gains a reference rather than being copied, so a long text costs nothing more; a missing text is empty.
class HeldText
{
public:
    HeldText(RValue* args, int32_t i)
    {
        RValue_SetUndefined(&m_Held);
        if (args[i].Kind() == VALUE_STRING) RValueAssign(&m_Held, &args[i]);
        m_Text = m_Held.Kind() == VALUE_STRING ? Text(&m_Held, 0) : Text(args, i);
    }
    ~HeldText() { RValueRelease(&m_Held); }
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;

    const char* Get() const { return m_Text; }

private:
    RValue m_Held;
    const char* m_Text;
};

// A position, count or byte by its whole value: beyond the 32-bit range it stays beyond every end of a text.
// The value is held within 2^62 so that a step past it cannot overflow.
int64_t Whole(RValue* args, int32_t i)
{
    constexpr int64_t kLimit = int64_t(1) << 62;
    return ZVGetWholeHeld(args, i, -kLimit, kLimit);
}

std::string Encode(uint16_t c)
{
    char bytes[4] = {0, 0, 0, 0};
    char* p = bytes;
    Utf8_EncodeChar(&p, c);
    return std::string(bytes, size_t(p - bytes));
}

void F_Real(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, RValue_ToReal(&args[0]));
}

void F_String(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A number, what the game turns into text nearly every time, is written straight into its result.
    if (args[0].Kind() == VALUE_REAL)
    {
        char number[REAL_TEXT_SIZE];
        const char* written = Real_Text(args[0].val, number);
        if (int64_t(std::strlen(written)) <= Text_LengthLimit())
        {
            ZVSetText(result, written);
            return;
        }
    }
    // A text is its own text form: the result shares it.
    if (args[0].Kind() == VALUE_STRING && args[0].pRefString != nullptr &&
        int64_t(std::strlen(RValueStringPtr(&args[0]))) <= Text_LengthLimit())
    {
        RValueAssign(result, &args[0]);
        return;
    }
    TextBuilder text;
    text.AppendValue(&args[0]);
    if (text.m_cut)
    {
        Error_ShowAction("string : the text would be too long", false);
        ZVSetText(result, "");
        return;
    }
    ZVSetText(result, text.Text());
}

void F_Int64(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t v = RValue_ToInt64(&args[0]);
    result->v64 = v;
    result->flags = 0;
    result->kind = VALUE_INT64;
}

void F_Ptr(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const intptr_t v = RValue_ToPointer(&args[0]);
    result->v64 = 0;
    result->ptr = reinterpret_cast<void*>(v);
    result->flags = 0;
    result->kind = VALUE_PTR;
}

void F_StringFormat(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (args[0].kind == VALUE_STRING)
    {
        RValueAssign(result, &args[0]);
        return;
    }
    const double value = ZVGetReal(args, 0);
    const int64_t total = ZVGetInt32(args, 1);
    int64_t decimals = ZVGetInt32(args, 2);
    // The result is sized to what the format prints; widths and precisions are kept to what a text can hold.
    if (decimals < 0) decimals = 0;
    if (decimals > 100) decimals = 100;
    int64_t width = total + decimals;
    if (width > 4096) width = 4096;
    if (width < -4096) width = -4096;
    // Width and precision are bounded above, so the largest double still fits: 309 digits, a sign, a point.
    char text[4096 + 100 + 320];
    std::snprintf(text, sizeof text, "%*.*f", int(width), int(decimals), value);
    ZVSetText(result, text);
}

void F_Chr(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t code = ZVGetInt32(args, 0);
    uint16_t c;
    if (code <= 0x7F)
        c = uint16_t(code & 0x7F);
    else
        c = uint16_t(code & 0xFFFF);
    if (code <= 0x7F && c == 0)
    {
        ZVSetText(result, "");
        return;
    }
    // A code above 0x7FF whose low 16 bits fall below 0x800 (0 among them) still takes three bytes.
    if (code > 0x7FF && c < 0x800)
    {
        const char bytes[4] = {char(0xE0 | ((c >> 12) & 0x0F)), char(0x80 | ((c >> 6) & 0x3F)),
                               char(0x80 | (c & 0x3F)), 0};
        ZVSetText(result, bytes);
        return;
    }
    ZVSetText(result, Encode(c));
}

void F_AnsiChar(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char bytes[2] = {char(ZVGetInt32(args, 0) & 0xFF), 0};
    ZVSetText(result, bytes);
}

void F_Ord(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* text = Text(args, 0);
    ZVSetReal(result, Utf8_DecodeChar(&text));
}

void F_StringLength(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Utf8_Length(Text(args, 0)));
}

void F_StringByteLength(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, double(std::strlen(Text(args, 0))));
}

void F_StringPos(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Utf8_Find(Text(args, 0), Text(args, 1)) + 1);
}

void F_StringCopy(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const HeldText held(args, 0);
    const char* text = held.Get();
    const int64_t index = Whole(args, 1);
    const int64_t count = Whole(args, 2);
    const char* start = Utf8_Skip(text, (index > 1 ? index : 1) - 1);
    const char* end = Utf8_Skip(start, count > 0 ? count : 0);
    ZVSetText(result, std::string(start, size_t(end - start)));
}

// The character at a 1-based position (raised to 1), or null past the end.
const char* CharAt(const char* text, int64_t index)
{
    const int64_t k = index - 1 < 0 ? 0 : index - 1;
    const char* p = Utf8_Skip(text, k);
    return *p != 0 ? p : nullptr;
}

void F_StringCharAt(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const HeldText text(args, 0);
    const char* p = CharAt(text.Get(), Whole(args, 1));
    if (p == nullptr)
    {
        ZVSetText(result, "");
        return;
    }
    ZVSetText(result, std::string(p, size_t(Utf8_Next(p) - p)));
}

void F_StringOrdAt(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const HeldText text(args, 0);
    const char* p = CharAt(text.Get(), Whole(args, 1));
    ZVSetReal(result, p != nullptr ? double(Utf8_DecodeChar(&p)) : -1.0);
}

void F_StringByteAt(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const HeldText held(args, 0);
    const char* text = held.Get();
    const int64_t length = int64_t(std::strlen(text));
    if (length == 0)
    {
        ZVSetReal(result, 0.0);
        return;
    }
    int64_t k = Whole(args, 1) - 1;
    if (k < 0) k = 0;
    if (k >= length) k = length - 1;
    ZVSetReal(result, double(int8_t(text[k])));
}

void F_StringSetByteAt(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::string text = Text(args, 0);
    const int64_t index = Whole(args, 1);
    const int64_t byte = Whole(args, 2);
    if (index >= 1 && index <= int64_t(text.size()))
        text[size_t(index - 1)] = char(byte & 0xFF);
    else
        Error_ShowAction("string_set_byte_at : index beyond end of string", false);
    ZVSetText(result, text.c_str());
}

void F_StringDelete(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const HeldText held(args, 0);
    const char* text = held.Get();
    const int64_t index = Whole(args, 1);
    const int64_t count = Whole(args, 2);
    const int64_t length = Utf8_Length(text);
    if (index < 1 || index > length || count < 1)
    {
        ZVSetText(result, text);
        return;
    }
    const char* from = Utf8_Skip(text, index - 1);
    const char* to = Utf8_Skip(from, count);
    ZVSetText(result, std::string(text, size_t(from - text)) + to);
}

// False, with the built-in's message, when a result of this many bytes would be longer than a text may be.
bool Fits(uint64_t bytes, const char* name)
{
    if (bytes <= kMaxResult) return true;
    Error_ShowAction((std::string(name) + " : the result would be too long").c_str(), false);
    return false;
}

void F_StringInsert(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const HeldText heldPiece(args, 0), heldText(args, 1);
    const char* piece = heldPiece.Get();
    const char* text = heldText.Get();
    const int64_t index = Whole(args, 2);
    if (!Fits(uint64_t(std::strlen(text)) + std::strlen(piece), "string_insert"))
    {
        ZVSetText(result, text);
        return;
    }
    const char* at = Utf8_Skip(text, index - 1 > 0 ? index - 1 : 0);
    ZVSetText(result, std::string(text, size_t(at - text)) + piece + at);
}

// The bytes of the character at p when they are a well-formed one to four byte form; 0 for a byte that
// starts none (a continuation byte, 0xF8 and up, a lead whose continuation bytes are missing).
size_t FormLength(const char* p)
{
    const auto lead = uint8_t(p[0]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
    for (size_t i = 1; i < n; ++i)
        if ((uint8_t(p[i]) & 0xC0) != 0x80) return 0;
    return n;
}

// Case conversion under the user's locale, switched for this thread only: other threads keep theirs. Only
// a character that maps to another is encoded again; every other byte is kept as it stands, so a four-byte
// character (beyond the engine's 16 bits), a long form or a stray byte neither changes nor takes the
// character after it along.
void ChangeCase(RValue* result, const char* text, bool upper)
{
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    locale_t previous = user != static_cast<locale_t>(0) ? uselocale(user) : static_cast<locale_t>(0);
    std::string out;
    out.reserve(std::strlen(text));
    while (*text != 0)
    {
        const size_t n = FormLength(text);
        if (n == 0 || n == 4)
        {
            out.append(text, n == 0 ? 1 : n);
            text += n == 0 ? 1 : n;
            continue;
        }
        const char* next = text;
        const uint16_t c = Utf8_DecodeChar(&next);
        wint_t mapped = c;
        if (upper && std::iswlower(c))
            mapped = std::towupper(c);
        else if (!upper && std::iswupper(c))
            mapped = std::towlower(c);
        if (mapped != c && mapped != 0 && mapped <= 0xFFFF)
            out += Encode(uint16_t(mapped));
        else
            out.append(text, size_t(next - text));
        text = next;
    }
    if (user != static_cast<locale_t>(0))
    {
        uselocale(previous);
        freelocale(user);
    }
    ZVSetText(result, out);
}

void F_StringLower(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ChangeCase(result, Text(args, 0), false);
}

void F_StringUpper(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ChangeCase(result, Text(args, 0), true);
}

void F_StringRepeat(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string text = Text(args, 0);
    const int64_t count = Whole(args, 1);
    if (count <= 0 || text.empty())
    {
        ZVSetText(result, "");
        return;
    }
    // A count past the limit is refused before it is multiplied, so the product cannot wrap.
    const uint64_t bytes = uint64_t(count) > kMaxResult ? kMaxResult + 1 : uint64_t(count) * text.size();
    if (!Fits(bytes, "string_repeat"))
    {
        ZVSetText(result, "");
        return;
    }
    std::string out;
    out.reserve(size_t(count) * text.size());
    for (int64_t i = 0; i < count; ++i)
        out += text;
    ZVSetText(result, out);
}

template <bool Letters, bool Digits> void F_Keep(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::string out;
    for (const char* p = Text(args, 0); *p != 0; ++p)
    {
        const char c = *p;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if ((Letters && letter) || (Digits && digit)) out += c;
    }
    ZVSetText(result, out);
}

void Replace(RValue* result, RValue* args, bool all)
{
    const char* text = Text(args, 0);
    const char* needle = Text(args, 1);
    const char* replacement = Text(args, 2);
    // An occurrence ends after as many characters of the text as the searched text holds, so a search text
    // that ends inside a character of the text takes that character whole.
    const int32_t needleCharacters = Utf8_Length(needle);
    const size_t replacementBytes = std::strlen(replacement);
    const char* name = all ? "string_replace_all" : "string_replace";
    // The result only grows, piece by piece: each piece is measured against the limit before it is added.
    std::string out;
    const char* rest = text;
    while (*needle != 0)
    {
        const char* found = Utf8_FindFrom(rest, needle);
        if (found == nullptr) break;
        if (!Fits(uint64_t(out.size()) + size_t(found - rest) + replacementBytes, name))
        {
            ZVSetText(result, text);
            return;
        }
        out.append(rest, size_t(found - rest));
        out += replacement;
        rest = Utf8_Skip(found, needleCharacters);
        if (!all) break;
    }
    if (!Fits(uint64_t(out.size()) + std::strlen(rest), name))
    {
        ZVSetText(result, text);
        return;
    }
    out += rest;
    ZVSetText(result, out);
}

void F_StringReplace(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Replace(result, args, false);
}

void F_StringReplaceAll(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Replace(result, args, true);
}

void F_StringCount(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* needle = Text(args, 0);
    const char* text = Text(args, 1);
    int32_t count = 0;
    const char* position = text;
    while (*position != 0)
    {
        const char* found = Utf8_FindFrom(position, needle);
        if (found == nullptr) break;
        ++count;
        position = Utf8_Next(found);
    }
    ZVSetReal(result, count);
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

const Registration kFunctions[] = {
    {"real", F_Real, 1},
    {"string", F_String, 1},
    {"int64", F_Int64, 1},
    {"ptr", F_Ptr, 1},
    {"string_format", F_StringFormat, 3},
    {"chr", F_Chr, 1},
    {"ansi_char", F_AnsiChar, 1},
    {"ord", F_Ord, 1},
    {"string_length", F_StringLength, 1},
    {"string_byte_length", F_StringByteLength, 1},
    {"string_pos", F_StringPos, 2},
    {"string_copy", F_StringCopy, 3},
    {"string_char_at", F_StringCharAt, 2},
    {"string_ord_at", F_StringOrdAt, 2},
    {"string_byte_at", F_StringByteAt, 2},
    {"string_set_byte_at", F_StringSetByteAt, 3},
    {"string_delete", F_StringDelete, 3},
    {"string_insert", F_StringInsert, 3},
    {"string_lower", F_StringLower, 1},
    {"string_upper", F_StringUpper, 1},
    {"string_repeat", F_StringRepeat, 2},
    {"string_letters", F_Keep<true, false>, 1},
    {"string_digits", F_Keep<false, true>, 1},
    {"string_lettersdigits", F_Keep<true, true>, 1},
    {"string_replace", F_StringReplace, 3},
    {"string_replace_all", F_StringReplaceAll, 3},
    {"string_count", F_StringCount, 2},
};
} // namespace

char* Math_ValueToString(const RValue* value)
{
    TextBuilder text;
    text.AppendValue(value);
    return ZVStrDup(text.Text());
}

void Function_String_Register()
{
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}
