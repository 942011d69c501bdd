// The scenery layers' scatter, fade and drawing.
#include "game/scenery/Parallax.h"

#include <cmath>

using namespace Game;

// Keeps each scenery layer as rows of TREES_ARRAY, one row per copy: columns 0 and 1 hold the
// offsets, 2 the angle, 3 and 4 the scales, and for clouds 5 picks the sprite, 6 is the alpha and
// 7 the drift. The Create functions roll these numbers once, the Step functions rebuild sprites
// and run the fader, and the Draw functions turn the rows near the view into sprites. Create has
// to run first, because drawing reads the cells it fills. Only the clouds change their rows
// afterwards.
const ParallaxLayer kTrees001{Sprite::spr_tree_001_25, 0, 75, 100, true, 0.2, 0, 0.1, 4, 0.9, 1, 0.9, 1, true, 0};
const ParallaxLayer kTrees002{Sprite::spr_tree_002_25, 0, 170, 44, true, 0.1, 0, 0.15, 3, 0.95, 1, 0.8, 0.9, true, 0};
const ParallaxLayer kMountains001{Sprite::spr_mountain_001, 1, 26, 300, false, 0, 0, 0, 0, 0.7, 1, 0.7, 1, false, 0};
const ParallaxLayer kMountains002{Sprite::spr_mountain_002, 1, 38, 200, false, 0, -1, -1, 0, 0.7, 1, 0.7, 1, false, 1};

namespace
{
constexpr int32_t kCloudFirst = 1, kCloudLast = 50;
constexpr double kWhite = 16777215;
} // namespace

// irandom_range of the scripting language takes whole-number bounds, cut toward zero.
static double IRange(CInstance*& self, CInstance*& other, double low, double high)
{
    return Call(BUILTIN(irandom_range), self, other, {std::trunc(low), std::trunc(high)}).Real();
}

static double Range(CInstance*& self, CInstance*& other, double low, double high)
{
    return Call(BUILTIN(random_range), self, other, {low, high}).Real();
}

// The overload with a value writes a cell; the one without reads it.
static void Cell(CInstance* self, int32_t row, int32_t column, double value)
{
    SetAt(self, VAR(TREES_ARRAY), At(row, column), value);
}

static double Cell(CInstance* self, int32_t row, int32_t column)
{
    return GetAt(self, VAR(TREES_ARRAY), At(row, column)).Real();
}

// The row range is kept on the instance, and ParallaxDraw takes it from there and not from the
// layer.
static void Start(CInstance*& self, CInstance*& other, int32_t first, int32_t last)
{
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(TREES_ARRAY_MIN), first);
    Set(self, VAR(TREES_ARRAY_MAX), last);
}

void ParallaxCreate(CInstance*& self, CInstance*& other, const ParallaxLayer& layer)
{
    Start(self, other, layer.firstRow, layer.lastRow);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    for (int32_t row = layer.firstRow; row <= layer.lastRow; ++row)
    {
        Set(self, VAR(which_tree), row);
        if (layer.randomOffsets)
        {
            // With a tiny ruler of 33 and an offset of 0.2 the bounds of 6.6 are cut to 6 on both
            // sides, so the scatter stays symmetric.
            Cell(self, row, 0, IRange(self, other, -layer.xOffset * tiny, layer.xOffset * tiny));
            Cell(self, row, 1, IRange(self, other, layer.yOffsetLow * tiny, layer.yOffsetHigh * tiny));
            Cell(self, row, 2, IRange(self, other, -layer.tilt, layer.tilt));
        }
        else
        {
            // A layer without scatter still fills these columns, since the drawing reads them for
            // each row it shows. Its copies keep an even spacing and one common height.
            Cell(self, row, 0, 0);
            Cell(self, row, 1, layer.yOffsetLow * tiny);
            Cell(self, row, 2, 0);
        }
        // The scales are rolled for layers without scatter too, so their copies still differ in
        // size.
        Cell(self, row, 3, Range(self, other, layer.xScaleLow, layer.xScaleHigh));
        Cell(self, row, 4, Range(self, other, layer.yScaleLow, layer.yScaleHigh));
    }
}

static void Choose(CInstance*& self, CInstance*& other, const VariableSlotRecord& variable, int32_t sprite)
{
    Set(self, variable,
        CallScript(Script::scr_skeleton_init, self, other,
                   {sprite, sprite, sprite, sprite, GetGlobal(VAR(ASSET_SCALE))}));
}

void ParallaxStep(CInstance*& self, CInstance*& other, const ParallaxLayer& layer)
{
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        Choose(self, other, VAR(SPR_default), layer.sprite);
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
        // ParallaxDraw returns early while this is off, so the layer is shown once its sprite has
        // been built.
        Set(self, VAR(visible), 1);
    }
    CallScript(Script::scr_bg_fader_001, self, other);
}

// Whether a copy centred at x, reaching `reach` either side, lies near the view.
static bool NearView(CInstance* self, double x, double reach)
{
    const double left = GetAt(self, VAR(view_xview), 0).Real();
    const double width = GetAt(self, VAR(view_wview), 0).Real();
    // Both tests are strict. For a view from 1000 with a width of 640 and a reach of 100, x must
    // lie between 900 and 1740.
    return Greater(x + reach, left) && Less(x - reach, left + width);
}

void ParallaxDraw(CInstance*& self, CInstance*& other, const ParallaxLayer& layer)
{
    if (!Get(self, VAR(visible)).Truth()) return;
    // Colour 0 blackens the copies in the rampage, and white leaves the sprite's own colours.
    const double colour = GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth() ? 0 : kWhite;
    const int32_t first = ToIndex(GetReal(self, VAR(TREES_ARRAY_MIN)));
    const int32_t last = ToIndex(GetReal(self, VAR(TREES_ARRAY_MAX)));
    const double half = last * 0.5;
    // The two ways differ only for an odd last row: 75 gives 37.5, which becomes 38 when rounded
    // in the default mode and 37 when cut down.
    const double centre = layer.roundCentre ? std::nearbyint(half) : std::floor(half);
    const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
    const double shift = layer.shiftLeft * GetGlobalReal(VAR(RULER_SMALL));
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const Value sprite = Get(self, VAR(sprite_index)), frame = Get(self, VAR(image_index));
    const double xscale = GetReal(self, VAR(image_xscale)), yscale = GetReal(self, VAR(image_yscale));
    const double angle = GetReal(self, VAR(image_angle));
    const Value alpha = Get(self, VAR(image_alpha));
    for (int32_t row = first; row <= last && row >= 0; ++row)
    {
        // Spreads the rows around the instance's x: with a centre of 38 and a spacing of 100, row
        // 0 stands 3800 to the left and row 75 stands 3700 to the right, before scatter and shift.
        const double copyX = x + (row - centre) * layer.spacing + Cell(self, row, 0) - shift;
        const double copyY = y + Cell(self, row, 1);
        if (!NearView(self, copyX, medium)) continue;
        Call(BUILTIN(draw_sprite_ext), self, other,
             {sprite, frame, copyX, copyY, xscale * Cell(self, row, 3), yscale * Cell(self, row, 4),
              angle + Cell(self, row, 2), colour, alpha});
    }
}

void CloudsCreate(CInstance*& self, CInstance*& other)
{
    Start(self, other, kCloudFirst, kCloudLast);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    for (int32_t row = kCloudFirst; row <= kCloudLast; ++row)
    {
        Set(self, VAR(which_tree), row);
        Cell(self, row, 0, IRange(self, other, GetGlobalReal(VAR(ROOM_LEFT)), GetGlobalReal(VAR(ROOM_RIGHT))));
        Cell(self, row, 1, IRange(self, other, GetGlobalReal(VAR(ROOM_TOP)), GetGlobalReal(VAR(ROOM_GROUND))));
        Cell(self, row, 2, 0);
        // One roll serves both scales, so a cloud keeps its proportions.
        const double size = Range(self, other, 1, 10);
        Cell(self, row, 3, size);
        Cell(self, row, 4, size);
        // Gives 0 or 1, which CloudsDraw turns into the first or second sprite by comparing with
        // 0.5.
        Cell(self, row, 5, Call(BUILTIN(irandom), self, other, {1}).Real());
        Cell(self, row, 6, Range(self, other, 0.1, 0.5));
        // A tiny ruler of 40 gives a drift of 0.02 to 0.2 for each draw; it is never negative, so
        // clouds move to the right.
        Cell(self, row, 7, Range(self, other, 0.0005 * tiny, 0.005 * tiny));
    }
}

void CloudsStep(CInstance*& self, CInstance*& other)
{
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        // Both sprites are rebuilt because CloudsDraw chooses between them row by row;
        // sprite_index merely holds the first.
        Choose(self, other, VAR(SPR_cloud_001), Sprite::spr_cloud_001_25);
        Choose(self, other, VAR(SPR_cloud_002), Sprite::spr_cloud_002_25);
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_cloud_001)));
        Set(self, VAR(visible), 1);
    }
    CallScript(Script::scr_bg_fader_001, self, other);
}

void CloudsDraw(CInstance*& self, CInstance*& other)
{
    const bool paused = GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth();
    const double left = GetGlobalReal(VAR(ROOM_LEFT)), right = GetGlobalReal(VAR(ROOM_RIGHT));
    const double large = GetGlobalReal(VAR(RULER_LARGE)), medium = GetGlobalReal(VAR(RULER_MEDIUM));
    const double x = GetReal(self, VAR(x));
    const Value frame = Get(self, VAR(image_index));
    const double xscale = GetReal(self, VAR(image_xscale)), yscale = GetReal(self, VAR(image_yscale));
    const double angle = GetReal(self, VAR(image_angle));
    const Value first = Get(self, VAR(SPR_cloud_001)), second = Get(self, VAR(SPR_cloud_002));
    for (int32_t row = kCloudFirst; row <= kCloudLast; ++row)
    {
        // The drift lives in the drawing, so hidden or paused clouds stand still.
        double at = Cell(self, row, 0);
        if (!paused)
        {
            // Added before the view test, so clouds outside the view travel on as well.
            at += Cell(self, row, 7);
            Cell(self, row, 0, at);
        }
        const double size = Cell(self, row, 3);
        // The margin grows with the cloud: with the right edge at 2000, a large ruler of 400 and a
        // size of 2, it wraps past 2800 and comes back 800 left of the left edge.
        if (Greater(at, right + large * size))
        {
            at = left - large * size;
            Cell(self, row, 0, at);
        }
        const double copyX = x + at;
        if (!NearView(self, copyX, medium * size)) continue;
        // The colour is white here even in the rampage, unlike in ParallaxDraw.
        Call(BUILTIN(draw_sprite_ext), self, other,
             {Cell(self, row, 5) > 0.5 ? first : second, frame, copyX, Cell(self, row, 1), xscale * size,
              yscale * Cell(self, row, 4), angle + Cell(self, row, 2), kWhite, Cell(self, row, 6)});
    }
}
