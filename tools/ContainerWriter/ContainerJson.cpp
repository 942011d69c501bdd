// The JSON form of a container description: {"chunks": [ {"tag": "GEN8", ...}, ... ]}, one object
// per chunk in container order; fields are named as in ContainerWriter.h, absent fields keep defaults.
// A chunk written as {"include": "file.json"} is that file's object, so that a large description can
// keep each asset kind in a file of its own; included files are looked up in the description's folder,
// then in the further folders given to WriteFromJson.
#include "tools/ContainerWriter/ContainerWriter.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <type_traits>

#include <json-c/json.h>

namespace Pack
{
namespace
{
// Turns the JSON text of a container description into the container's bytes. WriteFromJson parses
// the text and walks its chunk list in order; ReadChunk picks a reader by tag and passes the
// filled structures to a CContainerWriter, whose Finish gives the output. The readers rest on
// small field helpers that leave a member at its default when its key is absent. The name tables
// in s_Names carry over from chunk to chunk, so sprites must be listed before the objects that
// name them, and objects before the rooms. Bad input is thrown as JsonError and comes out of
// WriteFromJson as false with a message.
struct JsonError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Looks a key up without taking a reference: the result belongs to the parsed tree and is valid
// only until the root is released. A key whose value is JSON null also gives nullptr, so writing
// null has the same effect as leaving the field out.
json_object* Field(json_object* o, const char* key)
{
    json_object* v = nullptr;
    return json_object_object_get_ex(o, key, &v) ? v : nullptr;
}

std::string Quoted(const char* key)
{
    return std::string("\"") + key + "\"";
}

// Numbers may be given as JSON numbers or as texts ("0x80000000"), which covers unsigned words. The value is
// kept in 128 bits so that every 64-bit word, read signed or unsigned, fits before its field's range is checked.
__int128 AsInteger(json_object* v, const char* key)
{
    if (json_object_is_type(v, json_type_string))
    {
        const char* text = json_object_get_string(v);
        char* end = nullptr;
        // strtoll and strtoull set errno on overflow but do not clear it on success, so a leftover
        // ERANGE from an earlier call would make a good number look out of range.
        errno = 0;
        // The sign decides the parser, because strtoull accepts a minus and wraps it: "-1" would
        // come back as 18446744073709551615 and then fail the range check of a 32-bit field.
        // Unsigned parsing is still needed for the other texts, since words from 2^63 up do not
        // fit strtoll.
        const bool negative = std::strchr(text, '-') != nullptr;
        // Base 0 takes the base from the prefix: "0x10" is 16, "10" is 10, and a leading zero
        // means octal, so "010" is 8.
        const __int128 n = negative ? __int128(std::strtoll(text, &end, 0)) : __int128(std::strtoull(text, &end, 0));
        // The first test catches a text with no digits at all, such as "" or "abc"; the second
        // catches anything left after the number, such as "12px".
        if (end == text || *end != 0) throw JsonError(Quoted(key) + " is not a number: " + text);
        if (errno == ERANGE) throw JsonError(Quoted(key) + " is out of range: " + text);
        return n;
    }
    // A boolean counts as 1 or 0, so an integer flag in a description may be written as true or
    // false.
    if (json_object_is_type(v, json_type_boolean)) return json_object_get_boolean(v) ? 1 : 0;
    if (json_object_is_type(v, json_type_int))
    {
        const int64_t n = json_object_get_int64(v);
        // json-c keeps integers above the signed range as unsigned; the signed reading saturates there.
        if (n == INT64_MAX) return __int128(json_object_get_uint64(v));
        return n;
    }
    if (json_object_is_type(v, json_type_double))
    {
        const double d = json_object_get_double(v);
        // Written as a negated "inside the range" test so that NaN, which fails both comparisons,
        // is refused too. The check must come before the casts below, because converting a double
        // that the integer type cannot hold is undefined.
        if (!(d > -9223372036854775808.0 - 1.0 && d < 18446744073709551616.0))
            throw JsonError(Quoted(key) + " is out of range: " + json_object_to_json_string(v));
        // The fraction is dropped toward zero, so 2.9 gives 2 and -2.9 gives -2. Negative values
        // go through the signed type and the rest through the unsigned one, because neither covers
        // the whole accepted range: 1e19 fits only uint64_t, and -5 only int64_t.
        return d < 0 ? __int128(int64_t(d)) : __int128(uint64_t(d));
    }
    throw JsonError(Quoted(key) + " is not a number");
}

// A field of N bits takes any value that is an N-bit word read signed or unsigned (-1 and 0xFFFFFFFF both
// fill a 32-bit word); anything wider would be cut silently, so it is refused with the field's name.
template <typename T> T Checked(__int128 n, const char* key, json_object* v)
{
    using U = std::make_unsigned_t<T>;
    using S = std::make_signed_t<T>;
    // The lower limit comes from the signed form of T and the upper from the unsigned form,
    // whichever of the two T itself is. An int32_t and a uint32_t field thus accept the same
    // values, from -2147483648 to 4294967295.
    const __int128 lowest = std::numeric_limits<S>::min(), highest = std::numeric_limits<U>::max();
    if (n < lowest || n > highest)
        throw JsonError(Quoted(key) + " is " + json_object_to_json_string(v) + ", outside " +
                        std::to_string(static_cast<long long>(lowest)) + " to " +
                        std::to_string(static_cast<unsigned long long>(highest)));
    // Going through the unsigned type keeps the low bits of n as they are, and the second cast
    // only reads them in T's signedness. For an int32_t, 0xFFFFFFFF becomes 4294967295 and then
    // -1; for a uint32_t, -1 becomes 4294967295.
    return static_cast<T>(static_cast<U>(n));
}

// Reads a value that is already in hand, such as a list element. The key is used for error
// messages only, so an element is reported under the name of its list. A null element is no number
// and is refused.
template <typename T> T IntOf(json_object* v, const char* key)
{
    return Checked<T>(AsInteger(v, key), key, v);
}

// T is deduced from the member passed as out, so the accepted range follows the member's declared
// type. Changing that type in the structure changes which descriptions are refused, with no edit
// here. When the key is absent, out is not touched and keeps the structure's default.
template <typename T> void Int(json_object* o, const char* key, T& out)
{
    if (json_object* v = Field(o, key)) out = IntOf<T>(v, key);
}

// An integer field that also has a sensible range of its own.
template <typename T> void IntIn(json_object* o, const char* key, T& out, int64_t lowest, int64_t highest)
{
    // Unlike Int, this compares with the caller's limits alone and does not call Checked, so the
    // limits passed in must themselves fit T. The calls here use 0 or 1 up to 16384 on their
    // fields. The limits apply to a value that is given; an absent key leaves out as it was.
    json_object* v = Field(o, key);
    if (v == nullptr) return;
    const __int128 n = AsInteger(v, key);
    if (n < lowest || n > highest)
        throw JsonError(Quoted(key) + " is " + json_object_to_json_string(v) + ", outside " + std::to_string(lowest) +
                        " to " + std::to_string(highest));
    out = static_cast<T>(n);
}

void Bool(json_object* o, const char* key, bool& out)
{
    // A value that is not a JSON boolean goes through AsInteger, and anything but zero is true.
    // The text "1" therefore works while the text "true" is refused as not a number, and 0.5 is
    // false because its fraction is dropped before the comparison.
    if (json_object* v = Field(o, key))
        out = json_object_is_type(v, json_type_boolean) ? json_object_get_boolean(v) != 0 : AsInteger(v, key) != 0;
}

void Float(json_object* o, const char* key, float& out)
{
    json_object* v = Field(o, key);
    if (v == nullptr) return;
    double d = 0;
    if (json_object_is_type(v, json_type_string))
    {
        const char* text = json_object_get_string(v);
        char* end = nullptr;
        // strtod also accepts words such as "inf" and "nan", which end cleanly and so pass the
        // test below; the isfinite check further down is what refuses them.
        d = std::strtod(text, &end);
        if (end == text || *end != 0) throw JsonError(Quoted(key) + " is not a number: " + text);
    }
    else if (json_object_is_type(v, json_type_int) || json_object_is_type(v, json_type_double))
        d = json_object_get_double(v);
    else
        throw JsonError(Quoted(key) + " is not a number");
    // The limit is tested on the double, before narrowing, because converting a finite double
    // beyond the float range is undefined. A value like 1e39 stops here with its field's name,
    // while 0.1 passes and is merely rounded to the nearest float.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        throw JsonError(Quoted(key) + " is " + json_object_to_json_string(v) + ", outside the range of a float");
    out = static_cast<float>(d);
}

void Text(json_object* o, const char* key, std::string& out)
{
    if (json_object* v = Field(o, key))
    {
        // Numbers are not turned into texts: "name": 5 is an error, although json-c itself would
        // hand out "5" for it.
        if (!json_object_is_type(v, json_type_string)) throw JsonError(std::string("\"") + key + "\" is not a text");
        out = json_object_get_string(v);
    }
}

// Separates three cases for its callers: an absent or null key gives nullptr, a list gives the
// list even when it is empty, and any other value throws. ReadRoom relies on the difference
// between absent and empty for its layers.
json_object* Array(json_object* o, const char* key)
{
    json_object* v = Field(o, key);
    if (v && !json_object_is_type(v, json_type_array)) throw JsonError(std::string("\"") + key + "\" is not a list");
    return v;
}

// Calls read on each element in order, so an element's position in the JSON is its index in the
// result. An absent key gives an empty vector. Null elements are handed to read as nullptr: a
// reader that goes through Field then returns a structure with its defaults, whereas IntOf refuses
// it.
template <typename T, typename F> std::vector<T> List(json_object* o, const char* key, F read)
{
    std::vector<T> out;
    if (json_object* a = Array(o, key))
        for (size_t i = 0; i < json_object_array_length(a); ++i)
            out.push_back(read(json_object_array_get_idx(a, i)));
    return out;
}

// A list whose null entries are empty slots.
template <typename T, typename F> std::vector<std::optional<T>> Slots(json_object* o, const char* key, F read)
{
    std::vector<std::optional<T>> out;
    if (json_object* a = Array(o, key))
        for (size_t i = 0; i < json_object_array_length(a); ++i)
        {
            json_object* e = json_object_array_get_idx(a, i);
            // An empty slot still takes its place in the list, so the entries after it keep their
            // index. With ["a", null, "b"] as entries, the third is still number 2; dropping the
            // null would shift every later index that other chunks refer to.
            if (e == nullptr)
                out.push_back(std::nullopt);
            else
                out.push_back(read(e));
        }
    return out;
}

// Sprites and objects by name, as far as the description has listed them: a field that refers to one may
// name it ("sprite": "spr_player") instead of giving its position, so that adding an asset re-points nothing.
// An object chunk's names are all known before its objects are read, since a parent may come after its child.
struct AssetNames
{
    std::map<std::string, int32_t> sprites, objects;
};
// Filled by ReadChunk from the SPRT and OBJT chunks, read by Ref, and reset at the start of each
// WriteFromJson call. It is one table for the whole process, so two descriptions must not be
// converted at the same time.
AssetNames s_Names;
// Marks a name that several entries share. Positions in a list start at 0, so a negative value
// cannot be mistaken for one.
constexpr int32_t kNameTwice = -2;

void CollectNames(json_object* chunk, const char* key, std::map<std::string, int32_t>& names)
{
    // The names are those of the latest chunk of this kind: a second one replaces the first one's
    // names instead of adding to them, which keeps the positions matched to a single list.
    names.clear();
    json_object* a = Array(chunk, key);
    for (size_t i = 0; a != nullptr && i < json_object_array_length(a); ++i)
    {
        json_object* name = nullptr;
        json_object* e = json_object_array_get_idx(a, i);
        // Entries without a usable name, empty slots included, are passed over, but i still counts
        // them. For [null, {"name": "spr_a"}] the table holds spr_a as 1, the same index Slots
        // gives it.
        if (e == nullptr || !json_object_object_get_ex(e, "name", &name) ||
            !json_object_is_type(name, json_type_string))
            continue;
        const auto [at, added] = names.emplace(json_object_get_string(name), int32_t(i));
        // A repeated name is no error by itself, only once a field refers to it, so descriptions
        // with duplicate names still convert when they use numbers. The first position is
        // overwritten as well, since choosing either entry would be arbitrary.
        if (!added) at->second = kNameTwice;
    }
}

// An index field that may name its asset instead; a text that starts like a number is a number.
void Ref(json_object* o, const char* key, int32_t& out, const std::map<std::string, int32_t>& names, const char* kind)
{
    json_object* v = Field(o, key);
    if (v == nullptr) return;
    if (json_object_is_type(v, json_type_string))
    {
        const std::string text = json_object_get_string(v);
        // A text whose first character is a digit or a sign falls through to IntOf, so "-1" and
        // "0x10" work as numbers. An asset whose name starts with a digit can therefore be
        // referred to only by its position. An empty text also falls through and is refused there
        // as not a number. The cast matters because isdigit is undefined for negative char values.
        if (!text.empty() && text[0] != '-' && text[0] != '+' && !std::isdigit(static_cast<unsigned char>(text[0])))
        {
            const auto it = names.find(text);
            if (it == names.end()) throw JsonError(Quoted(key) + " names no " + kind + ": " + text);
            if (it->second == kNameTwice) throw JsonError(Quoted(key) + " names two " + kind + "s: " + text);
            out = it->second;
            return;
        }
    }
    out = IntOf<int32_t>(v, key);
}

// Container offsets are 32-bit, so no file the container holds may be larger than its own limit; only a
// regular file has a size to check (a device or pipe could be read until memory runs out).
constexpr uint64_t kLargestFile = 0x7FFFFFFFu;

// Returns the whole file or throws; a short read is never passed on. The kind and size are checked
// with stat before the file is opened, so the buffer below is allocated only for a size within the
// limit. An empty file is valid and gives no bytes.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) throw JsonError("cannot read " + path + " named by \"file\"");
    if (!S_ISREG(info.st_mode)) throw JsonError("\"file\" names " + path + ", which is not a regular file");
    if (uint64_t(info.st_size) > kLargestFile)
        throw JsonError("\"file\" names " + path + ", which is larger than a container can hold");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw JsonError("cannot read " + path + " named by \"file\"");
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The buffer was sized from stat, so a file that shrank in between would leave zero bytes at
    // its end. Comparing the count actually read turns that into an error.
    if (static_cast<size_t>(in.gcount()) != bytes.size())
        throw JsonError("\"file\" names " + path + ", which ended before its size");
    return bytes;
}

// Sprite and texture sides: far above any texture a device takes, far below where their mask rows and
// pixel counts overflow.
constexpr int64_t kLargestImageSide = 16384;

std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> out;
    // Each step takes two characters and makes one byte of them: "0aFF" gives 10 and then 255.
    // Upper and lower case may be mixed, and a pair that does not start a hex number throws.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
    {
        unsigned v = 0;
        if (std::sscanf(text.c_str() + i, "%2x", &v) != 1) throw JsonError("bad hex bytes");
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// Bytes given inline as hex ("hex"), from a file ("file", relative to the description) or not at all.
std::vector<uint8_t> Blob(json_object* o, const std::string& baseFolder)
{
    std::string hex, file;
    Text(o, "hex", hex);
    Text(o, "file", file);
    // "file" wins when both keys are present. An absolute path is used as it stands; any other is
    // joined to baseFolder, which for an included chunk is the folder of the included file. With
    // neither key, Hex receives an empty text and the result is no bytes.
    if (!file.empty()) return ReadFile(file[0] == '/' ? file : baseFolder + "/" + file);
    return Hex(hex);
}

Header ReadHeader(json_object* o)
{
    Header h;
    // ReadChunk has already looked at the tag, but three tags share this reader, so the header has
    // to carry the one it was given.
    Text(o, "tag", h.tag);
    Int(o, "debug", h.debug);
    Int(o, "version", h.version);
    Text(o, "fileName", h.fileName);
    Text(o, "configName", h.configName);
    Int(o, "lastInstanceId", h.lastInstanceId);
    Int(o, "lastTileId", h.lastTileId);
    Int(o, "gameId", h.gameId);
    Text(o, "gameName", h.gameName);
    Int(o, "major", h.major);
    Int(o, "minor", h.minor);
    Int(o, "release", h.release);
    Int(o, "build", h.build);
    Int(o, "windowWidth", h.windowWidth);
    Int(o, "windowHeight", h.windowHeight);
    Int(o, "infoFlags", h.infoFlags);
    Text(o, "displayName", h.displayName);
    Int(o, "optionBits", h.optionBits);
    Int(o, "steamAppId", h.steamAppId);
    h.roomOrder = List<int32_t>(o, "roomOrder", [](json_object* e) { return IntOf<int32_t>(e, "roomOrder"); });
    return h;
}

Options ReadOptions(json_object* o)
{
    Options p;
    Int(o, "layout", p.layout);
    Int(o, "layout2Version", p.layout2Version);
    Bool(o, "fullScreen", p.fullScreen);
    Bool(o, "audioEngine", p.audioEngine);
    Bool(o, "showCursor", p.showCursor);
    Int(o, "windowColour", p.windowColour);
    Bool(o, "changeDisplayMode", p.changeDisplayMode);
    Int(o, "colourDepth", p.colourDepth);
    Int(o, "resolution", p.resolution);
    Int(o, "frequency", p.frequency);
    Bool(o, "altEnterSwitch", p.altEnterSwitch);
    Bool(o, "pauseWhenInactive", p.pauseWhenInactive);
    Bool(o, "errorsAreFatal", p.errorsAreFatal);
    Bool(o, "missingVariablesFail", p.missingVariablesFail);
    p.constants = List<Constant>(o, "constants",
                                 [](json_object* e)
                                 {
                                     Constant k;
                                     Text(e, "name", k.name);
                                     Text(e, "value", k.value);
                                     return k;
                                 });
    return p;
}

// Turns one entry of the OBJT chunk into an Object. Sprite, mask and parent may be names, so the
// sprite names must have been collected from an earlier SPRT chunk and the object names from this
// chunk before the first call.
Object ReadObject(json_object* o)
{
    Object b;
    Text(o, "name", b.name);
    Ref(o, "sprite", b.sprite, s_Names.sprites, "sprite");
    Bool(o, "visible", b.visible);
    Bool(o, "solid", b.solid);
    Int(o, "depth", b.depth);
    Bool(o, "persistent", b.persistent);
    Ref(o, "parent", b.parent, s_Names.objects, "object");
    Ref(o, "mask", b.mask, s_Names.sprites, "sprite");
    Int(o, "usesPhysics", b.usesPhysics);
    Int(o, "isSensor", b.isSensor);
    Int(o, "shape", b.shape);
    Float(o, "density", b.density);
    Float(o, "restitution", b.restitution);
    Int(o, "group", b.group);
    Float(o, "linearDamping", b.linearDamping);
    Float(o, "angularDamping", b.angularDamping);
    Float(o, "friction", b.friction);
    Int(o, "awake", b.awake);
    Int(o, "kinematic", b.kinematic);
    // "events": [{"kind": 0, "number": 0, "code": 12}, ...]
    for (const auto& e : List<std::pair<int32_t, Event>>(o, "events",
                                                         [](json_object* x)
                                                         {
                                                             int32_t kind = 0;
                                                             Event ev;
                                                             Int(x, "kind", kind);
                                                             Int(x, "number", ev.number);
                                                             Int(x, "code", ev.codeIndex);
                                                             return std::make_pair(kind, ev);
                                                         }))
    {
        // The kind becomes the index into the object's twelve event lists, so it has to be checked
        // before the access below. Within one kind the events keep the order of the description;
        // for example, {"kind": 3, "number": 1, "code": 12} is appended to list 3 as number 1 with
        // code index 12.
        if (e.first < 0 || e.first >= 12) throw JsonError("an event kind is 0 to 11");
        b.events[e.first].push_back(e.second);
    }
    return b;
}

RoomBackground ReadRoomBackground(json_object* o)
{
    RoomBackground b;
    Int(o, "visible", b.visible);
    Int(o, "foreground", b.foreground);
    Int(o, "index", b.index);
    Int(o, "x", b.x);
    Int(o, "y", b.y);
    Int(o, "tileH", b.tileH);
    Int(o, "tileV", b.tileV);
    Int(o, "speedH", b.speedH);
    Int(o, "speedV", b.speedV);
    Int(o, "stretch", b.stretch);
    return b;
}

RoomTile ReadTile(json_object* o)
{
    RoomTile t;
    Int(o, "x", t.x);
    Int(o, "y", t.y);
    Int(o, "background", t.background);
    Int(o, "left", t.left);
    Int(o, "top", t.top);
    Int(o, "width", t.width);
    Int(o, "height", t.height);
    Int(o, "depth", t.depth);
    Int(o, "id", t.id);
    Float(o, "scaleX", t.scaleX);
    Float(o, "scaleY", t.scaleY);
    Int(o, "colour", t.colour);
    return t;
}

Room ReadRoom(json_object* o)
{
    Room r;
    Text(o, "name", r.name);
    Text(o, "caption", r.caption);
    Int(o, "width", r.width);
    Int(o, "height", r.height);
    Int(o, "speed", r.speed);
    Int(o, "persistent", r.persistent);
    Int(o, "colour", r.colour);
    Int(o, "showColour", r.showColour);
    Int(o, "code", r.codeIndex);
    Int(o, "flags", r.flags);
    Int(o, "layoutVersion", r.layoutVersion);
    Int(o, "physics", r.physics);
    Float(o, "gravityX", r.gravityX);
    Float(o, "gravityY", r.gravityY);
    Float(o, "pixelsToMetres", r.pixelsToMetres);
    r.backgrounds = List<RoomBackground>(o, "backgrounds", ReadRoomBackground);
    r.views = List<RoomView>(o, "views",
                             [](json_object* e)
                             {
                                 RoomView v;
                                 Int(e, "enabled", v.enabled);
                                 Int(e, "viewX", v.viewX);
                                 Int(e, "viewY", v.viewY);
                                 Int(e, "viewW", v.viewW);
                                 Int(e, "viewH", v.viewH);
                                 Int(e, "portX", v.portX);
                                 Int(e, "portY", v.portY);
                                 Int(e, "portW", v.portW);
                                 Int(e, "portH", v.portH);
                                 Int(e, "borderH", v.borderH);
                                 Int(e, "borderV", v.borderV);
                                 Int(e, "speedH", v.speedH);
                                 Int(e, "speedV", v.speedV);
                                 Int(e, "follow", v.follow);
                                 return v;
                             });
    r.instances = List<RoomInstance>(o, "instances",
                                     [](json_object* e)
                                     {
                                         RoomInstance n;
                                         Int(e, "x", n.x);
                                         Int(e, "y", n.y);
                                         // The names come from the OBJT chunk, so a room that
                                         // names its objects needs that chunk earlier in the
                                         // description. Numeric indexes work in any chunk order.
                                         Ref(e, "object", n.object, s_Names.objects, "object");
                                         Int(e, "id", n.id);
                                         Int(e, "code", n.codeIndex);
                                         Float(e, "scaleX", n.scaleX);
                                         Float(e, "scaleY", n.scaleY);
                                         Int(e, "colour", n.colour);
                                         Float(e, "rotation", n.rotation);
                                         return n;
                                     });
    r.tiles = List<RoomTile>(o, "tiles", ReadTile);
    // Assigned only when the key is there: a description without "layers" leaves the member at its
    // default, while "layers": [] assigns an empty list. The "tiles" of a layer are treated the
    // same way below.
    if (Array(o, "layers"))
        r.layers = List<RoomLayer>(o, "layers",
                                   [](json_object* e)
                                   {
                                       RoomLayer l;
                                       Int(e, "id", l.id);
                                       Int(e, "kind", l.kind);
                                       Int(e, "depthIndex", l.depthIndex);
                                       // Uses the same fields as an entry of the room's own
                                       // "backgrounds" list, so a change to ReadRoomBackground
                                       // affects both places.
                                       if (json_object* b = Field(e, "background"))
                                           l.background = ReadRoomBackground(b);
                                       Int(e, "colour", l.colour);
                                       // Inside a layer "instances" is a list of plain numbers,
                                       // not of objects as in the room itself, and Ref is not
                                       // used, so names are not accepted here.
                                       l.instanceIds =
                                           List<int32_t>(e, "instances",
                                                         [](json_object* x) { return IntOf<int32_t>(x, "instances"); });
                                       if (Array(e, "tiles")) l.tiles = List<RoomTile>(e, "tiles", ReadTile);
                                       return l;
                                   });
    return r;
}

ExtensionPackage ReadExtensionPackage(json_object* o)
{
    ExtensionPackage p;
    Text(o, "internalName", p.internalName);
    Text(o, "name", p.name);
    Text(o, "auxiliary", p.auxiliary);
    // Files may be empty slots, while the functions inside a file may not: those are read with
    // List, where a null gives a function with default fields.
    p.files = Slots<ExtensionFile>(o, "files",
                                   [](json_object* e)
                                   {
                                       ExtensionFile f;
                                       Text(e, "fileName", f.fileName);
                                       Text(e, "finalName", f.finalName);
                                       Text(e, "initName", f.initName);
                                       Int(e, "kind", f.kind);
                                       f.functions = List<ExtensionFunction>(
                                           e, "functions",
                                           [](json_object* x)
                                           {
                                               ExtensionFunction fn;
                                               Text(x, "name", fn.name);
                                               Int(x, "id", fn.id);
                                               Int(x, "convention", fn.convention);
                                               Int(x, "returnType", fn.returnType);
                                               Text(x, "externalName", fn.externalName);
                                               fn.argumentTypes = List<uint32_t>(
                                                   x, "argumentTypes",
                                                   [](json_object* t)
                                                   { return static_cast<uint32_t>(AsInteger(t, "argumentTypes")); });
                                               return fn;
                                           });
                                       return f;
                                   });
    return p;
}

// Reads one chunk object and adds it to the writer; the order of these calls follows the order of
// the description. A tag with its own branch is read field by field, and any other four-character
// tag is added as raw bytes from "hex" or "file". baseFolder is where relative "file" paths start.
// A missing tag is an empty text and ends in the error at the bottom.
void ReadChunk(CContainerWriter& w, json_object* c, const std::string& baseFolder)
{
    std::string tag;
    Text(c, "tag", tag);
    if (tag == "GEN8" || tag == "GEN7" || tag == "GENL")
        w.Add(ReadHeader(c));
    else if (tag == "OPTN" && !Field(c, "hex"))
        w.Add(ReadOptions(c));
    else if (tag == "SCPT")
        w.AddScripts(Slots<Script>(c, "scripts",
                                   [](json_object* e)
                                   {
                                       Script s;
                                       Text(e, "name", s.name);
                                       Int(e, "code", s.codeIndex);
                                       return s;
                                   }));
    else if (tag == "OBJT")
    {
        // Has to run before the line below, which reads every object at once: a parent given by
        // name may be listed after its child, and Ref finds it only if the whole table is already
        // filled.
        CollectNames(c, "objects", s_Names.objects);
        w.AddObjects(Slots<Object>(c, "objects", ReadObject));
    }
    else if (tag == "TMLN")
        w.AddTimeLines(Slots<TimeLine>(c, "timeLines",
                                       [](json_object* e)
                                       {
                                           TimeLine t;
                                           Text(e, "name", t.name);
                                           t.moments = List<Moment>(e, "moments",
                                                                    [](json_object* m)
                                                                    {
                                                                        Moment x;
                                                                        Int(m, "time", x.time);
                                                                        Int(m, "code", x.codeIndex);
                                                                        return x;
                                                                    });
                                           return t;
                                       }));
    else if (tag == "PATH")
        w.AddPaths(Slots<Path>(c, "paths",
                               [](json_object* e)
                               {
                                   Path p;
                                   Text(e, "name", p.name);
                                   Int(e, "kind", p.kind);
                                   Int(e, "closed", p.closed);
                                   Int(e, "precision", p.precision);
                                   p.points = List<PathPoint>(e, "points",
                                                              [](json_object* q)
                                                              {
                                                                  PathPoint pt;
                                                                  Float(q, "x", pt.x);
                                                                  Float(q, "y", pt.y);
                                                                  Float(q, "speed", pt.speed);
                                                                  return pt;
                                                              });
                                   return p;
                               }));
    else if (tag == "ROOM")
        w.AddRooms(Slots<Room>(c, "rooms", ReadRoom));
    else if (tag == "TPAG")
        w.AddTexturePages(List<TexturePage>(c, "pages",
                                            [](json_object* e)
                                            {
                                                TexturePage p;
                                                Int(e, "x", p.x);
                                                Int(e, "y", p.y);
                                                Int(e, "sourceW", p.sourceW);
                                                Int(e, "sourceH", p.sourceH);
                                                Int(e, "offsetX", p.offsetX);
                                                Int(e, "offsetY", p.offsetY);
                                                Int(e, "drawnW", p.drawnW);
                                                Int(e, "drawnH", p.drawnH);
                                                Int(e, "frameW", p.frameW);
                                                Int(e, "frameH", p.frameH);
                                                Int(e, "texture", p.texture);
                                                return p;
                                            }));
    else if (tag == "TXTR")
        w.AddTextures(List<Texture>(c, "textures",
                                    [&](json_object* e)
                                    {
                                        Texture t;
                                        Int(e, "flags", t.flags);
                                        // The presence of "width" selects a generated image of one
                                        // colour, and "hex" and "file" are then not looked at.
                                        // Without it the image bytes come from Blob. A missing
                                        // "colour" leaves all 32 bits set.
                                        if (Field(e, "width"))
                                        {
                                            int32_t width = 0, height = 0;
                                            uint32_t colour = 0xFFFFFFFF;
                                            IntIn(e, "width", width, 1, kLargestImageSide);
                                            IntIn(e, "height", height, 1, kLargestImageSide);
                                            Int(e, "colour", colour);
                                            t.image = MakeSolidPng(width, height, colour);
                                        }
                                        else
                                            t.image = Blob(e, baseFolder);
                                        return t;
                                    }));
    else if (tag == "STRG")
        w.AddStrings(
            List<std::string>(c, "strings", [](json_object* e) { return std::string(json_object_get_string(e)); }));
    else if (tag == "BGND")
        w.AddBackgrounds(Slots<Background>(c, "backgrounds",
                                           [](json_object* e)
                                           {
                                               Background b;
                                               Text(e, "name", b.name);
                                               Int(e, "transparent", b.transparent);
                                               Int(e, "smooth", b.smooth);
                                               Int(e, "preload", b.preload);
                                               Int(e, "page", b.page);
                                               return b;
                                           }));
    else if (tag == "SPRT")
    {
        // Sprites do not refer to each other, so this is for the chunks that follow: objects may
        // give their sprite and mask by the names collected here.
        CollectNames(c, "sprites", s_Names.sprites);
        w.AddSprites(Slots<Sprite>(c, "sprites",
                                   [&](json_object* e)
                                   {
                                       Sprite s;
                                       Text(e, "name", s.name);
                                       IntIn(e, "width", s.width, 0, kLargestImageSide);
                                       IntIn(e, "height", s.height, 0, kLargestImageSide);
                                       Int(e, "bboxLeft", s.bboxLeft);
                                       Int(e, "bboxRight", s.bboxRight);
                                       Int(e, "bboxBottom", s.bboxBottom);
                                       Int(e, "bboxTop", s.bboxTop);
                                       Int(e, "transparent", s.transparent);
                                       Int(e, "smooth", s.smooth);
                                       Int(e, "preload", s.preload);
                                       Int(e, "bboxMode", s.bboxMode);
                                       Int(e, "precise", s.precise);
                                       Int(e, "originX", s.originX);
                                       Int(e, "originY", s.originY);
                                       s.frames = List<PageRef>(
                                           e, "frames", [](json_object* x) { return IntOf<PageRef>(x, "frames"); });
                                       Int(e, "specialKind", s.specialKind);
                                       // Depends on specialKind having been read just above. For
                                       // an ordinary sprite, kind 0, any "hex" or "file" in the
                                       // entry is ignored and the block stays at its default.
                                       if (s.specialKind != 0) s.specialBlock = Blob(e, baseFolder);
                                       return s;
                                   }));
    }
    else if (tag == "FONT")
        w.AddFonts(Slots<Font>(c, "fonts",
                               [](json_object* e)
                               {
                                   Font f;
                                   Text(e, "name", f.name);
                                   Text(e, "displayName", f.displayName);
                                   Int(e, "size", f.size);
                                   Int(e, "bold", f.bold);
                                   Int(e, "italic", f.italic);
                                   Int(e, "firstWord", f.firstWord);
                                   Int(e, "last", f.last);
                                   Int(e, "page", f.page);
                                   Float(e, "scaleX", f.scaleX);
                                   Float(e, "scaleY", f.scaleY);
                                   f.glyphs = List<Glyph>(e, "glyphs",
                                                          [](json_object* g)
                                                          {
                                                              Glyph x;
                                                              Int(g, "character", x.character);
                                                              Int(g, "x", x.x);
                                                              Int(g, "y", x.y);
                                                              Int(g, "width", x.width);
                                                              Int(g, "height", x.height);
                                                              Int(g, "advance", x.advance);
                                                              Int(g, "offset", x.offset);
                                                              return x;
                                                          });
                                   return f;
                               }));
    else if (tag == "SOND")
        w.AddSounds(Slots<Sound>(c, "sounds",
                                 [](json_object* e)
                                 {
                                     Sound d;
                                     Text(e, "name", d.name);
                                     Int(e, "kind", d.kind);
                                     Text(e, "fileType", d.fileType);
                                     Text(e, "fileName", d.fileName);
                                     Float(e, "volume", d.volume);
                                     Float(e, "pitch", d.pitch);
                                     Int(e, "group", d.group);
                                     Int(e, "audioIndex", d.audioIndex);
                                     return d;
                                 }));
    else if (tag == "AGRP")
        w.AddAudioGroups(
            List<std::string>(c, "groups", [](json_object* e) { return std::string(json_object_get_string(e)); }));
    else if (tag == "EXTN")
        w.AddExtensions(Slots<ExtensionPackage>(c, "packages", ReadExtensionPackage));
    else if (tag == "AUDO")
        w.AddAudio(Slots<std::vector<uint8_t>>(c, "entries", [&](json_object* e) { return Blob(e, baseFolder); }));
    else if (tag.size() == 4)
        w.AddRaw(tag, Blob(c, baseFolder));
    else
        throw JsonError("a chunk needs a four-character \"tag\"");
}

// On success the caller owns the returned object and must release it with json_object_put. On
// failure it returns nullptr, fills error and has released anything that was parsed.
json_object* ParseJson(const std::string& text, std::string& error)
{
    json_tokener* tok = json_tokener_new();
    json_object* root = json_tokener_parse_ex(tok, text.c_str(), static_cast<int>(text.size()));
    // The status has to be taken before the tokener is freed. A text that stops in the middle of a
    // value reports json_tokener_continue, which is not success, so a truncated file is refused
    // below.
    json_tokener_error status = json_tokener_get_error(tok);
    json_tokener_free(tok);
    if (!root || status != json_tokener_success)
    {
        error = json_tokener_error_desc(status);
        if (root) json_object_put(root);
        return nullptr;
    }
    return root;
}

// Included files may only name plain relative paths, so a description cannot reach outside its folders.
json_object* ReadInclude(const std::string& name, const std::vector<std::string>& folders, std::string& found)
{
    // The test looks for two dots anywhere in the name, so "a..b.json" is refused as well as
    // "../a.json". Subfolders are allowed, as in "rooms/start.json".
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
        throw JsonError("an included file must be a relative path inside the description's folders: " + name);
    for (const std::string& folder : folders)
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        // Only a file that cannot be opened moves the search to the next folder. The first one
        // that opens is final: if it is not JSON or holds no object, that is an error, and a file
        // of the same name in a later folder is not tried.
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        json_object* o = ParseJson(text.str(), error);
        if (!o) throw JsonError(name + " is not JSON: " + error);
        if (!json_object_is_type(o, json_type_object))
        {
            json_object_put(o);
            throw JsonError(name + " does not hold a chunk object");
        }
        // The folder is reported back because the caller resolves the chunk's own file paths
        // against it. The returned object carries a reference that the caller must release; on the
        // throwing paths it has already been released here.
        found = folder;
        return o;
    }
    throw JsonError("cannot find the included file " + name);
}
} // namespace

// Shorthand for a single folder, which then serves both for the description's own files and as the
// only place searched for includes.
bool WriteFromJson(const std::string& jsonText, const std::string& baseFolder, std::vector<uint8_t>& out,
                   std::string& error)
{
    return WriteFromJson(jsonText, std::vector<std::string>{baseFolder}, out, error);
}

// The first folder is also the base for files named by chunks written directly in the description;
// the others are searched for includes only. Returns true with the container in out, or false with
// a message in error. Since out is assigned only after everything has succeeded, a failed call
// leaves it unchanged.
bool WriteFromJson(const std::string& jsonText, const std::vector<std::string>& folders, std::vector<uint8_t>& out,
                   std::string& error)
{
    const std::string baseFolder = folders.empty() ? std::string(".") : folders.front();
    // json_tokener_parse_ex takes the length as an int, so a larger size would be cut by the cast
    // below.
    if (jsonText.size() > size_t(INT32_MAX))
    {
        error = "the description is too large";
        return false;
    }
    json_tokener* tok = json_tokener_new();
    json_object* root = json_tokener_parse_ex(tok, jsonText.c_str(), static_cast<int>(jsonText.size()));
    json_tokener_error status = json_tokener_get_error(tok);
    // The parser stops after the first complete value and reports success even if more text
    // follows. The end position is what reveals such a rest, and it must be read before the
    // tokener is freed.
    size_t end = json_tokener_get_parse_end(tok);
    json_tokener_free(tok);
    if (!root || status != json_tokener_success)
    {
        error = std::string("the description is not JSON: ") + json_tokener_error_desc(status);
        if (root) json_object_put(root);
        return false;
    }
    // strchr also finds the terminating zero of its list, so without the last condition a zero
    // byte after the JSON would pass as white space. Take {"chunks": []}, which is 14 characters:
    // a newline after it is skipped and accepted, while a further x behind that newline is
    // reported at offset 15.
    while (end < jsonText.size() && std::strchr(" \t\r\n", jsonText[end]) != nullptr && jsonText[end] != 0)
        ++end;
    if (end < jsonText.size())
    {
        error = "the description has text after its JSON, at offset " + std::to_string(end);
        json_object_put(root);
        return false;
    }
    try
    {
        json_object* chunks = Array(root, "chunks");
        if (!chunks) throw JsonError("the description has no \"chunks\" list");
        CContainerWriter w;
        // Drops the names of an earlier call, so that a field here cannot resolve to a sprite or
        // object of another description.
        s_Names = AssetNames();
        for (size_t i = 0; i < json_object_array_length(chunks); ++i)
        {
            json_object* c = json_object_array_get_idx(chunks, i);
            if (!c || !json_object_is_type(c, json_type_object))
                throw JsonError("chunk " + std::to_string(i) + " is not an object");
            std::string include;
            Text(c, "include", include);
            // A chunk object with an "include" is replaced as a whole by the included one; its
            // other fields, "tag" among them, are not read. Includes do not nest, because
            // ReadChunk does not look at the key: an included file has to hold the chunk itself.
            if (include.empty())
            {
                ReadChunk(w, c, baseFolder);
                continue;
            }
            std::string folder;
            json_object* included = ReadInclude(include, folders, folder);
            // The included object is a counted reference with no owner that releases it
            // automatically, so every way out of this block has to call json_object_put once: both
            // handlers do it before throwing, and the normal path does it after them.
            try
            {
                // Files that an included chunk names are relative to the included file's own folder.
                const size_t slash = include.find_last_of('/');
                // For the include "rooms/start.json" found in folder "base", the slash is at
                // position 5 and the chunk's files are looked up in "base/rooms". Without a slash
                // it is the folder itself.
                ReadChunk(w, included, slash == std::string::npos ? folder : folder + "/" + include.substr(0, slash));
            }
            catch (const JsonError& e)
            {
                json_object_put(included);
                // Puts the include's name in front, since a message such as a field being out of
                // range would not tell which file it came from. It stays a JsonError and is caught
                // by the outer handler.
                throw JsonError(include + ": " + e.what());
            }
            catch (...)
            {
                json_object_put(included);
                throw;
            }
            json_object_put(included);
        }
        // Runs inside the try block, so a standard exception from the writer is reported like a
        // faulty description instead of reaching the caller.
        out = w.Finish();
    }
    catch (const std::exception& e)
    {
        error = e.what();
        json_object_put(root);
        return false;
    }
    json_object_put(root);
    return true;
}

} // namespace Pack
