// What the two halves of the drag-and-drop action built-ins share, and the action state tests look at.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

// The drawing, score, particle and remaining actions; Function_Action_Init registers them after the rest.
void Function_ActionDraw_Register();

// The value's text with "#" turned into line breaks, in engine memory that the caller frees.
char* Action_ValueText(const RValue* value);
// The value's text as the drawing takes it, its "#" marks left for the drawing to turn into line breaks (and a
// "\#" into a "#"), in engine memory that the caller frees: turned once before, a "\#" would come to the drawing
// as a "#" and break the line.
char* Action_ValueDrawText(const RValue* value);

// The number an argument holds as it stands, for the actions that read an argument's raw real: a truth value
// (as a comparison answers) and a 32- or 64-bit integer (as bytecode passes a whole-number literal) hold one
// too. Any other kind holds 0.
double Action_RawNumber(const RValue& value);

// Whether action_set_cursor showed the system cursor (action_show_video sets the splash settings).
extern bool g_ActionShowSystemCursor;

// The action particle system (-1 when there is none) and the particle type and emitter held in a slot
// (-1 when empty or outside 0 to 15).
int32_t Action_ParticleSystem();
int32_t Action_ParticleType(int32_t slot);
int32_t Action_Emitter(int32_t slot);
// Forgets the system and every slot (the particle tables were emptied).
void Action_ResetParticles();
