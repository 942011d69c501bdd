// The start-up defaults of the game's globals, and the display set-up for each graphics scale: port, view,
// window, room, asset scales and the stage and GUI rectangles.
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/BuiltinVariable.h"
#include "tests/GameFramework/FrameworkWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

using namespace Game;

// Runs the game's own scripts on the fake platform and compares the globals, view values and
// recorded platform calls they leave behind. Tests on the plain fixture go through the whole
// start-up, or through the configuration script alone. Those on Display begin with a current room
// and an initialised device, then choose a graphics scale, device type or view position, run the
// display, stage or GUI script, and read the result. Inputs have to be in place before the script
// that reads them runs. Globals and recorded calls carry over between the cases of a loop, so the
// loops reset what they compare.
class Defaults : public FrameworkWorld
{
};

TEST_F(Defaults, EveryGeneralGlobalHasItsStartValue)
{
    StartUp();
    struct Row
    {
        // A pointer to the slot lets one table cover unrelated globals, and gives a failing row
        // its name through pName.
        const VariableSlotRecord* global;
        // The alternative held decides how the global is read: a double goes through Global, a
        // text through GlobalText.
        std::variant<double, const char*> value;
    };
    const Row rows[] = {
        {&VAR(GAME_VERSION_NUMBER), 1.0},
        {&VAR(GAME_VERSION_NUMBER_CHECK), 1.0},
        {&VAR(PAUSE_QUIT), 0.0},
        {&VAR(DEBUG_SHOW_REMINDER), ""},
        {&VAR(SHOW_HUD), 1.0},
        {&VAR(PAUSE_GAMEPLAY), 0.0},
        {&VAR(PAUSE_CONTROLS), 0.0},
        {&VAR(PAUSE_GAMEPLAY_AND_ROVORO), 0.0},
        {&VAR(GAMEPLAY_ENDING), 0.0},
        {&VAR(GAMEPLAY_FIRST_EAT), 2.0},
        {&VAR(STEAM_ACTIVE), 0.0},
        {&VAR(ACHIEVEMENT_CONTINUOUS_COMBO), 1.0},
        {&VAR(DO_EXIT_DEFAULT), 100.0},
        {&VAR(DO_EXIT), 100.0},
        {&VAR(FONT_DEFAULT_SMALL), ""},
        {&VAR(RULER_LARGE), 512.0},
        {&VAR(RULER_MEDIUM), 256.0},
        {&VAR(RULER_SMALL), 128.0},
        {&VAR(RULER_TINY), 76.8},
        {&VAR(RULER_PIXEL), 2.0},
        {&VAR(RULER_COLLISION), 20.0},
        {&VAR(GAMEPLAY_GRAVITY), 0.768},
        {&VAR(GUI_RULER_LARGE), 512.0},
        {&VAR(GUI_RULER_MEDIUM), 256.0},
        {&VAR(GUI_RULER_SMALL), 128.0},
        {&VAR(GUI_RULER_TINY), 77.0},
        {&VAR(GUI_RULER_FONT_SHADOW), 1.0},
        {&VAR(GUI_OFFSET_X), 0.0},
        {&VAR(GUI_SHADOW_ALPHA), 0.0},
        {&VAR(ROOM_TOP), 0.0},
        {&VAR(ROOM_BOTTOM), 0.0},
        {&VAR(ROOM_LEFT), 0.0},
        {&VAR(ROOM_RIGHT), 0.0},
        {&VAR(ROOM_WIDTH), 0.0},
        {&VAR(ROOM_HEIGHT), 0.0},
        {&VAR(ROOM_CENTER_X), 0.0},
        {&VAR(ROOM_CENTER_Y), 0.0},
        {&VAR(ROOM_GROUND), 0.0},
        {&VAR(ID_PLAYER), -4.0},
        {&VAR(ID_CAMERA), -4.0},
        {&VAR(ID_CAMERA_TARGET), -4.0},
        {&VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT), 60.0},
        {&VAR(TIMER_GAMEPLAY_NUM_COMBO), 60.0},
        {&VAR(GAMEPLAY_NUM_COMBO), 0.0},
        {&VAR(GAMEPLAY_HIGHEST_COMBO), 0.0},
        {&VAR(GAMEPLAY_NUM_EGGS), 0.0},
        {&VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1.0},
        {&VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1.0},
        {&VAR(GAMEPLAY_NUM_SPEED_MOD), 1.0},
        {&VAR(SPEED_MOD), 1.0},
        {&VAR(GAMEPLAY_NUM_COMBO_MOD), 1.0},
        {&VAR(GAMEPLAY_IS_RAMPAGING), 0.0},
        {&VAR(COMBO_VALUE_LOCKED), 0.0},
        {&VAR(GAMEPLAY_SCORE), 0.0},
        {&VAR(GAMEPLAY_HIGHSCORE_CURRENT), 0.0},
        {&VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 0.0},
        {&VAR(GAMEPLAY_HIGHSCORE_NEW), 0.0},
        {&VAR(GAMEPLAY_GAMEOVER), 0.0},
        {&VAR(GAMEPLAY_GAMEOVER_IDLE), 0.0},
        {&VAR(BUILDINGS_DESTROYED_GOAL), 100.0},
        {&VAR(BUILDINGS_DESTROYED), 0.0},
        {&VAR(FONT_COLOR_OUTLINE), 90.0},
        {&VAR(ACHIEVEMENT_RAIN), 0.0},
        {&VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), 0.0},
        {&VAR(GAMEPLAY_FML), 0.0},
        {&VAR(TIMER_SCREAM_MAX), 60.0},
        {&VAR(TIMER_SCREAM), 100.0},
        {&VAR(TIMER_SCREAM_DIE_MAX), 5.0},
        {&VAR(TIMER_SCREAM_DIE), 0.0},
        {&VAR(TIMER_MOO_MAX), 60.0},
        {&VAR(TIMER_MOO), 60.0},
        {&VAR(TIMER_CHICKEN_MAX), 60.0},
        {&VAR(TIMER_CHICKEN), 60.0},
        {&VAR(NUM_GALLOPS), 0.0},
        {&VAR(MENU_OPTIONS_LANG), 0.0},
        // What the set-ups called from the defaults leave behind.
        {&VAR(NUM_ACHIEVEMENTS), 21.0},
        {&VAR(OPTION_GAMEPLAY_DIFFICULTY), "NORMAL"},
        {&VAR(OPTION_GRAPHICS_SCALE), "HIGH"},
        {&VAR(GAMEPLAY_LIVES), 3.0},
        {&VAR(GAMEPLAY_STAGE), "DEFAULT"},
        {&VAR(LANG_DATA), 3.0},
        {&VAR(DEBUG_AUDIO), 1.0},
    };
    // The checks in this loop do not stop the test, so one run reports each wrong default by name.
    for (const Row& row : rows)
    {
        // EXPECT_DOUBLE_EQ allows a few units in the last place, which matters for fractions such
        // as 76.8 and 0.768 that have no exact binary form.
        if (const double* number = std::get_if<double>(&row.value))
            EXPECT_DOUBLE_EQ(Global(*row.global), *number) << row.global->pName;
        else
            EXPECT_EQ(GlobalText(*row.global), std::get<const char*>(row.value)) << row.global->pName;
    }
    // The two paths are the working folder with the file name appended directly.
    const std::string folder = Game::Get(m_pSelf, VAR(working_directory)).Text();
    EXPECT_EQ(GlobalText(VAR(DATA_FILE)), folder + "DATA.QLM");
    EXPECT_EQ(GlobalText(VAR(CONFIG_FILE)), folder + "CONFIG.QLM");
}

// Heights sit on both sides of each change of scale: 639 is still LOW and 640 is HIGH, 1279 is
// HIGH and 1280 is HD, 2559 is HD and 2560 is 4K. Moving a threshold by one pixel breaks a case.
TEST_F(Defaults, TheDefaultScaleFollowsTheDisplayHeight)
{
    const std::pair<double, const char*> cases[] = {{320, "LOW"},  {639, "LOW"},   {640, "HIGH"}, {1080, "HIGH"},
                                                    {1279, "HIGH"}, {1280, "HD"}, {2559, "HD"},   {2560, "4K"}};
    for (const auto& [height, scale] : cases)
    {
        // Set before the script runs, because the faked display_get_height answers with whatever
        // the field holds at the time of the call.
        g_Fake.displayHeight = height;
        Run(Script::scr_config_init);
        EXPECT_EQ(GlobalText(VAR(OPTION_GRAPHICS_SCALE)), scale) << height;
        // The LAST copy must be written in the same run, so the two agree straight after the
        // configuration is initialised.
        EXPECT_EQ(GlobalText(VAR(OPTION_GRAPHICS_SCALE_LAST)), scale) << height;
    }
}

class Display : public FrameworkWorld
{
protected:
    void SetUp() override
    {
        // The base goes first: it loads the game, installs the fakes and creates m_pSelf, which
        // Run and View both use.
        FrameworkWorld::SetUp();
        Run_SetCurrentRoom(Room_Data(Room::rm_main_engine));
        Run(Script::scr_device_init);
    }
    // Views are arrays, and these tests look at element 0.
    double View(const VariableSlotRecord& variable) { return GetAt(m_pSelf, variable, 0).Real(); }
};

// Goes through the four named scales in one world. Window and port differ just for 4K, where a
// 3840 by 2560 port is shown in a 960 by 640 window.
TEST_F(Display, EachScalePresetSizesPortWindowRoomAndScales)
{
    struct Case
    {
        const char* scale;
        // Pairs are width then height, while the room is square and needs one number. The rooms
        // fit the smallest power of two that holds twice the port's width: 480 doubles to 960 and
        // gives 1024, 1920 doubles to 3840 and gives 4096.
        double port[2], window[2], room, assetScale, fontScale, outline;
        double gui[4]; // width, height, centre x, centre y (halves round to the even neighbour)
    };
    // The GUI sizes are the port less 3, and the centres are half of that: for HIGH, 960 - 3 = 957
    // and 957 / 2 = 478.5, which goes to 478; for HD, 1277 / 2 = 638.5 goes to 638.
    const Case cases[] = {
        {"LOW", {480, 320}, {480, 320}, 1024, 1.666, 0.666, 4, {477, 317, 238, 158}},
        {"HIGH", {960, 640}, {960, 640}, 2048, 1, 1, 8, {957, 637, 478, 318}},
        {"HD", {1920, 1280}, {1920, 1280}, 4096, 0.5, 2, 16, {1917, 1277, 958, 638}},
        {"4K", {3840, 2560}, {960, 640}, 8192, 0.25, 4, 32, {3837, 2557, 1918, 1278}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // The list grows with each resize, so without this the check for exactly one entry would
        // fail from the second scale on.
        g_Fake.windowSizes.clear();
        SetGlobal(VAR(OPTION_GRAPHICS_SCALE), c.scale);
        Run(Script::scr_display_reset, {Room::rm_main_engine});
        EXPECT_EQ(View(VAR(view_wport)), c.port[0]);
        EXPECT_EQ(View(VAR(view_hport)), c.port[1]);
        EXPECT_EQ(View(VAR(view_wview)), c.port[0]);
        EXPECT_EQ(View(VAR(view_hview)), c.port[1]);
        EXPECT_EQ(View(VAR(view_xview)), 0);
        // An assertion that ends the test, because the next line indexes the first entry and an
        // empty list has none.
        ASSERT_EQ(g_Fake.windowSizes.size(), 1u);
        EXPECT_EQ(g_Fake.windowSizes[0], std::make_pair(c.window[0], c.window[1]));
        // Room sizes are kept by room number and overwritten, so they need no clearing between
        // cases.
        EXPECT_EQ(g_Fake.roomSizes[Room::rm_main_engine], std::make_pair(c.room, c.room));
        EXPECT_EQ(Global(VAR(ASSET_SCALE)), c.assetScale);
        EXPECT_EQ(Global(VAR(FONT_SCALE)), c.fontScale);
        EXPECT_EQ(Global(VAR(FONT_OUTLINE_QUALITY)), c.outline);
        // With no camera the stage is the view, a pixel in at the top left and two at the bottom right.
        EXPECT_EQ(Global(VAR(STAGE_LEFT)), 1);
        EXPECT_EQ(Global(VAR(STAGE_TOP)), 1);
        EXPECT_EQ(Global(VAR(STAGE_RIGHT)), c.port[0] - 2);
        EXPECT_EQ(Global(VAR(STAGE_BOTTOM)), c.port[1] - 2);
        // The width is right minus left: for HIGH, 958 - 1 = 957, which is the port's 960 less 3.
        EXPECT_EQ(Global(VAR(STAGE_WIDTH)), c.port[0] - 3);
        Run(Script::scr_gui_update);
        EXPECT_EQ(Global(VAR(GUI_WIDTH)), c.gui[0]);
        EXPECT_EQ(Global(VAR(GUI_HEIGHT)), c.gui[1]);
        EXPECT_EQ(Global(VAR(GUI_CENTER_X)), c.gui[2]);
        EXPECT_EQ(Global(VAR(GUI_CENTER_Y)), c.gui[3]);
        EXPECT_EQ(Global(VAR(GUI_CENTER)), c.gui[2]);
        EXPECT_EQ(Global(VAR(GUI_MIDDLE)), c.gui[3]);
        EXPECT_EQ(Global(VAR(GUI_RIGHT)), c.port[0] - 2);
    }
}

// MED is none of the four named scales, so nothing chooses a new port. The 960 by 640 left by the
// first reset stays, and the room asked for is again 2048 by 2048.
TEST_F(Display, AnUnknownScaleKeepsTheDeviceAndSizesTheRoomFromTheCurrentPort)
{
    // A known scale comes first to give the second reset a current port to work from.
    SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "HIGH");
    Run(Script::scr_display_reset, {Room::rm_main_engine});
    SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "MED");
    Run(Script::scr_display_reset, {Room::rm_main_engine});
    EXPECT_EQ(GlobalText(VAR(DEVICE_TYPE)), "WINDOWS 25");
    EXPECT_EQ(View(VAR(view_wport)), 960);
    EXPECT_EQ(g_Fake.roomSizes[Room::rm_main_engine], std::make_pair(2048.0, 2048.0));
    EXPECT_EQ(Global(VAR(ASSET_TYPE)), 25);
}

// With a 960 by 640 view at (1000, 200) the centre is 1000 + 480 = 1480 and 200 + 320 = 520. The
// edges shift by the same origin: left 1000 + 1, right 1000 + 960 - 2 = 1958, and the height stays
// 640 - 3 = 637.
TEST_F(Display, TheStageFollowsAViewAwayFromTheOrigin)
{
    SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "HIGH");
    Run(Script::scr_display_reset, {Room::rm_main_engine});
    // Moved after the reset, so that nothing the reset writes to the view can replace these
    // positions.
    SetAt(m_pSelf, VAR(view_xview), 0, 1000);
    SetAt(m_pSelf, VAR(view_yview), 0, 200);
    Run(Script::scr_stage_update);
    EXPECT_EQ(Global(VAR(STAGE_CENTER_X)), 1480);
    EXPECT_EQ(Global(VAR(STAGE_CENTER_Y)), 520);
    EXPECT_EQ(Global(VAR(STAGE_LEFT)), 1001);
    EXPECT_EQ(Global(VAR(STAGE_RIGHT)), 1958);
    EXPECT_EQ(Global(VAR(STAGE_TOP)), 201);
    EXPECT_EQ(Global(VAR(STAGE_HEIGHT)), 637);
}

// Runs no script of its own: the values are those that scr_device_init left during SetUp, with the
// runner's own os_type and os_device in place.
TEST_F(Display, WindowsDeviceIsTheDefaultClass)
{
    EXPECT_EQ(GlobalText(VAR(DEVICE_OS)), "WINDOWS");
    EXPECT_EQ(GlobalText(VAR(DEVICE_TYPE)), "WINDOWS 25");
    EXPECT_EQ(Global(VAR(ASSET_TYPE)), 25);
    EXPECT_EQ(Global(VAR(DEVICE_TOUCH)), 0);
}

// The stage is laid around the camera at (5000, 3000): left 5000 - 480 + 1 = 4521, right 5000 +
// 480 - 2 = 5478, top 3000 - 320 + 1 = 2681, bottom 3000 + 320 - 2 = 3318.
TEST_F(Display, ACameraCentresTheStageWhereverTheViewIs)
{
    SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "HIGH");
    Run(Script::scr_display_reset, {Room::rm_main_engine});
    const Value camera = Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {5000, 3000, Object::obj_camera});
    // Stops here if no instance number came back, since the rest would then test a stage without a
    // camera.
    ASSERT_TRUE(camera.IsNumber());
    SetGlobal(VAR(ID_CAMERA), camera);
    // A view position that disagrees with the camera: following the view would give a centre of
    // 100 + 480 = 580 instead of 5000.
    SetAt(m_pSelf, VAR(view_xview), 0, 100);
    Run(Script::scr_stage_update);
    EXPECT_EQ(Global(VAR(STAGE_CENTER_X)), 5000);
    EXPECT_EQ(Global(VAR(STAGE_CENTER_Y)), 3000);
    EXPECT_EQ(Global(VAR(STAGE_LEFT)), 4521);
    EXPECT_EQ(Global(VAR(STAGE_RIGHT)), 5478);
    EXPECT_EQ(Global(VAR(STAGE_TOP)), 2681);
    EXPECT_EQ(Global(VAR(STAGE_BOTTOM)), 3318);
}

// The touch device's rectangles reach the port's far edges; a system that is neither keeps its edges and
// follows only with the centre.
TEST_F(Display, StageAndGuiEdgesByOperatingSystem)
{
    // The view is written directly, without a display reset, so the stage and GUI scripts work
    // from exactly 1024 by 768.
    SetAt(m_pSelf, VAR(view_wport), 0, 1024);
    SetAt(m_pSelf, VAR(view_hport), 0, 768);
    SetAt(m_pSelf, VAR(view_wview), 0, 1024);
    SetAt(m_pSelf, VAR(view_hview), 0, 768);
    SetAt(m_pSelf, VAR(view_xview), 0, 0);
    SetAt(m_pSelf, VAR(view_yview), 0, 0);
    // Overwrites what SetUp stored. Running scr_device_init after this would put the real system's
    // name back.
    SetGlobal(VAR(DEVICE_OS), "IOS");
    Run(Script::scr_stage_update);
    Run(Script::scr_gui_update);
    // Here the far edges are the port's own size, with no two pixels taken off. The stage width is
    // the full 1024, while the GUI width is right minus left, 1024 - 1 = 1023.
    const std::pair<const VariableSlotRecord*, double> ios[] = {
        {&VAR(STAGE_TOP), 1},      {&VAR(STAGE_BOTTOM), 768},   {&VAR(STAGE_LEFT), 1},     {&VAR(STAGE_RIGHT), 1024},
        {&VAR(STAGE_WIDTH), 1024}, {&VAR(STAGE_HEIGHT), 768},   {&VAR(GUI_TOP), 1},        {&VAR(GUI_BOTTOM), 768},
        {&VAR(GUI_RIGHT), 1024},   {&VAR(GUI_WIDTH), 1023},     {&VAR(GUI_HEIGHT), 767},   {&VAR(GUI_CENTER_X), 512},
        {&VAR(GUI_CENTER_Y), 384}, {&VAR(STAGE_CENTER_X), 512}, {&VAR(STAGE_CENTER_Y), 384}};
    for (const auto& [variable, value] : ios)
        EXPECT_EQ(Global(*variable), value) << variable->pName;
    // Relies on the run above: the edges 1 and 1024 expected below are the ones it left, while the
    // centre moves to 1000 + 512 = 1512.
    SetGlobal(VAR(DEVICE_OS), "ANDROID");
    SetAt(m_pSelf, VAR(view_xview), 0, 1000);
    Run(Script::scr_stage_update);
    EXPECT_EQ(Global(VAR(STAGE_CENTER_X)), 1512);
    EXPECT_EQ(Global(VAR(STAGE_LEFT)), 1) << "only the centre follows";
    EXPECT_EQ(Global(VAR(STAGE_RIGHT)), 1024);
}

namespace
{
// Kept outside the test because the getters are plain function pointers and cannot capture its
// locals.
double g_OsType = 0, g_OsDevice = 0;
bool OsType(CInstance*, int32_t, RValue* result)
{
    result->kind = VALUE_REAL;
    result->val = g_OsType;
    return true;
}
bool OsDevice(CInstance*, int32_t, RValue* result)
{
    result->kind = VALUE_REAL;
    result->val = g_OsDevice;
    return true;
}
std::vector<std::string> g_DeviceCalls;
// Logs the call with its first argument, or -1 when it came without one, so a missing argument
// cannot pass for a 0.
void Interpolation(RValue*, CInstance*, CInstance*, int32_t n, RValue* a)
{
    g_DeviceCalls.push_back("interpolation " + std::to_string(n > 0 ? int(ZVGetReal(a, 0)) : -1));
}
void PowerSave(RValue*, CInstance*, CInstance*, int32_t n, RValue* a)
{
    g_DeviceCalls.push_back("powersave " + std::to_string(n > 0 ? int(ZVGetReal(a, 0)) : -1));
}
} // namespace

// The device class of each system and device code the runtime may report; a code outside the table, or
// another system, leaves what it does not know alone.
TEST_F(Display, TheDeviceClassOfEachSystemAndDevice)
{
    // A negative number means the variable was not found, so both are checked before they index
    // the table.
    const int32_t typeId = BuiltinVariable_Find("os_type"), deviceId = BuiltinVariable_Find("os_device");
    ASSERT_GE(typeId, 0);
    ASSERT_GE(deviceId, 0);
    // The getter table is global and TearDown restores just the function slots, so this test has
    // to keep the old getters and put them back itself.
    const BuiltinVariableGetter savedType = g_BuiltinVariables[typeId].m_pGetter;
    const BuiltinVariableGetter savedDevice = g_BuiltinVariables[deviceId].m_pGetter;
    g_BuiltinVariables[typeId].m_pGetter = OsType;
    g_BuiltinVariables[deviceId].m_pGetter = OsDevice;
    // SetUp has already faked this slot with a routine that does nothing. Faking it again is fine,
    // as TearDown undoes the replacements in reverse.
    Fake(BUILTIN(texture_set_interpolation), Interpolation);
    Fake(BUILTIN(os_powersave_enable), PowerSave);
    // The calls are compared as a whole list, so their order and number count too. Device 7 on
    // system 3 still sets the system, touch and power saving but keeps type and assets; system 0
    // ignores the device code; system 4 changes nothing.
    const struct
    {
        double os, device;
        const char *deviceOs, *type;
        double assetType, touch;
        std::vector<std::string> calls;
    } cases[] = {
        {3, 0, "IOS", "IPHONE", 15, 1, {"interpolation 0", "powersave 0"}},
        {3, 1, "IOS", "IPHONE RETINA", 25, 1, {"interpolation 0", "powersave 0"}},
        {3, 2, "IOS", "IPAD", 25, 1, {"interpolation 0", "powersave 0"}},
        {3, 3, "IOS", "IPAD RETINA", 50, 1, {"interpolation 1", "powersave 0"}},
        {3, 4, "IOS", "IPHONE 5", 25, 1, {"interpolation 1", "powersave 0"}},
        {3, -1, "IOS", "UNKNOWN", 25, 1, {"interpolation 1", "powersave 0"}},
        {3, 7, "IOS", "KEPT", 99, 1, {"powersave 0"}},
        {0, 2, "WINDOWS", "WINDOWS 25", 25, 0, {"interpolation 1"}},
        {4, 0, "KEPT", "KEPT", 99, 99, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.os)) + "/" + std::to_string(int(c.device)));
        g_OsType = c.os, g_OsDevice = c.device;
        // Marker values that no device class uses, so a global the script left alone can be told
        // from one it wrote.
        for (const VariableSlotRecord* text : {&VAR(DEVICE_OS), &VAR(DEVICE_TYPE)})
            SetGlobal(*text, "KEPT");
        SetGlobal(VAR(ASSET_TYPE), 99);
        SetGlobal(VAR(DEVICE_TOUCH), 99);
        g_DeviceCalls.clear();
        Run(Script::scr_device_init);
        EXPECT_EQ(GlobalText(VAR(DEVICE_OS)), c.deviceOs);
        EXPECT_EQ(GlobalText(VAR(DEVICE_TYPE)), c.type);
        EXPECT_EQ(Global(VAR(ASSET_TYPE)), c.assetType);
        EXPECT_EQ(Global(VAR(DEVICE_TOUCH)), c.touch);
        EXPECT_EQ(g_DeviceCalls, c.calls);
    }
    // Reached even when a case fails, because the checks in the loop do not return and the two
    // that do come before the swap.
    g_BuiltinVariables[typeId].m_pGetter = savedType;
    g_BuiltinVariables[deviceId].m_pGetter = savedDevice;
}

// The view presets that no graphics scale selects, and the room each port asks for.
TEST_F(Display, EveryViewPresetSizesThePortAndTheRoom)
{
    const struct
    {
        const char* type;
        double port[2], room[2];
    } cases[] = {
        {"WINDOWS 100 TEST", {3840, 2560}, {8192, 8192}}, {"WINDOWS 75", {2880, 1920}, {8192, 4096}},
        {"IPAD RETINA", {2048, 1536}, {4096, 4096}},      {"IPHONE 5", {1136, 640}, {4096, 2048}},
        {"IPAD", {1024, 768}, {2048, 2048}},              {"IPHONE RETINA", {960, 640}, {2048, 2048}},
        {"IPHONE", {480, 320}, {1024, 1024}},
    };
    // Not one of the named scales, so the device type set for each case is not replaced and
    // chooses the preset itself.
    SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "CUSTOM");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        SetGlobal(VAR(DEVICE_TYPE), c.type);
        g_Fake.windowSizes.clear();
        Run(Script::scr_display_reset, {Room::rm_main_engine});
        EXPECT_EQ(View(VAR(view_wport)), c.port[0]);
        EXPECT_EQ(View(VAR(view_hport)), c.port[1]);
        EXPECT_EQ(g_Fake.roomSizes[Room::rm_main_engine], std::make_pair(c.room[0], c.room[1]));
        // Only the test preset draws into a window a quarter of its size.
        const double quarter = std::string(c.type) == "WINDOWS 100 TEST" ? 0.25 : 1;
        ASSERT_EQ(g_Fake.windowSizes.size(), 1u);
        // For the test preset this gives 3840 * 0.25 = 960 by 2560 * 0.25 = 640; the others expect
        // a window as large as their port.
        EXPECT_EQ(g_Fake.windowSizes[0], std::make_pair(c.port[0] * quarter, c.port[1] * quarter));
    }
    // An automatic type becomes the default preset once a display answers.
    SetGlobal(VAR(DEVICE_TYPE), "WINDOWS AUTODETECT");
    // The scale is still CUSTOM, so the change to WINDOWS 25 and its 960 wide port comes from the
    // automatic type alone.
    Run(Script::scr_display_reset, {Room::rm_main_engine});
    EXPECT_EQ(GlobalText(VAR(DEVICE_TYPE)), "WINDOWS 25");
    EXPECT_EQ(View(VAR(view_wport)), 960);
}
