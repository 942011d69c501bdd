// The frame's pass over the asynchronous request list: which records it finishes, in what order, what it
// leaves on the list, and the maps and cleanups it owes.
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> s_Log;
std::vector<int32_t> s_Maps;

struct Step
{
    const char* name;
    int32_t event; // what the completion returns
    bool makeMap;
    bool addAtHead; // the completion starts another request, as a dialog shows the next one
};

int32_t Complete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad)
{
    const auto* step = static_cast<const Step*>(userData);
    EXPECT_EQ(*asyncLoad, -1) << step->name << ": the async map starts empty";
    s_Log.push_back(std::string("complete ") + step->name);
    if (step->makeMap)
    {
        *asyncLoad = CreateDsMapFromPairs(1, "id", double(request->m_ID), nullptr);
        s_Maps.push_back(*asyncLoad);
    }
    if (step->addAtHead)
    {
        static const Step later{"later", 63, false, false};
        auto* next = new HTTP_REQ_CONTEXT(nullptr, 0, Complete, nullptr, const_cast<Step*>(&later), false);
        next->m_Status = ASYNC_STATUS_FINISHED;
    }
    return step->event;
}

void Cleanup(HTTP_REQ_CONTEXT* request)
{
    s_Log.push_back(std::string("cleanup ") + static_cast<const Step*>(request->m_pContext)->name);
}

class AsyncDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Async_ClearAll();
        s_Log.clear();
        s_Maps.clear();
    }
    void TearDown() override { Async_ClearAll(); }
    static HTTP_REQ_CONTEXT* Add(const Step& step, int32_t status, bool active = true)
    {
        auto* r = new HTTP_REQ_CONTEXT(nullptr, 0, Complete, Cleanup, const_cast<Step*>(&step), true);
        r->m_Status = status;
        r->m_Active = active;
        return r;
    }
    static std::vector<int32_t> ListIds()
    {
        std::vector<int32_t> ids;
        for (HTTP_REQ_CONTEXT* r = g_pHttpRequests; r != nullptr; r = r->m_pNext)
            ids.push_back(r->m_ID);
        return ids;
    }
};
} // namespace

TEST_F(AsyncDispatch, FinishedRecordsCompleteInListOrderAndTheRestStay)
{
    static const Step first{"first", 72, true, false}, running{"running", 62, false, false},
        receiving{"receiving", 62, false, false}, asleep{"asleep", 62, false, false},
        quiet{"quiet", 12, true, false}, starter{"starter", 63, false, true}, waiting{"waiting", 62, false, false};
    Add(first, ASYNC_STATUS_FINISHED);
    HTTP_REQ_CONTEXT* r1 = Add(running, ASYNC_STATUS_STARTED);
    HTTP_REQ_CONTEXT* r2 = Add(receiving, ASYNC_STATUS_RECEIVING);
    HTTP_REQ_CONTEXT* r3 = Add(asleep, ASYNC_STATUS_FINISHED, false);
    Add(quiet, ASYNC_STATUS_FINISHED);
    Add(starter, ASYNC_STATUS_FINISHED);
    HTTP_REQ_CONTEXT* r4 = Add(waiting, ASYNC_STATUS_WAIT_GET);
    const int32_t ids[] = {r1->m_ID, r2->m_ID, r3->m_ID, r4->m_ID};

    Event_DispatchAsync();

    const std::vector<std::string> expected = {
        "complete first",   "cleanup first",   "complete quiet", "cleanup quiet",
        "complete starter", "cleanup starter", "complete later", // added at the head, seen in the same pass
    };
    EXPECT_EQ(s_Log, expected);
    EXPECT_EQ(ListIds(), std::vector<int32_t>(std::begin(ids), std::end(ids)))
        << "running, receiving, inactive and waiting records stay, in order";
    EXPECT_EQ(g_AsyncLoad, -1);
    // Every map made for an event, fired or not (an event number below 60), is destroyed after it.
    ASSERT_EQ(s_Maps.size(), 2u);
    for (int32_t map : s_Maps)
        EXPECT_EQ(DsMap_FromIndex(map), nullptr) << map;
}

TEST_F(AsyncDispatch, IdsAreSharedByEveryKindOfRequest)
{
    static const Step a{"a", 63, false, false};
    const int32_t next = AsyncRequestNextId;
    HTTP_REQ_CONTEXT* dialog = Add(a, ASYNC_STATUS_STARTED);
    Async_PostMapEvent(-1, 75);
    HTTP_REQ_CONTEXT* http = Add(a, ASYNC_STATUS_STARTED);
    EXPECT_EQ(dialog->m_ID, next);
    EXPECT_EQ(http->m_ID, next + 2);
    EXPECT_EQ(AsyncRequestNextId, next + 3);
}

// A played-back run whose recording hands over results that no request of this run will bring (the run has
// left its recording) says so once and goes on at once, frame after frame, instead of waiting for them.
TEST_F(AsyncDispatch, PlaybackDoesNotWaitForRecordedResultsThatCannotCome)
{
    const std::string path = testing::TempDir() + "skarnhold_async_" + std::to_string(getpid()) + ".rec";
    std::ofstream(path + ".sync") << "skarnhold-sync 1\n0 async 900001\n1 async 900002\n2 async 900003\n";
    Replay_Open(path.c_str(), true);
    ASSERT_TRUE(Replay_Playing());
    testing::internal::CaptureStdout();
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        Replay_BeginFrame();
        Event_DispatchAsync();
    }
    const std::string console = testing::internal::GetCapturedStdout();
    Replay_Close();
    std::filesystem::remove(path + ".sync");
    EXPECT_EQ(console, "Playback: frame 0 hands over 1 asynchronous result(s) that this run never asked for: the "
                       "run goes on without them and waits for no result that does not come\n");
}

// A posted result waits for the frame's pass with its map in the table. A game that destroys that map (a stale
// id destroyed twice) and makes another, which takes the id, keeps its own map: the event gets no map and the
// game's map is not destroyed after it.
TEST_F(AsyncDispatch, APostedMapTheGameDestroyedLeavesTheMapThatTookItsId)
{
    const int32_t posted = CreateDsMapFromPairs(1, "event_type", 0.0, "posted");
    Async_PostMapEvent(posted, 75);
    DsMap_Destroy(posted);
    const int32_t own = CreateDsMapFromPairs(1, "score", 12.0, nullptr);
    ASSERT_EQ(own, posted) << "the game's map takes the freed id";
    HTTP_REQ_CONTEXT* request = g_pHttpRequests;
    ASSERT_NE(request, nullptr);
    int32_t handed = -1;
    EXPECT_EQ(request->m_pResult(request, request->m_pContext, &handed), 75);
    EXPECT_EQ(handed, -1) << "the map that was posted is gone";

    Async_ClearAll();
    Async_PostMapEvent(own, 75);
    DsMap_Destroy(own);
    const int32_t again = CreateDsMapFromPairs(1, "score", 12.0, nullptr);
    Event_DispatchAsync();
    CDS_Map* left = DsMap_FromIndex(again);
    ASSERT_NE(left, nullptr) << "the game's map outlives the event";
    ASSERT_NE(left->FindCString("score"), nullptr);
    EXPECT_EQ(left->FindCString("score")->val, 12.0);
    DsMap_Destroy(again);
}

// A posted map owns the structures nested in it (a workshop query's list of items, each item a map). A game that
// destroys one of them before the event (a stale id destroyed twice) and makes its own, which takes the id, keeps
// its own: the posted map, destroyed after the event, takes only what it was given.
TEST_F(AsyncDispatch, AStructureNestedInAPostedMapThatTheGameReplacedStaysTheGames)
{
    const int32_t posted = CreateDsMapFromPairs(1, "event_type", 0.0, "ugc_query");
    const int32_t items = DsList_Create();
    const int32_t item = DsMap_Create();
    DsList_AddMap(items, item);
    DsMap_AddList(posted, "results_list", items);
    const int32_t kept = DsList_Create();
    DsMap_AddList(posted, "kept", kept);
    Async_PostMapEvent(posted, 69);

    DsList_DestroyChild(items);
    ASSERT_EQ(DsMap_FromIndex(item), nullptr) << "the item went with its list";
    const int32_t ownList = DsList_Create();
    const int32_t ownMap = DsMap_Create();
    ASSERT_EQ(ownList, items) << "the game's list takes the freed id";
    ASSERT_EQ(ownMap, item) << "the game's map takes the freed id";
    DsList_AddInt64(ownList, 5);

    Event_DispatchAsync();
    EXPECT_EQ(DsMap_FromIndex(posted), nullptr) << "the posted map goes after its event";
    EXPECT_EQ(DsList_FromIndex(kept), nullptr) << "with the list it was given and the game left alone";
    ASSERT_NE(DsList_FromIndex(ownList), nullptr) << "the game's list outlives the event";
    EXPECT_EQ(DsList_FromIndex(ownList)->Size(), 1);
    EXPECT_NE(DsMap_FromIndex(ownMap), nullptr) << "the game's map outlives the event";
    DsList_DestroyChild(ownList);
    DsMap_Destroy(ownMap);
}
