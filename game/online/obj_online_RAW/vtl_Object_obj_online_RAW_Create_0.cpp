// A check of both download paths: a text file and a picture from the developer's site, shown for a while
// in the GUI layer. Nothing in the game creates it.
#include "game/Game.h"

using namespace Game;

namespace
{
constexpr const char* kTestTextAddress = "https://skarnhold.example/games/QLX/TESTING.txt";
constexpr const char* kTestPictureAddress =
    "https://skarnhold.example/wordpress/wp-content/themes/motion/images/authors/author1pic_small.png";
} // namespace

GAME_EVENT(vtl_Object_obj_online_RAW_Create_0)
{
    trace.Line(1);
    Set(self, VAR(r_str), "none");
    Set(self, VAR(r_str_banner), "none");
    trace.Line(2);
    Set(self, VAR(get), Call(BUILTIN(http_get), self, other, {kTestTextAddress}));
    trace.Line(3);
    Set(self, VAR(get_banner), Call(BUILTIN(sprite_add), self, other, {kTestPictureAddress, 1, 0, 1, 0, 0}));
    trace.Line(4);
    Set(self, VAR(timer_vanish), 500);
}
