// The power-ups' grant, banner and glow.
#include "game/pickups/PowerUp.h"

#include <cmath>

using namespace Game;

// Banner colours: yellow, sky blue and red (red in the low byte).
const PowerUpKind kPowerUpDash{Sprite::spr_powerup_dash_001, VAR(timer_unlimited_dash), "DASH", 65535, 0, false};
// The sum is 0 red, 160 green and 255 blue, which gives 16752640.
const PowerUpKind kPowerUpJump{
    Sprite::spr_powerup_jump_001, VAR(timer_unlimited_jump), "JUMP", 0 + 160 * 256 + 255 * 65536, 1, false};
const PowerUpKind kPowerUpAttackFire{
    Sprite::spr_powerup_attack_fire_001, VAR(timer_unlimited_attack_fire), "ATTACK FIRE", 255, 1, true};

// The two lambdas capture by reference and are run, if at all, before PickupStep returns, so what
// they refer to is still alive.
void PowerUpStep(CInstance*& self, CInstance*& other, const PowerUpKind& kind)
{
    // The timer is set and not added to: with 200 left, another pick-up brings it to 500, not 700.
    // Capturing self by reference lets the With put the monster in its place.
    const auto grant = [&]
    { With(ToIndex(GetGlobalReal(VAR(ID_PLAYER))), self, other, [&] { Set(self, kind.timer, 500); }); };
    const auto announce = [&]
    {
        const int32_t language = ToIndex(GetGlobalReal(VAR(LANG_DATA)));
        const Value text = GetGlobalAt(VAR(LANG_CURRENT), At(language, TextId::power_up));
        // Both bounds are 0, so the banner is always upright.
        const Value angle = Call(BUILTIN(irandom_range), self, other, {0, 0});
        const Value banner =
            CallScript(Script::scr_create_gib_text, self, other,
                       {GetGlobal(VAR(GUI_CENTER_X)), GetGlobalReal(VAR(GUI_TOP)) + GetGlobalReal(VAR(RULER_SMALL)),
                        0.9, 0.9, angle, Object::obj_gib_unlimited, 1, text, "FONT_DEFAULT_LARGE", 1, 1,
                        10 * GetGlobalReal(VAR(RULER_LARGE)), -1, kind.colour, 0, kind.blendMode});
        With(ToIndex(banner.Real()), self, other, [&] { Set(self, VAR(my_type), kind.type); });
    };
    PickupStep(self, other, {kind.sprite, grant, announce});
}

void PowerUpDraw(CInstance*& self, CInstance*& other, const PowerUpKind& kind)
{
    // Hidden only in the pause that stops the controls as well; a plain gameplay pause leaves it frozen.
    if (std::trunc(GetGlobalReal(VAR(PAUSE_GAMEPLAY))) > 0 && std::trunc(GetGlobalReal(VAR(PAUSE_CONTROLS))) > 0)
        return;
    // Before the first unpaused step the power-up has not been placed yet, so nothing is drawn.
    if (!Get(self, VAR(has_spawned)).Truth()) return;
    if (StateIs(self, VAR(fsm_state), "DIE [EXE]"))
    {
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        CallScript(Script::scr_draw_sprite, self, other);
        // Until the fade begins a second additive pass doubles the brightness, which makes the
        // flash of the pick-up.
        if (Equal(GetReal(self, VAR(image_alpha)), 1)) CallScript(Script::scr_draw_sprite, self, other);
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
        return;
    }
    if (kind.faintCopy)
    {
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
        // The script draws with the instance's own alpha, so that is lowered for one call and put
        // back before the glow is drawn.
        Set(self, VAR(image_alpha_prev), Get(self, VAR(image_alpha)));
        Set(self, VAR(image_alpha), 0.25);
        CallScript(Script::scr_draw_sprite, self, other);
        Set(self, VAR(image_alpha), Get(self, VAR(image_alpha_prev)));
    }
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    CallScript(Script::scr_draw_sprite, self, other);
    // The blend mode outlives this event, so leaving it additive would spill onto whatever is
    // drawn next.
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}
