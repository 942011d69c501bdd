// JSON text for maps with nested maps and lists, and maps from JSON text. json-c parses and prints; the
// wrapping of texts that are not objects builds json-c objects, so no game text is ever pasted into JSON.
#include "Files/Support/DS_Json.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <json-c/json.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
// The parser's depth: it reads at most kMaxDepth - 1 objects and arrays nested in one another, counting
// the value inside the innermost. The encoder writes no deeper (a deeper value is null), so that every
// text it makes decodes again.
constexpr int kMaxDepth = 512;
constexpr int kMaxEncodedDepth = kMaxDepth - 1;
static_assert(kMaxEncodedDepth == JSON_MAX_ENCODED_DEPTH, "the header gives the encoder's depth");

// What a conversion to JSON keeps while it walks: the structures it is inside of, and the bound of what it has
// put in the tree.
struct Walk : JsonTextBound
{
    // The structures it is inside of, each with the depth at which it was opened.
    std::unordered_map<const void*, int> open;
    // Maps, lists and arrays already converted with nothing left out for depth and no mention left out but of a
    // structure opened inside them (below their own depth). What such a structure reaches leads back to none of
    // the structures open at any later mention of it, so each later mention at no greater depth shares the same
    // tree, and a structure held twice at each level is converted once, not once per path to it.
    struct Converted
    {
        json_object* tree;
        int depth;
        uint64_t printed;
        uint64_t least;
        size_t longest;
    };
    // Each tree here holds a reference of its own: a member named again in its object (a real key named by its
    // whole part, as another key is) replaces the tree written under the name, and frees it unless this keeps it.
    std::unordered_map<const void*, Converted> converted;
    // The least depth at which a structure was opened whose later mention was left out, since the conversion
    // in progress started; -1 once a mention was left out for depth.
    int shallowestCut = INT_MAX;
    // A zero below zero is written with a fraction, which the decoder reads back with its sign.
    bool signedZero = false;
    // NaN and the infinities are written as the parser's words for them, where they are otherwise null: for a
    // text that only this program reads back, which must not lose them.
    bool nonFiniteWords = false;

    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk()
    {
        for (auto& [structure, kept] : converted)
            json_object_put(kept.tree);
    }
};

// The shared tree of a structure converted whole before at the same depth or a deeper one, counted in the
// bound as printed once more; none otherwise.
json_object* Reuse(const void* structure, int depth, Walk& walk)
{
    const auto found = walk.converted.find(structure);
    if (found == walk.converted.end() || depth > found->second.depth) return nullptr;
    walk.printed += found->second.printed;
    walk.least += found->second.least;
    walk.longest = std::max(walk.longest, found->second.longest);
    return json_object_get(found->second.tree);
}

// Opens the structure for its conversion; false when it is already open or too deep, a mention left out.
bool Open(const void* structure, int depth, Walk& walk)
{
    if (depth >= kMaxEncodedDepth)
    {
        walk.shallowestCut = -1;
        return false;
    }
    const auto [at, opened] = walk.open.emplace(structure, depth);
    if (!opened) walk.shallowestCut = std::min(walk.shallowestCut, at->second);
    return opened;
}

// What a conversion started: the counts that tell whether it left anything out and what it put in the bound.
struct Started
{
    int shallowestCut;
    uint64_t printed;
    uint64_t least;
    size_t longest;
};

Started Start(Walk& walk)
{
    const Started started{walk.shallowestCut, walk.printed, walk.least, walk.longest};
    walk.shallowestCut = INT_MAX;
    walk.longest = 0;
    return started;
}

// Closes the structure and keeps its tree for later mentions when it was converted whole.
void Finish(const void* structure, json_object* tree, int depth, const Started& started, Walk& walk)
{
    walk.open.erase(structure);
    if (walk.shallowestCut > depth)
    {
        Walk::Converted& kept = walk.converted[structure];
        json_object_put(kept.tree);
        kept = {json_object_get(tree), depth, walk.printed - started.printed, walk.least - started.least, walk.longest};
    }
    walk.longest = std::max(walk.longest, started.longest);
    walk.shallowestCut = std::min(walk.shallowestCut, started.shallowestCut);
}
// Bytes of the printed value, separators and spacing around it included, beyond its texts.
constexpr uint64_t kPrintedValue = 40;

json_object* ValueToObject(const RValue* value, int depth, Walk& walk);

json_object* NewReal(double d, const Walk& walk)
{
    // JSON has no text for these.
    if (!std::isfinite(d))
    {
        if (!walk.nonFiniteWords) return nullptr;
        return json_object_new_double_s(d, std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity");
    }
    // The parser reads "-0" as the whole number 0, which has no sign: a map's text writes -0.0, so that the
    // sign comes back.
    if (walk.signedZero && d == 0 && std::signbit(d)) return json_object_new_double_s(d, "-0.0");
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text - 1, d).ptr;
    *end = 0;
    return json_object_new_double_s(d, text);
}

json_object* MapToObject(CDS_Map* map, int depth, Walk& walk)
{
    // A map that holds itself, directly or further down, is written once; the inner mention is null.
    if (depth < kMaxEncodedDepth && walk.open.count(map) == 0)
        if (json_object* shared = Reuse(map, depth, walk)) return shared;
    if (!Open(map, depth, walk)) return nullptr;
    const Started started = Start(walk);
    json_object* object = json_object_new_object();
    for (DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->EntryAfter(e))
    {
        std::string name;
        if (e->m_Key.Kind() == VALUE_STRING)
        {
            const RefString* s = e->m_Key.pRefString;
            name = s != nullptr && s->m_pText != nullptr ? std::string(s->m_pText, size_t(s->m_length)) : "";
        }
        else if (e->m_Key.Kind() == VALUE_INT64)
            // Every digit: past 2^53 a real would name it by a neighbour.
            name = std::to_string(e->m_Key.v64);
        else
        {
            // The key's own number, read without the conversion's type error: a key with none (undefined, an
            // array, an object) is named 0, as a NaN or infinite one is.
            double d = std::nan("");
            switch (e->m_Key.Kind())
            {
            case VALUE_REAL:
            case VALUE_BOOL: d = e->m_Key.val; break;
            case VALUE_INT32:
            case VALUE_PTR: d = RValue_ToReal(&e->m_Key); break;
            default: break;
            }
            // Its whole part, every digit of it however large (-0 named as 0).
            char whole[400] = "0";
            if (std::isfinite(d)) std::snprintf(whole, sizeof whole, "%.0f", std::trunc(d) + 0.0);
            name = whole;
        }
        walk.Text(name.data(), name.size());
        json_object_object_add(object, name.c_str(), ValueToObject(&e->m_Value, depth + 1, walk));
    }
    Finish(map, object, depth, started, walk);
    return object;
}

json_object* ListToArray(CDS_List* list, int depth, Walk& walk)
{
    if (depth < kMaxEncodedDepth && walk.open.count(list) == 0)
        if (json_object* shared = Reuse(list, depth, walk)) return shared;
    if (!Open(list, depth, walk)) return nullptr;
    const Started started = Start(walk);
    json_object* array = json_object_new_array_ext(list->Size());
    for (int32_t i = 0; i < list->Size(); ++i)
        json_object_array_add(array, ValueToObject(list->GetItem(i), depth + 1, walk));
    Finish(list, array, depth, started, walk);
    return array;
}

json_object* ValueToObject(const RValue* value, int depth, Walk& walk)
{
    walk.printed += kPrintedValue;
    walk.least += 1;
    // As clearing holds it, only a marked real is the id of a nested structure: a mark on any other value is
    // passed over, and a real that is no id (NaN, out of range) names none.
    if ((value->kind & 0xFFFFu) == 0 && (value->kind & (KIND_MARKER_MAP | KIND_MARKER_LIST)) != 0)
    {
        const int32_t id = std::fabs(value->val) < 2147483648.0 ? int32_t(value->val) : -1;
        if ((value->kind & KIND_MARKER_MAP) != 0)
        {
            CDS_Map* map = DsMap_FromIndex(id);
            return map != nullptr ? MapToObject(map, depth, walk) : nullptr;
        }
        CDS_List* list = DsList_FromIndex(id);
        return list != nullptr ? ListToArray(list, depth, walk) : json_object_new_array();
    }
    switch (value->Kind())
    {
    case VALUE_REAL:
        return NewReal(value->val, walk);
    case VALUE_STRING:
    {
        const RefString* s = value->pRefString;
        if (s == nullptr || s->m_pText == nullptr) return json_object_new_string("");
        walk.Text(s->m_pText, size_t(s->m_length));
        return json_object_new_string_len(s->m_pText, s->m_length);
    }
    case VALUE_ARRAY:
    {
        const RefArray* a = value->pRefArray;
        if (a != nullptr && depth < kMaxEncodedDepth && walk.open.count(a) == 0)
            if (json_object* shared = Reuse(a, depth, walk)) return shared;
        if (a == nullptr && depth < kMaxEncodedDepth) return json_object_new_array();
        if (!Open(a, depth, walk)) return depth < kMaxEncodedDepth ? json_object_new_array() : nullptr;
        json_object* array = json_object_new_array();
        const Started started = Start(walk);
        for (int32_t r = 0; r < a->rowCount; ++r)
            for (int32_t c = 0; c < a->pRows[r].length; ++c)
                json_object_array_add(array, ValueToObject(&a->pRows[r].pData[c], depth + 1, walk));
        Finish(a, array, depth, started, walk);
        return array;
    }
    case VALUE_PTR:
    {
        char text[32];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case VALUE_UNDEFINED:
        return json_object_new_object();
    // Whole numbers and truth values keep their worth rather than turning into null.
    case VALUE_INT32:
        return json_object_new_int64(value->v32);
    case VALUE_INT64:
        return json_object_new_int64(value->v64);
    case VALUE_BOOL:
        return json_object_new_boolean(value->v64 != 0);
    default:
        return nullptr;
    }
}

void SetString(RValue* out, const char* text, size_t length)
{
    auto* record = new RefString(int32_t(length));
    if (length > 0) std::memcpy(record->m_pText, text, length);
    record->m_pText[length] = 0;
    RValue_SetUndefined(out);
    out->kind = VALUE_STRING;
    out->flags = 0;
    out->pRefString = record;
}

// Keys repeat across the objects of one text: each distinct key text is made once and shared by the maps.
class KeyCache
{
public:
    KeyCache() = default;
    ~KeyCache()
    {
        for (auto& [text, record] : m_Keys)
            RefStringRelease(record);
    }
    KeyCache(const KeyCache&) = delete;
    KeyCache& operator=(const KeyCache&) = delete;

    RefString* Get(const char* name, size_t length)
    {
        const auto found = m_Keys.find(std::string_view(name, length));
        if (found != m_Keys.end()) return found->second;
        auto* record = new RefString(int32_t(length));
        if (length > 0) std::memcpy(record->m_pText, name, length);
        record->m_pText[length] = 0;
        m_Keys.emplace(std::string_view(record->m_pText, length), record);
        return record;
    }

    // Object members met by the conversion, null ones included.
    size_t members = 0;

private:
    std::unordered_map<std::string_view, RefString*> m_Keys;
};

int32_t ObjectToNewMap(json_object* object, KeyCache& keys);
int32_t ArrayToNewList(json_object* array, KeyCache& keys);

// False for JSON null: such members are left out of maps.
bool ToValue(json_object* item, RValue* out, KeyCache& keys)
{
    switch (json_object_get_type(item))
    {
    case json_type_null:
        return false;
    case json_type_boolean:
        *out = ZVReal(json_object_get_boolean(item) ? 1.0 : 0.0);
        return true;
    case json_type_double:
    case json_type_int:
        *out = ZVReal(json_object_get_double(item));
        return true;
    case json_type_string:
        SetString(out, json_object_get_string(item), size_t(json_object_get_string_len(item)));
        return true;
    case json_type_object:
        *out = ZVReal(ObjectToNewMap(item, keys));
        out->kind = KIND_MARKER_MAP;
        return true;
    case json_type_array:
        *out = ZVReal(ArrayToNewList(item, keys));
        out->kind = KIND_MARKER_LIST;
        return true;
    }
    return false;
}

void AddMembers(json_object* object, CDS_Map* map, KeyCache& keys)
{
    RValue key;
    key.kind = VALUE_STRING;
    key.flags = 0;
    json_object_object_foreach(object, name, member)
    {
        keys.members += 1;
        RValue value;
        if (!ToValue(member, &value, keys)) continue;
        // The map takes its own reference; the cache keeps one until the text is done.
        key.pRefString = keys.Get(name, std::strlen(name));
        map->Add(&key, &value);
        RValueRelease(&value);
    }
}

int32_t ObjectToNewMap(json_object* object, KeyCache& keys)
{
    // Sized by its members (the default table is far larger than most decoded objects need), with room
    // for the game to add more.
    auto* map = new CDS_Map(std::max(8, 2 * json_object_object_length(object)));
    AddMembers(object, map, keys);
    const int32_t id = DsMap_AllocSlot();
    g_DsMaps.Store(id, map);
    return id;
}

int32_t ArrayToNewList(json_object* array, KeyCache& keys)
{
    const int32_t id = DsList_AllocSlot();
    g_DsLists.Store(id, new CDS_List());
    CDS_List* list = DsList_FromIndex(id);
    const size_t count = json_object_array_length(array);
    for (size_t i = 0; i < count && list != nullptr; ++i)
    {
        RValue value;
        if (!ToValue(json_object_array_get_idx(array, i), &value, keys)) value = ZVReal(0.0);
        list->Add(&value);
        RValueRelease(&value);
        // The parsed element is done with: giving its memory back now lets the next elements' maps reuse
        // it, instead of the whole parsed tree and every map being held at once.
        json_object_array_put_idx(array, i, nullptr);
    }
    return id;
}

} // namespace

// The parser would read 1e29 written out whole as 1.8e19.
std::string Json_WidenLongIntegers(const char* text, size_t length)
{
    constexpr size_t kLongRun = 19;
    size_t run = 0;
    bool any = false;
    for (size_t i = 0; i < length && !any; ++i)
    {
        run = text[i] >= '0' && text[i] <= '9' ? run + 1 : 0;
        any = run >= kLongRun;
    }
    if (!any) return std::string();
    std::string out;
    out.reserve(length + 16);
    // The quote that opened the text being copied; the script runtime's parser also takes texts in single
    // quotes and comments, whose digits are no number either and whose quotes open no text.
    char quote = 0;
    for (size_t i = 0; i < length;)
    {
        const char c = text[i];
        if (quote != 0)
        {
            out += c;
            if (c == '\\' && i + 1 < length) out += text[++i];
            else if (c == quote) quote = 0;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < length && (text[i + 1] == '*' || text[i + 1] == '/'))
        {
            const char* close = text[i + 1] == '*' ? "*/" : "\n";
            const std::string_view rest(text + i + 2, length - i - 2);
            const size_t found = rest.find(close);
            const size_t end = found == std::string_view::npos ? length : i + 2 + found + std::strlen(close);
            out.append(text + i, end - i);
            i = end;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        if (c < '0' || c > '9')
        {
            out += c;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < length && text[end] >= '0' && text[end] <= '9')
            ++end;
        out.append(text + i, end - i);
        // Digits after a point or in an exponent are not a number's integer part.
        const char before = i > 0 ? text[i - 1] : 0;
        const bool integerPart = before != '.' && before != 'e' && before != 'E' && before != '+' &&
                                 !(before == '-' && i > 1 && (text[i - 2] == 'e' || text[i - 2] == 'E'));
        const bool whole = end >= length || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
        if (integerPart && whole && end - i >= kLongRun) out += ".0";
        i = end;
    }
    return out;
}

namespace
{

// Members written in the text: in a text that parsed, every colon outside a string separates a name from
// its value. The parser takes a name in single quotes too, so those quotes open a string as well.
size_t MembersInText(const char* text, size_t length)
{
    size_t count = 0;
    char quote = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == ':')
            ++count;
    }
    return count;
}

// Members the parsed tree holds; the parser keeps one member for a name written twice in an object.
size_t MembersInTree(json_object* object)
{
    size_t count = 0;
    if (json_object_is_type(object, json_type_object))
    {
        json_object_object_foreach(object, name, member)
        {
            static_cast<void>(name);
            count += 1 + MembersInTree(member);
        }
    }
    else if (json_object_is_type(object, json_type_array))
    {
        const size_t elements = json_object_array_length(object);
        for (size_t i = 0; i < elements; ++i) count += MembersInTree(json_object_array_get_idx(object, i));
    }
    return count;
}

// The name a quoted key stands for, its escapes resolved, as the parser keeps it: up to a zero byte that
// an escape writes in it.
std::string KeyName(const char* quoted, size_t length)
{
    if (std::memchr(quoted, '\\', length) == nullptr) return std::string(quoted + 1, length - 2);
    std::string name;
    if (json_object* decoded = json_tokener_parse(std::string(quoted, length).c_str()))
    {
        if (json_object_is_type(decoded, json_type_string)) name = json_object_get_string(decoded);
        json_object_put(decoded);
    }
    return name;
}

// The text without every member whose name an earlier member of the same object already gave a value
// other than null: an object read into a map keeps the first value of a repeated name, while the parser
// keeps the last. The text has parsed once, so it is well formed.
std::string WithoutRepeatedMembers(const char* text, size_t length)
{
    struct Open
    {
        bool object;
        std::unordered_set<std::string> names;
        size_t memberStart;
        bool dropping;
    };
    std::vector<Open> open;
    std::vector<std::pair<size_t, size_t>> dropped;
    size_t keyStart = 0;
    size_t keyEnd = 0;
    auto endMember = [&](size_t at) {
        Open& o = open.back();
        if (o.object && o.dropping) dropped.emplace_back(o.memberStart, at);
        o.dropping = false;
        o.memberStart = at;
    };
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        if (c == '"' || c == '\'')
        {
            const size_t start = i;
            for (++i; i < length && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            keyStart = start;
            keyEnd = i + 1;
        }
        else if (c == '{' || c == '[')
            open.push_back(Open{c == '{', {}, i + 1, false});
        else if ((c == '}' || c == ']') && !open.empty())
        {
            endMember(i);
            open.pop_back();
        }
        else if (c == ',' && !open.empty())
            endMember(i);
        else if (c == ':' && !open.empty() && keyEnd > keyStart)
        {
            size_t value = i + 1;
            while (value < length && std::isspace(static_cast<unsigned char>(text[value]))) ++value;
            const bool null = length - value >= 4 && std::memcmp(text + value, "null", 4) == 0;
            std::string name = KeyName(text + keyStart, keyEnd - keyStart);
            Open& o = open.back();
            if (o.names.count(name) != 0)
                o.dropping = true;
            else if (!null)
                o.names.insert(std::move(name));
        }
    }
    // A member dropped inside a member that is dropped whole ends before it and starts after it.
    std::sort(dropped.begin(), dropped.end());
    std::string out;
    out.reserve(length);
    size_t copied = 0;
    for (const auto& range : dropped)
    {
        if (range.first < copied) continue;
        out.append(text + copied, range.first - copied);
        copied = range.second;
    }
    out.append(text + copied, length - copied);
    return out;
}

// The whole text as one JSON value, or null when it does not parse or something follows the value. The
// parser keeps the last value of a name written twice in an object; ParseFirstNames gives the tree of the
// text without such repeats, for conversions that cannot count the members they meet.
json_object* Parse(const char* text, size_t length);
json_object* ParseFirstNames(const char* text, size_t length)
{
    json_object* object = Parse(text, length);
    if (object == nullptr || MembersInTree(object) == MembersInText(text, length)) return object;
    json_object_put(object);
    const std::string firstOnly = WithoutRepeatedMembers(text, length);
    return Parse(firstOnly.data(), firstOnly.size());
}

json_object* Parse(const char* text, size_t length)
{
    if (length > size_t(INT32_MAX)) return nullptr;
    const std::string widened = Json_WidenLongIntegers(text, length);
    if (!widened.empty())
    {
        if (widened.size() > size_t(INT32_MAX)) return nullptr;
        text = widened.c_str();
        length = widened.size();
    }
    json_tokener* tokener = json_tokener_new_ex(kMaxDepth);
    if (tokener == nullptr) return nullptr;
    json_tokener_set_flags(tokener, JSON_TOKENER_STRICT);
    json_object* object = json_tokener_parse_ex(tokener, text, int(length));
    if (object != nullptr)
    {
        for (size_t at = json_tokener_get_parse_end(tokener); at < length; ++at)
        {
            if (std::isspace(static_cast<unsigned char>(text[at]))) continue;
            json_object_put(object);
            object = nullptr;
            break;
        }
    }
    json_tokener_free(tokener);
    return object;
}

// A map holding the value under "default".
int32_t DefaultMap(json_object* value, size_t* members = nullptr)
{
    json_object* wrapper = json_object_new_object();
    json_object_object_add(wrapper, "default", value);
    KeyCache keys;
    const int32_t id = ObjectToNewMap(wrapper, keys);
    json_object_put(wrapper);
    // The wrapper's own member is not in any text.
    if (members != nullptr) *members = keys.members - 1;
    return id;
}

// The map of a parsed object or array text. The parser keeps the last value of a name written twice in an
// object, a map the first: when the conversion met fewer members than the text writes, the map goes and
// the text without its repeated members is converted instead. Counting while converting costs nothing
// more; only a text with a repeat is read twice.
int32_t TextToNewMap(json_object* parsed, const char* text, size_t length)
{
    for (int pass = 0;; ++pass)
    {
        size_t members = 0;
        int32_t id;
        if (json_object_is_type(parsed, json_type_object))
        {
            KeyCache keys;
            id = ObjectToNewMap(parsed, keys);
            json_object_put(parsed);
            members = keys.members;
        }
        else
            id = DefaultMap(parsed, &members);
        if (pass > 0 || members == MembersInText(text, length)) return id;
        const std::string firstOnly = WithoutRepeatedMembers(text, length);
        parsed = Parse(firstOnly.data(), firstOnly.size());
        if (parsed == nullptr) return id;
        DsMap_Destroy(id);
    }
}
} // namespace

void JsonTextBound::Text(const char* text, size_t length)
{
    longest = std::max(longest, length);
    uint64_t bytes = 2 + length;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\' || c == '/') bytes += 5;
    }
    printed += bytes;
    least += 2 + length;
}

bool JSON_PrintWhole(json_object* tree, const JsonTextBound& bound, std::string* text)
{
    // A structure held twice at each of many levels converts to a small tree that prints past any limit:
    // printing it would take as long as the text is long.
    if (bound.least > uint64_t(std::max<int64_t>(Text_LengthLimit(), 0)))
    {
        text->clear();
        return false;
    }
    size_t length = 0;
    const char* printed = json_object_to_json_string_length(tree, JSON_C_TO_STRING_SPACED, &length);
    // The printer leaves out a piece that would carry its text past 2 GiB and goes on with the rest. A tree
    // bound to print shorter than that is whole; otherwise a text that came within its longest piece (a
    // string, a name, or a few bytes of a number or of the punctuation) of the limit may have lost a
    // string's bytes.
    constexpr uint64_t kPrinterLimit = uint64_t(INT32_MAX) - 16;
    const bool printedWhole = bound.printed + kPrintedValue < kPrinterLimit ||
                              length + std::max<uint64_t>(bound.longest, kPrintedValue) < kPrinterLimit;
    const bool whole = printed != nullptr && printedWhole && int64_t(length) <= Text_LengthLimit();
    if (whole)
        text->assign(printed, length);
    else
        text->clear();
    return whole;
}

namespace
{
std::string EncodeMap(int32_t map, bool* tooLong, bool nonFiniteWords)
{
    if (tooLong != nullptr) *tooLong = false;
    CDS_Map* source = DsMap_FromIndex(map);
    if (source == nullptr) return std::string();
    Walk walk;
    walk.signedZero = true;
    walk.nonFiniteWords = nonFiniteWords;
    json_object* object = MapToObject(source, 0, walk);
    std::string text;
    const bool whole = JSON_PrintWhole(object, walk, &text);
    json_object_put(object);
    if (!whole && tooLong != nullptr) *tooLong = true;
    return text;
}
} // namespace

std::string Json_Encode(int32_t map, bool* tooLong)
{
    return EncodeMap(map, tooLong, false);
}

int32_t Json_DecodeText(const char* text, size_t length)
{
    if (text == nullptr) return -1;
    size_t first = 0, last = length;
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    const bool object = last > first && text[first] == '{' && text[last - 1] == '}';
    const bool array = last > first && text[first] == '[' && text[last - 1] == ']';
    if (object || array)
    {
        if (json_object* parsed = Parse(text, length))
        {
            if ((json_object_is_type(parsed, json_type_object) && object) ||
                (json_object_is_type(parsed, json_type_array) && array))
                return TextToNewMap(parsed, text, length);
            json_object_put(parsed);
        }
    }
    // Any other text, and a text that does not parse, is the string under "default".
    return DefaultMap(json_object_new_string_len(text, int(std::min(length, size_t(INT32_MAX)))));
}

int32_t Json_Decode(const RValue* argument)
{
    if (argument->Kind() == VALUE_STRING)
    {
        const RefString* s = argument->pRefString;
        if (s == nullptr || s->m_pText == nullptr) return Json_DecodeText("", 0);
        return Json_DecodeText(s->m_pText, size_t(s->m_length));
    }
    // Any other argument is the real it holds: the script runtime's truth value holds 1 or 0.
    const double real = argument->Kind() == VALUE_BOOL ? argument->val : RValue_ToReal(argument);
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", real);
    return DefaultMap(json_object_new_string(text));
}

bool Json_DsMapToText(int32_t map, char** text)
{
    ZV_ASSERT(text != nullptr, "callers hand the place where the text goes");
    if (DsMap_FromIndex(map) == nullptr) return true;
    bool tooLong = false;
    const std::string json = EncodeMap(map, &tooLong, true);
    if (tooLong) return false;
    MemoryManager::Free(*text);
    *text = ZVStrDup(json.c_str());
    return true;
}

int32_t Json_TextToDsMap(const char* text, int32_t map)
{
    ZV_ASSERT(text != nullptr, "callers hand a terminated text, empty at worst");
    json_object* parsed = ParseFirstNames(text, std::strlen(text));
    if (parsed == nullptr) return -1;
    int32_t result = -1;
    if (json_object_is_type(parsed, json_type_object))
    {
        KeyCache keys;
        if (map < 0)
            result = ObjectToNewMap(parsed, keys);
        else if (CDS_Map* target = DsMap_FromIndex(map))
            AddMembers(parsed, target, keys);
    }
    json_object_put(parsed);
    return result;
}

json_object* JSON_ValueToJson(const RValue* value, JsonTextBound* bound)
{
    Walk walk;
    json_object* json = ValueToObject(value, 0, walk);
    if (bound != nullptr)
    {
        bound->printed += walk.printed;
        bound->least += walk.least;
        bound->longest = std::max(bound->longest, walk.longest);
    }
    return json;
}
