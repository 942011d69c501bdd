// Stand-in for the per-frame screen draw until it lands: the Draw events run back to front and nothing
// reaches the screen.
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"

void Draw_Screen()
{
    if (Run_Room == nullptr) return;
    const uint64_t stamp = Event_TakeStageStamp();
    CInstance* previous = nullptr;
    for (CInstance* instance = Run_Room->m_Active.m_pLast; instance != nullptr; instance = previous)
    {
        previous = instance->m_pPrev;
        if (!instance->IsActive() || !instance->m_Visible || instance->m_CreationStamp > stamp) continue;
        PerformInstanceEvent(instance, instance, EVENT_DRAW, EVENT_DRAW_NORMAL);
    }
}
void View_ComputeWindowSize() {}
