// The debugger's packets and the runner's replies. Everything a packet names is checked: instances by id,
// code by code index and offset, structures and buffers by their table ids; every count and length is held to
// what the packet really carries, so a damaged or hostile packet gets no reply rather than a crash.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Container.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/ZVError.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Debug.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Networking/zvSocket.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

int32_t g_DebugReplyLimit = 256 << 20;

namespace
{
// Reads the request; any read past the packet marks it failed and answers zeros from then on.
struct Request
{
    const uint8_t* data;
    int32_t length;
    int32_t at = 0;
    bool failed = false;
    // The instructions that all the request's watches may run together, ten watches' worth.
    int64_t watchSteps = 10 * VM_WATCH_STEPS;

    bool Take(void* out, int32_t n)
    {
        if (failed || n < 0 || n > length - at)
        {
            failed = true;
            if (n > 0) std::memset(out, 0, size_t(n));
            return false;
        }
        if (n > 0) std::memcpy(out, data + at, size_t(n));
        at += n;
        return true;
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        Take(&v, 4);
        return v;
    }
    int32_t S32() { return int32_t(U32()); }
    uint64_t U64()
    {
        uint64_t v = 0;
        Take(&v, 8);
        return v;
    }
    double F64()
    {
        double v = 0;
        Take(&v, 8);
        return v;
    }
    // A counted text; the count includes a terminating zero that may be missing.
    std::string Text()
    {
        const uint32_t n = U32();
        if (failed || n > uint32_t(length - at))
        {
            failed = true;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(data + at), n);
        at += int32_t(n);
        const size_t zero = text.find('\0');
        if (zero != std::string::npos) text.resize(zero);
        return text;
    }
    // A count of items of at least itemSize bytes each that the rest of the packet can hold.
    uint32_t Count(int32_t itemSize)
    {
        const uint32_t n = U32();
        if (!failed && uint64_t(n) * uint64_t(itemSize) > uint64_t(length - at)) failed = true;
        return failed ? 0 : n;
    }
};

struct Reply
{
    IBuffer* buffer;
    // Past the reply limit the entries of a request are no longer read: the reply is not sent.
    bool Full() const { return buffer->m_Position > g_DebugReplyLimit; }
    // A byte write grows the buffer to just what it holds; a reply of many fields grows it by doubling
    // instead, as the typed writes of the value writers do, so that its size is not copied at every field.
    void Room(int64_t n)
    {
        const int64_t needed = int64_t(buffer->m_Position < 0 ? 0 : buffer->m_Position) + n;
        if (buffer->m_Type != BUFFER_GROW || needed <= buffer->m_Size) return;
        int64_t size = buffer->m_Size > 0 ? buffer->m_Size : 1;
        while (size < needed)
            size *= 2;
        if (size > INT32_MAX - 1024) size = needed;
        if (size <= INT32_MAX - 1024) buffer->Resize(int32_t(size));
    }
    void Put(const void* data, int32_t n)
    {
        Room(n);
        buffer->WriteBytes(data, 1, n);
    }
    void U32(uint32_t v) { Put(&v, 4); }
    void S32(int32_t v) { U32(uint32_t(v)); }
    void U64(uint64_t v) { Put(&v, 8); }
    void F64(double v) { Put(&v, 8); }
    void Text(const char* text)
    {
        if (text == nullptr) text = "<null>";
        const uint32_t n = uint32_t(std::strlen(text)) + 1;
        U32(n);
        Put(text, int32_t(n));
    }
    void Bytes(const uint8_t* data, int32_t n)
    {
        if (n > 0) Put(data, n);
    }
    void BytesPadded(const uint8_t* data, int32_t n)
    {
        U32(uint32_t(n));
        Bytes(data, n);
        const uint8_t zeros[4] = {};
        if ((n & 3) != 0) Put(zeros, 4 - (n & 3));
    }
    // Starts a reply: magic, length (filled by Finish), command.
    void Begin(uint32_t command)
    {
        buffer->Seek(0, 0);
        buffer->m_UsedSize = 0;
        U32(DEBUG_PACKET_MAGIC);
        U32(0);
        U32(command);
    }
    int32_t Finish()
    {
        const int32_t length = buffer->m_Position;
        std::memcpy(buffer->m_pData + 4, &length, 4);
        return length;
    }
};

// A reply goes out whole or the connection goes: the replies carry no frame of their own, so a debugger that
// got part of one would read every later reply from the wrong place. Shut down, the connection ends at the
// server's next poll, which lets the debugger go as when it closes (the game resumes).
// True when the reply went out (without a socket the caller takes it from the buffer).
bool Send(zvSocket* socket, Reply& reply)
{
    const int32_t length = reply.Finish();
    if (socket == nullptr) return true;
    if (socket->m_Handle == INVALID_SOCKET) return false;
    const int32_t sent = socket->Write(reply.buffer->m_pData, length);
    if (sent == length) return true;
    RunnerConsole.Output("Debugger: a reply of %d bytes could not be sent whole, connection dropped\n", length);
    Socket_ShutdownHandle(socket->m_Handle);
    return false;
}

// The profile part of the status reply: the period's totals in milliseconds and its call tree, or a 0 when
// the period has no whole frame yet or a frame is under way; true when it held the period's figures.
bool WriteProfile(IBuffer* buffer)
{
    const auto write = [buffer](int32_t type, double v)
    {
        RValue value;
        value.val = v;
        value.flags = 0;
        value.kind = VALUE_REAL;
        buffer->Write(type, &value);
    };
    int32_t frames = 0;
    uint64_t frame = 0, step = 0, between = 0;
    if (!Profiler::DebugTotals(&frames, &frame, &step, &between))
    {
        write(BUFFER_S32, 0);
        return false;
    }
    write(BUFFER_S32, frames);
    write(BUFFER_F32, double(frame) / 1000.0);
    write(BUFFER_F32, double(step) / 1000.0);
    write(BUFFER_F32, double(between) / 1000.0);
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    write(BUFFER_S32, count);
    if (count > 1)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const ProfileNode& node = nodes[i];
            write(BUFFER_U32, double((node.key >> 28) * 100000u + (node.key & 0x0FFFFFFFu)));
            write(BUFFER_U32, double(uint32_t(node.calls)));
            write(BUFFER_U32, double(uint32_t(node.time)));
            write(BUFFER_S32, node.firstChild);
            write(BUFFER_S32, node.nextSibling);
        }
    }
    write(BUFFER_U32, 0);
    return true;
}

// Code index, address and name of a piece of code.
void WriteCodeEntry(Reply& out, const CCode* code)
{
    out.U32(uint32_t(code->m_CodeIndex));
    out.U64(Debug_CodeAddress(code));
    out.Text(code->m_pName);
}

uint32_t MemoryInUse()
{
    return uint32_t(MemoryManager::BytesInUse());
}

void ReadStatus(Request& in, Reply& out)
{
    const uint32_t tag = in.U32();
    const int32_t flags = in.S32();
    if (in.failed) return;
    out.U32(Debug_IsPaused() ? 1 : 0);
    out.U32(tag);
    out.S32(Debug_TakeMeanFrameRate());
    out.U32(MemoryInUse());
    out.U64(0);
    Debug_WriteOutput(out.buffer);
    // A second status in one reply finds the period already sent, as a period without frames.
    if (Debug_ProfilePeriodTaken())
        out.S32(0);
    else if (WriteProfile(out.buffer))
        Debug_TakeProfilePeriod();
    Profiler::SetEnabled((flags & 1) != 0);
    g_DebugNoSleep = (flags & 2) != 0;
}

void ReadInstanceBuiltins(Request& in, Reply& out)
{
    const uint32_t n = in.Count(4);
    out.U32(n);
    for (uint32_t i = 0; i < n && !in.failed && !out.Full(); ++i)
    {
        const int32_t id = in.S32();
        out.U32(uint32_t(id));
        CInstance* instance = FindInstance(id);
        out.U32(instance != nullptr ? 1 : 0);
        if (instance != nullptr) Debug_WriteInstanceBuiltins(out.buffer, instance);
    }
}

// Instances are named by id, never by address: an id that names no live instance reads as none.
void ReadInstanceVariables(Request& in, Reply& out)
{
    const uint32_t n = in.Count(8);
    out.U32(n);
    for (uint32_t i = 0; i < n && !in.failed && !out.Full(); ++i)
    {
        const uint64_t id = in.U64();
        out.U64(id);
        CInstance* instance = id <= 0x7FFFFFFFu ? FindInstance(int32_t(id)) : nullptr;
        out.U32(instance != nullptr ? 1 : 0);
        if (instance != nullptr) Debug_WriteInstanceVariables(out.buffer, instance, true);
    }
}

// Puts a word into the watch code at an offset the code holds whole.
bool Patch(std::vector<uint8_t>& code, int64_t offset, uint32_t word, bool keepTop)
{
    if (offset < 0 || offset + 4 > int64_t(code.size())) return false;
    uint32_t old;
    std::memcpy(&old, code.data() + offset, 4);
    if (keepTop) word = (old & 0xF0000000u) | (word & 0x0FFFFFFFu);
    std::memcpy(code.data() + offset, &word, 4);
    return true;
}

// The id that a watch's variable reference at the offset takes. A game that keeps one list of names names every
// variable by it. A game whose variable chunk numbers the globals, the instance variables and each code entry's
// locals apart names a variable by the table of the reference's scope, read from the instruction it belongs to
// (the locals are those of the code the game is paused in, which the watch shares); a name that table lacks names
// no variable, since an id of the one list would be the number of some other slot.
int32_t WatchVariableId(const std::string& name, const std::vector<uint8_t>& code, int64_t offset)
{
    if (!g_VariableNameTables) return Variable_FindOrAddBuiltinOrUser(name.c_str());
    const int32_t builtin = BuiltinVariable_Find(name.c_str());
    if (builtin >= 0) return builtin;
    uint32_t word = 0, reference = 0;
    if (offset >= 0 && offset + 8 <= int64_t(code.size()))
    {
        std::memcpy(&word, code.data() + offset, 4);
        std::memcpy(&reference, code.data() + offset + 4, 4);
    }
    int32_t scope = int32_t(int16_t(word & 0xFFFF));
    // push.l and push.g name their table by the instruction; a scope taken from the stack is an instance's.
    const uint32_t handler = (word >> 24) & 0x1F;
    if (handler == 1)
        scope = TARGET_LOCAL;
    else if (handler == 2)
        scope = TARGET_GLOBAL;
    else if ((reference & 0x20000000u) == 0)
        scope = TARGET_SELF;
    int32_t slot = -1;
    if (scope == TARGET_GLOBAL)
        slot = Variable_FindGlobalName(name.c_str());
    else
    {
        const VMMachine* paused = VM_CurrentMachine;
        if (scope == TARGET_LOCAL || scope == -8 || scope == -12)
            slot = Variable_FindLocalName(paused != nullptr ? paused->pName : nullptr, name.c_str());
        if (slot < 0 && scope != TARGET_LOCAL && scope != -12) slot = Variable_FindInstanceName(name.c_str());
    }
    return slot >= 0 ? VARIABLE_USER_BASE + slot : -1;
}

void ReadWatches(Request& in, Reply& out)
{
    const uint32_t n = in.Count(4);
    out.U32(n);
    for (uint32_t w = 0; w < n && !in.failed && !out.Full(); ++w)
    {
        const uint32_t id = in.U32();
        in.Text();
        const uint32_t codeLength = in.Count(1);
        std::vector<uint8_t> code(codeLength);
        in.Take(code.data(), int32_t(codeLength));
        bool patched = !in.failed;
        for (int32_t table = 0; table < 2 && !in.failed; ++table)
        {
            const uint32_t names = in.Count(8);
            for (uint32_t k = 0; k < names && !in.failed; ++k)
            {
                const std::string name = in.Text();
                int32_t index = -1;
                if (table == 1 && !Code_Function_Find(name.c_str(), &index)) index = -1;
                const uint32_t uses = in.Count(4);
                for (uint32_t u = 0; u < uses && !in.failed; ++u)
                {
                    const int64_t offset = int64_t(in.U32());
                    if (table == 0) index = WatchVariableId(name, code, offset);
                    patched = Patch(code, offset + 4, uint32_t(index), table == 0) && patched;
                }
            }
        }
        const uint32_t stringCount = in.Count(4);
        std::vector<std::string> strings;
        for (uint32_t s = 0; s < stringCount && !in.failed; ++s)
            strings.push_back(in.Text());
        const uint32_t marks = in.Count(4);
        for (uint32_t m = 0; m < marks && !in.failed; ++m)
            patched = Patch(code, int64_t(in.U32()) - 4, 0xC0070000u, false) && patched;
        if (in.failed) return;
        out.U32(id);
        RValue value;
        RValue_SetUndefined(&value);
        std::string reason;
        VMMachine* machine = VM_CurrentMachine;
        // The worker's watches call nothing of the game, which the dialog's main thread holds.
        const bool withheld = g_WatchCallsWithheld;
        g_WatchCallsWithheld = Debug_OnDialogWorker();
        const bool ran = patched && VM_EvaluateWatch(code, strings, machine != nullptr ? machine->pSelf : nullptr,
                                                     machine != nullptr ? machine->pOther : nullptr, &value, &reason,
                                                     &in.watchSteps);
        g_WatchCallsWithheld = withheld;
        VM_CurrentMachine = machine;
        if (!ran)
        {
            RValueRelease(&value);
            RValue_SetUndefined(&value);
            ZVSetString(&value, "Unable to evaluate");
        }
        Debug_WriteValue(out.buffer, &value);
        RValueRelease(&value);
    }
}

// Paused, the state of the machine the game stopped in; running, the globals and what surrounds them.
void ReadMachineState(Request& in, Reply& out)
{
    const int32_t flags = in.S32();
    if (in.failed) return;
    out.U32(Debug_IsPaused() ? 1 : 0);
    if (!Debug_IsPaused())
    {
        Debug_WriteGlobalState(out.buffer, uint32_t(flags));
        return;
    }
    out.U32(MemoryInUse());
    out.U64(0);
    Debug_WriteVMState(out.buffer, uint32_t(flags));
}

// Arrays are named by the handles their values were shown with; a handle of an array that is gone answers
// no rows.
void ReadArrays(Request& in, Reply& out)
{
    constexpr int32_t kRowsPerReply = 10;
    const uint32_t n = in.Count(12);
    out.U32(n);
    for (uint32_t i = 0; i < n && !in.failed && !out.Full(); ++i)
    {
        const uint64_t handle = in.U64();
        const int32_t first = in.S32();
        const RefArray* array = Debug_FindArray(handle);
        const int32_t rows = array != nullptr && array->pRows != nullptr ? array->rowCount : 0;
        int32_t start = first, sent;
        if (first < 0)
        {
            start = 0;
            sent = rows <= kRowsPerReply ? rows : 0;
        }
        else
            sent = std::clamp(rows - first, 0, kRowsPerReply);
        out.U64(handle);
        out.U32(uint32_t(rows));
        out.U32(uint32_t(start));
        out.U32(uint32_t(sent));
        for (int32_t r = start; r < start + sent; ++r)
        {
            const RefArrayRow& row = array->pRows[r];
            const int32_t length = row.pData != nullptr ? row.length : 0;
            out.U32(uint32_t(length));
            for (int32_t c = 0; c < length; ++c)
                Debug_WriteValue(out.buffer, &row.pData[c]);
        }
    }
}

void ReadDataStructures(Request& in, Reply& out)
{
    const uint32_t n = in.Count(12);
    out.U32(n);
    for (uint32_t i = 0; i < n && !in.failed && !out.Full(); ++i)
    {
        const uint32_t kind = in.U32(), id = in.U32();
        const int32_t start = in.S32();
        out.U32(kind);
        out.U32(id);
        out.U32(uint32_t(start < 0 ? 0 : start));
        const int32_t sid = int32_t(id);
        switch (kind)
        {
        case 0: Debug_WriteListItems(out.buffer, sid, start); break;
        case 1: Debug_WriteMapItems(out.buffer, sid, start); break;
        case 2: Debug_WriteStackItems(out.buffer, sid, start); break;
        case 3: Debug_WriteQueueItems(out.buffer, sid, start); break;
        case 4: Debug_WritePriorityItems(out.buffer, sid, start); break;
        case 5: Debug_WriteGridItems(out.buffer, sid, start); break;
        default: break;
        }
    }
}

void ReadBuffers(Request& in, Reply& out, const IBuffer* own)
{
    const uint32_t n = in.Count(8);
    out.U32(n);
    for (uint32_t i = 0; i < n && !in.failed && !out.Full(); ++i)
    {
        const int32_t id = in.S32();
        const uint32_t page = in.U32();
        out.U32(uint32_t(id));
        IBuffer* buffer = Buffer_GetFromIndex(id);
        if (buffer == nullptr || buffer == own || buffer->m_pData == nullptr)
        {
            out.U32(0xFFFFFFFFu);
            continue;
        }
        int64_t offset = int64_t(page) * 1024;
        if (offset >= buffer->m_Size) offset = buffer->m_Size > 0 ? (int64_t(buffer->m_Size - 1) / 1024) * 1024 : 0;
        const int32_t length = int32_t(std::clamp<int64_t>(buffer->m_Size - offset, 0, 1024));
        out.U32(uint32_t(buffer->m_Size));
        out.U32(uint32_t(buffer->m_Type));
        out.U32(uint32_t(buffer->m_Alignment));
        out.U32(uint32_t(buffer->m_Position));
        out.U32(uint32_t(offset));
        out.U32(uint32_t(length));
        out.Bytes(buffer->m_pData + offset, length);
    }
}

void EditDataStructure(Request& in, Reply& out)
{
    const uint32_t kind = in.U32(), id = in.U32(), index = in.U32();
    const uint32_t y = kind == 5 ? in.U32() : 0;
    const uint32_t valueKind = in.U32();
    RValue value;
    RValue_SetUndefined(&value);
    if (valueKind == 1)
    {
        const std::string text = in.Text();
        ZVSetString(&value, text.c_str());
    }
    else
    {
        value.kind = VALUE_REAL;
        value.flags = 0;
        value.val = in.F64();
    }
    bool done = false;
    if (!in.failed)
    {
        const int32_t sid = int32_t(id), sindex = int32_t(index);
        switch (kind)
        {
        case 0: done = Debug_SetListItem(sid, sindex, &value); break;
        case 1: done = Debug_SetMapItem(sid, sindex, &value); break;
        case 2: done = Debug_SetStackItem(sid, sindex, &value); break;
        case 3: done = Debug_SetQueueItem(sid, sindex, &value); break;
        case 4: done = Debug_SetPriorityItem(sid, sindex, &value); break;
        case 5: done = Debug_SetGridItem(sid, sindex, int32_t(y), &value); break;
        default: break;
        }
        out.U32(done ? 1 : 0);
    }
    RValueRelease(&value);
}

// Textures are named by their slot in the texture table, surfaces by their id. An image larger than a reply
// should carry answers "none" like a missing one.
void ReadImages(Request& in, Reply& out)
{
    constexpr int64_t kMaxPixels = int64_t(4096) * 4096;
    const uint32_t n = in.Count(8);
    out.U32(n);
    for (uint32_t i = 0; i < n && !in.failed && !out.Full(); ++i)
    {
        const int32_t id = in.S32();
        const bool isTexture = in.U32() != 0;
        int32_t slot = id, surface = -1;
        if (!isTexture)
        {
            const SurfaceEntry* entry = Surface_Find(id);
            slot = entry != nullptr ? entry->texture : -1;
            surface = id;
        }
        // The device is the main thread's: the dialog worker reads no image.
        DeviceTexture* texture = g_pD3DDevice != nullptr && !Debug_OnDialogWorker() && Texture_Exists(slot)
                                     ? Texture_GetDeviceTexture(slot)
                                     : nullptr;
        const int32_t width = texture != nullptr ? texture->Width() : 0, height = texture != nullptr ? texture->Height() : 0;
        void* pixels = texture != nullptr && int64_t(width) * height <= kMaxPixels
                           ? Graphics_ReadTexturePixels(texture, 0, 0, width, height)
                           : nullptr;
        if (pixels == nullptr)
        {
            out.S32(-1);
            continue;
        }
        const int32_t bytes = width * height * 4;
        out.S32(slot);
        out.S32(surface);
        out.U32(uint32_t(width));
        out.U32(uint32_t(height));
        out.U32(uint32_t(bytes));
        out.Bytes(static_cast<const uint8_t*>(pixels), bytes);
        MemoryManager::Free(pixels);
    }
}

} // namespace

void Debug_WriteTextureList(IBuffer* reply)
{
    Reply out{reply};
    const int32_t textures = Texture_GetCount();
    out.S32(textures);
    if (textures <= 0) return;
    out.S32(g_ApplicationSurface);
    const std::vector<int32_t> surfaces = Surface_Ids();
    out.U32(uint32_t(surfaces.size()));
    for (int32_t id : surfaces)
        out.U32(uint32_t(id));
}

namespace
{
bool ReadCommand(uint32_t command, Request& in, Reply& out, const IBuffer* own)
{
    switch (command)
    {
    case 1: ReadStatus(in, out); return true;
    case 7: ReadInstanceBuiltins(in, out); return true;
    case 8: ReadInstanceVariables(in, out); return true;
    case 10:
        ReadWatches(in, out);
        // The watches' code may have added or removed map pairs.
        Debug_ForgetMapWalks();
        return true;
    case 11: ReadMachineState(in, out); return true;
    case 12: ReadArrays(in, out); return true;
    case 13: ReadDataStructures(in, out); return true;
    case 16: ReadBuffers(in, out, own); return true;
    case 17: EditDataStructure(in, out); return true;
    case 18: ReadImages(in, out); return true;
    default:
        RunnerConsole.Output("Debug_ReadCommand: unknown command %d\n", int32_t(command));
        return false;
    }
}

void ReadBatch(uint32_t command, zvSocket* socket, Reply& out, Request& in)
{
    // A request may name one large map many times: each is walked once.
    const DebugMapWalks walks;
    Debug_BeginReply();
    out.Begin(command);
    if (command == 19)
    {
        const uint32_t n = in.Count(4);
        out.U32(n);
        for (uint32_t i = 0; i < n && !in.failed && !out.Full(); ++i)
        {
            const uint32_t sub = in.U32();
            if (sub == 19)
            {
                in.failed = true;
                break;
            }
            out.U32(sub);
            ReadCommand(sub, in, out, nullptr);
        }
    }
    else
        ReadCommand(command, in, out, nullptr);
    if (in.failed)
    {
        RunnerConsole.Output("ProcessDebugPacket: malformed request for command %d ignored\n", int32_t(command));
        return;
    }
    if (out.Full())
    {
        RunnerConsole.Output("ProcessDebugPacket: the reply to command %d passes %d bytes and is not sent\n",
                             int32_t(command), g_DebugReplyLimit);
        return;
    }
    if (Send(socket, out)) Debug_ReplySent();
}

void SetBreakpoints(Request& in)
{
    // A breakpoint is named by code index (high word) and byte offset (low word), checked against the code.
    const uint32_t n = in.Count(12);
    for (uint32_t i = 0; i < n && !in.failed; ++i)
    {
        const uint64_t where = in.U64();
        const uint32_t set = in.U32();
        const int32_t codeIndex = int32_t(where >> 32), offset = int32_t(where & 0xFFFFFFFFu);
        if (set != 0)
        {
            if (!VMBreakpoint_Add(codeIndex, offset))
                RunnerConsole.Output("Debugger: no breakpoint at code %d offset %d\n", codeIndex, offset);
        }
        else
            VMBreakpoint_Remove(codeIndex, offset);
    }
}

void SendGameStructure(zvSocket* socket, Reply& out)
{
    out.Begin(2);
    out.U32(0x5645525Fu);
    out.U32(4);
    out.U32(0);
    out.U32(0x434F4445u);
    std::vector<const CCode*> codes;
    for (const CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext)
        codes.push_back(code);
    out.U32(uint32_t(codes.size()));
    for (const CCode* code : codes)
    {
        out.U32(uint32_t(code->m_CodeIndex));
        out.Text(code->m_pName);
        const VMBuffer* vm = code->m_pVM;
        const std::vector<uint8_t> bytes =
            vm != nullptr ? VMBreakpoint_CoveredBytes(vm->m_pBuffer, vm->m_Size) : std::vector<uint8_t>{};
        out.BytesPadded(bytes.data(), int32_t(bytes.size()));
    }
    out.U32(0x4F424A5Fu);
    std::vector<int32_t> objects;
    for (int32_t i = 0; i < Object_Count(); ++i)
        if (FindObject(i) != nullptr) objects.push_back(i);
    out.U32(uint32_t(objects.size()));
    for (int32_t index : objects)
    {
        const CObject* object = FindObject(index);
        out.U32(uint32_t(index));
        out.U32(object->m_Flags);
        out.U32(uint32_t(object->m_SpriteIndex));
        out.U32(uint32_t(object->m_MaskIndex));
        out.U32(uint32_t(object->m_Depth));
        out.U32(uint32_t(object->m_ParentIndex));
        out.Text(object->m_pName);
        for (int32_t kind = 0; kind < 11; ++kind)
        {
            const cARRAY_CLASS<CEvent>& events = object->m_Events[kind];
            std::vector<int32_t> present;
            for (int32_t number = 0; number < events.Length(); ++number)
                if (events[number] != nullptr && events[number]->HasCode() && events[number]->m_pCode != nullptr)
                    present.push_back(number);
            out.U32(uint32_t(present.size()));
            for (int32_t number : present)
            {
                out.U32(uint32_t(number));
                WriteCodeEntry(out, events[number]->m_pCode);
            }
        }
    }
    out.U32(0x53435254u);
    std::vector<int32_t> scripts;
    for (int32_t i = 0; i < Script_Count(); ++i)
        if (Script_Exists(i)) scripts.push_back(i);
    out.U32(uint32_t(scripts.size()));
    for (int32_t index : scripts)
    {
        const CCode* code = Script_GetData(index) != nullptr ? Script_GetData(index)->GetCode() : nullptr;
        // The debugger reads an address only after a code index that is not negative: a script whose record names
        // a negative index has none, whatever object it was given.
        const int32_t codeIndex = code != nullptr ? code->m_CodeIndex : -1;
        out.S32(codeIndex);
        if (codeIndex >= 0) out.U64(Debug_CodeAddress(code));
        out.Text(Script_GetName(index));
    }
    out.U32(0x46554E43u);
    out.U32(uint32_t(g_FunctionCount));
    for (int32_t i = 0; i < g_FunctionCount; ++i)
        out.Text(g_pFunctions[i].m_Name);
    int32_t named = 0;
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
        named += g_BuiltinVariables[i].m_pName != nullptr ? 1 : 0;
    out.U32(uint32_t(named));
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
        if (g_BuiltinVariables[i].m_pName != nullptr) out.Text(g_BuiltinVariables[i].m_pName);
    // The names of the global and instance slots, by slot; the locals are named code by code, and a game that
    // keeps one list of names has no slot tables, so those tables are empty.
    const int32_t scopes[2] = {TARGET_GLOBAL, TARGET_SELF};
    for (int32_t table = 0; table < 2; ++table)
    {
        const int32_t names = Variable_NameTableSize(scopes[table]);
        out.U32(uint32_t(names));
        for (int32_t j = 0; j < names; ++j)
        {
            out.S32(table * VARIABLE_USER_BASE + j);
            out.Text(Variable_NameTableEntry(scopes[table], j));
        }
    }
    out.U32(0);
    // The game's strings, by index; their table is named by no address.
    out.U64(0);
    const int32_t strings = g_LoadGame.stringCount > 0 ? g_LoadGame.stringCount : 0;
    out.U32(uint32_t(strings));
    for (int32_t i = 0; i < strings; ++i)
    {
        int32_t length = 0;
        out.Text(LoadGame_String(i, &length));
    }
    out.U32(0x43434F44u);
    out.U32(uint32_t(Room_Count()));
    for (int32_t i = 0; i < Room_Count(); ++i)
    {
        out.Text(Room_GetName(i));
        const CRoom* room = Room_Data(i);
        const CCode* creation = room != nullptr ? room->m_pCCode : nullptr;
        if (creation != nullptr)
        {
            out.U32(uint32_t(creation->m_CodeIndex));
            out.U64(Debug_CodeAddress(creation));
        }
        else
            out.U32(0xFFFFFFFFu);
        std::vector<std::pair<const CCode*, int32_t>> placed;
        for (int32_t k = 0; room != nullptr && k < room->m_InstanceDefinitions.count; ++k)
        {
            const RoomInstanceRecord record = room->InstanceDefinition(k);
            if (const CCode* code = Code_GetByIndex(record.codeIndex)) placed.emplace_back(code, record.id);
        }
        out.U32(uint32_t(placed.size()));
        for (const auto& [code, id] : placed)
        {
            WriteCodeEntry(out, code);
            out.U32(uint32_t(id));
        }
    }
    out.U32(0x544D4C4Eu);
    out.U32(uint32_t(TimeLine_Count()));
    for (int32_t i = 0; i < TimeLine_Count(); ++i)
    {
        out.Text(TimeLine_GetName(i));
        const CTimeLine* line = TimeLine_Data(i);
        const int32_t moments = line != nullptr ? line->GetCount() : 0;
        out.U32(uint32_t(moments));
        for (int32_t m = 0; m < moments; ++m)
        {
            out.U32(uint32_t(line->GetTime(m)));
            const TimeLineCode word = line->GetCode(m);
            const CEvent* event = TimeLineCode_Event(word);
            const CCode* code = event != nullptr ? event->m_pCode : nullptr;
            if (TimeLineCode_IsScript(word) && Script_GetData(TimeLineCode_Script(word)) != nullptr)
                code = Script_GetData(TimeLineCode_Script(word))->GetCode();
            out.U32(code != nullptr ? uint32_t(code->m_CodeIndex) : 0xFFFFFFFFu);
            out.U64(code != nullptr ? Debug_CodeAddress(code) : 0);
        }
    }
    RunnerConsole.Output("Debug_SendGameStructure: packet size %d\n", out.buffer->m_Position);
    Send(socket, out);
}
} // namespace

void ProcessDebugPacket(zvSocket* socket, IBuffer* reply, const uint8_t* packet, int32_t length)
{
    if (packet == nullptr || length < 16 || reply == nullptr)
    {
        RunnerConsole.Output("ProcessDebugPacket: packet of %d bytes too short\n", length);
        return;
    }
    uint32_t declared;
    std::memcpy(&declared, packet + 8, 4);
    Request in{packet, int32_t(std::min<int64_t>(length, declared))};
    in.at = 12;
    const uint32_t command = in.U32();
    Reply out{reply};
    switch (command)
    {
    case 1: case 7: case 8: case 10: case 11: case 12: case 13: case 16: case 17: case 18: case 19:
        ReadBatch(command, socket, out, in);
        break;
    case 2:
        SendGameStructure(socket, out);
        break;
    case 3:
        Profiler::SetPaused(true);
        Debug_SetPaused(true);
        break;
    case 4:
        Debug_SetPaused(false);
        break;
    case 6:
    {
        const uint32_t mode = in.U32();
        if (in.failed) break;
        if (mode > 2)
        {
            RunnerConsole.Output("ProcessDebugPacket: step of unknown kind %u ignored\n", mode);
            break;
        }
        Debug_SetPaused(false);
        VM_RequestStep(int32_t(mode));
        break;
    }
    case 9:
        SetBreakpoints(in);
        break;
    case 14:
        Command_GameRestart();
        break;
    case 15:
        out.Begin(15);
        out.S32(Debug_PickedInstance());
        Send(socket, out);
        break;
    default:
        DebugConsole.Output("ProcessDebugPacket called with unknown command %d\n", int32_t(command));
        break;
    }
    // The read commands tell of their own malformed requests; these have no reply to withhold.
    if (in.failed && (command == 6 || command == 9))
        RunnerConsole.Output("ProcessDebugPacket: malformed request for command %d ignored\n", int32_t(command));
}

// The profile part of a status reply; the period ends with it.
void Profiler::WriteToDebugBuffer(IBuffer* buffer)
{
    if (WriteProfile(buffer)) Profiler::StartDebugPeriod();
}
