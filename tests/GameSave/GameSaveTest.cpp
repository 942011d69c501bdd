// A running game of three room slots saved to a buffer and to a file and loaded back at the next frame,
// the load queue's warnings, and saved streams that are cut or corrupt, which must leave the game running
// as it was.
#include "Files/Base/Profiler.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Code_Function.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VariableList.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Runtime/Paths.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int32_t kGlobals = 4;
constexpr int32_t kInstanceSlots = 2;

RValue Real(double value)
{
    RValue v{};
    v.kind = VALUE_REAL;
    v.val = value;
    return v;
}

void SetSlot(ZVObjectBase* object, int32_t slot, const RValue& value)
{
    RValue* cell = &object->m_pSlots[slot];
    if (RValue_CanOwn(cell)) RValueRelease(cell);
    RValue_SetUndefined(cell);
    RValueAssign(cell, &value);
}

void SetText(ZVObjectBase* object, int32_t slot, const char* text)
{
    RValue value{};
    RValue_SetUndefined(&value);
    ZVCreateString(&value, text);
    SetSlot(object, slot, value);
    RValueRelease(&value);
}

void SetCaption(RefString** caption, const char* text)
{
    if (*caption != nullptr) RefStringRelease(*caption);
    *caption = text != nullptr ? new RefString(text) : nullptr;
}

void Describe(std::ostringstream& out, const RValue& value)
{
    switch (value.Kind())
    {
    case VALUE_REAL:
        out << value.val;
        break;
    case VALUE_STRING:
        out << '"' << (RValueStringPtr(&value) != nullptr ? RValueStringPtr(&value) : "") << '"';
        break;
    case VALUE_ARRAY:
    {
        out << '[';
        const RefArray* array = value.pRefArray;
        for (int32_t row = 0; array != nullptr && row < array->rowCount; ++row)
            for (int32_t i = 0; i < array->pRows[row].length; ++i)
            {
                Describe(out, array->pRows[row].pData[i]);
                out << ',';
            }
        out << ']';
        break;
    }
    default:
        out << "kind" << value.Kind();
    }
}

void Describe(std::ostringstream& out, const CInstance* i)
{
    out << "  #" << i->m_ID << " obj" << i->m_ObjectIndex << " at " << i->m_X << ',' << i->m_Y << " depth "
        << i->m_Depth << " speed " << i->m_HSpeed << ',' << i->m_VSpeed << " alarm0 " << i->m_Alarms[0] << " vis "
        << int(i->m_Visible) << " deact " << int(i->m_Deactivated) << " slots";
    for (int32_t s = 0; s < i->m_SlotCount; ++s)
    {
        out << ' ';
        Describe(out, i->m_pSlots[s]);
    }
    out << '\n';
}

const char* CaptionText(const RefString* caption)
{
    // No caption and an empty one read the same to the game; a load makes every caption a record.
    return caption != nullptr && caption->m_pText != nullptr ? caption->m_pText : "";
}

// Everything a load must bring back, as text, so that a failure shows the difference.
std::string DescribeGame()
{
    std::ostringstream out;
    out << "room " << g_RunRoomIndex << " request " << RoomRequest << " game " << g_GameId << " score " << g_Score
        << '/' << int(g_ShowScore) << " lives " << g_Lives << '/' << int(g_ShowLives) << " health " << g_Health << '/'
        << int(g_ShowHealth) << " captions [" << CaptionText(g_pCaptionScore) << "][" << CaptionText(g_pCaptionLives)
        << "][" << CaptionText(g_pCaptionHealth) << "] changed " << int(g_CaptionChanged) << " cursor "
        << g_CursorSprite << " frame " << g_FrameCount << " draw " << int(g_AutomaticDraw) << " transition "
        << g_TransitionKind << '\n';
    out << "globals";
    for (int32_t g = 0; g < kGlobals; ++g)
    {
        out << ' ';
        Describe(out, GlobalInstance->m_pSlots[g]);
    }
    out << " flag " << int(VariableFlags_Get(VARIABLE_USER_BASE + 2)) << '\n';
    out << "ids " << g_InstanceLastId << " tiles " << Room_LastTileId() << " slots " << Run_RuntimeRoomCount << '\n';
    for (int32_t r = 0; r < Run_RuntimeRoomCount; ++r)
    {
        const CRoom* room = Run_RuntimeRooms[r];
        if (room == nullptr)
        {
            out << "slot " << r << " empty\n";
            continue;
        }
        out << "slot " << r << (room == Run_Room ? " current" : "") << " caption "
            << (room->m_pCaption ? room->m_pCaption : "-") << " size " << room->m_Width << 'x' << room->m_Height
            << " speed " << room->m_Speed << " persistent " << int(room->m_Persistent) << " tiles " << room->m_TileCount
            << '\n';
        for (const CInstance* i = room->m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
            Describe(out, i);
        out << " inactive\n";
        for (const CInstance* i = room->m_Deactive.m_pFirst; i != nullptr; i = i->m_pNext)
            Describe(out, i);
    }
    // What the running game finds: the id map and the objects' instance lists.
    out << "map " << g_InstanceIdMap.Count();
    for (int32_t id = 100000; id < 100020; ++id)
        if (CInstance* i = g_InstanceIdMap.Find(id)) out << ' ' << id << (i->m_Deactivated ? "d" : "");
    for (int32_t o = 0; o < Object_Count(); ++o)
        if (CObject* object = FindObject(o)) out << " obj" << o << ':' << object->m_Instances.m_Count;
    out << '\n';
    return out.str();
}

class GameSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Variable_FreeNames();
        Object_Init();
        m_Player = Object_Add();
        m_Crate = Object_Add();
        FindObject(m_Player)->SetName("obj_player");
        FindObject(m_Crate)->SetName("obj_crate");
        GlobalInstance_Create(kGlobals, kInstanceSlots);
        VariableFlags_Init();
        Run_ClearQueues();
        LoadGame_ClearQueue();
        BuildGame();
    }

    void TearDown() override
    {
        LoadGame_ClearQueue();
        for (int32_t index : m_Buffers)
            Buffer_Delete(index);
        Object_ResetInstanceLists();
        if (Run_Room != nullptr)
        {
            Run_Room->DeleteAllActive();
            Run_Room->DeleteAllInactive();
        }
        g_InstanceIdMap.Clear(HASH_DELETE_VALUE);
        RuntimeRooms_SetLength(0);
        Run_SetCurrentRoom(nullptr);
        for (RefString** caption : {&g_pCaptionScore, &g_pCaptionLives, &g_pCaptionHealth})
            SetCaption(caption, nullptr);
        RoomRequest = ROOM_REQUEST_NONE;
        VariableFlags_Free();
        GlobalInstance_Free();
        Object_ClearAll();
        Variable_FreeNames();
        if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder);
        Run_SetSaveDirectory(nullptr);
    }

    // The console lines of a call.
    template <typename F> static std::string Console(F call)
    {
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }

    CInstance* Place(CRoom* room, int32_t id, int32_t object, float x, float y, bool current, bool deactivated = false,
                     float depth = 0)
    {
        auto* instance = new CInstance(x, y, id, object, current && !deactivated);
        instance->m_Deactivated = deactivated ? 1 : 0;
        instance->m_Depth = depth;
        if (deactivated)
            room->m_Deactive.Append(instance);
        else
            room->m_Active.InsertByDepth(instance);
        if (current) g_InstanceIdMap.Insert(id, instance);
        return instance;
    }

    // Slot 0 is the current room with three instances (one deactivated), slot 1 is empty and slot 2 a
    // persistent room left earlier with one instance.
    void BuildGame()
    {
        RuntimeRooms_SetLength(3);
        CRoom* current = new CRoom();
        current->m_Width = 800;
        current->m_Speed = 60;
        current->m_pCaption = ZVStrDup("Meadow");
        RTile tile{};
        tile.width = tile.height = 16;
        tile.xscale = tile.yscale = tile.alpha = 1;
        tile.visible = 1;
        Room_SetLastTileId(10000004);
        current->AddRuntimeTile(tile);
        Run_RuntimeRooms[0] = current;
        g_RunRoomIndex = 0;
        Run_SetCurrentRoom(current);

        CInstance* player = Place(current, 100001, m_Player, 32.5f, 48.0f, true);
        player->SetHSpeed(2.5f);
        player->SetAlarm(0, 17);
        SetText(player, 0, "hero");
        SetSlot(player, 1, Real(3));
        CInstance* crate = Place(current, 100002, m_Crate, 100, 200, true, false, -10);
        SetSlot(crate, 0, Real(7.25));
        Place(current, 100003, m_Crate, 5, 6, true, true);

        CRoom* kept = new CRoom();
        kept->m_Persistent = 1;
        kept->m_pCaption = ZVStrDup("Cellar");
        Place(kept, 100004, m_Crate, 1, 2, false);
        Run_RuntimeRooms[2] = kept;
        g_InstanceLastId = 100004;
        Room_SetLastTileId(10000005);

        SetSlot(GlobalInstance, 0, Real(42));
        SetText(GlobalInstance, 1, "saved text");
        RValue array{};
        RValue_SetUndefined(&array);
        RValue* element = RValueArrayElementForWrite_Slow(&array, 2);
        *element = Real(9);
        SetSlot(GlobalInstance, 3, array);
        RValueRelease(&array);

        g_GameId = 77;
        RoomRequest = 2;
        g_Score = 1234;
        g_ShowScore = 1;
        g_Lives = 3;
        g_ShowLives = 1;
        g_Health = 62.5;
        g_ShowHealth = 0;
        SetCaption(&g_pCaptionScore, nullptr);
        SetCaption(&g_pCaptionLives, "Lives: ");
        SetCaption(&g_pCaptionHealth, "Health: ");
        g_CaptionChanged = 1;
        g_CursorSprite = -1;
        g_FrameCount = 345;
        g_AutomaticDraw = 1;
        g_TransitionKind = 0;
    }

    // The game moves on: instances move, die and are born, globals and run state change, a room is entered.
    void PlayOn()
    {
        CRoom* current = Run_Room;
        CInstance* player = g_InstanceIdMap.Find(100001);
        player->SetPosition(400, 10);
        SetText(player, 0, "changed");
        CInstance* crate = g_InstanceIdMap.Find(100002);
        current->DeleteInstance(crate);
        g_InstanceLastId = 100010;
        Place(current, 100010, m_Player, 9, 9, true);
        CRoom* other = new CRoom();
        Run_RuntimeRooms[1] = other;
        SetSlot(GlobalInstance, 0, Real(-1));
        SetText(GlobalInstance, 1, "other text");
        g_Score = 0;
        g_Lives = 1;
        g_Health = 5;
        SetCaption(&g_pCaptionHealth, "Hurt: ");
        RoomRequest = ROOM_REQUEST_NONE;
        g_FrameCount = 400;
    }

    int32_t NewBuffer(int32_t size = 1024)
    {
        int32_t index = Buffer_Create(size, BUFFER_GROW, 1);
        m_Buffers.push_back(index);
        return index;
    }

    // The saved stream of the game as it stands.
    std::vector<uint8_t> SavedBytes()
    {
        int32_t index = NewBuffer();
        EXPECT_TRUE(SaveGame_ToBuffer(index));
        IBuffer* buffer = Buffer_GetFromIndex(index);
        return std::vector<uint8_t>(buffer->m_pData, buffer->m_pData + buffer->m_Position);
    }

    // A buffer holding exactly these bytes, queued for the next frame.
    void QueueBytes(const std::vector<uint8_t>& bytes)
    {
        int32_t index = NewBuffer(int32_t(bytes.size()) > 0 ? int32_t(bytes.size()) : 1);
        IBuffer* buffer = Buffer_GetFromIndex(index);
        if (!bytes.empty()) std::memcpy(buffer->m_pData, bytes.data(), bytes.size());
        buffer->m_Size = int32_t(bytes.size());
        buffer->m_UsedSize = int32_t(bytes.size());
        ASSERT_TRUE(LoadGame_QueueBuffer(index));
    }

    std::string UseTempSaveFolder()
    {
        m_Folder = (std::filesystem::temp_directory_path() / ("gamesave_test_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(m_Folder);
        Run_SetSaveDirectory((m_Folder + "/").c_str());
        return m_Folder;
    }

    int32_t m_Player = -1;
    int32_t m_Crate = -1;
    std::vector<int32_t> m_Buffers;
    std::string m_Folder;
};
} // namespace

TEST_F(GameSave, BufferRoundTripBringsBackRoomsInstancesGlobalsAndRunState)
{
    const std::string saved = DescribeGame();
    int32_t index = NewBuffer();
    ASSERT_TRUE(SaveGame_ToBuffer(index));
    PlayOn();
    ASSERT_NE(DescribeGame(), saved);

    Buffer_GetFromIndex(index)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(index));
    EXPECT_NE(DescribeGame(), saved) << "a queued load waits for the next frame";
    EXPECT_TRUE(LoadGame_Apply());
    EXPECT_EQ(DescribeGame(), saved);
    EXPECT_EQ(Run_Room, Run_RuntimeRooms[0]);
    EXPECT_EQ(FindObject(m_Player)->m_Instances.m_Count, 1) << "only active instances of the current room";
    EXPECT_FALSE(LoadGame_Apply()) << "the queue is empty again";
}

// Compiled code stores truth values as bools, and int64() gives 64-bit integers: a load brings back their values.
TEST_F(GameSave, TruthValuesAndIntegersComeBackWithTheirValues)
{
    auto value = [](uint32_t kind, int64_t number)
    {
        RValue v{};
        v.kind = kind;
        if (kind == VALUE_BOOL)
            v.val = double(number);
        else if (kind == VALUE_INT32)
            v.v32 = int32_t(number);
        else
            v.v64 = number;
        return v;
    };
    // The number a value holds, whatever its kind.
    auto number = [](const RValue& v)
    {
        switch (v.Kind())
        {
        case VALUE_REAL:
        case VALUE_BOOL: return v.val;
        case VALUE_INT32: return double(v.v32);
        case VALUE_INT64: return double(v.v64);
        default: return std::nan("");
        }
    };
    struct Case
    {
        uint32_t kind;
        int64_t number;
    };
    const Case cases[] = {{VALUE_BOOL, 1}, {VALUE_INT64, int64_t(5000000000)}, {VALUE_INT32, -7}, {VALUE_INT64, -3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " holding " << c.number);
        SetSlot(GlobalInstance, 2, value(c.kind, c.number));
        SetSlot(g_InstanceIdMap.Find(100001), 1, value(c.kind, c.number));
        int32_t index = NewBuffer();
        ASSERT_TRUE(SaveGame_ToBuffer(index));
        SetSlot(GlobalInstance, 2, Real(0));
        SetSlot(g_InstanceIdMap.Find(100001), 1, Real(0));
        Buffer_GetFromIndex(index)->Seek(0, 0);
        ASSERT_TRUE(LoadGame_QueueBuffer(index));
        ASSERT_TRUE(LoadGame_Apply());
        EXPECT_EQ(number(GlobalInstance->m_pSlots[2]), double(c.number)) << "a global";
        EXPECT_EQ(number(g_InstanceIdMap.Find(100001)->m_pSlots[1]), double(c.number)) << "an instance's";
    }
}

TEST_F(GameSave, InstancesOfALeftPersistentRoomThatStayInTheIdMapAreDestroyedOnce)
{
    // Leaving a persistent room takes only its active instances out of the id map.
    CRoom* kept = Run_RuntimeRooms[2];
    CInstance* sleeping = Place(kept, 100005, m_Crate, 0, 0, false, true);
    g_InstanceIdMap.Insert(100005, sleeping);
    int32_t index = NewBuffer();
    ASSERT_TRUE(SaveGame_ToBuffer(index));
    Buffer_GetFromIndex(index)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(index));
    ASSERT_TRUE(LoadGame_Apply());
    EXPECT_EQ(g_InstanceIdMap.Find(100005), nullptr) << "the map holds the current room's instances";
    ASSERT_NE(Run_RuntimeRooms[2], nullptr);
    EXPECT_EQ(Run_RuntimeRooms[2]->m_Deactive.m_Count, 1);
    EXPECT_EQ(Run_RuntimeRooms[2]->m_Deactive.m_pFirst->m_ID, 100005);
}

TEST_F(GameSave, FileRoundTripAndTheStateOfTheMomentOfTheSave)
{
    UseTempSaveFolder();
    const std::string saved = DescribeGame();
    SaveGame_ToFile("slot1.sav");
    ASSERT_TRUE(std::filesystem::exists(m_Folder + "/slot1.sav"));
    // Saved and loaded in the same step: the load waits, and brings back the room request of the save.
    LoadGame_FromFile("slot1.sav");
    PlayOn();
    EXPECT_TRUE(LoadGame_Apply());
    EXPECT_EQ(DescribeGame(), saved);
    EXPECT_EQ(RoomRequest, 2);
}

// A room using physics cannot be saved: the game ends with the error, and the save it had stays whole, in its
// file and in its buffer, whether the room is the current one or a kept room left earlier, and whether the room
// asks for physics or a world was made in it at run time (whose bodies the saved form cannot hold).
TEST_F(GameSave, ARoomUsingPhysicsEndsTheGameAndLeavesTheLastSaveAsItWas)
{
    UseTempSaveFolder();
    const std::string file = m_Folder + "/slot1.sav";
    auto bytesOf = [&file]
    {
        std::vector<char> bytes(std::filesystem::file_size(file));
        FILE* f = std::fopen(file.c_str(), "rb");
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        return bytes;
    };
    struct Case
    {
        int32_t slot;
        bool madeAtRunTime;
    };
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{0, true}, Case{2, true}})
    {
        const int32_t slot = c.slot;
        SCOPED_TRACE(testing::Message() << "physics in slot " << slot << (c.madeAtRunTime ? ", world made" : ", flag"));
        SaveGame_ToFile("slot1.sav");
        const std::vector<char> before = bytesOf();
        const int32_t index = NewBuffer(16);
        IBuffer* buffer = Buffer_GetFromIndex(index);
        if (c.madeAtRunTime)
            Run_RuntimeRooms[slot]->m_pPhysicsWorld = std::make_unique<CPhysicsWorld>(0.1f, 30);
        else
            Run_RuntimeRooms[slot]->m_PhysicsWorld = 1;
        RoomRequest = ROOM_REQUEST_NONE;
        PlayOn();

        std::string console = Console([&] { SaveGame_ToFile("slot1.sav"); });
        EXPECT_NE(console.find("game_save unavailable for rooms using physics"), std::string::npos) << console;
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
        EXPECT_TRUE(bytesOf() == before) << "the file of the last save is kept";
        g_ErrorAborting = false;
        Console([&] { EXPECT_FALSE(SaveGame_ToBuffer(index)); });
        EXPECT_EQ(buffer->m_Position, 0) << "nothing is written to the buffer";
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);

        g_ErrorAborting = false;
        g_ErrorOccurred = false;
        Run_RuntimeRooms[slot]->m_PhysicsWorld = 0;
        Run_RuntimeRooms[slot]->m_pPhysicsWorld.reset();
        Buffer_Delete(index);
        m_Buffers.pop_back();
        TearDown();
        SetUp();
        UseTempSaveFolder();
    }
}

TEST_F(GameSave, AFreshGameSavesItsCaptionsAsTexts)
{
    SetCaption(&g_pCaptionLives, nullptr);
    std::vector<uint8_t> bytes = SavedBytes();
    // Format, game id, room, request, transition, score, show score, caption-changed: 8 words, then the
    // score caption as an empty text.
    ASSERT_GT(bytes.size(), 40u);
    int32_t format = 0;
    std::memcpy(&format, bytes.data(), 4);
    EXPECT_EQ(format, 851);
    EXPECT_EQ(bytes[32], 0) << "no score caption is saved as an empty text";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 33 + 8 + 1 + 8 + 4), "Health: ");

    PlayOn();
    QueueBytes(bytes);
    ASSERT_TRUE(LoadGame_Apply());
    ASSERT_NE(g_pCaptionScore, nullptr);
    EXPECT_STREQ(g_pCaptionScore->m_pText, "");
    EXPECT_STREQ(g_pCaptionHealth->m_pText, "Health: ");
}

TEST_F(GameSave, QueueWarnings)
{
    EXPECT_FALSE(SaveGame_ToBuffer(9999));
    EXPECT_EQ(Console([] { EXPECT_FALSE(LoadGame_QueueBuffer(9999)); }), "WARNING: No buffer available for 9999\n");
    EXPECT_FALSE(LoadGame_Apply());
    EXPECT_EQ(Console([] { LoadGame_FromFile(nullptr); }), "WARNING: Game load failed, null filename passed\n");

    UseTempSaveFolder();
    EXPECT_EQ(Console([] { LoadGame_FromFile("missing.sav"); }), "WARNING: Game load failed,  not found\n");

    SaveGame_ToFile("a.sav");
    LoadGame_FromFile("a.sav");
    int32_t other = NewBuffer();
    EXPECT_EQ(Console(
                  [&]
                  {
                      LoadGame_FromFile("a.sav");
                      EXPECT_FALSE(LoadGame_QueueBuffer(other));
                  }),
              "WARNING: Load game being ignored due to load game already queued\n"
              "WARNING: Load game being ignored due to load game already queued\n");
    EXPECT_TRUE(LoadGame_Apply());
    // The file load's buffer is gone with the load, so a later one is accepted.
    EXPECT_EQ(Console([] { LoadGame_FromFile("a.sav"); }), "");
    EXPECT_TRUE(LoadGame_Apply());
}

TEST_F(GameSave, SaveNamesCannotLeaveTheSaveArea)
{
    UseTempSaveFolder();
    SaveGame_ToFile("../escape.sav");
    // A name that leads above the current folder is refused: nothing is written anywhere.
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/escape.sav"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_Folder).parent_path() / "escape.sav"));
    SaveGame_ToFile("saves\\one.sav");
    EXPECT_TRUE(std::filesystem::exists(m_Folder + "/saves/one.sav"));
}

// A snapshot its stream cannot hold whole, cut at its end or with a long text left out in its middle, is not
// written: the save already in the file stays, and loads as it was saved.
TEST_F(GameSave, ASnapshotTooLargeForItsStreamKeepsTheSaveInTheFile)
{
    UseTempSaveFolder();
    const std::string path = m_Folder + "/slot.sav";
    auto fileBytes = [&]
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::vector<uint8_t> bytes;
        if (file == nullptr) return bytes;
        for (int c; (c = std::fgetc(file)) != EOF;)
            bytes.push_back(uint8_t(c));
        std::fclose(file);
        return bytes;
    };
    const std::vector<uint8_t> first = SavedBytes();
    const std::string saved = DescribeGame();
    // A stream that fills its largest size exactly is whole.
    EXPECT_EQ(Console([&] { SaveGame_ToFile("slot.sav", int32_t(first.size())); }), "");
    ASSERT_EQ(fileBytes(), first);

    PlayOn();
    SetText(GlobalInstance, 1, std::string(3000, 'x').c_str());
    const int32_t size = int32_t(SavedBytes().size());
    for (const int32_t largest : {size - 1, size - 2000})
    {
        SCOPED_TRACE(largest);
        EXPECT_EQ(Console([&] { SaveGame_ToFile("slot.sav", largest); }),
                  "WARNING: Game save failed, " + path + " could not be written\n");
        EXPECT_EQ(fileBytes(), first);
    }
    LoadGame_FromFile("slot.sav");
    ASSERT_TRUE(LoadGame_Apply());
    EXPECT_EQ(DescribeGame(), saved);
}

// A buffer that cannot grow and has no room left for the whole snapshot is left as it was, with a warning,
// instead of holding a cut stream that no load takes; one with room enough holds the same stream a growing
// buffer does.
TEST_F(GameSave, ABufferTooSmallForTheSnapshotIsLeftAsItWas)
{
    const std::vector<uint8_t> bytes = SavedBytes();
    const int32_t size = int32_t(bytes.size());
    for (const int32_t type : {BUFFER_FIXED, BUFFER_WRAP, BUFFER_VERTEX})
        for (const int32_t room : {size - 1, size})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << ", room " << room);
            const int32_t index = Buffer_Create(room + 8, type, 1);
            m_Buffers.push_back(index);
            IBuffer* buffer = Buffer_GetFromIndex(index);
            std::memset(buffer->m_pData, 0xAB, size_t(room + 8));
            buffer->Seek(0, 8);
            std::string console;
            bool saved = false;
            console = Console([&] { saved = SaveGame_ToBuffer(index); });
            if (room < size)
            {
                EXPECT_FALSE(saved);
                EXPECT_EQ(console, "WARNING: Game save failed, buffer " + std::to_string(index) +
                                       " has no room for the " + std::to_string(size) + " bytes of the game\n");
                EXPECT_EQ(buffer->m_Position, 8);
                EXPECT_EQ(std::vector<uint8_t>(buffer->m_pData, buffer->m_pData + room + 8),
                          std::vector<uint8_t>(size_t(room + 8), 0xAB));
            }
            else
            {
                EXPECT_TRUE(saved);
                EXPECT_EQ(console, "");
                EXPECT_EQ(std::vector<uint8_t>(buffer->m_pData + 8, buffer->m_pData + 8 + size), bytes);
            }
        }
}

// A byte-stream buffer takes no item but a byte: the snapshot cannot be written into it, and its bytes stay.
TEST_F(GameSave, AByteStreamBufferRefusesTheSnapshotAndKeepsItsBytes)
{
    const int32_t index = Buffer_Create(4096, BUFFER_FAST, 1);
    m_Buffers.push_back(index);
    IBuffer* buffer = Buffer_GetFromIndex(index);
    std::memset(buffer->m_pData, 0xAB, 4096);
    bool saved = true;
    const std::string console = Console([&] { saved = SaveGame_ToBuffer(index); });
    EXPECT_FALSE(saved);
    EXPECT_NE(console.find("WARNING: Game save failed, buffer " + std::to_string(index)), std::string::npos)
        << console;
    EXPECT_EQ(buffer->m_Position, 0);
    EXPECT_EQ(std::vector<uint8_t>(buffer->m_pData, buffer->m_pData + 4096), std::vector<uint8_t>(4096, 0xAB));
}

// game_save_buffer and game_load_buffer given a buffer as NaN, an infinity or a 64-bit integer past 32 bits
// take it for none, where the getter read it as 0: the save overwrote buffer 0 and the load read the game
// from it.
TEST_F(GameSave, TheBufferBuiltinsTakeANumberThatIsNoWholeNumberOf32BitsForNoBuffer)
{
    int32_t id = -1;
    if (!Code_Function_Find("game_save_buffer", &id)) Run_Command_Init();
    auto call = [](const char* name, RValue argument)
    {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
        RValue result;
        RValue_SetUndefined(&result);
        g_pFunctions[index].m_pFunction(&result, nullptr, nullptr, 1, &argument);
    };
    if (Buffer_GetFromIndex(0) != nullptr) GTEST_SKIP() << "buffer 0 is held by another test";
    const int32_t zero = NewBuffer(64);
    ASSERT_EQ(zero, 0);
    std::memset(Buffer_GetFromIndex(zero)->m_pData, 0xAB, 64);
    const std::vector<uint8_t> before(64, 0xAB);
    RValue wide{};
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t{1} << 32;
    RValue nan{}, infinity{};
    nan.kind = infinity.kind = VALUE_REAL;
    nan.val = std::nan("");
    infinity.val = INFINITY;
    for (const RValue& bad : {nan, infinity, wide})
    {
        Console([&] { call("game_save_buffer", bad); });
        EXPECT_EQ(std::vector<uint8_t>(Buffer_GetFromIndex(zero)->m_pData, Buffer_GetFromIndex(zero)->m_pData + 64),
                  before);
        EXPECT_EQ(Buffer_GetFromIndex(zero)->m_Position, 0);
        EXPECT_EQ(Console([&] { call("game_load_buffer", bad); }), "WARNING: No buffer available for -1\n");
        EXPECT_FALSE(LoadGame_Apply()) << "no load was queued";
    }
}

TEST_F(GameSave, ABufferDeletedWhileQueuedLoadsNothing)
{
    std::vector<uint8_t> bytes = SavedBytes();
    PlayOn();
    const std::string running = DescribeGame();
    int32_t index = NewBuffer(int32_t(bytes.size()));
    std::memcpy(Buffer_GetFromIndex(index)->m_pData, bytes.data(), bytes.size());
    ASSERT_TRUE(LoadGame_QueueBuffer(index));
    Buffer_Delete(index);
    std::string console = Console([] { EXPECT_FALSE(LoadGame_Apply()); });
    EXPECT_EQ(console, "WARNING: No buffer available for " + std::to_string(index) + "\n");
    EXPECT_EQ(DescribeGame(), running);
}

// A queued buffer deleted, and another made in its slot before the load: the load finds its buffer gone, and
// neither reads nor deletes the newcomer, even when it holds a save of its own.
TEST_F(GameSave, ABufferMadeInTheSlotOfADeletedQueuedOneIsNotLoadedNorDeleted)
{
    UseTempSaveFolder();
    SaveGame_ToFile("a.sav");
    const std::vector<uint8_t> bytes = SavedBytes();
    PlayOn();
    const std::string running = DescribeGame();
    for (const bool fromFile : {false, true})
    {
        // The slot the next buffer takes: the game's queued one, or the one a file load reads into.
        const int32_t slot = NewBuffer(int32_t(bytes.size()));
        if (fromFile)
        {
            Buffer_Delete(slot);
            LoadGame_FromFile("a.sav");
            ASSERT_NE(Buffer_GetFromIndex(slot), nullptr) << "the file load took the free slot";
        }
        else
        {
            ASSERT_TRUE(LoadGame_QueueBuffer(slot));
        }
        Buffer_Delete(slot);
        ASSERT_EQ(Buffer_Create(int32_t(bytes.size()), BUFFER_GROW, 1), slot);
        std::memcpy(Buffer_GetFromIndex(slot)->m_pData, bytes.data(), bytes.size());
        const std::string console = Console([] { EXPECT_FALSE(LoadGame_Apply()); });
        EXPECT_EQ(console, "WARNING: No buffer available for " + std::to_string(slot) + "\n") << fromFile;
        EXPECT_EQ(DescribeGame(), running) << fromFile;
        EXPECT_NE(Buffer_GetFromIndex(slot), nullptr) << fromFile << ": the newcomer stays";
        Buffer_Delete(slot);
        EXPECT_EQ(Console([] { EXPECT_FALSE(LoadGame_QueueBuffer(-1)); }), "WARNING: No buffer available for -1\n")
            << fromFile << ": nothing is left queued";
    }
}

// Every corruption below must leave the running game exactly as it was and say so on the console.
TEST_F(GameSave, CorruptOrTruncatedStreamsLeaveTheRunningGameUntouched)
{
    const std::vector<uint8_t> good = SavedBytes();
    // The room block starts after the run state and the globals.
    size_t roomsAt = 0;
    {
        IBuffer buffer(1024, BUFFER_GROW, 1);
        SaveGame_WriteRunState(&buffer);
        Globals_Save(&buffer);
        roomsAt = size_t(buffer.m_Position);
    }
    PlayOn();
    const std::string running = DescribeGame();

    auto with = [&](size_t offset, int32_t word)
    {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + offset, &word, 4);
        return bytes;
    };
    // Offsets of the stream: the run state takes 8 words, "" , 2 words, "Lives: ", 8 bytes, 1 word,
    // "Health: " and 3 words; then the global count.
    const size_t globalsAt = 32 + 1 + 8 + 8 + 8 + 4 + 9 + 12;
    struct Corruption
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Corruption> cases = {
        {"empty stream", {}},
        {"another format number", with(0, 850)},
        {"a global count of another build", with(globalsAt, kGlobals + 1)},
        {"a negative global count", with(globalsAt, -1)},
        {"no terminator on the last text", std::vector<uint8_t>(good.begin(), good.begin() + 66)},
        // The current room and the room request come back into play at once: each must name a room.
        {"a current room beyond the saved rooms", with(8, 3)},
        {"a negative current room", with(8, -1)},
        {"a room request beyond every room", with(12, 0x7FFFFFFF)},
        {"a room request of no known kind", with(12, -7)},
        {"a room request to an empty slot of no room", with(12, 1)},
    };
    {
        cases.push_back({"a huge room slot count", with(roomsAt, 0x7FFFFFFF)});
        cases.push_back({"a negative room slot count", with(roomsAt, -5)});
        cases.push_back({"a room slot count one too many", with(roomsAt, 4)});
        // The current room's active count is the word 2 just before the first instance's id (the crate, deepest).
        const int32_t pair[2] = {2, 100002};
        auto at = std::search(good.begin() + ptrdiff_t(roomsAt), good.end(), reinterpret_cast<const uint8_t*>(pair),
                              reinterpret_cast<const uint8_t*>(pair) + 8);
        ASSERT_NE(at, good.end());
        size_t activeAt = size_t(at - good.begin());
        cases.push_back({"a huge instance count in the current room", with(activeAt, 0x40000000)});
        cases.push_back({"one active instance more than saved", with(activeAt, 3)});
    }
    for (size_t cut :
         {size_t(3), size_t(40), globalsAt + 2, globalsAt + 20, good.size() / 2, good.size() - 200, good.size() - 1})
        cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(cut))});

    for (const Corruption& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.what << " (" << c.bytes.size() << " bytes)");
        QueueBytes(c.bytes);
        std::string console = Console([] { EXPECT_FALSE(LoadGame_Apply()); });
        EXPECT_EQ(DescribeGame(), running);
        EXPECT_NE(console.find("Save game format has changed\n"), std::string::npos) << console;
    }

    // The same game still loads a good stream afterwards.
    QueueBytes(good);
    EXPECT_TRUE(LoadGame_Apply());
}

TEST_F(GameSave, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> good = SavedBytes();
    const std::string running = DescribeGame();
    for (size_t cut = 0; cut < good.size(); cut += 5)
    {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        IBuffer buffer(int32_t(cut > 0 ? cut : 1), BUFFER_FIXED, 1);
        if (cut > 0) std::memcpy(buffer.m_pData, good.data(), cut);
        buffer.m_Size = int32_t(cut);
        buffer.m_UsedSize = int32_t(cut);
        Console([&] { EXPECT_FALSE(LoadGame_Check(&buffer)); });
    }
    EXPECT_EQ(DescribeGame(), running);
}

// Offset of the room block in a saved stream of the game as it stands.
size_t RoomsOffset()
{
    IBuffer buffer(1024, BUFFER_GROW, 1);
    SaveGame_WriteRunState(&buffer);
    Globals_Save(&buffer);
    return size_t(buffer.m_Position);
}

// Loading a game and saving it again at once gives the same bytes.
TEST_F(GameSave, ALoadedGameSavesTheStreamItWasLoadedFrom)
{
    const std::vector<uint8_t> first = SavedBytes();
    PlayOn();
    QueueBytes(first);
    ASSERT_TRUE(LoadGame_Apply());
    EXPECT_TRUE(SavedBytes() == first);
}

// The id counters of a stream are outside input: whatever they say, an instance or tile made after the load
// never takes the id of one the load brought back.
TEST_F(GameSave, NewInstancesAndTilesAfterALoadNeverTakeLoadedIds)
{
    const std::vector<uint8_t> good = SavedBytes();
    const size_t roomsAt = RoomsOffset();
    for (int32_t counter : {100000, 5, -1})
    {
        SCOPED_TRACE(counter);
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + roomsAt + 4, &counter, 4);
        std::memcpy(bytes.data() + roomsAt + 8, &counter, 4);
        QueueBytes(bytes);
        ASSERT_TRUE(LoadGame_Apply());
        const int32_t id = Instance_NewId();
        EXPECT_GT(id, 100004) << "the highest loaded instance id";
        EXPECT_GT(Room_NewTileId(), 10000005) << "the highest loaded tile id";
    }
    // An honest stream keeps its counters as saved.
    QueueBytes(good);
    ASSERT_TRUE(LoadGame_Apply());
    EXPECT_EQ(g_InstanceLastId, 100004);
    EXPECT_EQ(Room_LastTileId(), 10000005);
}

// Activation and deactivation take effect on the room's lists only when the frame applies its queues, so a save
// made in the same step holds instances whose flag and list disagree. The loaded game must treat them as the
// running game would after its queues: events reach exactly the active instances, and a later change still works.
TEST_F(GameSave, InstancesActivatedOrDeactivatedInTheStepOfTheSaveLoadAsTheQueueLeavesThem)
{
    CInstance* crate = g_InstanceIdMap.Find(100002);
    CInstance* sleeping = g_InstanceIdMap.Find(100003);
    crate->m_Deactivated = 1;
    g_ActivationQueue.Add(crate);
    sleeping->m_Deactivated = 0;
    g_ActivationQueue.Add(sleeping);
    const std::vector<uint8_t> bytes = SavedBytes();
    Run_ProcessQueues();
    const std::string running = DescribeGame();

    QueueBytes(bytes);
    ASSERT_TRUE(LoadGame_Apply());
    EXPECT_EQ(DescribeGame(), running);
    // The objects' lists are what the event stages walk.
    CObject* crates = FindObject(m_Crate);
    ASSERT_EQ(crates->m_Instances.m_Count, 1);
    EXPECT_EQ(crates->m_Instances.m_pFirst->m_pInstance->m_ID, 100003);

    // Swapped back again by the game, after the load.
    crate = g_InstanceIdMap.Find(100002);
    sleeping = g_InstanceIdMap.Find(100003);
    crate->m_Deactivated = 0;
    g_ActivationQueue.Add(crate);
    sleeping->m_Deactivated = 1;
    g_ActivationQueue.Add(sleeping);
    Run_ProcessQueues();
    ASSERT_EQ(crates->m_Instances.m_Count, 1);
    EXPECT_EQ(crates->m_Instances.m_pFirst->m_pInstance->m_ID, 100002);
    EXPECT_EQ(crate->m_pList, &Run_Room->m_Active);
    EXPECT_EQ(sleeping->m_pList, &Run_Room->m_Deactive);
}

// A room without a caption or creation code is saved with the text that stands for none and loads without
// them, where it came back with a caption and code of the byte 0x04; an empty caption stays empty.
TEST_F(GameSave, ARoomWithoutACaptionOrCodeLoadsWithoutThem)
{
    CRoom* kept = Run_RuntimeRooms[2];
    MemoryManager::Free(kept->m_pCaption);
    kept->m_pCaption = nullptr;
    Run_RuntimeRooms[1] = new CRoom();
    Run_RuntimeRooms[1]->m_pCaption = ZVStrDup("");
    Run_RuntimeRooms[1]->m_pCode = ZVStrDup("");
    QueueBytes(SavedBytes());
    ASSERT_TRUE(LoadGame_Apply());
    EXPECT_EQ(Run_RuntimeRooms[2]->m_pCaption, nullptr);
    EXPECT_EQ(Run_RuntimeRooms[2]->m_pCode, nullptr);
    ASSERT_NE(Run_RuntimeRooms[1]->m_pCaption, nullptr);
    EXPECT_STREQ(Run_RuntimeRooms[1]->m_pCaption, "");
    ASSERT_NE(Run_RuntimeRooms[1]->m_pCode, nullptr);
    EXPECT_STREQ(Run_RuntimeRooms[1]->m_pCode, "");
}

// A buffer that counts the bytes its reads hand out: texts by their length, numbers by their size.
class CountingBuffer final : public Buffer_Standard
{
public:
    using Buffer_Standard::Buffer_Standard;
    int32_t ReadItem(int32_t type, RValue* value) override
    {
        const int32_t answer = Buffer_Standard::ReadItem(type, value);
        if (answer == 0)
            m_BytesRead += value->Kind() == VALUE_STRING && RValueStringPtr(value) != nullptr
                               ? int64_t(std::strlen(RValueStringPtr(value)))
                               : int64_t(BufferItem_Size(type));
        return answer;
    }
    int64_t m_BytesRead = 0;
};

// A wrapping buffer reads on at its start, so a stream in one can read the same bytes again and again: here the
// second global's text runs from the end of the stream's head round the whole buffer to the zero in the format
// number, and the head then reads as the next eleven globals (reals that swallow its words, values of no content
// and a short text) up to that text again. Each of 1200 globals has its own allowance of the whole buffer, so the
// load read a hundred texts of 64 KiB from a buffer of 64 KiB. A snapshot is never written round a buffer's end:
// the load reads to the end and stops there. One that fits before the end loads from a wrapping buffer.
TEST_F(GameSave, AStreamThatRunsRoundAWrappingBufferIsReadNoFurtherThanItsEnd)
{
    constexpr int32_t kGlobalsRead = 1200;
    GlobalInstance_Free();
    GlobalInstance_Create(kGlobalsRead, kInstanceSlots);
    PlayOn();
    const std::string running = DescribeGame();

    constexpr int32_t kSize = 64 * 1024;
    auto* buffer = new CountingBuffer(kSize, BUFFER_WRAP, 4);
    const int32_t index = Buffer_Store(buffer);
    m_Buffers.push_back(index);
    std::memset(buffer->m_pData, 'a', kSize);
    const int32_t head[] = {SAVEGAME_FORMAT,
                            0, 0, -1, // game id, room, room request
                            5, 5, 5, 5, // transition, score, its flag, caption flag
                            0, 0, 0,   // the empty score caption, lives, their flag
                            0, 0, 0,   // the empty lives caption, health
                            5, 0, 0, 0, // health flag, the empty health caption, cursor, frame counter
                            0,          // automatic draw
                            kGlobalsRead,
                            VALUE_REAL, VALUE_STRING, 0, // the first global, a real
                            VALUE_STRING};                // the second, a text of the rest of the buffer
    std::memcpy(buffer->m_pData, head, sizeof(head));
    ASSERT_TRUE(LoadGame_QueueBuffer(index));
    Console([] { EXPECT_FALSE(LoadGame_Apply()); });
    EXPECT_LE(buffer->m_BytesRead, kSize) << "bytes read from a buffer of " << kSize;
    EXPECT_EQ(DescribeGame(), running);

    // A snapshot written to end at the buffer's end loads, and the buffer then reads on at its start.
    int64_t snapshot = 0;
    {
        Buffer_Standard trial(1024, BUFFER_GROW, 4);
        SaveGame_WriteSnapshot(&trial);
        snapshot = trial.m_Position;
    }
    buffer->Seek(0, int32_t(kSize - snapshot));
    ASSERT_TRUE(SaveGame_ToBuffer(index));
    // Sought to once round the buffer and on to the snapshot, which the buffer's reads take round into it.
    buffer->Seek(0, int32_t(2 * kSize - snapshot));
    g_Score = 999;
    ASSERT_TRUE(LoadGame_QueueBuffer(index));
    ASSERT_TRUE(LoadGame_Apply());
    EXPECT_EQ(DescribeGame(), running);
    EXPECT_EQ(buffer->m_Position, 0);
}

// A wrapping buffer that has been read round lays its alignment grid from where the turn ended: the room the
// snapshot takes is measured on that grid. Here the snapshot is written from the second byte of buffers a few
// bytes larger than it, whose grids have moved on by those bytes: the first item goes on at the next place of
// the grid, and the snapshot fits when that place leaves it room. It was measured on an unmoved grid, three
// bytes of padding, and refused by buffers that held it.
TEST_F(GameSave, ASnapshotInAWrappingBufferIsMeasuredOnItsOwnAlignmentGrid)
{
    const std::string saved = DescribeGame();
    int32_t size = 0;
    {
        Buffer_Standard trial(1024, BUFFER_GROW, 4);
        SaveGame_WriteSnapshot(&trial);
        size = trial.m_Position;
    }
    ASSERT_EQ(size % 4, 0);
    // The bytes beyond the snapshot, and the padding before its first item at byte 1 (the grid's next place).
    const struct
    {
        int32_t extra;
        int32_t padding;
    } cases[] = {{1, 2}, {2, 1}, {3, 0}, {4, 3}, {5, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.extra << " bytes more than the snapshot");
        const int32_t index = Buffer_Create(size + c.extra, BUFFER_WRAP, 4);
        m_Buffers.push_back(index);
        IBuffer* buffer = Buffer_GetFromIndex(index);
        buffer->Seek(1, buffer->m_Size + 1);
        ASSERT_EQ(buffer->m_Position, 1);
        std::memset(buffer->m_pData, 0xAB, size_t(buffer->m_Size));
        const bool fits = 1 + c.padding + size <= buffer->m_Size;
        bool written = false;
        Console([&] { written = SaveGame_ToBuffer(index); });
        EXPECT_EQ(written, fits);
        EXPECT_EQ(buffer->m_pData[0], 0xAB) << "the snapshot ran round over its own start";
        if (!written) continue;
        // Back to the start of the snapshot on the same grid.
        buffer->Seek(0, 1);
        buffer->Seek(1, buffer->m_Size);
        PlayOn();
        ASSERT_TRUE(LoadGame_QueueBuffer(index));
        Console([] { EXPECT_TRUE(LoadGame_Apply()); });
        EXPECT_EQ(DescribeGame(), saved);
    }
}

// The names of the compiled code's variables, one for each slot, as a run meets them first; then the id of a name
// that only a by-name access gives, past the slots.
int32_t NamePastTheSlots(const char* name)
{
    for (int32_t i = 0; i < std::max(kGlobals, kInstanceSlots); ++i)
        UserVariable_FindOrAdd(("compiled_" + std::to_string(i)).c_str());
    return UserVariable_FindOrAdd(name);
}

// A global set by a name no compiled code uses has an id past the global slots and lives in the global
// instance's map: the save holds it by name, so that a load brings back its value of the save, in this run and
// in a later one where the name has no id yet or another one, and a named global made after the save goes.
TEST_F(GameSave, GlobalsSetByANameNoCodeUsesComeBackWithTheirValueOfTheSave)
{
    for (const bool laterRun : {false, true})
    {
        SCOPED_TRACE(laterRun ? "loaded in a later run" : "loaded in the same run");
        const int32_t kept = NamePastTheSlots(laterRun ? "kept_by_name" : "kept_here");
        ASSERT_GE(kept - VARIABLE_USER_BASE, GlobalInstance->m_SlotCount);
        RValue five = Real(5);
        Global_SetValue(kept, ARRAY_INDEX_NONE, &five);
        const std::vector<uint8_t> saved = SavedBytes();
        RValue six = Real(6);
        Global_SetValue(kept, ARRAY_INDEX_NONE, &six);
        const int32_t later = UserVariable_FindOrAdd(laterRun ? "made_later" : "made_here_later");
        Global_SetValue(later, ARRAY_INDEX_NONE, &six);
        int32_t id = kept;
        if (laterRun)
        {
            // A later run meets other names first: the saved one takes another id there.
            VariableMap_Clear(GlobalInstance->m_pVariables);
            Variable_FreeNames();
            NamePastTheSlots("met_first");
        }
        QueueBytes(saved);
        ASSERT_TRUE(LoadGame_Apply());
        if (laterRun)
        {
            id = UserVariable_Find("kept_by_name");
            ASSERT_GE(id, 0) << "the load gives the saved name an id";
            EXPECT_NE(id, kept);
        }
        RValue value = Real(0);
        ASSERT_TRUE(Global_GetValue(id, ARRAY_INDEX_NONE, &value));
        EXPECT_EQ(value.Kind(), VALUE_REAL);
        EXPECT_EQ(value.val, 5.0);
        if (!laterRun)
        {
            EXPECT_EQ(VariableMap_FindById(GlobalInstance->m_pVariables, later), nullptr);
        }
        EXPECT_TRUE(SavedBytes() == saved) << "saved again, the stream is the one loaded";
        VariableMap_Clear(GlobalInstance->m_pVariables);
    }
}

// An instance variable set by a name no compiled code uses lives in the instance's map and is saved by name: a
// later run, which has not met the name, brings it back too.
TEST_F(GameSave, InstanceVariablesSetByANameNoCodeUsesComeBackInALaterRun)
{
    const int32_t id = NamePastTheSlots("coins_by_name");
    ASSERT_GE(id - VARIABLE_USER_BASE, g_InstanceIdMap.Find(100001)->m_SlotCount);
    RValue nine = Real(9);
    Variable_SetValue(g_InstanceIdMap.Find(100001), id, ARRAY_INDEX_NONE, &nine);
    const std::vector<uint8_t> saved = SavedBytes();
    Variable_FreeNames();
    NamePastTheSlots("met_first");
    QueueBytes(saved);
    ASSERT_TRUE(LoadGame_Apply());
    const int32_t now = UserVariable_Find("coins_by_name");
    ASSERT_GE(now, 0);
    RValue value = Real(0);
    ASSERT_TRUE(Variable_GetValue(g_InstanceIdMap.Find(100001), now, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(value.val, 9.0);
}

// A named pipe, a folder or a link leading out of the save area planted under a save's name: game_load queues
// nothing and says the file is not there, without waiting on the pipe or reading through the link, and game_save
// puts a file of its own in the entry's place, leaving what the link leads to as it was.
TEST_F(GameSave, APipeAFolderOrALinkOutUnderASavesNameIsNeitherReadNorWrittenThrough)
{
    UseTempSaveFolder();
    const std::string outside = m_Folder + "_outside.sav";
    {
        FILE* file = std::fopen(outside.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a save", file);
        std::fclose(file);
    }
    struct Case
    {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a link out of the area",
         [&outside](const std::string& path) { std::filesystem::create_symlink(outside, path); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = m_Folder + "/planted.sav";
        c.plant(path);
        const std::string console = Console([] { LoadGame_FromFile("planted.sav"); });
        EXPECT_NE(console.find("Game load failed"), std::string::npos) << console;
        EXPECT_FALSE(LoadGame_Apply()) << "nothing was queued";
        std::filesystem::remove_all(path);
        c.plant(path);
        Console([] { SaveGame_ToFile("planted.sav"); });
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path)))
        {
            LoadGame_FromFile("planted.sav");
            EXPECT_TRUE(LoadGame_Apply()) << "the save written in the entry's place loads";
        }
        std::filesystem::remove_all(path);
    }
    std::ifstream kept(outside);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "not a save");
    std::filesystem::remove(outside);
}

// A stream may hold a named global twice: it is one variable, which the later entry holds, and the map holds one
// node for it.
TEST_F(GameSave, ANamedGlobalTheStreamHoldsTwiceIsOneVariableOfTheLaterValue)
{
    const int32_t id = NamePastTheSlots("twice");
    std::vector<uint8_t> bytes = SavedBytes();
    IBuffer block(64, BUFFER_GROW, 1);
    RValue word = Real(SAVEGAME_NAMED_GLOBALS_MARKER);
    block.Write(BUFFER_S32, &word);
    word = Real(2);
    block.Write(BUFFER_S32, &word);
    for (const double value : {5.0, 7.0})
    {
        block.WriteString("twice");
        const RValue saved = Real(value);
        RValue_Serialise(&saved, &block);
    }
    bytes.insert(bytes.end(), block.m_pData, block.m_pData + block.m_Position);
    QueueBytes(bytes);
    ASSERT_TRUE(LoadGame_Apply());
    RValue value = Real(0);
    ASSERT_TRUE(Global_GetValue(id, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(value.val, 7.0);
    EXPECT_EQ(GlobalInstance->m_pVariables->m_Count, 1);
    VariableMap_Clear(GlobalInstance->m_pVariables);
}
