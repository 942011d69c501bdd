// The five scenery layers behind the street: rows of trees and mountains scattered once about the layer's x,
// and a sky of drifting clouds. The camera moves the layers; they only scatter, fade and draw.
#pragma once

#include "game/Game.h"

struct ParallaxLayer
{
    int32_t sprite;
    int32_t firstRow, lastRow;
    double spacing;
    bool roundCentre; // the centre row is the half of the last one rounded, else floored
    // Scatter ranges, in RULER_TINY for the offsets.
    double xOffset, yOffsetLow, yOffsetHigh, tilt, xScaleLow, xScaleHigh, yScaleLow, yScaleHigh;
    bool randomOffsets; // mountains sit on their spots; only their sizes vary
    double shiftLeft;   // in RULER_SMALL, after the offsets
};

extern const ParallaxLayer kTrees001;
extern const ParallaxLayer kTrees002;
extern const ParallaxLayer kMountains001;
extern const ParallaxLayer kMountains002;

void ParallaxCreate(CInstance*& self, CInstance*& other, const ParallaxLayer& layer);
void ParallaxStep(CInstance*& self, CInstance*& other, const ParallaxLayer& layer);
void ParallaxDraw(CInstance*& self, CInstance*& other, const ParallaxLayer& layer);

void CloudsCreate(CInstance*& self, CInstance*& other);
void CloudsStep(CInstance*& self, CInstance*& other);
void CloudsDraw(CInstance*& self, CInstance*& other);
