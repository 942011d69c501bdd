// The sound, font, script and object resource built-ins and the lookup of any resource by name. Sounds
// answer from whichever sound layer the game uses; the older layer's table changes only while it is in use.
#include "Files/Background/Background_Main.h"
#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Constant.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/TextArgument.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/Console.h"
#include "Files/javascript/JS_Runtime.h"

#include <climits>
#include <cmath>
#include <cstring>

// Lets game code query, create, change and delete sounds, fonts, scripts and objects, with one
// table tying built-in names to handlers. A typical handler converts its first argument to an
// index, looks the resource up, answers a neutral value when there is none, and otherwise converts
// the remaining arguments and calls the resource's own module. Converting an argument can run game
// code, so several handlers look the resource up again after the conversions and before acting on
// it. Changes to an object's parent or events, and its deletion, end in ObjectLists_Build, because
// those lists are derived from the objects.
void Function_Resource_Register();

namespace
{
// A text argument's text, empty when none is given.
const char* TextOrEmpty(const TextArgument& argument)
{
    // The callers keep their TextArgument as a local until after the last use of this pointer; a
    // temporary passed here would be gone before the text is read.
    const char* text = argument.Get();
    return text != nullptr ? text : "";
}

// Sounds.

void F_SoundExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    ZVSetReal(result, (Audio_IsEnabled() ? Audio_Exists(index) : Sound_Exists(index)) ? 1.0 : 0.0);
}

// A sound without a name yields the nine-letter word in angle brackets as ordinary text, not an
// undefined value, so game code has to compare strings to detect it.
void F_SoundGetName(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    const char* name = Audio_IsEnabled() ? Audio_GetName(index) : Sound_GetName(index);
    ZVSetString(result, name != nullptr ? name : "<undefined>");
}

// Kind comes from the Sound_Data record whichever layer is in use, and -1 stands for an index that
// has no record there.
void F_SoundGetKind(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CSound* sound = Sound_Data(ZVGetIndex(args, 0));
    ZVSetReal(result, sound != nullptr ? sound->m_Kind : -1.0);
}

// A missing sound and one that is not preloaded both answer 0, so this result alone does not show
// whether the sound exists.
void F_SoundGetPreload(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CSound* sound = Sound_Data(ZVGetIndex(args, 0));
    ZVSetReal(result, sound != nullptr && sound->m_Preload ? 1.0 : 0.0);
}

void F_SoundDiscard(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Returning before the index is converted means that a valueOf on the argument does not run
    // either when the other layer is in use.
    if (Audio_IsEnabled()) return;
    if (CSound* sound = Sound_Data(ZVGetIndex(args, 0))) sound->Discard();
}

void F_SoundRestore(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (Audio_IsEnabled()) return;
    if (CSound* sound = Sound_Data(ZVGetIndex(args, 0))) sound->Prepare();
}

// With the other layer in use the call ends before result is written, so the caller sees whatever
// result held on entry.
void F_SoundAdd(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (Audio_IsEnabled()) return;
    const TextArgument given(args, argc, 0);
    const char* file = TextOrEmpty(given);
    // The kind is converted in a statement of its own: C++ leaves the order of evaluation among a
    // call's arguments open, and this keeps the kind's valueOf ahead of the one for the preload
    // flag.
    const int32_t kind = ZVGetInt32Held(args, 1);
    ZVSetReal(result, Sound_Add(file, kind, ZVGetBool(args, 2)));
}

void F_SoundReplace(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (Audio_IsEnabled()) return;
    const TextArgument given(args, argc, 1);
    const int32_t index = ZVGetIndex(args, 0);
    const char* file = TextOrEmpty(given);
    // This pointer is kept for comparison with a second lookup and is not dereferenced, since the
    // conversions below may delete the sound it points to.
    const CSound* found = Sound_Data(index);
    bool replaced = false;
    // The last two arguments are converted only for a sound that exists; for a missing one the
    // answer is 0 and their valueOf does not run.
    if (found != nullptr)
    {
        const int32_t kind = ZVGetInt32Held(args, 2);
        const bool preload = ZVGetBool(args, 3);
        // A script object's valueOf, run by those conversions, may have deleted the sound: it stays deleted.
        replaced = Sound_Data(index) == found && Sound_Replace(index, file, kind, preload);
    }
    ZVSetReal(result, replaced ? 1.0 : 0.0);
}

void F_SoundDelete(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (Audio_IsEnabled()) return;
    const int32_t index = ZVGetIndex(args, 0);
    // A missing sound is reported and answers 0; a sound that exists but that Sound_Delete
    // declines to remove also answers 0, without a message from here.
    if (!Sound_Exists(index))
    {
        Error_ShowAction("Trying to delete non-existing sound.", false);
        ZVSetReal(result, 0.0);
        return;
    }
    ZVSetReal(result, Sound_Delete(index) ? 1.0 : 0.0);
}

// Fonts.

void F_FontExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Font_Exists(ZVGetIndex(args, 0)) ? 1.0 : 0.0);
}

void F_FontGetName(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetString(result, Font_GetName(ZVGetIndex(args, 0)));
}

// Asks the font record for its own name, where F_FontGetName asks the font table by index. A
// missing font and a record without a name both give empty text.
void F_FontGetFontName(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontVT* font = Font_Data(ZVGetIndex(args, 0));
    const char* face = font != nullptr ? font->GetName() : nullptr;
    ZVSetString(result, face != nullptr ? face : "");
}

void F_FontGetSize(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontVT* font = Font_Data(ZVGetIndex(args, 0));
    ZVSetReal(result, font != nullptr ? font->GetSize() : 0.0);
}

// Bold and italic answer 0 for a missing font as well as for a plain one; font_exists tells the
// two cases apart.
void F_FontGetBold(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontVT* font = Font_Data(ZVGetIndex(args, 0));
    ZVSetReal(result, font != nullptr && font->GetBold() ? 1.0 : 0.0);
}

void F_FontGetItalic(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontVT* font = Font_Data(ZVGetIndex(args, 0));
    ZVSetReal(result, font != nullptr && font->GetItalic() ? 1.0 : 0.0);
}

// The -1 for a missing font cannot be confused with a range that begins at character 0, and
// F_FontGetLast follows the same rule.
void F_FontGetFirst(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontVT* font = Font_Data(ZVGetIndex(args, 0));
    ZVSetReal(result, font != nullptr ? font->GetFirst() : -1.0);
}

void F_FontGetLast(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontVT* font = Font_Data(ZVGetIndex(args, 0));
    ZVSetReal(result, font != nullptr ? font->GetLast() : -1.0);
}

void F_FontAdd(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const TextArgument given(args, argc, 0);
    const char* face = TextOrEmpty(given);
    // The conversions from here on run as separate steps in argument order, so valueOf calls with
    // side effects happen in a fixed sequence before Font_Add sees any of the numbers.
    const int32_t size = ZVGetInt32(args, 1);
    const bool bold = ZVGetBool(args, 2), italic = ZVGetBool(args, 3);
    const int32_t first = ZVGetInt32(args, 4);
    const int32_t last = ZVGetInt32(args, 5);
    ZVSetReal(result, Font_Add(face, size, bold, italic, first, last));
}

void F_FontAddSprite(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t sprite = ZVGetIndex(args, 0);
    // Tested before the other arguments are converted, so that a missing sprite is reported
    // without running their valueOf. The second test, after the conversions, answers -1 without a
    // message.
    if (!Sprite_Exists(sprite))
    {
        Error_ShowAction("Trying to create font from non-existing sprite.", false);
        ZVSetReal(result, -1.0);
        return;
    }
    const int32_t first = ZVGetInt32(args, 1);
    const bool proportional = ZVGetBool(args, 2);
    const int32_t separation = ZVGetInt32Held(args, 3);
    // A script object's valueOf, run by the conversions, may have deleted the sprite: no font is made of it.
    ZVSetReal(result, Sprite_Exists(sprite) ? Font_AddSprite(sprite, first, proportional, separation) : -1.0);
}

void F_FontAddSpriteExt(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Set up ahead of the index conversion, although it is the second argument: a valueOf run by a
    // later conversion may free the string that a game variable held. The replace handlers keep
    // the same order.
    const TextArgument given(args, argc, 1);
    const int32_t sprite = ZVGetIndex(args, 0);
    if (!Sprite_Exists(sprite))
    {
        Error_ShowAction("Trying to create font from non-existing sprite.", false);
        ZVSetReal(result, -1.0);
        return;
    }
    const char* map = TextOrEmpty(given);
    const bool proportional = ZVGetBool(args, 2);
    const int32_t separation = ZVGetInt32Held(args, 3);
    // The sprite is looked up a second time for the same reason as in F_FontAddSprite: the two
    // conversions just above may have deleted it.
    ZVSetReal(result, Sprite_Exists(sprite) ? Font_AddSpriteExt(sprite, map, proportional, separation) : -1.0);
}

void F_FontReplace(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const TextArgument given(args, argc, 1);
    const int32_t index = ZVGetIndex(args, 0);
    // Leaves early, with a message and 0, before the text and the five numeric and truth arguments
    // are read.
    if (!Font_Exists(index))
    {
        Error_ShowAction("Trying to replace non-existing font.", false);
        ZVSetReal(result, 0.0);
        return;
    }
    const char* face = TextOrEmpty(given);
    const int32_t size = ZVGetInt32(args, 2);
    const bool bold = ZVGetBool(args, 3);
    const bool italic = ZVGetBool(args, 4);
    const int32_t first = ZVGetInt32(args, 5);
    const int32_t last = ZVGetInt32(args, 6);
    // A script object's valueOf, run by those conversions, may have deleted the font: it stays deleted.
    const bool replaced = Font_Exists(index) && Font_Replace(index, face, size, bold, italic, first, last);
    ZVSetReal(result, replaced ? 1.0 : 0.0);
}

// A slot that holds no font is reported but still rebuilt when it lies in the table; a missing sprite
// stops the call.
bool ReplaceSpriteChecks(RValue* result, int32_t index, int32_t sprite)
{
    // With no font at index 7 but a valid sprite, the message is shown and the function still
    // returns true, leaving it to the replace call to accept or refuse the slot.
    if (!Font_Exists(index)) Error_ShowAction("Trying to replace non-existing font.", false);
    if (!Sprite_Exists(sprite))
    {
        Error_ShowAction("Trying to replace font from non-existing sprite.", false);
        ZVSetReal(result, 0.0);
        return false;
    }
    return true;
}

void F_FontReplaceSprite(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    const int32_t sprite = ZVGetIndex(args, 1);
    // On false the message has been shown and result already holds 0, so the handler has nothing
    // left to do.
    if (!ReplaceSpriteChecks(result, index, sprite)) return;
    const int32_t first = ZVGetInt32(args, 2);
    const bool proportional = ZVGetBool(args, 3);
    const int32_t separation = ZVGetInt32Held(args, 4);
    // The short circuit keeps a sprite deleted during the conversions away from
    // Font_ReplaceSprite. An answer of 0 therefore means either that or a refusal by the replace
    // call itself.
    const bool done = Sprite_Exists(sprite) && Font_ReplaceSprite(index, sprite, first, proportional, separation);
    ZVSetReal(result, done ? 1.0 : 0.0);
}

void F_FontReplaceSpriteExt(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const TextArgument given(args, argc, 2);
    const int32_t index = ZVGetIndex(args, 0);
    const int32_t sprite = ZVGetIndex(args, 1);
    if (!ReplaceSpriteChecks(result, index, sprite)) return;
    const char* map = TextOrEmpty(given);
    const bool proportional = ZVGetBool(args, 3);
    const int32_t separation = ZVGetInt32Held(args, 4);
    const bool done = Sprite_Exists(sprite) && Font_ReplaceSpriteExt(index, sprite, map, proportional, separation);
    ZVSetReal(result, done ? 1.0 : 0.0);
}

void F_FontDelete(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (!Font_Exists(index))
    {
        Error_ShowAction("Trying to delete non-existing font.", false);
        ZVSetReal(result, 0.0);
        return;
    }
    ZVSetReal(result, Font_Delete(index) ? 1.0 : 0.0);
}

// Takes the two registered arguments without reading them and changes no font, so a game that
// calls it simply goes on with 0.
void F_FontSetCacheSize(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, 0.0);
}

// Scripts.

void F_ScriptExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Script_Exists(ZVGetIndex(args, 0)) ? 1.0 : 0.0);
}

void F_ScriptGetName(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Script_GetName(ZVGetIndex(args, 0));
    ZVSetString(result, name != nullptr ? name : "<undefined>");
}

void F_ScriptGetText(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CScript* script = Script_GetData(ZVGetIndex(args, 0));
    // Both the flag and the pointer must hold before the text is used; a missing script, a script
    // without text and a null pointer all come out as an empty string.
    const bool hasText = script != nullptr && script->m_HasText && script->m_pText != nullptr;
    ZVSetString(result, hasText ? script->m_pText : "");
}

void F_ScriptExecute(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // This built-in is registered with a count of -1 and so receives a varying argc; without this
    // test args[0] could be read when nothing was passed.
    if (argc < 1) return;
    // With the script object runtime on, a function object is called with self as its this.
    if (g_ObjectModel && args[0].Kind() == VALUE_OBJECT && args[0].pObj != nullptr && JS_IsFunctionObject(args[0].pObj))
    {
        // args[0] is the function itself, so the callee gets the arguments after it and a count
        // that is one lower.
        JS_CallValue(JS_SelfObject(self), result, &args[0], argc - 1, args + 1);
        return;
    }
    // At most 15 arguments after the index; the copies own their strings and arrays. They are taken before the
    // index is converted: the game's variables reach a built-in as bare copies, and the index's valueOf may free
    // what a variable held.
    const int32_t count = argc - 1 > 15 ? 15 : argc - 1;
    // With argc of 18 there are 17 arguments after the index and the last two are dropped; with
    // argc of 1 the count is 0 and the loops below do nothing. Slots from count upward are not set
    // up, so the release loops must stop at count, not at 15.
    RValue copies[15];
    for (int32_t i = 0; i < count; ++i)
    {
        // The slot is made a valid undefined value first, so that RValueAssign does not meet
        // leftover stack contents in its destination.
        RValue_SetUndefined(&copies[i]);
        RValueAssign(&copies[i], &args[i + 1]);
    }
    const int32_t index = ZVGetIndex(args, 0);
    if (!Script_Exists(index))
    {
        Error_ShowAction("Trying to execute non-existing script.", false);
        // This early exit has to release the copies too, or the strings and arrays they own would
        // leak.
        for (int32_t i = 0; i < count; ++i)
            RValueRelease(&copies[i]);
        return;
    }
    // Refers to the local array instead of owning it, so the copies must stay alive until
    // Script_Execute has returned.
    ScriptArguments arguments{count, copies};
    RValue value;
    RValue_SetUndefined(&value);
    Script_Execute(index, self, other, count, &value, &arguments);
    Script_ReportPendingError();
    // What result held is released before the plain copy overwrites it. The value's ownership
    // passes to result with that copy, so value is not released afterwards; doing so would free
    // the same contents twice.
    RValueRelease(result);
    *result = value;
    // An array that the script's result came to own moves its owner with it, out of this frame.
    RValue_MoveOwners(&value, result, 1);
    // The copies go last, once the script has finished and its result has been handed over.
    for (int32_t i = 0; i < count; ++i)
        RValueRelease(&copies[i]);
}

// Objects.

void F_ObjectExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Object_Exists(ZVGetIndex(args, 0)) ? 1.0 : 0.0);
}

void F_ObjectGetName(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Object_GetName(ZVGetIndex(args, 0));
    ZVSetString(result, name != nullptr ? name : "<undefined>");
}

// The field is a template argument, so one body serves the sprite, depth, mask and parent getters.
// The -1 for a missing object is ambiguous: it is also a possible depth, and the parent of an
// object that has none.
template <int32_t CObject::*Field> void F_ObjectGetInt(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObject* object = FindObject(ZVGetIndex(args, 0));
    ZVSetReal(result, object != nullptr ? object->*Field : -1.0);
}

// Tests a single bit of m_Flags and answers exactly 1 or 0, not the masked number: flags of 5 give
// 1 for kPersistent (4) and 0 for kVisible (2).
template <uint32_t Bit> void F_ObjectGetFlag(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObject* object = FindObject(ZVGetIndex(args, 0));
    ZVSetReal(result, object != nullptr && (object->m_Flags & Bit) != 0 ? 1.0 : 0.0);
}

// Physics use has a field of its own rather than a bit in m_Flags, so F_ObjectGetFlag cannot serve
// it.
void F_ObjectGetPhysics(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObject* object = FindObject(ZVGetIndex(args, 0));
    ZVSetReal(result, object != nullptr && object->m_UsesPhysics != 0 ? 1.0 : 0.0);
}

// A depth beyond the 32-bit range is held at the end it lies past, so that one far behind stays behind.
void F_ObjectSetDepth(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A depth of 3000000000 is stored as 2147483647; cut down to its low 32 bits it would become
    // -1294967296 and change sides.
    if (CObject* object = FindObject(ZVGetIndex(args, 0)))
        object->m_Depth = int32_t(ZVGetWholeHeld(args, 1, INT32_MIN, INT32_MAX));
}

// A sprite or mask that is no whole number of 32 bits is none (-1), as an instance's sprite_index takes it.
template <int32_t CObject::*Field> void F_ObjectSetSprite(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // When the object does not exist nothing is stored and the second argument is not converted.
    if (CObject* object = FindObject(ZVGetIndex(args, 0))) object->*Field = ZVGetIndex(args, 1);
}

// Changes its one bit and leaves the others alone: clearing kVisible (2) in flags of 7 leaves 5,
// and setting it again restores 7.
template <uint32_t Bit> void F_ObjectSetFlag(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    CObject* object = FindObject(ZVGetIndex(args, 0));
    if (object == nullptr) return;
    if (ZVGetBool(args, 1))
        object->m_Flags |= Bit;
    else
        object->m_Flags &= ~Bit;
}

void F_ObjectIsAncestor(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A parent that is no whole number of 32 bits is noone, which is no object's parent (-1 ends every chain).
    const int32_t parent = ZVGetTarget(args, 1);
    const CObject* object = FindObject(ZVGetIndex(args, 0));
    bool found = false;
    // Bounded by the object count, so a cycle in damaged data cannot hang the game.
    for (int32_t steps = 0; object != nullptr && steps <= Object_Count(); ++steps)
    {
        // The stored parent index is compared before moving up, so an object does not count as its
        // own ancestor. If 5 has parent 3 and 3 has parent 1, asking whether 1 is an ancestor of 5
        // compares 3, moves to object 3, compares 1 and succeeds.
        if (object->m_ParentIndex == parent)
        {
            found = true;
            break;
        }
        // The walk ends at a negative parent index, and also at an index that no longer leads to
        // an object, since FindObject then gives null.
        object = object->m_ParentIndex >= 0 ? FindObject(object->m_ParentIndex) : nullptr;
    }
    ZVSetReal(result, found ? 1.0 : 0.0);
}

// The number a real, integer or truth value holds, truncated; INT32_MIN, which names no object, for one that is no
// whole number of 32 bits (NaN, an infinity, one beyond the range) and for a value that is no number.
int32_t RawInt(const RValue* v)
{
    switch (v->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        // The fraction is dropped toward zero, so 3.7 names object 3 and -0.5 names object 0.
        return std::isfinite(v->val) ? Real_ToInt32(v->val) : INT32_MIN;
    case VALUE_INT32:
        return v->v32;
    case VALUE_INT64:
        // The range is tested before narrowing: 4294967301 would otherwise be cut to its low 32
        // bits and name object 5.
        return v->v64 >= INT32_MIN && v->v64 <= INT32_MAX ? int32_t(v->v64) : INT32_MIN;
    default:
        return INT32_MIN;
    }
}

void F_ObjectSetParent(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // RawInt reads the stored number without running a valueOf, so no game code can delete the
    // object between its lookup and the change. A parent that is not a number comes out as
    // INT32_MIN, which is negative, and so removes the present parent.
    const int32_t index = RawInt(&args[0]);
    const int32_t parent = RawInt(&args[1]);
    // An object named as its own parent is ignored here without the cycle message, and so is a
    // call in which both arguments are unusable.
    if (index == parent) return;
    CObject* object = FindObject(index);
    if (object == nullptr) return;
    if (parent < 0)
    {
        // Inheritance stops at once, so the lists and the collision pairs made through the old parent go with it:
        // a pair left behind would still stop solid instances that no longer have a collision event.
        Object_SetParent(object, -1);
        ObjectLists_Build();
        return;
    }
    CObject* parentObject = FindObject(parent);
    if (parentObject == nullptr)
    {
        Error_ShowAction("Setting a non-existing parent.", false);
        return;
    }
    // If object 3 already descends from object 5, making 3 the parent of 5 would close a loop. The
    // test precedes Object_SetParent, so a refused call leaves the parent and the lists as they
    // were.
    if (parentObject->IsChildOf(index))
    {
        Error_ShowAction("Creating a cycle in the parent relation.", false);
        return;
    }
    Object_SetParent(object, parent);
    // The rebuild has to follow the new parent, because lists built earlier would still reflect
    // the old inheritance.
    ObjectLists_Build();
}

void F_ObjectAdd(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Object_Add());
}

void F_ObjectDelete(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (!Object_Exists(index))
    {
        Error_ShowAction("Trying to delete non-existing object.", false);
        ZVSetReal(result, 0.0);
        return;
    }
    // The flag decides both the answer and the rebuild: a refused deletion answers 0 and leaves
    // the lists as they are.
    const bool deleted = Run_DeleteObject(index);
    // Its heirs inherit nothing through it any more: a collision pair made through it would still stop solid
    // instances that have no collision event between them.
    if (deleted) ObjectLists_Build();
    ZVSetReal(result, deleted ? 1.0 : 0.0);
}

void F_ObjectEventClear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    CObject* object = FindObject(ZVGetIndex(args, 0));
    if (object == nullptr) return;
    // A type or number that is no whole number of 32 bits names no event: it is the invalid argument below.
    const int32_t type = ZVGetIndex(args, 1);
    const int32_t number = ZVGetIndex(args, 2);
    // Types 0 to 11 pass, while type 12 or number -1 is refused. The number has no upper limit
    // here: one for which GetEvent finds nothing passes this test and ends the call with no
    // effect.
    if (number < 0 || type > 11 || type < 0)
    {
        Error_ShowAction("Invalid event argument", true);
        return;
    }
    if (CEvent* event = object->GetEvent(type, number))
    {
        // The event is emptied before the lists are rebuilt, so that the rebuild sees the object
        // in its new state; with no event found, the cost of a rebuild is avoided.
        event->Clear();
        ObjectLists_Build();
    }
}

// The four registered arguments are ignored and no event is added; the call leaves a console line
// and does not write result.
void F_ObjectEventAdd(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    RunnerConsole.Output("object_event_add :: deprecated function\n");
}

// Lookup by name.

void F_AssetGetIndex(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = ZVGetString(args, 0);
    // Set before the lookup, so that -1 is the answer when the argument yields no text; otherwise
    // Asset_GetIndex is handed result to fill in.
    ZVSetReal(result, -1.0);
    if (name != nullptr) Asset_GetIndex(name, result);
}

// The answer is a fixed code per kind of resource, or -1 for a name that none of the tables knows.
// Game code compares these numbers, so they must stay as they are even if the searches are
// rearranged.
void F_AssetGetType(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = ZVGetString(args, 0);
    double type = -1.0;
    if (name != nullptr)
    {
        // The first table that knows the name wins, and the search order is not the order of the
        // codes: a name shared by a script and a room answers 6, because rooms come last. Sounds
        // are looked for in both layers, whichever is in use.
        if (Object_Find(name) >= 0)
            type = 0;
        else if (Sprite_Find(name) >= 0)
            type = 1;
        else if (Sound_Find(name) >= 0 || Audio_Find(name) >= 0)
            type = 2;
        else if (Background_Find(name) >= 0)
            type = 4;
        else if (Path_Find(name) >= 0)
            type = 5;
        else if (Font_Find(name) >= 0)
            type = 7;
        else if (TimeLine_Find(name) >= 0)
            type = 8;
        else if (Script_Find(name) >= 0)
            type = 6;
        else if (Room_Find(name) >= 0)
            type = 3;
    }
    ZVSetReal(result, type);
}

struct Registration
{
    const char* name;
    TRoutine function;
    // How many arguments the built-in takes, with -1 for script_execute, whose handler checks argc
    // itself.
    int32_t arguments;
};

// Separate bits of CObject::m_Flags, so they combine freely: a solid, persistent object that is
// not visible has 5 in these three bits.
constexpr uint32_t kSolid = 1, kVisible = 2, kPersistent = 4;

// Most handlers index args without looking at argc, so a row's count must cover the highest
// argument its handler reads: F_FontReplace reads args[6] and needs 7. Some handlers appear under
// two names, such as sound_name and sound_get_name, and a change to one of them affects both.
const Registration kFunctions[] = {
    {"sound_exists", F_SoundExists, 1},
    {"sound_get_name", F_SoundGetName, 1},
    {"sound_name", F_SoundGetName, 1},
    {"sound_get_kind", F_SoundGetKind, 1},
    {"sound_get_preload", F_SoundGetPreload, 1},
    {"sound_discard", F_SoundDiscard, 1},
    {"sound_restore", F_SoundRestore, 1},
    {"sound_add", F_SoundAdd, 3},
    {"sound_replace", F_SoundReplace, 4},
    {"sound_delete", F_SoundDelete, 1},
    {"font_exists", F_FontExists, 1},
    {"font_get_name", F_FontGetName, 1},
    {"font_name", F_FontGetName, 1},
    {"font_get_fontname", F_FontGetFontName, 1},
    {"font_get_size", F_FontGetSize, 1},
    {"font_get_bold", F_FontGetBold, 1},
    {"font_get_italic", F_FontGetItalic, 1},
    {"font_get_first", F_FontGetFirst, 1},
    {"font_get_last", F_FontGetLast, 1},
    {"font_add", F_FontAdd, 6},
    {"font_add_sprite", F_FontAddSprite, 4},
    {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
    {"font_replace", F_FontReplace, 7},
    {"font_replace_sprite", F_FontReplaceSprite, 5},
    {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5},
    {"font_delete", F_FontDelete, 1},
    {"font_set_cache_size", F_FontSetCacheSize, 2},
    {"script_exists", F_ScriptExists, 1},
    {"script_get_name", F_ScriptGetName, 1},
    {"script_name", F_ScriptGetName, 1},
    {"script_get_text", F_ScriptGetText, 1},
    {"script_execute", F_ScriptExecute, -1},
    {"object_exists", F_ObjectExists, 1},
    {"object_get_name", F_ObjectGetName, 1},
    {"object_name", F_ObjectGetName, 1},
    {"object_get_sprite", F_ObjectGetInt<&CObject::m_SpriteIndex>, 1},
    {"object_get_solid", F_ObjectGetFlag<kSolid>, 1},
    {"object_get_visible", F_ObjectGetFlag<kVisible>, 1},
    {"object_get_depth", F_ObjectGetInt<&CObject::m_Depth>, 1},
    {"object_get_persistent", F_ObjectGetFlag<kPersistent>, 1},
    {"object_get_mask", F_ObjectGetInt<&CObject::m_MaskIndex>, 1},
    {"object_get_parent", F_ObjectGetInt<&CObject::m_ParentIndex>, 1},
    {"object_get_physics", F_ObjectGetPhysics, 1},
    {"object_is_ancestor", F_ObjectIsAncestor, 2},
    {"object_set_sprite", F_ObjectSetSprite<&CObject::m_SpriteIndex>, 2},
    {"object_set_solid", F_ObjectSetFlag<kSolid>, 2},
    {"object_set_visible", F_ObjectSetFlag<kVisible>, 2},
    {"object_set_depth", F_ObjectSetDepth, 2},
    {"object_set_persistent", F_ObjectSetFlag<kPersistent>, 2},
    {"object_set_mask", F_ObjectSetSprite<&CObject::m_MaskIndex>, 2},
    {"object_set_parent", F_ObjectSetParent, 2},
    {"object_add", F_ObjectAdd, 0},
    {"object_delete", F_ObjectDelete, 1},
    {"object_event_clear", F_ObjectEventClear, 3},
    {"object_event_add", F_ObjectEventAdd, 4},
    {"asset_get_index", F_AssetGetIndex, 1},
    {"asset_get_type", F_AssetGetType, 1},
};
} // namespace

// Walks the whole table, so a new built-in needs a handler and a row in kFunctions but no change
// here.
void Function_Resource_Register()
{
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}
