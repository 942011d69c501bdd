// The audio engine's two debug views, drawn by the debug overlay at the end of a frame: every playing
// source of the pool with its queue, and the members of one sync group.
#include "Files/Debug/AudioOverlay.h"

#include "Files/Base/Checked.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Assert.h"
#include "Platform/Mutex.h"

#include <vector>

namespace
{
// The overlay's colours carry their opacity in the top byte, so 0xFF at the front is fully opaque.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kMarker = 0xFF0000FFu;
constexpr int32_t kBoxWidth = 100;
// A stride of 105 leaves a gap of 5 between boxes 100 wide: box 2 starts 210 to the right of box
// 0.
constexpr int32_t kBoxStride = 105;
constexpr int32_t kTop = 100;

// One white box per queued buffer, labelled with its index; the first carries a marker at 'fraction'
// of its width, where the source is in that buffer.
void DrawQueue(int32_t x, int32_t y, int32_t queued, float fraction, uint32_t outline)
{
    const float height = DebugOverlay_GetLineHeight();
    for (int32_t i = 0; i < queued; ++i)
    {
        const int32_t left = x + i * kBoxStride;
        DebugOverlay_FillRect(float(left), float(y), float(kBoxWidth), height, kWhite);
        // The range test drops the -1 passed for an unknown position, and a value above 1, which
        // means the offset has run past the first buffer. A fraction of 0.25 puts the marker 25
        // from the box's left edge.
        if (i == 0 && fraction >= 0.0f && fraction <= 1.0f)
            DebugOverlay_FillRect(float(left) + fraction * float(kBoxWidth), float(y), 1.0f, height, kMarker);
        DebugOverlay_Print(left + 40, y, outline, kMarker, "%d", i);
    }
}

// A failed query leaves the value untouched, so the caller gets 0; the error it records stays
// pending until the views clear it at their end.
int32_t SourceInt(uint32_t source, ALenum what)
{
    ALint value = 0;
    alGetSourcei(source, what, &value);
    return value;
}

int32_t BufferInt(uint32_t buffer, ALenum what)
{
    ALint value = 0;
    alGetBufferi(buffer, what, &value);
    return value;
}
} // namespace

void Audio_DebugDraw()
{
    if (!g_Audio.initialised) return;
    // Column widths come from runs of a wide letter, so the numbers of successive rows line up
    // whatever their digits.
    const int32_t w3 = DebugOverlay_TextWidth("MMM", 3);
    const int32_t w5 = DebugOverlay_TextWidth("MMMMM", 5);
    const int32_t w8 = DebugOverlay_TextWidth("MMMMMMMM", 8);
    // Not 0xFF000000: the outline of this view is nearly transparent.
    constexpr uint32_t outline = 0x0FF00000u;
    float y = float(kTop);
    // Both the count and the vector's size bound the walk, so the smaller one ends it.
    for (int32_t i = 0; i < g_Audio.sourceCount && i < int32_t(g_Audio.sources.size()); ++i)
    {
        const uint32_t source = g_Audio.sources[size_t(i)];
        // A source that is not playing takes no row: y moves on only after a drawn one.
        if (SourceInt(source, AL_SOURCE_STATE) != AL_PLAYING) continue;
        const uint32_t buffer = uint32_t(SourceInt(source, AL_BUFFER));
        const int32_t queued = SourceInt(source, AL_BUFFERS_QUEUED);
        const int32_t offset = SourceInt(source, AL_SAMPLE_OFFSET);
        ALfloat gain = 0.0f;
        alGetSourcef(source, AL_GAIN, &gain);
        const int32_t line = int32_t(y);
        int32_t x = 10;
        DebugOverlay_Print(x, line, outline, kWhite, "%d", int32_t(source));
        x += w8;
        DebugOverlay_Print(x, line, outline, kWhite, "%d", int32_t(buffer));
        x += w8;
        DebugOverlay_Print(x, line, outline, kWhite, "%d", SourceInt(source, AL_BUFFERS_PROCESSED));
        x += w3;
        DebugOverlay_Print(x, line, outline, kWhite, "%d", queued);
        x += w3;
        // The gain prints as a whole number scaled by 65536, so 0.5 shows as 32768.
        DebugOverlay_Print(x, line, outline, kWhite, "%d", Real_ClampInt32(double(gain) * 65536.0));
        x += w5;
        DebugOverlay_Print(x, line, outline, kWhite, "%08x", uint32_t(offset));
        x += w8;
        // Stays -1, and so without a marker, when the source has no buffer or the buffer is empty.
        float fraction = -1.0f;
        if (buffer != 0)
        {
            const int32_t size = BufferInt(buffer, AL_SIZE);
            const int32_t bits = BufferInt(buffer, AL_BITS);
            const int32_t channels = BufferInt(buffer, AL_CHANNELS);
            // Sample offset to bytes, over the buffer's bytes: offset 11025 in 16-bit stereo is
            // 44100 bytes, half of an 88200-byte buffer. The cast to double comes first, so the
            // product cannot overflow and the division keeps its fraction.
            if (size > 0) fraction = float(double(offset) * (bits / 8) * channels / size);
        }
        DrawQueue(x, line, queued, fraction, outline);
        y += DebugOverlay_GetLineHeight();
    }
    // Reading the error clears it, so a query that failed here is not blamed on a later OpenAL
    // call.
    alGetError();
}

// Copies the member list under the group's lock, then draws a heading, the group source's queue
// and one line per member from that copy.
void Audio_SyncDebug()
{
    if (!g_Audio.initialised || g_AudioDebugSyncGroup == -1) return;
    COggThread* group = COggAudio::GetSyncGroup(g_AudioDebugSyncGroup);
    if (group == nullptr) return;
    ZV_ASSERT(group->m_pLock != nullptr,
              "a sync group makes its lock when it is created and keeps it until it is destroyed");
    constexpr uint32_t outline = 0xFF000000u;
    const float lineHeight = DebugOverlay_GetLineHeight();

    // The members are the group thread's; their sounds are read from the list the game filled, under the lock.
    group->m_pLock->Lock();
    const int32_t members = group->m_SoundsInGroup;
    std::vector<CAudioSound*> sounds;
    // Null sounds are copied too, so that an index in the copy remains the channel number printed
    // below.
    for (int32_t i = 0; i < members && i < int32_t(group->m_Channels.size()); ++i)
        sounds.push_back(group->m_Channels[size_t(i)]->m_pPending);
    group->m_pLock->Unlock();

    float y = float(kTop);
    DebugOverlay_Print(10, int32_t(y), outline, kWhite, "Audio Sync Debug %d, %d channels, %d fails",
                       g_AudioDebugSyncGroup, members, group->m_Fails.load());
    y += 2 * lineHeight;
    const uint32_t source = group->m_GroupSource;
    const int32_t queued = SourceInt(source, AL_BUFFERS_QUEUED);
    const int32_t offset = SourceInt(source, AL_SAMPLE_OFFSET);
    const int32_t state = SourceInt(source, AL_SOURCE_STATE);
    // The first member's channel count stands for the whole group; 1 serves when there is no
    // member or its sound is null.
    const int32_t channels = !sounds.empty() && sounds[0] != nullptr ? sounds[0]->m_Channels : 1;
    const int32_t width = DebugOverlay_Print(10, int32_t(y), outline, kWhite, "%d buffers queued", queued);
    // The same fraction as in the other view, with 2 bytes per sample and OGG_HALF_BYTES as the
    // buffer size. The boxes start 8 past the printed text.
    DrawQueue(10 + width + 8, int32_t(y), queued, float(double(offset) * 2 * channels / OGG_HALF_BYTES), outline);
    y += 2 * lineHeight;

    const bool started = state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED;
    const int64_t written = group->m_FramesWritten.load();
    for (int32_t i = 0; i < int32_t(sounds.size()); ++i)
    {
        CAudioSound* sound = sounds[size_t(i)];
        // A sample rate of 0 marks a sound whose details are not read yet; they must be read
        // before the total below is taken.
        if (sound != nullptr && sound->m_SampleRate == 0) COggAudio::ReadSoundInfo(sound);
        const int64_t total = sound != nullptr ? sound->m_TotalSamples : 0;
        uint32_t colour =
            sound != nullptr && sound->m_Gain.load(std::memory_order_relaxed) > 0.01f ? 0xFF00FF00u : 0xFF0000FFu;
        // These states override the colour chosen by gain, so audible and near-silent members
        // differ only while the source plays.
        if (state == AL_INITIAL)
            colour = 0xFF00FFFFu;
        else if (state == AL_PAUSED)
            colour = 0xFFFF0000u;
        else if (state == AL_STOPPED)
            colour = 0xFFFF00FFu;
        // The last number is the position within the sound's length: 100000 frames written against
        // a total of 44100 gives 11800. A total of 0 prints 0 instead of dividing by it.
        DebugOverlay_Print(10, int32_t(y), outline, colour,
                           "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", i,
                           sound == nullptr                ? "NULL"
                           : sound->m_pFileName != nullptr ? sound->m_pFileName
                                                           : "",
                           static_cast<long long>(started ? total : 0), sound != nullptr ? sound->m_Channels : 0,
                           sound != nullptr && sound->m_SampleRate > 0 ? sound->m_SampleRate : 44100,
                           static_cast<long long>(total), static_cast<long long>(total > 0 ? written % total : 0));
        y += lineHeight;
    }
    alGetError();
}
