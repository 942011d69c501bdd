// The data-structure built-ins: each checks its id and arguments, runs the container operation and
// converts the result. Registration order fixes the built-ins' ids.
#include "Files/Function/Function_Data_Structures.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/HeldArguments.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "Files/Support/DS_Value.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstdarg>
#include <string>
#include <vector>

// Declared at global scope, ahead of the anonymous namespace, because kFunctions takes their
// addresses. Moved inside it they would name different functions with internal linkage, and the
// table could not link to the real ones.
void DsMap_SecureSave(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void DsMap_SecureLoad(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

namespace
{
// The one report for an id that names no container. It only reports: every caller must still
// return by itself, and in a built-in that answers a value the result then stays as it was unless
// it was set beforehand.
void NoIndex()
{
    Error_ShowAction(DS_ERROR_NO_INDEX, false);
}

// The id readers that take the real rounded half to even, whatever the getter would say of its kind.
int32_t RoundedId(RValue* args, int32_t i)
{
    // A kind other than a real goes to the getter, which may run a script object's valueOf; a
    // plain real never does. With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (args[i].Kind() != VALUE_REAL) return ZVGetIndex(args, i);
    const double d = std::nearbyint(args[i].val);
    // Written as a negated range test so that NaN, which fails both comparisons, also ends here.
    // The test must come before the cast, since converting a double outside the 32-bit range is
    // undefined in C++.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return -1;
    return int32_t(d);
}

// Finds the live container of an id and reports when there is none. The pointer is good only until
// script code may run: a caller that converts another argument afterwards passes it through
// StillLive before using it.
template <typename T> T* Checked(DsIdTable<T>& table, int32_t id)
{
    T* container = table.Find(id);
    if (container == nullptr) NoIndex();
    return container;
}

// The container of an id checked before further arguments were converted: a script object's valueOf, run by
// the conversion, may have destroyed it. Null, without a report, when it has gone; the call then does nothing.
template <typename T> T* StillLive(DsIdTable<T>& table, int32_t id, T* container)
{
    // The old pointer is compared, never followed, so it may already be dangling here. Comparing
    // it, instead of just finding the id again, also turns down an id that was destroyed and then
    // given to a different container.
    return container != nullptr && table.Find(id) == container ? container : nullptr;
}

// A text form, or none when it would pass the longest string: the write then answers the empty string.
void GiveText(RValue* result, char* text, const char* name)
{
    // A null text stands for one that was too long. The built-in's name is only used for this
    // message, and the result is set to an empty string so that the game still receives a string.
    if (text == nullptr)
    {
        Error_ShowAction((std::string(name) + " : the text would be too long").c_str(), false);
        ZVSetText(result, "");
        return;
    }
    // The buffer that ToText returned is owned here from now on. The result has to be set before
    // the buffer is freed, so these two lines can't be swapped.
    ZVSetString(result, text);
    MemoryManager::Free(text);
}

// The text of a _read built-in. A string is copied when the call begins, before any other argument is
// converted: the game's variables reach a built-in as bare copies, and a script object's valueOf, run by the
// conversion of the id or the legacy flag, may free the text a variable held.
class ReadText
{
public:
    // Must be built as the first step of a _read built-in, ahead of any id conversion, or the copy
    // comes too late. It keeps a pointer to the arguments for Get, so it must not outlive the
    // call.
    ReadText(int32_t argc, RValue* args, int32_t i) : m_Args(args), m_Index(i), m_Given(argc > i)
    {
        // Other kinds are left alone here because converting them can run script code, and that
        // should wait until the id has been found.
        if (!m_Given || args[i].Kind() != VALUE_STRING) return;
        // A string without a text record (an empty string as the readers give back) is the empty text.
        const char* text = RValueStringPtr(&args[i]);
        // std::string can't be built from a null pointer, hence the substitute. An empty text is
        // still marked as copied, so Get returns true for it and the read goes ahead with an empty
        // text.
        m_Text = text != nullptr ? text : "";
        m_Copied = true;
    }

    // The text, once the id is found; an undefined or missing text changes nothing (no type error), and any
    // other kind gets the getter's answer.
    bool Get(const char** text) const
    {
        // The pointer handed out here belongs to m_Text, so it is good as long as this object
        // lives. The callers keep the object as a local until FromText has finished.
        if (m_Copied)
        {
            *text = m_Text.c_str();
            return true;
        }
        // False tells the caller to leave the container as it is, which differs from an empty
        // string: that one is passed on to FromText.
        if (!m_Given || m_Args[m_Index].Kind() == VALUE_UNDEFINED) return false;
        *text = ZVGetString(m_Args, m_Index);
        // The getter may have run a script object's valueOf just before this, so the container
        // found earlier may be gone even though a text came back.
        return *text != nullptr;
    }

private:
    RValue* m_Args;
    int32_t m_Index;
    bool m_Given;
    bool m_Copied = false;
    std::string m_Text;
};

// The container a _read built-in reads into: a call without even an id reports the id error.
template <typename T> T* ReadTarget(DsIdTable<T>& table, int32_t argc, RValue* args, int32_t* id = nullptr)
{
    // The _read built-ins are registered with a variable number of arguments, so args[0] may not
    // exist and argc has to be tested before the id is read.
    if (argc < 1)
    {
        NoIndex();
        return nullptr;
    }
    const int32_t target = ZVGetIndex(args, 0);
    // Handed back even when the lookup fails. The caller needs the number itself later, to ask
    // StillLive about the container once the text and the flag have been converted.
    if (id != nullptr) *id = target;
    return Checked(table, target);
}

// The flag as an integer above 0; one past the 32-bit range is held at the end of the range on its own side,
// where the integer getter read a real there as the lowest integer and 2^32 as a 64-bit integer as 0.
bool LegacyFlag(int32_t argc, RValue* args)
{
    // Without a third argument the flag is false and nothing is converted. A flag of 4294967296 is
    // held at 2147483647 and so counts as true; 0 and negative numbers are false.
    return argc > 2 && ZVGetWholeHeld(args, 2, INT32_MIN, INT32_MAX) > 0;
}

// Hands a container just made with new over to its table, which owns it from then on. The caller
// gets only the id, and the container is later deleted through the table.
template <typename T> int32_t Create(DsIdTable<T>& table, T* container)
{
    const int32_t id = table.Allocate();
    table.Store(id, container);
    return id;
}

// ds_exists, ds_set_precision.

void F_DsExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // An id that names nothing is an ordinary answer of 0 here, not an error, so a game can test
    // an id before using it.
    ZVSetReal(result, DS_Exists(ZVGetIndex(args, 0), ZVGetIndex(args, 1)) ? 1.0 : 0.0);
}

void F_DsSetPrecision(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The tolerance belongs to no single container and stays in force after the call.
    // Function_Data_Structures_Init puts the default back when a game starts.
    DS_SetPrecision(ZVGetReal(args, 0));
}

// Lists.

void F_DsListCreate(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Create(g_DsLists, new CDS_List()));
}

void F_DsListDestroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    // Only the range of the id is tested here. An id within the range is passed on without a look
    // at whether its slot still holds a list.
    if (!g_DsLists.InRange(id))
    {
        NoIndex();
        return;
    }
    DsList_DestroyChild(id);
}

void F_DsListClear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = Checked(g_DsLists, ZVGetIndex(args, 0))) list->Clear();
}

// The destination is looked up first, so a bad one is reported before the second argument is
// converted. Both lists must be live for anything to be copied.
void F_DsListCopy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_List* destination = Checked(g_DsLists, id);
    if (destination == nullptr) return;
    CDS_List* source = Checked(g_DsLists, ZVGetIndex(args, 1));
    // Converting the source id may have run script code that destroyed the destination, so it is
    // checked again. The source needs no second check, as nothing is converted after its own
    // lookup.
    destination = StillLive(g_DsLists, id, destination);
    if (source != nullptr && destination != nullptr) destination->Copy(source);
}

void F_DsListSize(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // With a bad id the result is not written at all: the game gets whatever the caller had put
    // there before the call, not 0. The other size and empty built-ins below behave the same way.
    if (CDS_List* list = Checked(g_DsLists, ZVGetIndex(args, 0))) ZVSetReal(result, list->Size());
}

void F_DsListEmpty(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = Checked(g_DsLists, ZVGetIndex(args, 0))) ZVSetReal(result, list->Empty() ? 1.0 : 0.0);
}

void F_DsListAdd(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Set up before the id is converted: that conversion may run a script object's valueOf, which
    // could free what a variable held, while the values to store are read only afterwards. The
    // other built-ins that store or look up a value start the same way.
    const HeldArguments held(argc, args);
    // The argument count is variable, so it is tested here. A call with an id but no value also
    // reports the id error, even when the id is good.
    if (argc < 2)
    {
        NoIndex();
        return;
    }
    // The values are added in argument order: a call with a list and 5, 6, 7 adds 5 first and 7
    // last.
    if (CDS_List* list = Checked(g_DsLists, ZVGetIndex(args, 0)))
        for (int32_t i = 1; i < argc; ++i)
            list->Add(&args[i]);
}

// The list of id with the position after it: null when there is none, or when converting the position
// destroyed it. A position past the 32-bit range, a real or a 64-bit integer, is held at the end of the range
// on its own side, beyond every item: the integer getter read a 64-bit integer by its low word, so 2^32 + 1
// named item 1.
CDS_List* ListWithPosition(int32_t id, RValue* args, int32_t* pos)
{
    // The list is looked up before the position is converted, so for a bad id no conversion runs
    // and the caller's position keeps its starting value.
    CDS_List* list = Checked(g_DsLists, id);
    if (list == nullptr) return nullptr;
    *pos = int32_t(ZVGetWholeHeld(args, 1, INT32_MIN, INT32_MAX));
    // Callers treat null as "do nothing" and don't report again: a bad id was reported above, and
    // a list destroyed by the conversion is dropped quietly.
    return StillLive(g_DsLists, id, list);
}

void F_DsListInsert(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    int32_t pos = 0;
    // The value stays in args[2] and is passed by address. Because the id and the position are
    // both converted before it is read, the arguments are held first.
    if (CDS_List* list = ListWithPosition(ZVGetIndex(args, 0), args, &pos)) list->Insert(pos, &args[2]);
}

void F_DsListReplace(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    int32_t pos = 0;
    if (CDS_List* list = ListWithPosition(ZVGetIndex(args, 0), args, &pos)) list->Replace(pos, &args[2]);
}

// The three setters; a position no list can hold is a non-fatal error instead of a wrapped size.
void ListSet(int32_t id, CDS_List* list, RValue* args, RValue* previous)
{
    // Read with all 64 bits so that the limit below is tested on the real number. Narrowed to 32
    // bits first, 4294967297 would turn into position 1 and overwrite a wrong item.
    const int64_t pos = ZVGetInt64(args, 1);
    // The caller's lookup was made before the position was converted, so it is repeated before the
    // list is touched or the limit reported.
    if ((list = StillLive(g_DsLists, id, list)) == nullptr) return;
    // Only the upper end is tested here; a negative position goes on to Set as it stands.
    if (pos >= DS_LIST_MAX_COUNT)
    {
        Error_ShowAction("ds_list_set: position is past the largest list size", false);
        return;
    }
    // When previous is not null it receives the value the item had before the write. Only
    // ds_list_set_post asks for it.
    list->Set(pos, &args[2], previous);
}

void F_DsListSet(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    const int32_t id = ZVGetIndex(args, 0);
    if (CDS_List* list = Checked(g_DsLists, id)) ListSet(id, list, args, nullptr);
}

void F_DsListSetPost(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    const int32_t id = ZVGetIndex(args, 0);
    // The result is passed down as the place for the old value, so it is filled by Set itself and
    // stays untouched when the position is refused.
    if (CDS_List* list = Checked(g_DsLists, id)) ListSet(id, list, args, result);
}

// Answers the new value, taken from the argument and not read back from the list. It is therefore
// also given when ListSet refused the position, though not when the id is bad.
void F_DsListSetPre(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // This built-in rounds a real id half to even, unlike ds_list_set and ds_list_set_post, which
    // use the ordinary index getter.
    const int32_t id = RoundedId(args, 0);
    CDS_List* list = Checked(g_DsLists, id);
    if (list == nullptr) return;
    ListSet(id, list, args, nullptr);
    RValueAssign(result, &args[2]);
}

void F_DsListDelete(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t pos = 0;
    if (CDS_List* list = ListWithPosition(ZVGetIndex(args, 0), args, &pos)) list->Delete(pos);
}

void F_DsListFindIndex(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (CDS_List* list = Checked(g_DsLists, ZVGetIndex(args, 0))) ZVSetReal(result, list->FindIndex(&args[1]));
}

void F_DsListFindValue(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t pos = 0;
    CDS_List* list = ListWithPosition(ZVGetIndex(args, 0), args, &pos);
    if (list == nullptr) return;
    // The mark that makes an item a nested list or map lives in the kind bits of the stored value.
    // It is left off the copy, so the game sees a plain number. With no item at the position the
    // result is not written.
    if (const RValue* item = list->GetItem(pos)) DS_CopyUnmarked(result, item);
}

// The id that a 32- or 64-bit integer holds, as a real: bytecode passes whole-number literals as integers, and
// clearing and the JSON writer take only a marked real for a nested structure. False for any other value, and
// for an integer past 32 bits, which names no structure.
bool IntegerIdAsReal(const RValue* value, RValue* real)
{
    // Kind() leaves the marker bits out of the comparison, so an integer that already carries a
    // mark is recognised too. Callers that don't want that must test the whole kind word
    // themselves, as MapAddMarked does.
    int64_t number = 0;
    switch (value->Kind())
    {
    case VALUE_INT32: number = value->v32; break;
    case VALUE_INT64: number = value->v64; break;
    default: return false;
    }
    // Each 32-bit integer has an exact double, so the conversion after this test loses nothing: 5
    // becomes 5.0. An integer such as 4294967296 is refused and the output is left unwritten.
    if (number < INT32_MIN || number > INT32_MAX) return false;
    *real = ZVReal(double(number));
    return true;
}

// Turns an existing list item into a nested list or map: an integer is first rewritten as a real,
// then the marker bit is added, and the game gets the unmarked value back.
void MarkItem(RValue* result, CDS_List* list, int32_t pos, uint32_t mark)
{
    RValue* item = list->ItemToChange(pos);
    // No item at that position: nothing is marked and the result stays as it was.
    if (item == nullptr) return;
    RValue real;
    if (IntegerIdAsReal(item, &real))
    {
        // Assigning the new real below replaces the whole kind word, marker bits included. They
        // are saved first and put back after it: an item holding integer 7 ends as the real 7.0
        // with the same marks plus the new one.
        const uint32_t marks = item->kind & ~KIND_MASK;
        *item = real;
        item->kind |= marks;
    }
    // Added with OR so that the low bits, which say what kind of value this is, stay intact.
    item->kind |= mark;
    DS_CopyUnmarked(result, item);
}

// The id is rounded half to even here, while ds_list_mark_as_map takes the ordinary getter; keep
// that difference if the two are ever merged.
void F_DsListMarkAsList(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t pos = 0;
    if (CDS_List* list = ListWithPosition(RoundedId(args, 0), args, &pos))
        MarkItem(result, list, pos, KIND_MARKER_LIST);
}

void F_DsListMarkAsMap(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t pos = 0;
    if (CDS_List* list = ListWithPosition(ZVGetIndex(args, 0), args, &pos))
        MarkItem(result, list, pos, KIND_MARKER_MAP);
}

void F_DsListSort(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = Checked(g_DsLists, ZVGetIndex(args, 0))) list->Sort(ZVGetBool(args, 1));
}

void F_DsListShuffle(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = Checked(g_DsLists, ZVGetIndex(args, 0))) list->Shuffle();
}

void F_DsListWrite(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_List* list = Checked(g_DsLists, ZVGetIndex(args, 0))) GiveText(result, list->ToText(), "ds_list_write");
}

void F_DsListRead(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The steps below have a fixed order: copy the text, convert the id, fetch the text, convert
    // the legacy flag, and then look the list up again. Each conversion may run script code that
    // frees the text or destroys the list.
    const ReadText given(argc, args, 1);
    int32_t id = -1;
    CDS_List* list = ReadTarget(g_DsLists, argc, args, &id);
    const char* text = nullptr;
    // A missing list was already reported by ReadTarget. A missing or undefined text ends the call
    // without any report and keeps the list's items.
    if (list == nullptr || !given.Get(&text)) return;
    const bool legacy = LegacyFlag(argc, args);
    // The last lookup must stay after the legacy flag has been converted, with nothing converted
    // between it and FromText.
    if ((list = StillLive(g_DsLists, id, list)) != nullptr) list->FromText(text, legacy);
}

// Maps.

void F_DsMapCreate(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // A single argument is passed to the map's constructor as an integer. With none, or with more
    // than one, the extra values are ignored and a default map is made.
    CDS_Map* map = argc == 1 ? new CDS_Map(ZVGetInt32(args, 0)) : new CDS_Map();
    ZVSetReal(result, Create(g_DsMaps, map));
}

void F_DsMapDestroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // No lookup is made here; the id goes straight to DsMap_Destroy, unlike stacks and queues,
    // which are checked by DestroyChecked.
    DsMap_Destroy(ZVGetIndex(args, 0));
}

void F_DsMapClear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) map->Clear();
}

void F_DsMapCopy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Map* destination = Checked(g_DsMaps, id);
    if (destination == nullptr) return;
    CDS_Map* source = Checked(g_DsMaps, ZVGetIndex(args, 1));
    // As with lists, the destination is checked again because converting the source id may have
    // destroyed it.
    destination = StillLive(g_DsMaps, id, destination);
    if (source != nullptr && destination != nullptr) destination->Copy(source);
}

void F_DsMapSize(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) ZVSetReal(result, map->Size());
}

void F_DsMapEmpty(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) ZVSetReal(result, map->Empty() ? 1.0 : 0.0);
}

void F_DsMapAdd(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // Set before the lookup so that a bad id answers 0, the same as an entry that was not added.
    // Size and empty leave the result alone in that case.
    ZVSetReal(result, 0.0);
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) ZVSetReal(result, map->Add(&args[1], &args[2]) ? 1 : 0);
}

void F_DsMapSet(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) map->Set(&args[1], &args[2], nullptr);
}

void F_DsMapSetPost(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // The result is filled by Set with the entry's former value; a bad id leaves it unwritten.
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) map->Set(&args[1], &args[2], result);
}

void F_DsMapSetPre(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // Done before the id is even converted, so the new value is the answer also when the map does
    // not exist. The list form answers only once its list has been found.
    RValueAssign(result, &args[2]);
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) map->Set(&args[1], &args[2], nullptr);
}

void F_DsMapReplace(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // A bad id and a key that was not replaced both answer 0, so the game can't tell them apart
    // from the result alone.
    ZVSetReal(result, 0.0);
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0)))
        ZVSetReal(result, map->Replace(&args[1], &args[2]) ? 1 : 0);
}

// The marked forms accept only a plain real, or an unmarked integer, naming a live structure of the kind.
void MapAddMarked(RValue* result, RValue* args, bool list, bool replace)
{
    // The answer stays 0 on each early return below: a bad map id, or a value that names no live
    // list or map.
    ZVSetReal(result, 0.0);
    CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0));
    if (map == nullptr) return;
    RValue integer;
    // Comparing the whole kind word with Kind() shows that no marker bit is set. Integer 3 thus
    // becomes the real 3.0, while an integer that already carries a mark stays as it is and fails
    // the next test.
    const RValue* value = args[2].kind == args[2].Kind() && IntegerIdAsReal(&args[2], &integer) ? &integer : &args[2];
    // The kind is compared without masking, so a real that already carries a mark is refused as
    // well. NaN, the infinities and sizes of 2147483648 or more are sorted out here because the
    // cast below would be undefined for them.
    bool valid = value->kind == VALUE_REAL && std::isfinite(value->val) && std::fabs(value->val) < 2147483648.0;
    if (valid)
    {
        const auto id = int32_t(value->val);
        // Lists and maps have separate tables, so the id must be live in the one being asked for:
        // a map with the same number does not make it a valid list.
        valid = list ? g_DsLists.Find(id) != nullptr : g_DsMaps.Find(id) != nullptr;
    }
    if (!valid)
    {
        Error_ShowAction(list ? "Invalid list index for value" : "Invalid map index for value", false);
        return;
    }
    // A local copy is marked, so the caller's argument stays a plain number. The kind word is
    // replaced here, not extended with OR, which loses nothing because the value was just shown to
    // have no marks.
    RValue marked = *value;
    marked.kind = list ? KIND_MARKER_LIST : KIND_MARKER_MAP;
    // The mark makes the entry a nested structure: when this map is later destroyed it destroys
    // the named list or map too. The game should not destroy it separately or nest it twice.
    const bool done = replace ? map->Replace(&args[1], &marked) : map->Add(&args[1], &marked);
    ZVSetReal(result, done ? 1.0 : 0.0);
}

void F_DsMapAddList(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    MapAddMarked(result, args, true, false);
}

void F_DsMapAddMap(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    MapAddMarked(result, args, false, false);
}

void F_DsMapReplaceList(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    MapAddMarked(result, args, true, true);
}

void F_DsMapReplaceMap(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    MapAddMarked(result, args, false, true);
}

void F_DsMapDelete(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) map->Delete(&args[1]);
}

void F_DsMapExists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // A bad id leaves the result unwritten, whereas a missing key of a live map gives 0.
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) ZVSetReal(result, map->Exists(&args[1]) ? 1.0 : 0.0);
}

void F_DsMapFindValue(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // A real id is rounded half to even, so 1.5 looks in map 2 and 2.5 does too. A key that isn't
    // found leaves the result as the caller set it.
    CDS_Map* map = Checked(g_DsMaps, RoundedId(args, 0));
    if (map == nullptr) return;
    if (const DsMapEntry* entry = map->Find(&args[1])) DS_CopyUnmarked(result, &entry->m_Value);
}

// Shared by the four built-ins that walk a map. A null entry means an empty map or the end of the
// walk; the result is then left unwritten, which is how the game learns that there is no further
// key.
void GiveKey(RValue* result, const DsMapEntry* entry)
{
    if (entry != nullptr) DS_CopyUnmarked(result, &entry->m_Key);
}

void F_DsMapFindFirst(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) GiveKey(result, map->FindFirst());
}

void F_DsMapFindLast(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) GiveKey(result, map->FindLast());
}

// No cursor is kept between calls: the game passes back the key it got last, and the map finds the
// neighbour from that key.
void F_DsMapFindNext(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) GiveKey(result, map->FindNext(&args[1]));
}

void F_DsMapFindPrevious(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) GiveKey(result, map->FindPrevious(&args[1]));
}

void F_DsMapWrite(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Map* map = Checked(g_DsMaps, ZVGetIndex(args, 0))) GiveText(result, map->ToText(), "ds_map_write");
}

void F_DsMapRead(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The count is variable, so a call without an id must be caught before args[0] is read. The
    // other _read built-ins leave this test to ReadTarget, which does not round the id as this one
    // does.
    if (argc < 1)
    {
        NoIndex();
        return;
    }
    const ReadText given(argc, args, 1);
    // The rounding reader runs the getter itself on an id that is not a real, so it converts once.
    CDS_Map* map = Checked(g_DsMaps, RoundedId(args, 0));
    const char* text = nullptr;
    if (map != nullptr && given.Get(&text)) map->FromText(text);
}

// Grids.

// A cell coordinate, region corner, place or column. One past the 32-bit range, a real or a 64-bit integer
// (as bytecode passes a whole-number literal), is held at the end of the range on its own side, so that a
// corner far beyond the grid clips to its edge and a cell there lies outside: the integer getter took such a
// real for the lowest integer and a 64-bit integer by its low word. NaN and the infinities give 0 as there.
int32_t GridCoordinate(RValue* args, int32_t i)
{
    // For example 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648, so the cast
    // can't change the number that the getter returned.
    return int32_t(ZVGetWholeHeld(args, i, INT32_MIN, INT32_MAX));
}

// Reads a width and a height that stand next to each other, starting at the given argument. The
// outputs are written only when the pair is valid.
bool GridSizeArguments(RValue* args, int32_t first, int32_t* width, int32_t* height)
{
    // Both sides are read with 64 bits and validated before being narrowed. Cast first, a width of
    // 4294967297 would turn into 1 and pass for a valid size.
    const int64_t w = ZVGetInt64(args, first);
    const int64_t h = ZVGetInt64(args, first + 1);
    if (!DS_GridSizeValid(w, h)) return false;
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

void F_DsGridCreate(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t width = 0, height = 0;
    // This error is not fatal, so the game runs on and needs an answer it can test: -1, where a
    // good call gives the new id.
    if (!GridSizeArguments(args, 0, &width, &height))
    {
        Error_ShowAction("ds_grid_create: the width and height must be 0 or more and their cells fit in memory",
                         false);
        ZVSetReal(result, -1.0);
        return;
    }
    ZVSetReal(result, DS_GridCreate(width, height));
}

void F_DsGridDestroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    // The lookup is only there to report a bad id; the destroying goes by id, so that the table
    // gives up its slot as well.
    if (Checked(g_DsGrids, id) != nullptr) DS_GridDestroy(id);
}

void F_DsGridCopy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* destination = Checked(g_DsGrids, id);
    if (destination == nullptr) return;
    CDS_Grid* source = Checked(g_DsGrids, ZVGetIndex(args, 1));
    // Checked again for the same reason as in the list copy: converting the source id may have run
    // script code.
    destination = StillLive(g_DsGrids, id, destination);
    if (source != nullptr && destination != nullptr) destination->Copy(source);
}

void F_DsGridResize(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return;
    // A side past the 64-bit range is held at the end on its own side: the integer getter read a real there as
    // the lowest integer, a side of 0 or less.
    const int64_t w = ZVGetWholeHeld(args, 1, INT64_MIN, INT64_MAX);
    // Both sides are converted before anything is judged, so the lookup below covers script code
    // run by either of them.
    const int64_t h = ZVGetWholeHeld(args, 2, INT64_MIN, INT64_MAX);
    // Placed ahead of the size tests, so a grid that vanished during the conversions ends the call
    // without an error about its size.
    grid = StillLive(g_DsGrids, id, grid);
    if (grid == nullptr) return;
    // A side of 0 is refused here although ds_grid_create accepts it. Unlike the other errors of
    // the grid built-ins, this one passes true to Error_ShowAction.
    if (w <= 0 || h <= 0)
    {
        Error_ShowAction("Error: Can not resize a grid with a dimension of <=0\n", true);
        return;
    }
    // Zero and negative sides were dealt with above, so a failure here can only be about size. The
    // test has to come before the casts to 32 bits below.
    if (!DS_GridSizeValid(w, h))
    {
        Error_ShowAction("ds_grid_resize: the grid's cells would not fit in memory", false);
        return;
    }
    grid->Resize(int32_t(w), int32_t(h));
}

void F_DsGridWidth(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Set first so that a bad id answers 0 besides being reported; the height does the same.
    ZVSetReal(result, 0.0);
    if (CDS_Grid* grid = Checked(g_DsGrids, ZVGetIndex(args, 0))) ZVSetReal(result, grid->m_Width);
}

void F_DsGridHeight(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, 0.0);
    if (CDS_Grid* grid = Checked(g_DsGrids, ZVGetIndex(args, 0))) ZVSetReal(result, grid->m_Height);
}

void F_DsGridClear(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (CDS_Grid* grid = Checked(g_DsGrids, ZVGetIndex(args, 0))) grid->Clear(&args[1]);
}

// The cell of a checked accessor, or null after the bounds line on the debug console (or, quietly, when
// converting the coordinates destroyed the grid).
RValue* CheckedCell(int32_t id, CDS_Grid* grid, RValue* args)
{
    // Two separate statements, so that x is always converted before y. Within one argument list
    // C++ would leave that order open, and either conversion may run script code.
    const int32_t x = GridCoordinate(args, 1);
    const int32_t y = GridCoordinate(args, 2);
    grid = StillLive(g_DsGrids, id, grid);
    if (grid == nullptr) return nullptr;
    // The pointer leads into the grid's own cells, so callers use it at once and convert nothing
    // more before they do.
    RValue* cell = grid->GetCell(x, y);
    if (cell == nullptr)
        DebugConsole.Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y,
                            grid->m_Width, grid->m_Height);
    return cell;
}

void F_DsGridSetChecked(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return;
    // Assigned through RValueAssign instead of a plain copy, because the cell already holds a
    // value that has to be replaced properly.
    if (RValue* cell = CheckedCell(id, grid, args)) RValueAssign(cell, &args[3]);
}

void F_DsGridSetPre(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return;
    if (RValue* cell = CheckedCell(id, grid, args))
    {
        // The result is given only after a successful write: with a cell outside the grid neither
        // the grid nor the result changes.
        RValueAssign(cell, &args[3]);
        RValueAssign(result, &args[3]);
    }
}

void F_DsGridSetPost(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return;
    if (RValue* cell = CheckedCell(id, grid, args))
    {
        // The old value must be taken out before the next line overwrites the cell; swapped, the
        // game would get the new value back.
        RValueAssign(result, cell);
        RValueAssign(cell, &args[3]);
    }
}

void F_DsGridGetChecked(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return;
    // Outside the grid the result keeps what the caller had put there, and the bounds line on the
    // console is the only sign of it.
    if (RValue* cell = CheckedCell(id, grid, args)) RValueAssign(result, cell);
}

// Release mode drops the messages but keeps one bounds test: a bad id or cell is a quiet no-op, never a
// write outside the grid.
void F_DsGridSetUnchecked(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    const int32_t id = ZVGetIndex(args, 0);
    // The first of two lookups: a dead id ends the call before any coordinate is converted. The
    // second, below, is needed because those conversions may destroy the grid.
    if (g_DsGrids.Find(id) == nullptr) return;
    const int32_t x = GridCoordinate(args, 1), y = GridCoordinate(args, 2);
    CDS_Grid* grid = g_DsGrids.Find(id);
    if (grid == nullptr) return;
    // GetCell returns null for a cell outside the grid, which is the one bounds test that remains
    // in this mode. It can't be dropped without writing through a null pointer.
    if (RValue* cell = grid->GetCell(x, y)) RValueAssign(cell, &args[3]);
}

void F_DsGridGetUnchecked(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    if (g_DsGrids.Find(id) == nullptr) return;
    const int32_t x = GridCoordinate(args, 1), y = GridCoordinate(args, 2);
    CDS_Grid* grid = g_DsGrids.Find(id);
    if (grid == nullptr) return;
    if (RValue* cell = grid->GetCell(x, y)) RValueAssign(result, cell);
}

// The common body of the single-cell add and multiply: grid, x, y and then the operand in args[3].
// The caller must hold the arguments first, since three conversions run before the operand is
// read.
void GridOperate(RValue* args, int32_t op)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return;
    const int32_t x = GridCoordinate(args, 1);
    const int32_t y = GridCoordinate(args, 2);
    if ((grid = StillLive(g_DsGrids, id, grid)) != nullptr) grid->Operate(id, op, x, y, &args[3]);
}

void F_DsGridAdd(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridOperate(args, GridOp_Add);
}

void F_DsGridMultiply(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridOperate(args, GridOp_Multiply);
}

// The grid of a region or disk built-in with the region's corners or the disk's centre and radius.
CDS_Grid* GridWithRegion(RValue* args, int32_t* r)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return nullptr;
    // Arguments 1 to 4 become r[0] to r[3] in the order given, so a value that follows the region
    // is in args[5]. All four are converted before the grid is looked up again.
    for (int32_t i = 0; i < 4; ++i)
        r[i] = GridCoordinate(args, i + 1);
    return StillLive(g_DsGrids, id, grid);
}

CDS_Grid* GridWithDisk(RValue* args, double* d)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return nullptr;
    // A disk takes three reals, which are kept unrounded, so a centre may lie between cells. One
    // number fewer than for a region means that a following value is in args[4], not args[5].
    for (int32_t i = 0; i < 3; ++i)
        d[i] = ZVGetReal(args, i + 1);
    return StillLive(g_DsGrids, id, grid);
}

void GridRegion(RValue* args, int32_t op)
{
    int32_t r[4];
    // The corners are passed on exactly as the game gave them, neither swapped nor clipped here.
    if (CDS_Grid* grid = GridWithRegion(args, r)) grid->OperateRegion(op, r[0], r[1], r[2], r[3], &args[5]);
}

void F_DsGridSetRegion(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridRegion(args, GridOp_Set);
}

void F_DsGridAddRegion(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridRegion(args, GridOp_Add);
}

void F_DsGridMultiplyRegion(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridRegion(args, GridOp_Multiply);
}

void GridDisk(RValue* args, int32_t op)
{
    double d[3];
    // If GridWithDisk returns null, d may be unset, so it must only be read inside this branch.
    if (CDS_Grid* grid = GridWithDisk(args, d)) grid->OperateDisk(op, d[0], d[1], d[2], &args[4]);
}

void F_DsGridSetDisk(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridDisk(args, GridOp_Set);
}

void F_DsGridAddDisk(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridDisk(args, GridOp_Add);
}

void F_DsGridMultiplyDisk(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridDisk(args, GridOp_Multiply);
}

// Applies an operation from a region of one grid to another. Both ids are resolved first and then
// the six numbers in args[2] to args[7], which makes up the eight arguments registered for these
// built-ins.
void GridGridRegion(RValue* args, int32_t op)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return;
    const int32_t sourceId = ZVGetIndex(args, 1);
    CDS_Grid* source = Checked(g_DsGrids, sourceId);
    if (source == nullptr) return;
    int32_t n[6];
    for (int32_t i = 0; i < 6; ++i)
        n[i] = GridCoordinate(args, i + 2);
    // Both grids are checked again, because any of the six conversions may have destroyed either
    // one. If one has gone, the other is left as it is.
    grid = StillLive(g_DsGrids, id, grid);
    source = StillLive(g_DsGrids, sourceId, source);
    if (grid != nullptr && source != nullptr) grid->OperateGridRegion(op, source, n[0], n[1], n[2], n[3], n[4], n[5]);
}

void F_DsGridSetGridRegion(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    GridGridRegion(args, GridOp_Set);
}

void F_DsGridAddGridRegion(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    GridGridRegion(args, GridOp_Add);
}

void F_DsGridMultiplyGridRegion(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    GridGridRegion(args, GridOp_Multiply);
}

void F_DsGridGetSum(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t r[4];
    // Sum and mean come back as numbers and are wrapped here, while GetMax and GetMin write the
    // result themselves.
    if (CDS_Grid* grid = GridWithRegion(args, r)) ZVSetReal(result, grid->GetSum(r[0], r[1], r[2], r[3]));
}

void F_DsGridGetMax(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t r[4];
    if (CDS_Grid* grid = GridWithRegion(args, r)) grid->GetMax(result, r[0], r[1], r[2], r[3]);
}

void F_DsGridGetMin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t r[4];
    if (CDS_Grid* grid = GridWithRegion(args, r)) grid->GetMin(result, r[0], r[1], r[2], r[3]);
}

void F_DsGridGetMean(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t r[4];
    if (CDS_Grid* grid = GridWithRegion(args, r)) ZVSetReal(result, grid->GetMean(r[0], r[1], r[2], r[3]));
}

void F_DsGridGetDiskSum(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    double d[3];
    if (CDS_Grid* grid = GridWithDisk(args, d)) ZVSetReal(result, grid->GetDiskSum(d[0], d[1], d[2]));
}

void F_DsGridGetDiskMax(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    double d[3];
    if (CDS_Grid* grid = GridWithDisk(args, d)) grid->GetDiskMax(result, d[0], d[1], d[2]);
}

void F_DsGridGetDiskMin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    double d[3];
    if (CDS_Grid* grid = GridWithDisk(args, d)) grid->GetDiskMin(result, d[0], d[1], d[2]);
}

void F_DsGridGetDiskMean(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    double d[3];
    if (CDS_Grid* grid = GridWithDisk(args, d)) ZVSetReal(result, grid->GetDiskMean(d[0], d[1], d[2]));
}

// part: 0 exists, 1 x, 2 y.
void GridValue(RValue* result, RValue* args, int32_t part)
{
    int32_t r[4];
    CDS_Grid* grid = GridWithRegion(args, r);
    if (grid == nullptr) return;
    // Both start at -1, so a search that writes no position answers -1 for x and for y.
    int32_t x = -1, y = -1;
    const bool found = grid->FindValue(r[0], r[1], r[2], r[3], &args[5], &x, &y);
    // One search serves the three built-ins: part 0 answers 1 or 0, part 1 the column and part 2
    // the row. Asking for both x and y therefore means searching twice.
    ZVSetReal(result, part == 0 ? (found ? 1.0 : 0.0) : double(part == 1 ? x : y));
}

void GridValueDisk(RValue* result, RValue* args, int32_t part)
{
    double d[3];
    CDS_Grid* grid = GridWithDisk(args, d);
    if (grid == nullptr) return;
    int32_t x = -1, y = -1;
    // The same as GridValue, except that the value to find comes one place earlier, in args[4].
    const bool found = grid->FindValueDisk(d[0], d[1], d[2], &args[4], &x, &y);
    ZVSetReal(result, part == 0 ? (found ? 1.0 : 0.0) : double(part == 1 ? x : y));
}

void F_DsGridValueExists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridValue(result, args, 0);
}

void F_DsGridValueX(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridValue(result, args, 1);
}

void F_DsGridValueY(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridValue(result, args, 2);
}

void F_DsGridValueDiskExists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridValueDisk(result, args, 0);
}

void F_DsGridValueDiskX(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridValueDisk(result, args, 1);
}

void F_DsGridValueDiskY(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    GridValueDisk(result, args, 2);
}

void F_DsGridShuffle(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Grid* grid = Checked(g_DsGrids, ZVGetIndex(args, 0))) grid->Shuffle();
}

void F_DsGridWrite(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Grid* grid = Checked(g_DsGrids, ZVGetIndex(args, 0))) GiveText(result, grid->ToText(), "ds_grid_write");
}

void F_DsGridRead(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const ReadText given(argc, args, 1);
    int32_t id = -1;
    CDS_Grid* grid = ReadTarget(g_DsGrids, argc, args, &id);
    const char* text = nullptr;
    if (grid == nullptr || !given.Get(&text)) return;
    const bool legacy = LegacyFlag(argc, args);
    // As in ds_list_read, the grid is looked up again after the text and the legacy flag have been
    // converted, right before it is filled.
    if ((grid = StillLive(g_DsGrids, id, grid)) != nullptr) grid->FromText(text, legacy);
}

void F_DsGridSort(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Grid* grid = Checked(g_DsGrids, id);
    if (grid == nullptr) return;
    const int32_t column = GridCoordinate(args, 1);
    const bool ascending = ZVGetBool(args, 2);
    // Column and direction are both converted before this lookup, so the sort starts on a grid
    // that still exists.
    if ((grid = StillLive(g_DsGrids, id, grid)) != nullptr) grid->Sort(column, ascending);
}

// Stacks.

void F_DsStackCreate(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Create(g_DsStacks, new CDS_Stack()));
}

// Used for stacks, queues and priority queues. Take gives the container out of the table, and the
// caller then owns and deletes it; a bad id is reported and nothing is taken.
template <typename T> void DestroyChecked(DsIdTable<T>& table, int32_t id)
{
    if (Checked(table, id) != nullptr) delete table.Take(id);
}

void F_DsStackDestroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DestroyChecked(g_DsStacks, ZVGetIndex(args, 0));
}

void F_DsStackClear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Stack* stack = Checked(g_DsStacks, ZVGetIndex(args, 0))) stack->Clear();
}

void F_DsStackCopy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Stack* destination = Checked(g_DsStacks, id);
    if (destination == nullptr) return;
    CDS_Stack* source = Checked(g_DsStacks, ZVGetIndex(args, 1));
    // Checked again after the source id's conversion, as in the other copy built-ins.
    destination = StillLive(g_DsStacks, id, destination);
    if (source != nullptr && destination != nullptr) destination->Copy(source);
}

void F_DsStackSize(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Stack* stack = Checked(g_DsStacks, ZVGetIndex(args, 0))) ZVSetReal(result, stack->Size());
}

void F_DsStackEmpty(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Stack* stack = Checked(g_DsStacks, ZVGetIndex(args, 0))) ZVSetReal(result, stack->Empty() ? 1.0 : 0.0);
}

void F_DsStackPush(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // As with ds_list_add, an id without any value is reported as an id error. Values are pushed
    // from left to right, so after pushing 1, 2, 3 the 3 is on top.
    if (argc < 2)
    {
        NoIndex();
        return;
    }
    if (CDS_Stack* stack = Checked(g_DsStacks, ZVGetIndex(args, 0)))
        for (int32_t i = 1; i < argc; ++i)
            stack->Push(&args[i]);
}

void F_DsStackPop(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Stack* stack = Checked(g_DsStacks, ZVGetIndex(args, 0));
    if (stack == nullptr) return;
    // An empty stack gives null and leaves the result unwritten, without a report. The value is
    // copied out straight away because the pointer comes from the stack.
    if (const RValue* v = stack->Pop()) RValueAssign(result, v);
}

void F_DsStackTop(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Stack* stack = Checked(g_DsStacks, ZVGetIndex(args, 0));
    if (stack == nullptr) return;
    // The same as a pop except that the item stays on the stack.
    if (const RValue* v = stack->Top()) RValueAssign(result, v);
}

void F_DsStackWrite(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Stack* stack = Checked(g_DsStacks, ZVGetIndex(args, 0)))
        GiveText(result, stack->ToText(), "ds_stack_write");
}

void F_DsStackRead(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const ReadText given(argc, args, 1);
    int32_t id = -1;
    CDS_Stack* stack = ReadTarget(g_DsStacks, argc, args, &id);
    const char* text = nullptr;
    if (stack == nullptr || !given.Get(&text)) return;
    const bool legacy = LegacyFlag(argc, args);
    // Looked up again after the last conversion, as in ds_list_read.
    if ((stack = StillLive(g_DsStacks, id, stack)) != nullptr) stack->FromText(text, legacy);
}

// Queues.

void F_DsQueueCreate(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Create(g_DsQueues, new CDS_Queue()));
}

void F_DsQueueDestroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DestroyChecked(g_DsQueues, ZVGetIndex(args, 0));
}

void F_DsQueueClear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Queue* queue = Checked(g_DsQueues, ZVGetIndex(args, 0))) queue->Clear();
}

void F_DsQueueCopy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Queue* destination = Checked(g_DsQueues, id);
    if (destination == nullptr) return;
    // Only the source id is rounded half to even; the destination takes the ordinary getter. So a
    // source of 2.5 names queue 2.
    CDS_Queue* source = Checked(g_DsQueues, RoundedId(args, 1));
    destination = StillLive(g_DsQueues, id, destination);
    if (source != nullptr && destination != nullptr) destination->Copy(source);
}

void F_DsQueueSize(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Queue* queue = Checked(g_DsQueues, ZVGetIndex(args, 0))) ZVSetReal(result, queue->Size());
}

void F_DsQueueEmpty(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Queue* queue = Checked(g_DsQueues, ZVGetIndex(args, 0))) ZVSetReal(result, queue->Empty() ? 1.0 : 0.0);
}

void F_DsQueueEnqueue(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // Too few arguments are ignored quietly here, where ds_list_add and ds_stack_push report an id
    // error.
    if (argc < 2) return;
    if (CDS_Queue* queue = Checked(g_DsQueues, ZVGetIndex(args, 0)))
        for (int32_t i = 1; i < argc; ++i)
            queue->Enqueue(&args[i]);
}

void F_DsQueueDequeue(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Queue* queue = Checked(g_DsQueues, ZVGetIndex(args, 0));
    if (queue == nullptr) return;
    // An empty queue leaves the result unwritten. DsQueue_Dequeue relies on this: it sets the
    // result to undefined first and so hands back undefined when there was nothing to take.
    if (const RValue* v = queue->Dequeue()) RValueAssign(result, v);
}

void F_DsQueueHead(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Queue* queue = Checked(g_DsQueues, ZVGetIndex(args, 0));
    if (queue == nullptr) return;
    if (const RValue* v = queue->Head()) RValueAssign(result, v);
}

void F_DsQueueTail(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Queue* queue = Checked(g_DsQueues, ZVGetIndex(args, 0));
    if (queue == nullptr) return;
    if (const RValue* v = queue->Tail()) RValueAssign(result, v);
}

void F_DsQueueWrite(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Queue* queue = Checked(g_DsQueues, ZVGetIndex(args, 0)))
        GiveText(result, queue->ToText(), "ds_queue_write");
}

void F_DsQueueRead(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const ReadText given(argc, args, 1);
    int32_t id = -1;
    CDS_Queue* queue = ReadTarget(g_DsQueues, argc, args, &id);
    const char* text = nullptr;
    if (queue == nullptr || !given.Get(&text)) return;
    const bool legacy = LegacyFlag(argc, args);
    // Looked up again after the last conversion, as in ds_list_read.
    if ((queue = StillLive(g_DsQueues, id, queue)) != nullptr) queue->FromText(text, legacy);
}

// Priority queues.

void F_DsPriorityCreate(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Create(g_DsPriorities, new CDS_Priority()));
}

void F_DsPriorityDestroy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    DestroyChecked(g_DsPriorities, ZVGetIndex(args, 0));
}

void F_DsPriorityClear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0))) queue->Clear();
}

void F_DsPriorityCopy(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = ZVGetIndex(args, 0);
    CDS_Priority* destination = Checked(g_DsPriorities, id);
    if (destination == nullptr) return;
    CDS_Priority* source = Checked(g_DsPriorities, ZVGetIndex(args, 1));
    destination = StillLive(g_DsPriorities, id, destination);
    if (source != nullptr && destination != nullptr) destination->Copy(source);
}

void F_DsPrioritySize(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0))) ZVSetReal(result, queue->Size());
}

void F_DsPriorityEmpty(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0)))
        ZVSetReal(result, queue->Empty() ? 1.0 : 0.0);
}

void F_DsPriorityAdd(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    // The value comes first and its priority second; both are stored as given, without being
    // converted here.
    if (CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0))) queue->Add(&args[1], &args[2]);
}

void F_DsPriorityChangePriority(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0)))
        queue->ChangePriority(&args[1], &args[2]);
}

void F_DsPriorityFindPriority(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0));
    if (queue == nullptr) return;
    // Null means that the value is not in the queue, and the result stays as it was, so a missing
    // value is not reported as priority 0.
    if (const RValue* p = queue->FindPriority(&args[1])) RValueAssign(result, p);
}

void F_DsPriorityDeleteValue(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0))) queue->DeleteValue(&args[1]);
}

void F_DsPriorityDeleteMin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // DeleteMin writes the result itself, since the item is leaving the queue. FindMin below
    // instead returns a pointer to an item that stays, which is copied here.
    if (CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0))) queue->DeleteMin(result);
}

void F_DsPriorityFindMin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0));
    if (queue == nullptr) return;
    if (const RValue* v = queue->FindMin()) RValueAssign(result, v);
}

void F_DsPriorityDeleteMax(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0))) queue->DeleteMax(result);
}

void F_DsPriorityFindMax(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CDS_Priority* queue = Checked(g_DsPriorities, ZVGetIndex(args, 0));
    if (queue == nullptr) return;
    if (const RValue* v = queue->FindMax()) RValueAssign(result, v);
}

void F_DsPriorityWrite(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // This id is rounded half to even, unlike the ids of the other priority queue built-ins.
    if (CDS_Priority* queue = Checked(g_DsPriorities, RoundedId(args, 0)))
        GiveText(result, queue->ToText(), "ds_priority_write");
}

void F_DsPriorityRead(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const ReadText given(argc, args, 1);
    CDS_Priority* queue = ReadTarget(g_DsPriorities, argc, args);
    const char* text = nullptr;
    if (queue != nullptr && given.Get(&text)) queue->FromText(text, argc > 2 && ZVGetBool(args, 2));
}

// One row of the built-in table: the name scripts use, the routine behind it and its argument
// count. A count of -1 means that the number varies, so that routine has to look at argc before it
// touches an optional argument.
struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

// ds_grid_set and ds_grid_get are entered with their checked routines. DsGrid_RegisterAccessors
// may swap the routines later by name, which is why the unchecked ones don't appear here.
const Registration kFunctions[] = {
    {"ds_exists", F_DsExists, 2},
    {"ds_set_precision", F_DsSetPrecision, 1},
    {"ds_list_create", F_DsListCreate, 0},
    {"ds_list_destroy", F_DsListDestroy, 1},
    {"ds_list_clear", F_DsListClear, 1},
    {"ds_list_copy", F_DsListCopy, 2},
    {"ds_list_size", F_DsListSize, 1},
    {"ds_list_empty", F_DsListEmpty, 1},
    {"ds_list_add", F_DsListAdd, -1},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_set", F_DsListSet, 3},
    {"ds_list_set_post", F_DsListSetPost, 3},
    {"ds_list_set_pre", F_DsListSetPre, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_mark_as_list", F_DsListMarkAsList, 2},
    {"ds_list_mark_as_map", F_DsListMarkAsMap, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    {"ds_list_write", F_DsListWrite, 1},
    {"ds_list_read", F_DsListRead, -1},
    {"ds_map_create", F_DsMapCreate, -1},
    {"ds_map_destroy", F_DsMapDestroy, 1},
    {"ds_map_clear", F_DsMapClear, 1},
    {"ds_map_copy", F_DsMapCopy, 2},
    {"ds_map_size", F_DsMapSize, 1},
    {"ds_map_empty", F_DsMapEmpty, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_set", F_DsMapSet, 3},
    {"ds_map_set_post", F_DsMapSetPost, 3},
    {"ds_map_set_pre", F_DsMapSetPre, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_add_list", F_DsMapAddList, 3},
    {"ds_map_add_map", F_DsMapAddMap, 3},
    {"ds_map_replace_list", F_DsMapReplaceList, 3},
    {"ds_map_replace_map", F_DsMapReplaceMap, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_find_first", F_DsMapFindFirst, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_write", F_DsMapWrite, 1},
    {"ds_map_read", F_DsMapRead, -1},
    {"ds_map_secure_save", DsMap_SecureSave, 2},
    {"ds_map_secure_load", DsMap_SecureLoad, 1},
    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsGridDestroy, 1},
    {"ds_grid_copy", F_DsGridCopy, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridWidth, 1},
    {"ds_grid_height", F_DsGridHeight, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_set", F_DsGridSetChecked, 4},
    {"ds_grid_set_pre", F_DsGridSetPre, 4},
    {"ds_grid_set_post", F_DsGridSetPost, 4},
    {"ds_grid_get", F_DsGridGetChecked, 3},
    {"ds_grid_add", F_DsGridAdd, 4},
    {"ds_grid_multiply", F_DsGridMultiply, 4},
    {"ds_grid_set_region", F_DsGridSetRegion, 6},
    {"ds_grid_add_region", F_DsGridAddRegion, 6},
    {"ds_grid_multiply_region", F_DsGridMultiplyRegion, 6},
    {"ds_grid_set_disk", F_DsGridSetDisk, 5},
    {"ds_grid_add_disk", F_DsGridAddDisk, 5},
    {"ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5},
    {"ds_grid_set_grid_region", F_DsGridSetGridRegion, 8},
    {"ds_grid_add_grid_region", F_DsGridAddGridRegion, 8},
    {"ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8},
    {"ds_grid_get_sum", F_DsGridGetSum, 5},
    {"ds_grid_get_max", F_DsGridGetMax, 5},
    {"ds_grid_get_min", F_DsGridGetMin, 5},
    {"ds_grid_get_mean", F_DsGridGetMean, 5},
    {"ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4},
    {"ds_grid_get_disk_max", F_DsGridGetDiskMax, 4},
    {"ds_grid_get_disk_min", F_DsGridGetDiskMin, 4},
    {"ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4},
    {"ds_grid_value_exists", F_DsGridValueExists, 6},
    {"ds_grid_value_x", F_DsGridValueX, 6},
    {"ds_grid_value_y", F_DsGridValueY, 6},
    {"ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5},
    {"ds_grid_value_disk_x", F_DsGridValueDiskX, 5},
    {"ds_grid_value_disk_y", F_DsGridValueDiskY, 5},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_write", F_DsGridWrite, 1},
    {"ds_grid_read", F_DsGridRead, -1},
    {"ds_grid_sort", F_DsGridSort, 3},
    {"ds_stack_create", F_DsStackCreate, 0},
    {"ds_stack_destroy", F_DsStackDestroy, 1},
    {"ds_stack_clear", F_DsStackClear, 1},
    {"ds_stack_copy", F_DsStackCopy, 2},
    {"ds_stack_size", F_DsStackSize, 1},
    {"ds_stack_empty", F_DsStackEmpty, 1},
    {"ds_stack_push", F_DsStackPush, -1},
    {"ds_stack_pop", F_DsStackPop, 1},
    {"ds_stack_top", F_DsStackTop, 1},
    {"ds_stack_write", F_DsStackWrite, 1},
    {"ds_stack_read", F_DsStackRead, -1},
    {"ds_queue_create", F_DsQueueCreate, 0},
    {"ds_queue_destroy", F_DsQueueDestroy, 1},
    {"ds_queue_clear", F_DsQueueClear, 1},
    {"ds_queue_copy", F_DsQueueCopy, 2},
    {"ds_queue_size", F_DsQueueSize, 1},
    {"ds_queue_empty", F_DsQueueEmpty, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, -1},
    {"ds_queue_dequeue", F_DsQueueDequeue, 1},
    {"ds_queue_head", F_DsQueueHead, 1},
    {"ds_queue_tail", F_DsQueueTail, 1},
    {"ds_queue_write", F_DsQueueWrite, 1},
    {"ds_queue_read", F_DsQueueRead, -1},
    {"ds_priority_create", F_DsPriorityCreate, 0},
    {"ds_priority_destroy", F_DsPriorityDestroy, 1},
    {"ds_priority_clear", F_DsPriorityClear, 1},
    {"ds_priority_copy", F_DsPriorityCopy, 2},
    {"ds_priority_size", F_DsPrioritySize, 1},
    {"ds_priority_empty", F_DsPriorityEmpty, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1},
    {"ds_priority_write", F_DsPriorityWrite, 1},
    {"ds_priority_read", F_DsPriorityRead, -1},
};
// Stops the build when a row is lost or added by accident, which would shift the ids of the rows
// after it. It can't notice two rows that have changed places.
static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == 128, "the data-structure group has 128 built-ins");
} // namespace

// Each kind has its own table and numbering, so the same id can be a live list and a live map at
// once; an id means something only together with its kind.
bool DS_Exists(int32_t id, int32_t kind)
{
    switch (kind)
    {
    case DS_KIND_MAP: return g_DsMaps.Find(id) != nullptr;
    case DS_KIND_LIST: return g_DsLists.Find(id) != nullptr;
    case DS_KIND_STACK: return g_DsStacks.Find(id) != nullptr;
    case DS_KIND_QUEUE: return g_DsQueues.Find(id) != nullptr;
    case DS_KIND_GRID: return g_DsGrids.Find(id) != nullptr;
    case DS_KIND_PRIORITY: return g_DsPriorities.Find(id) != nullptr;
    // An unknown kind is answered with false, not reported, because the number comes straight from
    // the game.
    default: return false;
    }
}

namespace
{
// A map or list destroys the structures nested in it as it goes, through the table: each is taken once.
template <typename T> void FreeTable(DsIdTable<T>& table)
{
    // Deleting one container may empty later slots of the same table, for instance when list 0
    // holds list 3. Going by id through Take means that such a slot is not deleted a second time.
    for (int32_t id = 0; id < table.count; ++id)
        delete table.Take(id);
    // Freed only after the loop, since the containers use the table while they are being
    // destroyed.
    MemoryManager::Free(table.slots);
    // Back to an empty table, so that no pointer to the freed slots remains and the tables can be
    // used again by a next game.
    table = DsIdTable<T>{};
}
} // namespace

void DS_FreeAll()
{
    // Each table is emptied completely before the next one. When the lists go, the map table is
    // already empty, so a map nested in a list is looked up in an empty table and not freed twice.
    FreeTable(g_DsMaps);
    FreeTable(g_DsLists);
    FreeTable(g_DsGrids);
    FreeTable(g_DsStacks);
    FreeTable(g_DsQueues);
    FreeTable(g_DsPriorities);
}

void Function_Data_Structures_Init()
{
    // Each game starts with the default tolerance, whatever the game before it in this process chose.
    DS_SetPrecision(DS_PRECISION_DEFAULT);
    // Rows are added in table order, so this loop is what turns the order of kFunctions into ids.
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}

// Switches both accessors together between reporting and quiet behaviour. It replaces entries by
// name, so it has to run after Function_Data_Structures_Init has added them.
void DsGrid_RegisterAccessors(bool checked)
{
    Function_Replace("ds_grid_set", checked ? F_DsGridSetChecked : F_DsGridSetUnchecked);
    Function_Replace("ds_grid_get", checked ? F_DsGridGetChecked : F_DsGridGetUnchecked);
}

// Lets C++ code create a queue through the same built-in as a game. The null instances and
// arguments are fine because that routine uses neither.
int32_t DsQueue_Create()
{
    RValue result;
    RValue_SetUndefined(&result);
    F_DsQueueCreate(&result, nullptr, nullptr, 0, nullptr);
    // The built-in always sets a real here, so val can be read without testing the kind.
    return int32_t(result.val);
}

// Each item is a pair of variadic arguments, a double and then a void pointer, and count is the
// number of pairs. With count 2 and 5.0, nullptr, 0.0, p the queue receives the real 5 and then
// the pointer p.
void DsQueue_EnqueueValues(int32_t id, int32_t count, ...)
{
    // Returns before va_start, so there is no list to end on this path.
    if (id < 0 || count < 1) return;
    va_list items;
    va_start(items, count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Both halves are read in each round, even though one goes unused, to keep the position in
        // the list right. The caller must write 5.0 and not 5: reading an int as a double is
        // undefined.
        const double real = va_arg(items, double);
        void* pointer = va_arg(items, void*);
        RValue args[2];
        args[0] = ZVReal(id);
        // A pointer that isn't null wins and its real is ignored. A null pointer therefore can't
        // be queued as such; it means that the real counts.
        if (pointer != nullptr)
        {
            args[1].ptr = pointer;
            args[1].flags = 0;
            args[1].kind = VALUE_PTR;
        }
        else
            args[1] = ZVReal(real);
        // The null result is allowed because enqueueing never writes one. Each item is its own
        // call, so a queue that has gone is reported once for each item.
        F_DsQueueEnqueue(nullptr, nullptr, nullptr, 2, args);
    }
    va_end(items);
}

void DsQueue_Dequeue(int32_t id, RValue* result)
{
    // A negative id leaves the result exactly as it was, while a dead id of 0 or more gives
    // undefined and a report.
    if (id < 0) return;
    RValue arg = ZVReal(id);
    // The old value is released before being overwritten, so the caller must pass an initialised
    // result. It is then undefined, which is what stays there if the queue is empty.
    RValueRelease(result);
    RValue_SetUndefined(result);
    F_DsQueueDequeue(result, nullptr, nullptr, 1, &arg);
}

int32_t DsQueue_Size(int32_t id)
{
    if (id < 0) return 0;
    RValue arg = ZVReal(id);
    RValue result;
    RValue_SetUndefined(&result);
    F_DsQueueSize(&result, nullptr, nullptr, 1, &arg);
    // For a dead id the built-in writes nothing, the result is still undefined and the answer is
    // 0, the same as for an empty queue.
    return result.kind == VALUE_REAL ? int32_t(std::lround(result.val)) : 0;
}

void DsQueue_Clear(int32_t id)
{
    if (id < 0) return;
    RValue arg = ZVReal(id);
    // Clearing writes no result, so null can be passed for it.
    F_DsQueueClear(nullptr, nullptr, nullptr, 1, &arg);
}

namespace
{
// Calls a map adder built-in with (id, key text, value) as game code would pass them.
void CallMapAdder(TRoutine routine, int32_t map, const char* key, const RValue& value)
{
    RValue args[3];
    args[0] = ZVReal(map);
    // The value starts as undefined so that setting the string finds a valid old value instead of
    // uninitialised memory.
    RValue_SetUndefined(&args[1]);
    ZVSetString(&args[1], key);
    // A bare copy: the value still belongs to the caller, who releases it if needed, as
    // DsMap_AddString does. Only the key made here is released below.
    args[2] = value;
    RValue result;
    RValue_SetUndefined(&result);
    routine(&result, nullptr, nullptr, 3, args);
    // The adder's 1 or 0 is dropped with the result, so the callers don't learn whether the entry
    // was added.
    RValueRelease(&result);
    RValueRelease(&args[1]);
}
} // namespace

int32_t DsMap_Create()
{
    // Goes to the table directly, as there are no arguments to convert. The caller owns the id and
    // must see to it that the map is destroyed, or nest it in another structure.
    return Create(g_DsMaps, new CDS_Map());
}

void DsMap_Clear(int32_t map)
{
    RValue arg = ZVReal(map);
    F_DsMapClear(nullptr, nullptr, nullptr, 1, &arg);
}

void DsMap_AddInt(int32_t map, const char* key, int32_t value)
{
    // Stored as a real, the way a game's numbers usually are, not as a 32-bit integer. Each 32-bit
    // value fits a double exactly.
    RValue v = ZVReal(value);
    CallMapAdder(F_DsMapAdd, map, key, v);
}

void DsMap_AddReal(int32_t map, const char* key, double value)
{
    RValue v = ZVReal(value);
    CallMapAdder(F_DsMapAdd, map, key, v);
}

void DsMap_AddInt64(int32_t map, const char* key, int64_t value)
{
    RValue v;
    // Kept as a 64-bit integer because a double is exact only up to 2^53: as a real,
    // 9007199254740993 would become 9007199254740992.
    v.v64 = value;
    v.flags = 0;
    v.kind = VALUE_INT64;
    CallMapAdder(F_DsMapAdd, map, key, v);
}

void DsMap_AddString(int32_t map, const char* key, const char* value)
{
    RValue v;
    RValue_SetUndefined(&v);
    ZVSetString(&v, value);
    CallMapAdder(F_DsMapAdd, map, key, v);
    // The string made here belongs to this function and is released only after the adder has
    // finished with it.
    RValueRelease(&v);
}

void DsMap_AddList(int32_t map, const char* key, int32_t list)
{
    RValue v = ZVReal(list);
    // Goes through the marked form, so the list must be live at this moment; otherwise an error is
    // shown and nothing is added. Once added, the list is destroyed together with the map.
    CallMapAdder(F_DsMapAddList, map, key, v);
}

int32_t DsList_Create()
{
    RValue result;
    RValue_SetUndefined(&result);
    F_DsListCreate(&result, nullptr, nullptr, 0, nullptr);
    return int32_t(result.val);
}

void DsList_Clear(int32_t list)
{
    RValue arg = ZVReal(list);
    F_DsListClear(nullptr, nullptr, nullptr, 1, &arg);
}

void DsList_AddInt64(int32_t list, int64_t value)
{
    RValue args[2];
    args[0] = ZVReal(list);
    // The fields are filled by hand to keep all 64 bits, as in DsMap_AddInt64.
    args[1].v64 = value;
    args[1].flags = 0;
    args[1].kind = VALUE_INT64;
    F_DsListAdd(nullptr, nullptr, nullptr, 2, args);
}

// Appends the map's id as a plain real and then marks that item, so that the list treats it as a
// nested map. Unlike DsMap_AddList, it does not check here that the map exists.
void DsList_AddMap(int32_t list, int32_t map)
{
    RValue args[2];
    args[0] = ZVReal(list);
    args[1] = ZVReal(map);
    F_DsListAdd(nullptr, nullptr, nullptr, 2, args);
    CDS_List* target = g_DsLists.Find(list);
    // F_DsListAdd has already reported a list that doesn't exist, so this only avoids reading its
    // size.
    if (target == nullptr) return;
    // The new item is the last one: a list that had 3 items now has 4, and the position to mark is
    // 3. The argument is reused, as the map's id is already stored.
    args[1] = ZVReal(target->Size() - 1);
    RValue result;
    RValue_SetUndefined(&result);
    // The marking built-in answers with the item's value, which nobody needs here; it is taken
    // into a local and released.
    F_DsListMarkAsMap(&result, nullptr, nullptr, 2, args);
    RValueRelease(&result);
}
