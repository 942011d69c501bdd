// The game started in this process and run frame by frame, with a fake platform client and a fake skeleton
// animation state standing in for built-ins whose real forms need a running client or skeleton data.
#pragma once

#include "Files/IO/IO_Main.h"
#include "Files/Instance/Instance.h"
#include "game/Game.h"
#include "tests/Game/GameWorld.h"

#include <map>
#include <string>
#include <vector>

// What the fake platform answers and what it was asked to do.
struct FakePlatform
{
    bool initialised = false;
    bool statsReady = false;
    bool loggedOn = false;
    bool overlayEnabled = false;
    bool overlayActive = false;
    std::map<std::string, bool> achievements;
    std::vector<std::string> calls; // "set NAME", "clear NAME"
    int32_t readinessQueries = 0;
};

class GameRun : public GameWorld
{
public:
    static FakePlatform s_Platform;
    static std::map<int32_t, std::string> s_Animations; // skeleton animation by instance id
    // Puts a test's own form of a built-in in place, whether or not the runner has one.
    static void InstallBuiltin(const char* name, void (*routine)(RValue*, CInstance*, CInstance*, int32_t, RValue*));
    // Gives a script of the game that is not written yet a test's own body, until the end of the test.
    static void StandIn(int32_t script, RValue* (*body)(CInstance*, CInstance*, RValue*, int32_t, RValue**));

protected:
    void SetUp() override;
    void TearDown() override;

    // Loads and prepares the game, installs the fakes and starts it in room_bootup; the console is captured.
    void Start();
    // One frame, then the room change it asked for.
    void Frame();
    // Frames until FSM_GAME holds the state (false after the limit).
    bool RunUntilState(const char* state, int32_t limit = 200);
    // Starts the game and walks it from the logo through the title to the main menu, as their objects hand
    // control on (false when the menu is not reached).
    bool StartAtMainMenu();
    // Starts the game and walks it from the logo into a stage the controller builds itself, with the skeleton
    // stand-ins in place (false when the stage does not start).
    bool StartBuiltStage();
    // A stage entered straight from the logo, without its set-up: the controller's stage clock and the spawn
    // table are laid as the stage's set-up lays them; nothing is built.
    void EnterStageUnbuilt();
    // The console text written since Start (ends the capture; call once, at the end).
    std::string Output();

    // A window and a graphics device of the size, for a test that reads back what it draws: a frame is begun
    // and the viewport covers the window. False when this machine has no video driver or no OpenGL 3.3 device
    // (the reason is in SkipReason()); TearDown closes whatever was opened.
    bool OpenDevice(int32_t width, int32_t height);
    const char* SkipReason() const { return m_SkipReason; }

    std::string State() const;
    CInstance* Controller() const;
    // A new instance of the object, made by the controller as the game would.
    CInstance* Create(int32_t object, double x = 0, double y = 0);
    int32_t Count(int32_t object) const;
    CInstance* First(int32_t object) const;

private:
    void CloseDevice();

    bool m_Capturing = false;
    bool m_Device = false;
    const char* m_SkipReason = "";
    std::string m_SaveArea;
};

// The running game driven by keys as the window reports them: the runner's key map is set up by its start-up,
// not by the game's, so each test starts with the map reset.
class GameRunKeys : public GameRun
{
protected:
    void SetUp() override
    {
        GameRun::SetUp();
        IO_ResetKeyMap();
    }
    // The key goes down for a frame and up for the next.
    void Press(int32_t key)
    {
        IO_OnKeyDown(key, 0);
        Frame();
        IO_OnKeyUp(key);
        Frame();
    }
};
