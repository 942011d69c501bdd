// What the widgets and their builders share: the grid that places a widget inside its creator, the lock of
// everything a target names, and the first lines of every widget's Step.
#pragma once

#include "game/Game.h"

// The slot records live at global scope, and so do these helpers.

// One grid unit is GUI_RULER_TINY x 0.65 pixels; unit (0, 0) is the creator's centre.
inline double GuiGridOffset(double units, double creatorSize)
{
    return Game::GetGlobalReal(VAR(GUI_RULER_TINY)) * 0.65 * units + creatorSize * 0.5;
}

// is_locked on every instance the target names; an id that no longer exists is visited by nobody.
inline void GuiLockTarget(CInstance* self, CInstance* other, const Game::Value& target, bool locked)
{
    Game::Set(self, VAR(which_window), target);
    CInstance* s = self;
    CInstance* o = other;
    Game::With(Game::ToIndex(target.Real()), s, o, [&] { Game::Set(s, VAR(is_locked), locked ? 1 : 0); });
}

// A widget without its parent destroys itself (answering false); otherwise it takes its place beside the
// parent, whose position is read as the parent's Step left it.
inline bool GuiFollowParent(CInstance* self, CInstance* other)
{
    const Game::Value parent = Game::Get(self, VAR(my_parent));
    if (!Game::Call(BUILTIN(instance_exists), self, other, {parent}).Truth())
    {
        Game::Call(BUILTIN(instance_destroy), self, other);
        return false;
    }
    Game::Set(self, VAR(x), Game::GetOn(parent, VAR(x)).Real() + Game::GetReal(self, VAR(my_x)));
    Game::Set(self, VAR(y), Game::GetOn(parent, VAR(y)).Real() + Game::GetReal(self, VAR(my_y)));
    return true;
}
