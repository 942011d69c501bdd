// Frame inspection for tests of whole runs: a hash of every finished frame, and at chosen frames what is on
// screen in words.
#include "Files/Debug/FrameInspect.h"

#include "Files/Base/FrameServices.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runtime/Paths.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace
{
// Null means inspection is off. The write helpers use it without a check, because
// FrameInspect_FrameFinished goes on only when armed, and arming needs an open file.
FILE* s_pFile;
std::string s_Path;
std::set<int64_t> s_Chosen;
int64_t s_Frame; // the frame being run
// Set by FrameInspect_Arm and used up by the next FrameInspect_FrameFinished, so a buffer shown
// without arming writes no line and does not advance s_Frame.
bool s_Armed;
// Finished "text" lines, held back until WriteScene because the frame's hash, picture and objects
// come before them in the file.
std::vector<std::string> s_Texts;

// Keeps a text on one output line. Carriage returns are dropped, so a CR LF pair comes out as a
// single "\n" escape.
std::string Escaped(const char* text)
{
    std::string out;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c == '\\')
            out += "\\\\";
        else if (*c == '\n')
            out += "\\n";
        else if (*c != '\r')
            out += *c;
    }
    return out;
}

void TextDrawn(float x, float y, const char* text, float alpha)
{
    // Text drawn in any other event, other draw events included, counts as room text.
    const bool gui = g_EventState.type == EVENT_DRAW &&
                     (g_EventState.number == EVENT_DRAW_GUI || g_EventState.number == EVENT_DRAW_GUI_BEGIN ||
                      g_EventState.number == EVENT_DRAW_GUI_END);
    // Holds only the tag and three short %g numbers; the text itself is appended as a string, so
    // its length has no limit here.
    char head[96];
    std::snprintf(head, sizeof head, "text %s %g %g %g ", gui ? "gui" : "room", double(x), double(y), double(alpha));
    s_Texts.push_back(head + Escaped(text));
}

// Texts are collected only while a chosen frame runs.
void CaptureFor(int64_t frame)
{
    s_Texts.clear();
    g_pTextDrawnHook = s_Chosen.count(frame) != 0 ? TextDrawn : nullptr;
}

// The frame's pixels beside the inspection file, for checks on what the picture looks like.
void WritePicture(const void* pixels, int32_t width, int32_t height)
{
    const std::string path = s_Path + "." + std::to_string(s_Frame) + ".bgra";
    FILE* file = Host_CreateRegularFile(path.c_str(), true);
    // Widened before multiplying, so a large picture does not overflow 32 bits.
    const size_t size = size_t(width) * size_t(height) * 4;
    bool written = file != nullptr && std::fwrite(pixels, 1, size, file) == size;
    // The close comes first in the expression so that it happens even after a short write; a
    // failed close counts as a failed picture.
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    if (!written)
    {
        // Only the "picture" line is left out then; the caller still writes the rest of the scene.
        RunnerConsole.Output("Frame inspection: cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(s_pFile, "picture %d %d %s\n", width, height, path.c_str());
}

void WriteScene()
{
    const char* roomName = g_RunRoomIndex >= 0 ? Room_GetName(g_RunRoomIndex) : nullptr;
    std::fprintf(s_pFile, "room %d %s\n", g_RunRoomIndex, roomName != nullptr ? roomName : "");
    // An ordered map, so the object lines come out sorted by name whatever the order of the
    // instance list.
    std::map<std::string, int32_t> objects;
    if (Run_Room != nullptr)
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        {
            if (!instance->IsActive()) continue;
            const char* name = Object_GetName(instance->m_ObjectIndex);
            // An object without a name is counted under its index written as text.
            ++objects[name != nullptr ? name : std::to_string(instance->m_ObjectIndex)];
        }
    for (const auto& [name, count] : objects)
        std::fprintf(s_pFile, "object %s %d\n", name.c_str(), count);
    for (const std::string& line : s_Texts)
        std::fprintf(s_pFile, "%s\n", line.c_str());
    const char* save = Run_GetSaveDirectory();
    std::error_code error;
    if (save != nullptr && save[0] != 0 && std::filesystem::is_directory(save, error))
    {
        std::vector<std::pair<std::string, uintmax_t>> files;
        // The error_code forms throw nothing: a folder that cannot be read ends the walk, and the
        // files found so far are still listed.
        for (auto it = std::filesystem::recursive_directory_iterator(save, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file(error))
                files.emplace_back(std::filesystem::relative(it->path(), save, error).generic_string(),
                                   it->file_size(error));
        // Directory order is unspecified; sorting makes the lists of two runs comparable.
        std::sort(files.begin(), files.end());
        for (const auto& [path, size] : files)
            std::fprintf(s_pFile, "file %s %ju\n", path.c_str(), size);
    }
    std::fprintf(s_pFile, "end %lld\n", static_cast<long long>(s_Frame));
}
} // namespace

uint64_t FrameInspect_Hash(const void* bytes, uint64_t size, uint64_t hash)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (uint64_t i = 0; i < size; ++i)
    {
        // The byte goes in before the multiplication, which is what makes this FNV-1a; the product
        // wraps modulo 2^64. An earlier result passed as the start value continues that hash over
        // further bytes.
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

bool FrameInspect_ParseFrames(const char* frames, std::set<int64_t>* chosen, std::string* bad)
{
    chosen->clear();
    const std::string list = frames != nullptr ? frames : "";
    if (list.empty()) return true;
    size_t at = 0;
    // Runs once per item, the last one included: "3,,5" takes 3 and stops at the empty item, and
    // "3," fails on the empty item after its comma.
    for (;;)
    {
        const size_t comma = list.find(',', at);
        const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // Whole decimal numbers only: strtoll alone would read "1e2" as 1 and "2.5" as 2.
        errno = 0;
        char* stop = nullptr;
        const long long frame = item.empty() ? 0 : std::strtoll(item.c_str(), &stop, 10);
        // The digit test also refuses the leading blanks and signs that strtoll accepts; ERANGE
        // catches digits beyond 64 bits.
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || errno == ERANGE)
        {
            *bad = item;
            // Frames accepted before the bad item are dropped too, so a failure leaves no partial
            // choice.
            chosen->clear();
            return false;
        }
        chosen->insert(frame);
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

bool FrameInspect_Init(const char* file, const char* frames, std::string* bad)
{
    // A second start first closes the earlier file and unhooks the text collector.
    FrameInspect_Shutdown();
    // Checked before the file is opened, so a bad list creates no file, and is reported even when
    // no file is named.
    if (!FrameInspect_ParseFrames(frames, &s_Chosen, bad)) return false;
    if (file == nullptr || file[0] == 0) return true;
    s_pFile = Host_CreateRegularFile(file, false);
    if (s_pFile == nullptr)
    {
        RunnerConsole.Output("Frame inspection: cannot write %s\n", file);
        // False is kept for a bad list: with an unwritable file the run goes on uninspected.
        return true;
    }
    s_Path = file;
    s_Frame = 0;
    // Later frames are prepared as their predecessor finishes; frame 0 has none, so its text
    // collection starts here.
    CaptureFor(0);
    return true;
}

void FrameInspect_Shutdown()
{
    if (s_pFile != nullptr) std::fclose(s_pFile);
    s_pFile = nullptr;
    s_Path.clear();
    s_Chosen.clear();
    s_Texts.clear();
    s_Armed = false;
    g_pTextDrawnHook = nullptr;
}

bool FrameInspect_Active()
{
    return s_pFile != nullptr;
}

void FrameInspect_Arm()
{
    s_Armed = s_pFile != nullptr;
}

void FrameInspect_FrameFinished()
{
    if (!s_Armed) return;
    s_Armed = false;
    int32_t width = INT_MAX;
    int32_t height = INT_MAX;
    void* pixels = Graphics_ReadBackBuffer(INT_MAX, INT_MAX, 0, 0, &width, &height);
    // Stays 0 when the buffer cannot be read; the frame still gets its line and its number.
    uint64_t hash = 0;
    if (pixels != nullptr) hash = FrameInspect_Hash(pixels, uint64_t(width) * uint64_t(height) * 4);
    std::fprintf(s_pFile, "frame %lld hash %016llx\n", static_cast<long long>(s_Frame),
                 static_cast<unsigned long long>(hash));
    if (s_Chosen.count(s_Frame) != 0)
    {
        if (pixels != nullptr) WritePicture(pixels, width, height);
        WriteScene();
    }
    // The read-back pixels belong to this function and must outlive WritePicture.
    if (pixels != nullptr) MemoryManager::Free(pixels);
    // Flushed every frame so that the lines so far survive a run that ends abruptly.
    std::fflush(s_pFile);
    ++s_Frame;
    // Must follow WriteScene, since it clears the collected texts, and the increment, since it
    // decides for the coming frame.
    CaptureFor(s_Frame);
}

void FrameInspect_RegisterDisplayService()
{
    // Registering is harmless without an inspection file: arming then leaves the flag false and
    // the finished-frame service returns at once.
    FrameService_Register(DISPLAY_SERVICE_FRAME_DONE, FrameInspect_FrameFinished);
    FrameService_Register(TICK_SERVICE_FRAME_DRAWN, FrameInspect_Arm);
}
