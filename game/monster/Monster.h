// The sections of the monster's long Step event, one function each, in the order the Step runs them; all
// run on the monster (self) and keep other as the event received it. They live at global scope, where the
// variable records are declared.
#pragma once

#include "game/Game.h"
#include "game/entities/ComponentFlags.h"
#include "game/entities/EntityKinds.h"

#include <initializer_list>

// Skeleton sprite, scale and animation blends, redone whenever the graphics scale changes.
void MonsterSkeletonSetUp(CInstance*& self, CInstance*& other);
// The blends between the monster's animations; those into and out of the pain overlay are optional.
void MonsterInstallMixes(CInstance* self, CInstance* other, bool withPain);
// The end of a stage for the monster: its particles, the camera's shake and the screen overlays go.
void MonsterStopEffects(CInstance*& self, CInstance*& other);

// What the Step clears of the player's input it clears for itself; while the closing banner of the stage is up,
// what it cleared is given back once the Step is over, for the banner after it.
constexpr size_t kMonsterInputFlags = 16;
class MonsterInputKeep
{
public:
    MonsterInputKeep(CInstance* self, CInstance* other);
    void GiveBack() const;

private:
    bool m_Keep = false;
    Game::Value m_Flags[kMonsterInputFlags];
};

// The gates at the top of the Step: rage button and quit request.
void MonsterRageButton(CInstance*& self, CInstance*& other);
void MonsterQuitRequest(CInstance*& self, CInstance*& other);
// The two pauses that end the Step early; true when the Step goes straight to its tail.
bool MonsterPaused(CInstance*& self, CInstance*& other);
// Game over and the ice freeze, which clear the player's input for the rest of the Step.
void MonsterGameOverAndFreeze(CInstance*& self, CInstance*& other);

// The main state: spawn, and walking with its wall bounces.
void MonsterSpawn(CInstance*& self, CInstance*& other);
void MonsterGroundState(CInstance*& self, CInstance*& other);
void MonsterSpawnComponents(CInstance* self, CInstance* other);
// The quill particles configured over the whole stage but streaming nothing.
void MonsterQuietParticles(CInstance* self, CInstance* other);
// One direction held while walking; the other direction's state is given.
void MonsterSteer(CInstance*& self, CInstance*& other, double direction, bool otherHeld);
// Standing walls just ahead, met below their top, turn the horizontal speed about.
void MonsterWallBounce(CInstance*& self, CInstance*& other);
// A standing wall right ahead, met below its top, zeroes the horizontal speed and its target.
void MonsterWallStop(CInstance*& self, CInstance*& other);
// Two presses of the facing direction on the ground ask for a dash.
void MonsterDashRequest(CInstance*& self, CInstance*& other);
// Jump, flight and landing.
void MonsterJumpMachine(CInstance*& self, CInstance*& other);
void MonsterLanding(CInstance*& self, CInstance*& other);
void MonsterCameraTargetAirborne(CInstance*& self, CInstance*& other);
// The rampage while the health meter is full: music, overlays, the camera's shake and the drain.
void MonsterRampage(CInstance*& self, CInstance*& other);
// Dash, bite, fire breath and rage.
void MonsterActionMachine(CInstance*& self, CInstance*& other);
void MonsterDashEntry(CInstance*& self, CInstance*& other);
void MonsterDash(CInstance*& self, CInstance*& other);
void MonsterEatEntry(CInstance*& self, CInstance*& other);
void MonsterEat(CInstance*& self, CInstance*& other);
void MonsterFireEntry(CInstance*& self, CInstance*& other);
void MonsterFire(CInstance*& self, CInstance*& other);
void MonsterRageEntry(CInstance*& self, CInstance*& other);
void MonsterRage(CInstance*& self, CInstance*& other);
// Contact damage, animation layer, timers, gravity, rampage flags, egg threshold, power-ups and texts.
void MonsterDashContact(CInstance*& self, CInstance*& other);
void MonsterAnimationLayer(CInstance*& self, CInstance*& other);
// Starts the animation of a jump or action request; whether there was one.
bool MonsterStartAction(CInstance* self, CInstance* other);
void MonsterUpkeep(CInstance*& self, CInstance*& other);
void MonsterDrainBabies(CInstance*& self, CInstance*& other);
void MonsterHitTimers(CInstance* self);
void MonsterRampageFlags(CInstance* self);
// The score passing the next egg's threshold asks for the pause in which the egg is laid.
void MonsterEggThreshold(CInstance*& self, CInstance*& other);
// Its two halves: the threshold moved on when the score passed it; the pause asked for.
bool MonsterEggPassed(CInstance* self, CInstance* other);
void MonsterEggRequest(CInstance*& self, CInstance*& other);
void MonsterPowerUps(CInstance*& self, CInstance*& other);
// The reminder to eat and the controls help.
void MonsterTutorial(CInstance*& self, CInstance*& other);
// Runs on every Step that gets this far, also the paused ones.
void MonsterTail(CInstance*& self, CInstance*& other);

// Drawing: the flash and frozen overlays, the debug marks, the GUI debug texts and the red screen.
void MonsterDrawOverlays(CInstance* self, CInstance* other);
void MonsterDrawDebug(CInstance* self, CInstance* other);
void MonsterDrawGuiDebug(CInstance* self, CInstance* other, bool withCombo);
void MonsterDrawRedScreen(CInstance* self, CInstance* other, double alpha);

// The snarl of the dash, bite and fire-breath entries.
void MonsterSnarl(CInstance* self, CInstance* other);
// Plays a sound at a random pitch in [low, high); the voice.
Game::Value MonsterPlay(CInstance* self, CInstance* other, int32_t sound, double low, double high);
// The attack component reset with the monster's own settings.
void MonsterAttackReset(CInstance*& self, CInstance*& other);
// The camera's zoom eased towards the goal by the fraction of the gap, in the language's arithmetic: a zoom that is
// no number is its runtime error.
void MonsterEaseZoom(CInstance* camera, double goal, double fraction);

// The instance an id global names (ID_CAMERA ...); a global that holds no number, or a number that is no
// integer (NaN, an infinity, one beyond the range), names none rather than the monster itself.
inline int32_t MonsterInstanceOf(const Game::Value& id)
{
    return id.IsNumber() ? Game::WithTarget(id.Real()) : -4;
}

// Small readers of the monster's own variables.
inline double MonsterReal(CInstance* self, const VariableSlotRecord& variable) { return Game::GetReal(self, variable); }
inline bool MonsterOn(CInstance* self, const VariableSlotRecord& variable) { return Game::Get(self, variable).Truth(); }
inline bool MonsterGlobalOn(const VariableSlotRecord& variable) { return Game::GetGlobal(variable).Truth(); }
inline bool MonsterHolds(CInstance* self, const VariableSlotRecord& state, const char* word)
{
    return StateHolds(Game::Get(self, state), word);
}
inline bool MonsterIs(CInstance* self, const VariableSlotRecord& state, const char* name)
{
    return Game::StateIs(Game::Get(self, state), name);
}
