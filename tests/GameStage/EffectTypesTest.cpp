// An effect's particle types go with its systems: an owner that is destroyed, or loses its aura, leaves no
// particle type behind, so the types do not pile up with every entity of every stage.
#include "Files/Particle/Particle_Main.h"
#include "game/monster/Monster.h"
#include "tests/GameStage/StageWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Game;

// Makes each effect with its init script, ends it with its del script or its owner, and asks the
// particle engine whether the type still exists. The check goes through the handle kept in the
// owner's variable, which still holds its number after the type is gone.
class EffectTypes : public StageWorld
{
protected:
    void SetUp() override
    {
        StageWorld::SetUp();
        SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), "HIGH");
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        MakePlayer(0, 0);
    }
    static int32_t Handle(CInstance* owner, const VariableSlotRecord& v) { return ToIndex(GetReal(owner, v)); }
};

TEST_F(EffectTypes, DelDestroysTheTypesOfTheSystemsItDestroys)
{
    struct Row
    {
        const char* name;
        int32_t init, del;
        // Tells which inits are called with three arguments; the debris and sparks inits are
        // called with none.
        bool threeArguments;
        std::vector<const VariableSlotRecord*> types;
    };
    const Row rows[] = {
        {"smoke", Script::scr_part_smoking_init, Script::scr_part_smoking_del, true,
         {&VAR(part_smoking_bg_particle1), &VAR(part_smoking_fg_particle1)}},
        {"fire", Script::scr_part_burning_init, Script::scr_part_burning_del, true,
         {&VAR(part_burning_fg_particle1), &VAR(part_burning_fg_particle1_glow)}},
        {"damage aura", Script::scr_part_damage_increase_init, Script::scr_part_damage_increase_del, true,
         {&VAR(part_damage_increase_particle1)}},
        {"defence aura", Script::scr_part_defense_increase_init, Script::scr_part_defense_increase_del, true,
         {&VAR(part_defense_increase_particle1)}},
        {"both auras", Script::scr_part_damage_defense_init, Script::scr_part_damage_defense_del, true,
         {&VAR(part_damage_defense_particle1)}},
        {"debris", Script::scr_part_debris_init, Script::scr_part_debris_del, false, {&VAR(part_debris_particle1)}},
        {"sparks", Script::scr_part_sparks_init, Script::scr_part_sparks_del, false, {&VAR(part_sparks_particle1)}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CInstance* owner = Create(Object::obj_house_001, 100, 200);
        // The del scripts are run on a spawned owner, because before the spawn the smoke's del
        // leaves its systems in place.
        Set(owner, VAR(has_spawned), 1);
        if (row.threeArguments)
            CallScriptWith(row.init, owner, owner, {0, 0, 0});
        else
            CallScriptWith(row.init, owner, owner, {});
        // Another owner's type of the same effect must outlive this owner's del.
        CInstance* neighbour = Create(Object::obj_house_001, 300, 200);
        Set(neighbour, VAR(has_spawned), 1);
        if (row.threeArguments)
            CallScriptWith(row.init, neighbour, neighbour, {0, 0, 0});
        else
            CallScriptWith(row.init, neighbour, neighbour, {});
        // Without this check a type that was never made would pass the later test for being gone.
        for (const VariableSlotRecord* type : row.types)
            ASSERT_TRUE(ParticleType_Exists(Handle(owner, *type))) << type->pName;
        CallScriptWith(row.del, owner, owner, {});
        for (const VariableSlotRecord* type : row.types)
        {
            // Both handles are checked after one del: the owner's type must be gone and the
            // neighbour's still there, so a del that cleared types wholesale would fail.
            EXPECT_FALSE(ParticleType_Exists(Handle(owner, *type))) << type->pName;
            EXPECT_TRUE(ParticleType_Exists(Handle(neighbour, *type))) << type->pName;
        }
        CallScriptWith(row.del, neighbour, neighbour, {});
        CallScriptWith(row.del, neighbour, neighbour, {}); // a second del is harmless
        for (const VariableSlotRecord* type : row.types)
            EXPECT_FALSE(ParticleType_Exists(Handle(neighbour, *type))) << type->pName;
    }
}

TEST_F(EffectTypes, TheMonstersStreakTypeGoesWithTheMonster)
{
    // Alive to the end, or dead first: a death destroys the streak's system but not its type.
    for (bool diedFirst : {false, true})
    {
        SCOPED_TRACE(diedFirst);
        CInstance* monster = Create(Object::obj_monster_001, 100, 200);
        // Creating the monster has already made its streak. The handle goes into a local because
        // the monster is destroyed before the last check.
        const int32_t type = Handle(monster, VAR(part_fennQuill_particle1));
        ASSERT_TRUE(ParticleType_Exists(type));
        // This takes the streak's system away first, so the destroy that follows has to free the
        // type without relying on a live system.
        if (diedFirst) MonsterStopEffects(monster, monster);
        Call(BUILTIN(instance_destroy), monster, monster);
        EXPECT_FALSE(ParticleType_Exists(type));
    }
}
