// skarnhold with a real window on a virtual X server: the start-up picture reaches the screen (the game is
// let run in short slices between screen captures, so the sixteen steps of the picture cannot slip past), and
// under a window manager the full-screen switch and back keep the game's layout.
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ContainerRun.h"
#include "tests/fixtures/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The screen of the display as 0xRRGGBB words, read from an X window dump of the root window.
struct Screen
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> rgb;
};

uint32_t Word(const std::string& d, size_t at)
{
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint32_t(uint8_t(d[at + 3]));
}

int32_t Shift(uint32_t mask)
{
    int32_t s = 0;
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++s;
    }
    return s;
}

Screen Capture(const std::string& display)
{
    Screen screen;
    const std::string command = "xwd -root -silent -display " + display;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return screen;
    std::string d;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        d.append(buffer, n);
    pclose(pipe);
    if (d.size() < 100) return screen;
    const uint32_t headerSize = Word(d, 0), width = Word(d, 16), height = Word(d, 20), byteOrder = Word(d, 28),
                   bitsPerPixel = Word(d, 44), bytesPerLine = Word(d, 48), red = Word(d, 56), green = Word(d, 60),
                   blue = Word(d, 64), colours = Word(d, 76);
    const size_t bytes = bitsPerPixel / 8;
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if ((bytes != 3 && bytes != 4) || width > 8192 || height > 8192 ||
        d.size() < start + size_t(bytesPerLine) * height)
        return screen;
    screen.width = int32_t(width);
    screen.height = int32_t(height);
    screen.rgb.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const size_t at = start + size_t(y) * bytesPerLine + size_t(x) * bytes;
            uint32_t p = 0;
            for (size_t k = 0; k < bytes; ++k)
                p |= uint32_t(uint8_t(d[at + k])) << (8 * (byteOrder == 0 ? k : bytes - 1 - k));
            const uint32_t r = (p & red) >> Shift(red), g = (p & green) >> Shift(green), b = (p & blue) >> Shift(blue);
            screen.rgb[size_t(y) * width + x] = r << 16 | g << 8 | b;
        }
    return screen;
}

// The fill of a placeholder picture: the asset build derives a light colour from the sprite's name.
uint32_t PlaceholderFill(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return (128 + (h & 0x7F)) << 16 | (128 + ((h >> 8) & 0x7F)) << 8 | (128 + ((h >> 16) & 0x7F));
}

int32_t CountOf(const Screen& screen, uint32_t rgb)
{
    int32_t n = 0;
    for (uint32_t p : screen.rgb)
        n += p == rgb;
    return n;
}
} // namespace

TEST(GameWindow, TheStartUpPictureIsDrawnInTheWindow)
{
    const std::string exe = Fixture::BuildFolder() + "/skarnhold";
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "skarnhold is not built";
    if (!std::filesystem::exists("/usr/bin/xwd")) GTEST_SKIP() << "no xwd to capture the screen (x11-apps)";
    Fixture::VirtualDisplay display("1024x700x24");
    if (!display.Running()) GTEST_SKIP() << "no virtual X server (Xvfb)";
    const std::string folder = testing::TempDir() + "skarnhold_window_" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string console = folder + "/console.txt";

    const pid_t child = fork();
    if (child == 0)
    {
        if (!std::freopen(console.c_str(), "w", stdout)) _exit(127);
        setenv("DISPLAY", display.Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("LP_NUM_THREADS", "2", 1);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    // Loading runs at full speed; from the main loop on, the game moves in slices of 10 ms.
    for (int i = 0; i < 2400 && ReadAll(console).find("Entering main loop.") == std::string::npos; ++i)
        usleep(50000);
    kill(child, SIGSTOP);
    const uint32_t fill = PlaceholderFill("spr_bootup_picture");
    int32_t best = 0, cycles = 0;
    bool border = false;
    const auto start = std::chrono::steady_clock::now();
    for (; cycles < 400 && best < 1000 && std::chrono::steady_clock::now() - start < std::chrono::seconds(150); ++cycles)
    {
        kill(child, SIGCONT);
        usleep(10000);
        kill(child, SIGSTOP);
        const Screen screen = Capture(display.Name());
        const int32_t n = CountOf(screen, fill);
        if (n > best)
        {
            best = n;
            border = CountOf(screen, 0x303030) > 0;
        }
    }
    kill(child, SIGCONT);
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 600 && waitpid(child, &status, WNOHANG) != child; ++i)
        usleep(50000);
    if (kill(child, 0) == 0)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_GE(best, 1000) << "pixels of the picture's fill colour on the screen, after " << cycles << " slices";
    EXPECT_TRUE(border) << "the picture's dark border is drawn with it";
    std::filesystem::remove_all(folder);
}

namespace
{
// Every pixel that is not the bare desktop's black, as a box: the game's window with its frame, or the whole
// screen once the window covers it.
struct Covered
{
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

Covered CoveredBox(const Screen& screen)
{
    Covered box{screen.width, screen.height, -1, -1};
    for (int32_t y = 0; y < screen.height; ++y)
        for (int32_t x = 0; x < screen.width; ++x)
            if (screen.rgb[size_t(y) * size_t(screen.width) + size_t(x)] != 0)
            {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The GUI texts that "-inspect" wrote at each chosen frame, as "x y text" (the alpha left out: a text that
// fades is still in its place).
std::map<int64_t, std::vector<std::string>> GuiTexts(const std::string& inspection)
{
    std::map<int64_t, std::vector<std::string>> frames;
    std::vector<std::string> texts;
    std::istringstream in(inspection);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string kind, layer, x, y, alpha;
        words >> kind;
        if (kind == "end")
        {
            long long frame = -1;
            words >> frame;
            frames[frame] = texts;
            texts.clear();
        }
        else if (kind == "text" && (words >> layer >> x >> y >> alpha) && layer == "gui")
        {
            std::string text;
            std::getline(words, text);
            texts.push_back(x + " " + y + text);
        }
    }
    return frames;
}

pid_t StartOnDisplay(const std::string& display, const std::string& console, const std::vector<std::string>& argv,
                     const std::string& saveArea)
{
    const pid_t child = fork();
    if (child != 0) return child;
    if (!std::freopen(console.c_str(), "w", stdout)) _exit(127);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("XDG_DATA_HOME", saveArea.c_str(), 1);
    setenv("LP_NUM_THREADS", "2", 1);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

} // namespace

// Under a window manager the full-screen switch of the graphics page really covers the screen, and switching
// back gives the window its size again; the GUI keeps its layout all the way: the page does not move, and the
// options page opened afterwards is laid out as it was before the switch.
TEST(GameWindow, FullScreenUnderAWindowManagerCoversTheScreenAndTheLayoutStays)
{
    const std::string exe = Fixture::BuildFolder() + "/skarnhold";
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "skarnhold is not built";
    if (!std::filesystem::exists("/usr/bin/xwd")) GTEST_SKIP() << "no xwd to capture the screen (x11-apps)";
    if (!std::filesystem::exists("/usr/bin/openbox")) GTEST_SKIP() << "no window manager (openbox)";
    Fixture::VirtualDisplay display("1280x800x24");
    if (!display.Running()) GTEST_SKIP() << "no virtual X server (Xvfb)";
    const std::string folder = testing::TempDir() + "skarnhold_fullscreen_" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    // Title, main menu, OPTIONS, GRAPHICS, FULL SCREEN on; five seconds later off, then back to the options.
    const std::string script = folder + "/input.txt";
    std::ofstream(script) << "150 press Return\n210 press Down\n216 press Down\n222 press Down\n240 press Return\n"
                             "300 press Return\n360 press Down\n366 press Down\n372 press Down\n400 press Return\n"
                             "700 press Return\n800 press Escape\n1000 quit\n";
    const int64_t optionsBefore = 290, windowed = 390, full = 600, back = 780, optionsAfter = 900;
    const std::string inspection = folder + "/inspect.txt";

    // The manager runs its start-up command once it manages the screen; the game maps its window after that.
    const std::string managing = folder + "/managing";
    const std::string startup = "touch '" + managing + "'";
    const pid_t manager = fork();
    if (manager == 0)
    {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
        setenv("DISPLAY", display.Name().c_str(), 1);
        execl("/usr/bin/openbox", "openbox", "--startup", startup.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(manager, 0);
    for (int i = 0; i < 1200 && !std::filesystem::exists(managing); ++i)
        usleep(50000);
    if (!std::filesystem::exists(managing))
    {
        Fixture::StopChild(manager);
        FAIL() << "the window manager did not start within a minute";
    }
    const pid_t game = StartOnDisplay(
        display.Name(), folder + "/console.txt",
        {exe, "-inputscript", script, "-inspect", inspection, "-inspectat",
         std::to_string(optionsBefore) + "," + std::to_string(windowed) + "," + std::to_string(full) + "," +
             std::to_string(back) + "," + std::to_string(optionsAfter)},
        folder);
    ASSERT_GT(game, 0);

    // The screen as it goes: a window, the whole screen, a window again. A window counts once two captures in
    // a row agree on it, so that a frame caught in the middle of a switch does not. Each capture reads the whole
    // screen and takes the processor from the game's software drawing: a few a second see every phase, which
    // lasts seconds even on a busy machine, and leave the run time to end within the test's limit.
    Covered before, after, last;
    bool covered = false, ended = false;
    const auto start = std::chrono::steady_clock::now();
    while (!ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(280))
    {
        usleep(400000);
        int status = 0;
        ended = waitpid(game, &status, WNOHANG) == game;
        const Screen screen = Capture(display.Name());
        if (screen.width == 0) continue;
        const Covered box = CoveredBox(screen);
        const bool whole = box.left == 0 && box.top == 0 && box.Width() == screen.width && box.Height() == screen.height;
        const bool window = box.Width() >= 960 && box.Width() < screen.width && box.Height() >= 640 &&
                            box.Height() < screen.height;
        const bool steady = window && box.left == last.left && box.top == last.top && box.right == last.right &&
                            box.bottom == last.bottom;
        last = box;
        if (whole && before.Width() > 0) covered = true;
        if (steady && !covered && before.Width() <= 0) before = box;
        if (steady && covered) after = box;
    }
    Fixture::StopChild(game);
    Fixture::StopChild(manager);
    ASSERT_TRUE(ended) << "the run ends by its script";

    EXPECT_GT(before.Width(), 0) << "the game opens in a window";
    EXPECT_TRUE(covered) << "full screen covers the whole screen";
    EXPECT_EQ(after.Width(), before.Width()) << "and the window comes back with the size it had";
    EXPECT_EQ(after.Height(), before.Height());

    std::map<int64_t, std::vector<std::string>> texts = GuiTexts(ReadAll(inspection));
    for (int64_t frame : {optionsBefore, windowed, full, back, optionsAfter})
        ASSERT_FALSE(texts[frame].empty()) << "GUI texts at frame " << frame;
    EXPECT_EQ(texts[full], texts[windowed]) << "the graphics page stays where it is in full screen";
    EXPECT_EQ(texts[back], texts[windowed]) << "and after the switch back";
    EXPECT_EQ(texts[optionsAfter], texts[optionsBefore]) << "a page opened afterwards is laid out as before";
    std::filesystem::remove_all(folder);
}
