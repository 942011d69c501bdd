// The buffer built-ins: argument checks and conversions around the buffer table, and the asynchronous
// save and load groups that report through the request list.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/VertexBuffer.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Support/DS_Map.h"
#include "Host/Win32/Process.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace
{
const char* const kFile = "Files/Function/Function_Buffer";

// The built-ins put their failure value in the result before they check anything, so a plain
// return after a report leaves that value for the game. Nothing here stops the caller: each one
// decides for itself whether to return.
void Report(const char* prefix, const char* message)
{
    std::string text = std::string(prefix) + message;
    Error_ShowAction(text.c_str(), false);
}

// Checks the count and the kinds ('r' number, 's' string, '*' any); reports the first misuse.
bool CheckArguments(const char* prefix, int32_t count, RValue* arguments, const char* kinds)
{
    // The kinds text carries both rules at once: its length is the required count and each letter
    // is the kind for that place. "rsr" asks for exactly three arguments: a number, a string and a
    // number.
    const int32_t expected = int32_t(std::strlen(kinds));
    if (count != expected)
    {
        Report(prefix, "Illegal argument count");
        return false;
    }
    for (int32_t i = 0; i < expected; ++i)
    {
        // A '*' matches neither half of the test, so that argument passes whatever it holds and
        // the called buffer method has to judge it.
        if ((kinds[i] == 'r' && !ZVIsNumber(arguments[i])) ||
            (kinds[i] == 's' && arguments[i].Kind() != VALUE_STRING))
        {
            Report(prefix, "Illegal argument type");
            return false;
        }
    }
    return true;
}

// A place, size, count, type or base by its whole value, held at the end of the 32-bit range on its own side: one
// beyond it lies past every buffer's end and names no type, where the getter read a real as the lowest integer
// and a 64-bit integer by its low word. NaN and the infinities are 0, as for the getter.
int32_t WholeArgument(RValue* arguments, int32_t i)
{
    // With these bounds 5000000000 becomes 2147483647 and -5000000000 becomes -2147483648, so the
    // callers' own range tests still see the value on the right side.
    return int32_t(ZVGetWholeHeld(arguments, i, INT32_MIN, INT32_MAX));
}

// A number that is no whole number of 32 bits names no buffer (not buffer 0, as the getter would read NaN).
IBuffer* BufferArgument(const char* prefix, RValue* arguments, int32_t i)
{
    // Callers that need the index itself, to delete the buffer, compare two buffers or take a
    // handle, do the lookup on their own instead of calling this.
    IBuffer* buffer = Buffer_GetFromIndex(ZVGetIndex(arguments, i));
    if (buffer == nullptr) Report(prefix, "Illegal Buffer Index");
    return buffer;
}

// Asynchronous save and load groups.
struct SaveLoadItem
{
    // While a group is being gathered the newest item is at the head; SaveLoad_NewRequest turns
    // the list round before a request takes it.
    SaveLoadItem* pNext;
    uint64_t buffer; // load items: a deleted buffer (or a later one in its slot) receives nothing
    // The item's own copy, since the item outlives the call whose argument it came from. FreeItems
    // releases it.
    char* pName;
    // Save items only: the bytes taken out of the buffer when the save was asked for, owned by the
    // item. It stays null for a load, and for a save whose range holds no bytes.
    uint8_t* pData;
    // For a save, the number of bytes in pData; for a load, the size the game gave, handed on to
    // Buffer_CopyMemory when the file has been read.
    int32_t size;
    // For a load, the place in the buffer where the file's bytes go. A save leaves it 0, because
    // its range was already applied when the bytes were taken.
    int32_t offset;
};

// The one group being gathered, shared by the async built-ins. A null pName means that no group is
// open, and then a save or load becomes a request of its own at once. The lists are therefore
// empty whenever a group begins: each lone call hands its item over before it returns.
struct GroupState
{
    char* pName = nullptr;
    SaveLoadItem* pSaves = nullptr;
    SaveLoadItem* pLoads = nullptr;
    char* pSubtitle = nullptr;
    char* pSlotTitle = nullptr;
    bool showDialog = false;
    int32_t savePadIndex = 0;
    int32_t saveSlotSize = 0;
} s_Group;

// Releases a whole list with the names and bytes its items own. The next pointer has to be read
// before the item is deleted.
void FreeItems(SaveLoadItem* item)
{
    while (item != nullptr)
    {
        SaveLoadItem* next = item->pNext;
        MemoryManager::Free(item->pName);
        MemoryManager::Free(item->pData);
        delete item;
        item = next;
    }
}

// One save or load request in the request list. It takes over the item list it is given and frees
// it in its destructor, which overrides the base's, so deleting it through a base pointer releases
// the items too.
struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT
{
    ASYNC_SAVE_LOAD_REQ_CONTEXT(SaveLoadItem* items, const char* group, bool save, bool grouped);
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override
    {
        FreeItems(m_pItems);
        MemoryManager::Free(m_pGroupName);
    }

    // Owned, and in the order of the game's calls, which is the order SaveLoad_Run works through
    // them.
    SaveLoadItem* m_pItems;
    // The request's own copy: the folder the files are saved under, and the first place a load
    // looks.
    char* m_pGroupName;
    // 1 for a save, 0 for a load. SaveLoad_Run chooses its branch by it and
    // BufferGroup_FinishSaves uses it to leave loads alone.
    int32_t m_Save;
    // Starts as success and only ever drops to 0. One failing item marks the whole request as
    // failed, though the items after it are still carried out.
    int32_t m_ResultStatus = 1;
    int32_t m_Error = 0;
    // 1 for a request made by buffer_async_group_end, 0 for a lone save or load.
    int32_t m_Group;
};

// Builds the map the game receives for a finished request. Each of the three entries is passed as
// a key, a number and a text pointer that is null here. The "id" is the number that the save, load
// or group-end call returned, so the game can match the answer to its request.
int32_t SaveLoad_Complete(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    auto* context = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request);
    *asyncLoad = CreateDsMapFromPairs(3, "id", double(context->m_ID), nullptr, "status",
                                      double(context->m_ResultStatus), nullptr, "error", double(context->m_Error),
                                      nullptr);
    return 72;
}

// Carries out every item of a request in a single call, with no waiting between items, and marks
// the request finished at the end.
void SaveLoad_Run(HTTP_REQ_CONTEXT* request)
{
    auto* context = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request);
    // BufferGroup_FinishSaves can run a request ahead of its ordinary poll. Without this test a
    // second call would write all the files again.
    if (context->m_Status == ASYNC_STATUS_FINISHED) return;
    if (context->m_Save)
    {
        char folder[LOADSAVE_PATH_SIZE];
        // The folder comes from the group's name and is the same for all items, so it is worked
        // out once. An empty folder text is taken as having no place to write, and every item then
        // fails.
        LoadSave_SaveFileName(folder, sizeof folder, context->m_pGroupName);
        for (SaveLoadItem* item = context->m_pItems; item != nullptr; item = item->pNext)
        {
            // An item of no name names the group's folder itself, which is never written as a file.
            const std::string path = std::string(folder) + "/" + item->pName;
            // The folder and name tests come first, so a write is tried only with both parts
            // present. A failure is noted in the status and the loop goes on to the next item.
            if (folder[0] == 0 || item->pName[0] == 0 || !LoadSave_WriteFile(path.c_str(), item->pData, item->size))
                context->m_ResultStatus = 0;
        }
    }
    else
    {
        for (SaveLoadItem* item = context->m_pItems; item != nullptr; item = item->pNext)
        {
            // The group's folder is tried first and the bare name second: "a.dat" in group
            // "default" is looked for as "default/a.dat" and, if that gives no bytes, as "a.dat".
            const std::string path = std::string(context->m_pGroupName) + "/" + item->pName;
            int32_t length = 0;
            // An empty name skips both reads, leaves the bytes null and so counts as a failed
            // item.
            void* bytes = item->pName[0] != 0 ? LoadSave_ReadFile(path.c_str(), &length) : nullptr;
            if (bytes == nullptr && item->pName[0] != 0) bytes = LoadSave_ReadFile(item->pName, &length);
            // The handle is resolved only now, when the bytes are ready, because the game may have
            // deleted the buffer since it asked for the load. A null here fails the item even
            // though its file was read. A file of length 0 skips the copy and counts as loaded.
            IBuffer* buffer = Buffer_GetFromHandle(item->buffer);
            // A file that cannot go where it was asked to (past the largest size a buffer takes) is not loaded.
            if (bytes == nullptr || buffer == nullptr ||
                (length > 0 &&
                 Buffer_CopyMemory(buffer, bytes, length, 0, item->size, item->offset, true, false, false) < 0))
                context->m_ResultStatus = 0;
            // The loop owns the bytes it read, so they are released here whether the copy was
            // made, refused or never tried.
            MemoryManager::Free(bytes);
        }
    }
    // Set last and for failed requests as well: a failure reaches the game through the "status"
    // entry, not by the request staying open.
    context->m_Status = ASYNC_STATUS_FINISHED;
}

// An item's file name; a text without a record (what an extension function that answers no text gives) is the
// empty name, which names no file.
char* ItemName(RValue* arguments, int32_t i)
{
    // The text is duplicated in either case, so FreeItems can release every item's name in the
    // same way.
    const char* name = ZVGetString(arguments, i);
    return ZVStrDup(name != nullptr ? name : "");
}

// The group name is duplicated because buffer_async_group_end frees its own copy straight after
// making the request. The items are not copied: from here on they belong to the request.
ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(SaveLoadItem* items, const char* group, bool save,
                                                         bool grouped)
    : HTTP_REQ_CONTEXT(nullptr, 0, SaveLoad_Complete, nullptr, nullptr, true), m_pItems(items),
      m_pGroupName(ZVStrDup(group)), m_Save(save ? 1 : 0), m_Group(grouped ? 1 : 0)
{
    // The poll function also serves as the mark of this request type: BufferGroup_FinishSaves
    // compares it before it casts a listed request.
    m_pPoll = SaveLoad_Run;
}

// Requests join the list's tail and their items run in the order the game gave them: a later save of a file is
// written after an earlier one, and a load after a save reads what was saved.
int32_t SaveLoad_NewRequest(bool save, const char* group, bool grouped)
{
    // Reverses the list in place by moving one item at a time to the front of a new one. Calls A,
    // B, C are held as C, B, A and come out as A, B, C. The next pointer is saved first because
    // the move overwrites it.
    SaveLoadItem* items = nullptr;
    for (SaveLoadItem* item = save ? s_Group.pSaves : s_Group.pLoads; item != nullptr;)
    {
        SaveLoadItem* next = item->pNext;
        item->pNext = items;
        items = item;
        item = next;
    }
    // Only one kind goes into a request, so items of the other kind are released here rather than
    // left for the next group.
    FreeItems(save ? s_Group.pLoads : s_Group.pSaves);
    // Both heads must be cleared: one list now belongs to the request and the other has just been
    // freed, so keeping either pointer would lead to a second free.
    s_Group.pSaves = nullptr;
    s_Group.pLoads = nullptr;
    auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(items, group, save, grouped);
    // The id goes back to the game, which sees it again in the map that SaveLoad_Complete builds.
    return request->m_ID;
}

void F_BufferCreate(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // -1 is the answer for every refused call; it is replaced only when Buffer_Create has been
    // reached.
    ZVSetReal(result, -1.0);
    const char* prefix = "buffer_create: ";
    if (!CheckArguments(prefix, count, arguments, "rrr")) return;
    const int32_t size = WholeArgument(arguments, 0);
    const int32_t alignment = WholeArgument(arguments, 2);
    if (size < 1)
    {
        Report(prefix, "Illegal size");
        return;
    }
    // This test has to come before the size test below, which subtracts the alignment and counts
    // on it being between 1 and 1024.
    if (alignment < 1 || alignment > 1024)
    {
        Report(prefix, "Illegal alignment size");
        return;
    }
    // The buffer's block holds its size and its alignment in 32 bits: a size that leaves no room for the
    // alignment cannot be made, whether the one asked for or the larger power of two it becomes (300 is 512).
    if (size > std::numeric_limits<int32_t>::max() - std::max(alignment, Buffer_Alignment(alignment)))
    {
        Report(prefix, "Illegal size");
        return;
    }
    ZVSetReal(result, Buffer_Create(size, WholeArgument(arguments, 1), alignment));
}

// An index that names no buffer is passed over without a report, unlike in the built-ins that go
// through BufferArgument.
void F_BufferDelete(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "r")) return;
    const int32_t index = ZVGetIndex(arguments, 0);
    IBuffer* buffer = Buffer_GetFromIndex(index);
    if (buffer == nullptr) return;
    // A buffer that is still counted as in use is kept and the misuse reported, so whoever holds
    // it does not lose it.
    if (buffer->m_UseCount > 0)
    {
        Report("", "Cannot delete buffer, it's in use");
        return;
    }
    Buffer_Delete(index);
}

void F_BufferWrite(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    // CheckArguments is not used here because the kind the third argument must have depends on the
    // buffer type in the second.
    if (count != 3)
    {
        Report("", "Illegal argument count");
        return;
    }
    if (!ZVIsNumber(arguments[0]) || !ZVIsNumber(arguments[1]))
    {
        Report("", "Illegal argument type");
        return;
    }
    IBuffer* buffer = BufferArgument("", arguments, 0);
    if (buffer == nullptr) return;
    const int32_t type = WholeArgument(arguments, 1);
    const uint32_t kind = arguments[2].Kind();
    // Three cases: BUFFER_STRING takes only a string, BUFFER_TEXT takes any kind, and every other
    // type takes only a real, a bool or a 32- or 64-bit integer.
    if ((type == BUFFER_STRING && kind != VALUE_STRING) ||
        (type != BUFFER_STRING && type != BUFFER_TEXT && kind != VALUE_REAL && kind != VALUE_BOOL &&
         kind != VALUE_INT32 && kind != VALUE_INT64))
    {
        Report("", "Wrong vtl type for buffer type");
        return;
    }
    ZVSetReal(result, buffer->Write(type, &arguments[2]));
}

void F_BufferRead(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "rr")) return;
    IBuffer* buffer = BufferArgument("", arguments, 0);
    if (buffer == nullptr) return;
    // Both signs are needed to tell a read outside the buffer: -3.0 by itself can be an ordinary
    // value stored there. The marker is then replaced by 0 so that the game does not take it for
    // data.
    if (buffer->Read(WholeArgument(arguments, 1), result) != 0 && result->Kind() == VALUE_REAL && result->val == -3.0)
    {
        Report("", "Attempting to read from outside the buffer, returning 0");
        ZVSetReal(result, 0.0);
    }
}

// The result is set to 0 beforehand and handed to Peek to fill; nothing here reports on what Peek
// finds.
void F_BufferPeek(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "rrr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
        buffer->Peek(WholeArgument(arguments, 1), WholeArgument(arguments, 2), result);
}

void F_BufferPoke(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    // The count is tested by hand first because arguments[2] is read below, before CheckArguments
    // runs.
    if (count != 4)
    {
        Report("", "Illegal argument count");
        return;
    }
    // A string poke (types 11 and 13) takes a string value.
    const int32_t type = ZVIsNumber(arguments[2]) ? WholeArgument(arguments, 2) : 0;
    const bool textType = type == BUFFER_STRING || type == BUFFER_TEXT;
    // The type decides which kinds are asked for: a text type lets the value be anything, the
    // others need a number. A type that is itself no number was taken as 0, so "rrrr" applies and
    // the check fails on the third argument.
    if (!CheckArguments("", count, arguments, textType ? "rrr*" : "rrrr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
        buffer->Poke(WholeArgument(arguments, 1), type, &arguments[3]);
}

void F_BufferSeek(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (!CheckArguments("", count, arguments, "rrr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
        ZVSetReal(result, buffer->Seek(WholeArgument(arguments, 1), WholeArgument(arguments, 2)));
}

void F_BufferTell(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (!CheckArguments("", count, arguments, "r")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0)) ZVSetReal(result, buffer->m_Position);
}

void F_BufferGetSize(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (!CheckArguments("", count, arguments, "r")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0)) ZVSetReal(result, buffer->m_Size);
}

void F_BufferResize(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "rr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
    {
        // A size beyond what the buffer's block can hold with its alignment is as illegal as a negative one.
        const int32_t size = WholeArgument(arguments, 1);
        // 1024 is the largest alignment buffer_create accepts, so one limit, 2147482623, serves
        // every buffer without looking at its own alignment. Size 0 is allowed here, while
        // buffer_create asks for at least 1.
        if (size < 0 || size > std::numeric_limits<int32_t>::max() - 1024)
        {
            Report("", "Illegal size");
            return;
        }
        buffer->Resize(size);
    }
}

void F_BufferCopy(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "rrrrr")) return;
    // The indexes are kept, not just the buffers, for the comparison below. The game's order is
    // source, two numbers for the source, destination, and one number for the destination.
    const int32_t from = ZVGetIndex(arguments, 0);
    const int32_t to = ZVGetIndex(arguments, 3);
    IBuffer* source = Buffer_GetFromIndex(from);
    IBuffer* destination = Buffer_GetFromIndex(to);
    // Both lookups are judged together, so a bad index on either side gives this one message.
    if (source == nullptr || destination == nullptr)
    {
        Report("", "Illegal Source Buffer Index");
        return;
    }
    // Both indexes have named a buffer by now, so equal numbers mean the same buffer, and Copy is
    // not called with one buffer on both sides.
    if (from == to)
    {
        Report("", "Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(WholeArgument(arguments, 1), WholeArgument(arguments, 2), destination, WholeArgument(arguments, 4));
}

void F_BufferFill(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    // As in buffer_poke, the count must be known to be right before arguments[2] is read to find
    // the type.
    if (count != 5)
    {
        Report("", "Illegal argument count");
        return;
    }
    // The value is taken as a poke takes it: a number type needs a number, else its bits would be stored.
    const int32_t type = ZVIsNumber(arguments[2]) ? WholeArgument(arguments, 2) : 0;
    const bool textType = type == BUFFER_STRING || type == BUFFER_TEXT;
    // Only the fourth argument's kind varies with the type. The last stays a number in both forms;
    // it is the game's fifth argument but the second one given to Fill.
    if (!CheckArguments("", count, arguments, textType ? "rrr*r" : "rrrrr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
        buffer->Fill(WholeArgument(arguments, 1), WholeArgument(arguments, 4), WholeArgument(arguments, 2),
                     &arguments[3], -1, true);
}

// The shared body of buffer_md5 and buffer_sha1. Both take the same three arguments and pass the
// last two on in the same order; only the method called differs.
void Digest(RValue* result, int32_t count, RValue* arguments, bool sha1)
{
    ZVSetString(result, "");
    if (!CheckArguments("", count, arguments, "rrr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
    {
        if (sha1)
            buffer->SHA1(result, WholeArgument(arguments, 1), WholeArgument(arguments, 2));
        else
            buffer->MD5(result, WholeArgument(arguments, 1), WholeArgument(arguments, 2));
    }
}

void F_BufferMd5(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    Digest(result, count, arguments, false);
}

void F_BufferSha1(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    Digest(result, count, arguments, true);
}

void F_BufferBase64Encode(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (!CheckArguments("", count, arguments, "rrr")) return;
    IBuffer* buffer = BufferArgument("", arguments, 0);
    // When Base64Encode answers true it has put its text in the result; a false answer is reported
    // here. The null test comes first, since BufferArgument has already reported a bad index.
    if (buffer != nullptr && !buffer->Base64Encode(result, WholeArgument(arguments, 1), WholeArgument(arguments, 2)))
        Report("buffer_base64_encode: ", "text too long");
}

void F_BufferBase64Decode(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (!CheckArguments("", count, arguments, "s")) return;
    // The new buffer starts at size 0 as a growing one, so the decoded bytes set its size. It
    // stays out of the buffer table until decoding succeeds; on failure the unique_ptr frees it
    // and no index has been used up.
    auto buffer = std::make_unique<Buffer_Standard>(0, BUFFER_GROW, 1);
    if (!buffer->Base64Decode(ZVGetString(arguments, 0), 0, -1))
    {
        Report("", "Cannot load buffer file");
        return;
    }
    // release() gives up ownership in the same step that stores the buffer, so it has one owner
    // throughout, and the game gets the index.
    ZVSetReal(result, Buffer_Store(buffer.release()));
}

// Decodes into a buffer that already exists, at the place in the third argument, where
// buffer_base64_decode makes a new one.
void F_BufferBase64DecodeExt(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "rsr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
        buffer->Base64Decode(ZVGetString(arguments, 1), WholeArgument(arguments, 2), -1);
}

// The argument is a buffer type, not a buffer index, so no buffer is looked up.
void F_BufferSizeof(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (!CheckArguments("", count, arguments, "r")) return;
    ZVSetReal(result, Buffer_TypeSize(WholeArgument(arguments, 0)));
}

void F_BufferGetAddress(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* prefix = "buffer_get_address: ";
    ZVSetReal(result, -1.0);
    if (!CheckArguments(prefix, count, arguments, "r")) return;
    if (IBuffer* buffer = BufferArgument(prefix, arguments, 0))
    {
        // The result was set to the real -1 above, so its kind must change together with its
        // value. The pointer is the buffer's own block, not a copy, and is good only for as long
        // as the buffer keeps that block.
        result->kind = VALUE_PTR;
        result->ptr = buffer->m_pData;
    }
}

void F_BufferSave(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "rs")) return;
    // The fixed 0 and -1 stand where buffer_save_ext passes the game's third and fourth arguments.
    if (IBuffer* buffer = BufferArgument("", arguments, 0)) buffer->Save(ZVGetString(arguments, 1), 0, -1);
}

void F_BufferSaveExt(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "rsrr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
        buffer->Save(ZVGetString(arguments, 1), WholeArgument(arguments, 2), WholeArgument(arguments, 3));
}

void F_BufferLoad(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (!CheckArguments("", count, arguments, "s")) return;
    // Built the same way as in buffer_base64_decode: held by the unique_ptr while the file loads
    // and given to the table only on success, so a failed load leaves no empty buffer behind.
    auto buffer = std::make_unique<Buffer_Standard>(0, BUFFER_GROW, 1);
    if (!buffer->Load(ZVGetString(arguments, 0), 0, -1, 0))
    {
        Report("", "Cannot load buffer file");
        return;
    }
    ZVSetReal(result, Buffer_Store(buffer.release()));
}

// Loads into an existing buffer. The third argument goes last to Load, and the fixed 0 and -1 are
// the two values that buffer_load_partial lets the game choose.
void F_BufferLoadExt(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "rsr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
        buffer->Load(ZVGetString(arguments, 1), 0, -1, WholeArgument(arguments, 2));
}

void F_BufferLoadPartial(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "rsrrr")) return;
    if (IBuffer* buffer = BufferArgument("", arguments, 0))
        buffer->Load(ZVGetString(arguments, 1), WholeArgument(arguments, 2), WholeArgument(arguments, 3),
                     WholeArgument(arguments, 4));
}

// The surface crossings: the surface must exist; the buffer checks its own ranges.
void SurfaceCrossing(RValue* result, int32_t count, RValue* arguments, bool get)
{
    const char* prefix = get ? "Error in buffer_get_surface(): " : "Error in buffer_set_surface(): ";
    ZVSetReal(result, -1.0);
    if (!CheckArguments(prefix, count, arguments, "rrrrr")) return;
    IBuffer* buffer = BufferArgument(prefix, arguments, 0);
    if (buffer == nullptr) return;
    // Read as an index and not held at the range's ends, so a number that is no whole 32-bit
    // number cannot turn into some surface's number.
    const int32_t surface = ZVGetIndex(arguments, 1);
    if (!Surface_Exists(surface))
    {
        Report(prefix, "surface does not exist");
        return;
    }
    // Both built-ins ask for five numbers, but the set form passes on only the last two: its third
    // argument has to be a number and has no other effect.
    if (get)
        buffer->GetSurface(surface, WholeArgument(arguments, 2), WholeArgument(arguments, 3),
                           WholeArgument(arguments, 4));
    else
        buffer->SetSurface(surface, WholeArgument(arguments, 3), WholeArgument(arguments, 4));
}

void F_BufferGetSurface(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    SurfaceCrossing(result, count, arguments, true);
}

void F_BufferSetSurface(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    SurfaceCrossing(result, count, arguments, false);
}

// The vertex buffer a crossing reads, with its vertex size; null after reporting why it cannot be read.
const CVertexBuffer* SourceVertexBuffer(const char* prefix, int32_t index, bool copy, int32_t* vertexSize)
{
    // The copy flag changes only the wording of the reports; the checks are the same for the
    // create and the copy built-ins.
    const CVertexBuffer* vertices = VertexBuffer_Find(index);
    if (vertices == nullptr)
    {
        Report(prefix, copy ? "Illegal Vertex Buffer Index" : "Specified vertex buffer doesn't exist.");
        return nullptr;
    }
    if (vertices->m_Frozen)
    {
        Report(prefix, copy ? "Can't copy from frozen vertex buffer." : "Can't create buffer from frozen vertex buffer.");
        return nullptr;
    }
    // Past this test there is at least one vertex and m_pContentsFormat is not null. VertexRange
    // relies on the first, and the choice of format below on the second.
    if (vertices->m_VertexCount <= 0 || vertices->m_pContentsFormat == nullptr)
    {
        Report(prefix, copy ? "Can't copy from empty vertex buffer." : "Can't create buffer from empty vertex buffer.");
        return nullptr;
    }
    // Begun again and not yet ended: the block holds the vertices written since, in the format being written,
    // as a submit draws them.
    const VertexFormat* format =
        vertices->m_pWritingFormat != nullptr ? vertices->m_pWritingFormat : vertices->m_pContentsFormat;
    *vertexSize = format->stride;
    return vertices;
}

// The start vertex and count of the _ext and copy forms; the count is cut to the vertices after the start.
bool VertexRange(const char* prefix, const CVertexBuffer* vertices, int32_t start, int32_t* count)
{
    // A count of 0 or less is refused, but one that is too large is only cut: with 10 vertices,
    // start 8 and count 5 give 2.
    if (*count <= 0)
    {
        Report(prefix, "Specified number of verts invalid.");
        return false;
    }
    // This must come before the cut below. With the start inside the range at least one vertex is
    // left, so the cut count cannot become 0 or negative.
    if (start < 0 || start >= vertices->m_VertexCount)
    {
        Report(prefix, "Specified start vertex out of range.");
        return false;
    }
    *count = std::min(*count, vertices->m_VertexCount - start);
    return true;
}

// Vertices written out of their format's order can count more bytes than the block holds; only the block is read.
int32_t VertexBytes(const CVertexBuffer* vertices, int32_t vertexSize)
{
    // The product is made in 64 bits because the count times the stride can pass the 32-bit range;
    // the smaller of it and the capacity fits again. 100 vertices of 24 bytes in a block of 2000
    // give 2000, not 2400.
    return int32_t(std::min<int64_t>(int64_t(vertices->m_VertexCount) * vertexSize, vertices->m_Capacity));
}

// The byte place of a vertex, held to the end of what VertexBytes allows to be read. In a
// 2000-byte block with 24-byte vertices, vertex 10 is at 240, while vertex 90 would be at 2160 and
// is held at 2000, where no bytes are left.
int32_t VertexOffset(const CVertexBuffer* vertices, int32_t vertexSize, int32_t vertex)
{
    return int32_t(std::min<int64_t>(int64_t(vertex) * vertexSize, VertexBytes(vertices, vertexSize)));
}

// The shared body of the two create built-ins. The ext form adds a start vertex and a count; the
// plain form takes every vertex from the first.
void CreateFromVertexBuffer(RValue* result, int32_t count, RValue* arguments, bool ext)
{
    const char* prefix = ext ? "buffer_create_from_vertex_buffer_ext: " : "buffer_create_from_vertex_buffer: ";
    ZVSetReal(result, -1.0);
    if (!CheckArguments(prefix, count, arguments, ext ? "rrrrr" : "rrr")) return;
    int32_t vertexSize = 0;
    const CVertexBuffer* vertices = SourceVertexBuffer(prefix, ZVGetIndex(arguments, 0), false, &vertexSize);
    if (vertices == nullptr) return;
    const int32_t alignment = WholeArgument(arguments, 2);
    if (alignment < 1 || alignment > 1024)
    {
        Report(prefix, "Illegal alignment size");
        return;
    }
    int32_t start = 0;
    int32_t vertexCount = vertices->m_VertexCount;
    if (ext)
    {
        start = WholeArgument(arguments, 3);
        vertexCount = WholeArgument(arguments, 4);
        // The count may come back smaller, so the new buffer is sized by what the range really
        // holds, not by what the game asked for.
        if (!VertexRange(prefix, vertices, start, &vertexCount)) return;
    }
    const int64_t bytes = int64_t(vertexCount) * vertexSize;
    // The same limit as in buffer_create, with the byte count kept in 64 bits until it has passed.
    // Too large a count gives index -1 without calling Buffer_Create, and the lookup below reports
    // it just like a failed creation.
    const int32_t index = bytes <= INT32_MAX - std::max(alignment, Buffer_Alignment(alignment))
                              ? Buffer_Create(int32_t(bytes), WholeArgument(arguments, 1), alignment)
                              : -1;
    IBuffer* buffer = Buffer_GetFromIndex(index);
    if (buffer == nullptr)
    {
        Report("buffer_create_from_vertex_buffer: ", "Error occurred created buffer");
        return;
    }
    // The length and the start of the source are both held to the vertex block, while the size
    // asked for is the full byte count of the new buffer.
    Buffer_CopyMemory(buffer, vertices->m_pData, VertexBytes(vertices, vertexSize), VertexOffset(vertices, vertexSize, start),
                      int32_t(bytes), 0, false, false, false);
    ZVSetReal(result, index);
}

void F_BufferCreateFromVertexBuffer(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    CreateFromVertexBuffer(result, count, arguments, false);
}

void F_BufferCreateFromVertexBufferExt(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    CreateFromVertexBuffer(result, count, arguments, true);
}

void F_BufferCopyFromVertexBuffer(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* prefix = "buffer_copy_from_vertex_buffer: ";
    ZVSetReal(result, 0.0);
    // The five arguments are read as they come; missing ones count as 0. The vertex buffer and the
    // destination are named by index: a number that is no whole number of 32 bits names neither.
    int32_t values[5] = {};
    // The loop stops at the count given, so no argument beyond it is read, and a sixth or later
    // one is ignored. Leaving out the vertex count makes it 0, which VertexRange then reports.
    for (int32_t i = 0; i < 5 && i < count; ++i)
        values[i] = i == 0 || i == 3 ? ZVGetIndex(arguments, i) : WholeArgument(arguments, i);
    int32_t vertexSize = 0;
    const CVertexBuffer* vertices = SourceVertexBuffer(prefix, values[0], true, &vertexSize);
    if (vertices == nullptr) return;
    const int32_t start = values[1];
    int32_t vertexCount = values[2];
    if (!VertexRange(prefix, vertices, start, &vertexCount)) return;
    IBuffer* destination = Buffer_GetFromIndex(values[3]);
    if (destination == nullptr)
    {
        Report(prefix, "Illegal Destination Buffer Index");
        return;
    }
    const int64_t bytes = int64_t(vertexCount) * vertexSize;
    // Buffer_CopyMemory takes a 32-bit size, so a larger copy ends here, before the conversion
    // could change the number.
    if (bytes > INT32_MAX) return;
    // The destination's own nature sets the flags: a growing buffer or one of size 0 turns on the
    // first, a wrapping buffer the second.
    Buffer_CopyMemory(destination, vertices->m_pData, VertexBytes(vertices, vertexSize), VertexOffset(vertices, vertexSize, start),
                      int32_t(bytes), values[4], destination->m_Type == BUFFER_GROW || destination->m_Size == 0,
                      destination->m_Type == BUFFER_WRAP, false);
}

void F_BufferSaveAsync(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (!CheckArguments("", count, arguments, "rsrr")) return;
    IBuffer* buffer = BufferArgument("", arguments, 0);
    if (buffer == nullptr) return;
    if (s_Group.pLoads != nullptr) Report("", "mixing async save and loads in the same group");
    // No handle is kept because the bytes are taken from the buffer during this call; the request
    // never looks at the buffer again. Null bytes and size 0 are what an empty save is left with.
    auto* item = new SaveLoadItem{s_Group.pSaves, BUFFER_NO_HANDLE, ItemName(arguments, 1), nullptr, 0, 0};
    // The range is clipped to the buffer: bytes beyond it, on either side, do not exist, and a range wholly outside
    // it saves an empty file rather than a byte it never named.
    const int64_t offset = WholeArgument(arguments, 2);
    const int32_t size = WholeArgument(arguments, 3);
    // The offset is held in 64 bits so that adding the size to it cannot overflow. In a buffer of
    // 100 bytes, offset -10 with size 30 saves bytes 0 to 19, and offset 90 with size 30 saves the
    // last 10. A negative size runs to the buffer's end.
    const int64_t start = std::max<int64_t>(offset, 0);
    const int64_t end = size < 0 ? buffer->m_Size : std::min<int64_t>(offset + size, buffer->m_Size);
    if (end > start) buffer->ExtractRange(&item->pData, &item->size, int32_t(start), int32_t(end - start), false);
    s_Group.pSaves = item;
    // Without an open group the item becomes a request at once and its id is returned. Inside a
    // group the result stays -1, and buffer_async_group_end returns the id for all the items.
    if (s_Group.pName == nullptr) ZVSetReal(result, SaveLoad_NewRequest(true, "default", false));
}

void F_BufferLoadAsync(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (!CheckArguments("", count, arguments, "rsrr")) return;
    // The index is needed as well as the buffer's existence, since Buffer_Handle makes from it the
    // handle that SaveLoad_Run resolves later.
    const int32_t index = ZVGetIndex(arguments, 0);
    if (Buffer_GetFromIndex(index) == nullptr)
    {
        Report("", "Illegal Buffer Index");
        return;
    }
    // Refused before an item is made, so the saves already gathered stay as they were.
    if (s_Group.pSaves != nullptr)
    {
        Report("", "mixing async save and loads in the same group");
        return;
    }
    // The members are filled by position and size stands before offset in SaveLoadItem, which is
    // why the fourth argument comes before the third here.
    s_Group.pLoads = new SaveLoadItem{s_Group.pLoads, Buffer_Handle(index),        ItemName(arguments, 1),
                                      nullptr,        WholeArgument(arguments, 3), WholeArgument(arguments, 2)};
    if (s_Group.pName == nullptr) ZVSetReal(result, SaveLoad_NewRequest(false, "default", false));
}

void F_BufferAsyncGroupBegin(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (!CheckArguments("", count, arguments, "s")) return;
    if (s_Group.pName != nullptr)
    {
        Report("", "only one buffer group at a time");
        return;
    }
    const char* name = ZVGetString(arguments, 0);
    // The name becomes a single folder in the paths of the group's files, so a slash would split
    // it into several.
    if (name == nullptr || std::strpbrk(name, " \t\r\n\\/") != nullptr)
    {
        Report("", "Group name should not contain whitespace or slash characters.");
        return;
    }
    // This copy is what marks the group as open. It is freed by buffer_async_group_end or by
    // BufferGroup_Reset.
    s_Group.pName = ZVStrDup(name);
}

// Options are kept apart from the group's life: they can be set with no group open, and they last
// past buffer_async_group_end until they are set again or BufferGroup_Reset clears them. Only the
// two titles and "showdialog" answer 1; the others leave the result at 0.
void F_BufferAsyncGroupOption(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    if (count != 2 || arguments[0].Kind() != VALUE_STRING) return;
    // A string may hold no record (an extension function that answered no text): no option, and no text.
    const char* option = ZVGetString(arguments, 0);
    if (option == nullptr) return;
    const char* given = arguments[1].Kind() == VALUE_STRING ? ZVGetString(arguments, 1) : nullptr;
    const char* text = given != nullptr ? given : "";
    if (std::strcmp(option, "subtitle") == 0 || std::strcmp(option, "slottitle") == 0)
    {
        // Only "subtitle" and "slottitle" get here, so the second letter, 'u' or 'l', is enough to
        // tell them apart.
        char** stored = option[0] == 's' && option[1] == 'u' ? &s_Group.pSubtitle : &s_Group.pSlotTitle;
        MemoryManager::Free(*stored);
        *stored = ZVStrDup(text);
        ZVSetReal(result, 1.0);
    }
    else if (std::strcmp(option, "showdialog") == 0)
    {
        // Any number above 0 turns it on; 0, a negative number or a value that is no number turns
        // it off.
        s_Group.showDialog = ZVIsNumber(arguments[1]) && ZVGetReal(arguments, 1) > 0;
        ZVSetReal(result, 1.0);
    }
    else if (std::strcmp(option, "temprloc") == 0)
    {
        // Only a folder of the save area may be named: the option never widens the sandbox.
        char full[LOADSAVE_PATH_SIZE];
        // The text is made into a full path before the test, so a relative one is judged by the
        // folder it leads to, and that same full path is what gets added.
        if (text[0] != 0 && GetFullPathNameUtf8(text, full, sizeof full) && LoadSave_IsInSaveArea(full))
            AllowList_Add(&SaveAllowList, full, true);
    }
    else if (std::strcmp(option, "savepadindex") == 0)
        s_Group.savePadIndex = ZVIsNumber(arguments[1]) ? WholeArgument(arguments, 1) : 0;
    else if (std::strcmp(option, "saveslotsize") == 0)
        s_Group.saveSlotSize = ZVIsNumber(arguments[1]) ? WholeArgument(arguments, 1) : 0;
    else
        RunnerConsole.Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
}

// The count and the arguments are not looked at. Whatever was gathered becomes one request under
// the group's name, so the game gets one id and one status for all the files.
void F_BufferAsyncGroupEnd(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, -1.0);
    if (s_Group.pName == nullptr)
    {
        Report("", "no matching buffer_group_begin");
        return;
    }
    if (s_Group.pLoads != nullptr)
        ZVSetReal(result, SaveLoad_NewRequest(false, s_Group.pName, true));
    else if (s_Group.pSaves != nullptr)
        ZVSetReal(result, SaveLoad_NewRequest(true, s_Group.pName, true));
    else
        Report("", "no content in group to save");
    // The request has its own copy of the name, so this one can go. It is also cleared after an
    // empty group was reported, which closes the group and lets the next one begin.
    MemoryManager::Free(s_Group.pName);
    s_Group.pName = nullptr;
}
} // namespace

// Carries out at once every save still waiting in the request list; loads are left for their
// ordinary poll. The requests stay in the list, and SaveLoad_Run passes over those already
// finished.
void BufferGroup_FinishSaves()
{
    // The list holds requests of other types too. The poll function is compared first because the
    // cast, and the read of m_Save after it, are valid only for this file's own type.
    for (HTTP_REQ_CONTEXT* request = g_pHttpRequests; request != nullptr; request = request->m_pNext)
        if (request->m_pPoll == SaveLoad_Run && static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request)->m_Save != 0)
            SaveLoad_Run(request);
}

// Drops what was gathered for an open group without making a request of it. Requests already made
// own their items and names, so they are not touched.
void BufferGroup_Reset()
{
    FreeItems(s_Group.pSaves);
    FreeItems(s_Group.pLoads);
    MemoryManager::Free(s_Group.pName);
    MemoryManager::Free(s_Group.pSubtitle);
    MemoryManager::Free(s_Group.pSlotTitle);
    // Puts every pointer back to null after the frees, so a later reset or option call cannot free
    // the same text again, and returns the options to their defaults.
    s_Group = GroupState{};
}

// Ties each name the game calls to its function. The number given with each agrees with the count
// the function itself checks or reads, such as 4 for buffer_poke and its "rrrr", so the two must
// be changed together.
void Function_Buffer_Init()
{
    Function_Add("buffer_create", F_BufferCreate, 3, false);
    Function_Add("buffer_delete", F_BufferDelete, 1, false);
    Function_Add("buffer_write", F_BufferWrite, 3, false);
    Function_Add("buffer_read", F_BufferRead, 2, false);
    Function_Add("buffer_peek", F_BufferPeek, 3, false);
    Function_Add("buffer_poke", F_BufferPoke, 4, false);
    Function_Add("buffer_seek", F_BufferSeek, 3, false);
    Function_Add("buffer_tell", F_BufferTell, 1, false);
    Function_Add("buffer_get_size", F_BufferGetSize, 1, false);
    Function_Add("buffer_resize", F_BufferResize, 2, false);
    Function_Add("buffer_copy", F_BufferCopy, 5, false);
    Function_Add("buffer_fill", F_BufferFill, 5, false);
    Function_Add("buffer_md5", F_BufferMd5, 3, false);
    Function_Add("buffer_sha1", F_BufferSha1, 3, false);
    Function_Add("buffer_base64_encode", F_BufferBase64Encode, 3, false);
    Function_Add("buffer_base64_decode", F_BufferBase64Decode, 1, false);
    Function_Add("buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3, false);
    Function_Add("buffer_sizeof", F_BufferSizeof, 1, false);
    Function_Add("buffer_get_address", F_BufferGetAddress, 1, false);
    Function_Add("buffer_save", F_BufferSave, 2, false);
    Function_Add("buffer_save_ext", F_BufferSaveExt, 4, false);
    Function_Add("buffer_load", F_BufferLoad, 1, false);
    Function_Add("buffer_load_ext", F_BufferLoadExt, 3, false);
    Function_Add("buffer_load_partial", F_BufferLoadPartial, 5, false);
    Function_Add("buffer_get_surface", F_BufferGetSurface, 5, false);
    Function_Add("buffer_set_surface", F_BufferSetSurface, 5, false);
    Function_Add("buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3, false);
    Function_Add("buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5, false);
    Function_Add("buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5, false);
    Function_Add("buffer_save_async", F_BufferSaveAsync, 4, false);
    Function_Add("buffer_load_async", F_BufferLoadAsync, 4, false);
    Function_Add("buffer_async_group_begin", F_BufferAsyncGroupBegin, 1, false);
    Function_Add("buffer_async_group_option", F_BufferAsyncGroupOption, 2, false);
    Function_Add("buffer_async_group_end", F_BufferAsyncGroupEnd, 0, false);
}
