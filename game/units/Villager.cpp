// The villager's states, voices and step frame, and the royals' differences from them: no fear of their own
// after the first, no count in the spawn table, a camera hand-over at arrival and a run towards the archers.
#include "game/units/Villager.h"

#include "game/drawing/LanguageText.h"

#include <cmath>

using namespace Game;

// Colours are red + 256 green + 65536 blue.
const VillagerKind kPeasant = {false, Sprite::spr_peasant_001_25, 0, 0, false, false, 0, 0, -1};
// Red 255 and blue 140 with no green make a pink label. A factor of 0, here and in the two tables
// below, means the royal leaves that gameplay global alone, because ApplyFactors and RoyalDestroy
// both test for more than 0.
const VillagerKind kPrincess = {true,
                                Sprite::spr_princess_25,
                                2,
                                0,
                                false,
                                false,
                                TextId::label_princess,
                                255 + 140 * 65536.0,
                                Sprite::spr_pointer_princess_001};
const VillagerKind kKing = {true,
                            Sprite::spr_king_25,
                            2,
                            0.5,
                            true,
                            true,
                            TextId::label_king,
                            160 * 256 + 255 * 65536.0,
                            Sprite::spr_pointer_king_001};
// 65280 is 255 * 256, so the label is full green with no red or blue.
const VillagerKind kQueen = {true,  Sprite::spr_queen_25,         0, 0.5, true, false, TextId::label_queen,
                             65280, Sprite::spr_pointer_queen_001};

// The spawn-table row of the common villagers. Spawn adds 1 to it and the end of dying takes 1
// away; both skip royals, so a new path in or out must keep the two in balance.
static constexpr int32_t kRow = 1;

// The voice selects the cool-down, the pool of sounds, the gain and pitch ranges and the variable
// that keeps the playing sound.
enum class VillagerVoice
{
    Scared,
    Eaten,
    Dying,
    Stab
};

// A voice of the villager: a cool-down shared by every villager keeps a crowd from screaming at once, and a
// scream still playing is never doubled.
static void PlayVoice(CInstance* self, CInstance* other, VillagerVoice voice)
{
    double gainLow = 0.75, gainHigh = 1, pitchLow = 0.95, pitchHigh = 1.05;
    // A stab skips this block, so it has no cool-down and sounds on each killing blow.
    if (voice == VillagerVoice::Scared || voice == VillagerVoice::Eaten || voice == VillagerVoice::Dying)
    {
        const bool gasp = voice == VillagerVoice::Scared;
        // Eaten and dying share one timer, so a villager being swallowed also keeps the dying ones
        // quiet for a while.
        const VariableSlotRecord& timer = gasp ? VAR(TIMER_SCREAM) : VAR(TIMER_SCREAM_DIE);
        if (GetGlobal(timer).Truth()) return;
        const double most = GetGlobalReal(gasp ? VAR(TIMER_SCREAM_MAX) : VAR(TIMER_SCREAM_DIE_MAX));
        // The next wait varies: a maximum of 100 gives between 80 and 150. It is set before the
        // check below, so a villager whose own scream stops it here has still restarted the wait
        // for the others.
        SetGlobal(timer, Call(BUILTIN(round), self, other, {most * UnitRandomRange(self, other, 0.8, 1.5)}));
        if (!gasp && Call(BUILTIN(sound_exists), self, other, {Get(self, VAR(id_eaten))}).Truth()) return;
        // Only the lower bound drops, so a death scream falls anywhere from 0.75 to 1.05 and is
        // often deeper than one from the jaws.
        if (voice == VillagerVoice::Dying) pitchLow = 0.75;
    }
    else
    {
        gainLow = 0.2, gainHigh = 0.4, pitchLow = 1, pitchHigh = 1.25;
    }
    Value sound;
    if (voice == VillagerVoice::Scared)
        sound = Call(BUILTIN(choose), self, other, {Sound::sfx_gasp, Sound::sfx_gasp2});
    else if (voice == VillagerVoice::Stab)
        sound = Call(BUILTIN(choose), self, other, {Sound::sfx_stab_001, Sound::sfx_stab_002, Sound::sfx_stab_003});
    else
        sound = Call(BUILTIN(choose), self, other,
                     {Sound::sfx_scream, Sound::sfx_scream2, Sound::sfx_scream3, Sound::sfx_scream4, Sound::sfx_scream5});
    const Value v = CallScript(Script::scr_audio_play, self, other, {sound});
    // Eaten and dying both store into id_eaten, the variable the check above reads; a gasp or a
    // stab goes elsewhere and does not hold back a scream.
    Set(self, voice == VillagerVoice::Scared ? VAR(id_scared) : voice == VillagerVoice::Stab ? VAR(id_sfx_gib) : VAR(id_eaten), v);
    const double gain = Call(BUILTIN(audio_sound_get_gain), self, other, {v}).Real();
    // The drawn factor scales the gain the sound already has instead of replacing it: a stab at
    // gain 0.5 ends between 0.1 and 0.2. The last 0 applies it at once, with no fade.
    Call(BUILTIN(audio_sound_gain), self, other, {v, gain * UnitRandomRange(self, other, gainLow, gainHigh), 0});
    Call(BUILTIN(audio_sound_pitch), self, other, {v, UnitRandomRange(self, other, pitchLow, pitchHigh)});
}

// Sets up the components first and the states last, since later lines read what the init scripts
// have stored, such as the bounds of the pace. Entry runs one branch a step, so the state chosen
// here is entered on the next step.
static void Spawn(CInstance* self, CInstance* other, const VillagerKind& kind)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 10});
    if (kind.royal)
        CallScript(Script::scr_move_init, self, other, {1, tiny * 0.01, 0, 0, 0, 0});
    else
    {
        // The bounds have to be stored before the pace is drawn from them. A tiny ruler of 100
        // gives a pace between 1 and 2.
        CallScript(Script::scr_move_init, self, other, {1, tiny * 0.01, tiny * 0.02, 0, 0, 0});
        Set(self, VAR(move_speed_x),
            UnitRandomRange(self, other, GetReal(self, VAR(move_speed_x_min)), GetReal(self, VAR(move_speed_x_max))));
    }
    CallScript(Script::scr_face_init, self, other, {1, UnitRandomFacing(self, other)});
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_MEDIUM)), 0});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    if (kind.royal)
        CallScript(Script::scr_health_init, self, other, {1, 100, 100});
    else
        CallScript(Script::scr_health_init, self, other, {1, 1, 1});
    CallScript(Script::scr_reward_init, self, other, {1, 1, 1, 50});
    CallScript(Script::scr_weakness_init, self, other, {1, 1, 1});
    CallScript(Script::scr_combo_init, self, other, {1});
    CallScript(Script::scr_attack_init, self, other, {1, 1, GetGlobal(VAR(ID_PLAYER))});
    CallScript(Script::scr_ai_init, self, other, {1});
    Set(self, VAR(timer_ai), 0);
    Set(self, VAR(has_bumped_wall), 0);
    Set(self, VAR(can_flee), 1);
    Set(self, VAR(is_fleeing), 0);
    UnitInitEffects(self, other, EffectBurning);
    if (!kind.royal) UnitCount(kRow, 1);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_state), "IDLE [INI]");
    // A protection count given before start-up replaces the idle start: the villager begins
    // frightened, out of reach and without decisions, until SpawnProtection sends it running.
    if (GetReal(self, VAR(timer_invincible)) > 0)
    {
        Set(self, VAR(ai_active), 0);
        Set(self, VAR(is_invincible), 1);
        Set(self, VAR(fsm_state), "SCARED [INI]");
    }
    if (!kind.royal) return;
    // The camera shows the royal while it arrives; it cannot be hurt meanwhile.
    Set(self, VAR(timer_camera_focus), 100);
    // Read before the With, because inside it self is the camera target and no longer the royal.
    const Value me = Get(self, VAR(id));
    With(Object::obj_camera_target_001, self, other,
         [&]
         {
             Set(self, VAR(my_target), me);
             Set(self, VAR(fsm_state), "MOVE TO TARGET [INI]");
         });
    Set(self, VAR(is_invincible), 1);
}

// Handles the states ending in [INI], at most one a step. PerStep follows in the same step, so a
// state moved on to [EXE] here already acts in it, while an [INI] set by PerStep waits for the
// next step.
static void Entry(CInstance*& self, CInstance*& other, const VillagerKind& kind)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    if (UnitIs(self, "SPAWN [INI]"))
        Spawn(self, other, kind);
    else if (UnitIs(self, "IDLE [INI]"))
    {
        // Coming to rest gives a royal its fear back, so the monster can scare it again. A common
        // villager's can_flee is left as it was.
        if (kind.royal)
        {
            Set(self, VAR(ai_active), 1);
            Set(self, VAR(can_flee), 1);
            Set(self, VAR(is_fleeing), 0);
        }
        Set(self, VAR(ai_active), 1);
        // Setting the components up again with the unit's own values clears the hit flags,
        // is_invincible among them. CameraHandOver relies on running later in the step to put that
        // flag back for a king or queen.
        CallScript(Script::scr_weakness_init, self, other,
                   {Get(self, VAR(can_be_eaten)), Get(self, VAR(can_take_physical)), Get(self, VAR(can_take_fire))});
        CallScript(Script::scr_move_init, self, other,
                   {Get(self, VAR(can_move_x)), Get(self, VAR(move_speed_x_min)), Get(self, VAR(move_speed_x_max)),
                    Get(self, VAR(can_move_y)), Get(self, VAR(move_speed_y_min)), Get(self, VAR(move_speed_y_max))});
        // A draw of 2 makes 200, which PerStep counts down by 1 a step before it starts the walk.
        Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 1, 3) * 100);
        CallScript(Script::scr_anim_set, self, other, {"IDLE"});
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }
    else if (UnitIs(self, "WALK [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        CallScript(Script::scr_face_exe, self, other, {UnitRandomFacing(self, other)});
        Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 1, 3) * 100);
        CallScript(Script::scr_anim_set, self, other, {"WALK"});
        Set(self, VAR(fsm_state), "WALK [EXE]");
    }
    else if (UnitIs(self, "SCARED [INI]"))
    {
        // With can_flee off, ScareCheck cannot start the fright over on each step the monster
        // stays near.
        Set(self, VAR(can_flee), 0);
        if (!kind.royal) PlayVoice(self, other, VillagerVoice::Scared);
        Set(self, VAR(fsm_anim), "SCARED [INI]");
        Set(self, VAR(fsm_state), "SCARED [EXE]");
    }
    else if (UnitIs(self, "RUN [INI]"))
    {
        Set(self, VAR(can_flee), 0);
        // While this is set, Run steers by the monster or the archers; meeting a wall clears it.
        Set(self, VAR(is_fleeing), 1);
        // The run turns about at a wall it meets itself, not at one a walk or a throw met before.
        Set(self, VAR(has_bumped_wall), 0);
        Set(self, VAR(fsm_anim), "RUN [INI]");
        Set(self, VAR(fsm_state), "RUN [EXE]");
    }
    else if (UnitIs(self, "BUILD [INI]"))
    {
        // PerStep has no branch for BUILD [EXE], and without ai_active ScareCheck passes the
        // builder by, so neither of them takes it off its work.
        Set(self, VAR(is_invincible), 1);
        Set(self, VAR(ai_active), 0);
        Set(self, VAR(is_burning), 0);
        Set(self, VAR(fsm_anim), "BUILD [INI]");
        Set(self, VAR(fsm_state), "BUILD [EXE]");
    }
    else if (UnitIs(self, "EAT [INI]"))
    {
        if (!kind.royal) PlayVoice(self, other, VillagerVoice::Eaten);
        CallScript(Script::scr_state_eat_ini, self, other);
    }
    else if (UnitIs(self, "BEING HIT [INI]"))
    {
        // No decisions in flight, or ScareCheck would overwrite the hit with a fright. The idle
        // and walk entries switch them on again.
        Set(self, VAR(ai_active), 0);
        CallScript(Script::scr_state_being_hit_ini, self, other);
        const Value player = GetGlobal(VAR(ID_PLAYER));
        const bool monster = UnitExists(self, other, player);
        if (!kind.royal)
        {
            // The rage wave marks its blow; the villager then flies away from the monster.
            if (Equal(GetReal(self, VAR(num_hspeed)), -9999))
            {
                // A villager at x 200 with the monster at 500 is thrown left, at -0.15 of a tiny
                // ruler. Without a monster it goes right.
                const bool left = monster && Less(GetReal(self, VAR(x)), GetOn(player, VAR(x)).Real());
                Set(self, VAR(num_hspeed), tiny * 0.15 * (left ? -1 : 1));
            }
            // Heard when the blow has used up the health; a blow it survives makes no stab sound.
            if (!Greater(GetReal(self, VAR(num_health)), 0)) PlayVoice(self, other, VillagerVoice::Stab);
        }
        if (monster)
        {
            const double turn = UnitRandomWhole(self, other, 1, 6);
            // A draw of 4 gives -4, or -20 while the monster rampages. BeingHit subtracts this
            // from the angle each step, so a negative value raises the angle.
            Set(self, VAR(image_angle_mod), GetOn(player, VAR(is_rampaging)).Truth() ? turn * -5 : -turn);
        }
    }
    else if (UnitIs(self, "DIE [INI]"))
    {
        if (!kind.royal) PlayVoice(self, other, VillagerVoice::Dying);
        Set(self, VAR(ai_active), 0);
        CallScript(Script::scr_state_die_ini, self, other, {1});
        // Nothing reaches it while it fades: a blow or a bite does not start its death over.
        Set(self, VAR(is_invincible), 1);
        if (kind.king)
        {
            // The stage holds its progress while the king's death plays out.
            With(Object::obj_main_engine, self, other,
                 [&]
                 {
                     Set(self, VAR(timer_gameplay_pause), 1);
                     // Nested in the engine's With, so the player's flag is set only when an
                     // engine instance exists.
                     With(Object::obj_player, self, other, [&] { Set(self, VAR(first_rampage_end), 1); });
                 });
        }
        Set(self, VAR(fsm_anim), "DIE [INI]");
    }
}

// Steers a fleeing royal to the nearest archer and brings it to rest on reaching him. Run calls
// this after its own turn away from the monster, so the direction chosen here wins.
static void RoyalRun(CInstance*& self, CInstance*& other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    // Without an archer the nearest instance would be none and its x could not be read; the royal
    // then keeps the direction it has.
    if (!UnitExists(self, other, Object::obj_archer_001)) return;
    const Value archer = Call(BUILTIN(instance_nearest), self, other,
                              {GetReal(self, VAR(x)), GetReal(self, VAR(y)), Object::obj_archer_001});
    // After a wall is_fleeing is off, so the royal runs on the way it turned instead of being
    // steered back at the wall by an archer beyond it.
    if (!UnitOn(self, VAR(is_fleeing))) return;
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    // The reach to each side is drawn anew every step, from nothing to a tiny ruler, so royals
    // stop at differing distances from the archer.
    const double left = x - UnitRandomRange(self, other, 0, tiny);
    const double right = x + UnitRandomRange(self, other, 0, tiny);
    const Value found = CallScript(Script::scr_is_near, self, other, {Object::obj_archer_001, left, y, right, y});
    // Only the nearest archer ends the run. The idle entry on the next step then clears
    // is_fleeing.
    if (found.IsNumber() && Equal(found.Real(), archer.Real()))
        Set(self, VAR(fsm_state), "IDLE [INI]");
    else
        CallScript(Script::scr_face_exe, self, other, {Greater(x, GetOn(archer, VAR(x)).Real()) ? -1 : 1});
}

static void Run(CInstance*& self, CInstance*& other, const VillagerKind& kind)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    // Starting from a random frame keeps a crowd from running in step.
    if (!kind.royal && Equal(GetReal(self, VAR(image_index)), 0))
        Set(self, VAR(image_index), UnitRandomWhole(self, other, 1, 50));
    const Value player = GetGlobal(VAR(ID_PLAYER));
    // About half the steps turn the villager away from the monster, so it reacts a little unevenly
    // when the monster passes it. The chance is drawn last, and only for a fleeing unit with a
    // monster present.
    if (UnitExists(self, other, player) && UnitOn(self, VAR(is_fleeing)) && UnitRandom(self, other, 100) <= 49)
        CallScript(Script::scr_face_exe, self, other,
                   {Greater(GetReal(self, VAR(x)), GetOn(player, VAR(x)).Real()) ? 1 : -1});
    if (kind.royal) RoyalRun(self, other);
    // Running is three times the walking pace: a pace of 0.5 facing left moves by -1.5.
    CallScript(Script::scr_move_exe, self, other,
               {"HORIZONTAL", GetReal(self, VAR(move_speed_x)) * 3 * GetReal(self, VAR(is_facing))});
    if (kind.royal)
    {
        // Near an end of the room a royal heading for it turns about; once turned it runs back out, where a
        // turn on every step that near would hold it there shaking from side to side.
        const double x = GetReal(self, VAR(x));
        const double facing = GetReal(self, VAR(is_facing));
        if ((Less(x, GetGlobalReal(VAR(ROOM_LEFT)) + tiny) && facing < 0) ||
            (Greater(x, GetGlobalReal(VAR(ROOM_RIGHT)) - tiny) && facing > 0))
            Set(self, VAR(has_bumped_wall), 1);
    }
    if (UnitOn(self, VAR(has_bumped_wall)))
    {
        Set(self, VAR(has_bumped_wall), 0);
        // Without this the next steps could turn it away from the monster again and straight back
        // into the wall.
        Set(self, VAR(is_fleeing), 0);
        Set(self, VAR(x), GetReal(self, VAR(x)) + tiny * 0.01);
        CallScript(Script::scr_face_exe, self, other, {-GetReal(self, VAR(is_facing))});
    }
}

// Spins the thrown unit until it lands or its hit timer runs out, then puts out its fire, eases it
// upright and sends it running unless it is to die.
static void BeingHit(CInstance*& self, CInstance*& other, const VillagerKind& kind)
{
    CallScript(Script::scr_state_being_hit_exe, self, other);
    // The royals' tilt is kept in a variable of its own; the spin, the easing below and its
    // property script must all use the same one.
    const VariableSlotRecord& angle = kind.royal ? VAR(draw_image_angle) : VAR(image_angle);
    // A villager hit while the monster was gone has no spin.
    if (Exists(self, VAR(image_angle_mod)))
    {
        // The spin fades by 5 percent a step: an angle_mod of -20 adds 20, then 19, then 18.05 to
        // the angle.
        Set(self, angle, GetReal(self, angle) - GetReal(self, VAR(image_angle_mod)));
        Set(self, VAR(image_angle_mod), GetReal(self, VAR(image_angle_mod)) * 0.95);
    }
    // A common villager has about a 1 in 100 chance on each step in flight to die of the blow.
    if (!kind.royal && UnitRandom(self, other, 100) < 1) Set(self, VAR(fsm_state), "DIE [INI]");
    // Touching the ground is not enough: on the first steps of a throw the unit may still touch it
    // while moving up, with a negative vertical speed, and would otherwise count as landed.
    const bool landed = UnitOn(self, VAR(is_touching_ground)) && !Less(GetReal(self, VAR(num_vspeed)), 0);
    if (!landed && Greater(GetReal(self, VAR(timer_state_being_hit_abort)), 0)) return;
    Set(self, VAR(is_burning), 0);
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), kind.royal ? Script::draw_image_angle__ : Script::image_angle__, 0,
                Script::EaseOutSine, Get(self, angle), 0, 5});
    // Keeps a death chosen above or by the hit script from being replaced by a run.
    if (!UnitIs(self, "DIE [INI]")) Set(self, VAR(fsm_state), "RUN [INI]");
}

static void PerStep(CInstance*& self, CInstance*& other, const VillagerKind& kind)
{
    if (UnitIs(self, "IDLE [EXE]"))
    {
        if (GetReal(self, VAR(timer_ai)) > 0)
            Set(self, VAR(timer_ai), GetReal(self, VAR(timer_ai)) - 1);
        else
            Set(self, VAR(fsm_state), "WALK [INI]");
    }
    else if (UnitIs(self, "WALK [EXE]"))
        CallScript(Script::scr_state_walk_exe, self, other);
    else if (UnitIs(self, "SCARED [EXE]"))
    {
        if (CallScript(Script::scr_is_animation_done, self, other).Truth()) Set(self, VAR(fsm_state), "RUN [INI]");
    }
    else if (UnitIs(self, "RUN [EXE]"))
        Run(self, other, kind);
    else if (UnitIs(self, "BEING HIT [EXE]"))
        BeingHit(self, other, kind);
    else if (UnitIs(self, "DIE [EXE]"))
    {
        // The place in the spawn table is given back when the death script reports its end, not
        // when dying starts, so a fading villager still counts towards the cap.
        if (CallScript(Script::scr_state_die_exe, self, other).Truth() && !kind.royal) UnitCount(kRow, -1);
    }
}

// Runs after PerStep and overwrites whatever state that left. States that must not be broken off,
// such as being hit, building or dying, therefore have to switch ai_active off.
static void ScareCheck(CInstance* self, CInstance* other, const VillagerKind& kind)
{
    if (!UnitOn(self, VAR(ai_active)) || !UnitOn(self, VAR(can_flee))) return;
    // About a quarter of the checks are skipped, so villagers side by side do not all take fright
    // on the same step.
    if (UnitRandom(self, other, 100) > 74) return;
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    // The search covers a square reaching one small ruler from the villager on each side.
    const Value found = CallScript(Script::scr_is_near, self, other,
                                   {GetGlobal(VAR(ID_PLAYER)), x - small, y - small, x + small, y + small});
    if (!found.Truth()) return;
    if (!kind.royal && UnitRandom(self, other, 100) <= 49) Set(self, VAR(is_fleeing), 1);
    Set(self, VAR(fsm_state), "SCARED [INI]");
}

// Runs two counts of the common villagers, the protection after spawning and the lock on fear. It
// comes before ScareCheck, so a change to can_flee counts in the same step.
static void SpawnProtection(CInstance* self)
{
    double timer = GetReal(self, VAR(timer_invincible));
    if (timer > 0)
    {
        // A count of 100 protects for 99 steps, as the 99th takes it to 1 and ends it.
        Set(self, VAR(timer_invincible), --timer);
        Set(self, VAR(is_invincible), 1);
        // The protection ends at 1, also for a count that steps past it (1 itself, or a fraction).
        if (!Greater(timer, 1))
        {
            Set(self, VAR(timer_invincible), 0);
            Set(self, VAR(is_invincible), 0);
            Set(self, VAR(ai_active), 1);
            Set(self, VAR(fsm_state), "RUN [INI]");
        }
    }
    const double lock = GetReal(self, VAR(timer_cant_flee));
    if (lock > 0)
    {
        Set(self, VAR(timer_cant_flee), lock - 1);
        Set(self, VAR(can_flee), 0);
    }
    else if (Equal(lock, 0))
    {
        // Parking the timer at -1 makes the release happen once. Left at 0 it would set can_flee
        // again each step and undo what the fright and run entries clear.
        Set(self, VAR(timer_cant_flee), -1);
        Set(self, VAR(can_flee), 1);
    }
}

// Called on each step the hand-over spends at 0, so the factors take hold once the camera has been
// sent back and not during the arrival.
static void ApplyFactors(const VillagerKind& kind)
{
    if (kind.damageMod > 0) SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), kind.damageMod);
    if (kind.defenseMod > 0) SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), kind.defenseMod);
}

// Each step acts on one stage of timer_camera_focus. It runs after Entry, so the is_invincible set
// here outlasts an idle entry of the same step.
static void CameraHandOver(CInstance*& self, CInstance*& other, const VillagerKind& kind)
{
    const double focus = GetReal(self, VAR(timer_camera_focus));
    if (Greater(focus, 1))
    {
        Set(self, VAR(timer_camera_focus), focus - 1);
        Set(self, VAR(is_invincible), 1);
        // The combo timer gains 1 for each step of the showing, 99 in all from a start of 100, to
        // make up for the time the player spends watching.
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), GetGlobalReal(VAR(TIMER_GAMEPLAY_NUM_COMBO)) + 1);
    }
    else if (Equal(focus, 1))
    {
        Set(self, VAR(timer_camera_focus), 0);
        Set(self, VAR(is_invincible), 1);
        const Value player = GetGlobal(VAR(ID_PLAYER));
        With(Object::obj_camera_target_001, self, other,
             [&]
             {
                 Set(self, VAR(my_target), player);
                 Set(self, VAR(fsm_state), "MOVE TO TARGET [INI]");
             });
    }
    else if (Equal(focus, 0))
    {
        ApplyFactors(kind);
        // The king and queen are kept out of reach until the camera is back, also past an idle entry that
        // clears the hit flags.
        if (kind.waitsForCamera) Set(self, VAR(is_invincible), 1);
        With(Object::obj_camera_target_001, self, other,
             [&]
             {
                 // Inside the With, self is the camera and other the royal. A king or queen waits
                 // until the camera is following its target again; a princess is released on the
                 // first step at 0.
                 if (kind.waitsForCamera && !UnitIs(self, "FOLLOW TARGET [EXE]")) return;
                 // No branch above matches -1, so the hand-over does not run again and
                 // is_invincible is left to the other states.
                 Set(other, VAR(timer_camera_focus), -1);
                 Set(other, VAR(is_invincible), 0);
             });
    }
}
// The order matters: entries, then the running state, then the animations, so that a request made
// by either starts in the same step. Motion comes after all decisions. The skeleton and the tail
// also run in a pause.
void VillagerStep(CInstance*& self, CInstance*& other, const VillagerKind& kind)
{
    UnitSkeleton(self, other,
                 {Sprite::spr_peasant_001_100, Sprite::spr_peasant_001_50, kind.sprite25, Sprite::spr_peasant_001_15});
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        if (!kind.royal) UnitCull(self, other, kRow, true);
        Entry(self, other, kind);
        PerStep(self, other, kind);
        // Royals show the idle pose when frightened and the scared one when building. Dying uses
        // the idle pose for every kind while the unit fades.
        UnitAnimations(self, other,
                       {{"IDLE [INI]", "idle_001"},
                        {"WALK [INI]", "walk_001"},
                        {"SCARED [INI]", kind.royal ? "idle_001" : "scared_001"},
                        {"RUN [INI]", "run_001"},
                        {"EAT [INI]", "eat_001"},
                        {"BUILD [INI]", kind.royal ? "scared_001" : "build_001"},
                        {"BEING HIT [INI]", "being_hit_001"},
                        {"DIE [INI]", "idle_001"}});
        if (!kind.royal) SpawnProtection(self);
        ScareCheck(self, other, kind);
        UnitBurningPoint(self, other);
        if (kind.royal) CameraHandOver(self, other, kind);
        UnitMotion(self, other);
    }
    CallScript(Script::scr_visible_offscreen, self, other);
    CallScript(Script::scr_cleanup_offscreen, self, other);
    UnitPauseEffects(self, other, EffectBurning);
    // Royals are left out, so the stage's end sequence does not make them die.
    if (!kind.royal) UnitEndingRule(self, other);
}

// Prepares the fields the first step reads: the spawn state makes Entry call Spawn, and a
// protection count of 0 keeps Spawn from starting the royal frightened.
void RoyalCreate(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(timer_invincible), 0);
    Set(self, VAR(depth_init), Get(self, VAR(depth)));
}

void RoyalDestroy(CInstance*& self, CInstance*& other, const VillagerKind& kind)
{
    UnitDeleteEffects(self, other, EffectBurning);
    // 1 is the neutral factor. Only a factor this kind sets is put back, so a princess leaves the
    // other one as it is.
    if (kind.damageMod > 0) SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1);
    if (kind.defenseMod > 0) SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
    With(Object::obj_gui_message_warning, self, other, [&] { Set(self, VAR(timer_display), 0); });
}

void RoyalDraw(CInstance*& self, CInstance*& other, const VillagerKind& kind)
{
    Call(BUILTIN(event_inherited), self, other);
    // Blend mode 1 is additive, which makes the label and pointer glow. Drawing state outlasts the
    // instance, so mode 0 has to be set again below or whatever is drawn next would glow too.
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    const bool rampaging = GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth();
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    // 16777215 is white, which replaces the royal's own colour during a rampage; the pointer
    // changes to its second image at the same time.
    CallScript(Script::scr_draw_text_exe, self, other,
               {x, y - GetGlobalReal(VAR(RULER_SMALL)) * 1.4, 1, 2, LanguageText(kind.labelEntry),
                rampaging ? 16777215 : kind.labelColour, 1, 1, 0, "FONT_DEFAULT_MEDIUM", 1, 1, 0, -1});
    Call(BUILTIN(draw_sprite), self, other,
         {kind.pointer, rampaging ? 1 : 0, x, y - GetGlobalReal(VAR(RULER_MEDIUM)) * 0.6});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    if (!GetGlobal(VAR(DEBUG_MODE)).Truth()) return;
    UnitMoveMarker(self, other);
    UnitAttackBox(self, other);
}
