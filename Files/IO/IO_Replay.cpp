// The ".sync" file beside an input recording: the reads of the clock, the date, the mixer and the arrival of
// asynchronous results, so that a played-back run sees what the recorded run saw.
#include "Files/IO/IO_Replay.h"

#include "Files/Base/ZVError.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
// Version 2 added the dialogs' answers and version 3 the gamepads; a file of an earlier version is read as it was
// written.
constexpr const char* kMagic = "skarnhold-sync 3";
const char* const kMagics[] = {"skarnhold-sync 1", "skarnhold-sync 2", kMagic};
constexpr int32_t kVersion = 3;

const char* const kKindNames[REPLAY_KIND_COUNT] = {
    "seed",  "timer",  "date",        "delta",   "fps",      "fpsreal", "sound", "focus",
    "async", "progress", "pause", "dialog", "dialogasync", "display", "language", "region", "keyboard",
    "audiogroup", "gamepad"};

bool IsText(int32_t kind)
{
    return kind == REPLAY_DIALOG || kind == REPLAY_DIALOG_ASYNC || kind == REPLAY_LANGUAGE || kind == REPLAY_REGION ||
           kind == REPLAY_GAMEPAD;
}

// Kinds that a file of version 1 never holds: its run reads them live, as it did when it was recorded.
bool SinceVersion2(int32_t kind)
{
    return IsText(kind) || kind == REPLAY_DISPLAY || kind == REPLAY_KEYBOARD || kind == REPLAY_AUDIOGROUP;
}

// The first version whose files may hold the kind.
int32_t VersionOf(int32_t kind)
{
    return kind == REPLAY_GAMEPAD ? 3 : SinceVersion2(kind) ? 2 : 1;
}

FILE* s_pFile;
bool s_Recording;
bool s_Playing;
int64_t s_Frame = -1;
bool s_Diverged;
bool s_AsyncNoted;  // the console has been told that recorded results do not come
bool s_AsyncGaveUp; // a wait for recorded results ran out: the run no longer waits for any
bool s_Dialogs;     // the file being played back is of version 2 or later: it keeps the dialogs' answers and the
                    // display

// Playback: the whole file, and per kind the index of the next entry not yet handed out.
std::vector<ReplayEntry> s_Entries;
// Used entries are marked with a value no id has.
constexpr double kUsed = -1.0e300;
// Results whose frame has passed without them (the wait for them ran out, or no request had their id then): each is
// handed over when it comes, rather than held for a frame that is gone.
std::unordered_set<int64_t> s_Late;
size_t s_Next[REPLAY_KIND_COUNT];

bool FitsInt64(double value)
{
    return value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

// Recorded values keep every bit: integers as integers, reals in the shortest form that reads back exactly.
void Write(ReplayKind kind, double value)
{
    if (s_pFile == nullptr) return;
    // A zero of either sign is a whole number, but only the real form keeps the sign of -0.
    if (value == std::floor(value) && std::fabs(value) < 9.0e15 && !(value == 0.0 && std::signbit(value)))
        std::fprintf(s_pFile, "%lld %s %lld\n", static_cast<long long>(s_Frame), kKindNames[kind],
                     static_cast<long long>(value));
    else
        std::fprintf(s_pFile, "%lld %s %.17g\n", static_cast<long long>(s_Frame), kKindNames[kind], value);
}

// A text as one token: ":" and the bytes, those that would end or split the token, or be read differently on
// another machine, written as "%XX".
std::string Escape(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = ":";
    for (const char c : text)
    {
        const auto byte = uint8_t(c);
        if (byte <= 0x20 || byte >= 0x7F || byte == '%')
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        else
            out += c;
    }
    return out;
}

int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(const std::string& token, std::string* text)
{
    if (token.empty() || token[0] != ':') return false;
    text->clear();
    for (size_t i = 1; i < token.size(); ++i)
    {
        if (token[i] != '%')
        {
            *text += token[i];
            continue;
        }
        if (i + 2 >= token.size()) return false;
        const int32_t high = HexDigit(token[i + 1]), low = HexDigit(token[i + 2]);
        if (high < 0 || low < 0) return false;
        *text += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// The next entry of the kind at or before this frame: entries of earlier frames that the played-back run did
// not read are passed over, so that one missed read does not shift every later one.
const ReplayEntry* Take(ReplayKind kind)
{
    size_t& i = s_Next[kind];
    while (i < s_Entries.size() && (s_Entries[i].kind != kind || s_Entries[i].frame < s_Frame))
        ++i;
    if (i >= s_Entries.size() || s_Entries[i].frame != s_Frame) return nullptr;
    return &s_Entries[i++];
}

void NoteDivergence(ReplayKind kind)
{
    if (s_Diverged) return;
    s_Diverged = true;
    RunnerConsole.Output("Playback: frame %lld reads a %s that the recording does not hold: the run gets live "
                         "values where its recording ends\n",
                         static_cast<long long>(s_Frame), kKindNames[kind]);
}

// The text of the file; found is false when it cannot be read, and the console is told why unless there is no
// file at all (a recording made without one).
std::string ReadFile(const std::string& path, bool* found)
{
    std::vector<uint8_t> bytes;
    bool notRegular = false;
    errno = 0;
    *found = Host_ReadWholeFile(path.c_str(), true, bytes, &notRegular);
    if (!*found && (notRegular || errno != ENOENT))
        RunnerConsole.Output("Playback: %s is not used: %s; the run gets live values\n", path.c_str(),
                             notRegular       ? "it is not a regular file"
                             : errno == ELOOP ? "it is a symbolic link"
                             : errno != 0     ? std::strerror(errno)
                                              : "it is too large");
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

namespace
{
// A pad's state as the text of its line; floats in nine digits read back exactly.
std::string EncodePad(const ReplayPad& pad)
{
    std::string out = pad.connected ? "1" : "0";
    char number[32];
    for (const float value : pad.buttons)
    {
        std::snprintf(number, sizeof number, " %.9g", double(value));
        out += number;
    }
    for (const float value : pad.axes)
    {
        std::snprintf(number, sizeof number, " %.9g", double(value));
        out += number;
    }
    return out + " " + pad.description;
}

// The state of a pad's line: a pad reads buttons from 0 to 1 and axes from -1 to 1, and its description is a text
// of at most 511 bytes.
bool DecodePad(const std::string& text, ReplayPad* out)
{
    ReplayPad pad;
    if (text.size() < 2 || (text[0] != '0' && text[0] != '1') || text[1] != ' ') return false;
    pad.connected = text[0] == '1';
    const char* at = text.c_str() + 2;
    for (int32_t i = 0; i < REPLAY_PAD_BUTTONS + REPLAY_PAD_AXES; ++i)
    {
        char* end = nullptr;
        const float value = *at == ' ' || *at == 0 ? NAN : std::strtof(at, &end);
        const bool button = i < REPLAY_PAD_BUTTONS;
        if (!std::isfinite(value) || *end != ' ' || value > 1.0f || value < (button ? 0.0f : -1.0f)) return false;
        (button ? pad.buttons[i] : pad.axes[i - REPLAY_PAD_BUTTONS]) = value;
        at = end + 1;
    }
    pad.description = at;
    if (pad.description.size() != text.size() - size_t(at - text.c_str()) ||
        pad.description.size() > REPLAY_PAD_DESCRIPTION_MAX)
        return false;
    if (out != nullptr) *out = std::move(pad);
    return true;
}
} // namespace

const char* Replay_KindName(ReplayKind kind)
{
    return kind >= 0 && kind < REPLAY_KIND_COUNT ? kKindNames[kind] : "?";
}

namespace
{
// The blank-separated tokens of a line, at most max + 1 of them (one more says the line has too many).
std::vector<std::string> Tokens(const std::string& line, size_t max)
{
    std::vector<std::string> tokens;
    size_t at = 0;
    while (tokens.size() <= max)
    {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        tokens.push_back(line.substr(at, end - at));
        at = end;
    }
    return tokens;
}

bool ParseText(const std::string& all, std::vector<ReplayEntry>* entries, bool* dialogs, const char** reason)
{
    int32_t version = 0;
    std::vector<ReplayEntry>& parsed = *entries;
    parsed.clear();
    size_t at = 0;
    bool first = true;
    while (at < all.size())
    {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first)
        {
            first = false;
            for (int32_t v = 1; v <= kVersion; ++v)
                if (line == kMagics[v - 1]) version = v;
            if (version == 0)
            {
                *reason = "the first line is not \"skarnhold-sync\" and a version from 1 to 3";
                return false;
            }
            *dialogs = version >= 2;
            continue;
        }
        if (line.empty()) continue;
        const std::vector<std::string> tokens = Tokens(line, 4);
        if (tokens.size() < 3 || tokens.size() > 4)
        {
            *reason = "a line is not \"<frame> <kind> <value>\"";
            return false;
        }
        const std::string& frameText = tokens[0];
        const std::string& valueText = tokens[2];
        errno = 0;
        char* frameEnd = nullptr;
        const long long frame = std::strtoll(frameText.c_str(), &frameEnd, 10);
        if (frameEnd == frameText.c_str() || *frameEnd != 0)
        {
            *reason = "a line is not \"<frame> <kind> <value>\"";
            return false;
        }
        if (errno == ERANGE || frame < -1)
        {
            *reason = "a line's frame is out of range";
            return false;
        }
        int32_t kind = 0;
        while (kind < REPLAY_KIND_COUNT && kKindNames[kind] != tokens[1])
            ++kind;
        // The dialogs' answers and the display came with version 2, the gamepads with 3: an older file naming them is
        // not ours.
        if (kind == REPLAY_KIND_COUNT || VersionOf(kind) > version)
        {
            *reason = "a line names an unknown kind";
            return false;
        }
        if (tokens.size() != (IsText(kind) ? 4u : 3u))
        {
            *reason = IsText(kind) ? "a dialog's line is not \"<frame> <kind> <value> :<text>\""
                                   : "a line is not \"<frame> <kind> <value>\"";
            return false;
        }
        std::string text;
        if (IsText(kind) && !Unescape(tokens[3], &text))
        {
            *reason = "a dialog's answer is not \":\" and its text";
            return false;
        }
        errno = 0;
        char* stop = nullptr;
        const double value = std::strtod(valueText.c_str(), &stop);
        if (stop == valueText.c_str() || *stop != 0)
        {
            *reason = "a line's value is not a number";
            return false;
        }
        // The mixer's answers and fps_real are reals the game may have set anywhere (an infinite gain, a track
        // position of 1e30): they come back as they were written. The other kinds are whole numbers, handed out
        // as 64-bit integers (clock reads, seeds, the ids of results, the dialogs' answers).
        const bool real = kind == REPLAY_SOUND || kind == REPLAY_FPSREAL;
        if (!real && (errno == ERANGE || !std::isfinite(value)))
        {
            *reason = "a line's value is not a finite number";
            return false;
        }
        if (!real && !FitsInt64(value))
        {
            *reason = "a line's value is out of range";
            return false;
        }
        if (kind == REPLAY_GAMEPAD &&
            (value != std::floor(value) || value < 0 || value >= REPLAY_PAD_COUNT || !DecodePad(text, nullptr)))
        {
            *reason = "a gamepad's line is not \"<frame> gamepad <pad 0 to 3> :<state>\"";
            return false;
        }
        if (!parsed.empty() && frame < parsed.back().frame)
        {
            *reason = "the frames go backwards";
            return false;
        }
        parsed.push_back({frame, static_cast<ReplayKind>(kind), value, std::move(text)});
    }
    if (first)
    {
        *reason = "the file is empty";
        return false;
    }
    return true;
}
} // namespace

bool Replay_Parse(const std::string& all, std::vector<ReplayEntry>* entries, const char** reason, bool* dialogs)
{
    bool kept = false;
    if (dialogs == nullptr) dialogs = &kept;
    if (ParseText(all, entries, dialogs, reason)) return true;
    // A recording cut short (a full disk, a run that was killed) can end inside its last line: the lines before
    // it are whole and still used.
    const size_t last = all.rfind('\n');
    const char* ignored = nullptr;
    return !all.empty() && all.back() != '\n' && last != std::string::npos &&
           ParseText(all.substr(0, last + 1), entries, dialogs, &ignored);
}

void Replay_Open(const char* recording, bool playback)
{
    Replay_Close();
    if (recording == nullptr || recording[0] == 0) return;
    const std::string path = std::string(recording) + ".sync";
    if (!playback)
    {
        // The name is ours: a link or anything but a regular file there is not written through.
        bool notRegular = false;
        s_pFile = Host_CreateRegularFile(path.c_str(), true, false, &notRegular);
        if (s_pFile == nullptr)
        {
            std::fprintf(stderr,
                         "Recording: %s cannot be written (%s); the run's clock and results are not "
                         "recorded\n",
                         path.c_str(), notRegular ? "it is not a regular file" : std::strerror(errno));
            return;
        }
        std::fprintf(s_pFile, "%s\n", kMagic);
        s_Recording = true;
        return;
    }
    bool found = false;
    const std::string text = ReadFile(path, &found);
    if (!found) return;
    const char* reason = "";
    if (!Replay_Parse(text, &s_Entries, &reason, &s_Dialogs))
    {
        RunnerConsole.Output("Playback: %s is not used: %s\n", path.c_str(), reason);
        s_Entries.clear();
        s_Dialogs = false;
        return;
    }
    s_Playing = true;
}

void Replay_Close()
{
    if (s_pFile != nullptr) std::fclose(s_pFile);
    s_pFile = nullptr;
    s_Recording = s_Playing = s_Diverged = s_AsyncNoted = s_AsyncGaveUp = s_Dialogs = false;
    s_Frame = -1;
    s_Entries.clear();
    s_Late.clear();
    for (size_t& next : s_Next)
        next = 0;
}

void Replay_BeginFrame()
{
    if (!s_Recording && !s_Playing) return;
    // The lines of a frame reach the disk with its input frame, so a run that is killed keeps both in step.
    if (s_pFile != nullptr) std::fflush(s_pFile);
    ++s_Frame;
    for (ReplayKind kind : {REPLAY_ASYNC, REPLAY_PROGRESS})
        for (size_t& i = s_Next[kind]; i < s_Entries.size() && s_Entries[i].frame < s_Frame; ++i)
            if (kind == REPLAY_ASYNC && s_Entries[i].kind == REPLAY_ASYNC && s_Entries[i].value != kUsed)
                s_Late.insert(int64_t(s_Entries[i].value));
}

bool Replay_Recording()
{
    return s_Recording;
}

bool Replay_Playing()
{
    return s_Playing;
}

int64_t Replay_Frame()
{
    return s_Frame;
}

double Replay_Real(ReplayKind kind, double live)
{
    // A debugger's watch reads for the debugger: the game's reads of the frame are the ones kept and handed back.
    if (g_WatchEvaluation) return live;
    if (s_Recording)
    {
        Write(kind, live);
        return live;
    }
    if (!s_Playing || (SinceVersion2(kind) && !s_Dialogs)) return live;
    if (const ReplayEntry* entry = Take(kind)) return entry->value;
    NoteDivergence(kind);
    return live;
}

int64_t Replay_Int(ReplayKind kind, int64_t live)
{
    // A recorded real that no 64-bit integer holds is no answer to a whole-number read.
    const double value = Replay_Real(kind, static_cast<double>(live));
    return FitsInt64(value) ? static_cast<int64_t>(value) : live;
}

namespace
{
// The first entry of this frame or later, from the oldest cursor of the two asynchronous kinds.
size_t FrameStart()
{
    size_t i = std::min(s_Next[REPLAY_ASYNC], s_Next[REPLAY_PROGRESS]);
    while (i < s_Entries.size() && s_Entries[i].frame < s_Frame)
        ++i;
    return i;
}

} // namespace

bool Replay_AsyncDue(ReplayKind kind, int64_t id)
{
    if (!s_Playing) return true;
    if (kind == REPLAY_ASYNC && s_Late.count(id) != 0) return true;
    for (size_t i = FrameStart(); i < s_Entries.size() && s_Entries[i].frame == s_Frame; ++i)
        if (s_Entries[i].kind == kind && s_Entries[i].value == double(id)) return true;
    return false;
}

void Replay_AsyncDelivered(ReplayKind kind, int64_t id)
{
    if (s_Recording)
    {
        Write(kind, double(id));
        return;
    }
    if (!s_Playing) return;
    if (kind == REPLAY_ASYNC && s_Late.erase(id) != 0) return;
    for (size_t i = FrameStart(); i < s_Entries.size() && s_Entries[i].frame == s_Frame; ++i)
        if (s_Entries[i].kind == kind && s_Entries[i].value == double(id))
        {
            s_Entries[i].value = kUsed;
            return;
        }
}

void Replay_AsyncMissing(int32_t count, bool gaveUp)
{
    if (gaveUp) s_AsyncGaveUp = true;
    if (s_AsyncNoted || count <= 0) return;
    s_AsyncNoted = true;
    RunnerConsole.Output("Playback: frame %lld hands over %d asynchronous result(s) that %s: the run goes on "
                         "without them and waits for no result that does not come\n",
                         static_cast<long long>(s_Frame), count,
                         gaveUp ? "did not arrive in time" : "this run never asked for");
}

int32_t Replay_AsyncPending(int64_t* ids, int32_t capacity)
{
    if (!s_Playing || s_AsyncGaveUp) return 0;
    int32_t n = 0;
    for (size_t i = FrameStart(); i < s_Entries.size() && s_Entries[i].frame == s_Frame && n < capacity; ++i)
        if (s_Entries[i].kind == REPLAY_ASYNC && s_Entries[i].value != kUsed) ids[n++] = int64_t(s_Entries[i].value);
    return n;
}

bool Replay_PlaysDialogs()
{
    return s_Playing && s_Dialogs;
}

bool Replay_TakeText(ReplayKind kind, int64_t* value, std::string* text)
{
    if (!Replay_PlaysDialogs() || g_WatchEvaluation) return false;
    const ReplayEntry* entry = Take(kind);
    if (entry == nullptr)
    {
        NoteDivergence(kind);
        return false;
    }
    *value = int64_t(entry->value);
    *text = entry->text;
    return true;
}

void Replay_RecordText(ReplayKind kind, int64_t value, const std::string& text)
{
    if (!s_Recording || s_pFile == nullptr || g_WatchEvaluation) return;
    std::fprintf(s_pFile, "%lld %s %lld %s\n", static_cast<long long>(s_Frame), kKindNames[kind],
                 static_cast<long long>(value), Escape(text).c_str());
}

std::string Replay_Text(ReplayKind kind, const std::string& live)
{
    if (g_WatchEvaluation) return live;
    if (s_Recording)
    {
        Replay_RecordText(kind, 0, live);
        return live;
    }
    if (!Replay_PlaysDialogs()) return live;
    if (const ReplayEntry* entry = Take(kind)) return entry->text;
    NoteDivergence(kind);
    return live;
}

bool Replay_TakeChoice(bool* abort)
{
    int64_t value = 0;
    std::string text;
    if (!Replay_TakeText(REPLAY_DIALOG, &value, &text)) return false;
    *abort = value != 0;
    return true;
}

void Replay_RecordChoice(bool abort)
{
    Replay_RecordText(REPLAY_DIALOG, abort ? 1 : 0, std::string());
}

void Replay_EndOfInput()
{
    if (!s_Playing) return;
    s_Playing = s_Dialogs = false;
    s_Entries.clear();
    s_Late.clear();
    for (size_t& next : s_Next)
        next = 0;
}

bool Replay_PlaysPads()
{
    // A file of any version: one without gamepad lines was recorded with no pad the run read.
    return s_Playing;
}

void Replay_RecordPad(int32_t index, const ReplayPad& pad)
{
    Replay_RecordText(REPLAY_GAMEPAD, index, EncodePad(pad));
}

bool Replay_TakePad(int32_t* index, ReplayPad* pad)
{
    if (!s_Playing) return false;
    const ReplayEntry* entry = Take(REPLAY_GAMEPAD);
    if (entry == nullptr) return false;
    *index = int32_t(entry->value);
    return DecodePad(entry->text, pad);
}
