// Reading the run configuration's keys from "options.ini"; options given on the command line win.
#include "Files/Runtime/OptionsIni.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/Utf8.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Runtime/IniFile.h"
#include "Platform/Assert.h"

#include <cstdint>

namespace
{
// The runner's own names are found whatever their letter case, unlike the names the game's ini built-ins
// look up; the first match in list order wins, as it does there.
IniEntry* FindKeyAnyCase(IniFile* ini, const char* section, const char* key)
{
    for (IniSection* s = ini->m_pSections; s != nullptr; s = s->pNext)
    {
        if (Utf8_CompareNoCase(s->pName, section) != 0) continue;
        for (IniEntry* entry = s->pEntries; entry != nullptr; entry = entry->pNext)
            if (Utf8_CompareNoCase(entry->pKey, key) == 0) return entry;
    }
    return nullptr;
}

// The key's integer value, held to the integer range, or false when the key is absent.
bool ReadInt(IniFile* ini, const char* section, const char* key, int32_t& value)
{
    IniEntry* entry = FindKeyAnyCase(ini, section, key);
    if (entry == nullptr || entry->pValue == nullptr) return false;
    value = IniFile::IntOf(entry->pValue);
    return true;
}
} // namespace

void OptionsIni_LoadWindows(IniFile* ini)
{
    int32_t value = 0;
    if (ReadInt(ini, "Windows", "CreateTexturesOnDemand", value)) g_CreateTexturesOnDemand = value != 0;
    if (!g_VertexMethodGiven && ReadInt(ini, "Windows", "VertexBufferMethod", value)) Run_SetVertexBufferMethod(value);
    if (!g_AlternateSyncGiven && ReadInt(ini, "Windows", "AlternateSyncMethod", value)) g_AlternateSync = value != 0;
    if (!g_SleepMarginGiven && ReadInt(ini, "Windows", "SleepMargin", value)) g_SleepMargin = value < 0 ? 0 : value;
}

void OptionsIni_Load(IniFile* ini)
{
    ZV_ASSERT(ini != nullptr, "options are read only from an ini file the loader has opened");
    OptionsIni_LoadWindows(ini);

    auto orientation = [&](const char* key)
    {
        int32_t value = 1;
        ReadInt(ini, "DEFAULT", key, value);
        return value;
    };
    g_OrientLandscape = orientation("OrientLandscape");
    g_OrientLandscapeFlipped = orientation("OrientLandscapeFlipped");
    g_OrientPortrait = orientation("OrientPortrait");
    g_OrientPortraitFlipped = orientation("OrientPortraitFlipped");

    int32_t value = 0;
    if (ReadInt(ini, "DEFAULT", "Debug", value))
    {
        g_DebugMode = value != 0;
        if (g_DebugMode)
        {
            g_OverlayFlags = 2;
            Physics_InstallAssertHook();
        }
    }
    if (ReadInt(ini, "DEFAULT", "Trace", value)) g_Trace = value != 0;
}
