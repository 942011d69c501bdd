// A preview of one of the banner's ads has arrived (or failed).
#include "game/online/AdPanel.h"

GAME_EVENT(vtl_Object_obj_online_ads_dropDown_Other_60)
{
    trace.Line(1);
    AdPreviewArrived(self, other, false);
}
