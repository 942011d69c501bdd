// Fixture containers for frame tests.
#include "tests/Frame/FrameScenes.h"

#include <sstream>

namespace FrameScene
{

Pack::Object Object(const std::string& name, std::initializer_list<Ev> events, bool persistent)
{
    Pack::Object object;
    object.name = name;
    object.persistent = persistent;
    // The kind picks the list and the number and code go in as one entry, so events of one kind
    // keep the order given. The kind is used as an index unchecked and must be a valid one.
    for (const Ev& ev : events)
        object.events[size_t(ev.kind)].push_back({ev.number, ev.code});
    return object;
}

Pack::RoomInstance Place(int32_t object, int32_t id, int32_t x, int32_t y, int32_t code)
{
    Pack::RoomInstance instance;
    instance.object = object;
    instance.id = id;
    instance.x = x;
    instance.y = y;
    instance.codeIndex = code;
    return instance;
}

Pack::Room Room(const std::string& name, std::vector<Pack::RoomInstance> instances, bool persistent, int32_t code)
{
    Pack::Room room;
    room.name = name;
    room.speed = 200;
    room.persistent = persistent ? 1 : 0;
    room.codeIndex = code;
    room.instances = std::move(instances);
    return room;
}

std::vector<uint8_t> Container(const std::vector<Pack::Object>& objects, const std::vector<Pack::Room>& rooms,
                               const std::vector<Pack::TimeLine>& timeLines)
{
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    // Placed instances need ids up to 100010, such as 100001, or they could collide with ids
    // handed out while the game runs.
    header.lastInstanceId = 100010;
    // The minimal header's own order is dropped first, so three rooms give exactly 0, 1, 2 and a
    // room's index is also its place in the order.
    header.roomOrder.clear();
    for (size_t i = 0; i < rooms.size(); ++i)
        header.roomOrder.push_back(int32_t(i));
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    // Every slot is filled, here and for objects and rooms below, so a position in the caller's
    // vector is the index in the container, which Place's object argument relies on.
    std::vector<std::optional<Pack::TimeLine>> lines(timeLines.begin(), timeLines.end());
    w.AddTimeLines(lines);
    std::vector<std::optional<Pack::Object>> objectSlots(objects.begin(), objects.end());
    w.AddObjects(objectSlots);
    std::vector<std::optional<Pack::Room>> roomSlots(rooms.begin(), rooms.end());
    w.AddRooms(roomSlots);
    // The code chunks stay empty because code indices refer to the test link's table.
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({});
    return w.Finish();
}

std::vector<std::string> TestLines(const std::string& console)
{
    return Only(
        [&]
        {
            std::vector<std::string> all;
            std::istringstream in(console);
            // A last line without a newline still counts, and empty text gives no lines.
            for (std::string line; std::getline(in, line);)
                all.push_back(line);
            return all;
        }(),
        {"event ", "creation ", "room code ", "goto ", "spawned ", "restart"});
}

std::vector<std::string> Only(const std::vector<std::string>& lines, std::initializer_list<const char*> prefixes)
{
    std::vector<std::string> kept;
    // A prefix matches only at the start of a line, and an empty prefix list keeps nothing.
    for (const std::string& line : lines)
        for (const char* prefix : prefixes)
            if (line.rfind(prefix, 0) == 0)
            {
                kept.push_back(line);
                // A line that matches two prefixes is kept once.
                break;
            }
    return kept;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    // The last line gets a newline too: "a", "b" gives "a\nb\n".
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace FrameScene
