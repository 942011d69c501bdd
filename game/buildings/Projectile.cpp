// Arrows, lances and bolt spears: a ballistic flight that hits its target once, then a short wait stuck in
// the target or lying on the ground, and a fade that ends in the projectile's removal.
#include "game/buildings/Projectile.h"

#include <cmath>

using namespace Game;

// Flies a projectile through its states in ProjectileStep: Spawn starts it, Fly moves it and
// decides between target and ground, Stab and Ride tie it to a creature it hit, and Fade removes
// it. The kind tables supply the sprite, the sounds and the arrow flag that the steps branch on.
// State, speeds and the stab position live on the instance, and the launcher has to set speeds and
// gravity before the first unpaused step. The box, aura, burst and emitter helpers also serve the
// missiles in Magic.cpp.
const ProjectileKind kArrow = {Sprite::spr_arrow_25, true, Sound::sfx_build1, -1, 0.95, 1.05, 0, 0};
// The only kind with a second sound, so LaunchSound plays two for it. A -1 in that place means
// there is none.
const ProjectileKind kLance = {
    Sprite::spr_lance_001_25, false, Sound::sfx_lancer, Sound::sfx_catapult, 0.9, 1.1, 0.95, 1.5};
const ProjectileKind kBoltSpear = {Sprite::spr_boltspear_25, false, Sound::sfx_ballista, -1, 0.9, 1.1, 0, 0};

double BoxWidth(CInstance* self)
{
    return GetReal(self, VAR(bbox_right)) - GetReal(self, VAR(bbox_left));
}

// Bottom minus top, because y grows downwards; this keeps the height positive.
double BoxHeight(CInstance* self)
{
    return GetReal(self, VAR(bbox_bottom)) - GetReal(self, VAR(bbox_top));
}

static double Sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Leaves the speeds, gravity and attack to the launcher. Spawn reads them in the first unpaused
// step, so values set right after creation still count.
void ProjectileCreate(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(my_target), GetGlobal(VAR(ID_PLAYER)));
}

void ProjectileRebuild(CInstance*& self, CInstance*& other, int32_t sprite)
{
    if (!Get(self, VAR(change_graphics_scale)).Truth()) return;
    // The size is passed without its mirroring: an xscale of -1.5 gives 1.5. The facing is dealt
    // with separately below.
    const double scale = std::fabs(GetReal(self, VAR(image_xscale)));
    Set(self, VAR(SPR_default),
        CallScript(Script::scr_skeleton_init, self, other, {sprite, sprite, sprite, sprite, scale}));
    Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
    const double facing = GetReal(self, VAR(is_facing));
    if (!Equal(Sign(GetReal(self, VAR(image_xscale))), Sign(facing)))
        Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) * facing);
}

// Gives both auras the middle half of the box's width, from a full box height above the origin to
// a tenth above it. With x 100, y 200, width 40 and height 20, that is 90 to 110 across and 180 to
// 198 down. The box is measured on each call, so the auras follow the flight.
void ProjectileAuras(CInstance*& self, CInstance*& other)
{
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double w = BoxWidth(self);
    const double h = BoxHeight(self);
    const Value box[] = {x - 0.25 * w, x + 0.25 * w, y - h, y - 0.1 * h};
    CallScript(Script::scr_part_damage_increase_exe, self, other, box);
    CallScript(Script::scr_part_damage_defense_exe, self, other, box);
}

void ProjectileFlightInit(CInstance*& self, CInstance*& other, bool collides)
{
    // Both launch speeds are taken before the init scripts run, so gravity and movement get the
    // same values even if a script in between writes to these variables.
    const Value hspeed = Get(self, VAR(num_hspeed));
    const Value vspeed = Get(self, VAR(num_vspeed));
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0.25});
    CallScript(Script::scr_face_init, self, other, {1, Get(self, VAR(is_facing))});
    CallScript(Script::scr_gravity_init, self, other,
               {1, Get(self, VAR(num_gravity)), hspeed, vspeed, GetGlobal(VAR(RULER_SMALL)), 0});
    if (collides) CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    CallScript(Script::scr_move_init, self, other, {1, hspeed, 0, 1, vspeed, 0});
}

// The caller names the variable for the handle, so the lance can keep its two sounds apart. The
// pitch can be set only after the start, since it belongs to the handle.
static void PlaySound(CInstance*& self, CInstance*& other, const VariableSlotRecord& into, int32_t sound, double low,
                      double high)
{
    Set(self, into, CallScript(Script::scr_audio_play, self, other, {sound}));
    Call(BUILTIN(audio_sound_pitch), self, other,
         {Get(self, into), Call(BUILTIN(random_range), self, other, {low, high})});
    CallScript(Script::scr_audio_distance, self, other, {Get(self, into)});
}

static void LaunchSound(CInstance*& self, CInstance*& other, const ProjectileKind& kind)
{
    if (kind.arrow)
    {
        const double x = GetReal(self, VAR(x));
        const double left = GetAt(self, VAR(view_xview), 0).Real();
        // An arrow launched outside the first view's width makes no sound at all. With a left edge
        // of 200 and a width of 800, x must lie strictly between 200 and 1000. The height is not
        // tested, and the other kinds are not limited this way.
        if (!(Greater(x, left) && Less(x, left + GetAt(self, VAR(view_wview), 0).Real()))) return;
        Set(self, VAR(id_sfx_arrow), CallScript(Script::scr_audio_play, self, other, {kind.launchSound}));
        Call(BUILTIN(audio_sound_gain), self, other, {Get(self, VAR(id_sfx_arrow)), 0.8, 0});
        Call(BUILTIN(audio_sound_pitch), self, other,
             {Get(self, VAR(id_sfx_arrow)), Call(BUILTIN(random_range), self, other, {kind.pitchLow, kind.pitchHigh})});
        CallScript(Script::scr_audio_distance, self, other, {Get(self, VAR(id_sfx_arrow))});
        return;
    }
    // Of the kinds that are not arrows, the second sound tells the lance from the bolt spear, and
    // with it which variables hold the handles.
    if (kind.secondSound >= 0)
    {
        PlaySound(self, other, VAR(id_sfx_lance), kind.launchSound, kind.pitchLow, kind.pitchHigh);
        PlaySound(self, other, VAR(id_sfx_throw), kind.secondSound, kind.secondPitchLow, kind.secondPitchHigh);
    }
    else
        PlaySound(self, other, VAR(id_sfx_ballista), kind.launchSound, kind.pitchLow, kind.pitchHigh);
}

static void Spawn(CInstance*& self, CInstance*& other, const ProjectileKind& kind)
{
    ProjectileFlightInit(self, other, true);
    // Fly takes its first angle from this position, so it has to be set before the flight begins.
    Set(self, VAR(x_last), Get(self, VAR(x)));
    Set(self, VAR(y_last), Get(self, VAR(y)));
    // Arrows strike with double the launcher's value: a num_attack of 5 becomes 10. The other
    // kinds pass it on unchanged.
    const double damage = GetReal(self, VAR(num_attack)) * (kind.arrow ? 2 : 1);
    CallScript(Script::scr_attack_init, self, other, {1, damage, Get(self, VAR(my_target))});
    CallScript(Script::scr_part_damage_increase_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_damage_defense_init, self, other, {0, 0, 0});
    Set(self, VAR(can_bump_wall), 0);
    LaunchSound(self, other, kind);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    // ProjectileStep reads the state again after Spawn, so the first stretch of flight falls in
    // the same step.
    Set(self, VAR(fsm_state), "IDLE [EXE]");
}

// Runs the attack script on every call and keeps no answer, so calling it twice in a step runs the
// attack twice.
static bool Hits(CInstance*& self, CInstance*& other)
{
    return CallScript(Script::scr_state_attack_exe, self, other).Truth();
}

static void Fly(CInstance*& self, CInstance*& other, const ProjectileKind& kind)
{
    // irandom(100) yields 0 to 100, so 10 of 101 rolls switch the target to the nearest
    // obj_baby_001, about one step in ten. The roll is repeated in each step of flight, and the
    // new target is kept. Arrows never switch.
    if (!kind.arrow && Call(BUILTIN(instance_exists), self, other, {Object::obj_baby_001}).Truth() &&
        !Greater(Call(BUILTIN(irandom), self, other, {100}).Real(), 9))
        Set(self, VAR(my_target),
            Call(BUILTIN(instance_nearest), self, other, {Get(self, VAR(x)), Get(self, VAR(y)), Object::obj_baby_001}));
    CallScript(Script::scr_move_exe, self, other, {"HORIZONTAL", Get(self, VAR(num_hspeed))});
    // Gravity is added before the vertical move, so the move already uses the new speed: -5 with a
    // gravity of 0.5 and a factor of 1 rises by 4.5. The horizontal speed is not changed here.
    Set(self, VAR(num_vspeed),
        GetReal(self, VAR(num_vspeed)) + GetReal(self, VAR(num_gravity)) * GetReal(self, VAR(num_gravity_mod)));
    CallScript(Script::scr_move_exe, self, other, {"VERTICAL", Get(self, VAR(num_vspeed))});
    const Value from[2] = {Get(self, VAR(x_last)), Get(self, VAR(y_last))};
    const Value at[2] = {Get(self, VAR(x)), Get(self, VAR(y))};
    // The angle follows the path. For the other facing the two points are swapped, because the
    // sprite is mirrored: a flight from x 100 to 90 would give 180 and turn it upside down, while
    // the swapped points give 0.
    if (Equal(GetReal(self, VAR(is_facing)), 1))
        Set(self, VAR(image_angle), Call(BUILTIN(point_direction), self, other, {from[0], from[1], at[0], at[1]}));
    else
        Set(self, VAR(image_angle), Call(BUILTIN(point_direction), self, other, {at[0], at[1], from[0], from[1]}));
    Set(self, VAR(x_last), at[0]);
    Set(self, VAR(y_last), at[1]);
    // Looks one vertical move ahead: at y 95 with speed 6 and the ground at 100 the projectile
    // counts as landed, so it stops before it passes the line.
    const auto grounded = [&]
    { return Greater(GetReal(self, VAR(y)) + GetReal(self, VAR(num_vspeed)), GetGlobalReal(VAR(ROOM_GROUND))); };
    if (Hits(self, other) || grounded())
    {
        // Prepares the fade but does not start it: Fade first counts these 5 steps down. The tween
        // is made here because both ways of ending need it.
        Set(self, VAR(tween_alpha_timer), 5);
        Set(self, VAR(tween_alpha),
            CallScript(Script::TweenCreate, self, other, {Get(self, VAR(id)), Script::image_alpha__, 0}));
    }
    if (Hits(self, other)) Set(self, VAR(fsm_state), "HIT TARGET [INI]");
    // Tested last, so the ground wins when both hold in one step, and the projectile then lies
    // still and does not ride on the target.
    if (grounded()) Set(self, VAR(fsm_state), "HIT GROUND [EXE]");
}

static void Stab(CInstance*& self, CInstance*& other, const ProjectileKind& kind)
{
    // Its own position serves as a fallback: if the target is gone, the With body does not run and
    // these values stay.
    Set(self, VAR(stab_x), Get(self, VAR(x)));
    Set(self, VAR(stab_y), Get(self, VAR(y)));
    With(ToIndex(GetReal(self, VAR(my_target))), self, other,
         [&]
         {
             if (!kind.arrow)
             {
                 // Inside With, self is the target and other the projectile. Lances and bolt
                 // spears carry the creature along at their own horizontal speed, while arrows
                 // leave its motion alone.
                 Set(self, VAR(num_hspeed), Get(other, VAR(num_hspeed)));
                 // Only a rising creature is slowed: -8 becomes -4, while a fall keeps its speed.
                 if (Less(GetReal(self, VAR(num_vspeed)), 0))
                     Set(self, VAR(num_vspeed), GetReal(self, VAR(num_vspeed)) * 0.5);
             }
             // Stores where the target stood at the hit, which Ride needs as the starting point
             // for measuring its movement.
             Set(other, VAR(stab_x), Get(self, VAR(x)));
             Set(other, VAR(stab_y), Get(self, VAR(y)));
         });
    Set(self, VAR(fsm_state), "HIT TARGET [EXE]");
}

// With the timer at 5, five calls count down and the sixth starts the tween.
static void Fade(CInstance*& self, CInstance*& other)
{
    const double timer = GetReal(self, VAR(tween_alpha_timer));
    if (Greater(timer, 0))
    {
        Set(self, VAR(tween_alpha_timer), timer - 1);
        return;
    }
    if (!Equal(timer, 0)) return;
    // Marks the fade as started. At 0 the next call would start it over, and the alpha would never
    // get down to its end.
    Set(self, VAR(tween_alpha_timer), -1);
    const Value tween = Get(self, VAR(tween_alpha));
    CallScript(Script::TweenPlayOnce, self, other, {tween, Script::EaseOutQuad, Get(self, VAR(image_alpha)), 0, 30});
    // The removal hangs on the end of the tween, so the instance lives until it has faded out.
    CallScript(Script::TweenOnFinishAdd, self, other,
               {tween, Get(self, VAR(id)), Script::scr_instance_destroy, Get(self, VAR(id))});
}

// Moves the projectile by as much as the target has moved since the last call. A target going from
// x 200 to 206 gives 6, so a projectile at 190 goes to 196 and 206 is kept for next time. With no
// target left nothing runs, and the projectile stays where it is.
static void Ride(CInstance*& self, CInstance*& other)
{
    // Taken before the With, where self becomes the target. The inner With uses it to return to
    // the projectile, with the target as other.
    const int32_t projectile = ToIndex(GetReal(self, VAR(id)));
    With(ToIndex(GetReal(self, VAR(my_target))), self, other,
         [&]
         {
             With(projectile, self, other,
                  [&]
                  {
                      Set(self, VAR(stab_x), GetReal(other, VAR(x)) - GetReal(self, VAR(stab_x)));
                      Set(self, VAR(stab_y), GetReal(other, VAR(y)) - GetReal(self, VAR(stab_y)));
                      Set(self, VAR(x), GetReal(self, VAR(x)) + GetReal(self, VAR(stab_x)));
                      Set(self, VAR(y), GetReal(self, VAR(y)) + GetReal(self, VAR(stab_y)));
                      Set(self, VAR(stab_x), Get(other, VAR(x)));
                      Set(self, VAR(stab_y), Get(other, VAR(y)));
                  });
         });
}

// Motion comes from Fly and Ride inside the unpaused branch, so a pause needs no saved speed as
// the missiles do. The sprite rebuild and the offscreen and particle pause scripts run in paused
// steps too.
void ProjectileStep(CInstance*& self, CInstance*& other, const ProjectileKind& kind)
{
    ProjectileRebuild(self, other, kind.sprite);
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        const Value entry = Get(self, VAR(fsm_state));
        if (StateIs(entry, "SPAWN [INI]"))
            Spawn(self, other, kind);
        else if (StateIs(entry, "HIT TARGET [INI]"))
            Stab(self, other, kind);
        // Read again so that Spawn and Stab take effect at once. A hit found in Fly waits for the
        // next step, where Stab, Fade and Ride follow one another.
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "IDLE [EXE]"))
            Fly(self, other, kind);
        else if (StateIs(state, "HIT TARGET [EXE]"))
        {
            Fade(self, other);
            Ride(self, other);
        }
        else if (StateIs(state, "HIT GROUND [EXE]"))
            Fade(self, other);
        if (StateIs(self, VAR(fsm_anim), "FIX THIS IDLE [INI]"))
            Call(BUILTIN(skeleton_animation_set), self, other, {"idle_001"});
        Set(self, VAR(fsm_anim), "NONE");
        ProjectileAuras(self, other);
        // Comes before scr_speed_mod_exe, so that script already finds the default speed at 0 in
        // the step where the animation ends.
        if (CallScript(Script::scr_is_animation_done, self, other).Truth()) Set(self, VAR(image_speed_default), 0);
        CallScript(Script::scr_speed_mod_exe, self, other);
    }
    CallScript(Script::scr_visible_offscreen, self, other);
    CallScript(Script::scr_cleanup_offscreen, self, other);
    CallScript(Script::scr_part_damage_increase_pause, self, other);
    CallScript(Script::scr_part_damage_defense_pause, self, other);
}

void DebugAttackBox(CInstance*& self, CInstance*& other)
{
    // A projectile first stepped in a pause is shown in the view before its spawn has given it an attack box.
    if (!GetGlobal(VAR(DEBUG_MODE)).Truth() || !Get(self, VAR(has_spawned)).Truth() ||
        !Get(self, VAR(draw_attack_box)).Truth())
        return;
    const Value box[4] = {Get(self, VAR(num_attack_x1)), Get(self, VAR(num_attack_y1)), Get(self, VAR(num_attack_x2)),
                          Get(self, VAR(num_attack_y2))};
    // Blend mode and alpha apply to everything drawn afterwards, so both are set back below. The
    // box is filled at a quarter of full opacity, then outlined at full.
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {0.25});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_rectangle), self, other, {box[0], box[1], box[2], box[3], 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_rectangle), self, other, {box[0], box[1], box[2], box[3], 1});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

void BurstOnImpact(CInstance*& self, CInstance*& other)
{
    // Almost still, but not 0: MissileStep takes a speed of 0 for a pause and would restore the
    // saved flying speed.
    Set(self, VAR(speed), 0.1);
    // Must be read before is_burning is cleared below. A burning missile gets 100 steps before its
    // emitters go, another none.
    Set(self, VAR(timer_part), Get(self, VAR(is_burning)).Truth() ? 100 : 0);
    Set(self, VAR(is_smoking), 0);
    Set(self, VAR(is_burning), 0);
    CallScript(Script::scr_attack_init, self, other,
               {Get(self, VAR(can_attack)), Get(self, VAR(num_attack)), Get(self, VAR(my_target))});
    Set(self, VAR(fsm_state), "HIT GROUND [EXE]");
}

// An Emitter holds the two variables, for the system and the emitter, not the handles themselves.
// The handles are read on each call, so a list of them stays right when the values change.
static bool EmitterExists(CInstance*& self, CInstance*& other, const Emitter& emitter)
{
    return Call(BUILTIN(part_emitter_exists), self, other, {Get(self, *emitter.first), Get(self, *emitter.second)})
        .Truth();
}

// Returns true while the instance lives on and false once it is destroyed, when the caller must
// leave it alone. From a timer of 100, a hundred calls count down, and the next destroys the
// emitters and, finding none left, the instance as well.
bool DieAwayAfterImpact(CInstance*& self, CInstance*& other, std::initializer_list<Emitter> emitters)
{
    if (Greater(GetReal(self, VAR(timer_part)), 0))
        Set(self, VAR(timer_part), GetReal(self, VAR(timer_part)) - 1);
    else
        for (const Emitter& emitter : emitters)
            if (EmitterExists(self, other, emitter))
                Call(BUILTIN(part_emitter_destroy), self, other,
                     {Get(self, *emitter.first), Get(self, *emitter.second)});
    // Tested during the countdown too, so an instance without emitters goes on the first call,
    // whatever its timer says.
    for (const Emitter& emitter : emitters)
        if (EmitterExists(self, other, emitter)) return true;
    Call(BUILTIN(instance_destroy), self, other);
    return false;
}

// Shrinks the particle region to the single point of the origin. Edges and sizes are stored
// separately, so both have to be set to agree: left and right are x, top and bottom y, width and
// height 0.
void FlamesAtOrigin(CInstance* self)
{
    const Value x = Get(self, VAR(x));
    const Value y = Get(self, VAR(y));
    for (const VariableSlotRecord* edge : {&VAR(part_fx_region_left), &VAR(part_fx_region_right)})
        Set(self, *edge, x);
    for (const VariableSlotRecord* edge : {&VAR(part_fx_region_top), &VAR(part_fx_region_bottom)})
        Set(self, *edge, y);
    Set(self, VAR(part_fx_region_width), 0);
    Set(self, VAR(part_fx_region_height), 0);
}
