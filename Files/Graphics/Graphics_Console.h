// The device layer's diagnostic lines for the runner's console (printf-style, written as given).
#pragma once

void Graphics_ConsoleOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
