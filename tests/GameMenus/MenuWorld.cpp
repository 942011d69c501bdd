/*
 * Builds the world the menu tests run in and moves it on by hand. Set-up creates the master
 * controller first and then overwrites globals, and Menus ties a new menu controller to it through
 * id_gui_menus. After that a test sets input, calls Frame and reads what the Steps left behind.
 * The searches walk the live instances with With, which puts each one into the local self pointer
 * in turn.
 */
#include "tests/GameMenus/MenuWorld.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Event_Main.h"
#include "Files/Run/Run_Room.h"

#include <vector>

using namespace Game;

void MenuWorld::SetUp()
{
    GuiWorld::SetUp();
    if (HasFatalFailure()) return;
    // The master controller's Create reads the settings again; the GUI measures are set after it.
    m_Engine = Create(Object::obj_main_engine);
    // Its Create asks for the controller's room; the tests stay in theirs.
    RoomRequest = ROOM_REQUEST_NONE;
    // The stage clock, as a stage's set-up starts it: messages and the end of a stage count on it.
    Set(m_Engine, VAR(timer_gameplay), 0);
    FrameworkWorld::Run(Script::TweenVTS_Init);
    SetGlobal(VAR(GUI_RULER_TINY), 100);
    SetGlobal(VAR(GUI_OFFSET_X), 0);
    SetGlobal(VAR(GUI_CENTER_X), 640);
    SetGlobal(VAR(GUI_CENTER_Y), 360);
    SetGlobal(VAR(GUI_SCALE), 1);
    SetGlobal(VAR(DEBUG_MODE), 0);
    SetGlobal(VAR(FSM_GAME), "");
    SetGlobal(VAR(GUI_RULER_LARGE), 400);
    SetGlobal(VAR(GUI_BOTTOM), 720);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    SetGlobal(VAR(GUI_SHADOW_ALPHA), 0);
}

void MenuWorld::TearDown()
{
    // The activation queue is global, so entries left in it would carry over into the next test.
    Run_ClearQueues();
    g_ActivationQueue.Clear();
    GuiWorld::TearDown();
}

CInstance* MenuWorld::Menus(const char* state)
{
    CInstance* menus = Create(Object::obj_gui_menus);
    Set(m_Engine, VAR(id_gui_menus), menus->m_ID);
    // Written after Create, so it replaces any state set there; the controller acts on it in the
    // next Frame.
    Set(menus, VAR(fsm_state), state);
    return menus;
}

void MenuWorld::Frame(int32_t frames)
{
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        const Value tweener = FrameworkWorld::Run(Script::SharedTweener);
        if (CInstance* t = Live(ToIndex(tweener.Real()))) CallScript(Script::TVTS_Tweener_Step, t, t);
        // The ids are collected before any Step runs, because Steps create and destroy instances.
        // Each id is looked up again before use, so one destroyed earlier in the frame is skipped,
        // and one created during it gets its first Step in the next frame.
        std::vector<int32_t> ids;
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(TARGET_ALL, s, o, [&] { ids.push_back(s->m_ID); });
        for (int32_t id : ids)
            if (CInstance* instance = Live(id))
                if (instance->m_ObjectIndex != Object::obj_main_engine) PerformInstanceEvent(instance, instance, 3, 0);
        // Presses and releases last for one frame, so a test sets them again before each Frame
        // that should see them.
        g_Mouse.released = false;
        g_Mouse.pressed = false;
        ClearInput();
    }
}

CInstance* MenuWorld::First(int32_t object)
{
    CInstance* found = nullptr;
    CInstance* s = m_pSelf;
    CInstance* o = m_pSelf;
    With(object, s, o, [&] { if (found == nullptr) found = s; });
    return found;
}

CInstance* MenuWorld::Widget(CInstance* window, const char* id)
{
    CInstance* found = nullptr;
    CInstance* s = m_pSelf;
    CInstance* o = m_pSelf;
    With(TARGET_ALL, s, o,
         [&]
         {
             // TARGET_ALL also visits instances without these variables, so each is tested with
             // Exists before it is read.
             if (found == nullptr && Exists(s, VAR(my_parent)) && Equal(GetReal(s, VAR(my_parent)), window->m_ID) &&
                 Exists(s, VAR(my_id)) && StateIs(Get(s, VAR(my_id)), id))
                 found = s;
         });
    return found;
}

void MenuWorld::Click(CInstance* widget)
{
    g_Mouse.x = GetReal(widget, VAR(x)) + 1;
    g_Mouse.y = GetReal(widget, VAR(y));
    Frame();
    g_Mouse.released = true;
    Frame();
}
