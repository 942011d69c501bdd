// Input recording and playback. A frame is the current copy's fields in a fixed order, little-endian,
// so that a recording made here plays back anywhere.
#include "Files/IO/IO_Record.h"

#include "Files/Base/RunConfig.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Host/Win32/SafeFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FILE* s_pFile;
bool s_Recording;
bool s_Playing;
bool s_Opened;       // the command line's recording or playback has been opened (or found unusable)
bool s_PadsReplayed; // the pads come from the recording being played back
// Recording: each pad as its last line left it; playback: each pad as the recording last had it.
ReplayPad s_Pads[REPLAY_PAD_COUNT];

struct Field
{
    void* data;
    size_t size;
};

// The layout of a frame, in file order; the sizes add up to one frame.
template <typename F> void ForEachField(F&& f)
{
    IOCurrentState& c = IO_Current;
    const Field fields[] = {
        {&c.lastChar, 2},
        {c.typed, sizeof c.typed},
        {&c.lastKey, 4},
        {&c.currentKey, 4},
        {IO_KeyTables.held, 256},
        {IO_KeyTables.released, 256},
        {IO_KeyTables.pressed, 256},
        {c.lastButton, sizeof c.lastButton},
        {c.currentButton, sizeof c.currentButton},
        {c.buttonHeld, sizeof c.buttonHeld},
        {c.buttonReleased, sizeof c.buttonReleased},
        {c.buttonPressed, sizeof c.buttonPressed},
        {c.wheelUp, sizeof c.wheelUp},
        {c.wheelDown, sizeof c.wheelDown},
        {&c.cursorX, 4},
        {&c.cursorY, 4},
        {&c.mouseX, 4},
        {&c.mouseY, 4},
    };
    for (const Field& field : fields)
        f(field);
}

static_assert(std::endian::native == std::endian::little, "recordings are little-endian images of the tables");

int32_t PadCount()
{
    return g_pGamepads == nullptr ? 0 : std::min(g_GamepadCount, REPLAY_PAD_COUNT);
}

ReplayPad PadNow(const GamepadDevice& device)
{
    ReplayPad pad;
    pad.connected = device.m_Connected;
    std::copy_n(device.m_pButtons, std::min(device.m_ButtonCount, REPLAY_PAD_BUTTONS), pad.buttons);
    std::copy_n(device.m_pAxes, std::min(device.m_AxisCount, REPLAY_PAD_AXES), pad.axes);
    pad.description = device.m_Description;
    return pad;
}

// A line for each pad that changed since its last one.
void RecordPads()
{
    for (int32_t i = 0; i < PadCount(); ++i)
        if (const ReplayPad now = PadNow(*g_pGamepads[i]); !(now == s_Pads[i]))
        {
            Replay_RecordPad(i, now);
            s_Pads[i] = now;
        }
}

// The pads the recording changed in this frame arrive, leave and take their description as a scan would; then, in a
// frame's step (poll), every connected pad takes the recorded values as a poll would, so that a pad's presses and
// releases compare the frames the recording compared.
void PlayPads(bool poll)
{
    int32_t index = 0;
    ReplayPad pad;
    while (Replay_TakePad(&index, &pad))
    {
        if (index >= PadCount()) continue;
        GamepadDevice* device = g_pGamepads[index];
        if (pad.connected)
        {
            device->SetConnected(true);
            device->SetDescription(pad.description.c_str());
        }
        else
        {
            if (device->m_Connected) device->SetDescription("");
            device->SetConnected(false);
        }
        s_Pads[index] = pad;
    }
    if (!poll) return;
    for (int32_t i = 0; i < PadCount(); ++i)
        if (g_pGamepads[i]->m_Connected) g_pGamepads[i]->Update(s_Pads[i].buttons, s_Pads[i].axes);
}
} // namespace

namespace
{
// Why a file could not be used, for the one line that tells the user.
const char* Reason(int error, bool notRegular)
{
    return notRegular ? "it is not a regular file" : std::strerror(error);
}

void OpenPlayback(const char* path)
{
    bool notRegular = false;
    s_pFile = Host_OpenRegularFile(path, &notRegular);
    if (s_pFile == nullptr)
    {
        std::fprintf(stderr, "Playback: %s cannot be played back (%s); the run goes on with live input\n", path,
                     Reason(errno, notRegular));
        return;
    }
    struct stat info;
    const long long size = fstat(fileno(s_pFile), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
    if (size == 0)
    {
        std::fprintf(stderr,
                     "Playback: %s cannot be played back (it holds no frame); the run goes on with live "
                     "input\n",
                     path);
        std::fclose(s_pFile);
        s_pFile = nullptr;
        return;
    }
    if (size > 0 && size % IO_RECORD_FRAME_SIZE != 0)
        std::fprintf(stderr,
                     "Playback: %s is cut short: it ends inside frame %lld (frames count from 0); input "
                     "stops changing there\n",
                     path, size / IO_RECORD_FRAME_SIZE);
}

void OpenRecord(const char* path)
{
    bool notRegular = false;
    s_pFile = Host_CreateRegularFile(path, false, false, &notRegular);
    if (s_pFile == nullptr)
        std::fprintf(stderr, "Recording: %s cannot be written (%s); the run goes on without recording\n", path,
                     Reason(errno, notRegular));
}

void OpenFromCommandLine()
{
    if ((!g_Record && !g_Playback) || g_pRecordFile == nullptr || g_pRecordFile[0] == 0) return;
    if (g_Playback) g_Record = false;
    // Only a regular file is opened, without waiting: a named pipe or a device would hold start-up until
    // someone came to its other end.
    if (g_Playback)
        OpenPlayback(g_pRecordFile);
    else
        OpenRecord(g_pRecordFile);
    if (s_pFile == nullptr) return;
    std::setvbuf(s_pFile, nullptr, _IONBF, 0);
    s_Playing = g_Playback;
    s_Recording = !g_Playback;
    Replay_Open(g_pRecordFile, g_Playback);
    // The pads as the run starts: those start-up found when recording; the recorded ones when playing back.
    if (s_Recording) RecordPads();
    if (s_Playing && Replay_PlaysPads())
    {
        s_PadsReplayed = true;
        PlayPads(false);
    }
}
} // namespace

void IO_OpenRecording()
{
    if (s_pFile != nullptr)
    {
        std::fclose(s_pFile);
        s_pFile = nullptr;
    }
    Replay_Close();
    s_Recording = s_Playing = s_PadsReplayed = false;
    for (ReplayPad& pad : s_Pads)
        pad = ReplayPad();
    s_Opened = true;
    const bool playbackAsked = IO_PlaybackRequested();
    OpenFromCommandLine();
    // The pads were left unscanned for a playback (Gamepad_Init): when the recording does not give them, the live
    // ones are found now, before the first frame, as they would have been at start-up.
    if (playbackAsked && !s_PadsReplayed) Gamepad_Scan();
}

bool IO_PlaybackRequested()
{
    return g_Playback && g_pRecordFile != nullptr && g_pRecordFile[0] != 0;
}

bool IO_PadsFromRecording()
{
    return s_Opened ? s_PadsReplayed : IO_PlaybackRequested();
}

void IO_CloseRecording()
{
    Replay_Close();
    if (s_pFile != nullptr) std::fclose(s_pFile);
    s_pFile = nullptr;
    s_Recording = s_Playing = s_Opened = s_PadsReplayed = false;
}

bool IO_RecordActive()
{
    return s_Recording && s_pFile != nullptr;
}

bool IO_PlaybackActive()
{
    return s_Playing;
}

void IO_FrameToBytes(uint8_t* out)
{
    ForEachField(
        [&](const Field& f)
        {
            std::memcpy(out, f.data, f.size);
            out += f.size;
        });
}

void IO_FrameFromBytes(const uint8_t* bytes, size_t size)
{
    size_t offset = 0;
    ForEachField(
        [&](const Field& f)
        {
            if (offset + f.size <= size) std::memcpy(f.data, bytes + offset, f.size);
            offset += f.size;
        });
    // The file is outside input: the text always ends inside its table and its length follows it.
    IO_TypedTextReplaced();
    IO_Current.typed[IO_KEYBOARD_STRING_MAX] = 0;
    int32_t length = 0;
    while (IO_Current.typed[length] != 0)
        ++length;
    IO_TextLength = length;
    // The window reports positions in 16 bits, and what is worked out from them (the letterbox, the views)
    // counts on that: a position beyond them is held at the furthest the window could report.
    IO_Current.mouseX = std::clamp<int32_t>(IO_Current.mouseX, INT16_MIN, INT16_MAX);
    IO_Current.mouseY = std::clamp<int32_t>(IO_Current.mouseY, INT16_MIN, INT16_MAX);
    // Playback feeds the window mouse operations too, so mouse_x and mouse_y follow the recording.
    IO_RawMouseX[0] = IO_Current.mouseX;
    IO_RawMouseY[0] = IO_Current.mouseY;
}

void IO_RecordFrame()
{
    if (s_pFile == nullptr) return;
    RecordPads();
    uint8_t frame[IO_RECORD_FRAME_SIZE];
    IO_FrameToBytes(frame);
    if (std::fwrite(frame, 1, sizeof frame, s_pFile) == sizeof frame && std::fflush(s_pFile) == 0) return;
    // A full device or a size limit: the recording ends here, with the frames before this one whole.
    const int error = errno;
    const long frames = std::ftell(s_pFile) / IO_RECORD_FRAME_SIZE;
    std::fprintf(stderr,
                 "Recording: %s cannot be written (%s); it ends after frame %ld and the run goes on "
                 "without recording\n",
                 g_pRecordFile != nullptr ? g_pRecordFile : "", std::strerror(error), frames - 1);
    // When the cut fails the last frame stays partial, and playback says so when it opens the file.
    [[maybe_unused]] const int cut = ftruncate(fileno(s_pFile), off_t(frames) * IO_RECORD_FRAME_SIZE);
    std::fclose(s_pFile);
    Replay_Close();
    s_pFile = nullptr;
    s_Recording = false;
}

void IO_PlaybackFrame()
{
    uint8_t frame[IO_RECORD_FRAME_SIZE];
    const size_t got = s_pFile == nullptr || std::feof(s_pFile) ? 0 : std::fread(frame, 1, sizeof frame, s_pFile);
    if (got > 0)
        IO_FrameFromBytes(frame, got);
    else
        // The recorded run ended with the frame before: what comes after it of the clock, the results and the
        // dialogs is the run's own, as the input stays where the recording left it (the pads too).
        Replay_EndOfInput();
    if (s_PadsReplayed) PlayPads(true);
}
