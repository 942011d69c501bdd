// The service built-ins: machine and display queries, the pause event, digests, Base64 and URL opening,
// with their registrar, per-frame work and shut-down.
#pragma once

#include <cstdint>
#include <string>

void Services_RegisterFunctions();
void Services_Tick();
// Registers the per-frame work as a per-frame service (Files/Base/FrameServices.h).
void Services_RegisterFrameService();
// The asynchronous stage's first work: the store's events, then the queued script callbacks.
void Services_DispatchAsync();
// The game's end: what the built-ins hold for the game is not the next game's (game_restart).
void Services_EndGame();
void Services_RunScriptCallbacks();
void Services_Shutdown();

// Set by the window when it loses activation; the next frame sees os_is_paused for one frame.
void OS_RequestPauseEvent();
void OS_UpdatePauseEvent();

// Two- or three-letter language code of a locale name, "--" when its language is not known.
const char* OS_LanguageCodeOf(const char* locale);
const char* OS_GetLanguageCode();
// Territory of the user's locale ("" when the locale names none).
std::string OS_GetRegionCode();
double OS_GetVersion();

// The address with backslashes turned to slashes and doubled slashes folded, keeping the two after a
// scheme's colon.
void Url_Normalise(char* text);
// 0 when the opener ran, 1 otherwise (reported as a non-fatal error). Only http, https and mailto
// addresses without control characters are handed on.
int32_t OpenURL(const char* url);
// Opens a file of the save area or bundle by its absolute path; 0 or 1 as OpenURL.
int32_t OpenLocalFile(const char* path);
