// The service built-ins: locale and version answers, the one-frame pause, device mouse to GUI space,
// virtual keys, digests and Base64 as the game sees them, and what reaches the desktop opener.
#include "Files/Base/Digest.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Runtime/Paths.h"
#include "Files/javascript/JS_Runtime.h"
#include "Host/System/SystemQueries.h"
#include "Host/System/UrlOpener.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/ValueOfObject.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
void RegisterServices()
{
    static const bool done = [] {
        BuiltinCall::Register();
        Services_RegisterFunctions();
        return true;
    }();
    (void)done;
}

std::string LastError()
{
    return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : "";
}

// Runs a built-in with its console and error output captured; answers the last error text it reported.
template <typename F> std::string Quietly(F body)
{
    if (g_pLastErrorText != nullptr)
    {
        RefStringRelease(g_pLastErrorText);
        g_pLastErrorText = nullptr;
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    body();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return LastError();
}

class ServiceBuiltins : public testing::Test
{
protected:
    void SetUp() override { RegisterServices(); }
};

std::string Md5Of(const std::string& bytes)
{
    Md5Context context;
    Md5_Init(&context);
    Md5_Update(&context, bytes.data(), bytes.size());
    Md5_Final(&context);
    char hex[33];
    Md5_Hex(&context, hex);
    return hex;
}
} // namespace

TEST(ServiceQueries, LanguageAndRegionOfLocales)
{
    struct Case
    {
        const char* locale;
        const char* language;
        const char* region;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "de", "DE"}, {"pt_BR@euro", "pt", "BR"}, {"hsb_DE.UTF-8", "dsb", "DE"},
        {"dsb_DE", "dsb", "DE"},     {"nb_NO.UTF-8", "no", "NO"}, {"ca_ES", "ca", "ES"},
        {"xx_ZZ", "--", "ZZ"},       {"C", "--", ""},             {"", "--", ""},
        {"EN_us", "en", "us"},       {"../../x", "--", ""},       {"en_", "en", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(OS_LanguageCodeOf(c.locale), c.language) << c.locale;
        char region[16] = "";
        if (!Host_LocaleTerritory(c.locale, region, sizeof region)) region[0] = '\0';
        EXPECT_STREQ(region, c.region) << c.locale;
    }
}

TEST(ServiceQueries, LocaleComesFromTheEnvironmentInItsOrder)
{
    RegisterServices();
    setenv("LC_ALL", "fr_CA.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Call("os_get_language", {}).Text(), "fr");
    EXPECT_EQ(Call("os_get_region", {}).Text(), "CA");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(Call("os_get_language", {}).Text(), "de");
    setenv("LANG", "C", 1);
    EXPECT_EQ(Call("os_get_region", {}).Text(), "") << "no territory answers an empty text";
}

// The game takes its language from the system's: a played-back run reads the language and region its recording
// kept, where it read those of the machine it ran on.
TEST(ServiceQueries, APlayedBackRunReadsTheRecordedLanguageAndRegion)
{
    RegisterServices();
    const std::string recording = testing::TempDir() + "skarnhold_locale_" + std::to_string(getpid()) + ".rec";
    setenv("LC_ALL", "fr_CA.UTF-8", 1);
    Replay_Open(recording.c_str(), false);
    Replay_BeginFrame();
    const std::string language = Call("os_get_language", {}).Text(), region = Call("os_get_region", {}).Text();
    Replay_Close();
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    Replay_Open(recording.c_str(), true);
    Replay_BeginFrame();
    EXPECT_EQ(Call("os_get_language", {}).Text(), language);
    EXPECT_EQ(Call("os_get_region", {}).Text(), region);
    Replay_Close();
    unsetenv("LC_ALL");
    std::filesystem::remove(recording + ".sync");
    EXPECT_EQ(language, "fr");
    EXPECT_EQ(region, "CA");
}

TEST(ServiceQueries, KernelReleaseAsVersionNumber)
{
    struct Case
    {
        const char* release;
        double version;
    };
    const Case cases[] = {{"6.2.0-amd64", 393218},
                          {"6.12.48+deb13-amd64", 6 * 65536 + 12},
                          {"6", -1},
                          {"", -1},
                          {"x.1", -1},
                          {"99999999999.1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Host_ParseVersion(c.release), c.version) << c.release;
    EXPECT_GT(OS_GetVersion(), 65536) << "this machine's own kernel reads";
}

TEST_F(ServiceBuiltins, FixedAnswersAndTimer)
{
    EXPECT_EQ(Call("code_is_compiled", {}).Real(), 1);
    EXPECT_EQ(Call("Zuvo_GetDevice", {}).Real(), -1);
    EXPECT_EQ(Call("url_get_domain", {R(0)}).Text(), "localhost");
    EXPECT_EQ(Call("display_get_dpi_x", {}).Real(), 96) << "no video layer runs here";
    const double first = Call("get_timer", {}).Real();
    EXPECT_GE(Call("get_timer", {}).Real(), first);
}

TEST_F(ServiceBuiltins, PauseLastsOneFramePerDeactivation)
{
    while (Call("os_is_paused", {}).Real() != 0)
        OS_UpdatePauseEvent();
    testing::internal::CaptureStdout();
    std::vector<double> seen;
    OS_RequestPauseEvent();
    Services_Tick();
    seen.push_back(Call("os_is_paused", {}).Real());
    OS_RequestPauseEvent();
    Services_Tick();
    seen.push_back(Call("Zuvo_OSPauseEvent", {}).Real());
    Services_Tick();
    seen.push_back(Call("os_is_paused", {}).Real());
    Services_Tick();
    seen.push_back(Call("os_is_paused", {}).Real());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(seen, (std::vector<double>{1, 1, 0, 0}));
    const std::string registered = "Pause event has been registered for this frame\n";
    const std::string unregistered = "Pause event has been unregistered\n";
    EXPECT_EQ(out, registered + registered + unregistered);
}

// The pause the window reported is part of what a recording keeps: a played-back run sees it in the frames
// the recorded run saw it, whatever its own window does.
TEST_F(ServiceBuiltins, APlayedBackRunSeesThePausesOfTheRecordedRun)
{
    while (Call("os_is_paused", {}).Real() != 0)
        OS_UpdatePauseEvent();
    const std::string recording = testing::TempDir() + "skarnhold_pause_" + std::to_string(getpid()) + ".rec";
    testing::internal::CaptureStdout();
    Replay_Open(recording.c_str(), false);
    std::vector<double> recorded;
    for (int frame = 0; frame < 4; ++frame)
    {
        Replay_BeginFrame();
        if (frame == 1) OS_RequestPauseEvent();
        Services_Tick();
        recorded.push_back(Call("os_is_paused", {}).Real());
    }
    Replay_Close();
    Replay_Open(recording.c_str(), true);
    std::vector<double> played;
    for (int frame = 0; frame < 4; ++frame)
    {
        Replay_BeginFrame();
        if (frame == 2) OS_RequestPauseEvent();
        Services_Tick();
        played.push_back(Call("os_is_paused", {}).Real());
    }
    Replay_Close();
    Services_Tick();
    testing::internal::GetCapturedStdout();
    std::filesystem::remove(recording + ".sync");
    EXPECT_EQ(recorded, (std::vector<double>{0, 1, 0, 0}));
    EXPECT_EQ(played, recorded);
}

TEST_F(ServiceBuiltins, DeviceMouseToGuiSpace)
{
    g_BackBufferWidth = 1920;
    g_BackBufferHeight = 1080;
    IO_RawMouseX[0] = 960;
    IO_RawMouseY[0] = 541;
    Call("display_set_gui_maximise", {});
    EXPECT_EQ(Call("device_mouse_x_to_gui", {R(0)}).Real(), 960) << "no GUI size: window pixels";
    EXPECT_EQ(Call("display_get_gui_width", {}).Real(), 1920);
    Call("display_set_gui_size", {R(1280), R(720)});
    EXPECT_EQ(Call("device_mouse_x_to_gui", {R(0)}).Real(), 640);
    EXPECT_EQ(Call("device_mouse_y_to_gui", {R(0)}).Real(), 360) << "541 * 2/3 floored";
    EXPECT_EQ(Call("display_get_gui_width", {}).Real(), 1280);
    // A GUI side of 0 is drawn at the window's scale, and the mouse is mapped as the layer is drawn.
    Call("display_set_gui_size", {R(0), R(0)});
    EXPECT_EQ(Call("device_mouse_x_to_gui", {R(0)}).Real(), 960);
    EXPECT_EQ(Call("device_mouse_y_to_gui", {R(0)}).Real(), 541);
    EXPECT_TRUE(Call("device_mouse_x_to_gui", {R(10)}).Undefined());
    EXPECT_TRUE(Call("device_mouse_x_to_gui", {R(-1)}).Undefined());
    EXPECT_EQ(Call("device_mouse_raw_x", {R(10)}).Real(), 0);
    EXPECT_EQ(Call("device_mouse_raw_x", {R(0)}).Real(), 960);
    Call("display_set_gui_maximise", {});
    EXPECT_EQ(g_GUIWidth, -1);
}

// A maximised GUI layer is drawn at its own scale and offsets over the whole window: the mouse in GUI space is
// where the layer is drawn under it, as the virtual keys find it through the layer's matrix.
TEST_F(ServiceBuiltins, DeviceMouseToGuiFollowsAMaximisedLayer)
{
    g_BackBufferWidth = 1920;
    g_BackBufferHeight = 1080;
    IO_RawMouseX[0] = 960;
    IO_RawMouseY[0] = 540;
    const struct
    {
        std::vector<double> settings;
        double x, y;
    } cases[] = {
        {{2, 2}, 480, 270},
        {{1, 1, 100, 50}, 860, 490},
        {{0.5, 4}, 1920, 135},
        {{1, 1}, 960, 540},
    };
    for (const auto& c : cases)
    {
        std::vector<RValue> args;
        for (const double v : c.settings)
            args.push_back(R(v));
        Call("display_set_gui_maximise", args);
        float m[16];
        Window_GetGUIMatrix(m);
        const double keyX = std::floor(960.0 * m[0] + 540.0 * m[4] + m[12]);
        const double keyY = std::floor(960.0 * m[1] + 540.0 * m[5] + m[13]);
        EXPECT_EQ(Call("device_mouse_x_to_gui", {R(0)}).Real(), c.x) << c.settings[0];
        EXPECT_EQ(Call("device_mouse_y_to_gui", {R(0)}).Real(), c.y) << c.settings[1];
        EXPECT_EQ(keyX, c.x) << "the layer's own matrix";
        EXPECT_EQ(keyY, c.y) << "the layer's own matrix";
    }
    Call("display_set_gui_size", {R(-1), R(-1)});
}

TEST_F(ServiceBuiltins, VirtualKeys)
{
    IO_Init();
    const double handle = Call("virtual_key_add", {R(10), R(20), R(30), R(40), R(65)}).Real();
    ASSERT_GE(handle, 1);
    const IOVirtualKey& key = IO_VirtualKeys()[int(handle) - 1];
    EXPECT_EQ(key.right, 40);
    EXPECT_EQ(key.bottom, 60);
    EXPECT_EQ(key.flags, 1);
    Call("virtual_key_show", {R(handle)});
    EXPECT_EQ(key.flags, 3);
    Call("virtual_key_hide", {R(handle)});
    EXPECT_EQ(key.flags, 1);
    Call("virtual_key_delete", {R(handle)});
    EXPECT_EQ(key.flags, 0);
    for (int i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i)
        EXPECT_EQ(Call("virtual_key_add", {R(0), R(0), R(1), R(1), R(i)}).Real(), i + 1);
    EXPECT_EQ(Call("virtual_key_add", {R(0), R(0), R(1), R(1), R(0)}).Real(), 0) << "the table is full";

    Str text("x");
    struct Misuse
    {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    };
    const Misuse misuses[] = {
        {"virtual_key_show", {R(0)}, "Illegal virtual key handle"},
        {"virtual_key_hide", {R(IO_VIRTUAL_KEY_COUNT + 1)}, "Illegal virtual key handle"},
        {"virtual_key_delete", {R(1e300)}, "Illegal virtual key handle"},
        {"virtual_key_show", {text}, "Illegal argument"},
        {"virtual_key_add", {R(1), R(2)}, "Illegal argument count"},
        {"virtual_key_add", {R(1), R(2), R(3), text, R(5)}, "Illegal argument type"},
    };
    for (const Misuse& m : misuses)
    {
        double answer = -1;
        const std::string error = Quietly([&] { answer = Call(m.name, m.args).Real(); });
        EXPECT_NE(error.find(m.error), std::string::npos) << m.name << ": " << error;
        EXPECT_EQ(answer, 0) << m.name;
    }
}

// Coordinates, key and handle given as 32- or 64-bit integers or truth values, as bytecode passes whole-number
// literals and comparisons, are taken as the numbers they hold, where each was refused as of the wrong kind.
TEST_F(ServiceBuiltins, VirtualKeysTakeIntegersAndTruthValues)
{
    IO_Init();
    auto i32 = [](int32_t v) {
        RValue r = Fixture::Kind(VALUE_INT32);
        r.v32 = v;
        return r;
    };
    RValue truth = R(1);
    truth.kind = VALUE_BOOL;
    double handle = 0;
    const std::string error = Quietly([&] {
        handle = Call("virtual_key_add", {i32(10), Fixture::Kind(VALUE_INT64, 20), i32(30), truth, i32(65)}).Real();
    });
    EXPECT_EQ(error, "");
    ASSERT_GE(handle, 1);
    const IOVirtualKey& key = IO_VirtualKeys()[int(handle) - 1];
    EXPECT_EQ(key.left, 10);
    EXPECT_EQ(key.top, 20);
    EXPECT_EQ(key.right, 40);
    EXPECT_EQ(key.bottom, 21);
    EXPECT_EQ(key.key, 65);
    EXPECT_EQ(Quietly([&] { Call("virtual_key_show", {i32(int32_t(handle))}); }), "");
    EXPECT_EQ(key.flags, 3);
    EXPECT_EQ(Quietly([&] { Call("virtual_key_hide", {Fixture::Kind(VALUE_INT64, int64_t(handle))}); }), "");
    EXPECT_EQ(key.flags, 1);
    EXPECT_EQ(Quietly([&] { Call("virtual_key_delete", {i32(int32_t(handle))}); }), "");
    EXPECT_EQ(key.flags, 0);
    const RValue pastBits = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    const std::string past = Quietly([&] { Call("virtual_key_show", {pastBits}); });
    EXPECT_NE(past.find("Illegal virtual key handle"), std::string::npos) << past;
}

// A handle kept after its key was deleted names a free record: showing or hiding through it must neither draw
// the deleted key nor keep its record from the next virtual_key_add.
TEST_F(ServiceBuiltins, AHandleKeptAfterDeleteLeavesTheFreeRecordFree)
{
    for (const char* name : {"virtual_key_show", "virtual_key_hide"})
    {
        IO_Init();
        const double handle = Call("virtual_key_add", {R(10), R(20), R(30), R(40), R(65)}).Real();
        ASSERT_GE(handle, 1);
        Call("virtual_key_delete", {R(handle)});
        Call(name, {R(handle)});
        EXPECT_EQ(IO_VirtualKeys()[int(handle) - 1].flags, 0) << name;
        EXPECT_EQ(Call("virtual_key_add", {R(0), R(0), R(1), R(1), R(66)}).Real(), handle) << name;
    }
}

// Numbers beyond the 32-bit range: a virtual key's rectangle is held inside it, far sides included, and a
// device or button that no integer holds names none (rather than wrapping to device 0 or "no button").
TEST_F(ServiceBuiltins, NumbersBeyondTheIntegerRange)
{
    IO_Init();
    const double handle = Call("virtual_key_add", {R(2e9), R(-1e20), R(1e9), R(NAN), R(65)}).Real();
    ASSERT_GE(handle, 1);
    const IOVirtualKey& key = IO_VirtualKeys()[int(handle) - 1];
    EXPECT_EQ(key.left, 2000000000);
    EXPECT_EQ(key.right, INT32_MAX);
    EXPECT_EQ(key.top, INT32_MIN);
    EXPECT_EQ(key.bottom, INT32_MIN);
    Call("virtual_key_delete", {R(handle)});
    EXPECT_EQ(Call("device_mouse_check_button", {R(0), R(0)}).Real(), 1) << "no button is down";
    EXPECT_EQ(Call("device_mouse_check_button", {R(0), R(4294967296.0)}).Real(), 0);
    EXPECT_EQ(Call("device_mouse_check_button", {R(0), R(NAN)}).Real(), 0);
    EXPECT_EQ(Call("device_mouse_check_button", {R(0), R(-INFINITY)}).Real(), 0);
    IO_Current.buttonHeld[0][0] = true;
    EXPECT_EQ(Call("device_mouse_check_button", {R(0), R(1)}).Real(), 1);
    EXPECT_EQ(Call("device_mouse_check_button", {R(4294967296.0), R(1)}).Real(), 0);
    EXPECT_EQ(Call("device_mouse_check_button", {R(NAN), R(1)}).Real(), 0);
    IO_Current.buttonHeld[0][0] = false;
}

// A device or button given as a script object is converted once: its valueOf, game code, runs once a call, and
// the number that is checked against the 32-bit range is the one that is used.
TEST_F(ServiceBuiltins, AMouseDeviceOrButtonObjectIsConvertedOnce)
{
    IO_Init();
    IO_Current.buttonHeld[0][0] = true;
    for (const char* name :
         {"device_mouse_check_button", "device_mouse_check_button_pressed", "device_mouse_check_button_released"})
        for (int32_t at = 0; at < 2; ++at)
        {
            // Converted again, it would name no device or button.
            Fixture::ValueOfObject code(
                []
                {
                    if (Fixture::ValueOfObject::Conversions() > 1) Fixture::ValueOfObject::SetAnswer(4294967296.0);
                },
                at == 0 ? 0 : 1);
            std::vector<RValue> args = {R(0), R(1)};
            args[size_t(at)] = code;
            const double answer = Call(name, args).Real();
            EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1) << name << " argument " << at + 1;
            if (std::string(name) == "device_mouse_check_button")
            {
                EXPECT_EQ(answer, 1) << "the first conversion's number names device 0 and the left button";
            }
        }
    IO_Current.buttonHeld[0][0] = false;
    ErrorCapture errors;
    Call("device_mouse_check_button", {R(0), Fixture::Undefined()});
    EXPECT_TRUE(errors.Reported("device_mouse_check_button argument 2 incorrect type (5) expecting a Number (ZVGR)"))
        << errors.Report();
}

// A device given as a number that no 32-bit integer holds (NaN, an infinity, one past the range, a 64-bit
// integer past 32 bits) names no device, where it was read as device 0 or by its low bits.
TEST_F(ServiceBuiltins, ADeviceNoIntegerHoldsNamesNone)
{
    IO_RawMouseX[0] = 321;
    IO_RawMouseY[0] = 123;
    const RValue devices[] = {R(NAN), R(INFINITY), R(-INFINITY), R(4294967296.0),
                              Fixture::Kind(VALUE_INT64, int64_t(1) << 32)};
    for (const RValue& device : devices)
    {
        EXPECT_EQ(Call("device_mouse_raw_x", {device}).Real(), 0) << device.val;
        EXPECT_EQ(Call("device_mouse_raw_y", {device}).Real(), 0) << device.val;
        EXPECT_TRUE(Call("device_mouse_x_to_gui", {device}).Undefined()) << device.val;
        EXPECT_TRUE(Call("device_mouse_y_to_gui", {device}).Undefined()) << device.val;
        EXPECT_EQ(Call("device_mouse_x", {device}).Real(), 0) << device.val;
        EXPECT_EQ(Call("device_mouse_y", {device}).Real(), 0) << device.val;
    }
    EXPECT_EQ(Call("device_mouse_raw_x", {Fixture::Kind(VALUE_INT64, 0)}).Real(), 321);
    EXPECT_EQ(Call("device_mouse_raw_y", {R(0)}).Real(), 123);
    IO_RawMouseX[0] = IO_RawMouseY[0] = 0;
}

// vtl_release_mode swaps the routines of some built-ins in their table entries. A function object's call of a
// built-in finds the entry by its routine, to read as many arguments as the entry declares: the routine an
// entry has now, and the one a function object made before the swap still holds, must both be found, or the
// call reads past the arguments it was given (none here: no array at all, which ended the process). Found,
// the missing arguments read as undefined and are reported as a call through the table reports them.
TEST_F(ServiceBuiltins, BuiltinsSwappedByTheReleaseModeAreStillKnownByTheirRoutines)
{
    int32_t index = -1;
    for (int32_t i = 0; i < g_FunctionCount && index < 0; ++i)
        if (std::string(g_pFunctions[i].m_Name) == "ds_grid_get") index = i;
    ASSERT_GE(index, 0);
    const TRoutine checked = g_pFunctions[index].m_pFunction;
    ASSERT_EQ(JS_BuiltinOfRoutine(checked), &g_pFunctions[index]);
    Call("vtl_release_mode", {R(1)});
    const TRoutine unchecked = g_pFunctions[index].m_pFunction;
    ASSERT_NE(unchecked, checked);
    for (const double mode : {1.0, 0.0})
    {
        Call("vtl_release_mode", {R(mode)});
        for (const TRoutine routine : {checked, unchecked})
        {
            ASSERT_EQ(JS_BuiltinOfRoutine(routine), &g_pFunctions[index]) << "release mode " << mode;
            RValue result;
            RValue_SetUndefined(&result);
            ErrorCapture errors;
            JS_RunNative(routine, &result, nullptr, nullptr, 0, nullptr);
            EXPECT_TRUE(errors.Reported("ds_grid_get argument 1 incorrect type")) << errors.Report();
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        }
    }
}

TEST_F(ServiceBuiltins, DigestsOfText)
{
    struct Case
    {
        const char* builtin;
        const char* text;
        const char* hex;
    };
    const Case cases[] = {
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5_string_utf8", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha1_string_utf8", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"sha1_string_utf8", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const Case& c : cases)
    {
        Str text(c.text);
        EXPECT_EQ(Call(c.builtin, {text}).Text(), c.hex) << c.builtin << "(" << c.text << ")";
    }

    // The 16-bit form: two bytes per character, low byte first.
    Str abc("abc");
    EXPECT_EQ(Call("md5_string_unicode", {abc}).Text(), Md5Of(std::string("a\0b\0c\0", 6)));
    Str euro("\xE2\x82\xAC"); // U+20AC
    EXPECT_EQ(Call("md5_string_unicode", {euro}).Text(), Md5Of(std::string("\xAC\x20", 2)));
    EXPECT_EQ(Call("sha1_string_unicode", {abc}).Text().size(), 40u);
}

// A character beyond 16 bits (an emoji) is one unit of the 16-bit form, its value read from its first three
// bytes, and the character after it keeps its own unit: an emoji before "a" and before "!" digest apart.
TEST_F(ServiceBuiltins, ACharacterBeyondSixteenBitsIsOneUnitOfTheSixteenBitForm)
{
    Str letter("\xF0\x9F\x98\x80" "a"), mark("\xF0\x9F\x98\x80" "!");
    EXPECT_EQ(Call("md5_string_unicode", {letter}).Text(), Md5Of(std::string("\xD8\x07" "a\0", 4)));
    EXPECT_NE(Call("sha1_string_unicode", {letter}).Text(), Call("sha1_string_unicode", {mark}).Text());
}

TEST_F(ServiceBuiltins, Base64RoundTripAndStops)
{
    struct Case
    {
        const char* builtin;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"base64_encode", "", ""},
        {"base64_encode", "f", "Zg=="},
        {"base64_encode", "foobar", "Zm9vYmFy"},
        {"base64_encode", "{\"score\":12}", "eyJzY29yZSI6MTJ9"},
        {"base64_decode", "Zm9vYmFy", "foobar"},
        {"base64_decode", "Zg==Zm9v", "f"},     // stops at the first "="
        {"base64_decode", "YQBi", "a"},         // "a\0b": stops at the zero byte
        {"base64_decode", "Zm9v!YmFy", "foo"}, // stops outside the alphabet
        {"base64_decode", "", ""},
    };
    for (const Case& c : cases)
    {
        Str in(c.in);
        EXPECT_EQ(Call(c.builtin, {in}).Text(), c.out) << c.builtin << "(" << c.in << ")";
    }
}

class ServiceFiles : public ServiceBuiltins
{
protected:
    void SetUp() override
    {
        ServiceBuiltins::SetUp();
        char pattern[] = "/tmp/servicefilesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        Run_SetSaveDirectory((m_Folder + "/").c_str());
        // A recording stand-in for the desktop opener: one line per argument.
        m_Record = m_Folder + "/argv.txt";
        const std::string opener = m_Folder + "/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << m_Record
                              << "'; done\nprintf -- '--\\n' >> '" << m_Record << "'\n";
        chmod(opener.c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_OldPath = path != nullptr ? path : "";
        setenv("PATH", (m_Folder + ":" + m_OldPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_OldPath.c_str(), 1);
        Run_SetSaveDirectory(nullptr);
        const std::string command = "rm -rf '" + m_Folder + "'";
        (void)std::system(command.c_str());
    }
    // The arguments of every launch so far, each launch closed by "--".
    std::string Recorded()
    {
        std::ifstream file(m_Record);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // The record once a launch has closed it: the opener runs on its own, after url_open has answered.
    std::string Awaited()
    {
        std::string record;
        for (int tries = 0; tries < 1000; ++tries)
        {
            record = Recorded();
            if (record.size() >= 3 && record.compare(record.size() - 3, 3, "--\n") == 0) break;
            usleep(10000);
        }
        return record;
    }
    // A stand-in opener with the given script body in place of the recording one.
    void Opener(const std::string& script, mode_t mode = 0755)
    {
        const std::string opener = m_Folder + "/xdg-open";
        std::ofstream(opener, std::ios::trunc) << script;
        chmod(opener.c_str(), mode);
    }
    void Write(const char* name, const std::string& bytes)
    {
        std::ofstream(m_Folder + "/" + name, std::ios::binary) << bytes;
    }

    std::string m_Folder, m_Record, m_OldPath;
};

TEST_F(ServiceFiles, DigestsOfFiles)
{
    Write("save.dat", "abc");
    std::string big(5000, 'q'); // several read blocks
    Write("big.dat", big);
    Str save("save.dat"), bigName("big.dat"), missing("missing.dat");
    EXPECT_EQ(Call("md5_file", {save}).Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Call("sha1_file", {save}).Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    Str bigText(big.c_str());
    EXPECT_EQ(Call("md5_file", {bigName}).Text(), Call("md5_string_utf8", {bigText}).Text());
    EXPECT_EQ(Call("md5_file", {missing}).Text(), "");
    EXPECT_EQ(Call("sha1_file", {missing}).Text(), "");
    if (geteuid() != 0)
    {
        chmod((m_Folder + "/save.dat").c_str(), 0);
        EXPECT_EQ(Call("md5_file", {save}).Text(), "") << "an unreadable file gives no digest";
    }
}

TEST_F(ServiceFiles, OpenerGetsTheAddressAsOneArgument)
{
    struct Case
    {
        const char* url;
        double answer;
        const char* recorded; // null: nothing launched
        const char* error;    // part of the reported error, or null
    };
    const Case cases[] = {
        {"http://example.org\\a//b", 0, "http://example.org/a/b\n--\n", nullptr},
        {"https:///x.org", 0, "https://x.org\n--\n", nullptr},
        {"https://x.org/?q=\"a b\";rm -rf ~;$(id)`id`", 0, "https://x.org/?q=\"a b\";rm -rf ~;$(id)`id`\n--\n",
         nullptr},
        {"mailto:someone@example.org", 0, "mailto:someone@example.org\n--\n", nullptr},
        {"FILE:/etc/passwd", 0, nullptr, "file URI protocol not support."},
        {"file:///etc/passwd", 0, nullptr, "file URI protocol not support."},
        {"nosuchfile.txt", 0, nullptr, "Protocol missing from URL."},
        {"https://x.org/\nInjected: 1", 1, nullptr, "Could not launch openUrl"},
        {"javascript:alert(1)", 1, nullptr, "Could not launch openUrl"},
        {"-h:x", 1, nullptr, "Could not launch openUrl"},
    };
    for (const Case& c : cases)
    {
        std::remove(m_Record.c_str());
        Str url(c.url);
        double answer = -1;
        const std::string error = Quietly([&] { answer = Call("url_open", {url}).Real(); });
        EXPECT_EQ(answer, c.answer) << c.url;
        EXPECT_EQ(c.recorded != nullptr ? Awaited() : Recorded(), c.recorded != nullptr ? c.recorded : "") << c.url;
        if (c.error != nullptr)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.url << ": " << error;
        else
            EXPECT_EQ(error, "") << c.url;
    }
}

TEST_F(ServiceFiles, SavedFileOpensByItsPathAndExtraArgumentsAreIgnored)
{
    Write("credits.html", "<p>hi</p>");
    Str name("credits.html"), target("_blank"), options("x");
    EXPECT_EQ(Quietly([&] { EXPECT_EQ(Call("url_open", {name}).Real(), 0); }), "");
    EXPECT_EQ(Awaited(), m_Folder + "/credits.html\n--\n");

    std::remove(m_Record.c_str());
    Str web("https://example.org");
    Call("url_open_full", {web, target, options});
    EXPECT_EQ(Awaited(), "https://example.org\n--\n");

    std::remove(m_Record.c_str());
    const std::string error = Quietly([&] { Call("url_open", {R(3)}); });
    EXPECT_NE(error.find("Illegal argument type"), std::string::npos);
    EXPECT_EQ(Recorded(), "");

    setenv("PATH", "/nonexistent", 1);
    double answer = -1;
    EXPECT_NE(Quietly([&] { answer = Call("url_open", {web}).Real(); }).find("Could not launch openUrl"),
              std::string::npos);
    EXPECT_EQ(answer, 1) << "a missing opener is a failure, not a success";
}

namespace
{
// True when the calling process has no child left, running or ended and unreaped.
bool NoChildLeft()
{
    return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

std::string LinkTarget(const std::string& path)
{
    char target[256] = {};
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : "";
}
} // namespace

TEST_F(ServiceFiles, UrlOpenReturnsWhileTheBrowserRunsOnItsOwn)
{
    // An opener that keeps the browser in the foreground: it tells its process id and stays until the test
    // releases it (or a minute has passed), then marks its end.
    const std::string pidFile = m_Folder + "/opener.pid", release = m_Folder + "/release", ended = m_Folder + "/ended";
    Opener("#!/bin/sh\necho $$ > '" + pidFile + ".part' && mv '" + pidFile + ".part' '" + pidFile +
           "'\ni=0\nwhile [ ! -e '" + release + "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n: > '" + ended +
           "'\n");
    Str web("https://example.org");
    double answer = -1;
    const std::string error = Quietly([&] { answer = Call("url_open", {web}).Real(); });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(std::filesystem::exists(ended)) << "url_open waited for the opener to end";
    EXPECT_TRUE(NoChildLeft()) << "the launch left a child of the game behind";

    std::string pid;
    for (int tries = 0; tries < 1000 && pid.empty(); ++tries)
    {
        std::ifstream(pidFile) >> pid;
        if (pid.empty()) usleep(10000);
    }
    ASSERT_FALSE(pid.empty()) << "the opener never ran";
    // Fields after the command name: state, parent, process group, session, controlling terminal.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    long parent = 0, group = 0, session = 0, terminal = -1;
    fields >> state >> parent >> group >> session >> terminal;
    EXPECT_NE(session, long(getsid(0))) << "the opener shares the game's session";
    EXPECT_EQ(terminal, 0) << "the opener has a controlling terminal";
    for (const char* stream : {"0", "1", "2"})
        EXPECT_EQ(LinkTarget("/proc/" + pid + "/fd/" + stream), "/dev/null") << "standard stream " << stream;
    kill(pid_t(std::stol(pid)), SIGKILL);
}

// The libraries under the game open descriptors without close-on-exec (the HTTP library's connections and its
// wake-up pair among them): the opener, and the browser it leaves running after the game, must not hold them.
TEST_F(ServiceFiles, TheOpenerHoldsNoDescriptorOfTheGame)
{
    const std::string held = m_Folder + "/held.dat", listing = m_Folder + "/fds.txt";
    Write("held.dat", "x");
    Opener("#!/bin/sh\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + listing + ".part'\nmv '" + listing +
           ".part' '" + listing + "'\n");
    const int descriptor = open(held.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 3);
    Str web("https://example.org");
    double answer = -1;
    const std::string error = Quietly([&] { answer = Call("url_open", {web}).Real(); });
    close(descriptor);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(error, "");
    std::string fds;
    for (int tries = 0; tries < 1000 && !std::filesystem::exists(listing); ++tries)
        usleep(10000);
    std::ifstream file(listing);
    fds.assign(std::istreambuf_iterator<char>(file), {});
    ASSERT_NE(fds, "") << "the opener never ran";
    EXPECT_EQ(fds.find(held), std::string::npos) << "the opener holds the game's descriptors:\n" << fds;
}

TEST_F(ServiceFiles, AnOpenerThatCannotRunIsAFailure)
{
    const struct
    {
        const char* what;
        const char* script;
        mode_t mode;
    } cases[] = {{"an interpreter that does not exist", "#!/nonexistent/interpreter\n", 0755},
                 {"no execute permission", "#!/bin/sh\nexit 0\n", 0644}};
    // Only the stand-in's folder: a desktop's own opener further on must not be found instead.
    setenv("PATH", m_Folder.c_str(), 1);
    Str web("https://example.org");
    for (const auto& c : cases)
    {
        Opener(c.script, c.mode);
        double answer = -1;
        const std::string error = Quietly([&] { answer = Call("url_open", {web}).Real(); });
        EXPECT_EQ(answer, 1) << c.what;
        EXPECT_NE(error.find("Could not launch openUrl"), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(NoChildLeft()) << c.what;
    }
}

TEST_F(ServiceFiles, AnOpenerThatCannotRunIsAFailureWithTheStandardStreamsClosed)
{
    // A game started with its standard input and output closed: the launch's own descriptors take the
    // lowest numbers, where the opener's standard streams go.
    setenv("PATH", m_Folder.c_str(), 1);
    Opener("#!/nonexistent/interpreter\n");
    std::fflush(stdout);
    const int savedIn = dup(0), savedOut = dup(1);
    ASSERT_GE(savedIn, 0);
    ASSERT_GE(savedOut, 0);
    close(0);
    close(1);
    const bool started = Host_OpenUrl("https://example.org");
    dup2(savedIn, 0);
    dup2(savedOut, 1);
    close(savedIn);
    close(savedOut);
    EXPECT_FALSE(started) << "an opener that could not be executed was reported as started";
    EXPECT_TRUE(NoChildLeft());
}

TEST(UrlNormalise, SlashesFoldToOneAndALongRunFoldsWhole)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {{"http://a//b///c", "http://a/b/c"}, {"https:///x", "https://x"}, {"//a", "/a"},
                 {"a\\\\b", "a/b"},           {"mailto:x", "mailto:x"},   {"x:////y", "x://y"},
                 {"", ""},                      {"/", "/"}};
    for (const auto& c : cases)
    {
        std::string text = c.in;
        Url_Normalise(text.data());
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
    // Folding one slash at a time moved the rest of the text each time: minutes for an address this long (its
    // cost is measured in bench/UrlNormalise.cpp).
    std::string url = "http://x" + std::string(2000000, '/') + "a";
    Url_Normalise(url.data());
    EXPECT_STREQ(url.c_str(), "http://x/a");
}
