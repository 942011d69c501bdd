// The per-frame screen draw of the room being run: each view into the application surface with its Draw
// passes, the depth merge of instances, tiles and particles, Post-Draw, the copy to the window and the GUI layer.
#pragma once

#include "Files/Graphics_API/ScreenDraw.h"

#include <cstdint>

void Draw_Screen();
void Draw_View(const ViewRectangle& rect);
bool Draw_RunEvent(const ViewRectangle& rect, int32_t type, int32_t number);
bool Draw_RunEventClearing(const ViewRectangle& rect, int32_t type, int32_t number, bool clear);
// The views that follow an instance move towards it, and the view-mouse table and the ports' scale are set.
void View_UpdateFollow();
// The window's size for the room: the far edges of its views' ports, or the room's size without views; the
// view-mouse table takes the room's views.
void View_ComputeWindowSize();
