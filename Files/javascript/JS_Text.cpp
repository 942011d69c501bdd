// Text and number tools shared by the script runtime's conversions and built-ins.
#include "Files/javascript/JS_Text.h"

#include "Files/Base/ObjectBase.h"
#include "Files/Code/VariableList.h"
#include "Files/javascript/JS_Runtime.h"
#include "Platform/MemoryManager.h"

#include <utf8proc.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Converts text between UTF-8 bytes, code points and UTF-16 units, and numbers into digits.
// Utf8Reader does the decoding: C_UTF16String and JS_UTF16CodeUnitAt pull code points from it
// until its position rests on the terminating zero, and split those past 0xFFFF into surrogate
// pairs. JS_UTF16ToString goes the other way through JS_WriteUtf8. JS_FixedTextBuffer gathers
// longer results piece by piece, and the digit functions share the tables below, where a digit's
// value is its index.
const char kLowerDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char kUpperDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Only the starting capacity, in bytes: Append doubles it as needed.
constexpr size_t kFixedBufferSize = 32768;

// The built-in variables that live on the global object, in table order.
const char* const kGlobalBuiltinNames[] = {
    "application_surface", "argument", "argument0", "argument1", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument2", "argument3", "argument4", "argument5", "argument6",
    "argument7", "argument8", "argument9", "argument_count", "argument_relative", "async_load",
    "background_alpha", "background_blend", "background_color", "background_colour", "background_foreground",
    "background_height", "background_hspeed", "background_htiled", "background_index", "background_showcolor",
    "background_showcolour", "background_visible", "background_vspeed", "background_vtiled", "background_width",
    "background_x", "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width",
    "caption_health", "caption_lives", "caption_score", "current_day", "current_hour", "current_minute",
    "current_month", "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite",
    "debug_mode", "delta_time", "display_aa", "error_last", "error_occurred", "event_action", "event_number",
    "event_object", "event_type", "fps", "fps_real", "game_display_name", "game_id", "game_project_name",
    "game_save_id", "vantorel_version", "health", "iap_data", "instance_count", "instance_id", "keyboard_key",
    "keyboard_lastchar", "keyboard_lastkey", "keyboard_string", "lives", "mouse_button", "mouse_lastbutton",
    "mouse_x", "mouse_y", "os_browser", "os_device", "os_type", "os_version", "pointer_invalid", "pointer_null",
    "program_directory", "room", "room_caption", "room_first", "room_height", "room_last", "room_persistent",
    "room_speed", "room_width", "score", "secure_mode", "show_health", "show_lives", "show_score",
    "temp_directory", "transition_color", "transition_kind", "transition_steps", "undefined", "view_angle",
    "view_current", "view_enabled", "view_hborder", "view_hport", "view_hspeed", "view_hview", "view_object",
    "view_surface_id", "view_vborder", "view_visible", "view_vspeed", "view_wport", "view_wview", "view_xport",
    "view_xview", "view_yport", "view_yview", "webgl_enabled",
};
// Stops the build when an entry is added or lost by accident, such as a dropped comma that joins
// two neighbouring names into one.
static_assert(std::size(kGlobalBuiltinNames) == 127);

bool IsHighSurrogate(uint32_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
} // namespace

// Null reads as the empty text. The reader borrows the bytes, so they must outlive it, and
// m_Length counts bytes, not characters.
void Utf8Reader::Init(const char* text)
{
    m_pStart = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    m_pPosition = m_pStart;
    m_Length = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(m_pStart)));
}

void Utf8Reader::StartAt(const char* text)
{
    m_pStart = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    m_pPosition = m_pStart;
    m_Length = 0;
}

// The lead byte sets the length and each further byte adds six bits: C3 A9 gives (3 << 6) | 0x29 =
// 0xE9. Continuation bytes are not checked beyond the test for zero, and a byte that is no lead
// (0x80 to 0xBF, 0xF8 and up) comes back as its own value. Callers that care test the form first,
// as FormLength does.
uint32_t Utf8Reader::Next()
{
    const unsigned char* p = m_pPosition;
    const uint32_t b = p[0];
    // The position stays on the zero. The pair C0 80 also yields 0 but moves on, so loops over a
    // text test the byte at the position and not the returned value.
    if (b == 0) return 0;
    int32_t length = 1;
    uint32_t c = b;
    if ((b & 0xF8) == 0xF0)
    {
        length = 4;
        c = b & 7;
    }
    else if ((b & 0xF0) == 0xE0)
    {
        length = 3;
        c = b & 15;
    }
    else if ((b & 0xE0) == 0xC0)
    {
        length = 2;
        c = b & 31;
    }
    for (int32_t i = 1; i < length; ++i)
    {
        // A sequence cut short by the end of the text must not step over the terminating zero.
        if (p[i] == 0)
        {
            // Left on the zero, so the next call reports the end.
            m_pPosition = p + i;
            return 0xFFFD;
        }
        c = (c << 6) | (p[i] & 0x3Fu);
    }
    m_pPosition = p + length;
    return c;
}

// Needs room for four bytes at out and adds no terminating zero. 0x20AC, for example, takes the
// three-byte branch and becomes E2 82 AC.
int32_t JS_WriteUtf8(uint32_t c, char* out)
{
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (c < 0x80)
    {
        o[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800)
    {
        o[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000)
    {
        o[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    // Past the last code point the replacement character is written instead, in three bytes.
    if (c > 0x10FFFF) return JS_WriteUtf8(0xFFFD, out);
    o[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    o[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    o[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

C_UTF16String::C_UTF16String(const char* utf8)
    : m_pUnits(nullptr), m_Count(0)
{
    // One pass: a text never has more code units than bytes, so its byte length bounds the units.
    Utf8Reader reader;
    reader.Init(utf8);
    // At least one unit is allocated, so the empty text has a block too.
    m_pUnits = static_cast<uint16_t*>(MemoryManager::Alloc(
        sizeof(uint16_t) * static_cast<size_t>(reader.m_Length > 0 ? reader.m_Length : 1), __FILE__, __LINE__, false));
    int32_t i = 0;
    // Only the terminating zero ends the text: a zero in its long form is the unit 0.
    while (*reader.m_pPosition != 0)
    {
        const uint32_t c = reader.Next();
        if (c > 0xFFFF)
        {
            // 0x1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D make D83D and its lower ten
            // 0x200 make DE00. The low half needs no subtraction, as 0x10000 has none of those
            // bits set.
            m_pUnits[i++] = static_cast<uint16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
            m_pUnits[i++] = static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
        }
        else
        {
            m_pUnits[i++] = static_cast<uint16_t>(c);
        }
    }
    m_Count = i;
}

C_UTF16String::~C_UTF16String()
{
    MemoryManager::Free(m_pUnits);
}

int32_t C_UTF16String::IndexOf(const C_UTF16String* other, int32_t start) const
{
    if (start < 0) start = 0;
    // The empty text is found at start itself, cut to the length: in three units, a start of 5
    // gives 3.
    if (other->m_Count == 0) return start < m_Count ? start : m_Count;
    if (start >= m_Count) return -1;
    for (int32_t p = start; p + other->m_Count <= m_Count; ++p)
    {
        if (std::memcmp(m_pUnits + p, other->m_pUnits, sizeof(uint16_t) * static_cast<size_t>(other->m_Count)) == 0)
            return p;
    }
    return -1;
}

void JS_UTF16ToString(const C_UTF16String* text, RValue* out, int32_t start, int32_t count)
{
    // Out-of-range requests are cut to the units that exist rather than read past them.
    if (start < 0) start = 0;
    if (start > text->m_Count) start = text->m_Count;
    if (count < 0) count = 0;
    if (count > text->m_Count - start) count = text->m_Count - start;
    std::string utf8;
    // Three bytes a unit is the most needed: a joined pair takes four bytes for its two units.
    utf8.reserve(static_cast<size_t>(count) * 3);
    char bytes[4];
    const int32_t end = start + count;
    for (int32_t i = start; i < end; ++i)
    {
        uint32_t c = text->m_pUnits[i];
        // A pair is joined only when both halves lie inside the range; a high half that ends it is
        // written by itself in three bytes.
        if (IsHighSurrogate(c) && i + 1 < end)
        {
            const uint32_t next = text->m_pUnits[++i];
            c = IsLowSurrogate(next) ? ((c - 0xD800) << 10) + (next - 0xDC00) + 0x10000 : next;
        }
        // The unit 0 goes back to the long form it was read from, which a text can hold.
        if (c == 0)
            utf8.append("\xC0\x80");
        else
            utf8.append(bytes, static_cast<size_t>(JS_WriteUtf8(c, bytes)));
    }
    ZVSetString(out, utf8.c_str());
}

// Measures and decodes the text from its start on every call, so reading all units of a long text
// this way takes quadratic time; C_UTF16String keeps them for direct access.
uint16_t JS_UTF16CodeUnitAt(const RValue* text, int32_t index)
{
    if (index < 0) return 0;
    Utf8Reader reader;
    reader.Init(RValueStringPtr(text));
    int32_t position = 0;
    while (*reader.m_pPosition != 0)
    {
        const uint32_t c = reader.Next();
        if (c > 0xFFFF)
        {
            if (index == position) return static_cast<uint16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
            // A pair fills two positions: in "a" followed by U+1F600, index 1 gives D83D and index
            // 2 gives DE00.
            if (index == position + 1) return static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
            position += 2;
        }
        else
        {
            if (index == position) return static_cast<uint16_t>(c);
            position += 1;
        }
    }
    return 0;
}

bool JS_IsWhiteSpace(uint32_t c)
{
    switch (c)
    {
    case 0x20:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case 0x0B:
    case 0xA0:
    case 0x0C:
    case 0x2028:
        return true;
    default:
        break;
    }
    // Without this, control characters such as 0x01 would pass the category test below.
    if (c <= 0xA0) return false;
    const int32_t category = utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->category;
    // The range runs in the library's category order from the space separators through line and
    // paragraph separators, control, format and surrogate to private use; spacing combining marks
    // count as well.
    return category == UTF8PROC_CATEGORY_MC || (category >= UTF8PROC_CATEGORY_ZS && category <= UTF8PROC_CATEGORY_CO);
}

JS_FixedTextBuffer::~JS_FixedTextBuffer()
{
    MemoryManager::Free(m_pBuffer);
}

// Drops whatever the buffer held, so a used buffer can be started afresh.
void JS_FixedTextBuffer::Init()
{
    MemoryManager::Free(m_pBuffer);
    m_pBuffer = static_cast<char*>(MemoryManager::Alloc(kFixedBufferSize, __FILE__, __LINE__, true));
    m_Capacity = kFixedBufferSize;
    m_Length = 0;
}

// The bytes must not lie in this buffer: growing frees the old block before they are copied.
void JS_FixedTextBuffer::Append(const char* bytes, size_t count)
{
    if (m_pBuffer == nullptr) Init();
    // The buffer grows instead of writing past its end when a result outgrows it.
    if (m_Length + count + 1 > m_Capacity)
    {
        // With 30000 bytes held and 50000 added, 80001 are needed, so 65536 is passed over and
        // 131072 taken.
        size_t grown = m_Capacity * 2;
        while (grown < m_Length + count + 1)
            grown *= 2;
        auto* block = static_cast<char*>(MemoryManager::Alloc(grown, __FILE__, __LINE__, true));
        std::memcpy(block, m_pBuffer, m_Length);
        MemoryManager::Free(m_pBuffer);
        m_pBuffer = block;
        m_Capacity = grown;
    }
    std::memcpy(m_pBuffer + m_Length, bytes, count);
    m_Length += count;
    // The zero is not counted in m_Length; the next Append writes over it.
    m_pBuffer[m_Length] = '\0';
}

void JS_FixedTextBuffer::Append(const char* text)
{
    if (text != nullptr) Append(text, std::strlen(text));
}

void JS_FixedTextBuffer::AppendChar(char c)
{
    Append(&c, 1);
}

// An empty literal matches at every position up to and including the end, with *end equal to q;
// split therefore also asks that end lies past the last cut. On a mismatch *end is left as it was.
bool JS_MatchLiteralAt(const char* s, size_t sLength, size_t q, const char* r, size_t rLength, size_t* end)
{
    // The first test keeps sLength - q from wrapping below zero, and subtracting avoids a sum that
    // could overflow.
    if (q > sLength || rLength > sLength - q) return false;
    if (rLength != 0 && std::memcmp(s + q, r, rLength) != 0) return false;
    *end = q + rLength;
    return true;
}

// Takes either letter case: in radix 16, 'f' and 'F' give 15, while 'g' gives -1.
int32_t JS_DigitValue(uint32_t c, int32_t radix)
{
    for (int32_t i = 0; i < radix && i < 36; ++i)
    {
        if (c == static_cast<unsigned char>(kLowerDigits[i]) || c == static_cast<unsigned char>(kUpperDigits[i]))
            return i;
    }
    return -1;
}

bool JS_IsDigitChar(uint32_t c, int32_t radix)
{
    return JS_DigitValue(c, radix) >= 0;
}

void JS_IntegerToRadix(double x, int32_t radix, char* out, size_t capacity)
{
    // Holds the digits least significant first. The longest case is radix 2, where the largest
    // finite double has 1024 digits.
    char digits[1280];
    size_t n = 0;
    x = std::floor(x);
    if (x >= 9007199254740992.0 && std::isfinite(x))
    {
        // Past 2^53 a division of the double by the radix rounds, and each rounded quotient puts digits of
        // another number into the text: the whole number is divided exactly, as 32-bit limbs.
        int exponent = 0;
        // The fraction from frexp is at least 0.5 and below 1, so scaling it by 2^53 gives a whole
        // number without loss, and x equals mantissa * 2^shift. For 2^53 itself, that is 2^52 and
        // a shift of 1.
        const auto mantissa = static_cast<uint64_t>(std::ldexp(std::frexp(x, &exponent), 53));
        const int shift = exponent - 53;
        // Above the shift / 32 zero limbs, a 53-bit mantissa moved by up to 31 bits spans at most
        // 84 bits, which is three limbs.
        std::vector<uint32_t> limbs(static_cast<size_t>(shift / 32 + 3), 0);
        const int bits = shift % 32;
        const uint64_t low = mantissa << bits;
        const size_t first = static_cast<size_t>(shift / 32);
        limbs[first] = static_cast<uint32_t>(low);
        limbs[first + 1] = static_cast<uint32_t>(low >> 32);
        // Shifting a 64-bit value by 64 is undefined, so a shift of whole limbs is handled apart.
        limbs[first + 2] = bits != 0 ? static_cast<uint32_t>(mantissa >> (64 - bits)) : 0;
        while (!limbs.empty() && n < sizeof(digits))
        {
            uint64_t remainder = 0;
            for (size_t i = limbs.size(); i-- > 0;)
            {
                // Long division from the top limb down: the remainder is below the radix, so each
                // quotient fits its 32-bit limb, and the last remainder is the next digit.
                const uint64_t part = (remainder << 32) | limbs[i];
                limbs[i] = static_cast<uint32_t>(part / static_cast<uint64_t>(radix));
                remainder = part % static_cast<uint64_t>(radix);
            }
            // Shortens the next division, and ends the outer loop once the quotient is zero.
            while (!limbs.empty() && limbs.back() == 0)
                limbs.pop_back();
            digits[n++] = kLowerDigits[remainder];
        }
    }
    else
        do
        {
            // Runs at least once, so 0 gives "0". For 255 in radix 16 it takes 15 twice, giving
            // "ff".
            digits[n++] = kLowerDigits[static_cast<int32_t>(std::fmod(x, radix))];
            x = std::floor(x / radix);
        } while (x > 0 && n < sizeof(digits));
    size_t written = 0;
    // Turns the digits round and keeps one byte for the zero; a buffer too small loses the least
    // significant digits.
    while (n > 0 && written + 1 < capacity)
        out[written++] = digits[--n];
    out[written] = '\0';
}

void JS_FractionToRadix(double f, int32_t radix, char* out, size_t capacity)
{
    // A radix that is not a power of two may never exhaust the fraction: the buffer bounds the digits.
    size_t n = 0;
    while (f > 0 && n + 1 < capacity)
    {
        double whole;
        // 0.625 in radix 2 gives 1, 0 and 1, leaving nothing: "101". Digits past the buffer are
        // cut, not rounded.
        f = std::modf(f * radix, &whole);
        out[n++] = kLowerDigits[static_cast<int32_t>(whole)];
    }
    out[n] = '\0';
}

// A null object, or one without a "[[Class]]" text, gives "[object ]".
void JS_Object_ToString(RValue* out, ZVObjectBase* object)
{
    const char* className = "";
    if (object != nullptr && object->m_pVariables != nullptr)
    {
        if (RVariable* node = VariableMap_FindByName(object->m_pVariables, "[[Class]]"))
        {
            if (const char* text = RValueStringPtr(&node->m_Value)) className = text;
        }
    }
    std::string text = "[object ";
    text += className;
    text += "]";
    ZVSetString(out, text.c_str());
}

// Looks at the bit itself because a comparison cannot tell -0.0 from 0.0.
bool JS_SignBitClear(double d)
{
    return (std::bit_cast<uint64_t>(d) >> 63) == 0;
}

// Compares exactly, letter case included, and walks the table from the front, so the search does
// not rely on its order.
bool Variable_IsBuiltInName(const char* name)
{
    if (name == nullptr) return false;
    for (const char* entry : kGlobalBuiltinNames)
    {
        if (std::strcmp(entry, name) == 0) return true;
    }
    return false;
}

void JS_Math_random(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    // What result held must go before its kind and payload are overwritten, or it would leak.
    if (RValue_CanOwn(result)) RValueRelease(result);
    result->kind = VALUE_REAL;
    result->flags = 0;
    // Converted before dividing, as an integer division would give 0 for nearly every draw. The
    // sequence is shared with any other user of std::rand.
    result->val = static_cast<double>(std::rand()) / RAND_MAX;
}
