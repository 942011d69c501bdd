// The foot soldiers' Step: they stand about and wander until angered, then charge, strike or throw, back off
// and charge again; hits knock them about, the monster eats them, and the end of the stage fades them out.
#include "game/units/Soldier.h"

#include <cmath>

using namespace Game;

// Runs knights, archers and lancers through one state machine, with a SoldierKind supplying the
// differences. Entry sets up a new "[INI]" state, PerStep works on the "[EXE]" state, and Decide
// then chooses a target and may order a charge or an attack for the next step. Knights strike at a
// certain point of their animation, while the other two wind up and let Throw make the projectile.
// Attacks end in "REARRANGE", a short retreat that leads back to idle. Switching ai_active off is
// how a state keeps Decide from interrupting it.
const SoldierKind kKnight = {SoldierType::Knight, 2, 10, Sprite::spr_knight_001_25};
const SoldierKind kArcher = {SoldierType::Archer, 3, 5, Sprite::spr_archer_25};
const SoldierKind kLancer = {SoldierType::Lancer, 9, 5, Sprite::spr_lancer_25};

static constexpr unsigned kSoldierEffects = EffectBurning | EffectDamageIncrease | EffectDefenseIncrease | EffectDamageDefense;

// Looks at the horizontal position only, and a soldier exactly on an edge counts as outside. It
// decides whether a knight's sword is heard.
static bool OnScreen(CInstance* self)
{
    const double left = GetAt(self, VAR(view_xview), 0).Real();
    const double x = GetReal(self, VAR(x));
    return Greater(x, left) && Less(x, left + GetAt(self, VAR(view_wview), 0).Real());
}

// The low bound is tested first and wins for small values even when it is above the high one.
static double Clamp(double value, double low, double high) { return value < low ? low : value > high ? high : value; }

static void Spawn(CInstance* self, CInstance* other, const SoldierKind& kind)
{
    UnitFighterComponents(self, other, 10, kind.health, 10);
    Set(self, VAR(timer_ai), 0);
    Set(self, VAR(timer_attack), 0);
    Set(self, VAR(can_attack), 1);
    Set(self, VAR(can_chase), 1);
    // Has to come before UnitFirstPlacement, whose result may switch it on again.
    Set(self, VAR(is_pissed), 0);
    UnitCountIn(self, other, kind.row, kSoldierEffects);
    // The stage's first soldier of a kind comes in angry, from just outside the view ahead of the monster.
    if (UnitFirstPlacement(self, other, kind.row)) Set(self, VAR(is_pissed), 1);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    // A soldier from a barracks sets off walking at once, while the others stand first.
    Set(self, VAR(fsm_state), UnitOn(self, VAR(is_from_barracks)) ? "WALK [INI]" : "IDLE [INI]");
}

// Serves standing and walking alike. Only a walk draws a new facing, and only standing refreshes
// the unit.
static void Idle(CInstance* self, CInstance* other, const SoldierKind& kind, bool walk)
{
    Set(self, VAR(ai_active), 1);
    // A lancer may throw without charging first. Knights and archers get can_attack in the "RUN
    // [INI]" entry.
    Set(self, VAR(can_attack), kind.type == SoldierType::Lancer ? 1 : 0);
    Set(self, VAR(can_chase), 1);
    if (walk)
        CallScript(Script::scr_face_exe, self, other, {UnitRandomFacing(self, other)});
    else
    {
        UnitRefresh(self, other);
    }
    // Gives a multiple of 100, so a draw of 3 makes 300.
    Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 1, 3) * 100);
    CallScript(Script::scr_anim_set, self, other, {walk ? "WALK" : "IDLE"});
    Set(self, VAR(fsm_state), walk ? "WALK [EXE]" : "IDLE [EXE]");
}

// One branch runs in a step, so a state set by Spawn waits for the next step. The other kinds of
// "[EXE]" state set here are picked up by PerStep straight away.
static void Entry(CInstance* self, CInstance* other, const SoldierKind& kind)
{
    const bool ranged = kind.type != SoldierType::Knight;
    if (UnitIs(self, "SPAWN [INI]"))
        Spawn(self, other, kind);
    else if (UnitIs(self, "IDLE [INI]"))
        Idle(self, other, kind, false);
    else if (UnitIs(self, "WALK [INI]"))
        Idle(self, other, kind, true);
    else if (UnitIs(self, "RUN [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        Set(self, VAR(can_attack), 1);
        // Keeps Decide from ordering the same charge again while it is running.
        Set(self, VAR(can_chase), 0);
        // Anger lasts: in this code only Spawn clears it, so after a first charge the soldier no
        // longer needs the target close by to charge again.
        Set(self, VAR(is_pissed), 1);
        Set(self, VAR(timer_ai), 0);
        if (ranged)
            Set(self, VAR(fsm_anim), "RUN [INI]");
        else
            CallScript(Script::scr_anim_set, self, other, {"RUN"});
        Set(self, VAR(fsm_state), "RUN [EXE]");
    }
    else if (UnitIs(self, "ATTACK [INI]"))
    {
        // The target is read only here: the spawn entry is what sets it.
        const Value target = Get(self, VAR(my_target));
        // Holds the target for the whole attack, since Decide would otherwise set it anew in each
        // step. It also leaves timer_attack to the wind-up alone.
        Set(self, VAR(ai_active), 0);
        Set(self, VAR(is_pissed), 1);
        // Facing is handled differently by kind: a target facing 1 gives the knight -1, while the
        // others turn towards the target's position.
        if (!ranged)
        {
            // The knight meets the target's front.
            if (UnitExists(self, other, target))
                CallScript(Script::scr_face_exe, self, other, {-GetOn(target, VAR(is_facing)).Real()});
            // Re-arms the strike: Attack stops trying once this is set, so a swing lands at most
            // once.
            Set(self, VAR(has_played_sfx), 0);
            // A swing starts unlanded, also after one that landed and was cut short before its end re-armed it.
            Set(self, VAR(is_hitting), 0);
        }
        else
        {
            if (UnitExists(self, other, target)) UnitFaceTowards(self, other, target, true);
            // The length of the wind-up that UnitWindUpStep counts down before the throw.
            Set(self, VAR(timer_attack), kind.type == SoldierType::Archer ? 50 : 48);
        }
        Set(self, VAR(fsm_anim), "ATTACK [INI]");
        Set(self, VAR(fsm_state), "ATTACK [EXE]");
    }
    else if (UnitIs(self, "REARRANGE [INI]"))
    {
        if (!ranged)
        {
            CallScript(Script::scr_face_exe, self, other, {UnitRandomFacing(self, other)});
            // The product lies between 12 and 25 steps; draws of 3 and 5 give 15.
            Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 3, 5) * UnitRandomWhole(self, other, 4, 5));
        }
        else
        {
            // The retreat must not be cut short by Decide. For the knight this is switched off
            // before the state is ordered, in the attack entry or in BeingHit.
            Set(self, VAR(ai_active), 0);
            // Turns the soldier round, so that it moves away from where it was looking.
            CallScript(Script::scr_face_exe, self, other, {-GetReal(self, VAR(is_facing))});
            // The archer retreats for 9 to 20 steps. The lancer's timer is 0, so PerStep orders
            // idle in this same step and it does not move away.
            if (kind.type == SoldierType::Archer)
                Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 3, 4) * UnitRandomWhole(self, other, 3, 5));
            else
                Set(self, VAR(timer_ai), 0);
        }
        Set(self, VAR(fsm_anim), "RUN [INI]");
        Set(self, VAR(fsm_state), "REARRANGE [EXE]");
    }
    else if (UnitIs(self, "EAT [INI]"))
        UnitEatenEntry(self, other);
    else if (UnitIs(self, "BEING HIT [INI]"))
        UnitBeingHitEntry(self, other);
    else if (UnitIs(self, "DIE [INI]"))
        UnitFadeOutEntry(self, other);
}

// Runs at the target, turning to it in each step, and makes archers and lancers break off when
// they get too close.
static void Run(CInstance* self, CInstance* other, const SoldierKind& kind)
{
    const Value target = Get(self, VAR(my_target));
    if (UnitExists(self, other, target))
    {
        UnitFaceTowards(self, other, target);
        if (kind.type != SoldierType::Knight)
        {
            const double tiny = GetGlobalReal(VAR(RULER_TINY));
            // The archer comes five times closer than the lancer before it breaks off. With
            // RULER_TINY at 100 these are 20 and 100 units.
            const double close = kind.type == SoldierType::Archer ? 0.2 * tiny : tiny;
            if (Less(std::fabs(GetReal(self, VAR(x)) - GetOn(target, VAR(x)).Real()), close))
            {
                // The move below still happens in this step and follows the facing drawn here.
                CallScript(Script::scr_face_exe, self, other, {UnitRandomFacing(self, other)});
                Set(self, VAR(fsm_state), "REARRANGE [INI]");
                // Without this, Decide could replace the retreat with an attack later in this
                // step. The lancer stays open to that, so it may throw instead of backing off.
                if (kind.type == SoldierType::Archer) Set(self, VAR(ai_active), 0);
            }
        }
        CallScript(Script::scr_move_exe, self, other,
                   {"HORIZONTAL", GetReal(self, VAR(move_speed_x)) * 6 * GetReal(self, VAR(is_facing))});
    }
    // Runs also when there is no target to charge.
    UnitChargeSpacing(self, other);
}

// Small random changes of volume and pitch keep repeated swings from sounding the same.
static void PlaySword(CInstance* self, CInstance* other, int32_t sound)
{
    const Value v = CallScript(Script::scr_audio_play, self, other, {sound, 21, 0, UnitRandomRange(self, other, 0.5, 0.6)});
    Set(self, VAR(sfx_id_sword_swing), v);
    Call(BUILTIN(audio_sound_pitch), self, other, {v, UnitRandomRange(self, other, 0.9, 1.1)});
}

// Makes the projectile and gives it its flight. Inside With self is the projectile, so the target
// is read from the thrower beforehand.
static void Throw(CInstance*& self, CInstance*& other, const SoldierKind& kind)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const bool lance = kind.type == SoldierType::Lancer;
    const Value projectile =
        Call(BUILTIN(instance_create), self, other,
             {GetReal(self, VAR(x)), GetReal(self, VAR(y)) - (lance ? 0.6 : 0.5) * tiny,
              lance ? Object::obj_lance_001 : Object::obj_arrow_001});
    Set(self, VAR(my_projectile), projectile);
    // No projectile could be made (the error is reported): -1 would stand for the thrower itself.
    if (ToIndex(projectile.Real()) < 0) return;
    const Value target = Get(self, VAR(my_target));
    With(ToIndex(projectile.Real()), self, other,
         [&]
         {
             Set(self, VAR(my_target), target);
             // Stands in for the measured distance when the target no longer exists.
             Set(self, VAR(my_projectile_distance), GetGlobal(VAR(RULER_SMALL)));
             Set(self, VAR(num_hspeed), 0);
             Set(self, VAR(num_vspeed), 0);
             Set(self, VAR(num_gravity), 0);
             Set(self, VAR(num_attack), 5);
             const bool aimed = UnitExists(self, other, target);
             if (aimed)
             {
                 const double facing = Greater(GetReal(self, VAR(x)), GetOn(target, VAR(x)).Real()) ? -1 : 1;
                 Set(self, VAR(is_facing), facing);
                 Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) * facing);
                 const double spread = std::trunc(0.1 * tiny);
                 Set(self, VAR(my_projectile_offset_x), UnitRandomWhole(self, other, -spread, spread));
                 Set(self, VAR(my_projectile_offset_y), UnitRandomWhole(self, other, -spread, spread));
                 const double ax = GetOn(target, VAR(x)).Real() + GetReal(self, VAR(my_projectile_offset_x));
                 const double ay = GetOn(target, VAR(y)).Real() + GetReal(self, VAR(my_projectile_offset_y));
                 // Scaled down so that the powers below stay near their limits: 400 units become
                 // 2.
                 Set(self, VAR(my_projectile_distance),
                     Call(BUILTIN(distance_to_point), self, other, {ax, ay}).Real() * 0.005);
                 // Measured from the aim point back to the projectile, which is the reverse of the
                 // direction of flight.
                 Set(self, VAR(image_angle), Call(BUILTIN(point_direction), self, other,
                                                  {ax, ay, GetReal(self, VAR(x)), GetReal(self, VAR(y))}));
             }
             const double d = GetReal(self, VAR(my_projectile_distance));
             // The limits are narrow, so distance changes the speed little. With RULER_TINY at 100
             // they are 10 and 11: 400 units give a cube of 8, raised to 10, 440 give about 10.65,
             // and 500 give 11.
             Set(self, VAR(num_hspeed), Clamp(d * d * d, 0.1 * tiny, 0.11 * tiny) * GetReal(self, VAR(is_facing)));
             // Negative is upwards. The square passes the lower limit later than the cube does: at
             // 500 units it is 6.25 and is still raised to 10.
             Set(self, VAR(num_vspeed), -Clamp(d * d, 0.1 * tiny, 0.11 * tiny));
             if (aimed)
             {
                 // A target high above the ground is thrown at more steeply.
                 double height = 0;
                 // Inside, self is the target, and the point measured to lies straight below or
                 // above it on ROOM_GROUND.
                 With(ToIndex(target.Real()), self, other,
                      [&]
                      {
                          height = Call(BUILTIN(distance_to_point), self, other,
                                        {GetReal(self, VAR(x)), GetGlobalReal(VAR(ROOM_GROUND))})
                                       .Real();
                      });
                 // With RULER_TINY at 100 the factor lies between 1 and 5, so a height of 250
                 // turns -10 into -25.
                 Set(self, VAR(num_vspeed), GetReal(self, VAR(num_vspeed)) * Clamp(height * 0.01, 1, 0.05 * tiny));
             }
             Set(self, VAR(num_gravity), 0.005 * tiny);
             if (lance)
             {
                 // These factors come after the limits, so a lance may exceed them: 10 across
                 // becomes 20, and -25 becomes -27.5.
                 Set(self, VAR(num_hspeed), GetReal(self, VAR(num_hspeed)) * 2);
                 Set(self, VAR(num_vspeed), GetReal(self, VAR(num_vspeed)) * 1.1);
             }
         });
}

// The knight's part returns early; what follows it is the wind-up and throw of the archer and the
// lancer.
static void Attack(CInstance*& self, CInstance*& other, const SoldierKind& kind)
{
    if (kind.type == SoldierType::Knight)
    {
        const double frame = GetReal(self, VAR(image_index));
        // The swing is heard at frame 60, before it is known whether the blow lands.
        if (Equal(frame, 60) && OnScreen(self)) PlaySword(self, other, Sound::sfx_sword_swing_001);
        // From frame 160 on the strike is tried in each step until it succeeds once. The flag is
        // tested before the script, so a swing that has landed does not strike again.
        if (!Less(frame, 160) && !UnitOn(self, VAR(has_played_sfx)) &&
            CallScript(Script::scr_state_attack_exe, self, other).Truth())
        {
            // Set whether or not the sound is heard, because it also ends the strike.
            Set(self, VAR(has_played_sfx), 1);
            if (OnScreen(self)) PlaySword(self, other, Sound::sfx_sword_001);
        }
        if (CallScript(Script::scr_is_animation_done, self, other).Truth())
        {
            // Hands back the current values, so the attack is renewed without changing its
            // strength or target.
            CallScript(Script::scr_attack_init, self, other,
                       {Get(self, VAR(can_attack)), Get(self, VAR(num_attack)), Get(self, VAR(my_target))});
            Set(self, VAR(is_hitting), 0);
            Set(self, VAR(fsm_state), "REARRANGE [INI]");
        }
        return;
    }
    const UnitWindUp windUp = UnitWindUpStep(self);
    if (windUp == UnitWindUp::Counting) return;
    // After the release the code goes on to the animation checks, and in later steps the wind-up
    // reports neither counting nor release.
    if (windUp == UnitWindUp::Release) Throw(self, other, kind);
    const bool lancer = kind.type == SoldierType::Lancer;
    // UnitAnimations is given "ATTACK [EXE]" for the lancer alone, so only the lancer can wait for
    // that name here.
    if (lancer && !StateIs(self, VAR(fsm_anim), "ATTACK [EXE]")) return;
    if (!CallScript(Script::scr_is_animation_done, self, other).Truth()) return;
    // The pause before the next throw, counted down by Decide: 0 to 50 in tens for the lancer, 0
    // to 30 for the archer.
    Set(self, VAR(timer_attack),
        lancer ? UnitRandomWhole(self, other, 0, 5) * 10 : UnitRandomWhole(self, other, 0, 30));
    Set(self, VAR(fsm_anim), lancer ? "RUN [INI]" : "IDLE [INI]");
    Set(self, VAR(fsm_state), "REARRANGE [INI]");
}

static void BeingHit(CInstance* self, CInstance* other, const SoldierKind& kind)
{
    if (!UnitBeingHitRecovered(self, other)) return;
    // Recovery can also end in death, and that state must not be overwritten below.
    if (UnitIs(self, "DIE [INI]")) return;
    // About three knights in four answer a hit with a new charge. The rest retreat first, as
    // archers and lancers do.
    if (kind.type == SoldierType::Knight && UnitRandom(self, other, 100) <= 74)
    {
        Set(self, VAR(fsm_state), "RUN [INI]");
        return;
    }
    if (kind.type == SoldierType::Knight)
    {
        // The knight's retreat entry does not switch this off, so it is done here, before Decide
        // runs in the same step.
        Set(self, VAR(ai_active), 0);
        Set(self, VAR(fsm_anim), "RUN [INI]");
    }
    Set(self, VAR(fsm_state), "REARRANGE [INI]");
}

static void PerStep(CInstance*& self, CInstance*& other, const SoldierKind& kind)
{
    if (UnitIs(self, "IDLE [EXE]"))
        UnitIdleCountdown(self);
    else if (UnitIs(self, "WALK [EXE]"))
        CallScript(Script::scr_state_walk_exe, self, other);
    else if (UnitIs(self, "RUN [EXE]"))
        Run(self, other, kind);
    else if (UnitIs(self, "ATTACK [EXE]"))
        Attack(self, other, kind);
    else if (UnitIs(self, "REARRANGE [EXE]"))
    {
        const double timer = GetReal(self, VAR(timer_ai));
        if (timer > 0)
        {
            Set(self, VAR(timer_ai), timer - 1);
            // The timer runs out even with no target, but the soldier then stands still. The
            // knight retreats at 10 times its walking speed, the others at 6.
            if (UnitExists(self, other, Get(self, VAR(my_target))))
                CallScript(Script::scr_move_exe, self, other,
                           {"HORIZONTAL", GetReal(self, VAR(move_speed_x)) *
                                              (kind.type == SoldierType::Knight ? 10 : 6) * GetReal(self, VAR(is_facing))});
        }
        else
            Set(self, VAR(fsm_state), "IDLE [INI]");
    }
    else if (UnitIs(self, "BEING HIT [EXE]"))
        BeingHit(self, other, kind);
    else if (UnitIs(self, "DIE [EXE]"))
    {
        // The count drops in the step in which the script reports that the death is over.
        if (CallScript(Script::scr_state_die_exe, self, other).Truth()) UnitCount(kind.row, -1);
    }
}

// Tests the current my_target, so Decide has to choose the target before calling it.
static bool SoldierNear(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    return CallScript(Script::scr_is_near, self, other, {Get(self, VAR(my_target)), x1, y1, x2, y2}).Truth();
}

// Chooses the target, then a charge, then an attack. The attack comes last, so it replaces a
// charge ordered in the same step.
static void Decide(CInstance* self, CInstance* other, const SoldierKind& kind)
{
    const bool knight = kind.type == SoldierType::Knight;
    // The knight goes on with a target of -4 and has it set anew below, while archers and lancers
    // stop here for good once it is -4.
    if (knight ? !UnitOn(self, VAR(ai_active))
               : ToIndex(GetReal(self, VAR(ai_active))) <= 0 || Equal(GetReal(self, VAR(my_target)), -4))
        return;
    const Value player = GetGlobal(VAR(ID_PLAYER));
    Set(self, VAR(my_target), player);
    if (!knight)
    {
        // Lancers look for babies far more often than archers: about 74 steps in 100 against 4.
        const double babyChance = kind.type == SoldierType::Archer ? 4 : 74;
        if (UnitRandom(self, other, 100) <= babyChance && UnitExists(self, other, Object::obj_baby_001))
            Set(self, VAR(my_target), UnitNearestInView(self, other, Object::obj_baby_001, player));
    }
    // Comes after the baby, so its result replaces that choice. Knights look for eggs in each step
    // that gets here, the others in about 74 of 100.
    if ((knight || UnitRandom(self, other, 100) <= 74) && UnitExists(self, other, Object::obj_egg_001))
        Set(self, VAR(my_target), UnitNearestInView(self, other, Object::obj_egg_001, player));
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE)).Truth()) Set(self, VAR(my_target), -4);

    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    // About one step in four gets through the draw. An angry soldier then charges from any
    // distance, while a calm one needs the target within one RULER_SMALL on each side.
    if (UnitOn(self, VAR(can_chase)) && UnitRandom(self, other, 100) <= 24 &&
        (ToIndex(GetReal(self, VAR(is_pissed))) > 0 || SoldierNear(self, other, x - small, y - small, x + small, y + small)))
        Set(self, VAR(fsm_state), "RUN [INI]");

    if (!UnitOn(self, VAR(can_attack))) return;
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    if (knight)
    {
        // With RULER_TINY at 100 the target must be within 15 units in both directions.
        if (UnitRandom(self, other, 100) <= 24 && SoldierNear(self, other, x - 0.15 * tiny, y - 0.15 * tiny, x + 0.15 * tiny, y + 0.15 * tiny))
            Set(self, VAR(fsm_state), "ATTACK [INI]");
        return;
    }
    const double timer = GetReal(self, VAR(timer_attack));
    // The pause between throws passes only here, so it stands still while ai_active or can_attack
    // is off.
    if (timer > 0)
    {
        Set(self, VAR(timer_attack), timer - 1);
        return;
    }
    // Lets about half the steps through, so soldiers whose timers end together do not all throw at
    // once.
    if (UnitRandom(self, other, 100) > 49) return;
    const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
    double left = 1.2 * medium, right = 1.2 * medium;
    if (kind.type == SoldierType::Archer)
    {
        // The archer's reach is drawn apart for each side and step. With RULER_MEDIUM at 300 it
        // lies between 300 and 330, against a fixed 360 for the lancer.
        left = UnitRandomRange(self, other, medium, 1.1 * medium);
        right = UnitRandomRange(self, other, medium, 1.1 * medium);
    }
    if (SoldierNear(self, other, x - left, GetGlobalReal(VAR(ROOM_TOP)), x + right, y + small))
        Set(self, VAR(fsm_state), "ATTACK [INI]");
}

// Spawn reads is_from_barracks in the first unpaused Step, so whatever creates a soldier can still
// set it to 1 after this event and before that step.
void SoldierCreate(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(is_from_barracks), 0);
}

// Uses the same set of effects as Spawn, so that what was set up there is what is deleted.
void SoldierDestroy(CInstance*& self, CInstance*& other) { UnitDeleteEffects(self, other, kSoldierEffects); }

void SoldierStep(CInstance*& self, CInstance*& other, const SoldierKind& kind)
{
    UnitSkeleton(self, other,
                 {Sprite::spr_knight_001_100, Sprite::spr_knight_001_50, kind.sprite25, Sprite::spr_knight_001_15});
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        // Culling comes first and decisions last. The animations are set in between, after Entry
        // and PerStep may have named a new one and before Decide can change the state.
        UnitCull(self, other, kind.row);
        Entry(self, other, kind);
        PerStep(self, other, kind);
        UnitAnimations(self, other,
                       {{"IDLE [INI]", "idle_001"},
                        {"WALK [INI]", "walk_001"},
                        {"RUN [INI]", kind.type == SoldierType::Lancer ? "walk_001" : "run_001"},
                        {"ATTACK [INI]", "attack_001"},
                        {"BEING HIT [INI]", "idle_001"},
                        {"DIE [INI]", "idle_001"}},
                       kind.type == SoldierType::Lancer ? "ATTACK [EXE]" : nullptr);
        Decide(self, other, kind);
        UnitBodyEffects(self, other);
        UnitMotion(self, other);
    }
    // Outside the pause test, so this part runs while the game is paused too.
    UnitOffscreenTail(self, other, kSoldierEffects, true);
}

void SoldierDraw(CInstance*& self, CInstance*& other, const SoldierKind& kind)
{
    Call(BUILTIN(event_inherited), self, other);
    const double debug = GetGlobalReal(VAR(DEBUG_MODE));
    if (kind.type == SoldierType::Knight)
    {
        // The knight shows its health as a number in debug mode only, and not before Spawn has
        // run.
        if (ToIndex(debug) > 0 && ToIndex(GetReal(self, VAR(has_spawned))) > 0)
        {
            UnitMoveMarker(self, other);
            Call(BUILTIN(draw_text), self, other,
                 {GetReal(self, VAR(x)), GetReal(self, VAR(y)) + 0.25 * GetGlobalReal(VAR(RULER_TINY)),
                  Get(self, VAR(num_health))});
        }
    }
    else
    {
        UnitHoverLabel(self, other);
        if (debug > 0.5) UnitMoveMarker(self, other);
    }
    // Drawn for all three kinds, after their own labels and markers.
    UnitAttackBox(self, other);
}
