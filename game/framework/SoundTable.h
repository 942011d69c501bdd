// The game's table of its 59 sounds: which array row holds each, its base gain, and the priority and loop
// that every play of it uses.
#pragma once

#include <cstdint>

namespace Game
{

struct SoundEntry
{
    bool music;
    int32_t row;
    double gain;
    double priority;
    bool loop;
};

constexpr SoundEntry kSounds[59] = {
    {true, 0, 1, 99, true},     {true, 1, 1, 100, true},     {false, 8, 1, 90, false},   {false, 51, 1, 88, false},
    {false, 1, 0.25, 100, false}, {false, 50, 1, 87, false}, {false, 4, 1, 80, false},   {false, 49, 1, 86, false},
    {false, 52, 1, 16, false},  {false, 0, 1, 75, false},    {false, 48, 1, 11, false},  {false, 53, 1, 90, false},
    {false, 3, 0.1, 70, false}, {false, 2, 0.4, 70, false},  {false, 5, 0.75, 60, false}, {false, 6, 0.5, 59, false},
    {false, 7, 0.5, 58, false}, {false, 9, 0.6, 15, false},  {false, 10, 0.4, 16, false}, {true, 2, 1, 3, true},
    {false, 11, 0.6, 21, false}, {false, 12, 0.6, 22, false}, {false, 16, 0.4, 20, false}, {false, 18, 0.3, 10, true},
    {false, 19, 0.8, 30, false}, {false, 13, 0.7, 23, false}, {false, 14, 0.4, 24, false}, {false, 15, 0.7, 25, false},
    {false, 17, 0.4, 21, false}, {false, 20, 1, 91, false},   {false, 21, 0.25, 5, false}, {false, 22, 0.25, 6, false},
    {false, 23, 0.3, 7, false}, {false, 24, 0.3, 8, false},  {false, 25, 1, 30, false},  {false, 26, 1, 32, false},
    {false, 27, 1, 33, false},  {false, 28, 0.8, 67, false}, {false, 29, 1, 68, false},  {false, 30, 1, 69, false},
    {false, 31, 1, 43, false},  {false, 32, 1, 69, false},   {false, 33, 1, 81, false},  {false, 34, 1, 82, false},
    {false, 35, 1, 83, false},  {false, 36, 1, 47, false},   {false, 37, 1, 48, false},  {false, 38, 1, 49, false},
    {false, 39, 0.8, 83, false}, {false, 40, 0.8, 84, false}, {false, 41, 1, 5, false},  {false, 42, 1, 6, false},
    {false, 43, 0.5, 7, false}, {false, 44, 0.5, 8, false},  {false, 45, 1, 9, false},   {true, 3, 0.15, 2, true},
    {false, 46, 1, 21, true},   {false, 47, 1, 90, false},   {true, 4, 1, 100, false},
};

} // namespace Game
