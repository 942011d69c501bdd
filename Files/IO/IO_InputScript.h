// "-inputscript FILE": a scripted player. Each line "<frame> <action> ..." reaches the window as a person's
// device would (through the window layer's event queue), so that "-record" can make a recording of a run
// without anyone at the keyboard. Actions:
//   <frame> down <key>      <frame> up <key>       a key goes down or up
//   <frame> press <key>     down at that frame, up two frames later
//   <frame> text <text>     typed text (the rest of the line)
//   <frame> mouse <x> <y>   the mouse moves to window pixels x, y
//   <frame> click <button> <x> <y>   button 1 left, 2 right, 3 middle: down there, up two frames later
//   <frame> quit            the window is asked to close
// Keys are names (Return, Escape, Space, Backspace, Tab, Shift, Control, Alt, Left, Up, Right, Down, F1..F12,
// a letter or a digit) or a virtual-key number. Blank lines and lines starting with "#" are skipped; lines that
// are not one of these are reported on the console and skipped.
#pragma once

#include <cstdint>
#include <string>

// Reads the script and queues the first frame's actions.
void IO_InputScriptOpen(const char* file);
void IO_InputScriptClose();
// At the end of each input frame: queues the next frame's actions, which its message pump delivers.
void IO_InputScriptAdvance();

// The virtual-key code of a key name, or -1. Exposed for tests.
int32_t IO_InputScriptKey(const std::string& name);
