// What the service built-ins ask of the machine: locale, kernel version, network state, screen density.
#pragma once

#include <cstddef>

// The locale name that messages follow (LC_ALL, then LC_MESSAGES, then LANG), "" when none is set.
const char* Host_LocaleName();
// The language part of a locale name ("de" of "de_DE.UTF-8"); false when it has none.
bool Host_LocaleLanguage(const char* locale, char* out, size_t size);
// The territory part ("DE" of "de_DE.UTF-8"); false when it has none.
bool Host_LocaleTerritory(const char* locale, char* out, size_t size);
// Kernel release as major * 65536 + minor, -1 when it cannot be read.
double Host_KernelVersion();
// Reads "major.minor..." of a release text as major * 65536 + minor; -1 when it does not start so.
double Host_ParseVersion(const char* release);
// An interface other than loopback is up and has an address.
bool Host_NetworkConnected();
// Pixels per inch of the first screen, 96 when the video layer is not running or cannot say.
double Host_DisplayDpiX();
double Host_DisplayDpiY();
