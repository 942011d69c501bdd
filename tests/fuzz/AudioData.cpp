// Outside audio data: a SOND chunk and an AUDO body bound as a container or group file, then the bytes of
// each bound entry opened as Ogg Vorbis (information and a whole decode) and as a WAV image. Nothing may
// read outside the input.
#include "Files/Base/Container.h"
#include "Files/Base/Options.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Host/OpenAL/OpenAL.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        alutInit(nullptr, nullptr);
        g_Options.audioEngine = true;
        return true;
    }();
    (void)ready;
    if (size < 8) return 0;
    // The input is the whole container: its first word says where the AUDO body starts.
    std::vector<uint8_t> bytes(data, data + size);
    g_Container.base = bytes.data();
    g_Container.size = uint32_t(bytes.size());
    uint32_t split = 0;
    std::memcpy(&split, bytes.data(), 4);
    split = 4 + split % uint32_t(size - 4);
    Audio_Load(bytes.data() + 4, split - 4, bytes.data());
    Audio_WAVs(bytes.data() + split, uint32_t(size - split), bytes.data(), 0);
    Sound_Init(bytes.data() + 4, split - 4, bytes.data());
    Wave_Init(bytes.data() + split, uint32_t(size - split), bytes.data());
    for (int32_t i = 0; i < Audio_Count(); ++i)
    {
        CAudioSound* sound = Audio_GetSound(i);
        if (sound == nullptr || sound->m_pData == nullptr) continue;
        sound->m_Streamed = false;
        sound->m_pCompressed = sound->m_pData;
        sound->m_CompressedLength = sound->m_DataLength;
        COggAudio::ReadSoundInfo(sound);
        const uint32_t buffer = DecompressOgg(sound);
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        sound->m_DecompressOnLoad = false;
        sound->m_Compressed = false;
        Audio_PrepareSound(sound, 0);
    }
    Sound_ResetChunks();
    g_Container = {};
    return 0;
}
