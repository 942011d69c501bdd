// The media control interface's command strings, for MP3 music and audio CDs: files are decoded with
// mpg123 and played on an OpenAL source of their own; this machine has no CD drive.
#pragma once

#include <cstdint>

using MCIERROR = uint32_t;

constexpr MCIERROR MCI_OK = 0;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = 276;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = 289;
constexpr MCIERROR MCIERR_FILE_READ = 348;

// Runs one command; the answer (cut to returnLength - 1 characters) goes to returnBuffer when one is given.
// The callback window is not used.
MCIERROR mciSendStringA(const char* command, char* returnBuffer, uint32_t returnLength, void* callbackWindow);
// The text of an error code; false for a code that has none.
bool mciGetErrorStringA(MCIERROR error, char* text, uint32_t length);
// Closes every open device (the end of the process).
void Mci_CloseAll();
