// The monster's test world.
#include "tests/GameMonster/MonsterWorld.h"

#include <cstring>
#include <string>

using namespace Game;

namespace
{
// Sets up the stage's globals and one monster, and turns button names into the global flags that
// drive it. A single table pairs each button name with its pressed and held flags: Press and Hold
// look up a row by name, while Step and ReleaseAll walk the whole table. SetUp has to come first,
// because stepping and reading animations use the monster it creates. The remaining helpers put
// further entities into a ready-made state without stepping them there.
struct Input
{
    const char* name;
    VariableSlotRecord* pressed;
    VariableSlotRecord* held;
};
} // namespace

static const Input* Inputs()
{
    // The row of nulls ends the table: the loops stop at its null name, so a new button goes above
    // it.
    static const Input inputs[] = {
        {"UP", &VAR(INPUT_UP_PRESSED), &VAR(INPUT_UP_HELD)},
        {"DOWN", &VAR(INPUT_DOWN_PRESSED), &VAR(INPUT_DOWN_HELD)},
        {"LEFT", &VAR(INPUT_LEFT_PRESSED), &VAR(INPUT_LEFT_HELD)},
        {"RIGHT", &VAR(INPUT_RIGHT_PRESSED), &VAR(INPUT_RIGHT_HELD)},
        {"ACTION1", &VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION1_HELD)},
        {"ACTION2", &VAR(INPUT_ACTION2_PRESSED), &VAR(INPUT_ACTION2_HELD)},
        {"ACTION3", &VAR(INPUT_ACTION3_PRESSED), &VAR(INPUT_ACTION3_HELD)},
        {"ACTION4", &VAR(INPUT_ACTION4_PRESSED), &VAR(INPUT_ACTION4_HELD)},
        {nullptr, nullptr, nullptr},
    };
    return inputs;
}

static const Input& Find(const char* name)
{
    const Input* input = Inputs();
    // The match is exact, case included. A name that is not in the table ends on the closing row,
    // whose flag pointers are null, and callers dereference them at once.
    while (input->name != nullptr && std::strcmp(input->name, name) != 0)
        ++input;
    return *input;
}

void MonsterWorld::SetUp()
{
    EntitiesWorld::SetUp();
    if (HasFatalFailure()) return;
    SetGlobal(VAR(ROOM_LEFT), 0);
    SetGlobal(VAR(ROOM_TOP), 0);
    SetGlobal(VAR(ROOM_RIGHT), 4000);
    SetGlobal(VAR(ROOM_WIDTH), 4000);
    SetGlobal(VAR(ROOM_GROUND), kGround);
    SetGlobal(VAR(ROOM_BOTTOM), kGround + 100);
    SetGlobal(VAR(STAGE_TOP), -500);
    SetGlobal(VAR(RULER_COLLISION), 10);
    SetGlobal(VAR(ASSET_TYPE), 25);
    SetGlobal(VAR(ASSET_SCALE), 1);
    SetGlobal(VAR(DEBUG_MODE), 0);
    for (const VariableSlotRecord* flag : {&VAR(PAUSE_GAMEPLAY), &VAR(PAUSE_CONTROLS), &VAR(PAUSE_GAMEPLAY_AND_ROVORO),
                                           &VAR(GAMEPLAY_GAMEOVER), &VAR(GAMEPLAY_ENDING), &VAR(GAMEPLAY_IS_RAMPAGING)})
        SetGlobal(*flag, 0);
    ReleaseAll();
    RecordScript(Script::scr_audio_play, "scr_audio_play", 77);
    // Read once, here, so a suite that wants real attacks has to clear the flag before this SetUp
    // runs.
    if (m_RecordAttacks)
    {
        RecordScript(Script::scr_attack_exe, "scr_attack_exe");
        RecordScript(Script::scr_attack_magic_shield_exe, "scr_attack_magic_shield_exe");
    }
    Record(BUILTIN(show_debug_message), "show_debug_message");
    // Created after the globals and the recorders, so whatever its creation reads or calls already
    // finds them in place.
    m_Monster = Create(Object::obj_monster_001, kStartX, kGround);
    SetGlobal(VAR(ID_PLAYER), m_Monster->m_ID);
}

void MonsterWorld::Step(int count)
{
    for (int i = 0; i < count; ++i)
    {
        vtl_Object_obj_monster_001_Step_0(m_Monster, m_Monster);
        // Cleared inside the loop, so after one Press a Step(3) shows the press to the first step
        // alone, while the held flag stays set for all three.
        for (const Input* input = Inputs(); input->name != nullptr; ++input)
            SetGlobal(*input->pressed, 0);
    }
}

void MonsterWorld::Press(const char* input)
{
    SetGlobal(*Find(input).pressed, 1);
    SetGlobal(*Find(input).held, 1);
}

void MonsterWorld::Hold(const char* input, bool held)
{
    // The pressed flag is left alone, so this gives a button that is down without having just gone
    // down.
    SetGlobal(*Find(input).held, held ? 1 : 0);
}

void MonsterWorld::ReleaseAll()
{
    for (const Input* input = Inputs(); input->name != nullptr; ++input)
    {
        SetGlobal(*input->pressed, 0);
        SetGlobal(*input->held, 0);
    }
}

std::string MonsterWorld::Animation(int track)
{
    const Value name = track == 0 ? Call(BUILTIN(skeleton_animation_get), m_Monster, m_Monster)
                                  : Call(BUILTIN(skeleton_animation_get_ext), m_Monster, m_Monster, {track});
    // A std::string must not be built from a null pointer, so a result without text becomes an
    // empty string.
    return name.Text() != nullptr ? name.Text() : "";
}

CInstance* MonsterWorld::Victim(int32_t object, double x, double y, bool edible)
{
    CInstance* victim = Create(object, x, y);
    victim->SetSpriteIndex(Sprite::spr_debris_wood_25);
    CallScript(Script::scr_weakness_init, victim, victim, {edible ? 1 : 0, 1, 1});
    // Its effects as a spawn step starts them, switched off; its Destroy frees them.
    for (int32_t effect : {Script::scr_part_smoking_init, Script::scr_part_burning_init,
                           Script::scr_part_damage_increase_init, Script::scr_part_defense_increase_init,
                           Script::scr_part_damage_defense_init})
        CallScript(effect, victim, victim, {0, 0, 0});
    // These are written by hand so that the entity counts as spawned and idle without having taken
    // a step.
    Set(victim, VAR(has_spawned), 1);
    Set(victim, VAR(num_health), 10);
    Set(victim, VAR(is_invincible), 0);
    Set(victim, VAR(is_in_magic_shield), 0);
    Set(victim, VAR(fsm_state), "IDLE [EXE]");
    return victim;
}

CInstance* MonsterWorld::ShieldUnderALanding(CInstance* monster)
{
    CInstance* shield = Create(Object::obj_magic_shield_001, kStartX, kGround);
    Set(shield, VAR(has_spawned), 1);
    Set(shield, VAR(num_health), 20);
    Set(shield, VAR(fsm_state), "IDLE [EXE]");
    // The modifier of 20 equals the shield's 20 health set above.
    Set(monster, VAR(num_attack), 1);
    Set(monster, VAR(num_attack_mod), 20);
    Set(monster, VAR(fsm_action), "JUMP [EXE]");
    // A landing caught in one instant: the action is still the jump, but the monster is on the
    // ground with no vertical speed.
    Set(monster, VAR(is_touching_ground), 1);
    Set(monster, VAR(num_vspeed), 0);
    return shield;
}
