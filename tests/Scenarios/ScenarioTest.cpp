// The game played through from recordings: every tests/Scenarios/*.scenario is played back headless and
// checked on what the player sees, and played beside it on the null graphics device, where the game must do
// the same (rooms, objects, texts, files); and a run recorded now plays back to the same pixels at every frame.
// SKARNHOLD_SCENARIO_RECORD=1 (scripts/record-scenario.sh) records the scenarios again first.
#include "tests/Scenarios/Scenario.h"

#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <map>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace Scenario;

namespace
{
const std::string kFolder = std::string(SKARNHOLD_SOURCE_DIR) + "/tests/Scenarios";

std::vector<std::string> ScenarioNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder))
        if (entry.path().extension() == ".scenario") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string FreshFolder(const std::string& name)
{
    const std::string folder = testing::TempDir() + "skarnhold_scenario_" + name + "_" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

bool Load(const std::string& name, Script* script, std::string* text)
{
    const std::string path = kFolder + "/" + name + ".scenario";
    *text = ReadFile(path);
    std::string error;
    const bool ok = Parse(path, *text, script, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

std::set<int64_t> Frames(const Script& script)
{
    std::set<int64_t> frames;
    for (const auto& entry : script.at)
        frames.insert(entry.first);
    return frames;
}

// Records the scenario from its input lines with the game as built, and writes the recording, its clock file
// and the new frame hashes beside the scenario.
void Record(const std::string& name)
{
    Script script;
    std::string text;
    if (!Load(name, &script, &text)) return;
    const std::string folder = FreshFolder(name + "_record");
    WriteInput(script, folder + "/input.txt");
    const Scenario::Run run = RunGame(folder, {"-record", folder + "/run.rec", "-inputscript", folder + "/input.txt"},
                                      Frames(script), SettingOf(script));
    ASSERT_FALSE(run.timedOut) << "the recorded run did not end: the input must end the game";
    ASSERT_TRUE(Gzip(folder + "/run.rec", kFolder + "/" + name + ".rec.gz"));
    std::filesystem::copy_file(folder + "/run.rec.sync", kFolder + "/" + name + ".rec.sync",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(script.path) << WithHashes(text, script, run);
    std::filesystem::remove_all(folder);
}
// The save area's files of a run, with their contents.
std::map<std::string, std::string> FilesOf(const Scenario::Run& run)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    const std::filesystem::path data = run.folder + "/data";
    for (auto it = std::filesystem::recursive_directory_iterator(data, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error))
            files[std::filesystem::relative(it->path(), data, error).generic_string()] = ReadFile(it->path().string());
    return files;
}

// What the game did differently in two runs of one recording: its end, the rooms, objects and texts of the
// inspected frames, and the files it wrote (pixels aside).
std::vector<std::string> GameDifferences(const Scenario::Run& a, const Scenario::Run& b)
{
    std::vector<std::string> differences;
    if (a.exitCode != b.exitCode)
        differences.push_back("exit " + std::to_string(a.exitCode) + " against " + std::to_string(b.exitCode));
    if (a.frames.size() != b.frames.size())
        differences.push_back(std::to_string(a.frames.size()) + " frames against " + std::to_string(b.frames.size()));
    for (const auto& [frame, seen] : a.frames)
    {
        if (!seen.inspected) continue;
        const std::string at = "frame " + std::to_string(frame) + ": ";
        auto it = b.frames.find(frame);
        if (it == b.frames.end() || !it->second.inspected)
        {
            differences.push_back(at + "not reached");
            continue;
        }
        const Frame& other = it->second;
        if (seen.room != other.room) differences.push_back(at + "room " + seen.room + " against " + other.room);
        if (seen.objects != other.objects) differences.push_back(at + "other objects");
        bool sameTexts = seen.texts.size() == other.texts.size();
        for (size_t i = 0; sameTexts && i < seen.texts.size(); ++i)
            sameTexts = seen.texts[i].text == other.texts[i].text && seen.texts[i].x == other.texts[i].x &&
                        seen.texts[i].y == other.texts[i].y && seen.texts[i].alpha == other.texts[i].alpha;
        if (!sameTexts) differences.push_back(at + "other texts");
    }
    const auto filesA = FilesOf(a), filesB = FilesOf(b);
    for (const auto& [path, content] : filesA)
        if (!filesB.count(path))
            differences.push_back("no file " + path);
        else if (filesB.at(path) != content)
            differences.push_back("file " + path + " holds other bytes");
    for (const auto& [path, content] : filesB)
        if (!filesA.count(path)) differences.push_back("a file " + path + " more");
    return differences;
}
} // namespace

class Scenarios : public testing::TestWithParam<std::string>
{
};

TEST_P(Scenarios, ThePlayerSeesWhatTheScenarioSays)
{
    if (!std::filesystem::exists(Fixture::BuildFolder() + "/skarnhold")) GTEST_SKIP() << "skarnhold is not built";
    const std::string name = GetParam();
    if (const char* record = std::getenv("SKARNHOLD_SCENARIO_RECORD"); record != nullptr && record[0] == '1')
        Record(name);
    Script script;
    std::string text;
    ASSERT_TRUE(Load(name, &script, &text));
    const std::string folder = FreshFolder(name);
    ASSERT_TRUE(Gunzip(kFolder + "/" + name + ".rec.gz", folder + "/run.rec"))
        << name << ".rec.gz is missing: record it with scripts/record-scenario.sh " << name;
    std::filesystem::copy_file(kFolder + "/" + name + ".rec.sync", folder + "/run.rec.sync");
    std::vector<std::string> arguments = {"-playback", folder + "/run.rec"};
    if (WriteQuits(script, folder + "/quit.txt"))
        arguments.insert(arguments.end(), {"-inputscript", folder + "/quit.txt"});
    // The same recording played beside it on the null graphics device, which draws nothing.
    std::vector<std::string> nullArguments = arguments;
    nullArguments.push_back("-nullgraphics");
    auto nullRun = std::async(std::launch::async, [&]
                              { return RunGame(folder + "/null", nullArguments, Frames(script), SettingOf(script)); });
    const Scenario::Run run = RunGame(folder, arguments, Frames(script), SettingOf(script));
    for (const std::string& difference : GameDifferences(run, nullRun.get()))
        ADD_FAILURE() << "on the null graphics device the game differs: " << difference;
    const Outcome outcome = Verify(script, run);
    for (const std::string& note : outcome.notes)
        std::printf("note: %s\n", note.c_str());
    for (const std::string& failure : outcome.failures)
        ADD_FAILURE() << failure;
    if (!outcome.failures.empty())
        std::printf("The run's files are kept in %s. After a deliberate change of the game, record the scenario "
                    "again: scripts/record-scenario.sh %s\n",
                    folder.c_str(), name.c_str());
    else
        std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Recorded, Scenarios, testing::ValuesIn(ScenarioNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A run recorded now, from a scenario's input, and played back: the clock-fed seed, the frame times, the
// moment the ad list's request fails and every answer of the audio mixer (which voices still play: the game
// draws random numbers only for voices that do) are read from the recording, so every frame's pixels match.
// The menus alone, and a stage well past its first bite, where villagers scream and the music starts.
struct ReplayCase
{
    const char* scenario;
    int64_t closeAt; // the window is closed at this frame; 0: the scenario's input ends the run itself
    size_t frames;   // the run is at least this long
};

void PrintTo(const ReplayCase& c, std::ostream* out)
{
    *out << c.scenario;
}

// One test a case, so that the two long runs go side by side.
class Replay : public testing::TestWithParam<ReplayCase>
{
};

TEST_P(Replay, APlayedBackRunDrawsEveryFrameItsRecordingDrew)
{
    if (!std::filesystem::exists(Fixture::BuildFolder() + "/skarnhold")) GTEST_SKIP() << "skarnhold is not built";
    const ReplayCase& c = GetParam();
    Script script;
    std::string text;
    ASSERT_TRUE(Load(c.scenario, &script, &text));
    if (c.closeAt > 0)
    {
        std::vector<std::string> kept;
        for (const std::string& line : script.input)
            if (std::stoll(line) < c.closeAt) kept.push_back(line);
        kept.push_back(std::to_string(c.closeAt) + " quit");
        script.input = kept;
    }
    const std::string folder = FreshFolder(std::string("replay_") + c.scenario);
    WriteInput(script, folder + "/input.txt");
    const Scenario::Run recorded =
        RunGame(folder + "/record", {"-record", folder + "/run.rec", "-inputscript", folder + "/input.txt"}, {},
                SettingOf(script));
    ASSERT_EQ(recorded.exitCode, 0) << "the recorded run ends";
    const std::string sync = ReadFile(folder + "/run.rec.sync");
    EXPECT_NE(sync.find(" seed "), std::string::npos) << "the clock-fed seed is kept beside the recording";
    std::vector<std::string> arguments = {"-playback", folder + "/run.rec"};
    if (WriteQuits(script, folder + "/quit.txt"))
        arguments.insert(arguments.end(), {"-inputscript", folder + "/quit.txt"});
    const Scenario::Run played = RunGame(folder + "/play", arguments, {}, SettingOf(script));
    ASSERT_EQ(played.exitCode, 0);
    ASSERT_GE(recorded.frames.size(), c.frames);
    ASSERT_EQ(played.frames.size(), recorded.frames.size()) << "the played-back run ends in the same frame";
    int64_t firstDifference = -1;
    int32_t differences = 0;
    for (const auto& [frame, seen] : recorded.frames)
    {
        auto it = played.frames.find(frame);
        if (it != played.frames.end() && it->second.hash == seen.hash) continue;
        if (firstDifference < 0) firstDifference = frame;
        ++differences;
    }
    EXPECT_EQ(differences, 0) << "first different frame: " << firstDifference << " of " << recorded.frames.size();
    EXPECT_EQ(played.console.find("the recording does not hold"), std::string::npos)
        << "the played-back run reads what its recording holds";
    if (differences == 0) std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Recorded, Replay,
                         testing::Values(ReplayCase{"boot_to_quit", 0, 300}, ReplayCase{"stage_moves", 560, 560}),
                         [](const testing::TestParamInfo<ReplayCase>& info)
                         { return std::string(info.param.scenario); });

// The harness itself: what each kind of check accepts and rejects, on a run made up here.
TEST(ScenarioHarness, ChecksSayWhatThePlayerSees)
{
    const std::string text = "input 10 press Space\n"
                             "steam\n"
                             "start-in ..\n"
                             "at 5\n"
                             "  room rm_gameplay\n"
                             "  object obj_menu 1\n"
                             "  no-object obj_dialog\n"
                             "  text \"MAIN MENU\" near 510 150 within 10\n"
                             "  pending text \"QUIT\" near 510 600\n"
                             "  no-text \"PAUSED\"\n"
                             "  hash 00000000000000aa\n"
                             "after\n"
                             "  exit 0\n"
                             "  file CONFIG.QLM min-size 10\n"
                             "  console repeats-at-most 2\n"
                             "  console lacks \"ERROR\"\n"
                             "  steam-log has \"UploadLeaderboardScore\"\n";
    Script script;
    std::string error;
    ASSERT_TRUE(Parse("made.scenario", text, &script, &error)) << error;
    EXPECT_EQ(script.input, std::vector<std::string>{"10 press Space"});
    EXPECT_TRUE(SettingOf(script).steam);
    EXPECT_EQ(SettingOf(script).startIn, "..");

    Scenario::Run run;
    run.exitCode = 0;
    run.files["CONFIG.QLM"] = 136;
    run.console = "a\nb\na\n";
    run.steamLog = "SetStat x 1\nUploadLeaderboardScore Skarnhold 12\n";
    ReadInspection("frame 5 hash 00000000000000aa\nroom 3 rm_gameplay\nobject obj_menu 1\n"
                   "text gui 513 146 1 MAIN MENU\ntext gui 510 600 1 ACHIEVEMENTS\nend 5\n",
                   &run.frames);
    Outcome outcome = Verify(script, run);
    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
    ASSERT_EQ(outcome.notes.size(), size_t(1));
    EXPECT_NE(outcome.notes[0].find("is pending"), std::string::npos);

    // Each change below breaks exactly one check.
    struct Case
    {
        const char* what;
        void (*change)(Scenario::Run*);
        const char* failure;
    };
    const Case cases[] = {
        {"another room", [](Scenario::Run* r) { r->frames[5].room = "rm_init"; }, "room"},
        {"a second menu", [](Scenario::Run* r) { r->frames[5].objects["obj_menu"] = 2; }, "object \"obj_menu\""},
        {"a dialog", [](Scenario::Run* r) { r->frames[5].objects["obj_dialog"] = 1; }, "no-object"},
        {"the title moved", [](Scenario::Run* r) { r->frames[5].texts[0].x = 540; }, "text \"MAIN MENU\""},
        {"the title drawn invisible", [](Scenario::Run* r) { r->frames[5].texts[0].alpha = 0; }, "text \"MAIN MENU\""},
        {"other pixels", [](Scenario::Run* r) { r->frames[5].hash = "00000000000000ab"; }, "hash"},
        {"a crash", [](Scenario::Run* r) { r->exitCode = 1; }, "exit"},
        {"no settings", [](Scenario::Run* r) { r->files.clear(); }, "file \"CONFIG.QLM\""},
        {"a line every frame", [](Scenario::Run* r) { r->console += "a\n"; }, "console-repeats"},
        {"an error", [](Scenario::Run* r) { r->console += "ERROR: x\n"; }, "console-lacks"},
        {"no upload", [](Scenario::Run* r) { r->steamLog = "SetStat x 1\n"; }, "steam-log"},
        {"a run that stopped early", [](Scenario::Run* r) { r->frames.clear(); }, "never reached"},
    };
    for (const Case& c : cases)
    {
        Scenario::Run changed = run;
        c.change(&changed);
        outcome = Verify(script, changed);
        ASSERT_FALSE(outcome.failures.empty()) << c.what;
        EXPECT_NE(outcome.failures[0].find(c.failure), std::string::npos) << c.what << ": " << outcome.failures[0];
    }

    // A pending check that holds says so.
    run.frames[5].texts.push_back({"gui", 511, 601, 1, "QUIT"});
    outcome = Verify(script, run);
    ASSERT_EQ(outcome.notes.size(), size_t(1));
    EXPECT_NE(outcome.notes[0].find("now holds"), std::string::npos);
}

// A picture check measures pure black in a part of the frame's pixels, as the inspection wrote them.
TEST(ScenarioHarness, APictureCheckMeasuresPureBlackInItsPart)
{
    Script script;
    std::string error;
    ASSERT_TRUE(Parse("made.scenario",
                      "at 5\n  picture 0 0 4 2 black-at-most 10%\n  picture 0 2 4 4 black-at-least 50\n", &script,
                      &error))
        << error;
    // A 4 x 4 frame: the top half sky blue, the bottom half black but for one dark red pixel.
    std::string pixels;
    for (int32_t i = 0; i < 16; ++i)
    {
        const bool sky = i < 8, red = i == 9;
        pixels += sky   ? std::string("\xdc\xa0\x6e\xff", 4)
                  : red ? std::string("\x00\x00\x01\xff", 4)
                        : std::string("\x00\x00\x00\xff", 4);
    }
    const std::string path = testing::TempDir() + "skarnhold_picture_" + std::to_string(getpid()) + ".bgra";
    std::ofstream(path, std::ios::binary) << pixels;
    Scenario::Run run;
    ReadInspection("frame 5 hash 0\npicture 4 4 " + path + "\nroom 3 rm_gameplay\nend 5\n", &run.frames);
    EXPECT_TRUE(Verify(script, run).failures.empty());

    struct Case
    {
        const char* what;
        std::string pixels;
        const char* failure;
        size_t failures; // checks that fail
    };
    std::string blackSky = pixels, litStreet = pixels;
    blackSky.replace(0, 8, std::string(8, '\0'));
    for (size_t i = 32; i < 64; i += 4)
        litStreet[i] = '\x40';
    const Case cases[] = {
        {"a black sky", blackSky, "25.0% of it is pure black", 1},
        {"no silhouettes", litStreet, "0.0% of it is pure black", 1},
        {"a frame cut short", pixels.substr(0, 40), "cut short", 2},
    };
    for (const Case& c : cases)
    {
        std::ofstream(path, std::ios::binary) << c.pixels;
        const Outcome outcome = Verify(script, run);
        ASSERT_EQ(outcome.failures.size(), c.failures) << c.what;
        EXPECT_NE(outcome.failures[0].find(c.failure), std::string::npos) << c.what << ": " << outcome.failures[0];
    }
    std::filesystem::remove(path);
    run.frames[5].picture.clear();
    EXPECT_NE(Verify(script, run).failures.at(0).find("were not written"), std::string::npos);
}

// The window's close is not in a recording; the playback is given the scenario's quit lines alone.
TEST(ScenarioHarness, ThePlaybackIsGivenTheQuitLinesAlone)
{
    Script script;
    std::string error;
    ASSERT_TRUE(Parse("made.scenario", "input 10 press Space\ninput 20 text quit\ninput 900 quit\n", &script, &error));
    const std::string path = testing::TempDir() + "skarnhold_quits_" + std::to_string(getpid()) + ".txt";
    ASSERT_TRUE(WriteQuits(script, path));
    EXPECT_EQ(ReadFile(path), "900 quit\n");
    std::filesystem::remove(path);
    Script none;
    ASSERT_TRUE(Parse("made.scenario", "input 10 press Space\n", &none, &error));
    EXPECT_FALSE(WriteQuits(none, path));
}

// A fresh save area takes the system's language, so a recording must keep it: one that does not (a clock file of
// the first version) plays back in the language of the machine it runs on, and a French one fails every text check.
TEST(ScenarioHarness, EveryRecordingKeepsTheLanguageItsRunWasGiven)
{
    for (const std::string& name : ScenarioNames())
    {
        const std::string sync = ReadFile(kFolder + "/" + name + ".rec.sync");
        EXPECT_NE(sync.find(" language "), std::string::npos)
            << name << ".rec.sync keeps no language: record it again with scripts/record-scenario.sh build " << name;
    }
}

TEST(ScenarioHarness, AFileThatIsNotAScenarioIsRefusedWithItsLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"room rm_gameplay\n", ":1: a check comes before"},
        {"at x\n", ":1: at takes a frame number"},
        {"at 3\n  text \"open\n", ":2: a quoted text does not end"},
        {"at 3\n  text \"A\" near 1\n", ":2: text ... near"},
        {"at 3\n  exit 0\n", ":2: exit is checked after the run"},
        {"after\n  room rm_init\n", ":2: room is checked at a frame"},
        {"after\n  console repeats-at-most 0\n", ":2: console"},
        {"at 3\n  sparkle\n", ":2: unknown check"},
        {"at 3\n  object a 1 2\n", ":2: more words"},
        {"at 3\n  steam-log has \"x\"\n", ":2: the client's log is checked after the run"},
        {"after\n  steam-log \"x\"\n", ":2: steam-log has"},
        {"steam 1\n", ":1: steam takes no words"},
        {"start-in\n", ":1: start-in takes a folder"},
        {"after\n  picture 0 0 4 4 black-at-most 5\n", ":2: picture is checked at a frame"},
        {"at 3\n  picture 0 0 4 black-at-most 5\n", ":2: picture <left>"},
        {"at 3\n  picture 0 0 4 4 dark 5\n", ":2: picture <left>"},
        {"at 3\n  picture 0 0 4 4 black-at-least 120%\n", ":2: picture <left>"},
    };
    for (const auto& [text, reason] : cases)
    {
        Script script;
        std::string error;
        EXPECT_FALSE(Parse("bad.scenario", text, &script, &error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << " -> " << error;
    }
}
