// The logo centres itself, whooshes, speaks and bursts into sparks as its animation plays, and hands over to
// the title when the animation ends or the player skips it. Skipping leaves sounds already started playing.
#include "game/Game.h"
#include "game/title/StartInput.h"

using namespace Game;

// Runs a small state machine once per step. A pending scale change picks the sprite, the spawn
// state places the logo and prepares the spark emitter, and the idle state then fires its cues by
// animation frame until it sets FSM_GAME and destroys the instance. fsm_anim is a second state
// beside fsm_state and serves only to start the animation.
GAME_EVENT(vtl_Object_obj_logo_qlm_Step_0)
{
    trace.Line(1);
    // This comes ahead of the spawn block, which copies SPR_logo_qlm, so a scale change pending in
    // the spawning step is already in the sprite it takes.
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        Set(self, VAR(SPR_logo_qlm),
            CallScript(Script::scr_skeleton_init, self, other,
                       {Sprite::spr_logo_qlm_001_100, Sprite::spr_logo_qlm_001_50, Sprite::spr_logo_qlm_001_25,
                        Sprite::spr_logo_qlm_001_15, GetGlobal(VAR(ASSET_SCALE))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_logo_qlm)));
    }

    trace.Line(2);
    if (StateIs(self, VAR(fsm_state), "SPAWN [INI]"))
    {
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_logo_qlm)));
        Set(self, VAR(image_speed), 1);
        Set(self, VAR(x), GetGlobal(VAR(STAGE_CENTER_X)));
        Set(self, VAR(y), GetGlobal(VAR(STAGE_CENTER_Y)));
        Set(self, VAR(has_spawned), 1);
        trace.Line(3);
        const Value system = Get(self, VAR(part_sparks));
        Set(self, VAR(part_sparks_emitter1), Call(BUILTIN(part_emitter_create), self, other, {system}));
        const Value particle = Get(self, VAR(part_sparks_particle1));
        Call(BUILTIN(part_type_colour3), self, other, {particle, 255, 65535, 255});
        Call(BUILTIN(part_type_alpha3), self, other, {particle, 0, 100, 0});
        Call(BUILTIN(part_type_life), self, other, {particle, 50, 200});
        const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
        const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
        // The region is centred on the logo and three times as wide as it is high: with
        // RULER_MEDIUM 100 and the logo at (500, 300) it spans 380 to 620 and 260 to 340.
        Call(BUILTIN(part_emitter_region), self, other,
             {system, Get(self, VAR(part_sparks_emitter1)), x - medium * 1.2, x + medium * 1.2, y - medium * 0.4,
              y + medium * 0.4, 0, 0});
        trace.Line(4);
        Set(self, VAR(has_bursted), 0);
        Set(self, VAR(has_spoken), 0);
        Set(self, VAR(fsm_anim), "SPAWN [INI]");
        // The test below reads the state afresh, so the first idle pass runs in this same step.
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }

    trace.Line(5);
    if (StateIs(self, VAR(fsm_state), "IDLE [EXE]"))
    {
        const double frame = GetReal(self, VAR(image_index));
        if (Equal(frame, 3))
        {
            const Value whoosh = CallScript(Script::scr_audio_play, self, other, {Sound::sfx_fireball_003});
            Set(self, VAR(sfx_whoosh), whoosh);
            // A pitch factor of 0.25 lowers the sound by two octaves; the final 0 in the gain call
            // applies the gain at once, without a fade.
            Call(BUILTIN(audio_sound_pitch), self, other, {whoosh, 0.25});
            Call(BUILTIN(audio_sound_gain), self, other, {whoosh, 0.2, 0});
        }
        trace.Line(6);
        // Testing for a later frame instead of an exact one keeps the cue from being missed when
        // the animation jumps past frame 10; the flag then holds it to one play. The burst below
        // works the same way.
        if (Greater(frame, 10) && !Get(self, VAR(has_spoken)).Truth())
        {
            Set(self, VAR(has_spoken), 1);
            const Value intro = CallScript(Script::scr_audio_play, self, other, {Sound::sfx_qlm_intro_001});
            Set(self, VAR(sfx_intro), intro);
            Call(BUILTIN(audio_sound_gain), self, other, {intro, 0.75, 0});
        }
        trace.Line(7);
        if (Greater(frame, 25) && !Get(self, VAR(has_bursted)).Truth())
        {
            Set(self, VAR(has_bursted), 1);
            Call(BUILTIN(part_emitter_burst), self, other,
                 {Get(self, VAR(part_sparks)), Get(self, VAR(part_sparks_emitter1)),
                  Get(self, VAR(part_sparks_particle1)), 10});
        }
        trace.Line(8);
        if (CallScript(Script::scr_is_animation_done, self, other).Truth() || StartPressed(self, other))
        {
            SetGlobal(VAR(FSM_GAME), "TITLE [INI]");
            // Destroying the instance does not leave the event, so the animation check below still
            // runs in this step.
            Call(BUILTIN(instance_destroy), self, other);
        }
    }

    trace.Line(9);
    if (StateIs(self, VAR(fsm_anim), "SPAWN [INI]"))
    {
        Call(BUILTIN(skeleton_animation_set), self, other, {"animation"});
        Set(self, VAR(fsm_anim), "SPAWN [EXE]");
    }
}
