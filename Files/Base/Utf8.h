// The engine's UTF-8: characters of at most 16 bits in one to three bytes, texts ending in a zero byte.
// Decoding never steps over the end zero, even after a lead byte that promises more. A character beyond 16 bits
// (an emoji a player typed) is one position of four bytes, its value read from the first three as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

uint16_t Utf8_DecodeChar(const char** cursor);
// Writes one to three bytes and advances the cursor; 0 writes one zero byte.
void Utf8_EncodeChar(char** cursor, uint16_t character);
// The position after the character at text: a four-byte form whole, else as far as decoding steps. Lengths,
// positions and searches step by it, so that no cut, copy or replacement splits a four-byte form.
const char* Utf8_Next(const char* text);
// Characters before the end zero; 0 for a null text.
int32_t Utf8_Length(const char* text);
// 0 when the first n characters agree (a text's end counts as character 0), else the first difference.
int32_t Utf8_CompareN(const char* a, const char* b, int32_t n);
// As the C library lower-cases each character; the difference is of the characters as stored.
int32_t Utf8_CompareNoCase(const char* a, const char* b);
// The character index of the first occurrence; -1 when none or either text is null or empty.
int32_t Utf8_Find(const char* needle, const char* text);
// The first character position at or after text where needle occurs; null when none. An empty needle
// occurs at every character.
const char* Utf8_FindFrom(const char* text, const char* needle);
// The position after count characters (stopping at the end zero).
const char* Utf8_Skip(const char* text, int64_t count);
// Drops a sequence that a cut left unfinished at the end of the text (a cut text is still whole UTF-8).
void Utf8_TrimPartialCharacter(char* text);
// The same for the first length bytes of text, which may hold zero bytes: how many of them to keep.
size_t Utf8_WholeLength(const char* text, size_t length);

// The text as UTF-16 for the window system (titles, message boxes, the clipboard), characters of up to four
// bytes becoming surrogate pairs. Bytes that do not decode become U+FFFD; the engine's own three-byte forms
// of surrogates pass through as they are. A null text is empty.
std::u16string Utf8_ToUtf16(const char* text);
