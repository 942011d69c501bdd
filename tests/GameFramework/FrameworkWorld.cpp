// The fake platform and the start-up sequence of the framework tests.
#include "tests/GameFramework/FrameworkWorld.h"

#include "Files/Code/Code_Function.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Win32/Paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

FakePlatform g_Fake;

namespace
{
void SetReal(RValue* result, double value)
{
    result->kind = VALUE_REAL;
    result->val = value;
}

double RealArg(int32_t count, RValue* args, int32_t i)
{
    return i < count ? ZVGetReal(args, i) : 0.0;
}

std::string TextArg(int32_t count, RValue* args, int32_t i)
{
    if (i >= count || args[i].Kind() != VALUE_STRING) return "";
    const char* text = RValueStringPtr(&args[i]);
    return text != nullptr ? text : "";
}

#define FAKE(name) void name(RValue* result, CInstance*, CInstance*, [[maybe_unused]] int32_t n, [[maybe_unused]] RValue* a)

FAKE(DisplayWidth) { SetReal(result, g_Fake.displayWidth); }
FAKE(DisplayHeight) { SetReal(result, g_Fake.displayHeight); }
FAKE(Language) { ZVSetString(result, g_Fake.language.c_str()); }
FAKE(Region) { ZVSetString(result, g_Fake.region.c_str()); }
FAKE(LoggedOn) { SetReal(result, g_Fake.loggedOn ? 1 : 0); }
FAKE(SetAchievement) { g_Fake.achievementsSet.push_back(TextArg(n, a, 0)); }
FAKE(ClearAchievement) { g_Fake.achievementsCleared.push_back(TextArg(n, a, 0)); }
FAKE(SetStat) { g_Fake.stats.emplace_back(TextArg(n, a, 0), RealArg(n, a, 1)); }
template <int State> FAKE(Key)
{
    const double code = RealArg(n, a, 0);
    SetReal(result, g_Fake.keys[State].count(code) || (State == 1 && code == 1 && !g_Fake.keys[1].empty()) ? 1 : 0);
}
template <int State> FAKE(Button)
{
    SetReal(result, g_Fake.padConnected && RealArg(n, a, 0) == 0 && g_Fake.buttons[State].count(RealArg(n, a, 1)) ? 1 : 0);
}
FAKE(PadConnected) { SetReal(result, g_Fake.padConnected && RealArg(n, a, 0) == 0 ? 1 : 0); }
FAKE(WindowSize) { g_Fake.windowSizes.emplace_back(RealArg(n, a, 0), RealArg(n, a, 1)); }
FAKE(RoomWidth) { g_Fake.roomSizes[RealArg(n, a, 0)].first = RealArg(n, a, 1); }
FAKE(RoomHeight) { g_Fake.roomSizes[RealArg(n, a, 0)].second = RealArg(n, a, 1); }
FAKE(Nothing) {}
FAKE(Colour)
{
    SetReal(result, double(int(RealArg(n, a, 0)) | int(RealArg(n, a, 1)) << 8 | int(RealArg(n, a, 2)) << 16));
}
FAKE(DebugMessage)
{
    if (n > 0 && a[0].Kind() == VALUE_STRING) g_Fake.debugLines.push_back(TextArg(n, a, 0));
}
FAKE(PlaySound)
{
    g_Fake.plays.push_back({RealArg(n, a, 0), RealArg(n, a, 1), RealArg(n, a, 2)});
    const double voice = g_Fake.nextVoice++;
    g_Fake.playing.insert(voice);
    g_Fake.playing.insert(RealArg(n, a, 0));
    g_Fake.gains[voice] = 1;
    SetReal(result, voice);
}
FAKE(SoundGain) { g_Fake.gains[RealArg(n, a, 0)] = RealArg(n, a, 1); }
FAKE(SoundGetGain)
{
    const auto it = g_Fake.gains.find(RealArg(n, a, 0));
    SetReal(result, it != g_Fake.gains.end() ? it->second : 1);
}
FAKE(SoundExists) { SetReal(result, g_Fake.playing.count(RealArg(n, a, 0)) ? 1 : 0); }
FAKE(StopSound)
{
    g_Fake.stops.push_back(RealArg(n, a, 0));
    g_Fake.playing.erase(RealArg(n, a, 0));
}
FAKE(TrackPosition) { g_Fake.trackPositions[RealArg(n, a, 0)] = RealArg(n, a, 1); }
FAKE(Pitch) { g_Fake.pitches[RealArg(n, a, 0)] = RealArg(n, a, 1); }
#undef FAKE
} // namespace

void FrameworkWorld::Fake(BuiltinSlotRecord& record, TRoutine routine)
{
    m_Saved.emplace_back(&record, record.index);
    const std::string name = std::string("fake ") + record.pName;
    record.index = Function_Add(name.c_str(), routine, -1, false) - 1;
}

void FrameworkWorld::SetUp()
{
    g_Fake = FakePlatform();
    // What start-up does before the container is read: the built-in variables and the working folder.
    if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
    g_LoadGameHooks.WorkingDirectory_Init = WorkingDirectory_Init;
    Load();
    ASSERT_TRUE(Prepare());
    m_SaveArea = testing::TempDir() + "skarnhold_framework_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(m_SaveArea);
    std::filesystem::create_directories(m_SaveArea);
    Run_SetSaveDirectory(m_SaveArea.c_str());

    Fake(BUILTIN(display_get_width), DisplayWidth);
    Fake(BUILTIN(display_get_height), DisplayHeight);
    Fake(BUILTIN(os_get_language), Language);
    Fake(BUILTIN(os_get_region), Region);
    Fake(BUILTIN(steam_is_user_logged_on), LoggedOn);
    Fake(BUILTIN(steam_set_achievement), SetAchievement);
    Fake(BUILTIN(steam_clear_achievement), ClearAchievement);
    Fake(BUILTIN(steam_set_stat_int), SetStat);
    Fake(BUILTIN(keyboard_check_pressed), Key<0>);
    Fake(BUILTIN(keyboard_check), Key<1>);
    Fake(BUILTIN(keyboard_check_released), Key<2>);
    Fake(BUILTIN(gamepad_button_check_pressed), Button<0>);
    Fake(BUILTIN(gamepad_button_check), Button<1>);
    Fake(BUILTIN(gamepad_button_check_released), Button<2>);
    Fake(BUILTIN(gamepad_is_connected), PadConnected);
    Fake(BUILTIN(window_set_size), WindowSize);
    Fake(BUILTIN(room_set_width), RoomWidth);
    Fake(BUILTIN(room_set_height), RoomHeight);
    Fake(BUILTIN(surface_resize), Nothing);
    Fake(BUILTIN(texture_set_interpolation), Nothing);
    Fake(BUILTIN(show_debug_message), DebugMessage);
    Fake(BUILTIN(audio_play_sound), PlaySound);
    Fake(BUILTIN(audio_sound_gain), SoundGain);
    Fake(BUILTIN(audio_sound_get_gain), SoundGetGain);
    Fake(BUILTIN(audio_exists), SoundExists);
    Fake(BUILTIN(audio_stop_sound), StopSound);
    Fake(BUILTIN(audio_sound_set_track_position), TrackPosition);
    Fake(BUILTIN(audio_sound_pitch), Pitch);
    // The colour built-in is the runner's own once it has one.
    if (BUILTIN(make_colour_rgb).index < 0) Fake(BUILTIN(make_colour_rgb), Colour);

    m_pSelf = new CInstance(0, 0, 0, Object::obj_main_engine, false);
}

void FrameworkWorld::TearDown()
{
    delete m_pSelf;
    m_pSelf = nullptr;
    for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
        it->first->index = it->second;
    m_Saved.clear();
    GameWorld::TearDown();
}

Game::Value FrameworkWorld::Run(int32_t script, std::initializer_list<Game::Value> arguments)
{
    return Game::CallScript(script, m_pSelf, m_pSelf, arguments);
}

void FrameworkWorld::StartUp()
{
    for (int32_t script : {Script::scr_globals_init, Script::scr_device_init, Script::scr_globals_set_default,
                           Script::scr_debug_init, Script::scr_controls_init, Script::scr_controls_update,
                           Script::scr_config_load, Script::scr_data_load, Script::scr_controls_update})
        Run(script);
    // The view variables belong to the current room.
    Run_SetCurrentRoom(Room_Data(Room::rm_main_engine));
    Run(Script::scr_gui_update);
    Run(Script::scr_display_reset, {Room::rm_main_engine});
}

bool FrameworkWorld::FilesAvailable()
{
    return BUILTIN(file_text_open_write).index >= 0 && BUILTIN(file_text_open_read).index >= 0 &&
           BUILTIN(file_rename).index >= 0;
}

std::string FrameworkWorld::ReadSaveFile(const std::string& name) const
{
    std::ifstream in(m_SaveArea + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void FrameworkWorld::WriteSaveFile(const std::string& name, const std::string& bytes) const
{
    std::ofstream(m_SaveArea + name, std::ios::binary) << bytes;
}

std::string FrameworkWorld::GlobalText(const VariableSlotRecord& variable)
{
    const Game::Value v = Game::GetGlobal(variable);
    return v.Text() != nullptr ? v.Text() : "<not a text>";
}

std::string FrameworkWorld::Text(const VariableSlotRecord& array, int32_t row, int32_t column)
{
    const Game::Value v = Game::GetGlobalAt(array, Game::At(row, column));
    return v.Text() != nullptr ? v.Text() : "<not a text>";
}
