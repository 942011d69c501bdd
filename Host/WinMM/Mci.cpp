// Command strings of the media control interface over mpg123 and OpenAL. A file is decoded whole when it
// is opened; its alias owns one OpenAL buffer and one source. The CD audio device exists but has no drive.
#include "Host/WinMM/WinMM.h"

#include "Host/OpenAL/OpenAL.h"
#include "Host/Win32/SafeFile.h"

#include <mpg123.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Plays sound files on textual commands. mciSendStringA splits a command into words, sends those
// for the CD device to CdCommand and looks the rest up in s_Aliases, the table of open files.
// Opening decodes the whole file into an OpenAL buffer bound to one source, and later commands act
// on that source and ask OpenAL for its state instead of tracking it. The entries hold bare OpenAL
// names with no destructor, so Free must run before an entry is dropped.
struct MciFile
{
    ALuint buffer = 0;
    ALuint source = 0;
    int32_t rate = 0;
    int32_t channels = 0;
};

std::map<std::string, MciFile> s_Aliases; // by lower-case alias

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Splits on blanks; a double-quoted part is one word without its quotes.
std::vector<std::string> Words(const char* command)
{
    std::vector<std::string> words;
    const char* p = command;
    while (*p != '\0')
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0') break;
        std::string word;
        if (*p == '"')
        {
            ++p;
            // A missing closing quote takes the rest of the command as one word, and "" yields an
            // empty word. So open "a b.mp3" alias m gives four words.
            while (*p != '\0' && *p != '"')
                word += *p++;
            if (*p == '"') ++p;
        }
        else
            while (*p != '\0' && *p != ' ' && *p != '\t')
                word += *p++;
        words.push_back(word);
    }
    return words;
}

// Copies what fits and always terminates it: "playing" into 5 bytes becomes "play". A cut answer
// still counts as success, and a null or zero-length buffer is skipped.
MCIERROR Answer(const std::string& text, char* out, uint32_t length)
{
    if (out != nullptr && length > 0)
    {
        const size_t n = std::min<size_t>(text.size(), length - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return MCI_OK;
}

// On failure the file may already hold a buffer and a source, so the caller must pass it to Free.
// The decoder handle is released here on either result.
bool Decode(const std::string& path, MciFile& file)
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) return false;
    // A file that is no MP3 is answered with an MCI error, which the player logs; the decoder keeps its own
    // complaint about the junk it skipped to itself.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    bool ok = false;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK)
    {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && rate > 0)
        {
            // Clears the accepted output formats and then allows just the stream's own rate and
            // channels in 16-bit samples, the layout that the two OpenAL formats below expect.
            mpg123_format_none(handle);
            mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);
            std::vector<unsigned char> pcm;
            unsigned char chunk[16384];
            size_t done = 0;
            int result;
            do
            {
                result = mpg123_read(handle, chunk, sizeof chunk, &done);
                // Appends before the result is tested, so bytes delivered together with the final
                // status are kept.
                pcm.insert(pcm.end(), chunk, chunk + done);
            } while (result == MPG123_OK || (result == MPG123_NEW_FORMAT));
            // Bytes after the last frame that hold no audio (padding, a tag the decoder does not know) end the
            // decoding with an error: the frames before them are the file's sound, as those of a file cut short.
            const bool ended = result == MPG123_DONE || (result == MPG123_ERR && !pcm.empty());
            if (ended && !pcm.empty() && (channels == 1 || channels == 2))
            {
                alGenBuffers(1, &file.buffer);
                // The size is trimmed to whole sample frames: in stereo a frame is 4 bytes, so 10
                // bytes would be passed as 8. OpenAL copies the samples, so pcm may go out of
                // scope afterwards.
                alBufferData(file.buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                             ALsizei(pcm.size() - pcm.size() % size_t(2 * channels)), ALsizei(rate));
                alGenSources(1, &file.source);
                alSourcei(file.source, AL_BUFFER, ALint(file.buffer));
                // A position relative to the listener, left at its default of zero, keeps mono
                // music at the listener wherever the listener moves.
                alSourcei(file.source, AL_SOURCE_RELATIVE, AL_TRUE);
                file.rate = int32_t(rate);
                file.channels = channels;
                // Whether the buffer holds the sound and the source plays it, asked of the objects themselves: the
                // context's pending error may be an earlier call's, which would refuse a good file, and stays for
                // the check that reports it.
                ALint size = 0, bound = 0;
                if (file.buffer != 0 && alIsBuffer(file.buffer)) alGetBufferi(file.buffer, AL_SIZE, &size);
                if (file.source != 0 && alIsSource(file.source)) alGetSourcei(file.source, AL_BUFFER, &bound);
                ok = size > 0 && bound != 0 && ALuint(bound) == file.buffer;
            }
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return ok;
}

// The source goes first, because OpenAL refuses to delete a buffer still attached to one.
// Resetting the names to 0 makes a second call do nothing.
void Free(MciFile& file)
{
    if (file.source != 0)
    {
        alSourceStop(file.source);
        alSourcei(file.source, AL_BUFFER, 0);
        alDeleteSources(1, &file.source);
    }
    if (file.buffer != 0) alDeleteBuffers(1, &file.buffer);
    file = MciFile();
}

ALint State(const MciFile& file)
{
    // If the query fails, this initial value stands and the file is treated as not playing.
    ALint state = AL_INITIAL;
    alGetSourcei(file.source, AL_SOURCE_STATE, &state);
    return state;
}

// The CD audio device: always there, never a disc in it.
MCIERROR CdCommand(const std::string& verb, const std::vector<std::string>& w, char* out, uint32_t length)
{
    // Nothing is stored for the device, so opening it twice is no duplicate and closing it needs
    // no earlier open.
    if (verb == "open" || verb == "close") return Answer("", out, length);
    if (verb == "status" && w.size() >= 3)
    {
        const std::string item = Lower(w[2]);
        if (item == "media") return Answer("false", out, length);
        if (item == "mode") return Answer("not ready", out, length);
        if (item == "ready") return Answer("false", out, length);
        return MCIERR_DEVICE_NOT_READY;
    }
    if (verb == "set" && w.size() >= 3)
    {
        const std::string item = Lower(w[2]);
        // A time format can be set without a disc; other settings need a ready drive.
        if (item == "time") return Answer("", out, length);
        return MCIERR_DEVICE_NOT_READY;
    }
    if (verb == "play" || verb == "stop" || verb == "pause" || verb == "seek" || verb == "resume")
        return MCIERR_DEVICE_NOT_READY;
    return MCIERR_UNRECOGNIZED_COMMAND;
}
} // namespace

MCIERROR mciSendStringA(const char* command, char* returnBuffer, uint32_t returnLength, void*)
{
    // Emptied first, so a command that fails leaves an empty string rather than the previous
    // answer.
    if (returnBuffer != nullptr && returnLength > 0) returnBuffer[0] = '\0';
    if (command == nullptr) return MCIERR_UNRECOGNIZED_COMMAND;
    const std::vector<std::string> w = Words(command);
    if (w.empty()) return MCIERR_UNRECOGNIZED_COMMAND;
    const std::string verb = Lower(w[0]);
    // A lone word can't be carried out: a known verb lacks its parameter, anything else is no
    // command.
    if (w.size() < 2) return verb == "open" || verb == "play" || verb == "close" || verb == "stop" || verb == "status" ||
                                     verb == "set" || verb == "seek" || verb == "setaudio" || verb == "pause" ||
                                     verb == "resume"
                                 ? MCIERR_MISSING_PARAMETER
                                 : MCIERR_UNRECOGNIZED_COMMAND;
    // Lower case is for matching names only; open uses w[1] as written, since file paths may be
    // case-sensitive.
    const std::string device = Lower(w[1]);
    if (device == "cdaudio") return CdCommand(verb, w, returnBuffer, returnLength);
    if (verb == "open")
    {
        // open <file> type mpegvideo alias <name>
        std::string alias;
        // Starts after the file name, so a file called "alias" is not taken for the keyword. If
        // the keyword comes twice, the last one counts.
        for (size_t i = 2; i + 1 < w.size(); ++i)
            if (Lower(w[i]) == "alias") alias = Lower(w[i + 1]);
        // Without an alias, the lower-cased file name is what later commands must use.
        if (alias.empty()) alias = device;
        // Tested before decoding: storing over an existing entry would lose the names of its
        // source and buffer.
        if (s_Aliases.count(alias) != 0) return MCIERR_DUPLICATE_ALIAS;
        if (!Host_CanOpenFile(w[1].c_str(), false)) return MCIERR_FILE_NOT_FOUND;
        MciFile file;
        if (!Decode(w[1], file))
        {
            Free(file);
            return MCIERR_FILE_READ;
        }
        // The table's copy owns the OpenAL objects from here on; the local one has no destructor
        // to release them.
        s_Aliases[alias] = file;
        return Answer("", returnBuffer, returnLength);
    }
    auto found = s_Aliases.find(device);
    if (found == s_Aliases.end())
    {
        // The verb decides which error an unopened name gets: a known verb has a bad device, an
        // unknown one is a bad command.
        static const char* const verbs[] = {"play", "stop", "close", "status", "set", "seek", "setaudio", "pause", "resume"};
        for (const char* known : verbs)
            if (verb == known) return MCIERR_INVALID_DEVICE_NAME;
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
    MciFile& file = found->second;
    if (verb == "play")
    {
        const bool repeat = w.size() >= 3 && Lower(w[2]) == "repeat";
        // Set on every play, so a plain play also ends the looping left by an earlier repeat.
        alSourcei(file.source, AL_LOOPING, repeat ? AL_TRUE : AL_FALSE);
        // Playing a source that already plays would restart it from the beginning. A paused one
        // continues, a stopped one starts over.
        if (State(file) != AL_PLAYING) alSourcePlay(file.source);
        return Answer("", returnBuffer, returnLength);
    }
    if (verb == "stop")
    {
        alSourceStop(file.source);
        return Answer("", returnBuffer, returnLength);
    }
    if (verb == "pause")
    {
        alSourcePause(file.source);
        return Answer("", returnBuffer, returnLength);
    }
    if (verb == "resume")
    {
        // Only a paused source is started; otherwise resume would set a stopped file playing from
        // its beginning.
        if (State(file) == AL_PAUSED) alSourcePlay(file.source);
        return Answer("", returnBuffer, returnLength);
    }
    if (verb == "seek")
    {
        // Goes back to the beginning and leaves the source silent until the next play; its mode
        // then reads "stopped".
        alSourceRewind(file.source);
        return Answer("", returnBuffer, returnLength);
    }
    if (verb == "close")
    {
        // Must come before the erase, which destroys the entry that file refers to.
        Free(file);
        s_Aliases.erase(found);
        return Answer("", returnBuffer, returnLength);
    }
    if (verb == "set") return Answer("", returnBuffer, returnLength);
    if (verb == "setaudio")
    {
        // setaudio <alias> volume to <0..1000>
        if (w.size() >= 5 && Lower(w[2]) == "volume" && Lower(w[3]) == "to")
        {
            const long volume = std::strtol(w[4].c_str(), nullptr, 10);
            // Maps 0..1000 to a gain of 0 to 1: 250 gives 0.25, and 1500 is held at 1. Text that
            // is no number parses as 0 and mutes the file.
            alSourcef(file.source, AL_GAIN, float(std::clamp(volume, 0L, 1000L)) / 1000.0f);
            return Answer("", returnBuffer, returnLength);
        }
        return MCIERR_MISSING_PARAMETER;
    }
    if (verb == "status")
    {
        if (w.size() >= 3 && Lower(w[2]) == "mode")
        {
            const ALint state = State(file);
            // A source that was never played or was rewound is in OpenAL's initial state, which
            // also reads as "stopped".
            return Answer(state == AL_PLAYING ? "playing" : state == AL_PAUSED ? "paused" : "stopped", returnBuffer,
                          returnLength);
        }
        if (w.size() >= 3 && Lower(w[2]) == "position")
        {
            ALfloat seconds = 0;
            alGetSourcef(file.source, AL_SEC_OFFSET, &seconds);
            // Whole milliseconds with the fraction dropped: 12.5 seconds answers "12500".
            return Answer(std::to_string(int64_t(seconds * 1000.0f)), returnBuffer, returnLength);
        }
        return MCIERR_MISSING_PARAMETER;
    }
    return MCIERR_UNRECOGNIZED_COMMAND;
}

// The result tells whether the code is known, not whether the text fitted. An unknown code still
// writes a general message, and without a buffer only the result is given.
bool mciGetErrorStringA(MCIERROR error, char* text, uint32_t length)
{
    const char* message;
    switch (error)
    {
    case MCI_OK: message = "The command completed."; break;
    case MCIERR_UNRECOGNIZED_COMMAND: message = "The command is not known to the media interface."; break;
    case MCIERR_FILE_NOT_FOUND: message = "The file cannot be found."; break;
    case MCIERR_INVALID_DEVICE_NAME: message = "No device is open under that name."; break;
    case MCIERR_DEVICE_NOT_READY: message = "The device is not ready."; break;
    case MCIERR_MISSING_PARAMETER: message = "The command needs a parameter it was not given."; break;
    case MCIERR_DUPLICATE_ALIAS: message = "That alias is already in use."; break;
    case MCIERR_FILE_READ: message = "The file could not be read as audio."; break;
    default: message = nullptr; break;
    }
    if (text == nullptr || length == 0) return message != nullptr;
    Answer(message != nullptr ? message : "Unknown error.", text, length);
    return message != nullptr;
}

// Needs the OpenAL context still current, as Free deletes through it. The table is empty
// afterwards, so a second call does nothing.
void Mci_CloseAll()
{
    for (auto& entry : s_Aliases)
        Free(entry.second);
    s_Aliases.clear();
}
