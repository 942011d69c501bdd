// Modal message boxes (MessageBoxW): SDL's message box when a display is there; otherwise, or in a
// headless run, the text goes to standard error and the box answers its default button.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows text (UTF-8) with a caption; answers the id of the button chosen. A line may end in CR, CR LF or LF.
int MessageBoxUtf8(const char* text, const char* caption, uint32_t type);
// The same; answered tells whether someone chose the button, or the box could not be shown and gave its default.
int MessageBoxUtf8(const char* text, const char* caption, uint32_t type, bool* answered);
// The text with each line ending (CR, CR LF or LF) as the LF that boxes and terminals break lines at.
std::string MessageBox_LineBreaks(const char* text);

// The answer a box of this type gives without asking: its default button.
int MessageBox_DefaultAnswer(uint32_t type);
