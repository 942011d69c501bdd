// The monster teaches as it plays: a warning to eat when the meter stays empty after the first meal, and
// a few seconds into the stage the controls and the dash instruction, each taken down once used.
#include "game/monster/Monster.h"

#include "game/monster/TutorialText.h"

#include <cmath>
#include <string>

using namespace Game;

// Drives two separate lessons from the first_* flags that the monster's other machines raise.
// EatReminder counts down timer_warn_to_eat while the meter is empty; ControlsHelp uses
// timer_show_controls as a countdown above zero and as a phase number from zero down to -4. Both
// put up texts through ShowText, keep the ids in the monster's variables and take them down
// through Dismiss, whose result decides whether the controls lesson moves on.
static bool Whole(CInstance* self, std::initializer_list<const VariableSlotRecord*> flags)
{
    for (const VariableSlotRecord* flag : flags)
        if (!IntegerPartOn(Get(self, *flag))) return false;
    return true;
}

// Differs from Whole in testing the value's plain truth instead of its integer part. Both stop at
// the first flag that fails and would pass an empty list.
static bool AllSet(CInstance* self, std::initializer_list<const VariableSlotRecord*> flags)
{
    for (const VariableSlotRecord* flag : flags)
        if (!Get(self, *flag).Truth()) return false;
    return true;
}

// A text shown as a warning on the GUI layer, centred across the screen; its id.
static Value ShowText(CInstance* self, CInstance* other, double y, double scale, const std::string& text,
                      const char* font, double valign, double colour)
{
    const Value id = CallScript(Script::scr_create_gib_text, self, other,
                                {GetGlobal(VAR(GUI_CENTER_X)), y, scale, scale, 0, Object::obj_gib_text, 1,
                                 text.c_str(), font, 1, valign, -1, -1, colour, 0, 1});
    // The text is a different instance, so its state is set through the id; self is still the
    // caller here.
    SetOn(id, VAR(fsm_state), "SPAWN WARNING [INI]");
    return id;
}

// Takes the text whose id the variable holds down, unless it has finished; whether it did.
static bool Dismiss(CInstance*& self, CInstance*& other, const VariableSlotRecord& text, bool spawnedOnly = false)
{
    // A return inside the block leaves just the block, so the outcome travels out through this
    // captured variable. It stays false when there is no such text, when the text has finished, or
    // when spawnedOnly is asked and it has not spawned yet.
    bool dismissed = false;
    With(MonsterInstanceOf(Get(self, text)), self, other,
         [&]
         {
             if (StateIs(self, VAR(fsm_state), "NONE")) return;
             if (spawnedOnly && !IntegerPartOn(Get(self, VAR(has_spawned)))) return;
             Set(self, VAR(fsm_state), "IDLE NORMAL [EXE]");
             dismissed = true;
         });
    return dismissed;
}

static bool Gamepad(CInstance* self, CInstance* other)
{
    return Call(BUILTIN(gamepad_is_connected), self, other, {0}).Truth();
}

static void EatReminder(CInstance*& self, CInstance*& other)
{
    // first_eat is cleared again each time the warning goes up, so this second flag keeps the fact
    // that the monster has eaten at all.
    if (MonsterOn(self, VAR(first_eat))) Set(self, VAR(first_eat_forever), 1);
    // Before the first meal there is nothing to remind of. After a warning the same test holds the
    // reminder back until another meal raises first_eat, and that meal takes the warning texts
    // down below.
    if (!IntegerPartOn(Get(self, VAR(first_eat))) || MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER))) return;
    Dismiss(self, other, VAR(gib_text_tutorial1), true);
    Dismiss(self, other, VAR(gib_text_tutorial2), true);
    Dismiss(self, other, VAR(gib_text_tutorial3), true);

    // An empty meter alone is not enough: num_critical must stand at 4, the value the spawn and
    // the rage give it, no power-up may be running, and no rampage may have ended yet.
    const bool empty =
        !Greater(MonsterReal(self, VAR(num_health)), 0) && Equal(MonsterReal(self, VAR(num_critical)), 4) &&
        !Greater(MonsterReal(self, VAR(timer_unlimited_dash)), 0) &&
        !Greater(MonsterReal(self, VAR(timer_unlimited_jump)), 0) &&
        !Greater(MonsterReal(self, VAR(timer_unlimited_attack_fire)), 0) && !MonsterOn(self, VAR(first_rampage_end));
    if (!empty)
    {
        // Any step that is not empty restores the full wait, so only an unbroken hungry stretch
        // leads to the warning.
        Set(self, VAR(timer_warn_to_eat), Get(self, VAR(timer_warn_to_eat_init)));
        return;
    }
    const double left = MonsterReal(self, VAR(timer_warn_to_eat));
    if (Greater(left, 0))
    {
        Set(self, VAR(timer_warn_to_eat), left - 1);
        return;
    }
    // Index 3 is the eat action, the same numbering ShowControls uses. The entries are written
    // before the texts are created.
    TutorialWriteEntry(TextId::hint_eat_keyboard, TutorialEntry(TextId::hint_eat_before_key) +
                                                      TutorialKey(self, other, 3) +
                                                      TutorialEntry(TextId::hint_eat_after_key));
    TutorialWriteEntry(TextId::hint_eat_gamepad, TutorialEntry(TextId::hint_eat_before_key) +
                                                     TutorialKey(self, other, 3) + " / " + TutorialPad(self, other, 3) +
                                                     TutorialEntry(TextId::hint_eat_after_key));
    const double top = GetGlobalReal(VAR(GUI_TOP));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    Set(self, VAR(gib_text_tutorial3),
        ShowText(self, other, top + small + small * 0.4, 1, "", "FONT_DEFAULT_LARGE", 1, 255));
    Set(self, VAR(gib_text_tutorial2),
        ShowText(self, other, top + small * 1.35 + small * 0.4, Gamepad(self, other) ? 0.9 : 1, "",
                 "FONT_DEFAULT_MEDIUM", 1, 190));
    // Rearms the wait and drops first_eat together, which keeps the warning from being created
    // again on the next step.
    Set(self, VAR(timer_warn_to_eat), Get(self, VAR(timer_warn_to_eat_init)));
    Set(self, VAR(first_eat), 0);
}

static void ShowControls(CInstance*& self, CInstance*& other)
{
    const double top = GetGlobalReal(VAR(GUI_TOP));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    // Leaves phase 0 at once, whether or not a text goes up, so the help is shown a single time.
    Set(self, VAR(timer_show_controls), -1);
    if (!AllSet(self, {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat_forever), &VAR(first_rage)}))
    {
        // Five slots let the action numbers 1 to 4 serve directly as indices.
        std::string k[5], p[5];
        for (int i = 1; i <= 4; ++i)
        {
            k[i] = TutorialKey(self, other, i);
            p[i] = TutorialPad(self, other, i);
        }
        TutorialWriteEntry(TextId::hint_controls_keyboard,
                           k[1] + " = " + TutorialEntry(TextId::action_jump) + "   " + k[2] + " = " +
                               TutorialEntry(TextId::action_breathe_fire) + "   " + k[3] + " = " +
                               TutorialEntry(TextId::action_eat) + "   " + k[4] + " = " +
                               TutorialEntry(TextId::action_rage));
        TutorialWriteEntry(TextId::hint_controls_gamepad,
                           k[1] + " / " + p[1] + " = " + TutorialEntry(TextId::action_jump) + "    " + k[2] + " / " +
                               p[2] + " = " + TutorialEntry(TextId::action_breathe_fire) + "    " + k[3] + " / " +
                               p[3] + " = " + TutorialEntry(TextId::action_eat) + "      " + k[4] + " / " + p[4] +
                               " = " + TutorialEntry(TextId::action_rage));
        // Both entries have been written by now and the pad decides which is shown. The gamepad
        // line names a key and a button for each action, so it is the longer one and gets the
        // smaller scale.
        const bool pad = Gamepad(self, other);
        Set(self, VAR(gib_text_controls),
            ShowText(self, other, top + tiny * 1.25, pad ? 0.45 : 0.63,
                     TutorialEntry(pad ? TextId::hint_controls_gamepad : TextId::hint_controls_keyboard),
                     "FONT_DEFAULT_MEDIUM", 0, 255));
    }
    if (!MonsterOn(self, VAR(first_dash_jump)))
        Set(self, VAR(gib_text_dashInstructions),
            ShowText(self, other, top + tiny * 1.5, 0.75, TutorialEntry(TextId::hint_dash), "FONT_DEFAULT_MEDIUM", 0,
                     255));
}

static void ControlsHelp(CInstance*& self, CInstance*& other)
{
    // The spawn sets 100: a hundred calls count it down to 0, and the next one finds phase 0 and
    // may show the help.
    const double wait = MonsterReal(self, VAR(timer_show_controls));
    if (Greater(wait, 0))
    {
        Set(self, VAR(timer_show_controls), wait - 1);
        return;
    }
    // Reads the variable anew at each use, because the branches below change it on the way: a move
    // from -2 to -3 can go on to the -3 test in the same call.
    const auto phase = [&](double value) { return Equal(MonsterReal(self, VAR(timer_show_controls)), value); };
    const auto dashText = [&](double next)
    {
        // The flag is tested first, so the text is left up until a dash jump has been made, and
        // the phase advances only if Dismiss really took it down.
        if (MonsterOn(self, VAR(first_dash_jump)) && Dismiss(self, other, VAR(gib_text_dashInstructions)))
            Set(self, VAR(timer_show_controls), next);
    };
    if (phase(-2))
    {
        dashText(-3);
        if (Whole(self, {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat_forever), &VAR(first_rage)}))
        {
            if (Dismiss(self, other, VAR(gib_text_controls))) Set(self, VAR(timer_show_controls), -3);
        }
        else
            dashText(-3);
    }
    // A shorter list is enough here: no rage is needed, but first_eat must still be standing,
    // where the list above asks for first_eat_forever.
    if (phase(-2) && Whole(self, {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat)}) &&
        Dismiss(self, other, VAR(gib_text_controls)))
        Set(self, VAR(timer_show_controls), -3);
    // Placed after the tests for -2, so the texts get one more step before they can be taken down.
    if (phase(-1)) Set(self, VAR(timer_show_controls), -2);
    if (phase(-3)) dashText(-4);
    if (phase(0) &&
        !AllSet(self, {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat_forever), &VAR(first_dash_jump),
                       &VAR(first_rage)}) &&
        !MonsterOn(self, VAR(first_rampage_end)))
        ShowControls(self, other);
}

void MonsterTutorial(CInstance*& self, CInstance*& other)
{
    EatReminder(self, other);
    // EatReminder checks for game over itself, after it has recorded a first meal; the controls
    // help has no such check and is held back here.
    if (!MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER))) ControlsHelp(self, other);
}
