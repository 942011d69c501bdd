// View 0 follows the camera's point, sized by the zoom and kept inside the stage's edges; the background
// layers scroll by parallax every End Step, paused or not.
#include "game/Game.h"

#include <cmath>

using namespace Game;

static double View(CInstance* self, const VariableSlotRecord& variable)
{
    return GetAt(self, variable, 0).Real();
}

static void SetView(CInstance* self, const VariableSlotRecord& variable, double value)
{
    SetAt(self, variable, 0, value);
}

static bool Above(double a, double b)
{
    return a - b > 1e-10;
}

static void FollowTarget(CInstance*& self, CInstance*& other)
{
    const double width = GetReal(self, VAR(zoom_default_wview)) * GetReal(self, VAR(zoom_target));
    const double height = GetReal(self, VAR(zoom_default_hview)) * GetReal(self, VAR(zoom_target));
    SetView(self, VAR(view_wview), width);
    SetView(self, VAR(view_hview), height);
    const Value target = Get(self, VAR(my_target));
    if (Call(BUILTIN(instance_exists), self, other, {target.Real()}).Truth())
    {
        Set(self, VAR(x), GetOn(target, VAR(x)).Real());
        Set(self, VAR(y), GetOn(target, VAR(y)).Real());
    }
    CallScript(Script::scr_shake_update, self, other);
    SetView(self, VAR(view_xview), GetReal(self, VAR(x)) - View(self, VAR(view_wview)) / 2);
    SetView(self, VAR(view_yview), GetReal(self, VAR(y)) - View(self, VAR(view_hview)) / 2);

    // The edges are those the controller worked out at the start of this frame, from the last End Step.
    const double roomLeft = GetGlobalReal(VAR(ROOM_LEFT));
    const double roomRight = GetGlobalReal(VAR(ROOM_RIGHT));
    const double roomBottom = GetGlobalReal(VAR(ROOM_BOTTOM));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    if (Above(GetGlobalReal(VAR(STAGE_RIGHT)), roomRight))
        SetView(self, VAR(view_xview), roomRight - View(self, VAR(view_wview)));
    if (Above(roomLeft, GetGlobalReal(VAR(STAGE_LEFT)))) SetView(self, VAR(view_xview), roomLeft);
    // There is no clamp at the top: the sky goes on.
    if (Above(GetGlobalReal(VAR(STAGE_BOTTOM)), roomBottom - tiny))
        SetView(self, VAR(view_yview), roomBottom - View(self, VAR(view_hview)) - tiny);

    const double left = View(self, VAR(view_xview));
    if (!Above(left, roomLeft) && !Above(roomRight, left + View(self, VAR(view_wview))))
    {
        // A stage narrower than the view: show exactly its width, with the port's aspect ratio.
        Set(self, VAR(x), GetGlobal(VAR(ROOM_CENTER_X)));
        SetView(self, VAR(view_xview), roomLeft);
        const double portWidth = View(self, VAR(view_wport));
        // A port without width gives no ratio; the view keeps its size until it has one.
        if (!Equal(portWidth, 0))
        {
            const double ratio = View(self, VAR(view_hport)) / portWidth;
            Set(self, VAR(view_ratio), ratio);
            const double roomWidth = GetGlobalReal(VAR(ROOM_WIDTH));
            SetView(self, VAR(view_hview), roomWidth * ratio);
            SetView(self, VAR(view_wview), roomWidth);
        }
    }

    for (const VariableSlotRecord* v : {&VAR(view_xview), &VAR(view_yview), &VAR(view_wview), &VAR(view_hview),
                                        &VAR(view_xport), &VAR(view_yport), &VAR(view_wport), &VAR(view_hport)})
        SetView(self, *v, Call(BUILTIN(round), self, other, {View(self, *v)}).Real());
}

GAME_EVENT(vtl_Object_obj_camera_Step_2)
{
    trace.Line(1);
    if (StateIs(self, VAR(fsm_state), "IDLE [EXE]") && !GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
        FollowTarget(self, other);

    trace.Line(2);
    const Value target = Get(self, VAR(my_target));
    const bool targetExists = Call(BUILTIN(instance_exists), self, other, {target.Real()}).Truth();
    // A point that is gone has not moved: the layers stand still rather than go on at its last step's speed.
    double moved = 0;
    if (targetExists)
    {
        const bool pastEdge = Above(GetGlobalReal(VAR(STAGE_RIGHT)), GetGlobalReal(VAR(ROOM_RIGHT))) ||
                              Above(GetGlobalReal(VAR(ROOM_LEFT)), GetGlobalReal(VAR(STAGE_LEFT)));
        if (!pastEdge) moved = GetOn(target, VAR(x)).Real() - GetReal(self, VAR(x_last));
    }
    Set(self, VAR(x_dif), moved);
    trace.Line(3);
    struct Layer
    {
        int32_t object;
        double share;
    };
    static constexpr Layer layers[] = {{Object::obj_bg_cloud_draw_001, 1},
                                       {Object::obj_bg_mountain_draw_002, 0.85},
                                       {Object::obj_bg_mountain_draw_001, 0.7},
                                       {Object::obj_bg_trees_draw_002, 0.3},
                                       {Object::obj_bg_trees_draw_001, 0.1}};
    const double shift = GetReal(self, VAR(x_dif));
    for (const Layer& layer : layers)
        With(layer.object, self, other, [&] { Set(self, VAR(x), GetReal(self, VAR(x)) + shift * layer.share); });
    trace.Line(4);
    if (targetExists) Set(self, VAR(x_last), GetOn(target, VAR(x)).Real());
}
