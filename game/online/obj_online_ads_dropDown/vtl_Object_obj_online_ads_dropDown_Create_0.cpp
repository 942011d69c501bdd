// The drop-down banner takes the ads that are not for the end slate, starts their preview downloads and
// drops in on its first Step; without such an ad it goes at once.
#include "game/online/AdPanel.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_online_ads_dropDown_Create_0)
{
    trace.Line(1);
    AdPanelInit(self, other, "");
    trace.Line(2);
    AdPanelCollect(self, other, false);
}
