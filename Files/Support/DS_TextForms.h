// The binary form of one value inside the hexadecimal text forms of stacks, queues, lists, priority queues
// and grids.
#pragma once

#include "Files/Base/RValue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Headers of the binary text forms.
constexpr int32_t DS_TEXT_STACK = 101;
constexpr int32_t DS_TEXT_QUEUE = 201;
constexpr int32_t DS_TEXT_LIST = 301;
constexpr int32_t DS_TEXT_PRIORITY = 501;
constexpr int32_t DS_TEXT_GRID = 601;

// Arrays inside a text nest no deeper than this.
constexpr int32_t DS_TEXT_MAX_DEPTH = 32;

struct DsTextWriter
{
    std::vector<uint8_t> bytes;
    // The arrays being written, outermost first.
    std::vector<const RefArray*> arrays;
    // Raised once the bytes could no longer be shown as a text within the longest string: nothing more is
    // written, and ToHex refuses.
    bool cut = false;

    // Whether n more bytes still fit; raises cut when they do not.
    bool Room(size_t n);
    void Integer(int32_t value);
    void Real(double value);
    // An array that holds itself, directly or deeper down, is written again as an empty array where it
    // recurs, as its text form shows it; an array nested deeper than a reader takes is written as undefined.
    void Value(const RValue* value);
    // The bytes as upper-case hexadecimal in new engine memory; null when the text would pass the longest string.
    char* ToHex() const;
};

// Reads the bytes of a hexadecimal text. A read past the end fails the whole text instead of giving zeros,
// so a short or damaged text never fills a container with made-up values.
struct DsTextReader
{
    std::vector<uint8_t> bytes;
    size_t position = 0;
    bool failed = false;
    // The least bytes still owed to the array elements and rows not yet begun that hold the value being read:
    // a count within it may claim only the bytes beyond them.
    size_t owed = 0;

    explicit DsTextReader(const char* text);

    size_t Left() const { return bytes.size() - position; }
    int32_t Integer();
    double Real();
    // A count of items of at least minimumBytes each: failed when negative or more than the bytes left beyond
    // those owed.
    int32_t Count(size_t minimumBytes);
    // Reads one value into an undefined slot; nesting marks never come back from a text.
    void Value(RValue* value, bool legacy, int32_t depth = 0);
};

void DS_WriteValue(DsTextWriter* writer, const RValue* value);
