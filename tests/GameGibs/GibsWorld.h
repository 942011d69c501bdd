// The stage room with the gibs made as their creators make them (through the gib creation scripts), the
// player's monster standing by, and frames of the shared tweener's Begin Step followed by the gibs' Steps.
#pragma once

#include "tests/GameEntities/EntitiesWorld.h"

#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Run/Run_Room.h"

#include <initializer_list>
#include <vector>

class GibsWorld : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        if (HasFatalFailure()) return;
        for (const VariableSlotRecord* flag :
             {&VAR(PAUSE_GAMEPLAY), &VAR(GAMEPLAY_IS_RAMPAGING), &VAR(GAMEPLAY_SCORE), &VAR(GAMEPLAY_HIGHSCORE_CURRENT),
              &VAR(TIMER_GAMEPLAY_NUM_COMBO), &VAR(DEBUG_MODE)})
            Game::SetGlobal(*flag, 0);
        Game::SetGlobal(VAR(FSM_GAME), "GAMEPLAY [EXE]");
        Game::SetGlobal(VAR(ID_PLAYER), -4);
        m_Caller = Create(Object::obj_graphics_scale, 0, 0);
        Game::Set(m_Caller, VAR(can_spawn_gibs), 1);
        Game::Set(m_Caller, VAR(depth_counter), 0);
        Record(BUILTIN(show_debug_message), "show_debug_message");
        RecordScript(Script::scr_audio_play, "scr_audio_play", 5);
        FrameworkWorld::Run(Script::TweenVTS_Init);
    }
    void TearDown() override
    {
        // Activations asked for outside a frame stay queued: they name this test's instances.
        g_ActivationQueue.Clear();
        EntitiesWorld::TearDown();
    }

    // scr_create_gib_text as the game's callers call it.
    CInstance* Text(int32_t object, double x, double y, bool gui, const Game::Value& text, double scale = 1,
                    double colour = 65535, double blend = 0, CInstance* caller = nullptr)
    {
        CInstance* self = caller != nullptr ? caller : m_Caller;
        CInstance* other = self;
        const Game::Value id = Game::CallScript(
            Script::scr_create_gib_text, self, other,
            {x, y, scale, scale, 0, object, gui ? 1 : 0, text, "FONT_DEFAULT_MEDIUM", 1, 1, -1, -1, colour, 0, blend});
        return FindInstance(Game::ToIndex(id.Real()));
    }
    using EntitiesWorld::Text;

    CInstance* Player(double x = 0, double y = 0)
    {
        CInstance* player = SpawnedMonster(x, y);
        Game::Set(player, VAR(is_rampaging), 0);
        Game::Set(player, VAR(is_touching_ground), 1);
        return player;
    }

    // One frame: the shared tweener's Begin Step, then each living gib's Step.
    void Frame(std::initializer_list<CInstance*> gibs, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            if (CInstance* tweener = FindInstance(Game::ToIndex(FrameworkWorld::Run(Script::SharedTweener).Real())))
                Game::CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
            for (CInstance* gib : gibs)
                if (Alive(gib)) PerformInstanceEvent(gib, gib, EVENT_STEP, 0);
        }
    }
    void Frame(CInstance* gib, int count = 1) { Frame({gib}, count); }
    // Frames until the gib is gone; the number of frames, or `limit` + 1 when it stays.
    int FramesToEnd(CInstance* gib, int limit = 400)
    {
        for (int i = 1; i <= limit; ++i)
        {
            Frame(gib);
            if (!Alive(gib)) return i;
        }
        return limit + 1;
    }
    void DrawGui(CInstance* gib) { PerformInstanceEvent(gib, gib, EVENT_DRAW, 64); }
    void DrawRoom(CInstance* gib) { PerformInstanceEvent(gib, gib, EVENT_DRAW, 0); }
    double Tiny() { return Global(VAR(RULER_TINY)); }

    CInstance* m_Caller = nullptr;
};
