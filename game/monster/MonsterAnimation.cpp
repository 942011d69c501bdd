// Turns the monster's animation requests into skeleton animations, and lays a short pain animation over
// them on its second track when the monster gets hurt.
#include "game/monster/Monster.h"

#include <cmath>

using namespace Game;

namespace
{
// The animations that pain may not cover. The jump is missing from both lists, so pain can be laid
// over a jump as well as over idle and walk.
const char* const kActionAnimations[] = {"egg_001", "eat_001", "rage_001", "dash_001", "attack_fire_001"};
// Parts of state names, so one word covers both the request and the running state: ATTACK fits
// ATTACK FIRE [INI] and ATTACK FIRE [EXE].
const char* const kActionRequests[] = {"EAT", "RAGE", "DASH", "ATTACK"};

// Idle and walk have no row, because their animation depends on the monster's condition and is
// picked by Variant.
struct Request
{
    const char* request;
    const char* animation;
    const char* running;
};
constexpr Request kRequests[] = {
    {"JUMP [INI]", "jump_001", "JUMP [EXE]"},          {"DASH [INI]", "dash_001", "DASH [EXE]"},
    {"EAT [INI]", "eat_001", "EAT [EXE]"},             {"RAGE [INI]", "rage_001", "RAGE [EXE]"},
    {"ATTACK FIRE [INI]", "attack_fire_001", "ATTACK FIRE [EXE]"},
};
} // namespace

// Looks at the skeleton and at the request, since an action already asked for may not have reached
// the main track yet.
static bool ActionPlaying(CInstance* self, CInstance* other)
{
    const Value main = Call(BUILTIN(skeleton_animation_get), self, other);
    for (const char* name : kActionAnimations)
        if (StateIs(main, name)) return true;
    for (const char* word : kActionRequests)
        if (MonsterHolds(self, VAR(fsm_anim), word)) return true;
    return false;
}

static bool PainPlaying(CInstance* self, CInstance* other)
{
    return StateIs(Call(BUILTIN(skeleton_animation_get_ext), self, other, {1}), "pain_001");
}

// The idle or walk variant: the tired ones follow the HUD's warning level once the monster is hurt.
static void Variant(CInstance*& self, CInstance*& other, const char* first, const char* second, const char* third)
{
    const auto play = [&](const char* name) {
        // Set only when it differs, so an animation already playing is not started over.
        if (!StateIs(Call(BUILTIN(skeleton_animation_get), self, other), name))
            Call(BUILTIN(skeleton_animation_set), self, other, {name});
    };
    if (!Less(MonsterReal(self, VAR(num_hp)), MonsterReal(self, VAR(num_hp_max))))
    {
        play(first);
        return;
    }
    CInstance* monster = self;
    // Without a HUD instance the block does not run and the present animation stays.
    With(Object::obj_gui_hud, self, other, [&] {
        // Fractions are dropped, so 2.7 counts as level 2. Any level other than 2 or 3 gives the
        // first variant.
        const double level = std::trunc(GetReal(self, VAR(current_warning)));
        CInstance* hud = self;
        // The skeleton calls act on self, so the monster takes the HUD's place for them. The HUD
        // has to be put back before With goes on.
        self = monster;
        play(level == 3 ? third : level == 2 ? second : first);
        self = hud;
    });
}

void MonsterAnimationLayer(CInstance*& self, CInstance*& other)
{
    // Closing this gate also halts the countdown of a pain animation already running.
    if (!MonsterOn(self, VAR(can_anim_change))) return;
    CInstance* monster = self;
    // The monster frozen and hidden at game over keeps a hit it takes then flagged to the end: it cries out for
    // none of it.
    if (!MonsterGlobalOn(VAR(GAMEPLAY_IS_RAMPAGING)) && !MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER)))
        With(Object::obj_gui_hud, self, other, [&] {
            const bool risen = Greater(GetReal(self, VAR(current_warning)), GetReal(self, VAR(last_current_warning)));
            CInstance* hud = self;
            self = monster;
            // A risen warning level always triggers; a hit alone does so for one of the eleven
            // values from 0 to 10. The draw is only made when the level has not risen and the hit
            // flag is on.
            const bool trigger =
                risen || (IntegerPartOn(Get(self, VAR(is_hit))) &&
                          Equal(Call(BUILTIN(irandom), self, other, {10}).Real(), 0));
            if (trigger && !PainPlaying(self, other) && !ActionPlaying(self, other))
            {
                Call(BUILTIN(skeleton_animation_set_ext), self, other, {"pain_001", 1});
                // Counted in calls of this function. A duration of 0.5 gives a timer of 3, so
                // three passes count down and the fourth clears the track.
                Set(self, VAR(timer_anim_pain),
                    Call(BUILTIN(skeleton_animation_get_duration), self, other, {"pain_001"}).Real() * 6);
                const Value sound = Call(BUILTIN(choose), self, other, {Sound::sfx_ouch1, Sound::sfx_ouch2});
                const Value pitch = Call(BUILTIN(random_range), self, other, {0.95, 1.05});
                const Value voice = CallScript(Script::scr_audio_play, self, other, {sound});
                Call(BUILTIN(audio_sound_pitch), self, other, {voice, pitch});
            }
            self = hud;
        });

    if (PainPlaying(self, other))
    {
        const double left = MonsterReal(self, VAR(timer_anim_pain));
        if (Greater(left, 0.5))
            Set(self, VAR(timer_anim_pain), left - 1);
        else
            Call(BUILTIN(skeleton_animation_clear), self, other, {1});
        // An action that begins during the pain cuts it short, whatever is left on the timer.
        if (ActionPlaying(self, other)) Call(BUILTIN(skeleton_animation_clear), self, other, {1});
    }

    if (MonsterIs(self, VAR(fsm_anim), "IDLE [INI]"))
    {
        Variant(self, other, "idle_001", "idle_002", "idle_003");
        // The variant is chosen only on a request, so a warning level that changes during idle or
        // walk shows at the next [INI].
        Set(self, VAR(fsm_anim), "IDLE [EXE]");
        return;
    }
    if (MonsterIs(self, VAR(fsm_anim), "WALK [INI]"))
    {
        Variant(self, other, "walk_001", "walk_002", "walk_003");
        Set(self, VAR(fsm_anim), "WALK [EXE]");
        return;
    }
    MonsterStartAction(self, other);
}

// Writing the running name uses the request up, so the animation starts once and not on every
// Step. Any other state name is left as it is and gives false.
bool MonsterStartAction(CInstance* self, CInstance* other)
{
    for (const Request& request : kRequests)
        if (MonsterIs(self, VAR(fsm_anim), request.request))
        {
            Call(BUILTIN(skeleton_animation_set), self, other, {request.animation});
            Set(self, VAR(fsm_anim), request.running);
            return true;
        }
    return false;
}
