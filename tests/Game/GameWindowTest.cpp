// skarnhold with a real window on a virtual X server: the start-up picture reaches the screen. The game is
// let run in short slices between screen captures, so the sixteen steps of the picture cannot slip past.
#include "tests/fixtures/ContainerRun.h"
#include "tests/fixtures/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
