// Fixture containers for frame tests: objects bound to the test link's code table, rooms that place them,
// and the lines the test link's functions write to the debug console.
#pragma once

#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace FrameScene
{

struct Ev
{
    int32_t kind;
    int32_t number;
    int32_t code;
};

Pack::Object Object(const std::string& name, std::initializer_list<Ev> events, bool persistent = false);
Pack::RoomInstance Place(int32_t object, int32_t id, int32_t x = 0, int32_t y = 0, int32_t code = -1);
// Speed 200, so that a few frames take a few milliseconds.
Pack::Room Room(const std::string& name, std::vector<Pack::RoomInstance> instances, bool persistent = false,
                int32_t code = -1);

// A container with these objects, rooms (in room order) and time lines; new instance ids start at 100011.
std::vector<uint8_t> Container(const std::vector<Pack::Object>& objects, const std::vector<Pack::Room>& rooms,
                               const std::vector<Pack::TimeLine>& timeLines = {});

// The lines of the test link's functions ("event ...", "creation ...", "room code ...", "goto ...",
// "spawned ...", "restart"), in order.
std::vector<std::string> TestLines(const std::string& console);
// The lines of one frame test: the lines that start with one of the prefixes.
std::vector<std::string> Only(const std::vector<std::string>& lines, std::initializer_list<const char*> prefixes);
std::string Joined(const std::vector<std::string>& lines);

} // namespace FrameScene
