// JSON.parse over json-c's tokener; the parsed tree becomes script values, objects and arrays.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Support/DS_Json.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <string>

void JS_JSON_Parse(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue undefined;
    RValue_SetUndefined(&undefined);
    RValue text;
    RValue_SetUndefined(&text);
    const int32_t status = F_JS_ToString(&text, argumentCount > 0 ? &arguments[0] : &undefined);
    if (status == JS_EXCEPTION) return;
    if (status != JS_OK)
    {
        JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    const char* source = RValueStringPtr(&text);
    if (source == nullptr) source = "";
    const size_t length = std::strlen(source);
    // Deep enough for what the runner writes: JSON.stringify puts its object around values nested as deep as
    // the encoder goes, and the tokener reads one container fewer than its depth.
    json_tokener* tokener = json_tokener_new_ex(JSON_MAX_ENCODED_DEPTH + 2);
    json_object* parsed = tokener != nullptr ? json_tokener_parse_ex(tokener, source, static_cast<int>(length)) : nullptr;
    const size_t end = tokener != nullptr ? json_tokener_get_parse_end(tokener) : 0;
    bool failed = tokener == nullptr || json_tokener_get_error(tokener) != json_tokener_success;
    // A number or literal that ends the text waits for a character that could continue it: the terminator
    // says that none comes.
    if (tokener != nullptr && parsed == nullptr && end >= length &&
        json_tokener_get_error(tokener) == json_tokener_continue)
    {
        parsed = json_tokener_parse_ex(tokener, "", 1);
        failed = json_tokener_get_error(tokener) != json_tokener_success;
    }
    if (tokener != nullptr) json_tokener_free(tokener);
    // A whole number beyond 64 bits is read again from the text with it widened to a real; the text as given
    // decides whether it parses and where it stops.
    if (parsed != nullptr && !failed && end >= length)
    {
        const std::string widened = Json_WidenLongIntegers(source, length);
        if (!widened.empty())
            if (json_tokener* again = json_tokener_new_ex(JSON_MAX_ENCODED_DEPTH + 2))
            {
                json_object* reparsed =
                    json_tokener_parse_ex(again, widened.c_str(), static_cast<int>(widened.size() + 1));
                if (reparsed != nullptr && json_tokener_get_error(again) == json_tokener_success)
                {
                    json_object_put(parsed);
                    parsed = reparsed;
                }
                else if (reparsed != nullptr)
                    json_object_put(reparsed);
                json_tokener_free(again);
            }
    }
    JS_Release(&text);
    if (end < length)
    {
        if (parsed != nullptr) json_object_put(parsed);
        char message[128];
        std::snprintf(message, sizeof(message), "JSON.parse - unexpected non-whitespace character at pos %d of input",
                      static_cast<int>(end));
        JS_ThrowSyntaxError(message);
        return;
    }
    if (failed)
    {
        if (parsed != nullptr) json_object_put(parsed);
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    JS_ValueFromJSON(parsed, result);
    if (parsed != nullptr) json_object_put(parsed);
}
