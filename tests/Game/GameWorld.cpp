// The in-process fixture of the game's own container.
#include "tests/Game/GameWorld.h"

#include "Files/Base/Container.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Extension/Extension.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/SkeletonScramble.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/MemoryManager.h"
#include "game/GameLink.h"
#include "Win32/StartUp.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// This test program runs the game itself.
void CompiledGameLink_Init(CompiledGameLink* link)
{
    SkarnholdGameLink_Init(link);
}

namespace
{
uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The game keeps its settings and progress in the user's data folder. Every run here gets a folder of this
// process with no saved file in it, so that neither the machine's saves nor an earlier test's reach a test.
void UseEmptyDataFolder()
{
    static const std::string folder = [] {
        const std::string path = testing::TempDir() + "skarnhold_game_data_" + std::to_string(getpid());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        setenv("XDG_DATA_HOME", path.c_str(), 1);
        // The folder goes with the process (only this process's own: a child forked by a test leaves it).
        static pid_t owner = getpid();
        std::atexit([] {
            if (getpid() != owner) return;
            std::error_code error;
            std::filesystem::remove_all(testing::TempDir() + "skarnhold_game_data_" + std::to_string(owner), error);
        });
        return path;
    }();
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (!entry.is_directory()) files.push_back(entry.path());
    for (const auto& file : files)
        std::filesystem::remove(file, error);
}
} // namespace

void GameWorld::Load()
{
    UseEmptyDataFolder();
    CompiledGameLink link;
    SkarnholdGameLink_Init(&link);
    ASSERT_NE(link.pContainer, nullptr) << "skarnhold carries its container";
    g_pCompiledGameLink =
        static_cast<CompiledGameLink*>(MemoryManager::Alloc(sizeof(CompiledGameLink), __FILE__, __LINE__, true));
    *g_pCompiledGameLink = link;
    // The built-in functions are registered by the header pass, as at start-up; the built-in variables
    // (view_wport, os_type ...) before it, so that the game's records resolve to them.
    if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
    g_LoadGameHooks.InitVTLFunctions = InitVTLFunctions;
    // The loader works on a copy, so that every test starts from the bytes the executable carries.
    m_Loaded = std::make_unique<Fixture::CLoadedContainer>(
        std::vector<uint8_t>(link.pContainer, link.pContainer + link.containerSize));
    ASSERT_TRUE(m_Loaded->headerPass && m_Loaded->fullPass) << m_Loaded->log;
}

bool GameWorld::Prepare()
{
    testing::internal::CaptureStdout();
    const bool ok = PrepareGameSteps();
    testing::internal::GetCapturedStdout();
    return ok;
}

CaughtErrors::CaughtErrors() : m_SavedExitChain(g_ExitChain)
{
    g_ExitChain = true;
    Reset();
}

CaughtErrors::~CaughtErrors()
{
    Reset();
    g_ExitChain = m_SavedExitChain;
}

void CaughtErrors::Reset()
{
    g_ErrorAborting = false;
    RoomRequest = ROOM_REQUEST_NONE;
    Fixture::ForgetLastError();
}

void GameWorld::TearDown()
{
    // A report a test made and left is no report of the test after it.
    Fixture::ForgetLastError();
    RuntimeRooms_SetLength(0);
    CarryList_Free();
    Run_SetCurrentRoom(nullptr);
    Room_Shutdown();
    Object_ClearAll();
    ObjectLists_Free();
    Extension_Free();
    // Prepare opened the audio engine and read the sounds as start-up does; close them as shut-down does.
    Sound_Quit();
    Sound_Shutdown();
    m_Loaded.reset();
}

std::vector<std::string> GameWorld::ChunkNames(const char* tag) const
{
    std::vector<std::string> names;
    const std::vector<uint8_t>& bytes = m_Loaded->bytes;
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        const uint32_t size = Word(&bytes[at + 4]);
        if (std::memcmp(&bytes[at], tag, 4) == 0)
        {
            const uint32_t count = Word(&bytes[at + 8]);
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint32_t record = Word(&bytes[at + 12 + 4 * i]);
                names.emplace_back(record == 0 ? "" : reinterpret_cast<const char*>(&bytes[Word(&bytes[record])]));
            }
            break;
        }
        at += 8 + size;
    }
    return names;
}

std::map<std::string, std::string> GameWorld::SkeletonJson(int32_t sprite) const
{
    const std::vector<uint8_t>& bytes = m_Loaded->bytes;
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        const uint32_t size = Word(&bytes[at + 4]);
        if (std::memcmp(&bytes[at], "SPRT", 4) != 0)
        {
            at += 8 + size;
            continue;
        }
        const uint8_t* record = &bytes[Word(&bytes[at + 12 + 4 * size_t(sprite)])];
        // Frame count -1 marks a sprite of another kind; kind 2 is a skeleton.
        if (static_cast<int32_t>(Word(record + 56)) != -1 || Word(record + 64) != 2) return {};
        const uint8_t* block = record + 72;
        const uint32_t json = Word(block), atlas = Word(block + 4), png = Word(block + 8);
        std::vector<uint8_t> a(block + 20, block + 20 + json), b(block + 20 + json, block + 20 + json + atlas);
        Skeleton_Unscramble(a.data(), a.size());
        Skeleton_Unscramble(b.data(), b.size());
        const uint8_t* image = block + 20 + json + atlas;
        return {{"json", std::string(a.begin(), a.end())},
                {"atlas", std::string(b.begin(), b.end())},
                {"png", std::string(image, image + png)}};
    }
    return {};
}

GameWorld::SpriteFrame GameWorld::PlainSprite(int32_t sprite, int32_t frame) const
{
    // Read from the bytes the executable carries: loading turns the pages' texture numbers into slots.
    const uint8_t* bytes = g_pCompiledGameLink->pContainer;
    const size_t size = g_pCompiledGameLink->containerSize;
    auto chunk = [&](const char* tag) -> size_t
    {
        for (size_t at = 8; at + 8 <= size; at += 8 + Word(&bytes[at + 4]))
            if (std::memcmp(&bytes[at], tag, 4) == 0) return at + 8;
        return 0;
    };
    SpriteFrame out;
    const size_t sprites = chunk("SPRT"), textures = chunk("TXTR");
    if (sprites == 0 || textures == 0) return out;
    const uint8_t* record = &bytes[Word(&bytes[sprites + 4 + 4 * size_t(sprite)])];
    out.width = int32_t(Word(record + 4));
    out.height = int32_t(Word(record + 8));
    out.originX = int32_t(Word(record + 48));
    out.originY = int32_t(Word(record + 52));
    const int32_t frames = int32_t(Word(record + 56));
    if (frame < 0 || frame >= frames) return out;
    // A page entry is eleven int16: x, y, source size, offset, drawn size, frame size, texture.
    const uint8_t* entry = &bytes[Word(record + 60 + 4 * size_t(frame))];
    int16_t e[11];
    std::memcpy(e, entry, sizeof e);
    const uint8_t* texture = &bytes[Word(&bytes[textures + 4 + 4 * size_t(e[10])])];
    const size_t image = Word(texture + 4);
    int32_t pageW = 0, pageH = 0;
    const uint32_t* page = PNG_Decode(&bytes[image], int32_t(size - image), &pageW, &pageH, false);
    if (page == nullptr) return out;
    out.rgba.resize(size_t(out.width) * size_t(out.height), 0);
    for (int32_t y = 0; y < e[3] && y < out.height; ++y)
        for (int32_t x = 0; x < e[2] && x < out.width; ++x)
        {
            // Decoded pixels are bytes blue, green, red, alpha.
            const uint32_t p = page[size_t(e[1] + y) * size_t(pageW) + size_t(e[0] + x)];
            out.rgba[size_t(y + e[5]) * size_t(out.width) + size_t(x + e[4])] =
                (p & 0xFF00FF00u) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16);
        }
    PNG_Release();
    return out;
}
