// The title burns along a line across the stage for as long as it lives, also behind the menus, and starts
// the main menu on a start input unless the ads' drop-down is open and takes the input.
#include "game/Game.h"
#include "game/title/StartInput.h"

#include <cmath>

using namespace Game;

// Picks the sprite, spawns once and then waits for a start input, while the fire block depends on
// is_burning alone and not on the state. That block rolls new particle sizes and a burst count,
// hands the sizes to the particle types and then bursts glow and flames from two emitters. A start
// input changes FSM_GAME and this instance's state but leaves the instance alive, so the fire goes
// on and only the crackle drops.
GAME_EVENT(vtl_Object_obj_title_preTest_Step_0)
{
    const auto random = [&](double low, double high) {
        return Call(BUILTIN(random_range), self, other, {low, high}).Real();
    };
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        Set(self, VAR(SPR_logo_qlm),
            CallScript(Script::scr_skeleton_init, self, other,
                       {Sprite::spr_logo_qlm_001_100, Sprite::spr_logo_qlm_001_50, Sprite::spr_title1,
                        Sprite::spr_logo_qlm_001_15, GetGlobal(VAR(ASSET_SCALE))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_logo_qlm)));
    }

    trace.Line(2);
    if (StateIs(self, VAR(fsm_state), "SPAWN [INI]"))
    {
        CallScript(Script::scr_part_burning_init, self, other, {1, 0, 0});
        Call(BUILTIN(part_system_depth), self, other, {Get(self, VAR(part_sparks)), GetReal(self, VAR(depth)) - 2});
        CallScript(Script::scr_stage_update, self, other);
        Set(self, VAR(x), GetGlobal(VAR(STAGE_CENTER_X)));
        Set(self, VAR(y), GetGlobal(VAR(STAGE_CENTER_Y)));
        trace.Line(3);
        // The new object's Create event runs inside this call and replaces the position given here
        // with the stage's bottom-left corner.
        Call(BUILTIN(instance_create), self, other,
             {Get(self, VAR(x)), Get(self, VAR(y)), Object::obj_title_preTest_fg});
        Set(self, VAR(visible), 1);
        Set(self, VAR(id_sfx_ambient), CallScript(Script::scr_audio_play, self, other, {Sound::bgm_ambient_001}));
        Set(self, VAR(has_spawned), 1);
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }

    trace.Line(4);
    if (StateIs(self, VAR(fsm_state), "IDLE [EXE]") && StartPressed(self, other) &&
        !Call(BUILTIN(instance_exists), self, other, {Object::obj_online_ads_dropDown}).Truth())
    {
        SetGlobal(VAR(FSM_GAME), "MAIN MENU [INI]");
        // NONE matches neither state test above, so another start input cannot set FSM_GAME again
        // from here. The gain at the end of the event also reads it, so the crackle is lowered in
        // this same step.
        Set(self, VAR(fsm_state), "NONE");
    }

    trace.Line(5);
    if (Get(self, VAR(is_burning)).Truth())
    {
        Set(self, VAR(timer_is_burning_init), Call(BUILTIN(irandom_range), self, other, {1, 10}));
        Set(self, VAR(timer_is_burning_freq), Call(BUILTIN(irandom_range), self, other, {1, 6}));
        // This one roll from 1 to 6 drives both the flame sizes and the burst count. At 6 the
        // minimum size factor is (3 + 1) * 0.05 = 0.2, giving 0.05 to 0.4, and the maximum factor
        // is 1.12 * 0.5 = 0.56, giving 0.14 to 1.12.
        const double f = GetReal(self, VAR(timer_is_burning_freq));
        Set(self, VAR(part_fx_size_min), random(0.25, 2) * ((f * 0.5 + 1) * 0.05));
        Set(self, VAR(part_fx_size_max), random(0.25, 2) * ((f * 0.02 + 1) * 0.5));
        const double sizeMax = GetReal(self, VAR(part_fx_size_max));
        // The glow follows the flame's size: with sizeMax 0.5 its minimum falls between 0.5 and 3
        // and its maximum between 0.625 and 3.75.
        Set(self, VAR(part_fx_size_min_glow), random(0.5, 3) * (sizeMax * 2));
        Set(self, VAR(part_fx_size_max_glow), random(0.5, 3) * (sizeMax * 2.5));
        trace.Line(6);
        const double left = GetReal(self, VAR(bbox_left)), right = GetReal(self, VAR(bbox_right));
        const double top = GetReal(self, VAR(bbox_top)), bottom = GetReal(self, VAR(bbox_bottom));
        Set(self, VAR(part_fx_region_left), left);
        Set(self, VAR(part_fx_region_right), right);
        Set(self, VAR(part_fx_region_top), top);
        Set(self, VAR(part_fx_region_bottom), bottom);
        Set(self, VAR(part_fx_region_width), right - left);
        Set(self, VAR(part_fx_region_height), bottom - top);
        const Value glowType = Get(self, VAR(part_burning_fg_particle1_glow));
        Call(BUILTIN(part_type_alpha3), self, other, {glowType, 0.03, 0.01, 0});
        trace.Line(7);
        const double small = GetGlobalReal(VAR(RULER_SMALL)), medium = GetGlobalReal(VAR(RULER_MEDIUM));
        const double stageLeft = GetGlobalReal(VAR(STAGE_LEFT)), stageRight = GetGlobalReal(VAR(STAGE_RIGHT));
        // Sparks and flames share this height: with the stage centre at 300 and RULER_MEDIUM 100
        // it is 375.
        const double line = GetGlobalReal(VAR(STAGE_CENTER_Y)) + medium * 0.75;
        // irandom includes its upper bound, so 0 is one of six results and a spark appears in
        // about one step out of six.
        if (Equal(Call(BUILTIN(irandom), self, other, {5}).Real(), 0))
        {
            // The sparks may start up to one RULER_SMALL beyond either side of the stage; the
            // bounds are cut to whole numbers for the integer roll.
            const Value at = Call(BUILTIN(irandom_range), self, other,
                                  {std::trunc(stageLeft - small), std::trunc(stageRight + small)});
            Call(BUILTIN(part_particles_create), self, other,
                 {Get(self, VAR(part_sparks)), at, line, Get(self, VAR(part_sparks_particle1)), 1});
        }
        trace.Line(8);
        const double xscale = GetReal(self, VAR(image_xscale));
        const Value flameType = Get(self, VAR(part_burning_fg_particle1));
        // Sizes are set before the bursts because a particle takes its starting size when it is
        // created. The fourth value is the change per step: for a positive xscale the flames grow
        // slowly while the glow shrinks at twice that rate.
        Call(BUILTIN(part_type_size), self, other,
             {flameType, Get(self, VAR(part_fx_size_min)), Get(self, VAR(part_fx_size_max)), xscale * 0.001, 0});
        Call(BUILTIN(part_type_size), self, other,
             {glowType, Get(self, VAR(part_fx_size_min_glow)), Get(self, VAR(part_fx_size_max_glow)),
              xscale * -0.002, 0});
        trace.Line(9);
        // Rolls of 1 to 6 give bursts of 1, 1, 2, 2, 3 and 3; rounding up keeps the smallest roll
        // from asking for half a particle.
        const double burst = std::ceil(f * 0.5);
        const Value glow = Get(self, VAR(part_burning_fg_glow));
        const Value glowEmitter = Get(self, VAR(part_burning_fg_glow_emitter1));
        // The glow fills the sprite's bounding box, either evenly (0) or gathered towards its
        // middle (1), chosen anew for each burst.
        const Value distribution = Call(BUILTIN(choose), self, other, {0, 1});
        Call(BUILTIN(part_emitter_region), self, other,
             {glow, glowEmitter, left, right, top, bottom, 0, distribution});
        Call(BUILTIN(part_emitter_burst), self, other, {glow, glowEmitter, glowType, burst});
        trace.Line(10);
        const Value flames = Get(self, VAR(part_burning_fg));
        const Value flameEmitter = Get(self, VAR(part_burning_fg_emitter1));
        // Shape 3 is a line, and passing the same height twice keeps it level across the stage;
        // the distribution 0 spreads the flames evenly along it.
        Call(BUILTIN(part_emitter_region), self, other,
             {flames, flameEmitter, stageLeft, stageRight, line, line, 3, 0});
        Call(BUILTIN(part_emitter_burst), self, other, {flames, flameEmitter, flameType, burst});
    }

    trace.Line(11);
    CallScript(Script::scr_burning_sfx, self, other);
    // The gain is set outside the fire block and after the script, so it uses the sound id as the
    // script leaves it.
    Call(BUILTIN(audio_sound_gain), self, other,
         {Get(self, VAR(sfx_is_burning)), StateIs(self, VAR(fsm_state), "NONE") ? 0.05 : 0.25, 0});
}
