// ds_map_secure_save and ds_map_secure_load: a map's JSON text in Base64 behind an 80-character key that
// binds the file to this machine. The key only binds; it hides nothing, and the machine id is never logged.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Digest.h"
#include "Files/Function/TextArgument.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Support/DS_Json.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Base64.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

std::string DsMap_SecureKey();
bool DsMap_SecureKeyMatches(const char* text);

namespace
{
constexpr size_t kKeyLength = 80;
// The largest file the save writes (the file layer writes at most this many bytes at once): a larger one is not
// a secure map this program wrote, and anything up to it loads.
constexpr long kMaxFile = INT32_MAX;

std::string MachineId()
{
    std::vector<uint8_t> bytes;
    if (!Host_ReadWholeFile("/etc/machine-id", false, bytes)) return "NOT SUPPORTED";
    const std::string id(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t('\n')));
    return id.empty() ? "NOT SUPPORTED" : id;
}

void Sha1Words(const std::string& text, uint32_t words[5])
{
    Sha1Context context;
    Sha1_Reset(&context);
    // The terminating zero is part of what is digested.
    Sha1_Input(&context, text.c_str(), text.size() + 1);
    Sha1_Result(&context);
    for (int i = 0; i < 5; ++i)
        words[i] = context.digest[i];
}
} // namespace

std::string DsMap_SecureKey()
{
    std::string id = MachineId();
    const size_t p = size_t(uint8_t(id[0])) % id.size();
    const uint8_t mixed = uint8_t(id[p]) ^ ((p & 1) != 0 ? 0xA5 : 0x5A);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", unsigned(mixed));
    id.insert(p, digits);
    uint32_t a[5], b[5];
    Sha1Words(id, a);
    Sha1Words(digits, b);
    std::string key;
    char group[9];
    for (int i = 0; i < 5; ++i)
    {
        std::snprintf(group, sizeof group, "%08x", a[i]);
        key += group;
        std::snprintf(group, sizeof group, "%08x", b[i]);
        key += group;
    }
    return key;
}

bool DsMap_SecureKeyMatches(const char* text)
{
    const std::string key = DsMap_SecureKey();
    return std::strncmp(text, key.c_str(), kKeyLength) == 0;
}

void DsMap_SecureSave(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0.0);
    // The name is taken before the id is converted: a script object's valueOf may free the text.
    const TextArgument nameText(args, argc, 1);
    const int32_t map = ZVGetIndex(args, 0);
    const char* name = nameText.Get();
    if (name == nullptr) return;
    const std::string key = DsMap_SecureKey();
    char* json = nullptr;
    if (!Json_DsMapToText(map, &json))
    {
        DebugConsole.Output("ds_map_secure_save: the map's text would pass the longest string: not saved\n");
        return;
    }
    const std::string text = json != nullptr ? json : "{ }";
    MemoryManager::Free(json);
    // A text whose file would pass what can be written and read back leaves the file that is there untouched.
    const uint64_t encoded = (uint64_t(text.size()) + 1 + 2) / 3 * 4;
    if (kKeyLength + encoded > uint64_t(kMaxFile))
    {
        DebugConsole.Output("ds_map_secure_save: the map's text of %zu bytes is too long for a file: not saved\n",
                            text.size());
        return;
    }
    std::vector<char> base64(4 * (text.size() + 1) / 3 + 8);
    Base64_Encode(text.c_str(), int32_t(text.size() + 1), base64.data());
    const std::string file = key + base64.data();
    // A name the save area refuses has been reported by the mapping; nothing is written.
    char path[1024];
    if (LoadSave_SaveFileName(path, sizeof path, name)[0] == 0) return;
    LoadSave_WriteFile(path, file.data(), int32_t(file.size()));
}

void DsMap_SecureLoad(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, -1.0);
    const char* name = ZVGetString(args, 0);
    if (name == nullptr) return;
    char path[1024];
    LoadSave_SaveFileName(path, sizeof path, name);
    FILE* file = Host_OpenRegularFile(path, nullptr, true);
    if (file == nullptr) return;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    char header[kKeyLength + 1] = {};
    if (size < long(kKeyLength) || size > kMaxFile || std::fread(header, 1, kKeyLength, file) != kKeyLength ||
        !DsMap_SecureKeyMatches(header))
    {
        std::fclose(file);
        return;
    }
    std::vector<char> text(size_t(size) - kKeyLength + 1, '\0');
    const size_t read = std::fread(text.data(), 1, text.size() - 1, file);
    std::fclose(file);
    text[read] = 0;
    std::vector<char> decoded((size_t(size) - kKeyLength + 1) * 3 / 4 + 4, '\0');
    Base64_Decode(text.data(), int32_t(decoded.size()), decoded.data(), true);
    decoded.back() = 0;
    ZVSetReal(result, Json_TextToDsMap(decoded.data(), -1));
}
