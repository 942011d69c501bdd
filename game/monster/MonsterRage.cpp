// The rage: the monster stops, cannot be hurt, roars, and after a wind-up sends a shock wave along the
// ground to both sides that widens each step; wider still when it is in a critical state.
#include "game/monster/Monster.h"

#include <cmath>

using namespace Game;

void MonsterRageEntry(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(timer_rage), 100);
    Set(self, VAR(attack_width), 0.1 * GetGlobalReal(VAR(RULER_TINY)));
    double target = GetGlobalReal(VAR(RULER_MEDIUM));
    const double critical = std::trunc(MonsterReal(self, VAR(num_critical)));
    if (critical == 1)
        target *= 3;
    else if (critical == 2)
        target *= 2;
    Set(self, VAR(attack_width_target), target);
    Set(self, VAR(timer_is_being_hit), 0);
    Set(self, VAR(timer_is_critical), 100);
    Set(self, VAR(num_critical), 4);
    if (!MonsterOn(self, VAR(first_rage))) Set(self, VAR(first_rage), 1);
    MonsterPlay(self, other, Sound::sfx_rage, 0.95, 1.05);
    Set(self, VAR(is_invincible), 1);
    Set(self, VAR(fsm_state), "NONE");
    Set(self, VAR(fsm_action), "NONE");
    Set(self, VAR(fsm_attack), "RAGE [EXE]");
    Set(self, VAR(fsm_anim), "RAGE [INI]");
}

static void Wave(CInstance*& self, CInstance*& other)
{
    const double left = MonsterReal(self, VAR(timer_rage)) - 1;
    Set(self, VAR(timer_rage), left);
    if (Equal(left, 80)) CallScript(Script::scr_audio_play, self, other, {Sound::sfx_smash_001, 50, 0, 1, 0});
    if (Greater(left, 60))
    {
        if (Less(left, 80))
        {
            const double width = MonsterReal(self, VAR(attack_width));
            const double x = MonsterReal(self, VAR(x));
            const double y = MonsterReal(self, VAR(y));
            CallScript(Script::scr_attack_exe, self, other,
                       {x - width, y - 0.9 * GetGlobalReal(VAR(RULER_TINY)), x + width,
                        y + GetGlobalReal(VAR(RULER_SMALL)), Object::obj_playerCanHit, 1, "BEING HIT", "PHYSICAL"});
            Set(self, VAR(attack_width), width + (MonsterReal(self, VAR(attack_width_target)) - width) * 0.2);
        }
    }
    else
        MonsterAttackReset(self, other);
    const int32_t camera = MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA)));
    if (Equal(left, 72))
    {
        const double tiny = GetGlobalReal(VAR(RULER_TINY));
        With(camera, self, other, [&] { CallScript(Script::scr_shake_exe, self, other, {tiny, 75}); });
    }
    if (Less(left, 100))
        With(camera, self, other, [&] {
            if (!Equal(GetReal(self, VAR(zoom_target)), 0.75)) MonsterEaseZoom(self, 0.75, 0.5);
        });
}

void MonsterRage(CInstance*& self, CInstance*& other)
{
    if (Greater(MonsterReal(self, VAR(timer_rage)), 0.5))
        Wave(self, other);
    else
        Set(self, VAR(fsm_attack), "IDLE [INI]");
    // The end of the rage's own animation, which starts after the entry: in the entry step the frame and
    // length are still those of the animation the rage cut off, whose loop may be about to wrap.
    if (MonsterIs(self, VAR(fsm_anim), "RAGE [EXE]") && CallScript(Script::scr_is_animation_done, self, other).Truth())
        Set(self, VAR(fsm_attack), "IDLE [INI]");
    if (!MonsterIs(self, VAR(fsm_attack), "IDLE [INI]")) return;
    MonsterAttackReset(self, other);
    // The stage's end made the monster untouchable for its closing: a rage running out then leaves it so.
    if (!Call(BUILTIN(instance_exists), self, other, {Object::obj_ENDGAME}).Truth())
        Set(self, VAR(is_invincible), 0);
    Set(self, VAR(fsm_state), "IDLE [INI]");
    Set(self, VAR(fsm_action), "IDLE [INI]");
}
