// The copies' hints: once the monster has eaten, a warning naming the eat key whenever it starves again,
// and some time into the stage the controls (and for the flightless copy the dash) until they are used.
#include "game/variants/Variant.h"

#include "game/monster/TutorialText.h"

#include <initializer_list>

using namespace Game;

namespace
{
// Keeps two small state machines in the monster's own variables and moves both on once for each
// call of VariantTutorial. HungerWarning counts timer_warn_to_eat down while the monster starves;
// ControlsHint uses timer_show_controls first as a countdown and then, from 0 downwards, as a
// phase number. Both write the finished wording into the tutorial entries before Show reads it
// back by its id. They store what Show returns, so that Dismiss can find the popup in a later
// call.
struct Popup
{
    double y;
    double scale;
    int32_t text;
    const char* font;
    double valign;
    double colour;
};
} // namespace

// A warning text across the GUI, started at once; its id.
static Value Show(CInstance*& self, CInstance*& other, const Popup& popup)
{
    // The local keeps the characters alive while the script call uses the c_str() pointer.
    const std::string text = TutorialEntry(popup.text);
    const Value id =
        CallScript(Script::scr_create_gib_text, self, other,
                   {GetGlobal(VAR(GUI_CENTER_X)), popup.y, popup.scale, popup.scale, 0, Object::obj_gib_text, 1,
                    text.c_str(), popup.font, 1, popup.valign, -1, -1, popup.colour, 0, 1});
    With(MonsterInstanceOf(id), self, other, [&] { Set(self, VAR(fsm_state), "SPAWN WARNING [INI]"); });
    return id;
}

// Takes a popup down unless it has ended (and, when asked, unless it has not yet appeared); whether it did.
static bool Dismiss(CInstance*& self, CInstance*& other, const VariableSlotRecord& popup, bool spawnedOnly,
                    bool when = true)
{
    // Stays false when the body below does not run or leaves early, so a caller moves its phase on
    // only when a popup was really taken down.
    bool dismissed = false;
    if (!when) return false;
    With(MonsterInstanceOf(Get(self, popup)), self, other,
         [&]
         {
             if (StateIs(self, VAR(fsm_state), "NONE")) return;
             if (spawnedOnly && !IntegerPartOn(Get(self, VAR(has_spawned)))) return;
             Set(self, VAR(fsm_state), "IDLE NORMAL [EXE]");
             dismissed = true;
         });
    return dismissed;
}

// True when IntegerPartOn holds for each flag, and so for an empty list; the walk stops at the
// first that fails. AllSet has the same shape but tests with MonsterOn.
static bool Whole(CInstance* self, std::initializer_list<const VariableSlotRecord*> flags)
{
    for (const VariableSlotRecord* flag : flags)
        if (!IntegerPartOn(Get(self, *flag))) return false;
    return true;
}

static bool AllSet(CInstance* self, std::initializer_list<const VariableSlotRecord*> flags)
{
    for (const VariableSlotRecord* flag : flags)
        if (!MonsterOn(self, *flag)) return false;
    return true;
}

// Asks about device 0 alone, so a pad in another slot still gives the keyboard wording.
static bool Gamepad(CInstance* self, CInstance* other)
{
    return Call(BUILTIN(gamepad_is_connected), self, other, {0}).Truth();
}

static void HungerWarning(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    // first_eat is cleared again when a warning appears, so the fact that the monster has eaten at
    // all is kept in first_eat_forever, which nothing here clears.
    if (MonsterOn(self, VAR(first_eat))) Set(self, VAR(first_eat_forever), 1);
    // Once a warning is up first_eat is 0 and later calls stop here: the popups stay, and no
    // second warning starts, until first_eat is set again.
    if (!IntegerPartOn(Get(self, VAR(first_eat))) || MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER))) return;
    for (const VariableSlotRecord* popup :
         {&VAR(gib_text_tutorial1), &VAR(gib_text_tutorial2), &VAR(gib_text_tutorial3)})
        Dismiss(self, other, *popup, true);
    // For the old copy the limit is the second rampage: with num_rampages at 1 the warning may
    // still come, at 2 it may not.
    const bool rampagedOut =
        variant.old ? Greater(MonsterReal(self, VAR(num_rampages)), 1) : MonsterOn(self, VAR(first_rampage_end));
    // A running unlimited timer rules starving out even with num_health at 0 and num_critical at
    // 4. One call that is not starving refills the wait below, so the starving calls have to
    // follow one another.
    const bool starving = !Greater(MonsterReal(self, VAR(num_health)), 0) &&
                          Equal(MonsterReal(self, VAR(num_critical)), 4) &&
                          !Greater(MonsterReal(self, VAR(timer_unlimited_dash)), 0) &&
                          !Greater(MonsterReal(self, VAR(timer_unlimited_jump)), 0) &&
                          !Greater(MonsterReal(self, VAR(timer_unlimited_attack_fire)), 0) && !rampagedOut;
    if (!starving)
    {
        Set(self, VAR(timer_warn_to_eat), Get(self, VAR(timer_warn_to_eat_init)));
        return;
    }
    const double wait = MonsterReal(self, VAR(timer_warn_to_eat));
    // A wait of 2 goes to 1, then to 0, and the third starving call shows the warning.
    if (Greater(wait, 0))
    {
        Set(self, VAR(timer_warn_to_eat), wait - 1);
        return;
    }
    // 3 is the eat action, the same number ShowControls uses for it.
    const std::string key = TutorialKey(self, other, 3);
    const std::string pad = TutorialPad(self, other, 3);
    if (variant.old)
    {
        TutorialWriteEntry(TextId::hint_eat_keyboard, "Press " + key + " to Eat and fill your Hunger Meter!");
        TutorialWriteEntry(TextId::hint_eat_gamepad,
                           "Press " + key + " or " + pad + " to Eat and fill your Hunger Meter!");
    }
    else
    {
        // The key is put between the two entries with nothing added, so any space around it has to
        // come from the entries.
        TutorialWriteEntry(TextId::hint_eat_keyboard, TutorialEntry(TextId::hint_eat_before_key) + key +
                                                          TutorialEntry(TextId::hint_eat_after_key));
        TutorialWriteEntry(TextId::hint_eat_gamepad, TutorialEntry(TextId::hint_eat_before_key) + key + " / " + pad +
                                                         TutorialEntry(TextId::hint_eat_after_key));
    }
    const double top = GetGlobalReal(VAR(GUI_TOP));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    // With top 0 and small 100 the old copy has its headline at 170 and its hint at 200, the other
    // at 140 and 175.
    const double headline = variant.old ? top + small * 1.7 : top + small + small * 0.4;
    const double hint = variant.old ? top + small * 2 : top + small * 1.35 + small * 0.4;
    Set(self, VAR(gib_text_tutorial3),
        Show(self, other, {headline, 1, TextId::earlier_hungry_headline, "FONT_DEFAULT_LARGE", 1, 255}));
    const bool gamepad = Gamepad(self, other);
    Set(self, VAR(gib_text_tutorial2),
        Show(self, other,
             {hint, gamepad ? 0.9 : 1, gamepad ? TextId::hint_eat_gamepad : TextId::hint_eat_keyboard,
              "FONT_DEFAULT_MEDIUM", 1, 190}));
    Set(self, VAR(timer_announcement), 200);
    // The refilled timer and the cleared first_eat belong together: the next warning needs another
    // meal and then a full wait.
    Set(self, VAR(timer_warn_to_eat), Get(self, VAR(timer_warn_to_eat_init)));
    Set(self, VAR(first_eat), 0);
}

static void ShowControls(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    // Index 0 stays empty so that the indices match the action numbers: 1 jump, 2 attack, 3 eat.
    std::string k[4], p[4];
    for (int i = 1; i <= 3; ++i)
    {
        k[i] = TutorialKey(self, other, i);
        p[i] = TutorialPad(self, other, i);
    }
    const char* gap = "      ";
    if (variant.old)
    {
        TutorialWriteEntry(TextId::hint_controls_keyboard,
                           k[1] + " = JUMP" + gap + k[2] + " = ATTACK" + gap + k[3] + " = EAT");
        TutorialWriteEntry(TextId::hint_controls_gamepad, k[1] + " or " + p[1] + " = JUMP" + gap + k[2] + " or " +
                                                              p[2] + " = ATTACK" + gap + k[3] + " or " + p[3] +
                                                              " = EAT");
    }
    else
    {
        TutorialWriteEntry(TextId::hint_controls_keyboard, k[1] + " = " + TutorialEntry(TextId::action_jump) + gap +
                                                               k[2] + " = " +
                                                               TutorialEntry(TextId::action_breathe_fire) + gap + k[3] +
                                                               " = " + TutorialEntry(TextId::action_eat));
        TutorialWriteEntry(TextId::hint_controls_gamepad,
                           k[1] + " / " + p[1] + " = " + TutorialEntry(TextId::action_jump) + gap + k[2] + " / " +
                               p[2] + " = " + TutorialEntry(TextId::action_breathe_fire) + gap + k[3] + " / " + p[3] +
                               " = " + TutorialEntry(TextId::action_eat));
    }
    const double top = GetGlobalReal(VAR(GUI_TOP));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const bool gamepad = Gamepad(self, other);
    // The gamepad line names a key and a button for each action and is longer, so it gets the
    // smaller scale.
    const double scale = variant.old ? (gamepad ? 0.75 : 1) : (gamepad ? 0.5 : 0.75);
    Set(self, VAR(gib_text_controls),
        Show(self, other,
             {variant.old ? top + tiny : top + tiny * 1.2, scale,
              gamepad ? TextId::hint_controls_gamepad : TextId::hint_controls_keyboard, "FONT_DEFAULT_MEDIUM", 0,
              255}));
}

static void ControlsHint(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    const double wait = MonsterReal(self, VAR(timer_show_controls));
    // The phases below are compared for equality, so the countdown has to land on 0: from 2 it
    // goes to 1 and 0, and the third call shows the hints.
    if (Greater(wait, 0))
    {
        Set(self, VAR(timer_show_controls), wait - 1);
        return;
    }
    // Reads the variable afresh, so a phase set earlier in a call is seen by the tests after it,
    // and their order matters. With -2 tested before -1, hints shown in one call are first checked
    // for dismissal two calls later.
    const auto phase = [&](double value) { return Equal(MonsterReal(self, VAR(timer_show_controls)), value); };
    // Moves on to the given phase only if the dash has been used and this very call took the popup
    // down; otherwise the phase stays and the next call tries again.
    const auto dashDone = [&](double next)
    {
        if (Dismiss(self, other, VAR(gib_text_dashInstructions), false, MonsterOn(self, VAR(first_dash_jump))))
            Set(self, VAR(timer_show_controls), next);
    };
    const bool taught = Whole(self, {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat_forever)});
    if (phase(-2))
    {
        if (!variant.old) dashDone(-3);
        // Dismiss changes the popup, so it stands after the test of the flags and runs only once
        // all three are set.
        if (taught && Dismiss(self, other, VAR(gib_text_controls), false)) Set(self, VAR(timer_show_controls), -3);
    }
    if (phase(-1)) Set(self, VAR(timer_show_controls), -2);
    if (!variant.old && phase(-3)) dashDone(-4);
    if (!phase(0)) return;
    const bool basics = AllSet(self, {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat_forever)});
    if (variant.old)
    {
        // The timer stays at 0 here, so the same test simply runs again on the next call.
        if (basics) return;
        Set(self, VAR(timer_show_controls), -1);
        ShowControls(self, other, variant);
        return;
    }
    if ((basics && MonsterOn(self, VAR(first_dash_jump))) || MonsterOn(self, VAR(first_rampage_end))) return;
    // Leaving phase 0 first makes the hints appear once. Then only what is still unused is shown,
    // the dash line at 1.5 of RULER_TINY and so below the controls at 1.2.
    Set(self, VAR(timer_show_controls), -1);
    if (!basics) ShowControls(self, other, variant);
    if (!MonsterOn(self, VAR(first_dash_jump)))
        Set(self, VAR(gib_text_dashInstructions),
            Show(self, other,
                 {GetGlobalReal(VAR(GUI_TOP)) + GetGlobalReal(VAR(RULER_TINY)) * 1.5, 0.75, TextId::hint_dash,
                  "FONT_DEFAULT_MEDIUM", 0, 255}));
}

void VariantTutorial(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    // Runs even when the game is over, because it still records a meal before it returns by
    // itself, and runs first, because the controls part reads that record. The controls part is
    // held back whole, its countdown included.
    HungerWarning(self, other, variant);
    if (!MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER))) ControlsHint(self, other, variant);
}
