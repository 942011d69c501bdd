// A value's serialised form in a buffer: the kind as a signed 32-bit item, then the content of reals, strings
// and arrays.
#include "Files/Buffer/IBuffer.h"

#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/ZVError.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
// A chain of the array records being written, so that an array that contains itself ends the recursion.
struct SerialiseChain
{
    const RefArray* record;
    const SerialiseChain* outer;
};

void WriteInt32(IBuffer* buffer, int32_t n)
{
    RValue item;
    item.kind = VALUE_REAL;
    item.flags = 0;
    item.val = n;
    buffer->Write(BUFFER_S32, &item);
}

// Nested arrays deeper than this are not written by the runner; a stream that claims them is corrupt.
constexpr int32_t kMaxNesting = 512;

void Serialise(const RValue* value, IBuffer* buffer, const SerialiseChain* chain, int32_t depth)
{
    // An array nested deeper than a reader takes is written as undefined, so that the rest reads back.
    if (value->Kind() == VALUE_ARRAY && depth >= kMaxNesting)
    {
        WriteInt32(buffer, VALUE_UNDEFINED);
        return;
    }
    // An integer or a truth value would be written as its kind alone and read back as one holding nothing: it is
    // written as the real it holds (a 64-bit integer past 2^53 as the nearest real), which every reader takes.
    const uint32_t kind = value->Kind();
    if (kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL)
    {
        RValue real;
        real.kind = (value->kind & ~KIND_MASK) | VALUE_REAL;
        real.flags = 0;
        real.val = RValue_NumberWorth(value);
        Serialise(&real, buffer, chain, depth);
        return;
    }
    WriteInt32(buffer, static_cast<int32_t>(value->kind));
    switch (value->Kind())
    {
    case VALUE_REAL:
    {
        RValue item;
        item.kind = VALUE_REAL;
        item.flags = 0;
        item.val = value->val;
        buffer->Write(BUFFER_F64, &item);
        break;
    }
    case VALUE_STRING:
    {
        // A record without a text holds the empty text, as its text form and equality have it; only a string
        // without a record passes no text.
        const char* text = RValueStringPtr(value);
        if (text == nullptr && value->pRefString != nullptr) text = "";
        buffer->WriteString(text);
        break;
    }
    case VALUE_ARRAY:
    {
        const RefArray* record = value->pRefArray;
        bool cycle = false;
        for (const SerialiseChain* link = chain; link != nullptr && !cycle; link = link->outer)
            cycle = link->record == record;
        if (record == nullptr || cycle)
        {
            WriteInt32(buffer, 0);
            break;
        }
        const SerialiseChain inner = {record, chain};
        WriteInt32(buffer, record->rowCount);
        for (int32_t r = 0; r < record->rowCount; ++r)
        {
            const RefArrayRow& row = record->pRows[r];
            WriteInt32(buffer, row.length);
            for (int32_t c = 0; c < row.length; ++c)
                Serialise(&row.pData[c], buffer, &inner, depth + 1);
        }
        break;
    }
    default:
        break;
    }
}

struct ReadContext
{
    IBuffer* buffer;
    // Every row and every element of a valid stream takes at least 4 bytes, and a text its length and
    // terminator, so the stream's length bounds how many of them may be allocated in all (in units of 4 bytes).
    int64_t budget;
    const char* error;
};

bool ReadInt32(ReadContext* context, int32_t* out)
{
    RValue item;
    item.kind = VALUE_REAL;
    item.flags = 0;
    item.val = 0;
    if (context->buffer->Read(BUFFER_S32, &item) != 0)
    {
        context->error = "the stream ends early";
        return false;
    }
    *out = static_cast<int32_t>(item.val);
    return true;
}

bool TakeBudget(ReadContext* context, int32_t count)
{
    if (count < 0 || count > context->budget)
    {
        context->error = "a count is larger than the stream";
        return false;
    }
    context->budget -= count;
    return true;
}

bool Deserialise(RValue* value, ReadContext* context, int32_t depth)
{
    int32_t kindWord;
    if (!ReadInt32(context, &kindWord)) return false;
    if (RValue_CanOwn(value)) RValueRelease(value);
    value->kind = static_cast<uint32_t>(kindWord);
    // Pointers and objects are not stored: nothing read may point anywhere.
    value->v64 = 0;
    switch (value->Kind())
    {
    case VALUE_REAL:
    {
        RValue item;
        RValue_SetUndefined(&item);
        if (context->buffer->Read(BUFFER_F64, &item) != 0)
        {
            context->error = "the stream ends early";
            return false;
        }
        value->val = item.val;
        return true;
    }
    case VALUE_STRING:
    {
        char* text = context->buffer->ReadString();
        // A text cut off by the end of the stream has lost its terminator.
        if (text == nullptr ||
            (context->buffer->m_Type != BUFFER_WRAP && context->buffer->m_Position > context->buffer->m_Size))
        {
            ZVFree(text);
            context->error = "the stream ends early";
            return false;
        }
        // A text takes its own bytes of the stream, so that texts read round and round a wrapping buffer come
        // to no more than it holds.
        const int64_t length = static_cast<int64_t>(std::strlen(text));
        if ((length + 1) / 4 > context->budget)
        {
            ZVFree(text);
            context->error = "a text is longer than the stream";
            return false;
        }
        context->budget -= (length + 1) / 4;
        auto* record = new RefString(static_cast<const char*>(nullptr));
        record->m_pText = text;
        record->m_length = static_cast<int32_t>(length);
        value->pRefString = record;
        return true;
    }
    case VALUE_ARRAY:
    {
        if (depth >= kMaxNesting)
        {
            context->error = "arrays are nested too deeply";
            return false;
        }
        int32_t rows;
        if (!ReadInt32(context, &rows) || !TakeBudget(context, rows)) return false;
        RefArray* record = RefArray_Create(value);
        value->pRefArray = record;
        if (rows > 0)
            record->pRows = static_cast<RefArrayRow*>(
                MemoryManager::Alloc(static_cast<size_t>(rows) * sizeof(RefArrayRow), __FILE__, __LINE__, true));
        // The row count grows with the rows read, so that a failed read releases exactly what exists.
        for (int32_t r = 0; r < rows; ++r)
        {
            int32_t count;
            if (!ReadInt32(context, &count) || !TakeBudget(context, count)) return false;
            RefArrayRow& row = record->pRows[r];
            record->rowCount = r + 1;
            if (count > 0)
                row.pData = static_cast<RValue*>(
                    MemoryManager::Alloc(static_cast<size_t>(count) * sizeof(RValue), __FILE__, __LINE__, true));
            row.length = count;
            for (int32_t c = 0; c < count; ++c)
            {
                if (!Deserialise(&row.pData[c], context, depth + 1)) return false;
            }
        }
        record->rowCount = rows;
        return true;
    }
    default:
        // No kind the runtime makes is missing here: any other word comes from a corrupt stream, and a value
        // of it would end the game at the first conversion that met it.
        if (value->Kind() > VALUE_KIND14 && value->Kind() != VALUE_UNSET)
        {
            value->kind = VALUE_UNDEFINED;
            context->error = "a value has a kind the runtime does not know";
            return false;
        }
        return true;
    }
}
} // namespace

void RValue_Serialise(const RValue* value, IBuffer* buffer)
{
    Serialise(value, buffer, nullptr, 0);
}

bool RValue_Deserialise(RValue* value, IBuffer* buffer)
{
    const int32_t start = buffer->m_Position;
    int64_t bytes = buffer->m_Type == BUFFER_WRAP ? buffer->m_Size : buffer->m_Size - static_cast<int64_t>(start);
    ReadContext context = {buffer, bytes > 0 ? bytes / 4 : 0, nullptr};
    if (Deserialise(value, &context, 0)) return true;
    RValue_Free(value);
    DebugConsole.Output("Cannot read a saved value at byte %d: %s\n", start, context.error);
    return false;
}
