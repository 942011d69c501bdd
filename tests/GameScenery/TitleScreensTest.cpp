// The logo, the title screen, the corner link and the play-testers' title, each stepped on its own in the
// loaded game: what they hand to the master controller, the sounds they start and stop, and where they draw.
#include "Files/Base/Code_Function.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "tests/GameFramework/FrameworkWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Drives the events of single screen objects by hand inside the loaded game and checks what comes
// out. The fixture swaps the mouse, page-opening and drawing built-ins for fakes that take their
// input from one shared record and log their calls in it; particle, font and skeleton calls go to
// separate lists that a test switches on when it needs them. A test creates an instance, sets
// globals, keys or buttons, calls a step, draw or destroy event, then reads globals, instance
// variables and the logs. A fake must be in place before the event whose calls it is to catch.
GAME_EVENT_DECLARATION(vtl_Object_obj_logo_qlm_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_title_preTest_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_title_preTest_Destroy_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_qlm_link_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_qlm_link_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_title_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_title_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_logo_qlm_Draw_0);

namespace
{
// A test sets the mouse fields before a step and the fakes append to the lists as events run, so a
// list's size is the number of calls since it was last cleared. Nothing here resets between steps:
// a pressed button stays pressed until the test changes pressedButtons.
struct Screen
{
    double mouseX = 0, mouseY = 0;
    std::vector<double> pressedButtons; // mouse buttons pressed this step
    std::vector<std::string> urls;
    std::vector<std::vector<double>> sprites; // draw_sprite_ext arguments
    std::vector<std::string> texts;           // draw_text_ext_transformed_colour: the text
    std::vector<std::vector<double>> textArgs; // and its numbers, text left out
};
Screen s_Screen;

// An argument that was not passed counts as 0 instead of being read from beyond the n values
// supplied.
double Real(int32_t n, RValue* a, int32_t i)
{
    return i < n ? ZVGetReal(a, i) : 0.0;
}
// Writes straight over the slot and releases nothing, so the slot must not own a string or an
// array.
void SetReal(RValue* r, double v)
{
    r->kind = VALUE_REAL;
    r->flags = 0;
    r->val = v;
}
void MouseX(RValue* r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, s_Screen.mouseX); }
void MouseY(RValue* r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, s_Screen.mouseY); }
// A query for -1 matches whatever is in the list, but with an empty list the loop body does not
// run and the answer stays 0. With {3} pressed, asking for 3 or -1 gives 1 and asking for 1 gives
// 0.
void MousePressed(RValue* r, CInstance*, CInstance*, int32_t n, RValue* a)
{
    const double button = Real(n, a, 0);
    bool pressed = false;
    for (double b : s_Screen.pressedButtons)
        pressed = pressed || b == button || button == -1;
    SetReal(r, pressed ? 1 : 0);
}
// A call without a usable text is still logged, as an empty entry, so the size of urls counts
// calls.
void UrlOpen(RValue*, CInstance*, CInstance*, int32_t n, RValue* a)
{
    const char* text = n > 0 && a[0].Kind() == VALUE_STRING ? RValueStringPtr(&a[0]) : nullptr;
    s_Screen.urls.push_back(text != nullptr ? text : "");
}
void DrawSprite(RValue*, CInstance*, CInstance*, int32_t n, RValue* a)
{
    std::vector<double> args;
    for (int32_t i = 0; i < n; ++i)
        args.push_back(ZVGetReal(a, i));
    s_Screen.sprites.push_back(args);
}
// The text, argument 2, is not a number and goes to a list of its own. That moves the later
// arguments down by one in textArgs: argument 3, the line separation, lands at entry 2, and
// argument 12, the alpha, at entry 11. Both lists grow by one per call, so equal indices belong to
// the same call.
void DrawText(RValue*, CInstance*, CInstance*, int32_t n, RValue* a)
{
    std::vector<double> args;
    for (int32_t i = 0; i < n; ++i)
        if (i != 2) args.push_back(ZVGetReal(a, i));
    s_Screen.texts.push_back(n > 2 && a[2].Kind() == VALUE_STRING ? RValueStringPtr(&a[2]) : "");
    s_Screen.textArgs.push_back(args);
}

// Built-ins whose calls a test reads back: the arguments of each call (texts as NaN), answering 0.
enum Recorder { PartColour, PartAlpha, PartLife, PartRegion, PartBurst, PartDepth, PartSize, PartCreate, Skeleton,
                // RecorderCount has to stay last, because it sizes s_Recorded; the names before it
                // are the list indices that Record is instantiated with.
                DrawFont, RecorderCount };
std::vector<std::vector<double>> s_Recorded[RecorderCount];
// K fixes the target list at compile time, so one template gives a separate plain function for
// each list. NaN holds a text's place and keeps the later indices in line with the signature, but
// NaN equals nothing, not even itself, so a call containing a text has to be checked entry by
// entry.
template <int K> void Record(RValue* r, CInstance*, CInstance*, int32_t n, RValue* a)
{
    std::vector<double> args;
    for (int32_t i = 0; i < n; ++i)
        args.push_back(a[i].Kind() == VALUE_STRING ? std::nan("") : ZVGetReal(a, i));
    s_Recorded[K].push_back(args);
    SetReal(r, 0);
}
// The random built-ins made plain: a range answers its low end (whole ranges their high end), irandom 0 and
// choose its last choice.
void Low(RValue* r, CInstance*, CInstance*, int32_t n, RValue* a) { SetReal(r, Real(n, a, 0)); }
// Takes the last argument, which serves two built-ins at once: irandom_range(1, 6) answers 6, and
// choose answers its final option.
void High(RValue* r, CInstance*, CInstance*, int32_t n, RValue* a) { SetReal(r, Real(n, a, n - 1)); }
void Zero(RValue* r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, 0); }

// Building a std::string from a null pointer is undefined, so a value without text becomes a
// placeholder that shows up in the failure message.
std::string Str(const Game::Value& v)
{
    return v.Text() != nullptr ? v.Text() : "(not a text)";
}
} // namespace

// The flame effect's set-up as it leaves the instance: burning, with no systems. At global scope: the slot
// records the helper macros name are global.
static RValue* BurningInit(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    Game::Set(self, VAR(is_burning), 1);
    return result;
}

// Starts the game, puts it in the gameplay room with the master state at TITLE [EXE] and installs
// the fakes these tests share. The random, particle, font and skeleton built-ins are not among
// them; a test fakes those itself, at the point from which it wants them changed or recorded.
class TitleScreens : public FrameworkWorld
{
protected:
    void SetUp() override
    {
        FrameworkWorld::SetUp();
        StartUp();
        Run_SetCurrentRoom(Room_Data(Room::rm_gameplay));
        // The records are globals that outlast a fixture, so calls from an earlier test would
        // otherwise be counted in this one.
        s_Screen = Screen{};
        for (auto& calls : s_Recorded) calls.clear();
        Fake(BUILTIN(device_mouse_x_to_gui), MouseX);
        Fake(BUILTIN(device_mouse_y_to_gui), MouseY);
        Fake(BUILTIN(mouse_check_button_pressed), MousePressed);
        Fake(BUILTIN(url_open), UrlOpen);
        Fake(BUILTIN(draw_sprite_ext), DrawSprite);
        Fake(BUILTIN(draw_text_ext_transformed_colour), DrawText);
        Game::SetGlobal(VAR(FSM_GAME), "TITLE [EXE]");
    }
    void TearDown() override
    {
        // Back to null, the state StandIn found these entries in, so the scripts count as
        // unwritten again and a later StandIn can fill them.
        for (CodeTableEntry* entry : m_StoodIn)
            entry->pFunc = nullptr;
        Run_ClearQueues();
        FrameworkWorld::TearDown();
    }

    // Goes through instance_create, which runs the object's create event before it returns, so a
    // fake meant to catch calls from that event has to be installed first. The built-in answers
    // with an id, which is looked up to get the pointer the event functions take.
    CInstance* Create(int32_t object)
    {
        const Game::Value id = Game::Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {0, 0, object});
        return FindInstance(static_cast<int32_t>(id.Real()));
    }
    // The pointer stays non-null after a destroy and proves nothing, so the game is asked by id.
    // That id is read through the pointer, so the instance's memory must still be there.
    bool Exists(CInstance* instance)
    {
        return Game::Call(BUILTIN(instance_exists), m_pSelf, m_pSelf, {instance->m_ID}).Truth();
    }
    // A script the game has not written yet, given a body for this test.
    void StandIn(int32_t script, RValue* (*body)(CInstance*, CInstance*, RValue*, int32_t, RValue**))
    {
        CScript* data = Script_GetData(script);
        if (data == nullptr || data->m_pEntry == nullptr || data->m_pEntry->pFunc != nullptr) return;
        data->m_pEntry->pFunc = CodeTable_Function(body);
        m_StoodIn.push_back(data->m_pEntry);
    }
    int32_t Plays(int32_t sound)
    {
        int32_t n = 0;
        for (const FakePlatform::Play& p : g_Fake.plays)
            n += p.sound == sound ? 1 : 0;
        return n;
    }
    std::string State() { return GlobalText(VAR(FSM_GAME)); }
    // A runner built-in of one argument that the game itself never calls.
    double Builtin(const char* name, const Game::Value& argument)
    {
        // EXPECT_TRUE reports an unknown name but does not stop the test, so index must start at
        // -1 for the check before the call to skip it.
        int32_t index = -1;
        EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
        // The call wants an array of argument pointers, and the address of a single pointer serves
        // as an array of length 1. The copy is needed because that pointer is to a modifiable
        // value while the parameter is const.
        Game::Value copy = argument, result;
        RValue* pointer = copy.Raw();
        if (index >= 0) ZVCallBuiltin(m_pSelf, m_pSelf, result.Raw(), 1, index, &pointer);
        return result.Real();
    }

    std::vector<CodeTableEntry*> m_StoodIn;
};

// Every start input ends the logo in its first step, before any of its sounds.
TEST_F(TitleScreens, EachStartInputSkipsTheLogoInItsFirstStep)
{
    enum Input { Enter, Space, Pause, Action1, PadA, PadC };
    for (Input input : {Enter, Space, Pause, Action1, PadA, PadC})
    {
        SCOPED_TRACE(input);
        // A fresh platform drops the keys, pad buttons and plays of the round before. Without it
        // Enter would still be down in the Space round, and that round would prove nothing about
        // Space.
        g_Fake = FakePlatform();
        Game::SetGlobal(VAR(INPUT_PAUSE_PRESSED), input == Pause ? 1 : 0);
        Game::SetGlobal(VAR(INPUT_ACTION1_PRESSED), input == Action1 ? 1 : 0);
        if (input == Enter) g_Fake.keys[0].insert(13);
        if (input == Space) g_Fake.keys[0].insert(32);
        g_Fake.padConnected = input == PadA || input == PadC;
        if (input == PadA) g_Fake.buttons[0].insert(32769);
        if (input == PadC) g_Fake.buttons[0].insert(32771);
        // Set again in each round, because the previous round's step left the state at TITLE
        // [INI].
        Game::SetGlobal(VAR(FSM_GAME), "LOGO [EXE]");
        CInstance* logo = Create(Object::obj_logo_qlm);
        ASSERT_NE(logo, nullptr);
        vtl_Object_obj_logo_qlm_Step_0(logo, logo);
        EXPECT_EQ(State(), "TITLE [INI]");
        EXPECT_FALSE(Exists(logo));
        EXPECT_TRUE(g_Fake.plays.empty());
    }
    Game::SetGlobal(VAR(INPUT_PAUSE_PRESSED), 0);
    Game::SetGlobal(VAR(INPUT_ACTION1_PRESSED), 0);
}

TEST_F(TitleScreens, TheLogoWhooshesOnFrameThreeAndSpeaksOnce)
{
    Game::SetGlobal(VAR(FSM_GAME), "LOGO [EXE]");
    CInstance* logo = Create(Object::obj_logo_qlm);
    ASSERT_NE(logo, nullptr);
    vtl_Object_obj_logo_qlm_Step_0(logo, logo);
    ASSERT_TRUE(Exists(logo));
    EXPECT_EQ(Str(Game::Get(logo, VAR(fsm_state))), "IDLE [EXE]");
    EXPECT_EQ(Str(Game::Get(logo, VAR(fsm_anim))), "SPAWN [EXE]");
    EXPECT_EQ(Game::GetReal(logo, VAR(x)), Global(VAR(STAGE_CENTER_X)));
    EXPECT_EQ(Game::GetReal(logo, VAR(y)), Global(VAR(STAGE_CENTER_Y)));

    // The frames are set by hand; the animation never ends on its own here.
    Game::Set(logo, VAR(image_speed), 0);
    Game::Set(logo, VAR(image_number), 100);
    // Frame 3 comes twice to show that the whoosh is not held to one play, whereas the voice is
    // still counted once after the frames have run on to 27.
    for (double frame : {3.0, 3.0, 4.0, 11.0, 12.0, 26.0, 27.0})
    {
        Game::Set(logo, VAR(image_index), frame);
        vtl_Object_obj_logo_qlm_Step_0(logo, logo);
    }
    // The count is read back because the sprite may keep its own over the 100 written above. With
    // fewer than 28 frames there is no frame 27, and the counts below would mean nothing.
    if (Game::GetReal(logo, VAR(image_number)) < 28) GTEST_SKIP() << "the logo sprite has fewer frames here";
    EXPECT_EQ(Plays(Sound::sfx_fireball_003), 2) << "every step on frame 3 whooshes";
    EXPECT_EQ(Plays(Sound::sfx_qlm_intro_001), 1);
    const double whoosh = Game::GetReal(logo, VAR(sfx_whoosh)), intro = Game::GetReal(logo, VAR(sfx_intro));
    EXPECT_EQ(g_Fake.pitches[whoosh], 0.25);
    EXPECT_EQ(g_Fake.gains[whoosh], 0.2);
    EXPECT_EQ(g_Fake.gains[intro], 0.75);
    EXPECT_EQ(Game::GetReal(logo, VAR(has_bursted)), 1);
    EXPECT_EQ(State(), "LOGO [EXE]");

    // The end of the animation hands over; the voice plays on.
    Game::Set(logo, VAR(image_speed), 1);
    // The last frame, with the animation running again: of 100 frames this is index 99, and a
    // speed of 1 takes it to the end.
    Game::Set(logo, VAR(image_index), Game::GetReal(logo, VAR(image_number)) - 1);
    vtl_Object_obj_logo_qlm_Step_0(logo, logo);
    EXPECT_EQ(State(), "TITLE [INI]");
    EXPECT_FALSE(Exists(logo));
    EXPECT_TRUE(g_Fake.stops.empty());
}

TEST_F(TitleScreens, TheAdsDropDownSwallowsTheTitlesStartInput)
{
    StandIn(Script::scr_part_burning_init, BurningInit);
    CInstance* title = Create(Object::obj_title_preTest);
    ASSERT_NE(title, nullptr);
    vtl_Object_obj_title_preTest_Step_0(title, title);
    EXPECT_EQ(Str(Game::Get(title, VAR(fsm_state))), "IDLE [EXE]");
    EXPECT_EQ(Plays(Sound::bgm_ambient_001), 1);

    OneAdToShow();
    CInstance* ads = Create(Object::obj_online_ads_dropDown);
    ASSERT_NE(ads, nullptr);
    // The key stays down through both of the next title steps. What changes between them is that
    // the drop-down is destroyed, so the drop-down must be what holds back the first one.
    g_Fake.keys[0].insert(13);
    vtl_Object_obj_title_preTest_Step_0(title, title);
    EXPECT_EQ(State(), "TITLE [EXE]");
    EXPECT_EQ(Str(Game::Get(title, VAR(fsm_state))), "IDLE [EXE]");
    // The handle is kept because both gain checks and the stop check must concern the same playing
    // sound: 0.25 while the title waits, 0.05 once the menus take over.
    const double crackle = Game::GetReal(title, VAR(sfx_is_burning));
    EXPECT_EQ(g_Fake.gains[crackle], 0.25);

    Game::Call(BUILTIN(instance_destroy), ads, ads);
    Run_ClearQueues();
    vtl_Object_obj_title_preTest_Step_0(title, title);
    EXPECT_EQ(State(), "MAIN MENU [INI]");
    EXPECT_EQ(Str(Game::Get(title, VAR(fsm_state))), "NONE");
    EXPECT_TRUE(Exists(title)) << "the title burns on behind the menus";
    EXPECT_EQ(g_Fake.gains[crackle], 0.05);

    const double music = Game::GetReal(title, VAR(id_sfx_ambient));
    vtl_Object_obj_title_preTest_Destroy_0(title, title);
    // Counting exactly one stop per handle catches a sound left running as well as one stopped
    // twice.
    EXPECT_EQ(std::count(g_Fake.stops.begin(), g_Fake.stops.end(), music), 1);
    EXPECT_EQ(std::count(g_Fake.stops.begin(), g_Fake.stops.end(), crackle), 1);
}

TEST_F(TitleScreens, TheTitleTakesAStartInputInTheStepItSpawns)
{
    // The key is down before the title exists, so a single step has to place the title and also
    // accept the input. The test above spends a step of its own on reaching IDLE [EXE].
    g_Fake.keys[0].insert(32);
    CInstance* title = Create(Object::obj_title_preTest);
    ASSERT_NE(title, nullptr);
    vtl_Object_obj_title_preTest_Step_0(title, title);
    EXPECT_EQ(State(), "MAIN MENU [INI]");
    EXPECT_EQ(Str(Game::Get(title, VAR(fsm_state))), "NONE");
    EXPECT_EQ(Game::GetReal(title, VAR(x)), Global(VAR(STAGE_CENTER_X)));
    CInstance* fg = nullptr;
    CInstance* self = m_pSelf;
    CInstance* other = m_pSelf;
    // With points self at the matching instances in turn and the lambda captures it by reference,
    // so fg ends as the last one visited, or stays null if there is none.
    Game::With(Object::obj_title_preTest_fg, self, other, [&] { fg = self; });
    ASSERT_NE(fg, nullptr);
    EXPECT_EQ(Game::GetReal(fg, VAR(x)), Global(VAR(STAGE_LEFT)) - 1);
    EXPECT_EQ(Game::GetReal(fg, VAR(y)), Global(VAR(STAGE_BOTTOM)));
}

// The hover box is inclusive on all four sides; only its horizontal range follows the GUI offset.
TEST_F(TitleScreens, TheLinkOpensThePageOnAClickInsideItsCorner)
{
    Game::SetGlobal(VAR(GUI_OFFSET_X), 10);
    CInstance* link = Create(Object::obj_qlm_link);
    ASSERT_NE(link, nullptr);
    // This step puts the link in the GUI's corner, and the points below are built from that
    // position.
    vtl_Object_obj_qlm_link_Step_0(link, link);
    const double right = Global(VAR(GUI_RIGHT)), bottom = Global(VAR(GUI_BOTTOM));
    EXPECT_EQ(Game::GetReal(link, VAR(x)), right);
    EXPECT_EQ(Game::GetReal(link, VAR(y)), bottom);
    const double w = Game::GetReal(link, VAR(sprite_width)), h = Game::GetReal(link, VAR(sprite_height));
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // Four points lie exactly on an edge and four lie one unit outside. If right is 400, w is 100
    // and the offset is 10, the box runs from 310 to 410: 310 and 410 open the page, 309 and 411
    // do not. With bottom at 300 and h at 50 it runs from 250 to 300, and 249 and 301 miss. The
    // other coordinate stays near the middle, so a single edge decides each case.
    struct Case
    {
        double x, y;
        bool opens;
    } cases[] = {
        {right - w + 10, bottom - h / 2, true}, {right + 10, bottom - h / 2, true},
        {right - w / 2, bottom - h, true},      {right - w / 2, bottom, true},
        {right - w + 9, bottom - h / 2, false}, {right + 11, bottom - h / 2, false},
        {right - w / 2, bottom - h - 1, false}, {right - w / 2, bottom + 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        s_Screen.urls.clear();
        s_Screen.mouseX = c.x;
        s_Screen.mouseY = c.y;
        s_Screen.pressedButtons = {1};
        vtl_Object_obj_qlm_link_Step_0(link, link);
        EXPECT_EQ(s_Screen.urls.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(Game::GetReal(link, VAR(is_selected)), c.opens ? 1 : 0);
    }
    s_Screen.urls.clear();
    s_Screen.pressedButtons = {2};
    s_Screen.mouseX = right;
    s_Screen.mouseY = bottom;
    vtl_Object_obj_qlm_link_Step_0(link, link);
    EXPECT_TRUE(s_Screen.urls.empty()) << "only the left button opens the page";
    // This test creates no menus; with obj_gui_menus present, as in the last test, the depth is
    // -9999 instead.
    EXPECT_EQ(Game::GetReal(link, VAR(depth)), -100000);
}

TEST_F(TitleScreens, TheLinkGlowsUnderTheMouseAndHidesWithTheHud)
{
    CInstance* link = Create(Object::obj_qlm_link);
    ASSERT_NE(link, nullptr);
    // The mouse is still at 0, 0, away from the corner, so the first draw shows the link at rest:
    // white and half transparent.
    vtl_Object_obj_qlm_link_Step_0(link, link);
    Game::SetGlobal(VAR(SHOW_HUD), 1);
    vtl_Object_obj_qlm_link_Draw_64(link, link);
    ASSERT_EQ(s_Screen.sprites.size(), 1u);
    EXPECT_EQ(s_Screen.sprites[0][7], 16777215);
    EXPECT_EQ(s_Screen.sprites[0][8], 0.5);
    // The bottom-right point of the hover box, which counts as inside because the edges are
    // inclusive.
    s_Screen.mouseX = Global(VAR(GUI_RIGHT)) + Global(VAR(GUI_OFFSET_X));
    s_Screen.mouseY = Global(VAR(GUI_BOTTOM));
    vtl_Object_obj_qlm_link_Step_0(link, link);
    vtl_Object_obj_qlm_link_Draw_64(link, link);
    ASSERT_EQ(s_Screen.sprites.size(), 2u);
    EXPECT_EQ(s_Screen.sprites[1][8], 0.75);

    Game::SetGlobal(VAR(SHOW_HUD), 0);
    vtl_Object_obj_qlm_link_Draw_64(link, link);
    EXPECT_EQ(s_Screen.sprites.size(), 2u) << "hidden with the HUD";
    s_Screen.pressedButtons = {1};
    vtl_Object_obj_qlm_link_Step_0(link, link);
    EXPECT_EQ(s_Screen.urls.size(), 1u) << "but still clickable";

    // A new graphics scale rescales the icon where it is.
    const double x = Game::GetReal(link, VAR(x));
    // Moving GUI_RIGHT shows that the rescaling step leaves the position alone: taken afresh from
    // the corner, x would be 100 larger. The flag is 0 afterwards, so one request rescales once.
    Game::SetGlobal(VAR(GUI_RIGHT), x + 100);
    Game::Set(link, VAR(change_graphics_scale), 1);
    vtl_Object_obj_qlm_link_Step_0(link, link);
    EXPECT_EQ(Game::GetReal(link, VAR(x)), x);
    EXPECT_EQ(Game::GetReal(link, VAR(change_graphics_scale)), 0);
}

TEST_F(TitleScreens, ThePlayTestersTitleEndsOnAnyKeyButtonOrFirstThreeActions)
{
    // Action1 to Pause must stay in a row and in the order of actions[], because the loop below
    // compares input with Action1 + i. Action1 is 2, so Action3 is 4 and matches i = 2, while Key
    // and Button match no i and leave the four globals at 0.
    enum Input { Key, Button, Action1, Action2, Action3, Pause };
    const VariableSlotRecord* actions[] = {&VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION2_PRESSED),
                                           &VAR(INPUT_ACTION3_PRESSED), &VAR(INPUT_PAUSE_PRESSED)};
    for (Input input : {Key, Button, Action1, Action2, Action3, Pause})
    {
        SCOPED_TRACE(input);
        g_Fake.keys[0].clear();
        s_Screen.pressedButtons.clear();
        if (input == Key) g_Fake.keys[0].insert(1);
        if (input == Button) s_Screen.pressedButtons = {3};
        for (int32_t i = 0; i < 4; ++i)
            Game::SetGlobal(*actions[i], input == Action1 + i ? 1 : 0);
        Game::SetGlobal(VAR(FSM_GAME), "TITLE [EXE]");
        CInstance* title = Create(Object::obj_title);
        ASSERT_NE(title, nullptr);
        vtl_Object_obj_title_Step_0(title, title);
        EXPECT_EQ(Game::GetReal(title, VAR(sprite_index)), -4);
        // Pause is the one input that must not end the title. Its round goes on past the continue,
        // checks the waiting title and destroys it by hand.
        const bool ends = input != Pause;
        EXPECT_EQ(State(), ends ? "MAIN MENU [INI]" : "TITLE [EXE]");
        EXPECT_EQ(Exists(title), !ends);
        if (ends) continue;
        // A title left standing stands at the stage's centre, waiting.
        EXPECT_EQ(Game::GetReal(title, VAR(x)), Global(VAR(STAGE_CENTER_X)));
        EXPECT_EQ(Game::GetReal(title, VAR(y)), Global(VAR(STAGE_CENTER_Y)));
        EXPECT_STREQ(Game::Get(title, VAR(fsm_state)).Text(), "IDLE [EXE]");
        Game::Call(BUILTIN(instance_destroy), title, title);
    }
    for (const VariableSlotRecord* action : actions)
        Game::SetGlobal(*action, 0);
}

TEST_F(TitleScreens, ThePlayTestersNoteWrapsWithinTheGuiLessAMargin)
{
    CInstance* title = Create(Object::obj_title);
    ASSERT_NE(title, nullptr);
    vtl_Object_obj_title_Draw_64(title, title);
    ASSERT_EQ(s_Screen.texts.size(), 1u);
    EXPECT_EQ(s_Screen.texts[0].rfind("Thanks for testing my game!##", 0), 0u);
    EXPECT_NE(s_Screen.texts[0].find("##- Harl"), std::string::npos);
    // A tenth of RULER_TINY on both sides. With RULER_TINY at 40 and a GUI from 0 to 480 the
    // margin is 4, the text starts at 4, and the wrap width is 480 - 4 - (4 + 0) = 472.
    const double margin = Global(VAR(RULER_TINY)) * 0.1;
    const std::vector<double>& a = s_Screen.textArgs[0];
    // The built-in takes 13 arguments, which leaves 12 without the text. Asserting this first
    // keeps the indices below in range.
    ASSERT_EQ(a.size(), 12u);
    EXPECT_DOUBLE_EQ(a[0], Global(VAR(GUI_LEFT)) + margin);
    EXPECT_DOUBLE_EQ(a[1], Global(VAR(GUI_TOP)) + margin);
    EXPECT_EQ(a[2], -1);
    EXPECT_DOUBLE_EQ(a[3], Global(VAR(GUI_RIGHT)) - margin - (margin + Global(VAR(GUI_LEFT))));
    EXPECT_EQ(a[4], 1) << "x scale";
    EXPECT_EQ(a[5], 1) << "y scale";
    EXPECT_EQ(a[6], 0) << "angle";
    // GameMaker packs a colour with red in the low byte, then green, then blue, and << binds
    // tighter than |, so this is 113 + 178 * 256 + 96 * 65536 = 6337137. Entries 7 to 10 are the
    // four corner colours; equal values give a flat colour.
    const double green = 113 | 178 << 8 | 96 << 16;
    for (int32_t i = 7; i < 11; ++i)
        EXPECT_EQ(a[i], green);
    EXPECT_EQ(a[11], 1);
}

TEST_F(TitleScreens, TheLogoSetsItsSparksAroundTheCentreAndDrawsOnWholePixels)
{
    // Faked before Create, because the depth is set while the logo is being created. The particle
    // fakes further down go in after it, so their lists start with the first step's calls.
    Fake(BUILTIN(part_system_depth), Record<PartDepth>);
    CInstance* logo = Create(Object::obj_logo_qlm);
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(s_Recorded[PartDepth].size(), 1u);
    EXPECT_EQ(s_Recorded[PartDepth][0][1], Game::GetReal(logo, VAR(depth)) - 2) << "the sparks just in front";
    Fake(BUILTIN(part_type_colour3), Record<PartColour>);
    Fake(BUILTIN(part_type_alpha3), Record<PartAlpha>);
    Fake(BUILTIN(part_type_life), Record<PartLife>);
    Fake(BUILTIN(part_emitter_region), Record<PartRegion>);
    Fake(BUILTIN(part_emitter_burst), Record<PartBurst>);
    // The fractions lie on either side of a half, so that rounding shows: drawing must take 480.25
    // down to 480 and 320.75 up to 321, while the spark region set in the step keeps the unrounded
    // centre.
    Game::SetGlobal(VAR(STAGE_CENTER_X), 480.25);
    Game::SetGlobal(VAR(STAGE_CENTER_Y), 320.75);
    Game::SetGlobal(VAR(RULER_MEDIUM), 200);
    vtl_Object_obj_logo_qlm_Step_0(logo, logo);
    const double particle = Game::GetReal(logo, VAR(part_sparks_particle1));
    // With red in the low byte, 255 is red and 65535 is yellow, so the sparks go from red to
    // yellow and back to red over their life.
    const std::vector<std::vector<double>> colour = {{particle, 255, 65535, 255}},
                                           alpha = {{particle, 0, 100, 0}}, life = {{particle, 50, 200}};
    EXPECT_EQ(s_Recorded[PartColour], colour);
    EXPECT_EQ(s_Recorded[PartAlpha], alpha);
    EXPECT_EQ(s_Recorded[PartLife], life);
    ASSERT_EQ(s_Recorded[PartRegion].size(), 1u);
    const std::vector<double>& region = s_Recorded[PartRegion][0];
    // With RULER_MEDIUM at 200 the half-sizes are 240 and 80, giving 240.25 to 720.25 across and
    // 240.75 to 400.75 down. Arguments 0 and 1 are the system and the emitter, hence the 2 + k.
    const double corners[] = {480.25 - 240, 480.25 + 240, 320.75 - 80, 320.75 + 80, 0, 0};
    for (size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(region[2 + k], corners[k]) << "argument " << 2 + k;

    Game::Set(logo, VAR(image_speed), 0);
    Game::Set(logo, VAR(image_number), 100);
    for (double frame : {25.0, 26.0, 30.0})
    {
        Game::Set(logo, VAR(image_index), frame);
        vtl_Object_obj_logo_qlm_Step_0(logo, logo);
    }
    ASSERT_EQ(s_Recorded[PartBurst].size(), 1u) << "one burst, after frame 25";
    EXPECT_EQ(s_Recorded[PartBurst][0][2], particle);
    EXPECT_EQ(s_Recorded[PartBurst][0][3], 10);

    Fake(BUILTIN(draw_skeleton), Record<Skeleton>);
    Game::Set(logo, VAR(image_alpha), 0.5);
    vtl_Object_obj_logo_qlm_Draw_0(logo, logo);
    // The draw event writes the rounded position back to x and y, so it changes the instance and
    // not just the picture.
    EXPECT_EQ(Game::GetReal(logo, VAR(x)), 480);
    EXPECT_EQ(Game::GetReal(logo, VAR(y)), 321);
    ASSERT_EQ(s_Recorded[Skeleton].size(), 1u);
    // Entries 1 and 2 of a draw_skeleton call are texts, recorded as NaN, so the checks pick out
    // single entries: 4 and 5 are the position, 9 the colour and 10 the alpha.
    const std::vector<double>& drawn = s_Recorded[Skeleton][0];
    ASSERT_EQ(drawn.size(), 11u);
    EXPECT_EQ(drawn[4], 480);
    EXPECT_EQ(drawn[5], 321);
    EXPECT_EQ(drawn[9], 65535) << "tinted yellow";
    EXPECT_EQ(drawn[10], 0.5);
}

TEST_F(TitleScreens, TheTitleBurnsAlongTheStageWithFlamesGlowAndSparksSizedByItsBurstSize)
{
    CInstance* title = Create(Object::obj_title_preTest);
    ASSERT_NE(title, nullptr);
    // This step runs with the real random built-ins and sets the flame up. The fakes follow it, so
    // the lists hold the second step's calls and nothing from the set-up.
    vtl_Object_obj_title_preTest_Step_0(title, title);
    ASSERT_EQ(Game::GetReal(title, VAR(is_burning)), 1);
    Fake(BUILTIN(random_range), Low);
    Fake(BUILTIN(irandom_range), High);
    Fake(BUILTIN(irandom), Zero);
    Fake(BUILTIN(choose), High);
    Fake(BUILTIN(part_type_alpha3), Record<PartAlpha>);
    Fake(BUILTIN(part_type_size), Record<PartSize>);
    Fake(BUILTIN(part_emitter_region), Record<PartRegion>);
    Fake(BUILTIN(part_emitter_burst), Record<PartBurst>);
    Fake(BUILTIN(part_particles_create), Record<PartCreate>);
    // A fraction, so that the cut to whole numbers shows in the spark's position: with STAGE_RIGHT
    // at 480, 580.5 becomes 580.
    Game::SetGlobal(VAR(RULER_SMALL), 100.5);
    Game::SetGlobal(VAR(RULER_MEDIUM), 200);
    Game::Set(title, VAR(image_xscale), 2);
    vtl_Object_obj_title_preTest_Step_0(title, title);

    // The burst size f is 6 (the high end of 1 to 6), every size factor its low end.
    EXPECT_EQ(Game::GetReal(title, VAR(timer_is_burning_init)), 10);
    EXPECT_EQ(Game::GetReal(title, VAR(timer_is_burning_freq)), 6);
    // These come to 0.05 and 0.14 for the flames and 0.14 and 0.175 for the glow. The same four
    // numbers must reappear in the part_type_size calls below, which ties the instance's variables
    // to what reaches the particle types.
    const struct
    {
        const VariableSlotRecord* variable;
        double value;
    } sizes[] = {{&VAR(part_fx_size_min), 0.25 * (4 * 0.05)},
                 {&VAR(part_fx_size_max), 0.25 * (1.12 * 0.5)},
                 {&VAR(part_fx_size_min_glow), 0.5 * (0.14 * 2)},
                 {&VAR(part_fx_size_max_glow), 0.5 * (0.14 * 2.5)}};
    for (const auto& s : sizes) EXPECT_DOUBLE_EQ(Game::GetReal(title, *s.variable), s.value);
    const double left = Game::GetReal(title, VAR(bbox_left)), right = Game::GetReal(title, VAR(bbox_right));
    const double top = Game::GetReal(title, VAR(bbox_top)), bottom = Game::GetReal(title, VAR(bbox_bottom));
    EXPECT_EQ(Game::GetReal(title, VAR(part_fx_region_width)), right - left);
    EXPECT_EQ(Game::GetReal(title, VAR(part_fx_region_height)), bottom - top);

    const double glowType = Game::GetReal(title, VAR(part_burning_fg_particle1_glow));
    const double flameType = Game::GetReal(title, VAR(part_burning_fg_particle1));
    const std::vector<std::vector<double>> alpha = {{glowType, 0.03, 0.01, 0}};
    EXPECT_EQ(s_Recorded[PartAlpha], alpha);
    ASSERT_EQ(s_Recorded[PartSize].size(), 2u);
    const std::vector<double> flameSize = {flameType, 0.05, 0.14, 0.002, 0};
    const std::vector<double> glowSize = {glowType, 0.14, 0.175, -0.004, 0};
    // Products such as 0.25 * (4 * 0.05) can miss 0.05 by a last bit, so the entries are compared
    // one by one with a small tolerance; comparing whole vectors would demand exact equality.
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_DOUBLE_EQ(s_Recorded[PartSize][0][k], flameSize[k]) << "flames, argument " << k;
        EXPECT_DOUBLE_EQ(s_Recorded[PartSize][1][k], glowSize[k]) << "glow, argument " << k;
    }

    const double line = Global(VAR(STAGE_CENTER_Y)) + 150;
    ASSERT_EQ(s_Recorded[PartCreate].size(), 1u) << "a spark when irandom(5) is 0";
    // The arguments are system, x, y, type and number. With irandom_range faked to its high end, x
    // is the right-hand limit of the range.
    const std::vector<double>& spark = s_Recorded[PartCreate][0];
    EXPECT_EQ(spark[1], std::trunc(Global(VAR(STAGE_RIGHT)) + 100.5)) << "the range's ends cut to whole numbers";
    EXPECT_EQ(spark[2], line);
    EXPECT_EQ(spark[4], 1);

    ASSERT_EQ(s_Recorded[PartRegion].size(), 2u);
    const std::vector<double> glowRegion = {left, right, top, bottom, 0, 1};
    // The same y twice gives a region without height, so the flames rise from one horizontal line
    // across the stage, while the glow fills the title's bounding box.
    const std::vector<double> flameRegion = {Global(VAR(STAGE_LEFT)), Global(VAR(STAGE_RIGHT)), line, line, 3, 0};
    // Skips the system and the emitter. The glow's region is set first and the flames' second, the
    // same order as the bursts below.
    EXPECT_EQ(std::vector<double>(s_Recorded[PartRegion][0].begin() + 2, s_Recorded[PartRegion][0].end()),
              glowRegion);
    EXPECT_EQ(std::vector<double>(s_Recorded[PartRegion][1].begin() + 2, s_Recorded[PartRegion][1].end()),
              flameRegion);
    ASSERT_EQ(s_Recorded[PartBurst].size(), 2u);
    EXPECT_EQ(s_Recorded[PartBurst][0][2], glowType);
    EXPECT_EQ(s_Recorded[PartBurst][1][2], flameType);
    EXPECT_EQ(s_Recorded[PartBurst][0][3], 3) << "ceil(f / 2)";
    EXPECT_EQ(s_Recorded[PartBurst][1][3], 3);
}

TEST_F(TitleScreens, TheLinkStandsJustBeneathTheMenusAndThePlayTestersNoteUsesItsFont)
{
    CInstance* link = Create(Object::obj_qlm_link);
    ASSERT_NE(link, nullptr);
    // The menus must exist before the link's step, which then gives it a depth of -9999. GameMaker
    // draws larger depths earlier, and so further behind.
    CInstance* menus = Create(Object::obj_gui_menus);
    ASSERT_NE(menus, nullptr);
    vtl_Object_obj_qlm_link_Step_0(link, link);
    EXPECT_EQ(Game::GetReal(link, VAR(depth)), -9999);
    // An origin at the full width and height places the whole icon up and to the left of the GUI
    // corner it stands on, in line with a hover box measured back from that corner.
    const Game::Value sprite = Game::Get(link, VAR(sprite_index));
    EXPECT_EQ(Builtin("sprite_get_xoffset", sprite), Builtin("sprite_get_width", sprite));
    EXPECT_EQ(Builtin("sprite_get_yoffset", sprite), Builtin("sprite_get_height", sprite))
        << "the origin at the sprite's bottom-right corner";

    Fake(BUILTIN(draw_set_font), Record<DrawFont>);
    CInstance* title = Create(Object::obj_title);
    ASSERT_NE(title, nullptr);
    vtl_Object_obj_title_Draw_64(title, title);
    ASSERT_EQ(s_Recorded[DrawFont].size(), 1u);
    // Looked up by name, so the check does not depend on the font's place among the assets.
    EXPECT_EQ(s_Recorded[DrawFont][0][0], Builtin("asset_get_index", "fnt_default_medium_25"));
}
