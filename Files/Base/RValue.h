// The dynamic value: 16 bytes of payload, flags and kind, with reference-counted strings and arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct RValue;
struct RefString;
struct RefArray;
class ZVObjectBase;

// The root of every engine object that a value may hold and own. A ptr value with FLAG_OWNS_PTR holds its
// object as a CInstanceBase* (store it through RValue::pOwned so the pointer is the base subobject's);
// releasing the value runs `delete`, which dispatches to the most derived class's deleting destructor.
// CInstanceBase has no data and no other virtual operation; ZVObjectBase and CInstance derive from it.
class CInstanceBase
{
public:
    CInstanceBase() = default;
    CInstanceBase(const CInstanceBase&) = default;
    CInstanceBase& operator=(const CInstanceBase&) = default;
    virtual ~CInstanceBase() = default;
};

enum RValueKind : uint32_t
{
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_MATRIX = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_KIND14 = 14,
    VALUE_UNSET = 0x00FFFFFF,
};

constexpr uint32_t KIND_MASK = 0x00FFFFFFu;
// The high byte of the kind word: markers of the data-structure built-ins, ignored by value operations.
constexpr uint32_t KIND_MARKER_MAP = 0x80000000u;
constexpr uint32_t KIND_MARKER_LIST = 0x40000000u;

constexpr uint32_t FLAG_ENUMERABLE = 1u << 0;
constexpr uint32_t FLAG_CONFIGURABLE = 1u << 1;
constexpr uint32_t FLAG_WRITABLE = 1u << 2;
constexpr uint32_t FLAG_OWNS_PTR = 1u << 3;
// A ptr property that the runtime itself entered (ZVObjectBase::AddPtrProperty): a native, a handler or a record
// of its own. No value that script code makes carries it, and no store copies it into a property, so code
// pointers are called only from entries with this mark.
constexpr uint32_t FLAG_NATIVE_ENTRY = 1u << 4;

// The fixed row stride of two-dimensional array indices: [r, c] is r * 32000 + c.
constexpr int32_t ARRAY_ROW_STRIDE = 32000;

struct RValue
{
    union
    {
        double val;
        int64_t v64;
        int32_t v32;
        void* ptr;
        RefString* pRefString;
        RefArray* pRefArray;
        ZVObjectBase* pObj;
        CInstanceBase* pOwned;
    };
    uint32_t flags;
    uint32_t kind;

    uint32_t Kind() const { return kind & KIND_MASK; }
};
static_assert(sizeof(RValue) == 16, "RValue is exactly 16 bytes");

struct RefString
{
    char* m_pText;
    int32_t m_refCount;
    int32_t m_length;

    explicit RefString(const char* text);
    explicit RefString(int32_t n);
    ~RefString();
};

struct RefArrayRow
{
    int32_t length;
    RValue* pData;
};

struct RefArray;
// Called as an array with a debugger handle is freed; set by the debugger's handle table when it gives the
// first handle, so an array with a handle always finds it.
extern void (*g_pArrayHandleForget)(RefArray* record);

struct RefArray
{
    int32_t refCount;
    // The number the remote debugger knows this array by (0: none given); it lives in the padding.
    uint32_t debugHandle;
    RefArrayRow* pRows;
    RValue* pOwner;
    uint32_t visitStamp;
    int32_t rowCount;
};
static_assert(sizeof(RefArray) == 32, "the debugger's handle takes no room of its own");

// Only reals, strings, arrays and pointers can own anything; the marker bits do not matter.
inline bool RValue_CanOwn(const RValue* v)
{
    return (v->kind & 0x00FFFFFCu) == 0;
}

inline void RValue_SetUndefined(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNDEFINED;
}

// The flags and the kind read as one word: the flags in the low half, the kind in the high half. Testing two
// values' kinds on these words is one load, one or and one test, and the slower paths that follow read the
// kinds afresh instead of holding both in registers across the common path.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && offsetof(RValue, kind) == offsetof(RValue, flags) + 4,
              "the kind is the high half of the tag word");
constexpr uint64_t kTagWordKindMask = static_cast<uint64_t>(KIND_MASK) << 32;
inline uint64_t RValue_TagWord(const RValue* v)
{
    uint64_t word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(v) + offsetof(RValue, flags), sizeof word);
    return word;
}

// Kinds 1 to 3 hold records or owned objects; everything else copies as 16 plain bytes.
inline bool RValue_IsCounted(uint32_t kindWord)
{
    return (kindWord & KIND_MASK) - 1u < 3u;
}

// Release and copy. A value that holds no record has nothing to release, and the compiled game releases
// numbers at nearly every statement: that test stays inline.
void RValueRelease_Counted(RValue* value);
inline void RValueRelease(RValue* value)
{
    if (RValue_IsCounted(value->kind)) RValueRelease_Counted(value);
}
RValue* RValueAssign_Slow(RValue* destination, const RValue* source);
// Releases what the value holds (a string or array reference, an owned pointer) and leaves it undefined.
inline void RValue_Free(RValue* value)
{
    if (RValue_CanOwn(value)) RValueRelease(value);
    RValue_SetUndefined(value);
}

// The holder, which has just taken the value's payload, counts as one more reference of the string or array
// record in it; an array without an owner yet takes the holder as its owner. Other kinds hold no record.
inline void RValue_AddReference(const RValue* value, RValue* holder)
{
    const uint32_t kind = value->Kind();
    if (kind == VALUE_STRING)
    {
        if (value->pRefString != nullptr) value->pRefString->m_refCount += 1;
    }
    else if (kind == VALUE_ARRAY && value->pRefArray != nullptr)
    {
        value->pRefArray->refCount += 1;
        if (value->pRefArray->pOwner == nullptr) value->pRefArray->pOwner = holder;
    }
}

// Reference-counting copy. Values that hold no record take the inline path, as compiled code does; two
// reals, the commonest pair, are told apart with one test, and a string shares its record.
inline RValue* RValueAssign(RValue* destination, const RValue* source)
{
    if (__builtin_expect(((RValue_TagWord(destination) | RValue_TagWord(source)) & kTagWordKindMask) == 0, 1))
    {
        *destination = *source;
        return destination;
    }
    const uint32_t held = destination->kind & KIND_MASK;
    const uint32_t given = source->kind & KIND_MASK;
    if (given == VALUE_STRING)
    {
        // Over the same text no count changes; over a value that holds no record the text gains a reference.
        if (held == VALUE_STRING && destination->pRefString == source->pRefString)
        {
            *destination = *source;
            return destination;
        }
        if (!RValue_IsCounted(held))
        {
            if (source->pRefString != nullptr) source->pRefString->m_refCount += 1;
            *destination = *source;
            return destination;
        }
        return RValueAssign_Slow(destination, source);
    }
    if (!RValue_IsCounted(held) && !RValue_IsCounted(given))
    {
        *destination = *source;
        return destination;
    }
    return RValueAssign_Slow(destination, source);
}
void RefStringRelease(RefString* record);
void RefStringReleaseVM(RefString* record);

// Values that code moves as plain bytes (a block that grows or moves, cells shifted, swapped or sorted) carry
// the ownership of their arrays with them only through these. count values have moved from from[i] to to[i]:
// an array whose owner was from[i] is owned by to[i]. The ranges may overlap; from is only compared, never
// read, so it may be a block already freed.
void RValue_MoveOwners(const RValue* from, RValue* to, int32_t count);
// Exchanges two values, each array's owner moving with the value that owned it.
inline void RValue_Swap(RValue* a, RValue* b)
{
    RefArray* ownedByA =
        a->Kind() == VALUE_ARRAY && a->pRefArray != nullptr && a->pRefArray->pOwner == a ? a->pRefArray : nullptr;
    RefArray* ownedByB =
        b->Kind() == VALUE_ARRAY && b->pRefArray != nullptr && b->pRefArray->pOwner == b ? b->pRefArray : nullptr;
    const RValue held = *a;
    *a = *b;
    *b = held;
    if (ownedByA != nullptr) ownedByA->pOwner = b;
    if (ownedByB != nullptr) ownedByB->pOwner = a;
}

// Strings.
bool ZVSetString(RValue* value, const char* text);
bool ZVCreateString(RValue* value, const char* text);
bool ZVSetStringFromRecord(RValue* value, const RefString* record);
// For texts of a small fixed set asked for again and again (a skeleton's animation and skin names, the texts
// written into the game's code): each text is made into a record once, kept for the process, and every value set
// to it shares that record. Past a few thousand texts the rest are strings of their own.
bool ZVSetSharedString(RValue* value, const char* text);
const char* RValueStringPtr(const RValue* value);
char* ZVStrDup(const char* text);
// The byte length of the copied text goes to *length (0 for a null text).
char* ZVStrDupLen(const char* text, int32_t* length);
char* ZVStrCat(const char* a, const char* b);
int32_t StrNLen(const char* bytes, int32_t n);

// Objects.
void ZVCreateObject(RValue* value);

// Arrays.
RefArray* RefArray_Create(RValue* owner);
RefArray* RefArray_Copy(const RefArray* record, RValue* owner);
// After an index error that returns (watch evaluation, exit chain) the answer is a shared real 0.
RValue* RValueArrayRead_Slow(RValue* value, int32_t index);
RValue* RValueArrayElementForWrite_Slow(RValue* value, int32_t index);

// Whether the index names an element inside an existing row; if so, *element is set to it.
inline bool RefArray_FindElement(RefArray* record, int32_t index, RValue** element)
{
    // One-dimensional arrays, nearly all of them, live in row 0: no division.
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(ARRAY_ROW_STRIDE))
    {
        if (record->rowCount <= 0 || index >= record->pRows[0].length) return false;
        *element = &record->pRows[0].pData[index];
        return true;
    }
    const uint32_t row = static_cast<uint32_t>(index) / ARRAY_ROW_STRIDE;
    const uint32_t column = static_cast<uint32_t>(index) % ARRAY_ROW_STRIDE;
    if (index < 0 || row >= static_cast<uint32_t>(record->rowCount)) return false;
    const RefArrayRow& r = record->pRows[row];
    if (column >= static_cast<uint32_t>(r.length)) return false;
    *element = &r.pData[column];
    return true;
}

// The element in place when the index is inside an existing row; null otherwise.
inline RValue* RefArray_ElementInRange(RefArray* record, int32_t index)
{
    RValue* element = nullptr;
    RefArray_FindElement(record, index, &element);
    return element;
}

inline RValue* RValueArrayRead(RValue* value, int32_t index)
{
    RefArray* record = value->Kind() == VALUE_ARRAY ? value->pRefArray : nullptr;
    RValue* element;
    if (record != nullptr && record->pOwner != nullptr && RefArray_FindElement(record, index, &element)) return element;
    return RValueArrayRead_Slow(value, index);
}

inline RValue* RValueArrayElementForWrite(RValue* value, int32_t index)
{
    RefArray* record = value->Kind() == VALUE_ARRAY ? value->pRefArray : nullptr;
    RValue* element;
    if (record != nullptr && (record->pOwner == value || record->refCount == 1) &&
        RefArray_FindElement(record, index, &element))
        return element;
    return RValueArrayElementForWrite_Slow(value, index);
}
void RefArray_SetElement(RValue* arrayValue, const RValue* newValue, int32_t index);

// A failed store or indexed slot read records where it failed instead of reporting.
struct ArrayIndexError
{
    bool set;
    int32_t row;
    int32_t column;
    int32_t rowCount;
    int32_t elementCount;
};
extern ArrayIndexError g_ArrayIndexError;
