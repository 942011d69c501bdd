// The service registry's table, the achievement cache in the save area, the cloud results, and the fixed
// answers of the services this platform lacks.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/Zuvo_Achievements.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Base/RunConfig.h"
#include "Files/Runtime/CommandLine.h"
#include "Files/Runtime/GameChange.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Files/Support/DS_Map.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using testing::HasSubstr;

namespace
{
// A function-local static initialised by a lambda does the registration on the first call and
// skips it on later ones, so every test can ask for it and the positions looked up in the table
// stay put for the whole process.
void RegisterServicesOnce()
{
    static const bool done = [] {
        Services_RegisterFunctions();
        return true;
    }();
    (void)done;
}

// Walks the table from the front and answers the first exact match, so of two entries with one
// name the lower index is found. An unknown name gives -1, which must be checked before it is used
// as an index.
int32_t TableIndex(const char* name)
{
    for (int32_t i = 0; i < g_FunctionCount; ++i)
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0) return i;
    return -1;
}

// What one built-in call left behind: the value it returned, the error it raised as text (empty
// for none), and what it printed to stdout.
struct Outcome
{
    Fixture::CallResult result;
    std::string error;
    std::string console;
};

// Runs a built-in by name with both output streams captured. Registration comes before the
// capture, so anything it prints stays out of console, and the last error is cleared so that one
// from an earlier call is not taken for this one's. A caller must have no capture of its own open,
// since googletest allows one per stream at a time.
Outcome Invoke(const char* name, std::vector<RValue> args)
{
    RegisterServicesOnce();
    Fixture::ClearLastError();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome outcome{Fixture::CallBuiltin(name, std::move(args)), "", ""};
    // The stderr text is fetched only to end its capture; it is dropped, and the error is read
    // from the fixture instead.
    testing::internal::GetCapturedStderr();
    outcome.console = testing::internal::GetCapturedStdout();
    outcome.error = Fixture::LastError();
    return outcome;
}

// Four bytes, lowest first, whatever the byte order of the machine: 0x40490FDB becomes DB 0F 49
// 40. The top byte needs no mask because v is unsigned and the shift leaves just eight bits. The
// braces build the string from single chars, so zero bytes are kept.
std::string Le32(uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// Builds one cache record: kind, name, a zero byte, value. Its size is 9 bytes plus the name, so
// "a" takes 10. The zero byte is added as a counted string because appending the literal "\0"
// would add nothing.
std::string Record(uint32_t kind, const std::string& name, uint32_t value)
{
    return Le32(kind) + name + std::string(1, '\0') + Le32(value);
}

std::string MapText(int32_t map, const char* key)
{
    RValue k;
    ZVCreateString(&k, key);
    const DsMapEntry* entry = DsMap_FromIndex(map)->Find(&k);
    RValueRelease(&k);
    if (entry == nullptr) return "<none>";
    if (entry->m_Value.Kind() == VALUE_REAL) return "real " + std::to_string(int(entry->m_Value.val));
    const char* text = RValueStringPtr(&entry->m_Value);
    return text != nullptr ? text : "";
}
} // namespace

TEST(ServiceRegistry, NamesInTheirGroupsOrderWithFlags)
{
    Fixture::CSaveArea area;
    RegisterServicesOnce();
    // Positions are counted from this entry and not from 0, so functions registered ahead of the
    // services do not disturb the test.
    const int32_t first = TableIndex("Zuvo_AddVirtualKey");
    ASSERT_GE(first, 0);
    // Offset 340 is the last service entry, which makes the block 341 entries long; adding or
    // removing a service changes this number and the loop bound further down.
    EXPECT_STREQ(g_pFunctions[first + 340].m_Name, "psn_np_status");
    // Group boundaries, in the order the registry lists them.
    const std::vector<std::pair<const char*, const char*>> neighbours = {
        {"virtual_key_hide", "Zuvo_LoginAchievements"},
        {"achievement_show_challenge_notifications", "cloud_file_save"},
        {"cloud_synchronise", "Zuvo_OpenURL"},
        {"url_get_domain", "Zuvo_EnableAds"},
        {"shop_leave_rating", "Zuvo_GetTimer"},
        {"device_mouse_y_to_gui", "Zuvo_SelectPicture"},
        {"openfeint_send_result", "Zuvo_MouseCheckButton"},
        {"device_is_keypad_open", "facebook_init"},
        {"facebook_request_publish_permissions", "Zuvo_OSPauseEvent"},
        {"os_lock_orientation", "analytics_event"},
        {"analytics_event_ext", "winphone_tile_title"},
        {"winphone_tile_small_background_image", "mossgateLogin"},
        {"immersion_stop", "vtl_release_mode"},
        {"zvw_player_launch_args", "extension_stubfunc_real"},
        {"extension_stubfunc_string", "ps4_share_screenshot_enable"},
    };
    // Each pair holds the last name of one group and the first name of the next, which must sit in
    // adjacent entries. Asking for an index of at least first also rules out -1 before the index
    // is used.
    for (const auto& [before, after] : neighbours)
    {
        const int32_t at = TableIndex(before);
        ASSERT_GE(at, first) << before;
        EXPECT_STREQ(g_pFunctions[at + 1].m_Name, after) << "after " << before;
    }
    int32_t flagged = 0;
    for (int32_t i = first; i < first + 341; ++i)
        flagged += g_pFunctions[i].m_Flag != 0 ? 1 : 0;
    // The sum is 144 of the 341 entries, so 197 must have no flag. One flag set or lost anywhere
    // in the block changes the total, and the two lines below pin down one entry of each sort.
    EXPECT_EQ(flagged, 3 + 4 + 137);
    EXPECT_NE(g_pFunctions[TableIndex("application_surface_is_enabled")].m_Flag, 0);
    EXPECT_EQ(g_pFunctions[TableIndex("application_get_position")].m_Flag, 0);

    // The first of the two device-to-GUI entries is the one found by name.
    const int32_t toGui = TableIndex("device_mouse_x_to_gui");
    EXPECT_EQ(g_pFunctions[toGui].m_ArgumentCount, 0);
    // A lookup by name stops at the first entry, so the second is reached by counting five back
    // from a name that occurs after it. An entry inserted between the two would shift this offset.
    const int32_t secondToGui = TableIndex("device_is_keypad_open") - 5;
    EXPECT_STREQ(g_pFunctions[secondToGui].m_Name, "device_mouse_x_to_gui");
    EXPECT_EQ(g_pFunctions[secondToGui].m_ArgumentCount, 1);
    // Both entries lead to the same handler and differ in the argument count they declare, 0 for
    // the first and 1 for the second.
    EXPECT_EQ(g_pFunctions[secondToGui].m_pFunction, g_pFunctions[toGui].m_pFunction);
}

TEST(AchievementCache, RecordsRoundTripThroughTheSaveArea)
{
    Fixture::CSaveArea area;
    const std::string bytes = Record(1, "a", 7) + Record(2, "bc", 0x40490FDB);
    // Record "a" is 4 + 1 + 1 + 4 = 10 bytes and record "bc" is 11, so the helper's layout is
    // checked before the loader is judged by it.
    ASSERT_EQ(bytes.size(), 21u);
    Fixture::CSaveArea::Write(area.save + ACHIEVEMENT_CACHE_FILE, bytes);
    Achievement_Init();
    Achievement_LoadCache();
    const std::vector<AchievementQueued> posts = Achievement_Snapshot();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].kind, 1u);
    EXPECT_EQ(posts[0].name, "a");
    EXPECT_EQ(posts[1].name, "bc");
    EXPECT_EQ(posts[1].value, 0x40490FDBu);
    // With the file deleted after loading, the equal bytes read further down can only have been
    // written from the queue at shut-down.
    std::remove((area.save + ACHIEVEMENT_CACHE_FILE).c_str());
    Services_Shutdown();
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + ACHIEVEMENT_CACHE_FILE), bytes);
    // The queue outlives a test, so it is reset here; otherwise these two posts would still be
    // held when the next test starts.
    Achievement_Init();
}

TEST(AchievementCache, NoFileLeavesTheQueueEmptyAndWritesNothing)
{
    Fixture::CSaveArea area;
    Achievement_Init();
    Achievement_LoadCache();
    EXPECT_TRUE(Achievement_Snapshot().empty());
    Services_Shutdown();
    // The fixture answers "<missing>" for a file that does not exist, which differs from the empty
    // string of an existing empty file. Here shut-down must not create the file at all.
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + ACHIEVEMENT_CACHE_FILE), "<missing>");
}

TEST(AchievementCache, ARecordPassingTheEndStopsTheWalk)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        size_t kept;
    };
    // The first two cases begin with one whole record, which must survive the damaged one behind
    // it. In the second, "x\0\1\2" is given its length of 4 because a plain literal would end at
    // the zero; it supplies the name, its terminator and two of the four value bytes. The third
    // has two of the four kind bytes and so no record at all.
    const Case cases[] = {
        {"name without its zero byte", Record(1, "ok", 1) + Le32(1) + "abc", 1},
        {"value cut short", Record(1, "ok", 1) + Le32(3) + std::string("x\0\1\2", 4), 1},
        {"kind cut short", std::string("\1\0", 2), 0},
    };
    for (const Case& c : cases)
    {
        Fixture::CSaveArea area;
        Fixture::CSaveArea::Write(area.save + ACHIEVEMENT_CACHE_FILE, c.bytes);
        Achievement_Init();
        // The capture only keeps what loading prints out of the test log; the text is not checked.
        testing::internal::CaptureStdout();
        Achievement_LoadCache();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Achievement_Snapshot().size(), c.kept) << c.what;
        // The file is rewritten with what was kept, an empty file when nothing was.
        Services_Shutdown();
        // For a kept count of 1 the file must hold exactly the intact record, with the damaged
        // tail gone. For 0 the file still exists but is empty.
        EXPECT_EQ(Fixture::CSaveArea::Read(area.save + ACHIEVEMENT_CACHE_FILE),
                  c.kept == 1 ? Record(1, "ok", 1) : std::string())
            << c.what;
        Achievement_Init();
    }
}

// A game change whose next game never registers its built-ins (its file is missing) still ends with a
// shut-down, in the next game's save area: that game's cache stays as it was, whether the first game's
// queue held posts or none.
TEST(AchievementCache, AShutDownWithoutARegistrationLeavesTheNextSaveAreaAlone)
{
    // Each pass plays a first game, a game change without registration and then two normal runs.
    // The pass with no posts matters because an empty queue written into the wrong folder would
    // wipe the next game's cache just as surely as a full one would overwrite it.
    for (const bool firstHeldPosts : {true, false})
    {
        Fixture::CSaveArea area;
        if (firstHeldPosts) Fixture::CSaveArea::Write(area.save + ACHIEVEMENT_CACHE_FILE, Record(1, "first", 1));
        Achievement_Init();
        Achievement_LoadCache();
        Services_Shutdown();
        EXPECT_EQ(Fixture::CSaveArea::Read(area.save + ACHIEVEMENT_CACHE_FILE),
                  firstHeldPosts ? Record(1, "first", 1) : "<missing>");

        const std::string next = area.root + "/save2/";
        const std::string nextCache = Record(2, "next game", 9);
        Fixture::CSaveArea::Write(next + ACHIEVEMENT_CACHE_FILE, nextCache);
        // The save directory changes with no Achievement_Init or Achievement_LoadCache after it,
        // so the shut-down on the next line runs with the new folder but nothing loaded from it.
        Run_SetSaveDirectory(next.c_str());
        Services_Shutdown();
        EXPECT_EQ(Fixture::CSaveArea::Read(next + ACHIEVEMENT_CACHE_FILE), nextCache) << firstHeldPosts;

        // The next run that does register reads its own posts, and the first game's come back in its own.
        Achievement_Init();
        Achievement_LoadCache();
        ASSERT_EQ(Achievement_Snapshot().size(), 1u);
        EXPECT_EQ(Achievement_Snapshot()[0].name, "next game");
        // This shut-down belongs to the second save area and has to come before the directory is
        // switched back, or its post would be saved among the first game's.
        Services_Shutdown();
        Run_SetSaveDirectory(area.save.c_str());
        Achievement_Init();
        Achievement_LoadCache();
        EXPECT_EQ(Achievement_Snapshot().size(), firstHeldPosts ? 1u : 0u);
        Achievement_Init();
    }
}

// A file with more posts than the queue holds (the runner never writes one) keeps the first ones and says
// that the rest is dropped, where it went on reading every record of a file of any size first.
TEST(AchievementCache, AFileBeyondTheQueuesRoomKeepsItsFirstPostsWithALine)
{
    Fixture::CSaveArea area;
    std::string bytes;
    // Writes four posts more than the limit while the queue takes one more than it. With the 2049
    // in the expected message that means a limit of 2048: 2052 records in the file, p0 to p2048
    // kept and the last three left out.
    for (int i = 0; i < ACHIEVEMENT_QUEUE_LIMIT + 4; ++i)
        bytes += Record(1, "p" + std::to_string(i), uint32_t(i));
    Fixture::CSaveArea::Write(area.save + ACHIEVEMENT_CACHE_FILE, bytes);
    Achievement_Init();
    testing::internal::CaptureStdout();
    Achievement_LoadCache();
    const std::string console = testing::internal::GetCapturedStdout();
    const std::vector<AchievementQueued> posts = Achievement_Snapshot();
    ASSERT_EQ(posts.size(), size_t(ACHIEVEMENT_QUEUE_LIMIT + 1));
    EXPECT_EQ(posts.back().name, "p" + std::to_string(ACHIEVEMENT_QUEUE_LIMIT));
    // The count is spelled out in the text, so this line has to change along with
    // ACHIEVEMENT_QUEUE_LIMIT.
    EXPECT_THAT(console, HasSubstr("Achievement cache: more than 2049 posts; the rest is dropped\n"));
    Achievement_Init();
}

// A folder planted where the cache goes cannot take the posts: the console says so at each save, and the
// queue keeps them for a later save.
TEST(AchievementCache, ASaveThatCannotBeWrittenSaysSo)
{
    Fixture::CSaveArea area;
    // A directory with the cache's own name makes opening it for writing fail without any change
    // to permissions.
    std::filesystem::create_directories(area.save + ACHIEVEMENT_CACHE_FILE);
    Achievement_Init();
    testing::internal::CaptureStdout();
    // Adding a post saves the queue at once, so the failure is reported during this call and not
    // only at shut-down.
    Achievement_Enqueue(1, "kept", 3);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_THAT(console, HasSubstr("Achievement cache not saved: playerachievementcache.dat could not be written"));
    EXPECT_EQ(Achievement_Snapshot().size(), 1u);
    // With the empty folder out of the way the next save can succeed, and shut-down must write the
    // post that was held in memory since the failed one.
    std::filesystem::remove(area.save + ACHIEVEMENT_CACHE_FILE);
    Services_Shutdown();
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + ACHIEVEMENT_CACHE_FILE), Record(1, "kept", 3));
    Achievement_Init();
}

// A cache file that cannot be read (one past the size any file is read whole at, or a link planted to a file
// outside) is left as it is: the run says it was not read and writes nothing over it at shut-down, where
// shut-down emptied the large one.
TEST(AchievementCache, AnUnreadableFileIsReportedAndKeptAsItWas)
{
    for (const bool planted : {false, true})
    {
        Fixture::CSaveArea area;
        const std::string path = area.save + ACHIEVEMENT_CACHE_FILE;
        const std::string target = area.outside + "cache.dat";
        uintmax_t size = 0;
        if (planted)
        {
            Fixture::CSaveArea::Write(target, Record(1, "outside", 1));
            // The first argument is what the link points to and the second is the link itself, so
            // the cache's name in the save area leads to the file outside.
            std::filesystem::create_symlink(target, path);
        }
        else
        {
            Fixture::CSaveArea::Write(path, Record(1, "held", 1));
            // The record is 13 bytes, so the file becomes 2147483647 + 13 = 2147483660 bytes long,
            // more than a signed 32-bit size can express. The resize fills the rest with zero
            // bytes.
            size = std::filesystem::file_size(path) + uintmax_t(INT32_MAX);
            std::filesystem::resize_file(path, size);
        }
        Achievement_Init();
        testing::internal::CaptureStdout();
        Achievement_LoadCache();
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Achievement_Snapshot().empty()) << planted;
        EXPECT_THAT(console, HasSubstr("Achievement cache: playerachievementcache.dat could not be read")) << planted;
        Services_Shutdown();
        if (planted)
        {
            // Checks the link as well as its target: a save that replaced the link with an
            // ordinary file would leave the outside file unchanged and be noticed only here.
            EXPECT_TRUE(std::filesystem::is_symlink(path));
            EXPECT_EQ(Fixture::CSaveArea::Read(target), Record(1, "outside", 1));
        }
        else
        {
            // The size alone is compared, which spares reading two gigabytes back; a rewrite from
            // the empty queue would have shortened the file.
            EXPECT_EQ(std::filesystem::file_size(path), size);
        }
        Achievement_Init();
    }
}

// The last post sent empties the queue; a file that could not be cleared then is cleared by a later save,
// so the sent post is not sent again by the next run.
TEST(AchievementCache, AnEmptiedQueueThatCouldNotClearItsFileClearsItAtShutDown)
{
    Fixture::CSaveArea area;
    const std::string path = area.save + ACHIEVEMENT_CACHE_FILE;
    Fixture::CSaveArea::Write(path, Record(1, "sent", 1));
    Achievement_Init();
    Achievement_LoadCache();
    // Takes away the right to write but keeps the right to read, so saving fails while the test
    // can still look at the contents.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Achievement_SetEnabled(true);
    // A post takes three steps to leave: this call sends the one at the head, the result is then
    // reported, and the next call acts on that result, removes the post and tries to save the now
    // empty queue.
    Achievement_ProcessQueue();
    Achievement_OnPostResult(true);
    Achievement_ProcessQueue();
    Achievement_SetEnabled(false);
    EXPECT_TRUE(Achievement_Snapshot().empty());
    EXPECT_EQ(Fixture::CSaveArea::Read(path), Record(1, "sent", 1)) << "the file refused the write";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Services_Shutdown();
    // An empty string means the file is there with nothing in it. Had shut-down skipped the save
    // because the queue was empty, the sent post would still be in the file and be loaded again.
    EXPECT_EQ(Fixture::CSaveArea::Read(path), "");
    Achievement_Init();
}

TEST(AchievementCache, QueueHoldsAtMostOneOverItsLimit)
{
    Fixture::CSaveArea area;
    Achievement_Init();
    // Offers ten posts more than the limit; one of those ten still fits and nine do not, the same
    // room that loading from a file has.
    for (int i = 0; i < ACHIEVEMENT_QUEUE_LIMIT + 10; ++i)
        Achievement_Enqueue(1, "x", uint32_t(i));
    EXPECT_EQ(Achievement_Snapshot().size(), size_t(ACHIEVEMENT_QUEUE_LIMIT + 1));
    Achievement_Init();
}

TEST(GenericAchievements, ArgumentChecksAndAnswers)
{
    Fixture::CSaveArea area;
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* error; // "" for none
        double real;
    };
    std::vector<Case> cases;
    cases.push_back({"achievement_available", {}, "", 0});
    // The number in first place is what is refused here, since a number as the second argument
    // passes two cases further on.
    cases.push_back({"achievement_post", {Fixture::Arg(1), Fixture::Arg(2)}, "Illegal argument type", 0});
    cases.push_back(
        {"achievement_post", {Fixture::Arg("a"), Fixture::Arg(2), Fixture::Arg(3)}, "Illegal argument count", 0});
    cases.push_back({"achievement_post", {Fixture::Arg("a"), Fixture::Arg(50)}, "", 0});
    cases.push_back({"Zuvo_PostScore", {Fixture::Arg("board"), Fixture::Arg("x")}, "Illegal argument type", 0});
    cases.push_back({"achievement_login", {Fixture::Arg(1)}, "Illegal argument count", 0});
    cases.push_back({"achievement_show", {Fixture::Arg(1), Fixture::Arg("a")}, "", 0});
    cases.push_back({"cloud_string_save", {Fixture::Arg(1), Fixture::Arg(2)}, "Illegal argument type", 0});
    cases.push_back({"cloud_file_save", {Fixture::Arg("a")}, "Illegal argument count", 0});
    for (Case& c : cases)
    {
        // The arguments are moved out of the case, so each case can be run once.
        const Outcome outcome = Invoke(c.name, std::move(c.args));
        // No error has to be compared exactly: every string contains the empty one, so
        // HasSubstr("") would also accept a call that did raise an error.
        if (c.error[0] == '\0')
            EXPECT_EQ(outcome.error, "") << c.name;
        else
            EXPECT_THAT(outcome.error, HasSubstr(c.error)) << c.name;
        EXPECT_EQ(outcome.result.kind, uint32_t(VALUE_REAL)) << c.name;
        EXPECT_EQ(outcome.result.real, c.real) << c.name;
    }
}

TEST(GenericAchievements, CloudSavesAnswerSuccessiveRequestIds)
{
    Fixture::CSaveArea area;
    // Read before any call, because each accepted request takes the next id. The three calls that
    // succeed must answer next, next + 1 and next + 2, with no id used up in between.
    const int32_t next = AsyncRequestNextId;
    EXPECT_EQ(Invoke("cloud_string_save", {Fixture::Arg("text"), Fixture::Arg(1)}).result.real, next);
    EXPECT_EQ(Invoke("cloud_synchronise", {}).result.real, next + 1);
    Fixture::CSaveArea::Write(area.save + "slot.txt", "saved");
    EXPECT_EQ(Invoke("cloud_file_save", {Fixture::Arg("slot.txt"), Fixture::Arg("d")}).result.real, next + 2);
    const Outcome missing = Invoke("cloud_file_save", {Fixture::Arg("none.txt"), Fixture::Arg("d")});
    // A file that cannot be opened is no script error: the answer is 0 instead of a request id,
    // and the reason goes to the console.
    EXPECT_EQ(missing.result.real, 0);
    EXPECT_THAT(missing.console, HasSubstr("ERROR!!! :: Failed to open file: none.txt"));
}

TEST(GenericAchievements, CloudResultMapByStatus)
{
    struct Case
    {
        int32_t status;
        std::string data;
        const char* error;
        const char* resultText;
        const char* description;
    };
    // With status 0 the data is split at its first zero byte: "slot one" (8 bytes), the zero and
    // "saved" (5) make the 14 given, the front part becoming the description and the rest the
    // result. Without a zero byte all of it is description. With -1 the data is the error text and
    // with 2 it is the result text; fields that get no text hold the number 0.
    const Case cases[] = {
        {0, std::string("slot one\0saved", 14), "real 0", "saved", "slot one"},
        {0, "no zero byte", "real 0", "", "no zero byte"},
        {-1, "offline", "offline", "real 0", "real 0"},
        {2, "conflict", "real 0", "conflict", "real 0"},
    };
    for (const Case& c : cases)
    {
        // The request is filled in by hand and its callback is called directly, so no network is
        // involved. Its buffer is made as large as the data, which is copied in without a
        // terminator, so the callback has to go by the size.
        auto* request = new HTTP_REQ_CONTEXT(nullptr, int32_t(c.data.size()), Cloud_OnResult, nullptr, nullptr, false);
        std::memcpy(request->m_pData, c.data.data(), c.data.size());
        request->m_HttpStatus = c.status;
        const int32_t id = request->m_ID;
        int32_t map = -1;
        EXPECT_EQ(Cloud_OnResult(request, nullptr, &map), 67);
        // The request goes away before the map is examined, so the texts in the map must be copies
        // and not pointers into the request's buffer.
        HttpRequest_Remove(request);
        EXPECT_EQ(MapText(map, "id"), "real " + std::to_string(id));
        EXPECT_EQ(MapText(map, "status"), "real " + std::to_string(c.status));
        EXPECT_EQ(MapText(map, "errorString"), c.error) << c.data;
        EXPECT_EQ(MapText(map, "resultString"), c.resultText) << c.data;
        EXPECT_EQ(MapText(map, "description"), c.description) << c.data;
        // The callback creates the map and hands over its index; nothing else here frees it, so
        // the test does.
        DsMap_Destroy(map);
    }
}

TEST(PlatformStubs, FixedAnswersLinesAndErrors)
{
    // The cases keep a bare pointer to this text, so it has to outlive them.
    const std::string notSupported = "Windows Phone functionality not supported on this platform";
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* error;
        const char* line;
        uint32_t kind;
        double real;
        const char* text;
    };
    std::vector<Case> cases;
    const uint32_t real = VALUE_REAL;
    const uint32_t none = VALUE_UNDEFINED;
    const uint32_t string = VALUE_STRING;
    // Slot 5 is refused and 4 accepted, and further down -1 is refused and 0 accepted, so valid
    // slots run from 0 to 4. A refused slot leaves the result undefined, even for the getters that
    // otherwise answer a real.
    cases.push_back({"ads_disable", {Fixture::Arg(5)}, "Illegal advertising slot number", "", none, 0, ""});
    cases.push_back({"ads_disable", {Fixture::Arg(4)}, "", "", none, 0, ""});
    cases.push_back({"Zuvo_DisableAds", {}, "", "", none, 0, ""});
    cases.push_back({"ads_get_display_width", {Fixture::Arg(-1)}, "Illegal advertising slot number", "", none, 0, ""});
    cases.push_back({"ads_get_display_height", {Fixture::Arg(0)}, "", "", real, 0, ""});
    cases.push_back({"ads_move", {Fixture::Arg(1), Fixture::Arg(2), Fixture::Arg(9)},
                     "Illegal advertising slot number", "", none, 0, ""});
    // A slot that is no whole number of 32 bits is no slot, not the 0 or the low bits the getter reads it as.
    cases.push_back({"ads_disable", {Fixture::Arg(std::nan(""))}, "Illegal advertising slot number", "", none, 0, ""});
    cases.push_back(
        {"ads_get_display_width", {Fixture::Arg(HUGE_VAL)}, "Illegal advertising slot number", "", none, 0, ""});
    cases.push_back(
        {"ads_get_display_height", {Fixture::Arg("first")}, "Illegal advertising slot number", "", none, 0, ""});
    // This is 4294967297, whose low 32 bits are 1. Cut down to 32 bits it would pass for slot 1,
    // so the check has to look at the whole value.
    const RValue pastBits = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    cases.push_back(
        {"ads_move", {Fixture::Arg(1), Fixture::Arg(2), pastBits}, "Illegal advertising slot number", "", none, 0, ""});
    // Text that reads as a whole number in range counts as a slot, unlike "first" above.
    cases.push_back({"ads_get_display_width", {Fixture::Arg("3")}, "", "", real, 0, ""});
    cases.push_back({"Zuvo_EnableAds", {Fixture::Arg(1)}, "Illegal argument count", "", real, 0, ""});
    cases.push_back({"Zuvo_EnableAds",
                     {Fixture::Arg(1), Fixture::Arg(2), Fixture::Arg("x"), Fixture::Arg(4), Fixture::Arg(5)},
                     "Illegal argument type", "", real, 0, ""});
    cases.push_back({"device_ios_get_image", {}, "", "", real, -1, ""});
    cases.push_back({"openfeint_accept_challenge", {}, "", "", string, 0, ""});
    cases.push_back({"facebook_status", {}, "", "", string, 0, "IDLE"});
    cases.push_back({"facebook_login", {Fixture::Arg(1), Fixture::Arg(2)}, "", "", real, 0, ""});
    // A wrong argument to a tile function prints its usage line and raises no script error, so the
    // error column is empty and the line column carries the check.
    cases.push_back({"winphone_tile_count", {Fixture::Arg("x")}, "",
                     "incorrect arguments to winphone_tile_count( count )\n", real, 0, ""});
    cases.push_back({"winphone_tile_count", {Fixture::Arg(3)}, "", notSupported.c_str(), real, 0, ""});
    cases.push_back({"winphone_tile_back_image", {Fixture::Arg(3)}, "",
                     "incorrect arguments to winphone_tile_back_image( filename )\n", real, 0, ""});
    // The function is called by its "colour" name but the usage line names the "color" spelling.
    cases.push_back({"winphone_tile_background_colour", {Fixture::Arg("red")}, "",
                     "incorrect arguments to winphone_tile_background_color( color )\n", real, 0, ""});
    // Ten names are one more than the nine the function takes; this case expects both a script
    // error and the usage line.
    std::vector<RValue> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Fixture::Arg("f.png"));
    cases.push_back({"winphone_tile_cycle_images", std::move(ten), "Illegal argument count",
                     "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )",
                     real, 0, ""});
    cases.push_back({"winphone_tile_cycle_images", {Fixture::Arg("a.png"), Fixture::Arg(2)}, "",
                     notSupported.c_str(), real, 0, ""});
    // After the event name, parameters are read in pairs of text and number, so 1 followed by "a"
    // is the wrong way round. The next case shows that a last text without a partner raises no
    // error.
    cases.push_back({"analytics_event_ext", {Fixture::Arg("start"), Fixture::Arg(1), Fixture::Arg("a")},
                     "malformed analytics parameter must be string, number pair", "", none, 0, ""});
    cases.push_back({"analytics_event_ext", {Fixture::Arg("start"), Fixture::Arg("level"), Fixture::Arg(3),
                                             Fixture::Arg("odd")},
                     "", "", none, 0, ""});
    cases.push_back({"xboxlive_get_user_count", {}, "", "", real, -1, ""});
    cases.push_back({"psn_np_status", {Fixture::Arg(1)}, "", "", real, -1, ""});
    cases.push_back({"extension_stubfunc_real", {}, "", "", real, 0, ""});
    cases.push_back({"mossgateIsLoaded", {}, "", "", string, 0, ""});
    for (Case& c : cases)
    {
        const Outcome outcome = Invoke(c.name, std::move(c.args));
        if (c.error[0] == '\0')
            EXPECT_EQ(outcome.error, "") << c.name;
        else
            EXPECT_THAT(outcome.error, HasSubstr(c.error)) << c.name;
        // An empty expected line matches any output, so cases with "" say nothing about what was
        // printed.
        EXPECT_THAT(outcome.console, HasSubstr(c.line)) << c.name;
        EXPECT_EQ(outcome.result.kind, c.kind) << c.name;
        // Only the field that belongs to the expected kind is compared; for an undefined result
        // the kind is the whole check.
        if (c.kind == VALUE_REAL)
        {
            EXPECT_EQ(outcome.result.real, c.real) << c.name;
        }
        if (c.kind == VALUE_STRING)
        {
            EXPECT_EQ(outcome.result.text, c.text) << c.name;
        }
    }
}

// A number given as a 32- or 64-bit integer or a truth value, as bytecode passes a whole-number literal or a
// comparison, is a number to the checks, where each was refused as of the wrong kind.
TEST(ServiceArguments, IntegersAndTruthValuesAreNumbers)
{
    Fixture::CSaveArea area;
    const RValue i32 = [] {
        RValue r = Fixture::Kind(VALUE_INT32);
        r.v32 = 3;
        return r;
    }();
    const RValue i64 = Fixture::Kind(VALUE_INT64, 50);
    // Made as the real 1 and then relabelled, so the truth value carries its number in the same
    // field a real does.
    RValue truth = Fixture::Real(1);
    truth.kind = VALUE_BOOL;
    const std::string notSupported = "Windows Phone functionality not supported on this platform";
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* line;
    };
    std::vector<Case> cases;
    // Seven calls for each of the three kinds give 21 cases, and the number stands in every place
    // where these functions take one, including all five arguments of Zuvo_EnableAds.
    for (const RValue& number : {i32, i64, truth})
    {
        cases.push_back({"achievement_post", {Fixture::Arg("a"), number}, ""});
        cases.push_back({"achievement_increment", {Fixture::Arg("a"), number}, ""});
        cases.push_back({"achievement_post_score", {Fixture::Arg("board"), number}, ""});
        cases.push_back({"Zuvo_EnableAds", {number, number, number, number, number}, ""});
        cases.push_back({"analytics_event_ext", {Fixture::Arg("start"), Fixture::Arg("level"), number}, ""});
        cases.push_back({"winphone_tile_count", {number}, notSupported.c_str()});
        cases.push_back({"winphone_tile_background_color", {number}, notSupported.c_str()});
    }
    for (Case& c : cases)
    {
        const Outcome outcome = Invoke(c.name, std::move(c.args));
        EXPECT_EQ(outcome.error, "") << c.name;
        EXPECT_THAT(outcome.console, HasSubstr(c.line)) << c.name;
    }
}

// The game's variables reach a built-in as bare copies: the stubs that convert a number before they read a
// text read the text they were given, not one that the number's valueOf freed.
TEST(PlatformStubs, ATextThatAConversionFreesIsNotReadFreed)
{
    Fixture::HeldText held, kept;
    // Converting this object to a number runs the lambda, which frees the held text in the middle
    // of the built-in's argument handling.
    Fixture::ValueOfObject freeing([&] { held.Free(); }, 1);
    struct Case
    {
        const char* name;
        // The arguments come from a function and not from a stored list because the held text is
        // freed during a call and has to be made anew for each case.
        std::function<std::vector<RValue>()> args;
    };
    const Case cases[] = {
        {"playhaven_add_notification_badge",
         [&] { return std::vector<RValue>{freeing, Fixture::Arg(0), Fixture::Arg(0), Fixture::Arg(0),
                                          held.Hold("badge")}; }},
        {"openfeint_send_result", [&] { return std::vector<RValue>{freeing, held.Hold("result")}; }},
        {"Zuvo_OF_SendChallengeResult", [&] { return std::vector<RValue>{freeing, held.Hold("result")}; }},
        {"achievement_map_leaderboard",
         [&] { return std::vector<RValue>{held.Hold("board"), kept.Hold("b"), freeing}; }},
        {"achievement_show", [&] { return std::vector<RValue>{freeing, held.Hold("name"), Fixture::Arg(0)}; }},
    };
    // This test does not go through Invoke, so it has to register the services itself before
    // looking them up.
    RegisterServicesOnce();
    for (const Case& c : cases)
    {
        // Called with the bare copies as they are: the call owns none of them.
        std::vector<RValue> args = c.args();
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &id)) << c.name;
        RValue result;
        RValue_SetUndefined(&result);
        Fixture::ClearLastError();
        // The handler is called straight through the table's pointer, so the current function is
        // set here by hand before the call.
        g_pCurrentFunction = &g_pFunctions[id];
        g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        RValueRelease(&result);
        EXPECT_EQ(Fixture::LastError(), "") << c.name;
    }
    // Without at least one conversion no text would have been freed, and the checks above would
    // pass without having tried anything.
    EXPECT_GT(Fixture::ValueOfObject::Conversions(), 0);
}

TEST(PlayerLaunch, RestartedAndLaunchArgumentsOfTheFirstRun)
{
    Fixture::CSaveArea area;
    EXPECT_EQ(Invoke("zvw_player_restarted", {}).result.real, 0);
    const Outcome args = Invoke("zvw_player_launch_args", {});
    EXPECT_EQ(args.result.kind, uint32_t(VALUE_STRING));
    EXPECT_EQ(args.result.text, "");
}

TEST(PlayerLaunch, AnotherGameIsAskedForByItsMappedPaths)
{
    Fixture::CSaveArea area;
    Fixture::CSaveArea::Write(area.save + "other.win", "game");
    Invoke("zvw_player_run", {Fixture::Arg("other.win"), Fixture::Arg("other_saves"), Fixture::Arg(0), Fixture::Arg(0)});
    EXPECT_TRUE(Run_GameChangePending());
    // Asking with three nulls withdraws the pending change; otherwise the check after the refused
    // name would see the first request still waiting.
    Run_RequestGameChange(nullptr, nullptr, nullptr);
    // A name that leads out of the save area asks for nothing.
    const Outcome outside = Invoke("zvw_player_run", {Fixture::Arg("../../elsewhere.win"), Fixture::Arg("saves")});
    EXPECT_FALSE(Run_GameChangePending());
    EXPECT_THAT(outside.console, HasSubstr("zvw_player_run: \"../../elsewhere.win\" is outside the game's files"));
}

// The next game's save folder is a folder as game_save_id gives it, with its separator at the end: a name made
// of it and a file name lies in that folder.
TEST(PlayerLaunch, TheNextGamesSaveFolderEndsWithItsSeparator)
{
    Fixture::CSaveArea area;
    Fixture::CSaveArea::Write(area.save + "other.win", "game");
    const struct
    {
        const char* folder;
        const char* saveFolder; // under the save area
    } cases[] = {{"other_saves", "other_saves/"}, {"other_saves/", "other_saves/"}, {"nested/saves", "nested/saves/"},
                 {"", ""}};
    for (const auto& c : cases)
    {
        Invoke("zvw_player_run", {Fixture::Arg("other.win"), Fixture::Arg(c.folder)});
        ASSERT_TRUE(Run_GameChangePending()) << c.folder;
        Run_GameChange();
        // The restart flag is global, so it is cleared here and cannot carry over into the next
        // case or test.
        g_Restart = false;
        EXPECT_EQ(std::string(Run_GetSaveDirectory()), area.save + c.saveFolder) << c.folder;
        // The same file is named twice, once by its bare name and once by the full path built from
        // the folder, and both must map to one path. Without the separator the second would be
        // "other_savesx.txt", a file beside the folder and not in it.
        char named[1024], made[1024];
        LoadSave_SaveFileName(named, sizeof named, "x.txt");
        LoadSave_SaveFileName(made, sizeof made, (std::string(Run_GetSaveDirectory()) + "x.txt").c_str());
        EXPECT_STREQ(made, named) << c.folder;
        // Folders are resolved from the current save directory, so it is put back each time;
        // otherwise the next case's folder would be looked for inside the previous one.
        Run_SetSaveDirectory(area.save.c_str());
    }
    Run_SetCurrentCommandLine("");
}

// The next game's save folder is a folder of the save area: a link planted there under its name, leading out,
// asks for nothing, where the next game would have read and written wherever it pointed.
TEST(PlayerLaunch, TheNextGamesSaveFolderIsNoLinkOutOfTheSaveArea)
{
    Fixture::CSaveArea area;
    Fixture::CSaveArea::Write(area.save + "other.win", "game");
    std::filesystem::create_directory_symlink(area.outside, area.save + "away");
    // The name is tried bare and with either separator at its end, since a trailing separator must
    // not hide that the name is a link.
    for (const char* folder : {"away", "away/", "away\\"})
    {
        const Outcome run = Invoke("zvw_player_run", {Fixture::Arg("other.win"), Fixture::Arg(folder)});
        EXPECT_FALSE(Run_GameChangePending()) << folder;
        EXPECT_THAT(run.console, HasSubstr("is outside the game's files")) << folder;
        Run_RequestGameChange(nullptr, nullptr, nullptr);
    }
    // The same game file with an ordinary folder is accepted, which shows that the refusals above
    // were due to the link and not to the file.
    Invoke("zvw_player_run", {Fixture::Arg("other.win"), Fixture::Arg("saves")});
    EXPECT_TRUE(Run_GameChangePending()) << "a folder of the save area";
    Run_RequestGameChange(nullptr, nullptr, nullptr);
}

TEST(AchievementQueue, PostsLeaveInOrderAndFailuresWaitAtTheTail)
{
    Fixture::CSaveArea area;
    Achievement_Init();
    Achievement_Enqueue(1, "first", 1);
    Achievement_Enqueue(9, "unknown kind", 0);
    Achievement_Enqueue(2, "score", 5);
    Achievement_SetEnabled(true);
    Achievement_ProcessQueue(); // "first" goes to the back end
    Achievement_OnPostResult(true);
    Achievement_ProcessQueue(); // posted: removed
    ASSERT_EQ(Achievement_Snapshot().size(), 2u);
    EXPECT_EQ(Achievement_Snapshot()[0].name, "unknown kind");
    Achievement_ProcessQueue(); // an unknown kind is dropped and the queue backs off
    ASSERT_EQ(Achievement_Snapshot().size(), 1u);
    // The loop has no delay in it, so the back-off is measured in calls; 601 of them are enough
    // for "score" to be sent by the next steps.
    for (int frame = 0; frame < 601; ++frame)
        Achievement_ProcessQueue();
    // Added while "score" is still waiting, so that the failed post has another one to fall
    // behind. Alone in the queue, head and tail would be the same place.
    Achievement_Enqueue(1, "second", 2);
    Achievement_ProcessQueue(); // "score" goes out
    Achievement_OnPostResult(false);
    Achievement_ProcessQueue(); // failed: to the tail, saved
    const std::vector<AchievementQueued> posts = Achievement_Snapshot();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].name, "second");
    EXPECT_EQ(posts[1].name, "score");
    // The file has the new order as well: 15 bytes for "second" and 14 for "score" make 29. The
    // length is given because the literal holds zero bytes and would otherwise end after the first
    // one.
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + ACHIEVEMENT_CACHE_FILE),
              std::string("\1\0\0\0second\0\2\0\0\0\2\0\0\0score\0\5\0\0\0", 29));
    // Sending is switched off again so that tests run later in the same process can queue posts
    // without any going out.
    Achievement_SetEnabled(false);
    Achievement_Init();
}
