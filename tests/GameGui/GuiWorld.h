// Widgets built in a loaded game: a screen that owns one window, a mouse and its left button under the
// test's hand, and the widgets' Step events run one frame at a time.
#pragma once

#include "tests/GameEntities/EntitiesWorld.h"

#include <string>
#include <vector>

struct FakeMouse
{
    double x = -1000, y = -1000;
    bool held = false, pressed = false, released = false;
};
extern FakeMouse g_Mouse;

class GuiWorld : public EntitiesWorld
{
protected:
    void SetUp() override;

    // A window of the given size centred on the GUI, built by a fresh screen.
    CInstance* Window(double width = 600, double height = 400);
    CInstance* Button(CInstance* window, double column, double row, double buttonId, const char* id,
                      const char* style = "DEFAULT", double width = 200, double height = 50);
    // One frame: the window's Step, then its buttons', by id (a destroyed instance is skipped).
    void Step(int32_t window, std::initializer_list<int32_t> buttons, int32_t frames = 1);
    // One frame of Step events of the given instances, in order, each by its object (gone ones are skipped).
    void StepAll(std::initializer_list<int32_t> instances, int32_t frames = 1);
public:
    // What the callbacks were handed: the caller, its id string and the caller's state at that moment.
    struct Callback
    {
        int32_t self;
        std::string id;
        double status, value;
        std::string valueText;
    };
    static std::vector<Callback> s_Callbacks;

protected:
    // The menu callback scripts record their calls instead of acting, until the end of the test.
    void RecordCallbacks();
    // A key or pad button for one Step: pressed (and held), or released.
    static void PressKey(double code);
    static void ReleaseKey(double code);
    static void ClearInput();
    // The instance of an id while it exists.
    CInstance* Live(int32_t id);

    CInstance* m_Screen = nullptr;
};
