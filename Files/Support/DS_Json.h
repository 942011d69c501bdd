// Maps with nested maps and lists to JSON text and back, through json-c.
#pragma once

#include "Files/Base/RValue.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The JSON text of the map; empty when the id names no map, or when the text would pass the longest string
// (*tooLong then set, where given).
std::string Json_Encode(int32_t map, bool* tooLong = nullptr);
// A new map from a JSON text (or a real), by the wrapping rules of json_decode; -1 when nothing decodes.
int32_t Json_Decode(const RValue* argument);
// The same for a text of a known length, which may hold zero bytes.
int32_t Json_DecodeText(const char* text, size_t length);
// Replaces the engine text in *text with the map's JSON text (ds_map_secure_save); nothing for no map.
// False, with *text left, when the text would pass the longest string.
bool Json_DsMapToText(int32_t map, char** text);
// Parses an object text: a new map (map < 0, its id returned) or members added to an existing map (-1
// returned). -1 when the text is not a JSON object.
int32_t Json_TextToDsMap(const char* text, int32_t map);

// The parser keeps a whole number as a 64-bit integer, and one beyond that range comes back as the range's
// end: the text with every such number (19 digits or more, outside strings) given a fraction of 0, so that
// it reads as the nearest real. Empty when the text holds none.
std::string Json_WidenLongIntegers(const char* text, size_t length);

// The deepest nesting of objects and arrays that the encoder writes: a value deeper still is written as null.
constexpr int JSON_MAX_ENCODED_DEPTH = 511;

// What the conversions to JSON have put in a tree: a bound on the bytes its printed text takes, and its longest
// text (a string or a member name). The printer leaves out a piece that would carry its text past 2 GiB and goes
// on with the rest; the bound tells whether the text it gave is whole.
struct JsonTextBound
{
    uint64_t printed = 0;
    size_t longest = 0;
    // The bytes the printed text takes at the least (a text's quotes and bytes, a byte for every other value):
    // a tree whose text is surely too long is refused without printing it.
    uint64_t least = 0;
    // A string or member name: its quotes and every byte, one that the printer may escape counted at the six
    // bytes of its longest escape.
    void Text(const char* text, size_t length);
};

struct json_object;
// A new json-c value for an engine value (nested maps and lists followed); null for kinds without a JSON form.
// With a bound, what the value puts in the tree is added to it.
json_object* JSON_ValueToJson(const RValue* value, JsonTextBound* bound = nullptr);
// The printed text of a tree whose values and member names were added to the bound; false, with no text, when
// the text would pass the longest string.
bool JSON_PrintWhole(json_object* tree, const JsonTextBound& bound, std::string* text);
