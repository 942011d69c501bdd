// What the meat and the power-ups share: thrown in from below the ground at the centre of the view, they
// land, bob, and are collected by the monster's touch while at rest; a collected pick-up grows, fades and
// goes. Each pick-up only says what a collection grants and how it is drawn. All run on the pick-up (self).
#pragma once

#include "game/Game.h"

#include <functional>

struct PickupKind
{
    int32_t sprite;
    // Runs on the pick-up between the vanish tweens and the pick-up sound: what the monster gains.
    std::function<void()> grant;
    // Runs once the banners on screen have been ended: a power-up raises its own; empty for the meat.
    std::function<void()> announce;
};

void PickupCreate(CInstance*& self, CInstance*& other);
void PickupStep(CInstance*& self, CInstance*& other, const PickupKind& kind);
