// The game's container loaded in this process, with a fake platform behind the built-ins that the framework
// scripts ask about the outside world: display, keyboard and gamepad, the platform client, language, audio.
#pragma once

#include "Files/Instance/Instance.h"
#include "game/Game.h"
#include "tests/Game/GameWorld.h"

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct FakePlatform
{
    double displayWidth = 1920, displayHeight = 1080;
    std::string language = "en", region = "GB";
    bool loggedOn = false;
    std::vector<std::string> achievementsSet, achievementsCleared;
    std::vector<std::pair<std::string, double>> stats;
    // Key and button codes by state: 0 pressed this step, 1 held, 2 released this step.
    std::set<double> keys[3], buttons[3];
    bool padConnected = false;
    std::vector<std::pair<double, double>> windowSizes;
    std::map<double, std::pair<double, double>> roomSizes;
    std::vector<std::string> debugLines;

    struct Play
    {
        double sound, priority, loop;
    };
    std::vector<Play> plays;
    // The last gain set per sound or voice, and every stop and track-position change.
    std::map<double, double> gains;
    std::vector<double> stops;
    std::map<double, double> trackPositions, pitches;
    std::set<double> playing;
    double nextVoice = 400001;
};

extern FakePlatform g_Fake;

// A script called with an argument list that a test helper passes on (the game's own calls list theirs in
// braces, and a list longer than a call takes does not compile there).
Game::Value CallScriptWith(int32_t script, CInstance* self, CInstance* other,
                           std::initializer_list<Game::Value> arguments);

class FrameworkWorld : public GameWorld
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces a built-in record's target by a fake for this test.
    void Fake(BuiltinSlotRecord& record, TRoutine routine);
    // The master controller's start-up sequence, run by an instance of this test.
    void StartUp();
    Game::Value Run(int32_t script, std::initializer_list<Game::Value> arguments = {});
    // A built-in of the runner by its name, for those the game itself never calls.
    Game::Value Builtin(const char* name, std::initializer_list<Game::Value> arguments = {});
    // The save area of this test, and a file's bytes in it ("" when absent).
    std::string SaveArea() const { return m_SaveArea; }
    std::string ReadSaveFile(const std::string& name) const;
    void WriteSaveFile(const std::string& name, const std::string& bytes) const;
    // Whether the runner's text-file built-ins are there (skip otherwise).
    static bool FilesAvailable();
    // A downloaded ad list of one drop-down ad (whose preview never comes), so that a drop-down banner
    // created now stays.
    static void OneAdToShow();

    double Global(const VariableSlotRecord& variable) { return Game::GetGlobalReal(variable); }
    std::string GlobalText(const VariableSlotRecord& variable);
    std::string Text(const VariableSlotRecord& array, int32_t row, int32_t column);

    CInstance* m_pSelf = nullptr;

private:
    std::vector<std::pair<BuiltinSlotRecord*, int32_t>> m_Saved;
    std::string m_SaveArea;
};
