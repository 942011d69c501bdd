// MP3 music and audio CDs through media-control command strings. The MP3 player keeps one alias at a
// time; the CD player opens the device for every operation and keeps it in track/minute/second format.
#include "Files/Sound/MCI_Player.h"

#include "Files/Base/Checked.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Host/WinMM/WinMM.h"
#include "Platform/Console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace
{
// Number in the alias MediaFile<n> that the MP3 commands address. MP3_Play raises it for each file
// it accepts; stopping a playing or paused file sets it back to 0, so the next file is MediaFile1
// again.
int32_t s_Alias = 0;
// The current alias's file played to its end and was closed by a stop; its number stays for the next file's. Such
// a file stays stopped: it is not asked about, turned up or stopped again, as its alias names nothing now.
bool s_Closed = false;
// Shared by every ErrorText call, so a returned text holds only until the next one.
char s_ErrorText[1024];
// Shared by all CD commands: the next Cd call overwrites the answer an earlier one returned.
char s_CdAnswer[20];

const char* ErrorText(MCIERROR error)
{
    // Emptied first, so that a lookup that writes nothing gives an empty text and not the previous
    // error.
    s_ErrorText[0] = '\0';
    mciGetErrorStringA(error, s_ErrorText, sizeof s_ErrorText);
    return s_ErrorText;
}

// A file name reaches a command inside double quotes; a quote or a control character in it would change
// the command, so such a name is refused.
bool SafeName(const char* name)
{
    // The cast keeps bytes above 0x7F, as in UTF-8 names, from counting as negative and being
    // refused where char is signed. An empty name passes.
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == '"' || static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
    return true;
}

// With a path, errorFormat must take two strings, path and error text; with a null path, the error
// text alone. A failure is only printed, so the caller goes on to its next command.
void Send(const char* command, const char* errorFormat, const char* path)
{
    const MCIERROR error = mciSendStringA(command, nullptr, 0, nullptr);
    if (error == MCI_OK) return;
    if (path != nullptr)
        RunnerConsole.Output(errorFormat, path, ErrorText(error));
    else
        RunnerConsole.Output(errorFormat, ErrorText(error));
}

bool ModeIs(bool acceptPaused)
{
    if (s_Closed) return false;
    char command[64];
    char answer[1024] = {};
    std::snprintf(command, sizeof command, "status MediaFile%d mode", s_Alias);
    const MCIERROR error = mciSendStringA(command, answer, sizeof answer, nullptr);
    if (error != MCI_OK) RunnerConsole.Output("error getting mp3 status - %s\n", ErrorText(error));
    // A failed status query that leaves the answer empty counts as not playing; the comparison
    // below ignores case.
    if (answer[0] == '\0') return false;
    return strcasecmp(answer, "playing") == 0 || (acceptPaused && strcasecmp(answer, "paused") == 0);
}

const char* Cd(const char* command)
{
    // Errors are not reported. Clearing first makes a command without an answer read as empty,
    // which callers turn into false or 0, instead of leaving the previous answer in place.
    std::memset(s_CdAnswer, 0, sizeof s_CdAnswer);
    mciSendStringA(command, s_CdAnswer, sizeof s_CdAnswer, nullptr);
    return s_CdAnswer;
}

int32_t CdNumber(const char* command)
{
    return int32_t(std::strtol(Cd(command), nullptr, 10));
}
} // namespace

void MP3_Play(const char* name, bool loop)
{
    if (name == nullptr || !SafeName(name))
    {
        RunnerConsole.Output("error opening mp3 file - the name holds a quote or a control character\n");
        return;
    }
    std::string path;
    // Only a leading slash or backslash marks a full path; any other name is joined to the working
    // directory, with a slash added when it lacks one.
    if (name[0] == '\\' || name[0] == '/')
        path = name;
    else
    {
        path = WorkingDirectory_Get();
        if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
        path += name;
    }
    // The working directory can bring in a quote or control character of its own, so the joined
    // path is checked too. Both refusals come before the alias changes, so the current file stays
    // under control.
    if (!SafeName(path.c_str()))
    {
        RunnerConsole.Output("error opening mp3 file - the name holds a quote or a control character\n");
        return;
    }
    // The number is taken before the open is sent and stays taken even if the open fails.
    const int32_t n = ++s_Alias;
    s_Closed = false;
    // The open command holds the whole path, however long: a command cut short would name another file and
    // lose the alias.
    const std::string open = "open \"" + path + "\" type mpegvideo alias MediaFile" + std::to_string(n);
    Send(open.c_str(), "error opening mp3 file %s - %s\n", path.c_str());
    char command[64];
    std::snprintf(command, sizeof command, "set MediaFile%d time format milliseconds", n);
    Send(command, "error opening set file time format for %s - %s\n", path.c_str());
    std::snprintf(command, sizeof command, "set MediaFile%d seek exactly on", n);
    Send(command, "error opening set file seek exactly for %s - %s\n", path.c_str());
    std::snprintf(command, sizeof command, loop ? "play MediaFile%d repeat" : "play MediaFile%d", n);
    Send(command, "error playing file for %s - %s\n", path.c_str());
    // The new alias knows nothing of the volume set for earlier music, so the current one, even
    // halfway through a fade, is sent to it at once.
    MP3_SetVolume(SoundLegacy_MusicVolume());
}

void MP3_Stop()
{
    if (s_Alias == 0 || s_Closed) return;
    char command[64];
    // Paused counts as active, so a paused file takes the full stop below.
    if (!MP3_IsActive())
    {
        // A file that played to its end is still open: close it, but keep the numbering, so the next file
        // takes the next alias as before.
        std::snprintf(command, sizeof command, "close MediaFile%d", s_Alias);
        mciSendStringA(command, nullptr, 0, nullptr);
        // Say MediaFile1 played to its end: s_Alias stays 1 and the next file opens as MediaFile2.
        // Had it been stopped while playing, s_Alias would be 0 and the next would be MediaFile1.
        s_Closed = true;
        return;
    }
    std::snprintf(command, sizeof command, "seek MediaFile%d to start", s_Alias);
    Send(command, "error stopping mp3 file seeking - %s\n", nullptr);
    std::snprintf(command, sizeof command, "stop MediaFile%d", s_Alias);
    Send(command, "error stopping mp3 - %s\n", nullptr);
    // Closing comes last, since the seek and the stop still need the alias.
    std::snprintf(command, sizeof command, "close MediaFile%d", s_Alias);
    Send(command, "error closing mp3 - %s\n", nullptr);
    s_Alias = 0;
}

void MP3_SetVolume(float volume)
{
    if (s_Alias == 0 || s_Closed) return;
    // A volume of 0.5 is sent as 500.
    const int32_t level = Real_ClampInt32(double(volume) * 1000.0);
    char command[96];
    std::snprintf(command, sizeof command, "setaudio MediaFile%d volume to %d", s_Alias, level);
    const MCIERROR error = mciSendStringA(command, nullptr, 0, nullptr);
    if (error != MCI_OK)
        RunnerConsole.Output("error setting mp3 volume to %g(%d) - %s\n", double(volume), level, ErrorText(error));
}

bool MP3_IsPlaying()
{
    return ModeIs(false);
}

bool MP3_IsActive()
{
    return ModeIs(true);
}

int32_t MP3_AliasNumber()
{
    return s_Alias;
}

void SoundLibrary_Init() {}

void SoundLibrary_Quit()
{
    MP3_Stop();
    Mci_CloseAll();
    // MP3_Stop keeps the number and the closed flag of a file that had ended, so both are reset
    // here for a fresh start.
    s_Alias = 0;
    s_Closed = false;
}

void CDAudio_Init()
{
    // Closing first drops an opening left from before.
    Cd("close cdaudio");
    Cd("open cdaudio");
}

bool CDAudio_Present()
{
    Cd("open cdaudio");
    return std::strcmp(Cd("status cdaudio media present"), "true") == 0;
}

int32_t CDAudio_TrackCount()
{
    Cd("open cdaudio");
    if (!CDAudio_Present()) return 0;
    return CdNumber("status cdaudio number of tracks");
}

bool CDAudio_Playing()
{
    Cd("open cdaudio");
    if (!CDAudio_Present()) return false;
    return std::strcmp(Cd("status cdaudio mode"), "playing") == 0;
}

bool CDAudio_Paused()
{
    Cd("open cdaudio");
    if (!CDAudio_Present()) return false;
    // One answer serves both comparisons; a stopped disc counts as paused too.
    const char* mode = Cd("status cdaudio mode");
    return std::strcmp(mode, "paused") == 0 || std::strcmp(mode, "stopped") == 0;
}

int32_t CDAudio_Track()
{
    Cd("open cdaudio");
    Cd("set cdaudio time format tmsf wait");
    if (!CDAudio_Present()) return 0;
    const char* position = Cd("status cdaudio position");
    // In tmsf the position reads like "03:01:15:20", and its first two characters give track 3. An
    // empty answer gives 0.
    char track[3] = {position[0], position[0] != '\0' ? position[1] : '\0', '\0'};
    return int32_t(std::strtol(track, nullptr, 10));
}

int32_t CDAudio_Length()
{
    Cd("open cdaudio");
    Cd("set cdaudio time format ms wait");
    const int32_t length = CDAudio_Present() ? CdNumber("status cdaudio length wait") : 0;
    // Sent with or without a disc, because CDAudio_Track and the others count on tmsf between
    // calls.
    Cd("set cdaudio time format tmsf wait");
    return length;
}

int32_t CDAudio_TrackLength(int32_t track)
{
    Cd("open cdaudio");
    // Checked before the time format changes, so this return has nothing to restore. Without a
    // disc the count is 0 and every track is refused.
    if (track < 1 || track > CDAudio_TrackCount()) return 0;
    Cd("set cdaudio time format milliseconds wait");
    int32_t length = 0;
    if (CDAudio_Present())
    {
        char command[64];
        std::snprintf(command, sizeof command, "status cdaudio length track %d", track);
        length = CdNumber(command);
    }
    Cd("set cdaudio time format tmsf wait");
    return length;
}

int32_t CDAudio_Position()
{
    Cd("open cdaudio");
    Cd("set cdaudio time format milliseconds wait");
    const int32_t position = CDAudio_Present() ? CdNumber("status cdaudio position") : 0;
    Cd("set cdaudio time format tmsf wait");
    return position;
}

int32_t CDAudio_TrackPosition()
{
    Cd("open cdaudio");
    Cd("set cdaudio time format tmsf wait");
    if (!CDAudio_Present()) return 0;
    // For "03:01:15:20" the fields after the first two colons are 1 and 15, giving (1 * 60 + 15) *
    // 1000 = 75000 milliseconds; the frames are dropped. A missing field, or one shorter than two
    // characters, counts as 0.
    const char* answer = Cd("status cdaudio position");
    const char* first = std::strchr(answer, ':');
    const char* second = first != nullptr ? std::strchr(first + 1, ':') : nullptr;
    auto field = [](const char* p) -> int32_t
    {
        if (p == nullptr || p[1] == '\0' || p[2] == '\0') return 0;
        const char digits[3] = {p[1], p[2], '\0'};
        return int32_t(std::strtol(digits, nullptr, 10));
    };
    return (field(first) * 60 + field(second)) * 1000;
}

void CDAudio_Play(int32_t first, int32_t last)
{
    if (!CDAudio_Present()) return;
    Cd("set cdaudio time format tmsf wait");
    if (last < first) return;
    if (first < 1) first = 1;
    char command[64];
    // In tmsf a bare number is the start of a track, so playing tracks 2 to 4 of 10 needs "from 2
    // to 5". From the last track on there is no next start to name, and the disc plays to its end.
    if (last < CDAudio_TrackCount())
        std::snprintf(command, sizeof command, "play cdaudio from %d to %d", first, last + 1);
    else
        std::snprintf(command, sizeof command, "play cdaudio from %d", first);
    Cd(command);
}

void CDAudio_Stop()
{
    // CDAudio_Present opens the device itself, so no separate open is needed here.
    if (CDAudio_Present()) Cd("stop cdaudio");
}

void CDAudio_Pause()
{
    if (CDAudio_Present()) Cd("pause cdaudio");
}

void CDAudio_Resume()
{
    // Play without a start continues from the current position.
    if (CDAudio_Present()) Cd("play cdaudio");
}

void CDAudio_SetPosition(int32_t milliseconds)
{
    if (!CDAudio_Present()) return;
    Cd("set cdaudio time format milliseconds wait");
    char command[64];
    // A disc that is not playing is only moved, so setting the position does not start it.
    if (CDAudio_Playing())
        std::snprintf(command, sizeof command, "play cdaudio from %d", milliseconds);
    else
        std::snprintf(command, sizeof command, "seek cdaudio to %d", milliseconds);
    Cd(command);
    Cd("set cdaudio time format tmsf");
}

void CDAudio_SetTrackPosition(int32_t milliseconds)
{
    if (!CDAudio_Present()) return;
    const int32_t track = CDAudio_Track();
    if (track <= 0) return;
    char position[48];
    // On track 3, 75000 milliseconds becomes "3:1:15"; what is left below a second is dropped.
    std::snprintf(position, sizeof position, "%d:%d:%d", track, milliseconds / 60000, (milliseconds % 60000) / 1000);
    Cd("set cdaudio time format tmsf wait");
    char command[96];
    std::snprintf(command, sizeof command, CDAudio_Playing() ? "play cdaudio from %s" : "seek cdaudio to %s", position);
    Cd(command);
    Cd("set cdaudio time format tmsf");
}

void CDAudio_OpenDoor()
{
    Cd("open cdaudio");
    // No disc is asked for, as the door must also open on an empty drive.
    Cd("set cdaudio door open");
}

void CDAudio_CloseDoor()
{
    Cd("open cdaudio");
    Cd("set cdaudio door closed");
}
