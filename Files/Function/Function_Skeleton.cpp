// The skeleton built-ins: each converts its arguments, calls the calling instance's skeleton state or the
// sprite's skeleton, and converts the result. Registration order fixes the built-ins' ids.
#include "Files/Function/Function_Skeleton.h"

#include "Files/Animation/Skeleton.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/DS_IdTable.h"

namespace
{
// Runs script calls against skeletons in two groups: one works on the state of the calling
// instance, found by StateOf, the other on the skeleton of a sprite given by index, found by
// SkeletonOf. A typical call writes its failure result, finds its target, converts index
// arguments, confirms with StillState or StillSkeleton that the target is still there, and then
// calls it. The bone and list built-ins share templates that take the operation as a parameter.
// kFunctions ties script names to functions, and Graphics_AddSkeletonFunctions hands its rows to
// Function_Add.
CSkeletonInstance* StateOf(CInstance* self)
{
    return self != nullptr ? self->GetSkeletonInstance() : nullptr;
}

// A name argument: undefined (or absent) gives no name.
const char* Name(int32_t argc, RValue* args, int32_t i)
{
    // The count is tested first, so args[i] is not read beyond the arguments passed.
    if (i >= argc || args[i].Kind() == VALUE_UNDEFINED) return nullptr;
    return ZVGetString(args, i);
}

// Sprites, tracks, maps and lists are named through the index getter: a number that is no whole number of 32 bits
// (NaN, an infinity, a 64-bit integer past 32 bits) names none, where it would be read as 0 or by its low bits.
CSkeletonSprite* SkeletonOf(int32_t sprite)
{
    CSprite* data = Sprite_Data(sprite);
    // The kind is tested before the skeleton pointer is taken, so a sprite of another kind gives
    // null just as an unknown index does.
    if (data == nullptr || data->m_Kind != SPRITE_KIND_SKELETAL) return nullptr;
    return data->m_pSkeletonSprite;
}

// The state or skeleton found before the further arguments were converted: a script object's valueOf, run by
// a conversion, may have given the instance another sprite, which frees its state, or deleted the sprite with
// its skeleton. False when it has gone; the call then does nothing.
bool StillState(CInstance* self, const CSkeletonInstance* state)
{
    // Only addresses are compared, so a freed state is not read through. self must not be null;
    // callers meet this by holding a state, which StateOf gives only for a non-null instance.
    return self->m_pSkeleton == state;
}

// Looks the sprite up again by its index and compares pointers, without reading through the old
// one. Callers pass a non-null skeleton, so a sprite that has since been deleted, whose lookup
// gives null, counts as gone.
bool StillSkeleton(int32_t sprite, const CSkeletonSprite* skeleton)
{
    return SkeletonOf(sprite) == skeleton;
}

// Reports 0 without a state and 1 otherwise, where skeleton_animation_set_ext reports -1 and 1.
// The only argument is a name, so there is no index conversion to recheck after.
void F_SkeletonAnimationSet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr) return;
    state->SetAnimation(Name(argc, args, 0));
    // The frame restarts with the new animation; this happens for an undefined name too.
    self->m_ImageIndex = 0;
    ZVSetReal(result, 1);
}

void F_SkeletonAnimationSetExt(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr) return;
    // Without a second argument the track is 0. The track is converted before the name is fetched,
    // so that the check below comes between that conversion and the use of the state.
    const int32_t track = argc > 1 ? ZVGetIndex(args, 1) : 0;
    if (!StillState(self, state)) return;
    state->SetAnimationOnTrack(Name(argc, args, 0), track);
    ZVSetReal(result, 1);
}

// Serves two table rows, skeleton_animation_get with no argument and skeleton_animation_get_ext
// with one; argc tells them apart, and the plain form reads track 0.
void F_SkeletonAnimationGet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* state = StateOf(self);
    const int32_t track = argc == 1 ? ZVGetIndex(args, 0) : 0;
    // A state lost during the conversion is treated as if there had been none, so the result is
    // still written, from a null name.
    if (state != nullptr && !StillState(self, state)) state = nullptr;
    ZVSetSharedString(result, state != nullptr ? state->GetAnimationName(track) : nullptr);
}

void F_SkeletonAnimationGetDuration(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* state = StateOf(self);
    ZVSetReal(result, state != nullptr ? state->GetAnimationDuration(Name(argc, args, 0)) : 0.0);
}

// The result is 0 whether or not a track was cleared, so a script cannot tell the cases apart.
void F_SkeletonAnimationClear(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr || argc < 1) return;
    const int32_t track = ZVGetIndex(args, 0);
    if (!StillState(self, state)) return;
    // Tracks outside the current count are ignored: with a count of 2, tracks 0 and 1 are cleared,
    // while -1 and 2 do nothing.
    if (track >= 0 && track < state->TrackCount()) state->ClearTrack(track);
}

void F_SkeletonAnimationMix(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    CSkeletonInstance* state = StateOf(self);
    // Both names and the mix value are required; a shorter call leaves the result at -1.
    if (state == nullptr || argc < 3) return;
    state->SetMix(Name(argc, args, 0), Name(argc, args, 1), ZVGetFloat(args, 2));
    ZVSetReal(result, 1);
}

void F_SkeletonSkinSet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr) return;
    state->SetSkin(Name(argc, args, 0));
    ZVSetReal(result, 1);
}

void F_SkeletonSkinGet(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    CSkeletonInstance* state = StateOf(self);
    ZVSetSharedString(result, state != nullptr ? state->GetSkinName() : nullptr);
}

void F_SkeletonAttachmentSet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr || argc < 2) return;
    const char* slot = Name(argc, args, 0);
    // A number stands for a sprite, whose name becomes the attachment name. A sprite that does not
    // exist gives null, the same as an undefined argument; SetAttachment is still called and the
    // result is still 1.
    const char* attachment;
    // A sprite index comes as a real, or as an integer from bytecode, which passes its literals so.
    if (ZVIsNumber(args[1]))
        attachment = Sprite_Exists(ZVGetIndex(args, 1)) ? Sprite_GetName(ZVGetIndex(args, 1)) : nullptr;
    else
        attachment = Name(argc, args, 1);
    state->SetAttachment(slot, attachment);
    ZVSetReal(result, 1);
}

void F_SkeletonAttachmentGet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* state = StateOf(self);
    ZVSetText(result, state != nullptr ? state->GetAttachmentName(Name(argc, args, 0)) : nullptr);
}

void F_SkeletonAttachmentCreate(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    CSkeletonInstance* state = StateOf(self);
    // Registered with one argument but taking eight: only the arguments passed are read; a call without a
    // sprite or sub-image names no sprite, and missing placement values leave the attachment unmoved.
    if (state == nullptr || argc < 3) return;
    // The argc test above guarantees that both of these arguments exist.
    const int32_t spriteIndex = ZVGetIndex(args, 1), subImage = ZVGetInt32(args, 2);
    if (!StillState(self, state)) return;
    // The sprite is looked up only after both conversions, since either may run script code that
    // deletes it; a pointer taken earlier could be stale.
    const CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr || subImage < 0) return;
    // Gives the fallback for an argument that was not passed. With argc 5, arguments 3 and 4 are
    // read, 5 and 6 become 1, and 7 becomes 0.
    auto number = [&](int32_t i, float fallback) { return i < argc ? ZVGetFloat(args, i) : fallback; };
    state->CreateAttachmentFromSprite(Name(argc, args, 0), sprite, subImage, number(3, 0), number(4, 0),
                                      number(5, 1), number(6, 1), number(7, 0));
    ZVSetReal(result, 1);
}

void F_SkeletonCollisionDrawSet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr || argc < 1) return;
    // Stored as exactly 1 or 0, whatever value the script passed.
    state->m_DrawCollision = ZVGetBool(args, 0) ? 1 : 0;
    ZVSetReal(result, 1);
}

// Shared body for the bone calls that change the state; the member function is a template
// argument. The result has three values: -1 when there is no state, too few arguments or the state
// has gone, 0 when the operation returns false, and 1 when it returns true.
template <bool (CSkeletonInstance::*Operation)(const char*, int32_t)>
void BoneBuiltin(RValue* result, CInstance* self, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr || argc < 2) return;
    const int32_t map = ZVGetIndex(args, 1);
    if (!StillState(self, state)) return;
    ZVSetReal(result, (state->*Operation)(Name(argc, args, 0), map) ? 1 : 0);
}

// The same steps for const operations. A pointer to a const member function is a different type
// that does not convert to the non-const one, so the template above cannot accept it.
template <bool (CSkeletonInstance::*Operation)(const char*, int32_t) const>
void BoneReadBuiltin(RValue* result, CInstance* self, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr || argc < 2) return;
    const int32_t map = ZVGetIndex(args, 1);
    if (!StillState(self, state)) return;
    ZVSetReal(result, (state->*Operation)(Name(argc, args, 0), map) ? 1 : 0);
}

void F_SkeletonBoneDataGet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BoneReadBuiltin<&CSkeletonInstance::GetBoneData>(result, self, argc, args);
}

void F_SkeletonBoneDataSet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BoneBuiltin<&CSkeletonInstance::SetBoneData>(result, self, argc, args);
}

void F_SkeletonBoneStateGet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BoneReadBuiltin<&CSkeletonInstance::GetBoneState>(result, self, argc, args);
}

void F_SkeletonBoneStateSet(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BoneBuiltin<&CSkeletonInstance::SetBoneState>(result, self, argc, args);
}

void F_DrawSkeleton(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // Nothing later overwrites this, so the result is -1 even after a successful draw.
    ZVSetReal(result, -1);
    if (argc < 11) return;
    const int32_t sprite = ZVGetIndex(args, 0);
    CSkeletonSprite* skeleton = SkeletonOf(sprite);
    if (skeleton == nullptr) return;
    const int32_t frame = ZVGetInt32(args, 3);
    // The cast keeps the 32 bits as they are: -1 becomes 0xFFFFFFFF.
    const uint32_t colour = uint32_t(ZVGetInt32(args, 9));
    // Frame and colour are converted before this point, so a skeleton freed by either conversion
    // is not drawn.
    if (!StillSkeleton(sprite, skeleton)) return;
    skeleton->DrawAnimation(Name(argc, args, 1), Name(argc, args, 2), frame, ZVGetFloat(args, 4), ZVGetFloat(args, 5),
                            ZVGetFloat(args, 6), ZVGetFloat(args, 7), ZVGetFloat(args, 8), colour, ZVGetFloat(args, 10),
                            self);
}

void F_DrawSkeletonTime(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    if (argc < 11) return;
    const int32_t sprite = ZVGetIndex(args, 0);
    CSkeletonSprite* skeleton = SkeletonOf(sprite);
    if (skeleton == nullptr) return;
    const uint32_t colour = uint32_t(ZVGetInt32(args, 9));
    if (!StillSkeleton(sprite, skeleton)) return;
    // Argument 3 is passed as a float, so a fraction such as 2.5 survives, unlike the whole frame
    // number that draw_skeleton takes.
    skeleton->DrawTime(Name(argc, args, 1), Name(argc, args, 2), ZVGetFloat(args, 3), ZVGetFloat(args, 4),
                       ZVGetFloat(args, 5), ZVGetFloat(args, 6), ZVGetFloat(args, 7), ZVGetFloat(args, 8), colour,
                       ZVGetFloat(args, 10));
}

void F_DrawSkeletonCollision(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    if (argc < 9) return;
    const int32_t sprite = ZVGetIndex(args, 0);
    CSkeletonSprite* skeleton = SkeletonOf(sprite);
    if (skeleton == nullptr) return;
    // This conversion may run script code like the others, so it too must stay ahead of
    // StillSkeleton.
    ZVGetInt32(args, 8); // the colour is read; the outlines take the draw colour
    const int32_t frame = ZVGetInt32(args, 2);
    if (!StillSkeleton(sprite, skeleton)) return;
    skeleton->DrawCollision(Name(argc, args, 1), frame, ZVGetFloat(args, 3), ZVGetFloat(args, 4), ZVGetFloat(args, 5),
                            ZVGetFloat(args, 6), ZVGetFloat(args, 7));
}

// Shared body for the calls that fill a script's list from a sprite's skeleton. A wrong sprite or
// an unknown list shows an error, while a call with too few arguments returns quietly; the result
// is -1 in each case, success included.
template <void (CSkeletonSprite::*List)(CDS_List*) const>
void ListBuiltin(const char* error, RValue* result, int32_t argc, RValue* args)
{
    ZVSetReal(result, -1);
    if (argc < 2) return;
    const int32_t sprite = ZVGetIndex(args, 0);
    CSkeletonSprite* skeleton = SkeletonOf(sprite);
    if (skeleton == nullptr)
    {
        Error_ShowAction(error, false);
        return;
    }
    // The list is found after its index is converted, so the pointer is fresh. That same
    // conversion may have removed the skeleton, which is why it is checked again before List runs.
    CDS_List* list = g_DsLists.Find(ZVGetIndex(args, 1));
    if (list == nullptr)
    {
        Error_ShowAction(DS_ERROR_NO_INDEX, false);
        return;
    }
    if (StillSkeleton(sprite, skeleton)) (skeleton->*List)(list);
}

void F_SkeletonAnimationList(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ListBuiltin<&CSkeletonSprite::ListAnimations>("skeleton_animation_list: Sprite is not a Skeleton", result, argc,
                                                   args);
}

void F_SkeletonSkinList(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ListBuiltin<&CSkeletonSprite::ListSkins>("skeleton_skin_list: Sprite is not a Skeleton", result, argc, args);
}

void F_SkeletonSlotData(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ListBuiltin<&CSkeletonSprite::ListSlots>("skeleton_slot_map: Sprite is not a Skeleton", result, argc, args);
}

// One table row: the script's name for a built-in, the function that runs it, and the argument
// count given to Function_Add.
struct Registration
{
    const char* name;
    TRoutine function;
    // This count does not limit what the function reads: skeleton_attachment_create declares 1 and
    // reads up to eight, testing argc itself.
    int32_t arguments;
};

// A row inserted or moved here shifts the ids of the rows after it, so the order must be kept. One
// function may fill several rows, as F_SkeletonAnimationGet does.
constexpr Registration kFunctions[] = {
    {"skeleton_animation_set", F_SkeletonAnimationSet, 1},
    {"skeleton_animation_set_ext", F_SkeletonAnimationSetExt, 2},
    {"skeleton_animation_get", F_SkeletonAnimationGet, 0},
    {"skeleton_animation_get_ext", F_SkeletonAnimationGet, 1},
    {"skeleton_animation_get_duration", F_SkeletonAnimationGetDuration, 1},
    {"skeleton_animation_clear", F_SkeletonAnimationClear, 1},
    {"skeleton_animation_mix", F_SkeletonAnimationMix, 3},
    {"skeleton_skin_set", F_SkeletonSkinSet, 2},
    {"skeleton_skin_get", F_SkeletonSkinGet, 2},
    {"skeleton_attachment_set", F_SkeletonAttachmentSet, 2},
    {"skeleton_attachment_get", F_SkeletonAttachmentGet, 2},
    {"skeleton_attachment_create", F_SkeletonAttachmentCreate, 1},
    {"skeleton_collision_draw_set", F_SkeletonCollisionDrawSet, 1},
    {"skeleton_bone_data_get", F_SkeletonBoneDataGet, 2},
    {"skeleton_bone_data_set", F_SkeletonBoneDataSet, 2},
    {"skeleton_bone_state_get", F_SkeletonBoneStateGet, 2},
    {"skeleton_bone_state_set", F_SkeletonBoneStateSet, 2},
    {"draw_skeleton", F_DrawSkeleton, 11},
    {"draw_skeleton_time", F_DrawSkeletonTime, 11},
    {"draw_skeleton_collision", F_DrawSkeletonCollision, 9},
    {"skeleton_animation_list", F_SkeletonAnimationList, 2},
    {"skeleton_skin_list", F_SkeletonSkinList, 2},
    {"skeleton_slot_data", F_SkeletonSlotData, 2},
};
} // namespace

void Graphics_AddSkeletonFunctions()
{
    // The rows are added in table order, which is what carries that order over to the ids.
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}
