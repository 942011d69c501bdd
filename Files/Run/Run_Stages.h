// The event stages of a frame: each fires one family of events on the instances that have code for them.
#pragma once

#include <cstdint>

// number: 1 begin, 0 normal, 2 end.
void Event_DispatchStep(int32_t number);
void Event_DispatchAlarms();
void Event_DispatchKeyboard();
void Event_DispatchJoystick();
void Event_DispatchMouse();
void Event_DispatchOther();
void Event_DispatchAsync();
void Event_DispatchCollision();

// Walks list (kind, number) with its own stage stamp and fires the event on every eligible instance.
void Event_FireList(int32_t kind, int32_t number);
// Mouse event number on the eligible instances that contain the mouse point.
void Event_FireListAtMouse(int32_t number);
// Asynchronous Other event number, outside the restricted phase; numbers that are not fired here are
// ignored.
void Event_FireAsync(int32_t number);
// Other event number on every eligible instance, for dispatchers with their own moment in the frame (the
// network poll, the store's events).
void Event_FireOther(int32_t number);
// Whether Event_FireAsync fires this number.
bool Event_IsAsyncNumber(int32_t number);
