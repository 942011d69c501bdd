// The fake platform and the start-up sequence of the framework tests.
#include "tests/GameFramework/FrameworkWorld.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RunConfig.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runtime/Paths.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/Random.h"
#include "tests/fixtures/ContainerRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

FakePlatform g_Fake;

namespace
{
void SetReal(RValue* result, double value)
{
    result->kind = VALUE_REAL;
    result->val = value;
}

// A missing argument reads as 0 instead of reaching past the argument list.
double RealArg(int32_t count, RValue* args, int32_t i)
{
    return i < count ? ZVGetReal(args, i) : 0.0;
}

// A missing argument, a value of another kind and a null text all become an empty string, so
// callers can build a std::string from the result.
std::string TextArg(int32_t count, RValue* args, int32_t i)
{
    if (i >= count || args[i].Kind() != VALUE_STRING) return "";
    const char* text = RValueStringPtr(&args[i]);
    return text != nullptr ? text : "";
}

// Gives each fake the signature the runner calls, with n as the argument count and a as the
// arguments. Both are marked as possibly unused because some fakes take no input.
#define FAKE(name) void name(RValue* result, CInstance*, CInstance*, [[maybe_unused]] int32_t n, [[maybe_unused]] RValue* a)

FAKE(DisplayWidth) { SetReal(result, g_Fake.displayWidth); }
FAKE(DisplayHeight) { SetReal(result, g_Fake.displayHeight); }
FAKE(Language) { ZVSetString(result, g_Fake.language.c_str()); }
FAKE(Region) { ZVSetString(result, g_Fake.region.c_str()); }
FAKE(LoggedOn) { SetReal(result, g_Fake.loggedOn ? 1 : 0); }
FAKE(SetAchievement) { g_Fake.achievementsSet.push_back(TextArg(n, a, 0)); }
FAKE(ClearAchievement) { g_Fake.achievementsCleared.push_back(TextArg(n, a, 0)); }
FAKE(SetStat) { g_Fake.stats.emplace_back(TextArg(n, a, 0), RealArg(n, a, 1)); }
// State picks the key set: SetUp binds 0 to pressed, 1 to held and 2 to released.
template <int State> FAKE(Key)
{
    const double code = RealArg(n, a, 0);
    // Code 1 asks for any key, but just in the held state: with 65 held, a held check of 1 answers
    // 1, while a pressed check of 1 needs 1 itself in its set.
    SetReal(result, g_Fake.keys[State].count(code) || (State == 1 && code == 1 && !g_Fake.keys[1].empty()) ? 1 : 0);
}
template <int State> FAKE(Button)
{
    // Pad 0 is the one pad there is, and its buttons read as up while it is disconnected, even if
    // a test left them in the set.
    SetReal(result, g_Fake.padConnected && RealArg(n, a, 0) == 0 && g_Fake.buttons[State].count(RealArg(n, a, 1)) ? 1 : 0);
}
FAKE(PadConnected) { SetReal(result, g_Fake.padConnected && RealArg(n, a, 0) == 0 ? 1 : 0); }
FAKE(WindowSize) { g_Fake.windowSizes.emplace_back(RealArg(n, a, 0), RealArg(n, a, 1)); }
// Width and height arrive in separate calls. Each fills its half of the pair, and the half not yet
// set stays 0.
FAKE(RoomWidth) { g_Fake.roomSizes[RealArg(n, a, 0)].first = RealArg(n, a, 1); }
FAKE(RoomHeight) { g_Fake.roomSizes[RealArg(n, a, 0)].second = RealArg(n, a, 1); }
FAKE(Nothing) {}
FAKE(Colour)
{
    // Packs the first argument into the lowest byte: (1, 2, 3) gives 1 + 2 * 256 + 3 * 65536 =
    // 197121.
    SetReal(result, double(int(RealArg(n, a, 0)) | int(RealArg(n, a, 1)) << 8 | int(RealArg(n, a, 2)) << 16));
}
FAKE(DebugMessage)
{
    // Messages that are not texts are dropped, so debugLines holds just what was passed as a
    // string.
    if (n > 0 && a[0].Kind() == VALUE_STRING) g_Fake.debugLines.push_back(TextArg(n, a, 0));
}
// Hands out a new voice number per call and marks both that voice and the sound itself as playing,
// so SoundExists answers for either number. The voice starts at gain 1.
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
    // Looks the number up without creating an entry; one whose gain was never set reports full
    // gain, 1.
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

// Until the runner has its text-file and high-score built-ins, these stand in for them, keeping their files
// in the same places: written into the save area, read from there first and then from the program folder.
struct FakeFile
{
    std::string path, text;
    // The read position in text, moved by ReadString and ReadLn and compared with the length by
    // Eof.
    size_t at = 0;
    // Decides whether Close stores the text on disk.
    bool writing = false;
};
// Ordered by number, so the last entry has the highest number in use and the next file takes one
// more, starting at 1.
std::map<int, FakeFile> s_Files;
std::string s_SaveArea, s_ProgramFolder;
std::vector<std::pair<std::string, double>> s_Scores;

// Turns a full path inside the program folder into a bare name, so that it can be looked up in the
// save area as well. With the folder /b/, the name /b/CONFIG.QLM becomes CONFIG.QLM.
std::string Relative(std::string name)
{
    for (char& c : name)
        if (c == '\\') c = '/';
    // Backslashes are replaced before this, or a path written with them would not match the
    // folder. The search at position 0 accepts the folder at the start of the name alone.
    if (!s_ProgramFolder.empty() && name.rfind(s_ProgramFolder, 0) == 0) name = name.substr(s_ProgramFolder.size());
    return name;
}

FAKE(OpenRead)
{
    const std::string name = Relative(TextArg(n, a, 0));
    // The order makes a saved file hide one of the same name in the program folder. If neither
    // opens, the result is -1.
    for (const std::string& folder : {s_SaveArea, s_ProgramFolder})
    {
        std::ifstream in(folder + name, std::ios::binary);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        const int id = s_Files.empty() ? 1 : s_Files.rbegin()->first + 1;
        s_Files[id] = FakeFile{folder + name, text.str(), 0, false};
        SetReal(result, id);
        return;
    }
    SetReal(result, -1);
}
// Starts from an empty text and touches no disk until Close, which then replaces any older file.
FAKE(OpenWrite)
{
    const int id = s_Files.empty() ? 1 : s_Files.rbegin()->first + 1;
    s_Files[id] = FakeFile{s_SaveArea + Relative(TextArg(n, a, 0)), "", 0, true};
    SetReal(result, id);
}
FakeFile* FileArg(int32_t n, RValue* a)
{
    const auto it = s_Files.find(int(RealArg(n, a, 0)));
    // An unknown number gives null, and so does a missing argument, which reads as 0 while numbers
    // start at 1.
    return it != s_Files.end() ? &it->second : nullptr;
}
FAKE(ReadString)
{
    FakeFile* f = FileArg(n, a);
    std::string line;
    if (f != nullptr)
    {
        // Stops in front of the line break and leaves it unread, so a second read without ReadLn
        // returns an empty string. With no break left the search fails, and the minimum turns that
        // into the end of the text.
        const size_t end = std::min(f->text.find_first_of("\r\n", f->at), f->text.size());
        line = f->text.substr(f->at, end - f->at);
        f->at = end;
    }
    ZVSetString(result, line.c_str());
}
FAKE(ReadLn)
{
    if (FakeFile* f = FileArg(n, a))
    {
        // Skips past the next line feed and so takes a carriage return along: in "ab\r\ncd" a read
        // stops at 2 and this moves on to 4.
        const size_t end = f->text.find('\n', f->at);
        f->at = end == std::string::npos ? f->text.size() : end + 1;
    }
}
FAKE(Eof)
{
    FakeFile* f = FileArg(n, a);
    // A file that is not open counts as ended, so a loop that reads until the end finishes.
    SetReal(result, f == nullptr || f->at >= f->text.size() ? 1 : 0);
}
FAKE(WriteString)
{
    if (FakeFile* f = FileArg(n, a)) f->text += TextArg(n, a, 1);
}
FAKE(WriteLn)
{
    if (FakeFile* f = FileArg(n, a)) f->text += "\n";
}
FAKE(Close)
{
    FakeFile* f = FileArg(n, a);
    if (f == nullptr) return;
    // The temporary stream is flushed and closed at the end of this statement, so the file can be
    // read as soon as Close returns.
    if (f->writing) std::ofstream(f->path, std::ios::binary) << f->text;
    // Comes last because f points into the map and is gone after the erase.
    s_Files.erase(int(RealArg(n, a, 0)));
}
FAKE(Exists) { SetReal(result, std::filesystem::exists(s_SaveArea + Relative(TextArg(n, a, 0))) ? 1 : 0); }
FAKE(Delete) { SetReal(result, std::filesystem::remove(s_SaveArea + Relative(TextArg(n, a, 0))) ? 1 : 0); }
FAKE(ScoreClear) { s_Scores.assign(10, {"<nobody>", 0}); }
FAKE(ScoreAdd)
{
    const double score = RealArg(n, a, 1);
    // Makes sure there are ten rows before the tenth is read, even if the table was never cleared.
    if (s_Scores.size() < 10) s_Scores.resize(10, {"<nobody>", 0});
    // A score has to beat tenth place, so 0 does not enter a fresh table.
    if (score <= s_Scores[9].second) return;
    size_t place = 0;
    // Equal scores stay ahead of the newcomer: with 50, 30 and then zeros, another 30 goes in at
    // index 2.
    while (place < 10 && s_Scores[place].second >= score)
        ++place;
    s_Scores.insert(s_Scores.begin() + long(place), {TextArg(n, a, 0), score});
    // The insertion made eleven rows; this drops the last.
    s_Scores.resize(10);
}
FAKE(ScoreName)
{
    // Ranks count from 1, and one outside the table gives an empty name.
    const int rank = int(RealArg(n, a, 0));
    ZVSetString(result, rank >= 1 && rank <= int(s_Scores.size()) ? s_Scores[size_t(rank - 1)].first.c_str() : "");
}
FAKE(ScoreValue)
{
    const int rank = int(RealArg(n, a, 0));
    SetReal(result, rank >= 1 && rank <= int(s_Scores.size()) ? s_Scores[size_t(rank - 1)].second : 0);
}
#undef FAKE
} // namespace

// Registers the routine as a new function and points the slot at it, keeping the old index for
// TearDown. A slot may be faked twice: the second save then holds the first fake's index.
void FrameworkWorld::Fake(BuiltinSlotRecord& record, TRoutine routine)
{
    m_Saved.emplace_back(&record, record.index);
    const std::string name = std::string("fake ") + record.pName;
    record.index = Function_Add(name.c_str(), routine, -1, false) - 1;
}

void FrameworkWorld::SetUp()
{
    // Starts from fresh answers and empty records, so nothing recorded by an earlier test is left.
    g_Fake = FakePlatform();
    // What start-up does before the container is read: the built-in variables and the working folder.
    if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
    // The game "file" sits in the build folder, beside the language folder, as the executable does.
    static std::string gameFile = Fixture::BuildFolder() + "/skarnhold.win";
    // The global is changed just while the working folder is worked out from it, then put back.
    // The capture around the call keeps its output out of the test log.
    char* const previous = g_pGameFile;
    g_pGameFile = gameFile.data();
    testing::internal::CaptureStdout();
    WorkingDirectory_Init();
    testing::internal::GetCapturedStdout();
    g_pGameFile = previous;
    Load();
    // A failure returns from SetUp at once, before a slot is replaced or the instance made.
    ASSERT_TRUE(Prepare());
    // The process number and test name keep tests that run at the same time out of each other's
    // files.
    m_SaveArea = testing::TempDir() + "skarnhold_framework_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // Clears what an earlier run under the same name may have left, which would otherwise be
    // loaded as a saved game.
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
    s_SaveArea = m_SaveArea;
    // Held in a local so that the text pointer read from it below stays valid.
    const Game::Value folder = Game::Get(nullptr, VAR(working_directory));
    s_ProgramFolder = folder.Text() != nullptr ? folder.Text() : "";
    s_Files.clear();
    s_Scores.clear();
    // Every test draws the same random numbers, whichever tests ran before it.
    Random_Seed(1);
    if (!FilesAvailable())
    {
        const std::pair<BuiltinSlotRecord*, TRoutine> files[] = {
            {&BUILTIN(file_text_open_read), OpenRead},     {&BUILTIN(file_text_open_write), OpenWrite},
            {&BUILTIN(file_text_read_string), ReadString}, {&BUILTIN(file_text_readln), ReadLn},
            {&BUILTIN(file_text_eof), Eof},                {&BUILTIN(file_text_write_string), WriteString},
            {&BUILTIN(file_text_writeln), WriteLn},        {&BUILTIN(file_text_close), Close},
            {&BUILTIN(file_exists), Exists},               {&BUILTIN(file_delete), Delete}};
        for (const auto& [record, routine] : files)
            Fake(*record, routine);
    }
    // The slot for adding a score speaks for all four, which share one table.
    if (BUILTIN(highscore_add).index < 0)
    {
        Fake(BUILTIN(highscore_clear), ScoreClear);
        Fake(BUILTIN(highscore_add), ScoreAdd);
        Fake(BUILTIN(highscore_name), ScoreName);
        Fake(BUILTIN(highscore_value), ScoreValue);
    }

    // Passed to scripts as both self and other by Run; owned by the fixture and deleted in
    // TearDown.
    m_pSelf = new CInstance(0, 0, 0, Object::obj_main_engine, false);
}

void FrameworkWorld::TearDown()
{
    delete m_pSelf;
    m_pSelf = nullptr;
    // Backwards, so a slot faked twice first returns to the first fake and then to its original
    // index.
    for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
        it->first->index = it->second;
    m_Saved.clear();
    GameWorld::TearDown();
    // With an error code the removal reports failure without throwing, so clean-up cannot fail a
    // test.
    std::error_code error;
    std::filesystem::remove_all(m_SaveArea, error);
}

Game::Value CallScriptWith(int32_t script, CInstance* self, CInstance* other,
                           std::initializer_list<Game::Value> arguments)
{
    // Records the failure but carries on; the loop below then drops the surplus so that the fixed
    // array is not overrun.
    EXPECT_LE(arguments.size(), Game::kMaxArguments) << "more arguments than a call takes";
    RValue* pointers[Game::kMaxArguments];
    int32_t n = 0;
    for (const Game::Value& a : arguments)
        if (size_t(n) < Game::kMaxArguments) pointers[n++] = const_cast<RValue*>(a.Raw());
    Game::Value result;
    ZVCallScript(self, other, result.Raw(), n, script, pointers);
    return result;
}

Game::Value FrameworkWorld::Run(int32_t script, std::initializer_list<Game::Value> arguments)
{
    return CallScriptWith(script, m_pSelf, m_pSelf, arguments);
}

// Runs the game's start-up scripts in sequence. The globals come first, since later scripts build
// on them, and the display reset comes after the room is current.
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
    return BUILTIN(file_text_open_write).index >= 0 && BUILTIN(file_text_open_read).index >= 0;
}

// A missing file gives an empty string, the same as an empty one.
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
    // The marker makes a wrong kind of value show up in a failed comparison, where a null pointer
    // could not become a std::string.
    return v.Text() != nullptr ? v.Text() : "<not a text>";
}

void FrameworkWorld::OneAdToShow()
{
    // One value per column, thirteen in all; the loop's bound has to change with the list.
    const Game::Value ad[] = {"drop", "", "", 1, 0, 0, 0, 300, "0", "", "an ad", -4, 0};
    for (int32_t column = 0; column < 13; ++column)
        Game::SetGlobalAt(VAR(ARRAY_http_data), 0, column, ad[column]);
}

std::string FrameworkWorld::Text(const VariableSlotRecord& array, int32_t row, int32_t column)
{
    const Game::Value v = Game::GetGlobalAt(array, Game::At(row, column));
    return v.Text() != nullptr ? v.Text() : "<not a text>";
}

// Calls a built-in by its name, through whichever routine is registered under it, on copies of the
// arguments that are released afterwards.
Game::Value FrameworkWorld::Builtin(const char* name, std::initializer_list<Game::Value> arguments)
{
    int32_t index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    // Sized once up front, because pointers to its elements are taken below and growing it would
    // move them.
    std::vector<RValue> copies(arguments.size());
    size_t i = 0;
    for (const Game::Value& a : arguments)
    {
        // Gives the slot a valid value before the assignment replaces it.
        RValue_SetUndefined(&copies[i]);
        RValueAssign(&copies[i++], a.Raw());
    }
    std::vector<RValue*> pointers;
    for (RValue& copy : copies)
        pointers.push_back(&copy);
    Game::Value result;
    // The failed lookup above does not end the test, so an index of -1 must be kept from the call;
    // numbers from 100000 up are not passed on either.
    if (index >= 0 && index < 100000)
        ZVCallBuiltin(m_pSelf, m_pSelf, result.Raw(), int32_t(copies.size()), index, pointers.data());
    for (RValue& copy : copies)
        if (RValue_CanOwn(&copy)) RValueRelease(&copy);
    return result;
}
