// The options chunk: layout 2 (a marker, a version and a flags word) and layout 1 (one word per option).
#include "Files/Base/Options.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Container.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RunConfig.h"
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Turns one chunk of the game's container into the global options that the rest of the program
// reads. Options_SetDefaults fills in starting values, and Options_Load then overwrites them from
// whichever layout the chunk's first word selects. Both layouts end in the same list of name and
// value texts, which is copied to the heap and also supplies the game's version numbers. The
// picture pointer, by contrast, points into the container itself and owns nothing.
GameOptions g_Options;
int32_t g_GameVersionMajor = 0;
int32_t g_GameVersionMinor = 0;

namespace
{
// The copy includes the terminating zero and belongs to the caller; for constants,
// Options_FreeConstants gives it back.
char* CopyText(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

// The constants list: a count, then pairs of text references {name, value}.
bool LoadConstants(const uint8_t* list, uint32_t available)
{
    if (available < 4)
    {
        Container_Error("the options chunk ends before its constant count");
        return false;
    }
    const uint32_t count = Container_ReadU32(list);
    // Dividing the room rather than multiplying the count keeps a huge count from wrapping round.
    // With 20 bytes available, 16 remain after the count, so 2 pairs pass and 3 are refused.
    if (count > (available - 4) / 8)
    {
        Container_Error("the options chunk lists %u constants, more than it holds", count);
        return false;
    }
    // The texts are copied for each pair that names them.
    ContainerAllowance allowance(g_Container.size);
    // The first pass only checks. A bad reference or an exhausted allowance returns before
    // anything is freed, so the constants and version of an earlier load survive a refused list.
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* name = Container_Text(Container_ReadU32(list + 4 + 8 * i));
        const char* value = Container_Text(Container_ReadU32(list + 8 + 8 * i));
        if (name == nullptr || value == nullptr)
        {
            Container_Error("constant %u of the options chunk refers outside the container", i);
            return false;
        }
        if (!allowance.Charge(10 + std::strlen(name) + std::strlen(value), "the options chunk's constants"))
            return false;
    }
    // Has to come before the second pass: it frees by the old count, leaves both arrays null for
    // SetLength to start from, and zeroes the version numbers that the pass may set.
    Options_FreeConstants();
    GameOptions& o = g_Options;
    MemoryManager::SetLength(&o.ppConstantNames, count * sizeof(char*), __FILE__, __LINE__);
    MemoryManager::SetLength(&o.ppConstantValues, count * sizeof(char*), __FILE__, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* name = Container_Text(Container_ReadU32(list + 4 + 8 * i));
        const char* value = Container_Text(Container_ReadU32(list + 8 + 8 * i));
        o.ppConstantNames[i] = CopyText(name);
        o.ppConstantValues[i] = CopyText(value);
        // The name matches in any letter case. Parsing stops at the first character that is not a
        // digit, so "12b" gives 12 and "abc" gives 0; if a name occurs twice, the later pair wins.
        if (strcasecmp(name, "VersionMajor") == 0)
            g_GameVersionMajor = Int64_ClampInt32(std::strtoll(value, nullptr, 10));
        else if (strcasecmp(name, "VersionMinor") == 0)
            g_GameVersionMinor = Int64_ClampInt32(std::strtoll(value, nullptr, 10));
    }
    o.constantCount = static_cast<int32_t>(count);
    return true;
}

// A reference kept as an address: inside the container or null.
const uint8_t* ContainerAddress(uint32_t ref)
{
    return Container_At(ref, 1);
}
} // namespace

// Leaves the constant arrays and their count alone, so texts already loaded are still freed
// properly later. The picture is simply set to null, since it is not an allocation.
void Options_SetDefaults()
{
    GameOptions& o = g_Options;
    o.fullScreen = false;
    o.option1 = false;
    o.option3 = false;
    o.showCursor = true;
    o.valueA = 100;
    o.option5 = o.option6 = false;
    o.windowColour = 0xFFFFFF;
    o.changeDisplayMode = false;
    o.colourDepth = o.resolution = o.frequency = 0;
    o.option8 = false;
    o.valueB = 0;
    o.altEnterSwitch = true;
    o.option10 = o.option11 = o.option12 = o.option13 = o.option14 = true;
    o.valueC = 0;
    o.pauseWhenInactive = false;
    o.option16 = true;
    o.pPicture = nullptr;
    o.option17 = false;
    o.valueD = 255;
    o.option18 = true;
    o.option20 = false;
    o.errorsAreFatal = false;
    o.missingVariablesFail = false;
    o.option24 = o.option25 = false;
    g_ShowErrors = true;
}

// A negative first word selects layout 2; in layout 1 that word is the full-screen flag. The
// fields are stored and the colour callback run before the constants are checked, so a false
// result can still leave the options changed.
bool Options_Load(uint8_t* data, uint32_t size, void (*setWindowColour)(int32_t colour))
{
    GameOptions& o = g_Options;
    if (size < 4)
    {
        Container_Error("the options chunk holds %u bytes", size);
        return false;
    }
    const bool v5 = g_GameHeader.version >= 5;
    if (Container_ReadI32(data) < 0)
    {
        // The fields take 60 bytes and the count of constants 4 more, so even an empty list needs
        // 64.
        if (size < 64)
        {
            Container_Error("the options chunk holds %u bytes, fewer than its fields", size);
            return false;
        }
        // Any other version is refused without a message, before an option is touched.
        if (Container_ReadI32(data + 4) != 2) return false;
        const uint32_t f = Container_ReadU32(data + 8);
        // For example, a flags word of 0x8210 turns on showCursor (0x10), altEnterSwitch (0x200)
        // and pauseWhenInactive (0x8000) and turns the other flag options off.
        auto bit = [f](uint32_t b) { return (f & b) != 0; };
        o.fullScreen = bit(0x1);
        o.option1 = bit(0x2);
        o.audioEngine = bit(0x4);
        o.option3 = bit(0x8);
        o.showCursor = bit(0x10);
        o.valueA = Container_ReadI32(data + 16);
        o.option5 = bit(0x20);
        o.option6 = bit(0x40);
        o.windowColour = Container_ReadI32(data + 20);
        o.changeDisplayMode = bit(0x80);
        o.colourDepth = Container_ReadI32(data + 24);
        o.resolution = Container_ReadI32(data + 28);
        o.frequency = Container_ReadI32(data + 32);
        o.option8 = bit(0x100);
        o.valueB = Container_ReadI32(data + 36);
        o.altEnterSwitch = bit(0x200);
        o.option10 = bit(0x400);
        o.option11 = bit(0x800);
        o.option12 = bit(0x1000);
        o.option13 = bit(0x2000);
        o.option14 = bit(0x4000);
        o.valueC = Container_ReadI32(data + 40);
        o.pauseWhenInactive = bit(0x8000);
        o.option16 = bit(0x10000);
        o.pPicture = ContainerAddress(Container_ReadU32(data + 52));
        o.option17 = bit(0x20000);
        o.valueD = Container_ReadI32(data + 56) != 0;
        o.option18 = bit(0x40000);
        o.option20 = bit(0x100000);
        o.errorsAreFatal = bit(0x200000);
        o.missingVariablesFail = bit(0x400000);
        if (v5) o.option23 = bit(0x800000);
        o.option24 = bit(0x1000000);
        o.option25 = bit(0x2000000);
        // Must follow the read of the flag: a run in a window overrides what the chunk asks for.
        if (g_InAWindow) o.fullScreen = false;
        if (setWindowColour) setWindowColour(o.windowColour);
        return LoadConstants(data + 60, size - 60);
    }

    // Here 35 words of fields, 140 bytes, come before the 4-byte count.
    if (size < 144)
    {
        Container_Error("the options chunk holds %u bytes, fewer than its fields", size);
        return false;
    }
    // Offsets are in bytes, one 32-bit word per option. The words at 96, 100 and 120 are passed
    // over, so the offsets that follow them must not be closed up.
    auto word = [data](uint32_t at) { return Container_ReadI32(data + at); };
    auto flag = [data](uint32_t at) { return Container_ReadI32(data + at) != 0; };
    o.fullScreen = flag(0);
    o.option1 = flag(4);
    o.audioEngine = flag(8);
    o.option3 = flag(12);
    o.showCursor = flag(16);
    o.valueA = word(20);
    o.option5 = flag(24);
    o.option6 = flag(28);
    o.windowColour = word(32);
    o.changeDisplayMode = flag(36);
    o.colourDepth = word(40);
    o.resolution = word(44);
    o.frequency = word(48);
    o.option8 = flag(52);
    o.valueB = word(56);
    o.altEnterSwitch = flag(60);
    o.option10 = flag(64);
    o.option11 = flag(68);
    o.option12 = flag(72);
    o.option13 = flag(76);
    o.option14 = flag(80);
    o.valueC = word(84);
    o.pauseWhenInactive = flag(88);
    o.option16 = flag(92);
    o.pPicture = ContainerAddress(Container_ReadU32(data + 104));
    o.option17 = flag(108);
    o.valueD = word(112);
    o.option18 = flag(116);
    o.option20 = flag(124);
    o.errorsAreFatal = flag(128);
    o.missingVariablesFail = flag(132);
    // Before version 5 the word is ignored but still takes up its place, as the constants start at
    // 140 either way.
    if (v5) o.option23 = flag(136);
    // This layout has no words for these two, so they are cleared rather than left as an earlier
    // load set them.
    o.option24 = o.option25 = false;
    if (g_InAWindow) o.fullScreen = false;
    if (setWindowColour) setWindowColour(o.windowColour);
    return LoadConstants(data + 140, size - 140);
}

int32_t Options_GetConstantCount()
{
    return g_Options.constantCount;
}

// May be called again with nothing loaded: the count is then 0 and both arrays are null, so
// nothing is freed twice.
void Options_FreeConstants()
{
    GameOptions& o = g_Options;
    // The texts go before the arrays, which hold the only pointers to them.
    for (int32_t i = 0; i < o.constantCount; ++i)
    {
        MemoryManager::Free(o.ppConstantNames[i]);
        MemoryManager::Free(o.ppConstantValues[i]);
    }
    if (o.ppConstantNames != nullptr) MemoryManager::Free(o.ppConstantNames);
    if (o.ppConstantValues != nullptr) MemoryManager::Free(o.ppConstantValues);
    o.ppConstantNames = nullptr;
    o.ppConstantValues = nullptr;
    o.constantCount = 0;
    // The game's version is read from its constants and goes with them: a next game that names none has none.
    g_GameVersionMajor = 0;
    g_GameVersionMinor = 0;
}
