// The secure-map loader on outside files: any bytes under the machine's key give a map id or -1, never a
// crash; the file is written into a private save folder first.
#include "Files/Base/Code_Function.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Runtime/Paths.h"
#include "Files/Support/DS_Map.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

std::string DsMap_SecureKey();
void DsMap_SecureLoad(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzzsecuremapXXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        std::string f = std::string(made) + "/";
        Run_SetSaveDirectory(f.c_str());
        return f;
    }();
    static const std::string key = DsMap_SecureKey();
    // Half the inputs carry the right key, so the decoder and the JSON reader see them.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size > 0 && (data[0] & 1) != 0) bytes = key + bytes.substr(1);
    FILE* file = std::fopen((folder + "map.dat").c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    RValue args[1];
    RValue_SetUndefined(&args[0]);
    ZVSetString(&args[0], "map.dat");
    RValue result;
    RValue_SetUndefined(&result);
    DsMap_SecureLoad(&result, nullptr, nullptr, 1, args);
    RValueRelease(&args[0]);
    if (result.val >= 0) DsMap_Destroy(int32_t(result.val));
    return 0;
}
