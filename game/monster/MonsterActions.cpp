// The monster's action machine: idle waits for the bite and fire buttons; the dash, bite, fire breath and
// rage run as its other states.
#include "game/monster/Monster.h"

using namespace Game;

// Reads the three settings back and hands them to the init script, so that the reset does not
// replace them with other values.
void MonsterAttackReset(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_attack_init, self, other,
               {Get(self, VAR(can_attack)), Get(self, VAR(num_attack)), Get(self, VAR(my_target))});
}

// With a zoom of 1, a goal of 2 and a fraction of 0.1, the gap is 1 and the zoom becomes 1.1, then
// 1.19 on the next call. The steps shrink with the gap, so a fraction below 1 approaches the goal
// without overshooting.
void MonsterEaseZoom(CInstance* camera, double goal, double fraction)
{
    Value zoom = Get(camera, VAR(zoom_target));
    Value gap;
    RealSubRValue(gap.Raw(), goal, zoom.Raw());
    Value step;
    RValueMulReal(step.Raw(), gap.Raw(), fraction);
    RValue_AddAssign(zoom.Raw(), step.Raw());
    Set(camera, VAR(zoom_target), zoom);
}

// The pitch is set on the voice that playing returns, not on the sound, so other voices of the
// same sound keep theirs.
Value MonsterPlay(CInstance* self, CInstance* other, int32_t sound, double low, double high)
{
    const Value voice = CallScript(Script::scr_audio_play, self, other, {sound});
    Call(BUILTIN(audio_sound_pitch), self, other, {voice, Call(BUILTIN(random_range), self, other, {low, high})});
    return voice;
}

void MonsterSnarl(CInstance* self, CInstance* other)
{
    const Value sound =
        Call(BUILTIN(choose), self, other, {Sound::sfx_snarl_001, Sound::sfx_snarl_002, Sound::sfx_snarl_003});
    const Value voice = CallScript(Script::scr_audio_play, self, other, {sound});
    Call(BUILTIN(audio_sound_pitch), self, other, {voice, Call(BUILTIN(random_range), self, other, {0.6, 1.5})});
}

static void MonsterIdleEntry(CInstance*& self, CInstance*& other)
{
    MonsterAttackReset(self, other);
    Set(self, VAR(fsm_attack), "IDLE [EXE]");
}

static void MonsterIdle(CInstance*& self, CInstance*&)
{
    // Cleared on every idle call, so the flag cannot outlast a dash that has returned to idle.
    Set(self, VAR(is_dashing), 0);
    // A bite needs the ground within reach and not the rise of a jump; fire wins over a bite.
    if (MonsterGlobalOn(VAR(INPUT_ACTION3_PRESSED)) &&
        !Less(MonsterReal(self, VAR(y)) + GetGlobalReal(VAR(RULER_TINY)), GetGlobalReal(VAR(ROOM_GROUND))))
    {
        // Set first and taken back by the next test if the monster is rising. With the ground at
        // 1000 and RULER_TINY at 100, a bite needs a y of at least 900.
        Set(self, VAR(fsm_attack), "EAT [INI]");
        if (MonsterIs(self, VAR(fsm_action), "JUMP [EXE]") && Less(MonsterReal(self, VAR(num_vspeed)), 0))
            Set(self, VAR(fsm_attack), "IDLE [EXE]");
    }
    // Has no ground test, so fire can also start high in a jump.
    if (MonsterGlobalOn(VAR(INPUT_ACTION2_PRESSED))) Set(self, VAR(fsm_attack), "ATTACK FIRE [INI]");
}

namespace
{
using Handler = void (*)(CInstance*&, CInstance*&);
// One row per state: the entry name with its one-time handler, and the running name with the
// handler called on each pass.
struct MonsterState
{
    const char* entry;
    Handler enter;
    const char* running;
    Handler run;
};
} // namespace

static const MonsterState* States()
{
    static const MonsterState states[] = {
        {"IDLE [INI]", MonsterIdleEntry, "IDLE [EXE]", MonsterIdle},
        {"DASH [INI]", MonsterDashEntry, "DASH [EXE]", MonsterDash},
        {"EAT [INI]", MonsterEatEntry, "EAT [EXE]", MonsterEat},
        {"ATTACK FIRE [INI]", MonsterFireEntry, "ATTACK FIRE [EXE]", MonsterFire},
        {"RAGE [INI]", MonsterRageEntry, "RAGE [EXE]", MonsterRage},
    };
    return states;
}

// The entries are tried before the running states, so an entry that writes its [EXE] name is
// followed by its first run in the same call, as with idle. A request written by a running
// handler, such as EAT [INI] from MonsterIdle, waits for the next call.
void MonsterActionMachine(CInstance*& self, CInstance*& other)
{
    const MonsterState* states = States();
    // The bound has to match the number of rows in States, here and in the second loop.
    for (int i = 0; i < 5; ++i)
        if (MonsterIs(self, VAR(fsm_attack), states[i].entry))
        {
            states[i].enter(self, other);
            break;
        }
    for (int i = 0; i < 5; ++i)
        if (MonsterIs(self, VAR(fsm_attack), states[i].running))
        {
            states[i].run(self, other);
            break;
        }
}
