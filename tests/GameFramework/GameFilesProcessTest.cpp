// skarnhold itself on a 1920 x 1080 display (a virtual X server): the first run with an empty save area
// writes the default settings line and a save file at its close, and the next run reads both back.
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <csignal>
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

std::string Base64(const std::string& text)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3)
    {
        uint32_t v = uint8_t(text[i]) << 16;
        if (i + 1 < text.size()) v |= uint8_t(text[i + 1]) << 8;
        if (i + 2 < text.size()) v |= uint8_t(text[i + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < text.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < text.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

std::string Unbase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t v = 0;
    int bits = 0;
    for (char c : text)
    {
        const size_t k = alphabet.find(c);
        if (k == std::string::npos) break;
        v = v << 6 | uint32_t(k);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out += char((v >> bits) & 0xFF);
        }
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A virtual X server with one 1920 x 1080 screen, for as long as the object lives.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) return;
        for (int n = 150 + getpid() % 50; n < 250 && m_Pid <= 0; ++n)
        {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            m_Name = ":" + std::to_string(n);
            m_Pid = fork();
            if (m_Pid == 0)
            {
                execl("/usr/bin/Xvfb", "Xvfb", m_Name.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
                usleep(100000);
            if (!std::filesystem::exists(socket)) Stop();
        }
    }
    ~VirtualDisplay() { Stop(); }
    bool Running() const { return m_Pid > 0; }
    const std::string& Name() const { return m_Name; }

private:
    void Stop()
    {
        if (m_Pid <= 0) return;
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
    }
    pid_t m_Pid = -1;
    std::string m_Name;
};

// Runs the game until it has run a while in its main loop, then asks it to close; the debug console's text.
std::string RunGame(const std::string& display, const std::string& dataHome)
{
    const std::string exe = Fixture::BuildFolder() + "/skarnhold";
    const std::string log = dataHome + "/log.txt", output = dataHome + "/output.txt";
    std::filesystem::remove(log);
    std::filesystem::remove(output);
    const pid_t child = fork();
    if (child == 0)
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        execl(exe.c_str(), exe.c_str(), "-headless", "-debugoutput", log.c_str(), "-output", output.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The master controller has started once its language texts are read, past the start-up picture.
    for (int i = 0; i < 1200 && ReadAll(output).find("FROM FILE: ") == std::string::npos; ++i)
        usleep(50000);
    usleep(500000);
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 600 && waitpid(child, &status, WNOHANG) != child; ++i)
        usleep(50000);
    if (kill(child, 0) == 0)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "skarnhold did not close";
    }
    return ReadAll(output) + ReadAll(log);
}

std::string FindFile(const std::string& folder, const std::string& name)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name) return entry.path().string();
    return "";
}
} // namespace

TEST(GameFiles, TheFirstRunWritesTheDefaultsAndTheNextReadsThemBack)
{
    if (!std::filesystem::exists(Fixture::BuildFolder() + "/skarnhold")) GTEST_SKIP() << "skarnhold is not built";
    VirtualDisplay display;
    if (!display.Running()) GTEST_SKIP() << "no virtual X server (Xvfb) to give the game a 1920 x 1080 display";
    const std::string home = testing::TempDir() + "skarnhold_files_" + std::to_string(getpid());
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);

    std::string console = RunGame(display.Name(), home);
    for (const char* needed : {"file_text_open_write", "display_get_height", "highscore_clear", "highscore_name"})
        if (console.find(std::string("The game calls ") + needed + ",") != std::string::npos)
        {
            std::filesystem::remove_all(home);
            GTEST_SKIP() << "this runner has no " << needed << " yet";
        }
    const std::string config = FindFile(home, "CONFIG.QLM");
    ASSERT_FALSE(config.empty()) << console;
    EXPECT_EQ(ReadAll(config), "DO NOT EDIT THIS FILE|1|NORMAL|0|0|1|HIGH|HIGH|10|10|38|40|37|39|27|88|67|40|90|"
                               "32781|32782|32783|32784|32778|32769|32771|32770|32772|3|");
    const std::string data = FindFile(home, "DATA.QLM");
    ASSERT_FALSE(data.empty());
    std::vector<std::string> lines = Lines(ReadAll(data));
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(Unbase64(lines[1]), "<nobody>");

    // Between the runs: a high score, an unlocked achievement and the German language.
    lines[1] = Base64("ANN");
    lines[2] = Base64("500");
    lines[21 + 2] = Base64("EMBERCROWN");
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    std::ofstream(data, std::ios::binary) << text;
    std::string settings = ReadAll(config);
    settings.replace(settings.size() - 2, 1, "5");
    std::ofstream(config, std::ios::binary) << settings;

    console = RunGame(display.Name(), home);
    EXPECT_EQ(ReadAll(config).substr(ReadAll(config).size() - 3), "|5|") << "the chosen language is kept";
    lines = Lines(ReadAll(data));
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(Unbase64(lines[1]), "ANN");
    EXPECT_EQ(Unbase64(lines[2]), "500");
    EXPECT_EQ(Unbase64(lines[3]), "<nobody>");
    // The achievement was read back as unlocked: it is saved with a word of the unlocked list again.
    const std::string word = Unbase64(lines[23]);
    for (const char* locked : {"PEBBLE", "QUIETMOSS", "SLEEPINGHILL", "GREYSTONE", "STILLWATER", "FOGBANK",
                               "COLDHEARTH", "DUSTYROAD", "SHUTTERED", "MISTYFIELD"})
        EXPECT_NE(word, locked);
    EXPECT_GE(word.size(), 9u);
    std::filesystem::remove_all(home);
}
