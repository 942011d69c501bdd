// A path tween whose path is deleted while it runs: the instance stays where the path last put it.
#include "tests/GameTween/TweenWorld.h"

using namespace Game;

// Drives a linear path tween half way, deletes its path under it, then steps it past its end to
// check that the target no longer moves and the tween still ends.
class TweenPathGone : public TweenWorld
{
};

TEST_F(TweenPathGone, AnInstanceWhosePathIsDeletedStaysWhereItWas)
{
    for (const double relative : {0.0, 1.0})
    {
        const Value path = Builtin("path_add");
        Builtin("path_set_kind", {path, 0});
        Builtin("path_set_closed", {path, 0});
        Builtin("path_add_point", {path, 200, 300, 100});
        Builtin("path_add_point", {path, 600, 300, 100});
        CInstance* target = NewInstance(200, 300);
        CInstance* self = target;
        CInstance* other = target;
        const double id =
            CallScriptWith(Script::TweenPathFire, self, other, {Id(target), path, relative, 0, 10, Script::EaseLinear})
                .Real();
        // The points lie 400 apart, so 5 of 10 linear steps give 200 + 400 * 5 / 10 = 400.
        Step(5);
        EXPECT_NEAR(X(target), 400, 1e-3) << relative;
        Builtin("path_delete", {path});
        Step();
        EXPECT_NEAR(X(target), 400, 1e-3) << relative;
        EXPECT_NEAR(Y(target), 300, 1e-3) << relative;
        // These bring the count to 11, past the run of 10, so the id must be gone.
        Step(5);
        EXPECT_NEAR(X(target), 400, 1e-3) << "to its end: " << relative;
        EXPECT_NEAR(Y(target), 300, 1e-3) << "to its end: " << relative;
        EXPECT_FALSE(Exists(id));
    }
}
