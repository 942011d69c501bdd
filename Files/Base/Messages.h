// The main thread's message pump and the quit request that ends the frame loop.
#pragma once

// Drains the window messages; a quit message clears the running flag and ends the drain.
void Run_ProcessMessages();

// Posts WM_QUIT to the main window: the next Run_ProcessMessages ends the frame loop.
void Run_PostQuit();

// The window layer's drain of its queue (PeekMessageW, TranslateMessage, DispatchMessageW); answers false
// when it met the quit message. Null goes back to draining the thread's queue here.
using MessagePumpFunction = bool (*)();
void Run_SetWindowMessagePump(MessagePumpFunction pump);
