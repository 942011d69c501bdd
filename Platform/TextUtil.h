// Text helpers: UTF-16 to UTF-8 in engine memory, a trimmed copy into a text variable, and whether a
// text is a web address.
#pragma once

// A new engine text in UTF-8; null for a null text. Unpaired surrogates become U+FFFD.
char* WideToNarrow(const char16_t* text);

// Frees *variable, then stores a copy of text without leading and trailing bytes that read as a signed
// byte of at most 32 (control characters, the space and every byte from 0x80 up); null stays null.
void TrimCopy(char** variable, const char* text);

// Whether the text starts with "http://" or "https://"; false for null.
bool IsWebAddress(const char* text);
