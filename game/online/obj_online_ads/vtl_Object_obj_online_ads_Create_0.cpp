// Once a run, when the title first opens, the ad list is fetched into the save area; nothing shows until it
// has arrived and been read.
#include "game/online/AdPanel.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_online_ads_Create_0)
{
    trace.Line(1);
    Set(self, VAR(ad_count), 0);
    trace.Line(2);
    const Value folder = Get(self, VAR(working_directory));
    const std::string path = std::string(folder.Text() != nullptr ? folder.Text() : "") + kAdListFile;
    Set(self, VAR(fileName), path.c_str());
    trace.Line(3);
    Set(self, VAR(fileHttp), Call(BUILTIN(http_get_file), self, other, {kAdListAddress, path.c_str()}));
}
