// The buffer built-ins: the table's indices, argument checks and messages, files, and the asynchronous
// save and load groups that finish in the frame's asynchronous stage.
#include "Files/Base/FrameServices.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Support/DS_Map.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

using Fixture::Arg;
using Fixture::CallBuiltin;
using Fixture::CSaveArea;
using Fixture::LastError;

namespace
{
// Starts each test with an empty buffer table and no remembered error, so buffer indices begin at
// 0. Pending requests and an open group are global as well and are dropped afterwards, before the
// buffers they may name.
class BufferBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        // A static local is initialised once, so the built-ins are registered a single time per
        // process however many tests run.
        static const bool registered = (Function_Buffer_Init(), true);
        (void)registered;
        Buffer_DeleteAll();
        Fixture::ClearLastError();
    }
    void TearDown() override
    {
        Async_ClearAll();
        BufferGroup_Reset();
        Buffer_DeleteAll();
    }
};

// Runs the request at the head of the list as the frame would, and reads the "status" of its event map.
int32_t RunHeadRequest(double* status)
{
    // The list must not be empty: the head is used without a check, so call this only after a
    // built-in has queued a request.
    HTTP_REQ_CONTEXT* request = g_pHttpRequests;
    request->m_pPoll(request);
    int32_t map = -1;
    // Has to come after the poll, which does the request's work. The result step returns the event
    // number and hands over the index of a new map, which the caller must destroy.
    const int32_t event = request->m_pResult(request, request->m_pContext, &map);
    RValue key = Arg("status");
    // Stays -1 when the map has no "status", so a missing entry cannot pass for failure (0) or
    // success (1).
    const DsMapEntry* entry = DsMap_FromIndex(map)->Find(&key);
    *status = entry != nullptr ? entry->m_Value.val : -1;
    RValueRelease(&key);
    DsMap_Destroy(map);
    HttpRequest_Remove(request);
    return event;
}
} // namespace

// Creates 33 buffers, which takes the table past 32 slots, and expects indices 0 to 32 in order.
// After buffer 5 is deleted, the next creation gets index 5 and not 33.
TEST_F(BufferBuiltins, IndicesStartAtZeroGrowByDoublingAndReuseFreedSlots)
{
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(CallBuiltin("buffer_create", {Arg(4), Arg(BUFFER_FIXED), Arg(1)}).real, i);
    CallBuiltin("buffer_delete", {Arg(5)});
    EXPECT_EQ(Buffer_GetFromIndex(5), nullptr);
    EXPECT_EQ(CallBuiltin("buffer_create", {Arg(4), Arg(BUFFER_GROW), Arg(1)}).real, 5);

    // Type 5 is refused, and the value returned is itself no valid index: passing it on to
    // buffer_tell gives a second error, not a buffer.
    const double bad = CallBuiltin("buffer_create", {Arg(4), Arg(5), Arg(1)}).real;
    EXPECT_NE(LastError().find("Unknown buffer type"), std::string::npos) << LastError();
    CallBuiltin("buffer_tell", {Arg(bad)});
    EXPECT_NE(LastError().find("Illegal Buffer Index"), std::string::npos) << LastError();
}

// Each case names the value the call must still return after its error, which is -1 for some
// built-ins and 0 for others. In the case with alignment 300, size 2147483347 plus 300 is exactly
// 2147483647 and would fit; only the rounding up to 512 takes it past the limit.
TEST_F(BufferBuiltins, MisuseIsReportedAndLeavesTheInitialResult)
{
    const double b = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        double result;
        const char* message; // "" when none
    };
    std::vector<Case> cases;
    cases.push_back({"buffer_create", {Arg(0), Arg(0), Arg(1)}, -1, "buffer_create: Illegal size"});
    // A size whose block with the alignment passes the 32-bit limit.
    cases.push_back({"buffer_create", {Arg(2147483647), Arg(0), Arg(1)}, -1, "buffer_create: Illegal size"});
    // 2147483000 plus 1024 is 2147484024, past 2147483647, although the size alone is within the
    // limit.
    cases.push_back({"buffer_create", {Arg(2147483000), Arg(0), Arg(1024)}, -1, "buffer_create: Illegal size"});
    // An alignment of 300 is 512 bytes of the block.
    cases.push_back({"buffer_create", {Arg(2147483647 - 300), Arg(0), Arg(300)}, -1, "buffer_create: Illegal size"});
    cases.push_back({"buffer_create", {Arg(4), Arg(0), Arg(2000)}, -1, "buffer_create: Illegal alignment size"});
    cases.push_back({"buffer_create", {Arg(4), Arg(0)}, -1, "buffer_create: Illegal argument count"});
    cases.push_back({"buffer_create", {Arg("4"), Arg(0), Arg(1)}, -1, "buffer_create: Illegal argument type"});
    cases.push_back({"buffer_write", {Arg(b), Arg(BUFFER_STRING), Arg(5)}, -1, "Wrong vtl type for buffer type"});
    // Unlike the string type in the case before, the text type answers a number with -1 and no
    // message.
    cases.push_back({"buffer_write", {Arg(b), Arg(BUFFER_TEXT), Arg(5)}, -1, ""});
    cases.push_back({"buffer_write", {Arg(b), Arg(BUFFER_U8), Arg("x")}, -1, "Wrong vtl type for buffer type"});
    // Needs four bytes while the buffer has two.
    cases.push_back({"buffer_read", {Arg(b), Arg(BUFFER_U32)}, 0, "Attempting to read from outside the buffer"});
    cases.push_back({"buffer_read", {Arg(b), Arg(BUFFER_F16)}, 0, ""});
    cases.push_back({"buffer_copy", {Arg(b), Arg(0), Arg(1), Arg(b), Arg(0)}, 0, "can't be the same"});
    cases.push_back({"buffer_copy", {Arg(b), Arg(0), Arg(1), Arg(99), Arg(0)}, 0, "Illegal Source Buffer Index"});
    cases.push_back({"buffer_get_address", {Arg(99)}, -1, "buffer_get_address: Illegal Buffer Index"});
    cases.push_back({"buffer_resize", {Arg(b), Arg(-1)}, 0, "Illegal size"});
    for (Case& c : cases)
    {
        Fixture::ClearLastError();
        const std::string name = c.name;
        // The arguments are moved into the call, so a case can be run only once.
        const Fixture::CallResult r = CallBuiltin(c.name, std::move(c.args));
        EXPECT_EQ(r.real, c.result) << name << " " << c.message;
        if (c.message[0] == 0)
            EXPECT_EQ(LastError(), "") << name;
        else
            EXPECT_NE(LastError().find(c.message), std::string::npos) << name << ": " << LastError();
    }
    // None of the refused calls may have changed the buffer; the resize to -1 in particular leaves
    // its 2 bytes.
    EXPECT_EQ(Buffer_GetFromIndex(int32_t(b))->m_Size, 2);
}

// A fill takes its value as a poke does: a number type needs a number, whose bytes are what is stored; a
// text (or any value that is no number) is refused, never stored as the bits of where it lies in memory.
TEST_F(BufferBuiltins, AFillWithAValueThatIsNoNumberForANumberTypeIsRefusedAsAPokeIs)
{
    // Eight bytes hold exactly one 64-bit real, so a value stored by mistake would show somewhere
    // in the bytes compared below.
    const double b = CallBuiltin("buffer_create", {Arg(8), Arg(BUFFER_FIXED), Arg(1)}).real;
    for (const char* name : {"buffer_fill", "buffer_poke"})
    {
        Fixture::ClearLastError();
        std::vector<RValue> args = {Arg(b), Arg(0), Arg(BUFFER_F64), Arg("not a number")};
        // A fill takes the number of bytes to cover as a fifth argument, which a poke does not
        // have.
        if (std::string(name) == "buffer_fill") args.push_back(Arg(8));
        EXPECT_EQ(CallBuiltin(name, std::move(args)).real, 0) << name;
        EXPECT_NE(LastError().find("Illegal argument type"), std::string::npos) << name << ": " << LastError();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_GetFromIndex(int32_t(b))->m_pData), 8),
                  std::string(8, '\0'))
            << name << " stored nothing";
    }
    // The text is repeated over the range: "ab" over 4 bytes gives "abab".
    CallBuiltin("buffer_fill", {Arg(b), Arg(0), Arg(BUFFER_TEXT), Arg("ab"), Arg(4)});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_GetFromIndex(int32_t(b))->m_pData), 4), "abab")
        << "a text type fills with the text";
}

TEST_F(BufferBuiltins, SavedBuffersLoadBackAndMissingFilesAreReported)
{
    CSaveArea area;
    // A growing buffer of 1 byte that takes "hello" and its closing zero, 6 bytes, ends up 8 bytes
    // long. The save writes the whole buffer and not just the written part, hence the three zeros
    // in the file.
    const double b = CallBuiltin("buffer_create", {Arg(1), Arg(BUFFER_GROW), Arg(1)}).real;
    CallBuiltin("buffer_write", {Arg(b), Arg(BUFFER_STRING), Arg("hello")});
    CallBuiltin("buffer_save", {Arg(b), Arg("sub/b.bin")});
    EXPECT_EQ(CSaveArea::Read(area.save + "sub/b.bin"), std::string("hello\0\0\0", 8));
    // Offset 1 leaves 7 of the 8 bytes, so a size of 1000 is cut to 7.
    CallBuiltin("buffer_save_ext", {Arg(b), Arg("part.bin"), Arg(1), Arg(1000)});
    EXPECT_EQ(CSaveArea::Read(area.save + "part.bin"), std::string("ello\0\0\0", 7)) << "the range is clipped";

    const double loaded = CallBuiltin("buffer_load", {Arg("sub/b.bin")}).real;
    ASSERT_GE(loaded, 0);
    // Reading starts at the beginning of the loaded buffer and stops at the closing zero.
    EXPECT_EQ(CallBuiltin("buffer_read", {Arg(loaded), Arg(BUFFER_STRING)}).text, "hello");
    EXPECT_EQ(CallBuiltin("buffer_load", {Arg("none.bin")}).real, -1);
    EXPECT_NE(LastError().find("Cannot load buffer file"), std::string::npos);
    EXPECT_EQ(CallBuiltin("buffer_load", {Arg("../outside.bin")}).real, -1);
}

TEST_F(BufferBuiltins, AsyncGroupsWriteEveryItemAndLoadsSkipDeletedBuffers)
{
    CSaveArea area;
    // The 32-bit value 0x64636261 is stored with its lowest byte first, so the buffer holds
    // "abcd".
    const double b = CallBuiltin("buffer_create", {Arg(4), Arg(BUFFER_FIXED), Arg(1)}).real;
    CallBuiltin("buffer_poke", {Arg(b), Arg(0), Arg(BUFFER_U32), Arg(0x64636261)});
    CallBuiltin("buffer_async_group_begin", {Arg("saves")});
    // Inside a group a save only adds an item and returns -1; the id of the request comes from the
    // call that ends the group.
    EXPECT_EQ(CallBuiltin("buffer_save_async", {Arg(b), Arg("a"), Arg(0), Arg(2)}).real, -1);
    EXPECT_EQ(CallBuiltin("buffer_save_async", {Arg(b), Arg("b"), Arg(2), Arg(100)}).real, -1);
    // Read before the group ends, because ending it takes this id for the request.
    const int32_t id = AsyncRequestNextId;
    EXPECT_EQ(CallBuiltin("buffer_async_group_end", {}).real, id);
    EXPECT_EQ(CSaveArea::Read(area.save + "saves/a"), "<missing>") << "nothing is written before the frame";
    // The frame's asynchronous stage does the file work and then drops the finished requests,
    // which leaves the list empty.
    Event_DispatchAsync();
    EXPECT_EQ(CSaveArea::Read(area.save + "saves/a"), "ab");
    EXPECT_EQ(CSaveArea::Read(area.save + "saves/b"), "cd");
    EXPECT_EQ(g_pHttpRequests, nullptr);

    EXPECT_EQ(CallBuiltin("buffer_async_group_option", {Arg("showdialog"), Arg(1)}).real, 1);
    EXPECT_EQ(CallBuiltin("buffer_async_group_option", {Arg("nosuch"), Arg(1)}).real, 0);
    CallBuiltin("buffer_async_group_option", {Arg("temprloc"), Arg(area.outside.c_str())});
    // The option was given a folder outside the save area. It must not make that folder writable,
    // or a script could let itself out of the area.
    EXPECT_FALSE(AllowList_Contains(SaveAllowList, (area.outside + "x").c_str())) << "only save-area folders";

    // A load into a buffer deleted before the frame writes nowhere.
    const double target = CallBuiltin("buffer_create", {Arg(1), Arg(BUFFER_FIXED), Arg(1)}).real;
    // The loads below name the file with its folder and find it there, although single calls save
    // under "default".
    CSaveArea::Write(area.save + "saves/c", "0123456789");
    EXPECT_GE(CallBuiltin("buffer_load_async", {Arg(target), Arg("saves/c"), Arg(0), Arg(-1)}).real, 0);
    CallBuiltin("buffer_delete", {Arg(target)});
    // The request is still pending while its buffer is gone, so the stage must cope with a target
    // that no longer exists.
    Event_DispatchAsync();
    const double fresh = CallBuiltin("buffer_create", {Arg(1), Arg(BUFFER_FIXED), Arg(1)}).real;
    // Ten bytes placed at offset 2 need a size of 12, while the buffer starts with 1.
    const double loaded = CallBuiltin("buffer_load_async", {Arg(fresh), Arg("saves/c"), Arg(2), Arg(-1)}).real;
    EXPECT_GE(loaded, 0);
    Event_DispatchAsync();
    EXPECT_EQ(Buffer_GetFromIndex(int32_t(fresh))->m_Size, 12) << "a load grows even a fixed buffer to fit";
}

// A text without a record (what an extension function that answers no text gives) names no option, and as a
// value is the empty text.
TEST_F(BufferBuiltins, AnAsyncGroupOptionTakesATextWithoutARecordAsNoText)
{
    // A value of string kind whose record pointer is null, so a built-in that read the text
    // without a check would follow a null pointer.
    RValue none{};
    none.kind = VALUE_STRING;
    none.pRefString = nullptr;
    EXPECT_EQ(CallBuiltin("buffer_async_group_option", {none, Arg(1)}).real, 0);
    // The same value is accepted for "subtitle", where an empty text will do, but is no folder for
    // "temprloc", which answers 0.
    EXPECT_EQ(CallBuiltin("buffer_async_group_option", {Arg("subtitle"), none}).real, 1);
    EXPECT_EQ(CallBuiltin("buffer_async_group_option", {Arg("temprloc"), none}).real, 0);
}

// An empty file name, or a text without a record (what an extension function that answers no text gives), names
// no file: its save or load fails in its event, as a missing file's does, and the group's folder stays a folder.
TEST_F(BufferBuiltins, AnAsyncSaveOrLoadOfNoFileNameFailsInItsEvent)
{
    CSaveArea area;
    RValue none{};
    none.kind = VALUE_STRING;
    none.pRefString = nullptr;
    const double b = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    // 0x4241 is stored as the bytes 41 and 42, which read "AB".
    CallBuiltin("buffer_poke", {Arg(b), Arg(0), Arg(BUFFER_U16), Arg(0x4241)});
    for (const bool empty : {false, true})
        for (const char* call : {"buffer_save_async", "buffer_load_async"})
        {
            // The call itself succeeds and returns a request id; the failure shows only in the
            // event, as status 0.
            EXPECT_GE(CallBuiltin(call, {Arg(b), empty ? Arg("") : none, Arg(0), Arg(-1)}).real, 0) << call;
            double status = -1;
            EXPECT_EQ(RunHeadRequest(&status), 72) << call;
            EXPECT_EQ(status, 0) << call;
            // An empty name joined to the group's folder gives the path of the folder itself. A
            // save that went ahead would create a plain file there and block later saves into the
            // group.
            EXPECT_FALSE(std::filesystem::is_regular_file(area.save + "default")) << call;
        }
    CallBuiltin("buffer_async_group_begin", {Arg("g")});
    // A nameless item and a valid one share a group: the group as a whole reports 0, yet the valid
    // item is still written.
    CallBuiltin("buffer_save_async", {Arg(b), none, Arg(0), Arg(-1)});
    CallBuiltin("buffer_save_async", {Arg(b), Arg("named"), Arg(0), Arg(-1)});
    CallBuiltin("buffer_async_group_end", {});
    double status = -1;
    EXPECT_EQ(RunHeadRequest(&status), 72);
    EXPECT_EQ(status, 0) << "one item failed";
    EXPECT_EQ(CSaveArea::Read(area.save + "g/named"), "AB") << "the named item is saved";
    EXPECT_EQ(Buffer_GetFromIndex(int32_t(b))->m_pData[0], 'A');
}

// What is planted in the save area where an asynchronous save or load goes (a link out of it, a named pipe, a
// folder) fails that item in its event: nothing outside the area is read or written, and no read waits. A save
// onto a linked file replaces the link with the file.
TEST_F(BufferBuiltins, AnAsyncSaveOrLoadMeetingAPlantedLinkOrPipeFailsInItsEvent)
{
    namespace fs = std::filesystem;
    CSaveArea area;
    // The content differs from the buffer in length and in its first byte, so a read through one
    // of the links would show in the checks below.
    CSaveArea::Write(area.outside + "secret", "SECRET");
    fs::create_directories(area.save + "default");
    fs::create_symlink(area.outside + "secret", area.save + "default/linked");
    // Used as a group name, this link would carry every item of the group out of the save area,
    // even though the items' own names are plain.
    fs::create_directory_symlink(area.outside, area.save + "out");
    // Opening a pipe for reading waits until someone writes. Nobody does here, so a load that
    // opened it the ordinary way would hang the test.
    ASSERT_EQ(mkfifo((area.save + "default/pipe").c_str(), 0600), 0);
    fs::create_directory(area.save + "default/folder");
    const double b = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    CallBuiltin("buffer_poke", {Arg(b), Arg(0), Arg(BUFFER_U16), Arg(0x4241)});
    struct Case
    {
        const char* group; // nullptr for a single call
        const char* call;
        const char* name;
    };
    const Case cases[] = {
        {nullptr, "buffer_load_async", "linked"}, {nullptr, "buffer_load_async", "pipe"},
        {nullptr, "buffer_load_async", "folder"}, {"out", "buffer_load_async", "secret"},
        {nullptr, "buffer_save_async", "folder"}, {"out", "buffer_save_async", "written"},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.group != nullptr ? c.group : "default") + "/" + c.name + " " + c.call;
        if (c.group != nullptr) CallBuiltin("buffer_async_group_begin", {Arg(c.group)});
        CallBuiltin(c.call, {Arg(b), Arg(c.name), Arg(0), Arg(-1)});
        if (c.group != nullptr) CallBuiltin("buffer_async_group_end", {});
        double status = -1;
        EXPECT_EQ(RunHeadRequest(&status), 72) << what;
        EXPECT_EQ(status, 0) << what;
        // A load that went through would have replaced the 'A' or grown the buffer: "SECRET" alone
        // has 6 bytes.
        EXPECT_EQ(Buffer_GetFromIndex(int32_t(b))->m_Size, 2) << what;
        EXPECT_EQ(Buffer_GetFromIndex(int32_t(b))->m_pData[0], 'A') << what;
    }
    EXPECT_EQ(CSaveArea::Read(area.outside + "written"), "<missing>");

    // Writing through the link would change the file outside. Instead the link itself is replaced,
    // so the new file lies in the area and the one outside keeps its text.
    CallBuiltin("buffer_save_async", {Arg(b), Arg("linked"), Arg(0), Arg(-1)});
    double status = -1;
    EXPECT_EQ(RunHeadRequest(&status), 72);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::is_symlink(area.save + "default/linked"));
    EXPECT_EQ(CSaveArea::Read(area.save + "default/linked"), "AB");
    EXPECT_EQ(CSaveArea::Read(area.outside + "secret"), "SECRET");
}

// The range is clipped at both ends. Offset -1 with size 3 covers places -1, 0 and 1, of which 0
// and 1 exist, giving "ab"; size -1 means up to the end.
TEST_F(BufferBuiltins, AnAsyncSaveKeepsOnlyTheBytesOfItsRangeThatLieInTheBuffer)
{
    CSaveArea area;
    const double b = CallBuiltin("buffer_create", {Arg(4), Arg(BUFFER_FIXED), Arg(1)}).real;
    CallBuiltin("buffer_poke", {Arg(b), Arg(0), Arg(BUFFER_U32), Arg(0x64636261)});
    const struct
    {
        const char* name;
        int32_t offset, size;
        const char* bytes;
    } cases[] = {
        {"inside", 1, 2, "bc"},       {"past the end", 2, 100, "cd"}, {"whole", 0, -1, "abcd"},
        {"at the end", 4, 2, ""},     {"beyond the end", 9, 2, ""},   {"before the start", -1, 3, "ab"},
        {"wholly before", -5, 3, ""},
    };
    // All ranges go into one group, so a single pass of the asynchronous stage writes every file.
    CallBuiltin("buffer_async_group_begin", {Arg("ranges")});
    for (const auto& c : cases)
        CallBuiltin("buffer_save_async", {Arg(b), Arg(c.name), Arg(c.offset), Arg(c.size)});
    CallBuiltin("buffer_async_group_end", {});
    Event_DispatchAsync();
    // A range that holds no byte still makes an empty file; a file that was not written would read
    // as "<missing>".
    for (const auto& c : cases)
        EXPECT_EQ(CSaveArea::Read(area.save + "ranges/" + c.name), c.bytes) << c.name;
}

// A save, an encoding, a partial load and a copy take only the bytes of their range that lie in the buffer or
// file they read: a range past the end takes nothing, not the last byte held there.
TEST_F(BufferBuiltins, RangesReadOnlyTheBytesThatLieInTheirSource)
{
    CSaveArea area;
    const double b = CallBuiltin("buffer_create", {Arg(4), Arg(BUFFER_FIXED), Arg(1)}).real;
    CallBuiltin("buffer_poke", {Arg(b), Arg(0), Arg(BUFFER_U32), Arg(0x64636261)});
    const struct
    {
        const char* name;
        int32_t offset, size;
        const char* bytes;
    } saves[] = {
        {"past the end", 2, 100, "cd"}, {"at the end", 4, 2, ""},          {"beyond the end", 9, 2, ""},
        {"whole", 0, -1, "abcd"},       {"before the start", -1, 3, "ab"}, {"wholly before", -5, 3, ""},
    };
    for (const auto& c : saves)
    {
        CallBuiltin("buffer_save_ext", {Arg(b), Arg(c.name), Arg(c.offset), Arg(c.size)});
        EXPECT_EQ(CSaveArea::Read(area.save + c.name), c.bytes) << c.name;
    }
    EXPECT_EQ(CallBuiltin("buffer_base64_encode", {Arg(b), Arg(9), Arg(2)}).text, "");
    // Only the byte at place 3 exists, the letter d. Its bits 01100100 split into 25 and 0, which
    // are Z and A, with two signs of padding.
    EXPECT_EQ(CallBuiltin("buffer_base64_encode", {Arg(b), Arg(3), Arg(2)}).text, "ZA==");

    // Copies the buffer's whole content with its size, so a comparison also notices a buffer that
    // has grown.
    auto bytes = [](double index) {
        const IBuffer* buffer = Buffer_GetFromIndex(int32_t(index));
        return std::string(reinterpret_cast<const char*>(buffer->m_pData), size_t(buffer->m_Size));
    };
    CSaveArea::Write(area.save + "ten", "0123456789");
    const double loaded = CallBuiltin("buffer_create", {Arg(4), Arg(BUFFER_FIXED), Arg(1)}).real;
    // The arguments are the buffer, the file, the place in the file, the size and the place in the
    // buffer. The file has 10 bytes, so places 10 and 100 give nothing, and place 8 gives "89",
    // which lands at place 2.
    CallBuiltin("buffer_load_partial", {Arg(loaded), Arg("ten"), Arg(10), Arg(5), Arg(0)});
    CallBuiltin("buffer_load_partial", {Arg(loaded), Arg("ten"), Arg(100), Arg(5), Arg(1)});
    CallBuiltin("buffer_load_partial", {Arg(loaded), Arg("ten"), Arg(8), Arg(5), Arg(2)});
    // The length is given because the text starts with zeros. An 8 is no octal digit, so the
    // second escape ends before it and the four bytes are 0, 0, '8' and '9'.
    EXPECT_EQ(bytes(loaded), std::string("\0\089", 4));
    // Offset 4 is the end of the source and copies nothing; offset 3 has only the letter d, which
    // goes to place 1. A second byte would have to grow the growing buffer, which must stay at 2
    // bytes.
    for (const int type : {BUFFER_FIXED, BUFFER_GROW, BUFFER_WRAP})
    {
        const double copy = CallBuiltin("buffer_create", {Arg(2), Arg(type), Arg(1)}).real;
        CallBuiltin("buffer_copy", {Arg(b), Arg(4), Arg(2), Arg(copy), Arg(0)});
        CallBuiltin("buffer_copy", {Arg(b), Arg(3), Arg(2), Arg(copy), Arg(1)});
        EXPECT_EQ(bytes(copy), std::string("\0d", 2)) << "type " << type;
    }
}

// Works on the request list directly, without the frame's dispatch. A posted result joins the end
// of the list, and a buffer posted with it is deleted by the request's cleanup.
TEST(AsyncRequests, PostedResultsRunInOrderAndDeleteTheirBuffers)
{
    const int32_t buffer = Buffer_Create(4, BUFFER_FIXED, 1);
    // Taken before posting, so that the two requests can be expected to get this id and the next.
    const int32_t first = AsyncRequestNextId;
    const int32_t posted = CreateDsMapFromPairs(0);
    Async_PostMapEvent(-1, 74);
    Async_PostMapBufferEvent(posted, buffer, 73);
    ASSERT_NE(g_pHttpRequests, nullptr);
    EXPECT_EQ(g_pHttpRequests->m_ID, first);
    ASSERT_NE(g_pHttpRequests->m_pNext, nullptr);
    EXPECT_EQ(g_pHttpRequests->m_pNext->m_ID, first + 1) << "posted results join the tail";
    int32_t map = -1;
    HTTP_REQ_CONTEXT* second = g_pHttpRequests->m_pNext;
    // The result step hands back the map that was posted and not a copy, so from here on the test
    // has to destroy it.
    EXPECT_EQ(second->m_pResult(second, second->m_pContext, &map), 73);
    EXPECT_EQ(map, posted);
    DsMap_Destroy(map);
    // As the dispatch does: a request's cleanup runs before it goes.
    HTTP_REQ_CONTEXT* head = g_pHttpRequests;
    HttpRequest_Remove(head);
    // The cleanup deletes the buffer while the request still exists; removing the request first
    // would leave nothing to clean up.
    HttpRequest_Cleanup(second);
    EXPECT_EQ(Buffer_GetFromIndex(buffer), nullptr);
    HttpRequest_Remove(second);
    EXPECT_EQ(g_pHttpRequests, nullptr);
}

TEST_F(BufferBuiltins, SurfaceCrossingsNeedAnExistingSurface)
{
    const double b = CallBuiltin("buffer_create", {Arg(16), Arg(BUFFER_FIXED), Arg(1)}).real;
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"buffer_get_surface", {Arg(b), Arg(12345), Arg(0), Arg(0), Arg(0)},
                     "Error in buffer_get_surface(): surface does not exist"});
    cases.push_back({"buffer_set_surface", {Arg(b), Arg(12345), Arg(0), Arg(0), Arg(0)},
                     "Error in buffer_set_surface(): surface does not exist"});
    cases.push_back({"buffer_get_surface", {Arg(99), Arg(0), Arg(0), Arg(0), Arg(0)},
                     "Error in buffer_get_surface(): Illegal Buffer Index"});
    // One argument short of the five that the other cases pass.
    cases.push_back({"buffer_set_surface", {Arg(b), Arg(0), Arg(0), Arg(0)},
                     "Error in buffer_set_surface(): Illegal argument count"});
    for (Case& c : cases)
    {
        Fixture::ClearLastError();
        const std::string name = c.name;
        EXPECT_EQ(CallBuiltin(c.name, std::move(c.args)).real, -1) << name;
        // Searching for the message between line breaks requires it to be a line of its own, with
        // nothing before or after it.
        EXPECT_NE(LastError().find("\n" + std::string(c.message) + "\n"), std::string::npos) << LastError();
    }
}

TEST_F(BufferBuiltins, AsyncRequestsReportTheirStatusInTheEventMap)
{
    CSaveArea area;
    const auto runHead = RunHeadRequest;
    const double b = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    CallBuiltin("buffer_poke", {Arg(b), Arg(0), Arg(BUFFER_U16), Arg(0x4241)});
    double status = -1;
    // The id comes back at once, while the outcome waits for the event map, which RunHeadRequest
    // reads.
    EXPECT_GE(CallBuiltin("buffer_save_async", {Arg(b), Arg("ok.bin"), Arg(0), Arg(2)}).real, 0);
    EXPECT_EQ(runHead(&status), 72);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(CSaveArea::Read(area.save + "default/ok.bin"), "AB") << "single calls use the group default";

    EXPECT_GE(CallBuiltin("buffer_load_async", {Arg(b), Arg("missing.bin"), Arg(0), Arg(-1)}).real, 0);
    EXPECT_EQ(runHead(&status), 72);
    EXPECT_EQ(status, 0) << "a file found nowhere";
    // A failed load must not resize the buffer or clear it before it knows that there is a file.
    EXPECT_EQ(Buffer_GetFromIndex(int32_t(b))->m_Size, 2);
    EXPECT_EQ(Buffer_GetFromIndex(int32_t(b))->m_pData[0], 'A') << "the buffer is unchanged";

    // A file that cannot go where it was asked to (past the largest size a buffer takes) is not loaded.
    EXPECT_GE(CallBuiltin("buffer_load_async", {Arg(b), Arg("default/ok.bin"), Arg(2147483000), Arg(-1)}).real, 0);
    EXPECT_EQ(runHead(&status), 72);
    EXPECT_EQ(status, 0) << "nothing could be loaded";
    EXPECT_EQ(Buffer_GetFromIndex(int32_t(b))->m_Size, 2);
}

TEST_F(BufferBuiltins, GroupMisuseIsAnErrorOfTheEventAndTheGameGoesOn)
{
    CSaveArea area;
    const double b = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    struct Case
    {
        // These calls bring the group into the state the misuse needs. Their own errors are
        // cleared before the checked call, so only its message can match.
        std::vector<std::pair<const char*, std::vector<RValue>>> before; // calls made first
        const char* name;
        std::vector<RValue> args;
        double result;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({{}, "buffer_async_group_end", {}, -1, "no matching buffer_group_begin"});
    cases.push_back(
        {{{"buffer_async_group_begin", {Arg("g")}}}, "buffer_async_group_end", {}, -1, "no content in group to save"});
    // The second begin names another group, yet the open one still counts; the message does not
    // depend on the names.
    cases.push_back({{{"buffer_async_group_begin", {Arg("g")}}},
                     "buffer_async_group_begin",
                     {Arg("h")},
                     0,
                     "only one buffer group at a time"});
    cases.push_back({{},
                     "buffer_async_group_begin",
                     {Arg("a/b")},
                     0,
                     "Group name should not contain whitespace or slash characters."});
    cases.push_back({{},
                     "buffer_async_group_begin",
                     {Arg("a b")},
                     0,
                     "Group name should not contain whitespace or slash characters."});
    cases.push_back(
        {{{"buffer_async_group_begin", {Arg("g")}}, {"buffer_save_async", {Arg(b), Arg("s"), Arg(0), Arg(2)}}},
         "buffer_load_async",
         {Arg(b), Arg("l"), Arg(0), Arg(-1)},
         -1,
         "mixing async save and loads in the same group"});
    cases.push_back(
        {{{"buffer_async_group_begin", {Arg("g")}}, {"buffer_load_async", {Arg(b), Arg("l"), Arg(0), Arg(-1)}}},
         "buffer_save_async",
         {Arg(b), Arg("s"), Arg(0), Arg(2)},
         -1,
         "mixing async save and loads in the same group"});
    for (Case& c : cases)
    {
        // Several cases leave a group open, which would make the next case's begin fail for the
        // wrong reason.
        BufferGroup_Reset();
        for (auto& call : c.before)
            CallBuiltin(call.first, std::move(call.second));
        Fixture::ClearLastError();
        const std::string name = c.name;
        EXPECT_EQ(CallBuiltin(c.name, std::move(c.args)).real, c.result) << name << " " << c.message;
        EXPECT_NE(LastError().find("\n" + std::string(c.message) + "\n"), std::string::npos)
            << name << ": " << LastError();
    }
}

// A game that began a group and restarted before it ended it: the restarted game's first group opens, and a
// save into it is written under that group's name, with nothing of the group the game before it left open.
TEST_F(BufferBuiltins, ARestartedGamesFirstGroupOpensWhateverGroupTheGameBeforeLeftOpen)
{
    CSaveArea area;
    // Registered for the length of this test only, so that ending the game also ends the services
    // of the built-ins, the open group among them.
    FrameService_Register(GAME_END_SERVICE_BUILTINS, Services_EndGame);
    const double b = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    CallBuiltin("buffer_async_group_begin", {Arg("old")});
    // The item waits in a group that is never ended, so no request exists for it yet.
    CallBuiltin("buffer_save_async", {Arg(b), Arg("left.bin"), Arg(0), Arg(2)});
    Run_EndGame();
    FrameService_Register(GAME_END_SERVICE_BUILTINS, nullptr);
    Fixture::ClearLastError();
    CallBuiltin("buffer_async_group_begin", {Arg("new")});
    // A group still open here would give the error that only one group is allowed at a time.
    EXPECT_EQ(LastError(), "");
    CallBuiltin("buffer_save_async", {Arg(b), Arg("kept.bin"), Arg(0), Arg(2)});
    EXPECT_GE(CallBuiltin("buffer_async_group_end", {}).real, 0);
    EXPECT_EQ(LastError(), "");
    Event_DispatchAsync();
    EXPECT_TRUE(std::filesystem::exists(area.save + "new/kept.bin"));
    // The item left waiting must not turn up under the new group's name, nor, by the next check,
    // under the old one.
    EXPECT_FALSE(std::filesystem::exists(area.save + "new/left.bin"));
    EXPECT_FALSE(std::filesystem::exists(area.save + "old"));
}

// A slot number alone does not identify a buffer, because a deleted buffer's slot is given to the
// next one created. A pending request must notice that the buffer it was made for is gone.
TEST_F(BufferBuiltins, PendingWorkNeverReachesALaterBufferInADeletedBuffersSlot)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "ten.bin", "0123456789");
    const double first = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    EXPECT_GE(CallBuiltin("buffer_load_async", {Arg(first), Arg("ten.bin"), Arg(0), Arg(-1)}).real, 0);
    CallBuiltin("buffer_delete", {Arg(first)});
    const double other = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    // Without the reused slot the test would prove nothing, so it stops here if the index differs.
    ASSERT_EQ(other, first) << "the slot is reused";
    CallBuiltin("buffer_poke", {Arg(other), Arg(0), Arg(BUFFER_U16), Arg(0x7a79)});
    Event_DispatchAsync();
    // The load would have grown this buffer to the 10 bytes of the file and overwritten the two
    // poked ones.
    EXPECT_EQ(Buffer_GetFromIndex(int32_t(other))->m_Size, 2);
    EXPECT_EQ(CallBuiltin("buffer_peek", {Arg(other), Arg(0), Arg(BUFFER_U16)}).real, 0x7a79);

    // A posted result deletes its own buffer after the event, never the one the event made in its slot.
    const int32_t posted = Buffer_Create(4, BUFFER_FIXED, 1);
    // The request is tied to the buffer as it is now. That buffer is then deleted and another made
    // in its slot, which the cleanup must leave alone.
    Async_PostMapBufferEvent(-1, posted, 73);
    Buffer_Delete(posted);
    const int32_t made = Buffer_Create(4, BUFFER_FIXED, 1);
    ASSERT_EQ(made, posted);
    HTTP_REQ_CONTEXT* request = g_pHttpRequests;
    HttpRequest_Cleanup(request);
    HttpRequest_Remove(request);
    EXPECT_NE(Buffer_GetFromIndex(made), nullptr);
}

// Asynchronous saves and loads of one frame act in the order the game asked for them: the later save of a file
// is the one it holds, in a group too, and a load asked for after a save reads what that save wrote.
TEST_F(BufferBuiltins, AsyncWorkOfOneFrameKeepsTheOrderItWasAskedIn)
{
    CSaveArea area;
    const double b = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    const double target = CallBuiltin("buffer_create", {Arg(2), Arg(BUFFER_FIXED), Arg(1)}).real;
    CallBuiltin("buffer_poke", {Arg(b), Arg(0), Arg(BUFFER_U16), Arg(0x4241)}); // "AB"
    // The id is kept so that the head of the list can be checked against it after more requests
    // have joined.
    const double first = CallBuiltin("buffer_save_async", {Arg(b), Arg("x.bin"), Arg(0), Arg(2)}).real;
    CallBuiltin("buffer_async_group_begin", {Arg("g")});
    CallBuiltin("buffer_save_async", {Arg(b), Arg("y.bin"), Arg(0), Arg(2)});
    // The content changes between two saves of the same name, so the file tells which save came
    // last.
    CallBuiltin("buffer_poke", {Arg(b), Arg(0), Arg(BUFFER_U16), Arg(0x4443)}); // "CD"
    CallBuiltin("buffer_save_async", {Arg(b), Arg("y.bin"), Arg(0), Arg(2)});
    CallBuiltin("buffer_async_group_end", {});
    CallBuiltin("buffer_save_async", {Arg(b), Arg("x.bin"), Arg(0), Arg(2)});
    // Asked for after both saves of x.bin, so it must find the text of the second. Run before it,
    // the load would read "AB" or find no file.
    CallBuiltin("buffer_load_async", {Arg(target), Arg("x.bin"), Arg(0), Arg(-1)});
    ASSERT_NE(g_pHttpRequests, nullptr);
    EXPECT_EQ(g_pHttpRequests->m_ID, int32_t(first)) << "the first request asked for is the first on the list";
    Event_DispatchAsync();
    EXPECT_EQ(CSaveArea::Read(area.save + "default/x.bin"), "CD");
    EXPECT_EQ(CSaveArea::Read(area.save + "g/y.bin"), "CD");
    // The first request being at the head shows only where the list starts; the loaded bytes show
    // that the requests also ran in that order.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_GetFromIndex(int32_t(target))->m_pData), 2), "CD");
}

// A buffer named by NaN, an infinity or a 64-bit integer past 32 bits is no buffer: each built-in refuses it as
// a missing one, and buffer 0, which the getter's 0 (or the integer's low bits) would name, is left as it was.
TEST_F(BufferBuiltins, ABufferNamedByANumberThatIsNoWholeNumberOf32BitsIsMissing)
{
    CSaveArea area;
    const double zero = CallBuiltin("buffer_create", {Arg(8), Arg(BUFFER_FIXED), Arg(1)}).real;
    // The test depends on this buffer being number 0, since that is the index the unusable values
    // would turn into.
    ASSERT_EQ(zero, 0);
    CallBuiltin("buffer_poke", {Arg(zero), Arg(0), Arg(BUFFER_U32), Arg(0x04030201)});
    const double other = CallBuiltin("buffer_create", {Arg(8), Arg(BUFFER_FIXED), Arg(1)}).real;
    // A copy of the bytes rather than a pointer, so it still shows the old content if a call
    // changes the buffer.
    const std::string before(reinterpret_cast<const char*>(Buffer_GetFromIndex(0)->m_pData), 8);

    RValue wide{};
    wide.kind = VALUE_INT64;
    // 2^32 has a low word of 0, so cutting it to 32 bits would name buffer 0.
    wide.v64 = int64_t{1} << 32;
    struct Case
    {
        const char* name;
        std::vector<RValue> rest; // the arguments after the buffer
        const char* message;      // "" when the built-in does nothing without a word
    };
    // The bytes differ from those in buffer 0, so a load that reached it would show. The saves
    // below name the same file, so its content also tells whether one of them went through.
    CSaveArea::Write(area.save + "nan.bin", "\x09\x09\x09\x09\x09\x09\x09\x09");
    for (const RValue& bad :
         {Arg(std::numeric_limits<double>::quiet_NaN()), Arg(std::numeric_limits<double>::infinity()), wide})
    {
        // The call takes its strings, so each value gets cases of its own.
        std::vector<Case> cases = {
            {"buffer_write", {Arg(BUFFER_U8), Arg(9)}, "Illegal Buffer Index"},
            {"buffer_read", {Arg(BUFFER_U8)}, "Illegal Buffer Index"},
            {"buffer_peek", {Arg(0), Arg(BUFFER_U8)}, "Illegal Buffer Index"},
            {"buffer_poke", {Arg(0), Arg(BUFFER_U8), Arg(9)}, "Illegal Buffer Index"},
            {"buffer_seek", {Arg(0), Arg(4)}, "Illegal Buffer Index"},
            {"buffer_tell", {}, "Illegal Buffer Index"},
            {"buffer_get_size", {}, "Illegal Buffer Index"},
            {"buffer_resize", {Arg(64)}, "Illegal Buffer Index"},
            {"buffer_fill", {Arg(0), Arg(BUFFER_U8), Arg(9), Arg(8)}, "Illegal Buffer Index"},
            {"buffer_md5", {Arg(0), Arg(8)}, "Illegal Buffer Index"},
            {"buffer_base64_encode", {Arg(0), Arg(8)}, "Illegal Buffer Index"},
            {"buffer_base64_decode_ext", {Arg("CQkJCQ=="), Arg(0)}, "Illegal Buffer Index"},
            {"buffer_get_address", {}, "buffer_get_address: Illegal Buffer Index"},
            {"buffer_save", {Arg("nan.bin")}, "Illegal Buffer Index"},
            {"buffer_load_ext", {Arg("nan.bin"), Arg(0)}, "Illegal Buffer Index"},
            {"buffer_save_async", {Arg("nan.bin"), Arg(0), Arg(8)}, "Illegal Buffer Index"},
            {"buffer_load_async", {Arg("nan.bin"), Arg(0), Arg(-1)}, "Illegal Buffer Index"},
            {"buffer_copy", {Arg(0), Arg(8), Arg(other), Arg(0)}, "Illegal Source Buffer Index"},
            {"buffer_get_surface",
             {Arg(0), Arg(0), Arg(0), Arg(0)},
             "Error in buffer_get_surface(): Illegal Buffer Index"},
            {"buffer_delete", {}, ""},
        };
        for (Case& c : cases)
        {
            Fixture::ClearLastError();
            std::vector<RValue> args = {bad};
            args.insert(args.end(), c.rest.begin(), c.rest.end());
            // The values now belong to args, and the call takes their strings. The list is emptied
            // so that nothing uses them a second time.
            c.rest.clear();
            CallBuiltin(c.name, std::move(args));
            const std::string error = LastError();
            if (c.message[0] == 0)
                EXPECT_EQ(error, "") << c.name;
            else
                EXPECT_NE(error.find(c.message), std::string::npos) << c.name << " of " << bad.val << ": " << error;
            // An asynchronous call that was accepted by mistake would do its work only here, so
            // the stage runs before buffer 0 is checked.
            Event_DispatchAsync();
            // Stops the test when the buffer is gone, as after a wrong buffer_delete, because the
            // next checks read through it.
            ASSERT_NE(Buffer_GetFromIndex(0), nullptr) << c.name;
            EXPECT_EQ(Buffer_GetFromIndex(0)->m_Size, 8) << c.name;
            // A seek, read or write that reached the buffer would have moved its position even
            // where the bytes stayed the same.
            EXPECT_EQ(Buffer_GetFromIndex(0)->m_Position, 0) << c.name;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_GetFromIndex(0)->m_pData), 8), before) << c.name;
        }
    }

    // Buffer 0 given as the destination of a copy from a real source, by NaN.
    Fixture::ClearLastError();
    // Filled with 7 so that a copy landing in buffer 0 would differ from the bytes it had before.
    CallBuiltin("buffer_fill", {Arg(other), Arg(0), Arg(BUFFER_U8), Arg(7), Arg(8)});
    CallBuiltin("buffer_copy", {Arg(other), Arg(0), Arg(8), Arg(std::numeric_limits<double>::quiet_NaN()), Arg(0)});
    // A bad destination is reported with the same words as a bad source.
    EXPECT_NE(LastError().find("Illegal Source Buffer Index"), std::string::npos) << LastError();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_GetFromIndex(0)->m_pData), 8), before);
    EXPECT_EQ(CSaveArea::Read(area.save + "nan.bin"), std::string(8, '\x09')) << "no save reached the file";
}

// A place, size or type given beyond the 32-bit range, as a real or a 64-bit integer, is held at the end of the
// range on its own side: far past every buffer's end, or no type there is, where the getter read a real as the
// lowest integer and a 64-bit integer by its low word.
TEST_F(BufferBuiltins, APlaceSizeOrTypeBeyondThe32BitRangeIsHeldAtItsEnd)
{
    RValue wide{};
    wide.kind = VALUE_INT64;
    // The low word of 2^32 + 1 is 1, a usable place, so a value cut to 32 bits would touch the
    // second byte instead of being refused.
    wide.v64 = (int64_t{1} << 32) + 1;
    const RValue far = Arg(1e10);
    const double source = CallBuiltin("buffer_create", {Arg(4), Arg(BUFFER_FIXED), Arg(1)}).real;
    // The source holds a value that the cleared targets do not, so a copy that went ahead would be
    // seen.
    CallBuiltin("buffer_fill", {Arg(source), Arg(0), Arg(BUFFER_U8), Arg(7), Arg(4)});
    const double b = CallBuiltin("buffer_create", {Arg(8), Arg(BUFFER_FIXED), Arg(1)}).real;
    const double grow = CallBuiltin("buffer_create", {Arg(8), Arg(BUFFER_GROW), Arg(1)}).real;
    auto bytes = [](double buffer)
    {
        IBuffer* it = Buffer_GetFromIndex(int32_t(buffer));
        return std::string(reinterpret_cast<const char*>(it->m_pData), size_t(it->m_Size));
    };
    // Each call starts from this pattern. The cases write 9 and the source holds 7, so any byte
    // stored by mistake stands out.
    const std::string clear(8, '\x11');
    for (const RValue& beyond : {far, wide})
    {
        // Both kinds of buffer must refuse: the growing one may not try to stretch to a place at
        // the end of the 32-bit range.
        for (double target : {b, grow})
        {
            CallBuiltin("buffer_seek", {Arg(target), Arg(0), Arg(0)});
            struct Case
            {
                const char* name;
                std::vector<RValue> args;
                double result;
            };
            // The order matters, because the buffer's position carries over. The first seek leaves
            // it at 2147483647, where the write answers -2; the second brings it back to 0, so the
            // next write fails with -1 for its type and not for its place.
            std::vector<Case> cases;
            cases.push_back({"buffer_seek", {Arg(target), Arg(0), beyond}, 2147483647});
            cases.push_back({"buffer_write", {Arg(target), Arg(BUFFER_U8), Arg(9)}, -2});
            cases.push_back({"buffer_seek", {Arg(target), Arg(0), Arg(0)}, 0});
            cases.push_back({"buffer_write", {Arg(target), beyond, Arg(9)}, -1});
            cases.push_back({"buffer_poke", {Arg(target), beyond, Arg(BUFFER_U8), Arg(9)}, 0});
            cases.push_back({"buffer_peek", {Arg(target), beyond, Arg(BUFFER_U8)}, 0});
            cases.push_back({"buffer_fill", {Arg(target), beyond, Arg(BUFFER_U8), Arg(9), Arg(8)}, 0});
            cases.push_back({"buffer_copy", {Arg(source), Arg(0), Arg(4), Arg(target), beyond}, 0});
            for (Case& c : cases)
            {
                const std::string name = c.name;
                IBuffer* it = Buffer_GetFromIndex(int32_t(target));
                // Put back before each case, so that a wrong write is blamed on the call that made
                // it.
                std::memset(it->m_pData, 0x11, 8);
                EXPECT_EQ(CallBuiltin(c.name, std::move(c.args)).real, c.result) << name << " of " << target;
                // The comparison covers the length too, so a growing buffer that grew without
                // storing anything also fails.
                EXPECT_EQ(bytes(target), clear) << name << " of " << target;
            }
            Fixture::ClearLastError();
            // The size is held at 2147483647, which is itself refused, so the buffer keeps its 8
            // bytes.
            CallBuiltin("buffer_resize", {Arg(target), beyond});
            EXPECT_NE(LastError().find("Illegal size"), std::string::npos) << LastError();
            EXPECT_EQ(CallBuiltin("buffer_get_size", {Arg(target)}).real, 8);
        }
        Fixture::ClearLastError();
        EXPECT_EQ(CallBuiltin("buffer_create", {beyond, Arg(BUFFER_GROW), Arg(1)}).real, -1);
        EXPECT_NE(LastError().find("buffer_create: Illegal size"), std::string::npos) << LastError();
        // A copy from past the source's end takes no byte: not its first, nor its last.
        CallBuiltin("buffer_poke", {Arg(source), Arg(3), Arg(BUFFER_U8), Arg(5)});
        // The source's last byte was just set to 5 and its first is still 7, so the target would
        // tell which of them a wrongly held place had read.
        CallBuiltin("buffer_copy", {Arg(source), beyond, Arg(4), Arg(b), Arg(0)});
        EXPECT_EQ(bytes(b), clear);
        // Restores the source, so the second value of the outer loop meets the same bytes as the
        // first.
        CallBuiltin("buffer_poke", {Arg(source), Arg(3), Arg(BUFFER_U8), Arg(7)});
    }
    RValueRelease(&wide);
}

// The Base64 text of a buffer of 1.5 GiB is 2^31 characters, one more than a string can count: the encoding is
// refused with its initial result, where a string came back whose length had turned below zero.
TEST_F(BufferBuiltins, ABase64TextTooLongForAStringIsRefused)
{
    // 3 << 29 is 1610612736 bytes. Base64 makes 4 characters of every 3 bytes, so 536870912 groups
    // give 2147483648 characters, one past the largest signed 32-bit length.
    const double b = CallBuiltin("buffer_create", {Arg(3 << 29), Arg(BUFFER_FIXED), Arg(1)}).real;
    // The test needs the memory for a buffer this large and stops here when it cannot be had.
    ASSERT_GE(b, 0) << LastError();
    const Fixture::CallResult encoded = CallBuiltin("buffer_base64_encode", {Arg(b), Arg(0), Arg(-1)});
    // The kind is checked first: a refused call leaves a number as its result, where an encoding
    // would have made a string.
    EXPECT_EQ(encoded.kind, uint32_t(VALUE_REAL)) << "a text of " << encoded.text.size() << " characters";
    EXPECT_EQ(encoded.real, -1.0);
    EXPECT_NE(LastError().find("buffer_base64_encode: text too long"), std::string::npos) << LastError();
    // A range of it whose text fits is encoded.
    EXPECT_EQ(CallBuiltin("buffer_base64_encode", {Arg(b), Arg(5), Arg(4)}).text, "AAAAAA==");
}
