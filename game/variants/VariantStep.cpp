// The step of the monster copies: the skeleton reload, the full and the egg-laying pauses, the game-over
// lockdown and the freeze, then spawning and walking, the rampage, jumping, the attacks, the animations and
// the end-of-step checks.
#include "game/variants/Variant.h"

#include "game/drawing/LanguageText.h"

#include <cmath>

using namespace Game;

// The seven input channels this monster reads; the rage button is not one of them.
static void ClearInputs(CInstance* self)
{
    // Each row holds pressing, pressed and held in that order, and the loop below relies on the
    // columns: the first belongs to the monster, the other two are global.
    const VariableSlotRecord* channels[][3] = {
        {&VAR(INPUT_UP_PRESSING), &VAR(INPUT_UP_PRESSED), &VAR(INPUT_UP_HELD)},
        {&VAR(INPUT_DOWN_PRESSING), &VAR(INPUT_DOWN_PRESSED), &VAR(INPUT_DOWN_HELD)},
        {&VAR(INPUT_LEFT_PRESSING), &VAR(INPUT_LEFT_PRESSED), &VAR(INPUT_LEFT_HELD)},
        {&VAR(INPUT_RIGHT_PRESSING), &VAR(INPUT_RIGHT_PRESSED), &VAR(INPUT_RIGHT_HELD)},
        {&VAR(INPUT_ACTION1_PRESSING), &VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION1_HELD)},
        {&VAR(INPUT_ACTION2_PRESSING), &VAR(INPUT_ACTION2_PRESSED), &VAR(INPUT_ACTION2_HELD)},
        {&VAR(INPUT_ACTION3_PRESSING), &VAR(INPUT_ACTION3_PRESSED), &VAR(INPUT_ACTION3_HELD)},
    };
    for (const auto& channel : channels)
    {
        Set(self, *channel[0], 0);
        SetGlobal(*channel[1], 0);
        SetGlobal(*channel[2], 0);
    }
}

// Freeze has to ask this before it calls ClearInputs, which wipes the flags read here.
static bool AnyPressed()
{
    for (const VariableSlotRecord* pressed :
         {&VAR(INPUT_UP_PRESSED), &VAR(INPUT_DOWN_PRESSED), &VAR(INPUT_LEFT_PRESSED), &VAR(INPUT_RIGHT_PRESSED),
          &VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION2_PRESSED), &VAR(INPUT_ACTION3_PRESSED)})
        if (IntegerPartOn(GetGlobal(*pressed))) return true;
    return false;
}

// Writes all four state machines at once, so that none of them goes on with an action the others
// have dropped.
static void SetStates(CInstance* self, const char* value)
{
    for (const VariableSlotRecord* state : {&VAR(fsm_anim), &VAR(fsm_state), &VAR(fsm_action), &VAR(fsm_attack)})
        Set(self, *state, value);
}

static void SkeletonReload(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(SPR_player_idle),
        CallScript(Script::scr_skeleton_init, self, other,
                   {Sprite::spr_rovoro_001_100, Sprite::spr_rovoro_001_50, Sprite::spr_rovoro_001_25,
                    Sprite::spr_rovoro_001_15, GetGlobal(VAR(ASSET_SCALE))}));
    // The new skeleton has to be in place before the animation mixes are installed for it.
    Set(self, VAR(sprite_index), Get(self, VAR(SPR_player_idle)));
    MonsterInstallMixes(self, other, false);
}

// A floating text of the current language over every HUD.
static void HudText(CInstance*& self, CInstance*& other, int32_t entry, const char* font)
{
    With(Object::obj_gui_hud, self, other,
         [&]
         {
             CallScript(Script::scr_create_gib_text, self, other,
                        {GetGlobal(VAR(GUI_CENTER_X)), GetGlobalReal(VAR(ROOM_GROUND)) - GetGlobalReal(VAR(RULER_TINY)),
                         1, 1, 0, Object::obj_gib_text, 1, LanguageText(entry), font, 1, 1, -1, -1, 16777215, 0, 0});
         });
}

// Called on each step of the pause. The first call starts the animation and returns; the later
// ones wait for the frame that lays the egg and for the animation's end, which lifts the pause.
static void EggPause(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    if (!StateIs(Call(BUILTIN(skeleton_animation_get), self, other), "egg_001"))
    {
        if (!variant.old)
        {
            const double x = MonsterReal(self, VAR(x));
            const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
            // Within one RULER_MEDIUM of a room edge, a monster facing away from that edge is
            // turned towards it before the animation starts.
            if (Greater(x, GetGlobalReal(VAR(ROOM_RIGHT)) - medium) && Equal(MonsterReal(self, VAR(is_facing)), -1))
                CallScript(Script::scr_face_exe, self, other, {1});
            if (Less(MonsterReal(self, VAR(x)), GetGlobalReal(VAR(ROOM_LEFT)) + medium) &&
                Equal(MonsterReal(self, VAR(is_facing)), 1))
                CallScript(Script::scr_face_exe, self, other, {-1});
        }
        Call(BUILTIN(skeleton_animation_set), self, other, {"egg_001"});
        Set(self, VAR(image_index), 0);
        Set(self, VAR(image_speed), 10);
        return;
    }
    // The egg needs a step on which the index is exactly 390. The animation starts at 0 with a
    // speed of 10, so changing either can make the index pass over this value.
    if (Equal(MonsterReal(self, VAR(image_index)), 390))
    {
        CallScript(Script::scr_audio_play, self, other, {Sound::sfx_combo_001});
        const Value egg = Call(BUILTIN(instance_create), self, other,
                               {Get(self, VAR(x)), GetGlobal(VAR(ROOM_GROUND)), Object::obj_egg_001});
        // A greater depth is drawn earlier, which puts the egg behind the monster.
        SetOn(egg, VAR(depth), MonsterReal(self, VAR(depth)) + 1);
        if (variant.old) HudText(self, other, TextId::egg_protect, "FONT_DEFAULT_MEDIUM");
    }
    if (CallScript(Script::scr_is_animation_done, self, other).Truth())
    {
        SetGlobal(VAR(FSM_GAME), "UNPAUSE [INI]");
        // An egg laid as the stage's end counts the score up gives back no controls: the end holds them.
        if (!Call(BUILTIN(instance_exists), self, other, {Object::obj_ENDGAME}).Truth())
            SetGlobal(VAR(PAUSE_CONTROLS), 0);
        // VariantStep enters the egg pause just while both pause flags are on, so clearing this
        // one ends it even when the controls stay paused.
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    }
}

// Repeated on each step that runs during the game over, ahead of Freeze and VariantRampage, which
// both act on the timers set here.
static void Lockdown(CInstance*& self, CInstance*& other)
{
    MonsterStopEffects(self, other);
    // This must be renewed each step: Freeze takes it to 999, and the end of the rampage then cuts
    // it to 1, which would thaw the monster on the next step.
    Set(self, VAR(timer_is_frozen), 1000);
    // With 1 step left, VariantRampage counts down to 0 later in this same step and runs its own
    // ending, which stops the rampage music and fades the overlays.
    Set(self, VAR(timer_max), 1);
    CallScript(Script::scr_health_update, self, other, {-MonsterReal(self, VAR(num_health))});
    Set(self, VAR(is_invincible), 1);
    Set(self, VAR(visible), 0);
    ClearInputs(self);
}

// Counts the ice down and holds the monster still until the timer is at 1 or less, then hands it
// back to the idle states. A timer that the rampage's end has cut to 1 therefore thaws on the next
// call.
static void Freeze(CInstance*& self, CInstance*& other)
{
    double frozen = MonsterReal(self, VAR(timer_is_frozen)) - 1;
    Set(self, VAR(frozen_alpha), 1);
    // Struggling shakes the ice off faster.
    if (AnyPressed())
    {
        // A step with a press takes 9 off in all: 100 goes to 91 instead of 99. The lower alpha
        // makes the ice flicker on that step.
        frozen -= 8;
        Set(self, VAR(frozen_alpha), Call(BUILTIN(random_range), self, other, {0.25, 0.5}));
    }
    Set(self, VAR(timer_is_frozen), frozen);
    ClearInputs(self);
    // No machine in this step answers to NONE, so the monster neither walks nor jumps. Gravity,
    // the rampage and the timers in EndOfStep still run.
    SetStates(self, "NONE");
    Set(self, VAR(is_flashing), 0);
    Set(self, VAR(image_speed_default), 0);
    Set(self, VAR(image_speed), 0);
    if (Greater(frozen, 1)) return;
    Set(self, VAR(timer_is_frozen), 0);
    // The normal speed comes from a separate variable, because image_speed_default itself was set
    // to 0 for as long as the ice held.
    Set(self, VAR(image_speed_default), Get(self, VAR(frozen_image_speed_default)));
    Set(self, VAR(image_speed), Get(self, VAR(image_speed_default)));
    Set(self, VAR(can_anim_change), 1);
    // The state is turned into walking further down in VariantStep, so the monster can move again
    // on the step it thaws.
    SetStates(self, "IDLE [INI]");
    Set(self, VAR(image_index), 0);
}

// Fills in what the other methods read, and sets the walking state last, so Walk follows in the
// same step.
static void Spawn(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    MonsterSpawnComponents(self, other);
    Set(self, VAR(is_flaming), 0);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(num_health_cost_jump), 1);
    Set(self, VAR(num_health_cost_dash), 5);
    Set(self, VAR(num_health_cost_attack_fire), 50);
    // DashWindow loads this into its timer, as the time within which a second press counts as a
    // dash.
    Set(self, VAR(timer_input_dash_init), 20);
    const auto zero = [&](std::initializer_list<const VariableSlotRecord*> variables)
    {
        for (const VariableSlotRecord* variable : variables)
            Set(self, *variable, 0);
    };
    zero({&VAR(timer_input_dash), &VAR(timer_dash), &VAR(is_dashing)});
    // VariantRampage takes a 500th of the full health on each step, so this length and that
    // divisor have to change together for the meter to run dry just as the rampage ends.
    Set(self, VAR(timer_max_init), 500);
    zero({&VAR(timer_max), &VAR(is_flashing)});
    Set(self, VAR(timer_is_flashing), 2);
    Set(self, VAR(draw_flashing), 0);
    Set(self, VAR(timer_max_flash), 2);
    zero({&VAR(is_rampaging), &VAR(timer_is_being_hit), &VAR(timer_is_hit_meter), &VAR(is_game_over)});
    // The older copy uses this as a short stun timer that HitStun sets to 50, so it starts at 0;
    // the other starts at the maximum from VariantCreate.
    Set(self, VAR(timer_is_hit), variant.old ? Value(0) : Get(self, VAR(timer_is_hit_max)));
    Set(self, VAR(timer_is_being_hit_last), 0);
    Set(self, VAR(timer_is_critical), 20);
    Set(self, VAR(timer_num_critical), 100);
    // Four is the unharmed stage. HitStun lowers it in the older copy, and Animations picks the
    // idle and walk poses by it.
    Set(self, VAR(num_critical), 4);
    zero({&VAR(is_holding), &VAR(num_vspeed), &VAR(num_hspeed), &VAR(num_hspeed_target)});
    // Walk closes this share of the gap between the present and the wanted speed on each step.
    Set(self, VAR(num_hspeed_mod_init), 0.1);
    Set(self, VAR(num_hspeed_mod), Get(self, VAR(num_hspeed_mod_init)));
    Set(self, VAR(has_touched_ground_since_rampage), 1);
    zero({&VAR(anim_lock), &VAR(GAMEPLAY_SCORE_last_egg)});
    Set(self, VAR(GAMEPLAY_SCORE_next_egg), 200);
    Set(self, VAR(GAMEPLAY_SCORE_next_egg_mod), 4);
    zero({&VAR(timer_unlimited_dash), &VAR(timer_unlimited_jump), &VAR(timer_unlimited_attack_fire)});
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_action), "IDLE [INI]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
    MonsterQuietParticles(self, other);
    Set(self, VAR(timer_show_controls), 1000);
    Set(self, VAR(fsm_state), "WALK [EXE]");
}

// Turns the held directions into a wanted speed, picks the ground animation, and then eases the
// real speed towards the wanted one and moves the monster if the way is free.
static void Walk(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    const bool left = MonsterGlobalOn(VAR(INPUT_LEFT_HELD));
    const bool right = MonsterGlobalOn(VAR(INPUT_RIGHT_HELD));
    if (left) MonsterSteer(self, other, -1, right);
    if (right) MonsterSteer(self, other, 1, left);
    // Both directions held cancel out just as none do, though the test further down still shows
    // the walk animation for both.
    if (left == right)
    {
        Set(self, VAR(num_hspeed_target), 0);
        if (variant.old) Set(self, VAR(is_dashing), 0);
    }
    // The ground animations wait until the monster has stopped rising, and do not cut off eating,
    // dashing or attacking.
    if (MonsterOn(self, VAR(is_touching_ground)) && !Less(MonsterReal(self, VAR(num_vspeed)), 0) &&
        !MonsterHolds(self, VAR(fsm_anim), "EAT") && !MonsterHolds(self, VAR(fsm_anim), "DASH") &&
        !MonsterHolds(self, VAR(fsm_anim), "ATTACK"))
    {
        if (!left && !right)
        {
            if (variant.old)
                Set(self, VAR(fsm_anim), "IDLE [INI]");
            else
                CallScript(Script::scr_anim_set, self, other, {"IDLE"});
        }
        else if (variant.old && MonsterGlobalOn(VAR(GAMEPLAY_IS_RAMPAGING)))
        {
            // The older copy rampages by rushing wherever it walks.
            Set(self, VAR(fsm_attack), "DASH [INI]");
            Set(self, VAR(fsm_anim), "DASH [INI]");
        }
        else
            Set(self, VAR(fsm_anim), "WALK [INI]");
    }
    const double target = MonsterReal(self, VAR(num_hspeed_target));
    double speed = MonsterReal(self, VAR(num_hspeed));
    // From 0 towards 20 with a share of 0.1, the speed goes 2, 3.8, 5.42 and so on.
    speed += (target - speed) * MonsterReal(self, VAR(num_hspeed_mod));
    // Easing alone would keep shrinking the speed without a clean stop, so a remainder under 0.1
    // is dropped, but just when the wanted speed is 0, or a slow start would be held back.
    if (Less(std::fabs(speed), 0.1) && Equal(target, 0)) speed = 0;
    Set(self, VAR(num_hspeed), speed);
    MonsterWallBounce(self, other);
    // The speed is read again because MonsterWallBounce may have changed it. The place ahead is
    // tested raised by RULER_COLLISION, while DashWindow tests downwards to find the ground.
    if (!VariantColliding(self, other, MonsterReal(self, VAR(num_hspeed)), -GetGlobalReal(VAR(RULER_COLLISION))))
        CallScript(Script::scr_move_exe, self, other, {"HORIZONTAL", Get(self, VAR(num_hspeed))});
    // A debugging key starts the rage.
    if (Call(BUILTIN(keyboard_check_pressed), self, other, {83}).Truth() &&
        !MonsterHolds(self, VAR(fsm_action), "JUMP") && MonsterOn(self, VAR(is_touching_ground)) &&
        Equal(MonsterReal(self, VAR(num_vspeed)), 0))
        Set(self, VAR(fsm_attack), "RAGE [INI]");
}

// Recognises a double press. The first press on the ground opens the window, and a second one in
// the facing direction, while it is still open, asks for a dash that VariantAttackMachine can take
// up in the same step.
static void DashWindow(CInstance*& self, CInstance*& other)
{
    const double window = MonsterReal(self, VAR(timer_input_dash));
    // A window of 20 lasts about 20 steps once the monster has dashed before, but about 100 until
    // then, which makes the first dash easier to find.
    if (Greater(window, 0)) Set(self, VAR(timer_input_dash), window - (MonsterOn(self, VAR(first_dash)) ? 1 : 0.2));
    const bool left = MonsterGlobalOn(VAR(INPUT_LEFT_PRESSED));
    const bool right = MonsterGlobalOn(VAR(INPUT_RIGHT_PRESSED));
    if (!(left || right) || !VariantColliding(self, other, 0, GetGlobalReal(VAR(RULER_TINY)))) return;
    if (Greater(MonsterReal(self, VAR(timer_input_dash)), 0))
    {
        const double facing = MonsterReal(self, VAR(is_facing));
        // A press against the facing direction neither dashes nor restarts the window, which goes
        // on running out.
        if (((Equal(facing, -1) && left) || (Equal(facing, 1) && right)) &&
            !MonsterHolds(self, VAR(fsm_attack), "RAGE"))
            Set(self, VAR(fsm_attack), "DASH [INI]");
    }
    else
        Set(self, VAR(timer_input_dash), Get(self, VAR(timer_input_dash_init)));
}

// The idle and walk animations follow the critical stage, which only the older copy lowers.
static void Animations(CInstance*& self, CInstance*& other)
{
    const auto variantOf = [&](const char* names[3])
    {
        // Stage 2 takes the second name and stage 1 the third; 4, 3 and 0 all take the first. A
        // fraction is cut off, so 2.7 counts as 2.
        const double stage = std::trunc(MonsterReal(self, VAR(num_critical)));
        const char* name = stage == 2 ? names[1] : stage == 1 ? names[2] : names[0];
        // Walk can ask for the same animation on each step, and setting it again while it plays
        // would restart it.
        if (!StateIs(Call(BUILTIN(skeleton_animation_get), self, other), name))
            Call(BUILTIN(skeleton_animation_set), self, other, {name});
    };
    static const char* idle[3] = {"idle_001", "idle_002", "idle_003"};
    static const char* walk[3] = {"walk_001", "walk_002", "walk_003"};
    if (MonsterIs(self, VAR(fsm_anim), "IDLE [INI]"))
    {
        variantOf(idle);
        Set(self, VAR(fsm_anim), "IDLE [EXE]");
        return;
    }
    if (MonsterIs(self, VAR(fsm_anim), "WALK [INI]"))
    {
        variantOf(walk);
        Set(self, VAR(fsm_anim), "WALK [EXE]");
        return;
    }
    // States other than the two above, such as eating or jumping, are left to this call.
    MonsterStartAction(self, other);
}

// The older copy ends the game itself: a starving monster under attack loses a critical stage after each
// hundred steps of pressure, and the fourth loss is the end.
static void HitStun(CInstance* self)
{
    // Each new hit renews the stun to 50 steps, and the next lines already take the first of them
    // off.
    if (MonsterOn(self, VAR(is_hit))) Set(self, VAR(timer_is_hit), 50);
    if (Greater(MonsterReal(self, VAR(timer_is_hit)), 0))
        Set(self, VAR(timer_is_hit), MonsterReal(self, VAR(timer_is_hit)) - 1);
    // The cap keeps the red screen in VariantDrawGui at 200 * 0.25 * 0.01, a strength of 0.5, and
    // lets the pressure die down within 200 steps once nothing adds to it.
    if (Greater(MonsterReal(self, VAR(timer_is_being_hit)), 200)) Set(self, VAR(timer_is_being_hit), 200);
    const auto calm = [&]
    {
        Set(self, VAR(timer_is_being_hit), 0);
        Set(self, VAR(timer_is_critical), 100);
        Set(self, VAR(num_critical), 4);
    };
    if (Greater(MonsterReal(self, VAR(timer_is_being_hit)), 0))
    {
        Set(self, VAR(timer_is_being_hit), MonsterReal(self, VAR(timer_is_being_hit)) - 1);
        Set(self, VAR(timer_is_critical), MonsterReal(self, VAR(timer_is_critical)) - 1);
        // When the hundred steps are up, the timer waits at or below 0 until a step with a hit. If
        // the pressure runs out first, everything is reset instead.
        if (!Greater(MonsterReal(self, VAR(timer_is_critical)), 0) && IntegerPartOn(Get(self, VAR(is_hit))))
        {
            Set(self, VAR(timer_is_critical), 100);
            if (Greater(MonsterReal(self, VAR(timer_is_hit)), 0))
            {
                const double stage = MonsterReal(self, VAR(num_critical)) - 1;
                Set(self, VAR(num_critical), stage);
                if (!Greater(stage, 0))
                {
                    Set(self, VAR(num_critical), 0);
                    // The stages go 4, 3, 2, 1, 0. The game-over test in EndOfStep has already
                    // passed on this step, so Lockdown takes hold on the next one.
                    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
                }
            }
            else
                Set(self, VAR(num_critical), 4);
        }
    }
    else
        calm();
    // Any health left undoes the pressure and the lost stages, even on a step that has just
    // lowered one.
    if (Greater(MonsterReal(self, VAR(num_health)), 0)) calm();
    // The hit flags stand for one step, so they are cleared after use, or a single hit would count
    // again on the next step.
    Set(self, VAR(is_hit), 0);
    Set(self, VAR(is_taking_physical), 0);
    Set(self, VAR(is_taking_fire), 0);
}

// Settles what the step's movement and attacks have left: hits, gravity, eggs, power-ups and the
// tutorial. On a game over the hit handling is replaced by hiding the monster.
static void EndOfStep(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    if (MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER)))
    {
        Set(self, VAR(is_invincible), 1);
        Set(self, VAR(visible), 0);
        MonsterDrainBabies(self, other);
    }
    else if (variant.old)
        HitStun(self);
    else
        MonsterHitTimers(self);
    // Taken before gravity runs, so the speed of the fall is still known to Land if the monster
    // reaches the ground with its num_vspeed at 0.
    Set(self, VAR(num_attack_mod), Get(self, VAR(num_vspeed)));
    CallScript(Script::scr_gravity_exe, self, other, {Get(self, VAR(num_gravity_mod))});
    MonsterRampageFlags(self);
    if (MonsterEggPassed(self, other))
    {
        if (!variant.old)
            MonsterEggRequest(self, other);
        else
        {
            // The older copy lays its egg at once, without a pause.
            Call(BUILTIN(instance_create), self, other,
                 {Get(self, VAR(x)), GetGlobal(VAR(ROOM_GROUND)), Object::obj_egg_001});
            HudText(self, other, TextId::earlier_egg_laid, "FONT_DEFAULT_LARGE");
        }
    }
    MonsterPowerUps(self, other);
    VariantTutorial(self, other, variant);
}

// Chooses one of three courses: a full pause that stops the particles, the egg-laying pause, or
// the normal step. The order within the normal step matters, since each machine reads states the
// earlier ones have just written.
void VariantStep(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    // Done ahead of the pause tests, so a changed graphics scale shows even while the game is
    // paused.
    if (MonsterOn(self, VAR(change_graphics_scale))) SkeletonReload(self, other);
    if (MonsterGlobalOn(VAR(PAUSE_GAMEPLAY_AND_ROVORO)))
    {
        const Value system = Get(self, VAR(part_fennQuill));
        // The particle system moves on its own unless told otherwise; VariantRampage switches this
        // back on in the next normal step.
        if (Call(BUILTIN(part_system_exists), self, other, {system}).Truth())
            Call(BUILTIN(part_system_automatic_update), self, other, {system, 0});
    }
    else if (IntegerPartOn(GetGlobal(VAR(PAUSE_GAMEPLAY))) && IntegerPartOn(GetGlobal(VAR(PAUSE_CONTROLS))))
        EggPause(self, other, variant);
    else
    {
        // Controls paused for the stage's end keep the flags they read last, a press included, which the copy
        // would otherwise take again every step: it takes none of them.
        if (MonsterGlobalOn(VAR(PAUSE_CONTROLS))) ClearInputs(self);
        // Lockdown comes before Freeze, so the timer it sets is already counted and the states are
        // already stilled in this step.
        if (MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER))) Lockdown(self, other);
        if (Greater(MonsterReal(self, VAR(timer_is_frozen)), 0)) Freeze(self, other);
        if (MonsterIs(self, VAR(fsm_state), "SPAWN [INI]"))
            Spawn(self, other, variant);
        else if (MonsterIs(self, VAR(fsm_state), "IDLE [INI]") || MonsterIs(self, VAR(fsm_state), "WALK [INI]"))
            Set(self, VAR(fsm_state), "WALK [EXE]");
        if (MonsterIs(self, VAR(fsm_state), "WALK [EXE]")) Walk(self, other, variant);
        // This runs before the jump, so a rampage that begins now already waives the cost of a
        // held jump.
        VariantRampage(self, other);
        // TakeOff comes after this and sets the attack back to idle, so a jump that starts on the
        // same step wins over the dash asked for here.
        DashWindow(self, other);
        VariantJumpMachine(self, other, variant);
        VariantAttackMachine(self, other, variant);
        VariantDashContact(self, other);
        if (MonsterOn(self, VAR(can_anim_change))) Animations(self, other);
        EndOfStep(self, other, variant);
    }
    // Reached on all three courses, the pauses included.
    MonsterTail(self, other);
}
