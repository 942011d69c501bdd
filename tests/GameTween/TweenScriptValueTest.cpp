// Eases, setters and callbacks are scripts named by their index: a text or undefined in their place names
// no script, so nothing is run for it, least of all the game's first script.
#include "tests/GameTween/TweenWorld.h"

using namespace Game;

// Replaces the function of script 0 with a counter, then hands a text and undefined to the ease,
// extended setter and callback places of the tween scripts and expects the counter to stay at 0.
// SetUp swaps the pointer once TweenWorld is up, and TearDown puts the saved one back before
// TweenWorld goes down, because the entry belongs to the script table and would carry the counter
// into later tests.
class TweenScriptValues : public TweenWorld
{
protected:
    void SetUp() override
    {
        TweenWorld::SetUp();
        m_FirstEntry = Script_GetData(0)->m_pEntry;
        m_SavedFirst = m_FirstEntry->pFunc;
        m_FirstEntry->pFunc = CodeTable_Function(First);
        s_FirstRuns = 0;
        m_Target = NewInstance();
    }
    void TearDown() override
    {
        m_FirstEntry->pFunc = m_SavedFirst;
        TweenWorld::TearDown();
    }
    static RValue* First(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
    {
        ++s_FirstRuns;
        return result;
    }
    static inline int s_FirstRuns = 0;
    CInstance* m_Target = nullptr;

private:
    CodeTableEntry* m_FirstEntry = nullptr;
    PFUNC_EVENT m_SavedFirst = nullptr;
};

TEST_F(TweenScriptValues, AScriptHeldAsATextOrUndefinedRunsNothing)
{
    for (const Value& script : {Value("EaseLinear"), Value()})
    {
        const char* label = script.Text() != nullptr ? "text" : "undefined";
        for (const bool optimised : {false, true})
        {
            const double eased = Run(Script::TweenFire, {Id(m_Target), Script::x__, 0, script, 0, 100, 10}).Real();
            CInstance* tweener = Tweener();
            CInstance* self = tweener;
            CInstance* other = tweener;
            // Stepping the tweener directly lets the test choose the step variant, so the bad ease
            // passes through both.
            CallScript(optimised ? Script::TVTS_Tweener_Step_Optimised : Script::TVTS_Tweener_Step, self, other);
            EXPECT_EQ(s_FirstRuns, 0) << label << " ease, optimised " << optimised;
            Run(Script::TweenCalcAmount, {eased, 0.5});
            EXPECT_EQ(s_FirstRuns, 0) << label << " ease of TweenCalcAmount";
            Run(Script::TweenDestroy, {eased});
        }
        Run(Script::Ease, {0, 100, 0.5, script});
        EXPECT_EQ(s_FirstRuns, 0) << label << " ease of Ease";

        const Value extended = Run(Script::TPSetExt, {script, 0, 100});
        const double set = Run(Script::TweenFire, {Id(m_Target), extended, 0, Script::EaseLinear, 0, 1, 10}).Real();
        Step();
        EXPECT_EQ(s_FirstRuns, 0) << label << " extended setter";
        Run(Script::TweenDestroy, {set});

        // With duration 1 a single step finishes the tween. That it no longer exists afterwards
        // shows that the finish was reached, so the zero count is not just a callback still
        // waiting.
        const double called =
            Run(Script::TweenFire, {Id(m_Target), Script::x__, 0, Script::EaseLinear, 0, 1, 1}).Real();
        Run(Script::TweenOnFinishAdd, {called, Id(m_Target), script, 1, 2});
        Step();
        EXPECT_FALSE(Exists(called)) << label;
        EXPECT_EQ(s_FirstRuns, 0) << label << " callback";
    }
}
