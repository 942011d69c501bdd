// The stage with a view, a running tweener and whole frames: every instance's Step after the tweener's
// advance, as the runner orders them. Drawing built-ins can be recorded to see what reaches the screen.
#pragma once

#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "tests/GameBuildings/BuildingsWorld.h"

#include <vector>

class StageScene : public BuildingsWorld
{
protected:
    void SetUp() override
    {
        BuildingsWorld::SetUp();
        if (HasFatalFailure()) return;
        Game::SetGlobal(VAR(STAGE_CENTER_X), 100);
        Game::SetGlobal(VAR(SPEED_MOD), 1);
        Game::SetGlobal(VAR(PAUSE_CONTROLS), 0);
        View(-480, 960);
        FrameworkWorld::Run(Script::TweenVTS_Init);
    }

    void View(double left, double width)
    {
        Game::SetAt(m_pSelf, VAR(view_xview), 0, left);
        Game::SetAt(m_pSelf, VAR(view_wview), 0, width);
    }

    // The tweener alone advances, n times.
    void Tweens(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const Game::Value tweener = FrameworkWorld::Run(Script::SharedTweener);
            if (CInstance* t = Live(tweener.Real())) Game::CallScript(Script::TVTS_Tweener_Step, t, t);
        }
    }

    // One frame: the tweener advances, then every live instance takes its Step but the engine and the
    // stand-in monster, whose own events are not run here.
    void Frame(int count = 1)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            const Game::Value tweener = FrameworkWorld::Run(Script::SharedTweener);
            if (CInstance* t = Live(tweener.Real())) Game::CallScript(Script::TVTS_Tweener_Step, t, t);
            std::vector<int32_t> ids;
            CInstance* s = m_pSelf;
            CInstance* o = m_pSelf;
            Game::With(TARGET_ALL, s, o, [&] { ids.push_back(s->m_ID); });
            for (int32_t id : ids)
                if (CInstance* instance = Live(id))
                    if (instance->m_ObjectIndex != Object::obj_main_engine && instance != m_pSelf &&
                        instance != m_Player)
                        PerformInstanceEvent(instance, instance, EVENT_STEP, 0);
        }
    }

    CInstance* Live(double id)
    {
        const int32_t index = Game::ToIndex(id);
        if (!Game::Call(BUILTIN(instance_exists), m_pSelf, m_pSelf, {index}).Truth()) return nullptr;
        return FindInstance(index);
    }

    // The draw_sprite_ext calls of one Draw event, recorded.
    std::vector<Recorded> DrawnSprites(CInstance* instance)
    {
        ClearLog();
        Draw(instance);
        return Calls("draw_sprite_ext");
    }
};
