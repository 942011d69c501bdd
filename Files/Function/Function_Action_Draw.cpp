// The drag-and-drop actions of drawing, score, lives and health, the one shared action particle system,
// CD audio, messages, the window and the replace-resource actions.
#include "Files/Background/Background_Main.h"
#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_Math.h"
#include "Files/Function/TextArgument.h"
#include "Files/Graphics/AssetFile.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/MessageBox.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sound/MCI_Player.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Host/System/UrlOpener.h"
#include "Platform/MemoryManager.h"
#include "Platform/TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFF;

#define ACTION(name) void name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
#define UNUSED_ACTION_ARGS (void)result, (void)other, (void)argc

// Coordinates offset by self's position when the action is relative.
float X(CInstance* self, RValue* args, int32_t i)
{
    const float x = ZVGetFloat(args, i);
    return g_ArgumentRelative && self != nullptr ? x + self->m_X : x;
}

float Y(CInstance* self, RValue* args, int32_t i)
{
    const float y = ZVGetFloat(args, i);
    return g_ArgumentRelative && self != nullptr ? y + self->m_Y : y;
}

// Holds an engine-memory text for the length of a call.
struct HeldText
{
    char* text;
    explicit HeldText(char* t) : text(t) {}
    ~HeldText() { MemoryManager::Free(text); }
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;
};

// Drawing.

// Self's image index truncated; 0 for one that is no number or beyond the integer range.
int32_t SelfFrame(const CInstance* self)
{
    if (self == nullptr) return 0;
    const double frame = std::trunc(double(self->m_ImageIndex));
    return Real_FitsInt32(frame) ? int32_t(frame) : 0;
}

// The drawing actions find their sprite or background again once the further arguments are converted: a
// script object's valueOf, run by the conversion, may have deleted it, and then nothing is drawn. Here and in
// the replace actions, a sprite, background or sound named by a number that is no whole number of 32 bits is
// none.
ACTION(F_ActionDrawSprite)
{
    UNUSED_ACTION_ARGS;
    const int32_t index = ZVGetIndex(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr)
    {
        Error_ShowAction("Trying to draw a non-existing sprite.", false);
        return;
    }
    // By its whole value, as draw_sprite takes it: past the 32-bit range it wraps by the frame count.
    const int64_t subImage = ZVGetWholeHeld(args, 3, INT64_MIN, INT64_MAX);
    const float x = X(self, args, 1), y = Y(self, args, 2);
    if (Sprite_Data(index) != sprite) return;
    const int32_t frame = subImage < 0 ? SelfFrame(self) : GraphicsArgs::WholeFrame(subImage, sprite->m_NumFrames);
    sprite->Draw(frame, x, y, 1.0f, 1.0f, 0.0f, kWhite, 1.0f);
}

ACTION(F_ActionDrawBackground)
{
    UNUSED_ACTION_ARGS;
    const int32_t index = ZVGetIndex(args, 0);
    CBackground* background = Background_Data(index);
    if (background == nullptr)
    {
        Error_ShowAction("Trying to draw a non-existing background.", false);
        return;
    }
    const float x = X(self, args, 1), y = Y(self, args, 2);
    const bool tiled = ZVGetInt32Held(args, 3) > 0;
    if (Background_Data(index) != background) return;
    if (tiled && Run_Room != nullptr)
        background->DrawTiled(x, y, 1.0f, 1.0f, true, true, 0.0f, 0.0f, float(Run_Room->m_Width),
                              float(Run_Room->m_Height), kWhite, 1.0f);
    else
        background->DrawExt(x, y, 1.0f, 1.0f, 0.0f, kWhite, 1.0f);
}

ACTION(F_ActionDrawText)
{
    UNUSED_ACTION_ARGS;
    HeldText text(Action_ValueDrawText(&args[0]));
    Text_Draw(X(self, args, 1), Y(self, args, 2), text.text, -1, -1);
}

ACTION(F_ActionDrawTextTransformed)
{
    UNUSED_ACTION_ARGS;
    HeldText text(Action_ValueDrawText(&args[0]));
    Text_DrawTransformed(X(self, args, 1), Y(self, args, 2), text.text, -1, -1, ZVGetFloat(args, 3),
                         ZVGetFloat(args, 4), ZVGetFloat(args, 5));
}

ACTION(F_ActionDrawVariable)
{
    UNUSED_ACTION_ARGS;
    HeldText text(Math_ValueToString(&args[0]));
    Text_Draw(X(self, args, 1), Y(self, args, 2), text.text != nullptr ? text.text : "", -1, -1);
}

struct Box
{
    float x1, y1, x2, y2;
};

Box BoxArgument(CInstance* self, RValue* args)
{
    return {X(self, args, 0), Y(self, args, 1), X(self, args, 2), Y(self, args, 3)};
}

ACTION(F_ActionDrawRectangle)
{
    UNUSED_ACTION_ARGS;
    const Box b = BoxArgument(self, args);
    Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, ZVGetInt32Held(args, 4) > 0);
}

ACTION(F_ActionDrawGradientHor)
{
    UNUSED_ACTION_ARGS;
    const Box b = BoxArgument(self, args);
    const uint32_t left = ZVGetUint32(args, 4), right = ZVGetUint32(args, 5);
    Draw_RectangleColour(b.x1, b.y1, b.x2, b.y2, left, right, right, left, false);
}

ACTION(F_ActionDrawGradientVert)
{
    UNUSED_ACTION_ARGS;
    const Box b = BoxArgument(self, args);
    const uint32_t top = ZVGetUint32(args, 4), bottom = ZVGetUint32(args, 5);
    Draw_RectangleColour(b.x1, b.y1, b.x2, b.y2, top, top, bottom, bottom, false);
}

ACTION(F_ActionDrawEllipse)
{
    UNUSED_ACTION_ARGS;
    const Box b = BoxArgument(self, args);
    Draw_Ellipse(b.x1, b.y1, b.x2, b.y2, ZVGetBool(args, 4));
}

ACTION(F_ActionDrawEllipseGradient)
{
    UNUSED_ACTION_ARGS;
    const Box b = BoxArgument(self, args);
    const uint32_t alpha = Draw_GetAlphaByte();
    Draw_EllipseColour(b.x1, b.y1, b.x2, b.y2, Colour_ToARGB(ZVGetUint32(args, 4), alpha),
                       Colour_ToARGB(ZVGetUint32(args, 5), alpha), false);
}

ACTION(F_ActionDrawLine)
{
    UNUSED_ACTION_ARGS;
    const Box b = BoxArgument(self, args);
    Draw_Line(b.x1, b.y1, b.x2, b.y2);
}

ACTION(F_ActionDrawArrow)
{
    UNUSED_ACTION_ARGS;
    const Box b = BoxArgument(self, args);
    Draw_Arrow(b.x1, b.y1, b.x2, b.y2, ZVGetFloat(args, 4));
}

ACTION(F_ActionColour)
{
    UNUSED_ACTION_ARGS, (void)self;
    Draw_SetColour(ZVGetUint32(args, 0));
}

ACTION(F_ActionFont)
{
    UNUSED_ACTION_ARGS, (void)self;
    Text_SetFont(ZVGetIndex(args, 0));
    // By its whole value: a 64-bit alignment of 2^32 + 1 is out of range, not 1.
    Text_SetHAlign(ZVGetInt32Held(args, 1));
}

// Score, lives and health.

// Operation 1 tests less, 2 greater, anything else equal.
bool Compare(double value, double against, int32_t operation)
{
    return operation == 1 ? value < against : operation == 2 ? value > against : value == against;
}

// The caption's text, then the number in decimal, drawn as draw_text draws (its "#" marks are line breaks).
void DrawCaptionAndNumber(CInstance* self, RValue* args, int32_t number)
{
    HeldText caption(Action_ValueDrawText(&args[2]));
    std::string text = caption.text;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    text += digits;
    Text_Draw(X(self, args, 0), Y(self, args, 1), text.c_str(), -1, -1);
}

// A count given, or reached by adding, past the integer range holds at the end of the range on its own side, so
// that a count added to never wraps round to the other side (adding lives never leaves none). The current count
// is read once the argument is converted: a script object's valueOf may have changed it.
int32_t HeldCount(int64_t value, int32_t current)
{
    return int32_t(std::clamp<int64_t>(g_ArgumentRelative ? current + value : value, INT32_MIN, INT32_MAX));
}

ACTION(F_ActionSetScore)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int64_t value = ZVGetInt32Held(args, 0);
    g_Score = HeldCount(value, g_Score);
}

ACTION(F_ActionIfScore)
{
    UNUSED_ACTION_ARGS, (void)self;
    // The operation is the argument's number rounded.
    const double operation = std::nearbyint(Action_RawNumber(args[1]));
    ZVSetBool(result, Compare(g_Score, ZVGetReal(args, 0), operation == 1.0 ? 1 : operation == 2.0 ? 2 : 0));
}

ACTION(F_ActionDrawScore)
{
    UNUSED_ACTION_ARGS;
    DrawCaptionAndNumber(self, args, g_Score);
}

// The high-score table belongs to the file layer; its built-ins are reached through the table, so that the
// actions do nothing until that layer registers them.
void CallBuiltin(const char* name, CInstance* self, std::initializer_list<RValue> values)
{
    for (int32_t i = 0; i < g_FunctionCount; ++i)
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0)
        {
            RValue arguments[4];
            int32_t count = 0;
            for (const RValue& v : values)
                arguments[count++] = v;
            RValue ignored;
            RValue_SetUndefined(&ignored);
            g_pFunctions[i].m_pFunction(&ignored, self, self, count, arguments);
            RValueRelease(&ignored);
            return;
        }
}

ACTION(F_ActionHighscoreShow)
{
    UNUSED_ACTION_ARGS, (void)args;
    if (Run_Room == nullptr) return;
    const int32_t cx = Run_Room->m_Width / 2, cy = Run_Room->m_Height / 2;
    CallBuiltin("draw_highscore", self, {ZVReal(cx - 100), ZVReal(cy - 100), ZVReal(cx + 100), ZVReal(cy + 100)});
}

ACTION(F_ActionHighscoreClear)
{
    UNUSED_ACTION_ARGS, (void)args;
    CallBuiltin("highscore_clear", self, {});
}

ACTION(F_ActionSetLife)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int64_t value = ZVGetInt32Held(args, 0);
    const int32_t before = g_Lives;
    g_Lives = HeldCount(value, before);
    if (before > 0 && g_Lives <= 0) PerformEventAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES);
}

ACTION(F_ActionIfLife)
{
    UNUSED_ACTION_ARGS, (void)self;
    // A value past the integer range stays past every count on its own side.
    const double value = double(ZVGetWholeHeld(args, 0, INT32_MIN - int64_t(1), INT32_MAX + int64_t(1)));
    ZVSetBool(result, Compare(g_Lives, value, ZVGetInt32Held(args, 1)));
}

ACTION(F_ActionDrawLife)
{
    UNUSED_ACTION_ARGS;
    DrawCaptionAndNumber(self, args, g_Lives);
}

// Copies past this many lie far outside any port; a huge lives count draws no more than these.
constexpr int32_t kMostLifeImages = 4096;

ACTION(F_ActionDrawLifeImages)
{
    UNUSED_ACTION_ARGS;
    CSprite* sprite = Sprite_Data(ZVGetIndex(args, 2));
    if (sprite == nullptr || g_Lives <= 0) return;
    const float x = X(self, args, 0), y = Y(self, args, 1);
    const int32_t copies = g_Lives < kMostLifeImages ? g_Lives : kMostLifeImages;
    for (int32_t i = 0; i < copies; ++i)
        sprite->Draw(0, x + float(i) * float(sprite->m_Width), y, 1.0f, 1.0f, 0.0f, kWhite, 1.0f);
}

ACTION(F_ActionSetHealth)
{
    UNUSED_ACTION_ARGS, (void)self;
    const double value = ZVGetReal(args, 0);
    const double before = g_Health;
    g_Health = g_ArgumentRelative ? g_Health + value : value;
    if (before > 0.0 && g_Health <= 0.0) PerformEventAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH);
}

ACTION(F_ActionIfHealth)
{
    UNUSED_ACTION_ARGS, (void)self;
    ZVSetBool(result, Compare(g_Health, ZVGetReal(args, 0), ZVGetInt32Held(args, 1)));
}

// Colours are engine colours, red in the low byte.
constexpr uint32_t kBackColours[17] = {0x000000, 0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080,
                                       0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF,
                                       0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
constexpr uint32_t kSingleBarColours[12] = {0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                                            0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};

struct BarColours
{
    uint32_t empty, half, full;
};

BarColours BarColoursOf(int32_t number)
{
    switch (number)
    {
    case 0: return {0x0000FF, 0x00FFFF, 0x00FF00};
    case 1: return {0x000000, 0x808080, 0xFFFFFF};
    case 2: return {0x000000, 0x000000, 0x000000};
    case 3: return {0x808080, 0x808080, 0x808080};
    case 4: return {0xC0C0C0, 0xC0C0C0, 0xC0C0C0};
    case 5: return {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    default: break;
    }
    if (number >= 6 && number <= 17)
    {
        const uint32_t c = kSingleBarColours[number - 6];
        return {c, c, c};
    }
    return {0x000000, 0x000000, 0x000000};
}

ACTION(F_ActionDrawHealth)
{
    UNUSED_ACTION_ARGS;
    const Box b = BoxArgument(self, args);
    const int32_t back = ZVGetInt32Held(args, 4);
    const uint32_t backColour = back >= 0 && back <= 16 ? kBackColours[back] : 0x000000;
    const BarColours bar = BarColoursOf(ZVGetInt32Held(args, 5));
    Draw_Healthbar(b.x1, b.y1, b.x2, b.y2, float(g_Health), backColour, bar.empty, bar.half, bar.full, 0,
                   ZVGetBool(args, 4), true);
}

// A caption that is no text is left as it was, after the text getter has reported it.
void SetCaption(RefString** held, RValue* args, int32_t i)
{
    if (args[i].Kind() == VALUE_STRING)
        BuiltinVariable_SetTextRecord(held, &args[i]);
    else
        ZVGetString(args, i);
}

ACTION(F_ActionSetCaption)
{
    UNUSED_ACTION_ARGS, (void)self;
    g_ShowScore = ZVGetBool(args, 0) ? 1 : 0;
    SetCaption(&g_pCaptionScore, args, 1);
    g_ShowLives = ZVGetBool(args, 2) ? 1 : 0;
    SetCaption(&g_pCaptionLives, args, 3);
    g_ShowHealth = ZVGetBool(args, 4) ? 1 : 0;
    SetCaption(&g_pCaptionHealth, args, 5);
    g_CaptionChanged = 1;
}

// The action particle system: one system, 16 type slots and 16 emitter slots, -1 where empty. Slot
// numbers outside 0 to 15 are ignored. A system or type is held with the serial it was made with, so one that
// the game destroyed (or that went with the particle tables at a game change) is told from whatever the game
// made in its slot since, which stays the game's.
constexpr int32_t kSlots = 16;
int32_t s_System = -1;
uint64_t s_SystemSerial = 0;
int32_t s_Types[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
uint64_t s_TypeSerials[kSlots] = {};
int32_t s_Emitters[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// A colour by its low 32 bits, as the drawing actions and the particle and effect built-ins take colours: one
// with alpha bits above its 24 colour bits (as the pixel reads answer) keeps its colour.
int32_t Colour(RValue* args, int32_t i)
{
    return int32_t(ZVGetUint32(args, i));
}

// A slot or a shape: a number that is no whole number of 32 bits names none, where its low word or the lowest
// integer named one.
int32_t Slot(RValue* args, int32_t i)
{
    return ZVGetIndex(args, i);
}

bool SlotFits(int32_t slot)
{
    return slot >= 0 && slot < kSlots;
}

// The action system while it lives, else -1.
int32_t LiveSystem()
{
    return s_System >= 0 && ParticleSystem_Serial(s_System) == s_SystemSerial ? s_System : -1;
}

// A system destroyed behind the actions' back is made again rather than used; the emitters of the slots were
// the old system's, so the slots are emptied with it.
int32_t ActionSystem()
{
    if (LiveSystem() >= 0) return s_System;
    s_System = ParticleSystem_Create();
    s_SystemSerial = ParticleSystem_Serial(s_System);
    for (int32_t& emitter : s_Emitters)
        emitter = -1;
    return s_System;
}

// The type a slot holds while it lives, else -1.
int32_t HeldType(int32_t slot)
{
    if (!SlotFits(slot) || s_Types[slot] < 0) return -1;
    return ParticleType_Serial(s_Types[slot]) == s_TypeSerials[slot] ? s_Types[slot] : -1;
}

// The type of a slot, made when the slot is empty; -1 for a slot outside the table.
int32_t TypeSlot(int32_t slot)
{
    ActionSystem();
    if (!SlotFits(slot)) return -1;
    if (HeldType(slot) < 0)
    {
        s_Types[slot] = ParticleType_Create();
        s_TypeSerials[slot] = ParticleType_Serial(s_Types[slot]);
    }
    return s_Types[slot];
}

ACTION(F_ActionPartsystCreate)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t system = ActionSystem();
    ParticleSystem_Clear(system);
    ParticleSystem_SetDepth(system, ZVGetFloat(args, 0));
    for (int32_t i = 0; i < kSlots; ++i)
        s_Types[i] = s_Emitters[i] = -1;
}

ACTION(F_ActionPartsystDestroy)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    if (LiveSystem() >= 0) ParticleSystem_Destroy(s_System);
    s_System = -1;
}

ACTION(F_ActionPartsystClear)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    if (LiveSystem() >= 0) Particles_Clear(s_System);
}

ACTION(F_ActionParttypeCreateOld)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t type = TypeSlot(Slot(args, 0));
    if (type < 0) return;
    ParticleType_SetShape(type, Slot(args, 1));
    ParticleType_SetSize(type, ZVGetFloat(args, 2), ZVGetFloat(args, 3), 0.0f, 0.0f);
    ParticleType_SetColour2(type, Colour(args, 4), Colour(args, 5));
}

ACTION(F_ActionParttypeCreate)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t type = TypeSlot(Slot(args, 0));
    if (type < 0) return;
    ParticleType_SetShape(type, Slot(args, 1));
    // A sprite that is no whole number of 32 bits (NaN) is none, as part_type_sprite takes it.
    ParticleType_SetSprite(type, ZVGetIndex(args, 2), true, false, false);
    ParticleType_SetSize(type, ZVGetFloat(args, 3), ZVGetFloat(args, 4), ZVGetFloat(args, 5), 0.0f);
}

ACTION(F_ActionParttypeColour)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t type = TypeSlot(Slot(args, 0));
    if (type < 0) return;
    if (ZVGetInt32Held(args, 1) == 0)
        ParticleType_SetColourMix(type, Colour(args, 2), Colour(args, 3));
    else
        ParticleType_SetColour2(type, Colour(args, 2), Colour(args, 3));
    ParticleType_SetAlpha2(type, ZVGetFloat(args, 4), ZVGetFloat(args, 5));
}

ACTION(F_ActionParttypeLife)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t type = TypeSlot(Slot(args, 0));
    if (type >= 0) ParticleType_SetLife(type, ZVGetInt32Held(args, 1), ZVGetInt32Held(args, 2));
}

ACTION(F_ActionParttypeSpeed)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t type = TypeSlot(Slot(args, 0));
    if (type < 0) return;
    ParticleType_SetSpeed(type, ZVGetFloat(args, 1), ZVGetFloat(args, 2), -ZVGetFloat(args, 5), 0.0f);
    ParticleType_SetDirection(type, ZVGetFloat(args, 3), ZVGetFloat(args, 4), 0.0f, 0.0f);
}

ACTION(F_ActionParttypeGravity)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t type = TypeSlot(Slot(args, 0));
    if (type >= 0) ParticleType_SetGravity(type, ZVGetFloat(args, 1), ZVGetFloat(args, 2));
}

ACTION(F_ActionParttypeSecondary)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t type = TypeSlot(Slot(args, 0));
    if (type < 0) return;
    ParticleType_SetStep(type, ZVGetInt32Held(args, 2), HeldType(Slot(args, 1)));
    ParticleType_SetDeath(type, ZVGetInt32Held(args, 4), HeldType(Slot(args, 3)));
}

ACTION(F_ActionPartemitCreate)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t system = ActionSystem();
    const int32_t slot = Slot(args, 0);
    if (!SlotFits(slot)) return;
    if (s_Emitters[slot] < 0 || !Emitter_Exists(system, s_Emitters[slot])) s_Emitters[slot] = Emitter_Create(system);
    Emitter_Region(system, s_Emitters[slot], ZVGetFloat(args, 2), ZVGetFloat(args, 3), ZVGetFloat(args, 4),
                   ZVGetFloat(args, 5), Slot(args, 1), 0);
}

// The slot is emptied with its emitter, so that a later create makes a new one.
ACTION(F_ActionPartemitDestroy)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t system = ActionSystem();
    const int32_t slot = Slot(args, 0);
    if (!SlotFits(slot) || s_Emitters[slot] < 0) return;
    Emitter_Destroy(system, s_Emitters[slot]);
    s_Emitters[slot] = -1;
}

// The emitter of a slot for a burst or a stream; -1 after reporting an empty slot.
int32_t EmitterFor(int32_t system, int32_t slot)
{
    if (!SlotFits(slot)) return -1;
    if (s_Emitters[slot] < 0 || !Emitter_Exists(system, s_Emitters[slot]))
    {
        Error_ShowAction("The particle emitter must first be created.", false);
        return -1;
    }
    return s_Emitters[slot];
}

ACTION(F_ActionPartemitBurst)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t system = ActionSystem();
    const int32_t emitter = EmitterFor(system, Slot(args, 0));
    if (emitter >= 0) Emitter_Burst(system, emitter, HeldType(Slot(args, 1)), ZVGetInt32Held(args, 2));
}

ACTION(F_ActionPartemitStream)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t system = ActionSystem();
    const int32_t emitter = EmitterFor(system, Slot(args, 0));
    if (emitter >= 0) Emitter_Stream(system, emitter, HeldType(Slot(args, 1)), ZVGetInt32Held(args, 2));
}

// CD audio.

ACTION(F_ActionCdPlay)
{
    UNUSED_ACTION_ARGS, (void)self;
    CDAudio_Play(ZVGetInt32(args, 0), ZVGetInt32(args, 1));
}

ACTION(F_ActionCdStop)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    CDAudio_Stop();
}

ACTION(F_ActionCdPause)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    CDAudio_Pause();
}

ACTION(F_ActionCdResume)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    CDAudio_Resume();
}

ACTION(F_ActionCdPresent)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    ZVSetBool(result, CDAudio_Present());
}

ACTION(F_ActionCdPlaying)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    ZVSetBool(result, CDAudio_Playing());
}

// Messages, window and files.

ACTION(F_ActionMessage)
{
    UNUSED_ACTION_ARGS, (void)self;
    HeldText text(Action_ValueText(&args[0]));
    {
        const ModalDialogScope dialog;
        ShowMessageBox(text.text);
    }
    IO_Clear();
}

ACTION(F_ActionShowInfo)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    IO_Clear();
}

ACTION(F_ActionShowVideo)
{
    UNUSED_ACTION_ARGS, (void)self;
    const bool full = ZVGetBool(args, 1);
    g_SplashSettings.fullscreen = full;
    g_SplashSettings.main = !full;
    IO_Clear();
}

ACTION(F_ActionFullscreen)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t mode = ZVGetInt32Held(args, 0);
    Window_SetFullscreen(mode == 1 ? false : mode == 2 ? true : !Window_GetFullscreen());
}

ACTION(F_ActionSetCursor)
{
    UNUSED_ACTION_ARGS, (void)self;
    // A sprite that is no whole number of 32 bits (NaN) is none, as cursor_sprite takes it.
    g_CursorSprite = ZVGetIndex(args, 0);
    const bool show = ZVGetInt32Held(args, 1) > 0;
    g_ActionShowSystemCursor = show;
    Window_SetCursor(show ? 0 : -1);
}

// Only web addresses are handed to the desktop's opener: a file name or another scheme could start a
// program.
ACTION(F_ActionWebpage)
{
    UNUSED_ACTION_ARGS, (void)self;
    const char* address = ZVGetString(args, 0);
    if (!IsWebAddress(address) || !Host_OpenUrl(address)) Error_ShowAction("Failed to open the webpage.", false);
}

ACTION(F_ActionSnapshot)
{
    UNUSED_ACTION_ARGS, (void)self;
    const char* name = ZVGetString(args, 0);
    Command_SaveScreen(name != nullptr ? name : "");
}

ACTION(F_ActionEffect)
{
    UNUSED_ACTION_ARGS;
    // A kind that is no whole number of 32 bits (NaN) is none, as the effect built-ins take it.
    Effect_Create(ZVGetBool(args, 5), ZVGetIndex(args, 0), X(self, args, 1), Y(self, args, 2), ZVGetInt32Held(args, 3),
                  Colour(args, 4));
}

// The replace actions: the resource first, then a file in the save area or the program's folder. Each takes its
// file name before it converts the index, whose conversion (a script object's valueOf) may free the name's text.
bool ReplaceChecks(bool exists, const char* file)
{
    if (!exists)
    {
        Error_ShowAction("Trying to replace non-existing resource.", false);
        return false;
    }
    char path[1024];
    if (file == nullptr || !AssetFile_Find(file, path, sizeof path))
    {
        Error_ShowAction("File does not exist.", false);
        return false;
    }
    return true;
}

ACTION(F_ActionReplaceSprite)
{
    UNUSED_ACTION_ARGS, (void)self;
    // The name is taken before the index and the count are converted, and the count before the sprite is looked
    // up: a script object's valueOf may free the name's text or delete the sprite.
    const TextArgument name(args, argc, 1);
    const int32_t index = ZVGetIndex(args, 0);
    const int32_t images = ZVGetInt32(args, 2);
    const char* file = name.Get();
    if (!ReplaceChecks(Sprite_Exists(index), file)) return;
    const CSprite* s = Sprite_Data(index);
    Sprite_Replace(index, file, images, s->m_Precise != 0, s->m_Transparent != 0, s->m_Smooth != 0, s->m_Preload != 0,
                   s->m_XOrigin, s->m_YOrigin);
    Run_MarkInstancesOfSprite(index);
}

ACTION(F_ActionReplaceSound)
{
    UNUSED_ACTION_ARGS, (void)self;
    const TextArgument name(args, argc, 1);
    const int32_t index = ZVGetIndex(args, 0);
    const char* file = name.Get();
    if (!ReplaceChecks(Sound_Exists(index), file)) return;
    const CSound* s = Sound_Data(index);
    Sound_Replace(index, file, s->m_Kind, s->m_Preload != 0);
}

ACTION(F_ActionReplaceBackground)
{
    UNUSED_ACTION_ARGS, (void)self;
    const TextArgument name(args, argc, 1);
    const int32_t index = ZVGetIndex(args, 0);
    const char* file = name.Get();
    if (!ReplaceChecks(Background_Exists(index), file)) return;
    const CBackground* b = Background_Data(index);
    Background_Replace(index, file, b->GetTransparent(), b->GetSmooth(), b->GetPreload());
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

const Registration kFunctions[] = {
    {"action_draw_sprite", F_ActionDrawSprite, 4},
    {"action_draw_background", F_ActionDrawBackground, 4},
    {"action_draw_text", F_ActionDrawText, 3},
    {"action_draw_text_transformed", F_ActionDrawTextTransformed, 6},
    {"action_draw_variable", F_ActionDrawVariable, 3},
    {"action_draw_rectangle", F_ActionDrawRectangle, 5},
    {"action_draw_gradient_hor", F_ActionDrawGradientHor, 6},
    {"action_draw_gradient_vert", F_ActionDrawGradientVert, 6},
    {"action_draw_ellipse", F_ActionDrawEllipse, 5},
    {"action_draw_ellipse_gradient", F_ActionDrawEllipseGradient, 6},
    {"action_draw_line", F_ActionDrawLine, 4},
    {"action_draw_arrow", F_ActionDrawArrow, 5},
    {"action_color", F_ActionColour, 1},
    {"action_colour", F_ActionColour, 1},
    {"action_font", F_ActionFont, 2},
    {"action_set_score", F_ActionSetScore, 1},
    {"action_if_score", F_ActionIfScore, 2},
    {"action_draw_score", F_ActionDrawScore, 3},
    {"action_highscore_show", F_ActionHighscoreShow, 11},
    {"action_highscore_clear", F_ActionHighscoreClear, 0},
    {"action_set_life", F_ActionSetLife, 1},
    {"action_if_life", F_ActionIfLife, 2},
    {"action_draw_life", F_ActionDrawLife, 3},
    {"action_draw_life_images", F_ActionDrawLifeImages, 3},
    {"action_set_health", F_ActionSetHealth, 1},
    {"action_if_health", F_ActionIfHealth, 2},
    {"action_draw_health", F_ActionDrawHealth, 6},
    {"action_set_caption", F_ActionSetCaption, 6},
    {"action_partsyst_create", F_ActionPartsystCreate, 1},
    {"action_partsyst_destroy", F_ActionPartsystDestroy, 0},
    {"action_partsyst_clear", F_ActionPartsystClear, 0},
    {"action_parttype_create_old", F_ActionParttypeCreateOld, 6},
    {"action_parttype_create", F_ActionParttypeCreate, 6},
    {"action_parttype_color", F_ActionParttypeColour, 6},
    {"action_parttype_colour", F_ActionParttypeColour, 6},
    {"action_parttype_life", F_ActionParttypeLife, 3},
    {"action_parttype_speed", F_ActionParttypeSpeed, 6},
    {"action_parttype_gravity", F_ActionParttypeGravity, 3},
    {"action_parttype_secondary", F_ActionParttypeSecondary, 5},
    {"action_partemit_create", F_ActionPartemitCreate, 6},
    {"action_partemit_destroy", F_ActionPartemitDestroy, 1},
    {"action_partemit_burst", F_ActionPartemitBurst, 3},
    {"action_partemit_stream", F_ActionPartemitStream, 3},
    {"action_cd_play", F_ActionCdPlay, 2},
    {"action_cd_stop", F_ActionCdStop, 0},
    {"action_cd_pause", F_ActionCdPause, 0},
    {"action_cd_resume", F_ActionCdResume, 0},
    {"action_cd_present", F_ActionCdPresent, 0},
    {"action_cd_playing", F_ActionCdPlaying, 0},
    {"action_message", F_ActionMessage, 1},
    {"action_show_info", F_ActionShowInfo, 0},
    {"action_show_video", F_ActionShowVideo, 3},
    {"action_fullscreen", F_ActionFullscreen, 1},
    {"action_set_cursor", F_ActionSetCursor, 2},
    {"action_webpage", F_ActionWebpage, 1},
    {"action_snapshot", F_ActionSnapshot, 1},
    {"action_effect", F_ActionEffect, 6},
    {"action_replace_sprite", F_ActionReplaceSprite, 3},
    {"action_replace_sound", F_ActionReplaceSound, 2},
    {"action_replace_background", F_ActionReplaceBackground, 2},
};
} // namespace

bool g_ActionShowSystemCursor = true;

int32_t Action_ParticleSystem()
{
    return LiveSystem();
}

int32_t Action_ParticleType(int32_t slot)
{
    return HeldType(slot);
}

int32_t Action_Emitter(int32_t slot)
{
    return SlotFits(slot) ? s_Emitters[slot] : -1;
}

void Action_ResetParticles()
{
    s_System = -1;
    s_SystemSerial = 0;
    for (int32_t i = 0; i < kSlots; ++i)
    {
        s_Types[i] = s_Emitters[i] = -1;
        s_TypeSerials[i] = 0;
    }
}

void Function_ActionDraw_Register()
{
    Action_ResetParticles();
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}
