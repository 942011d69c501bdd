// The built-in variables of the current room: its size, caption, speed and persistence, its background
// colour, and the fields of its eight background and eight view records.
#include "Files/Background/Background_Main.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
double Real(const RValue* value)
{
    return BuiltinVariable_Real(value);
}

// Room fields. Without a current room there is nothing to read or write.
template <int32_t CRoom::*Field> bool GetRoomInt(CInstance*, int32_t, RValue* result)
{
    if (Run_Room == nullptr) return false;
    BuiltinVariable_SetReal(result, Run_Room->*Field);
    return true;
}

// The number is rounded and stored without a range check. A field with a lower limit needs its own
// setter, as room_speed has in SV_RoomSpeed.
template <int32_t CRoom::*Field> bool SetRoomInt(CInstance*, int32_t, const RValue* value)
{
    if (Run_Room == nullptr) return false;
    Run_Room->*Field = BuiltinVariable_Round(Real(value));
    return true;
}

template <uint8_t CRoom::*Field> bool GetRoomByte(CInstance*, int32_t, RValue* result)
{
    if (Run_Room == nullptr) return false;
    BuiltinVariable_SetReal(result, Run_Room->*Field);
    return true;
}

// The value is reduced to a flag before it is stored in the byte, while GetRoomByte returns
// whatever number the byte holds.
template <uint8_t CRoom::*Field> bool SetRoomFlag(CInstance*, int32_t, const RValue* value)
{
    if (Run_Room == nullptr) return false;
    Run_Room->*Field = BuiltinVariable_FlagRounded(Real(value));
    return true;
}

bool GV_RoomCaption(CInstance*, int32_t, RValue* result)
{
    if (Run_Room == nullptr) return false;
    // The caption passed on can be null, because SV_RoomCaption stores null when the written value
    // gives no string pointer.
    BuiltinVariable_SetString(result, Run_Room->m_pCaption);
    return true;
}

// The room owns its caption as a MemoryManager block, so a write replaces the whole block. A value
// without string text leaves the room with a null caption rather than failing.
bool SV_RoomCaption(CInstance*, int32_t, const RValue* value)
{
    if (Run_Room == nullptr) return false;
    char* caption = nullptr;
    if (const char* text = RValueStringPtr(value); text != nullptr)
    {
        // The extra byte is for the terminator, which the copy includes: "Hall" takes 5 bytes.
        size_t n = std::strlen(text) + 1;
        caption = static_cast<char*>(MemoryManager::Alloc(n, "Files/Variable/Variable_BuiltIn_Room", __LINE__, false));
        std::memcpy(caption, text, n);
    }
    // The old caption is freed only after the copy is made. The new text may point into the old
    // block, for example when the caption is assigned to itself, and freeing first would leave the
    // copy reading released memory.
    MemoryManager::Free(Run_Room->m_pCaption);
    Run_Room->m_pCaption = caption;
    return true;
}

// Replaces the plain integer setter so that the stored speed cannot fall below 1 through this
// variable. Frame timing and the per-step physics speeds divide by or depend on it.
bool SV_RoomSpeed(CInstance*, int32_t, const RValue* value)
{
    if (Run_Room == nullptr) return false;
    int32_t speed = BuiltinVariable_Round(Real(value));
    // The test is made on the rounded number, the one that would be stored. 1 is accepted, while 0
    // and -5 are reported and refused, and the room keeps its former speed.
    if (speed < 1)
    {
        Error_ShowAction("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    Run_Room->m_Speed = speed;
    return true;
}

bool GV_BackgroundColour(CInstance*, int32_t, RValue* result)
{
    if (Run_Room == nullptr) return false;
    // The field is a signed 32-bit integer. Reading it as unsigned keeps a colour with its top bit
    // set from appearing negative: a stored -1 reads as 4294967295.
    BuiltinVariable_SetReal(result, static_cast<uint32_t>(Run_Room->m_Colour));
    return true;
}

// Background and view records, addressed by the access's index clamped to 0 to 7.
RoomBackground* Background(int32_t index)
{
    // An index of -3 gives record 0 and 12 gives record 7, so an index out of range reaches the
    // nearest end instead of failing. A null return means there is no current room or the slot
    // itself is null, and the accessors treat both alike.
    return Run_Room != nullptr ? Run_Room->m_pBackgrounds[BuiltinVariable_Clamp(index, ROOM_BACKGROUND_COUNT)]
                               : nullptr;
}

RoomView* View(int32_t index)
{
    return Run_Room != nullptr ? Run_Room->m_pViews[BuiltinVariable_Clamp(index, ROOM_VIEW_COUNT)] : nullptr;
}

// Lets the record accessors below be written once for both record types. The general form has no
// body, so using it with a third type does not build until a specialisation is added.
// Specialisations must stand before the templates that call them.
template <typename Record> Record* RecordAt(int32_t index);
template <> RoomBackground* RecordAt<RoomBackground>(int32_t index)
{
    return Background(index);
}
template <> RoomView* RecordAt<RoomView>(int32_t index)
{
    return View(index);
}

// The record type and the field are both template arguments, so each variable gets its own
// function with the plain getter signature and needs no lookup by name at run time.
template <typename Record, uint8_t Record::*Field> bool GetRecordByte(CInstance*, int32_t index, RValue* result)
{
    Record* record = RecordAt<Record>(index);
    if (record == nullptr) return false;
    BuiltinVariable_SetReal(result, record->*Field);
    return true;
}

// Writes through the same clamped lookup as the getter, so a value written at index 12 lands in
// record 7 and is read back from there.
template <typename Record, uint8_t Record::*Field> bool SetRecordFlag(CInstance*, int32_t index, const RValue* value)
{
    Record* record = RecordAt<Record>(index);
    if (record == nullptr) return false;
    record->*Field = BuiltinVariable_FlagRounded(Real(value));
    return true;
}

template <typename Record, int32_t Record::*Field> bool GetRecordInt(CInstance*, int32_t index, RValue* result)
{
    Record* record = RecordAt<Record>(index);
    if (record == nullptr) return false;
    BuiltinVariable_SetReal(result, record->*Field);
    return true;
}

// For a field that holds a colour in a signed integer: the cast gives 0 to 4294967295, as
// GV_BackgroundColour does for the room. Plain GetRecordInt would return a negative number when
// the top bit is set.
template <typename Record, int32_t Record::*Field> bool GetRecordUnsigned(CInstance*, int32_t index, RValue* result)
{
    Record* record = RecordAt<Record>(index);
    if (record == nullptr) return false;
    BuiltinVariable_SetReal(result, static_cast<uint32_t>(record->*Field));
    return true;
}

// Also the setter for the field read by GetRecordUnsigned, as only reading needs the unsigned
// view. No range is checked, so an index or identifier is stored even if nothing answers to it.
template <typename Record, int32_t Record::*Field> bool SetRecordInt(CInstance*, int32_t index, const RValue* value)
{
    Record* record = RecordAt<Record>(index);
    if (record == nullptr) return false;
    record->*Field = BuiltinVariable_Round(Real(value));
    return true;
}

template <typename Record, float Record::*Field> bool GetRecordFloat(CInstance*, int32_t index, RValue* result)
{
    Record* record = RecordAt<Record>(index);
    if (record == nullptr) return false;
    BuiltinVariable_SetReal(result, record->*Field);
    return true;
}

// The fraction is kept but the precision drops to single, so 0.1 reads back as about
// 0.10000000149.
template <typename Record, float Record::*Field> bool SetRecordFloat(CInstance*, int32_t index, const RValue* value)
{
    Record* record = RecordAt<Record>(index);
    if (record == nullptr) return false;
    record->*Field = static_cast<float>(Real(value));
    return true;
}

// The size is that of the background resource the record refers to. The record's own scale factors
// are not applied, so changing background_xscale does not change background_width.
template <bool Height> bool GetBackgroundSize(CInstance*, int32_t index, RValue* result)
{
    RoomBackground* record = Background(index);
    if (record == nullptr) return false;
    // Stays 0 when the record's index names no existing background or its data is null. The read
    // still succeeds, because the record itself was found; only a missing record makes it fail.
    double size = 0.0;
    // This check comes first because background_index can be set to any integer, so the number has
    // to be tested before the data is fetched with it.
    if (Background_Exists(record->index))
        if (const CBackground* background = Background_Data(record->index); background != nullptr)
            size = Height ? background->GetHeight() : background->GetWidth();
    BuiltinVariable_SetReal(result, size);
    return true;
}

// Reads a global, so unlike its neighbours it works without a current room, and the access's index
// is ignored.
bool GV_ViewCurrent(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_ViewCurrent);
    return true;
}

using B = RoomBackground;
using V = RoomView;
} // namespace

// Binds each name to accessors built for one field. The getter and setter of a pair must name the
// same field and record type, since the compiler accepts a mismatch between two fields of the same
// type.
void BuiltinVariables_AddRoom()
{
    BuiltinVariable_Add("room_width", GetRoomInt<&CRoom::m_Width>, SetRoomInt<&CRoom::m_Width>);
    BuiltinVariable_Add("room_height", GetRoomInt<&CRoom::m_Height>, SetRoomInt<&CRoom::m_Height>);
    BuiltinVariable_Add("room_caption", GV_RoomCaption, SV_RoomCaption);
    // Reading uses the general integer getter, while writing goes through the checked setter.
    BuiltinVariable_Add("room_speed", GetRoomInt<&CRoom::m_Speed>, SV_RoomSpeed);
    BuiltinVariable_Add("room_persistent", GetRoomByte<&CRoom::m_Persistent>, SetRoomFlag<&CRoom::m_Persistent>);
    // Two spellings of each of the two colour variables, one field each.
    BuiltinVariable_Add("background_color", GV_BackgroundColour, SetRoomInt<&CRoom::m_Colour>);
    BuiltinVariable_Add("background_showcolor", GetRoomByte<&CRoom::m_ShowColour>, SetRoomFlag<&CRoom::m_ShowColour>);
    BuiltinVariable_Add("background_colour", GV_BackgroundColour, SetRoomInt<&CRoom::m_Colour>);
    BuiltinVariable_Add("background_showcolour", GetRoomByte<&CRoom::m_ShowColour>, SetRoomFlag<&CRoom::m_ShowColour>);
    BuiltinVariable_Add("background_visible", GetRecordByte<B, &B::visible>, SetRecordFlag<B, &B::visible>);
    BuiltinVariable_Add("background_foreground", GetRecordByte<B, &B::foreground>, SetRecordFlag<B, &B::foreground>);
    BuiltinVariable_Add("background_index", GetRecordInt<B, &B::index>, SetRecordInt<B, &B::index>);
    BuiltinVariable_Add("background_x", GetRecordFloat<B, &B::x>, SetRecordFloat<B, &B::x>);
    BuiltinVariable_Add("background_y", GetRecordFloat<B, &B::y>, SetRecordFloat<B, &B::y>);
    // Without a setter, because the size belongs to the background resource and not to the record.
    BuiltinVariable_Add("background_width", GetBackgroundSize<false>, nullptr);
    BuiltinVariable_Add("background_height", GetBackgroundSize<true>, nullptr);
    BuiltinVariable_Add("background_htiled", GetRecordByte<B, &B::tileH>, SetRecordFlag<B, &B::tileH>);
    BuiltinVariable_Add("background_vtiled", GetRecordByte<B, &B::tileV>, SetRecordFlag<B, &B::tileV>);
    BuiltinVariable_Add("background_xscale", GetRecordFloat<B, &B::scaleX>, SetRecordFloat<B, &B::scaleX>);
    BuiltinVariable_Add("background_yscale", GetRecordFloat<B, &B::scaleY>, SetRecordFloat<B, &B::scaleY>);
    BuiltinVariable_Add("background_hspeed", GetRecordFloat<B, &B::speedH>, SetRecordFloat<B, &B::speedH>);
    BuiltinVariable_Add("background_vspeed", GetRecordFloat<B, &B::speedV>, SetRecordFloat<B, &B::speedV>);
    // A mixed pair: the colour is stored through the signed setter and read back as unsigned.
    BuiltinVariable_Add("background_blend", GetRecordUnsigned<B, &B::blend>, SetRecordInt<B, &B::blend>);
    BuiltinVariable_Add("background_alpha", GetRecordFloat<B, &B::alpha>, SetRecordFloat<B, &B::alpha>);
    // One switch for the whole room, held in the room itself, whereas view_visible is a flag in
    // each view record.
    BuiltinVariable_Add("view_enabled", GetRoomByte<&CRoom::m_EnableViews>, SetRoomFlag<&CRoom::m_EnableViews>);
    BuiltinVariable_Add("view_current", GV_ViewCurrent, nullptr);
    BuiltinVariable_Add("view_visible", GetRecordByte<V, &V::enabled>, SetRecordFlag<V, &V::enabled>);
    // The view rectangle is held in floats and keeps fractions, so 10.25 reads back as 10.25. The
    // port rectangle below is held in integers and is rounded on each write.
    BuiltinVariable_Add("view_xview", GetRecordFloat<V, &V::viewX>, SetRecordFloat<V, &V::viewX>);
    BuiltinVariable_Add("view_yview", GetRecordFloat<V, &V::viewY>, SetRecordFloat<V, &V::viewY>);
    BuiltinVariable_Add("view_wview", GetRecordFloat<V, &V::viewW>, SetRecordFloat<V, &V::viewW>);
    BuiltinVariable_Add("view_hview", GetRecordFloat<V, &V::viewH>, SetRecordFloat<V, &V::viewH>);
    BuiltinVariable_Add("view_xport", GetRecordInt<V, &V::portX>, SetRecordInt<V, &V::portX>);
    BuiltinVariable_Add("view_yport", GetRecordInt<V, &V::portY>, SetRecordInt<V, &V::portY>);
    BuiltinVariable_Add("view_wport", GetRecordInt<V, &V::portW>, SetRecordInt<V, &V::portW>);
    BuiltinVariable_Add("view_hport", GetRecordInt<V, &V::portH>, SetRecordInt<V, &V::portH>);
    BuiltinVariable_Add("view_angle", GetRecordFloat<V, &V::angle>, SetRecordFloat<V, &V::angle>);
    BuiltinVariable_Add("view_hborder", GetRecordInt<V, &V::borderH>, SetRecordInt<V, &V::borderH>);
    BuiltinVariable_Add("view_vborder", GetRecordInt<V, &V::borderV>, SetRecordInt<V, &V::borderV>);
    BuiltinVariable_Add("view_hspeed", GetRecordInt<V, &V::speedH>, SetRecordInt<V, &V::speedH>);
    BuiltinVariable_Add("view_vspeed", GetRecordInt<V, &V::speedV>, SetRecordInt<V, &V::speedV>);
    BuiltinVariable_Add("view_object", GetRecordInt<V, &V::follow>, SetRecordInt<V, &V::follow>);
    BuiltinVariable_Add("view_surface_id", GetRecordInt<V, &V::surfaceId>, SetRecordInt<V, &V::surfaceId>);
}
