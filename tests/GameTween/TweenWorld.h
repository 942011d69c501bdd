// The game loaded with its tween library initialised, a room to make instances in, the shared tweener
// stepped by hand, and a recording callback script.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "game/tween/TweenLib.h"
#include "tests/GameFramework/FrameworkWorld.h"

#include <gtest/gtest.h>

#include <vector>

// One run of the recording callback: as which instance, and with which arguments.
struct Recorded
{
    double self;
    double other;
    std::vector<double> arguments;
};

class TweenWorld : public FrameworkWorld
{
protected:
    void SetUp() override
    {
        FrameworkWorld::SetUp();
        Run_SetCurrentRoom(Room_Data(Room::rm_main_engine));
        Run(Script::TweenVTS_Init);
        // The game's defaults leave play unpaused; the tweener reads the flag every step.
        Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        s_Recorded.clear();
        // A script that nothing in the game calls records the callbacks of these tests.
        m_RecorderEntry = Script_GetData(Script::Default_Ease_Algorithms)->m_pEntry;
        m_SavedRecorder = m_RecorderEntry->pFunc;
        m_RecorderEntry->pFunc = CodeTable_Function(Recorder);
    }
    void TearDown() override
    {
        m_RecorderEntry->pFunc = m_SavedRecorder;
        // Activations and destructions asked for outside a frame stay queued: they name this test's
        // instances and must not reach the next one.
        Run_ClearQueues();
        g_ActivationQueue.Clear();
        FrameworkWorld::TearDown();
    }

    static constexpr int32_t kRecorder = Script::Default_Ease_Algorithms;

    // A plain instance in the room: an object without events of its own.
    CInstance* NewInstance(double x = 0, double y = 0)
    {
        const Game::Value id =
            Game::Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {x, y, Object::obj_graphics_scale});
        return FindInstance(Game::ToIndex(id.Real()));
    }
    double Id(CInstance* instance) const { return instance->m_ID; }
    double X(CInstance* instance) { return Game::GetReal(instance, VAR(x)); }
    double Y(CInstance* instance) { return Game::GetReal(instance, VAR(y)); }

    CInstance* Tweener() { return FindInstance(Game::ToIndex(Run(Script::SharedTweener).Real())); }
    // The shared tweener's Begin Step, n times.
    void Step(int32_t n = 1)
    {
        CInstance* tweener = Tweener();
        for (int32_t i = 0; i < n; ++i)
        {
            CInstance* self = tweener;
            CInstance* other = tweener;
            Game::CallScript(Script::TVTS_Tweener_Step, self, other);
        }
    }
    Game::Value Record(double id) { return TweenLib::FindTween(id); }
    double Cell(double id, int32_t cell) { return TweenLib::Real(Record(id), cell); }
    bool Exists(double id) { return Run(Script::TweenExists, {id}).Real() == 1; }
    double Deactivate(CInstance* instance)
    {
        Game::Call(BUILTIN(instance_deactivate_object), m_pSelf, m_pSelf, {Id(instance)});
        return Id(instance);
    }

    static RValue* Recorder(CInstance* self, CInstance* other, RValue* result, int32_t count, RValue** arguments)
    {
        Recorded r{self != nullptr ? double(self->m_ID) : -1, other != nullptr ? double(other->m_ID) : -1, {}};
        for (int32_t i = 0; i < count; ++i)
            r.arguments.push_back(Game::Argument(count, arguments, i).Real());
        s_Recorded.push_back(r);
        return result;
    }
    static inline std::vector<Recorded> s_Recorded;

private:
    CodeTableEntry* m_RecorderEntry = nullptr;
    PFUNC_EVENT m_SavedRecorder = nullptr;
};
