// Lays out game-data containers: each chunk is built on its own with symbolic references (texts,
// texture-page entries, bytecode positions), and Finish places the chunks and resolves them.
#include "tools/ContainerWriter/ContainerWriter.h"
#include "Files/Sprite/SkeletonScramble.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include <png.h>

namespace Pack
{

namespace
{
// Selects how Finish works out the 32-bit value that it writes over a placeholder. Local and Text
// give absolute container offsets, so they can't be known until every chunk has its place.
enum class FixupKind
{
    Local,    // container offset of a position in the same chunk
    Relative, // signed distance from the field to a position in the same chunk
    Text,     // container offset of a text in STRG
    Anchor,   // container offset of a named position anywhere, plus an addend
};

// One 32-bit field in a chunk's data whose value waits for Finish. The field's four bytes must
// already exist as a placeholder, because the value is written over them and never inserted.
struct Fixup
{
    // Position of the field, counted from the start of the chunk's data and not from the start of
    // the container.
    uint32_t at;
    FixupKind kind;
    // A position in the same chunk for Local and Relative, the addend for Anchor, and unused
    // (zero) for Text.
    uint32_t target;
    // The text itself for Text, the anchor's name for Anchor, and empty for the other two kinds.
    std::string key;
};
} // namespace

// A chunk under construction: bytes are appended to data while fixups and anchors record what
// depends on the final layout. Every position kept here is relative to the start of data. The tag
// and length are not part of data; Finish writes them in front, so positions never have to allow
// for them.
class CChunk
{
public:
    explicit CChunk(const std::string& t) : tag(t) {}

    std::string tag;
    std::vector<uint8_t> data;
    std::vector<Fixup> fixups;
    // Names other chunks can refer to, each with its position in this chunk. Finish adds the
    // chunk's base and puts them in one map for the whole container, so a key must be unique
    // across chunks: a later duplicate replaces the earlier one.
    std::vector<std::pair<std::string, uint32_t>> anchors;
    // Marks the chunk whose data Finish generates from the collected texts. Its data stays empty
    // until then.
    bool isStrings = false;
    std::vector<std::string> strings; // STRG: the explicit strings

    // The position where the next appended byte will land. Call it before writing a field to get
    // that field's own position.
    uint32_t Pos() const { return static_cast<uint32_t>(data.size()); }
    void U8(uint8_t v) { data.push_back(v); }
    // Low byte first, so 0x1234 is stored as 34 12. U32 and U64 are built on this and keep the
    // same order on any host.
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void U64(uint64_t v)
    {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void Bytes(const std::vector<uint8_t>& b) { data.insert(data.end(), b.begin(), b.end()); }
    // Aligns relative to the start of this chunk. That matches alignment in the container only
    // while the chunks before it have lengths that are multiples of four, since the container
    // header and each chunk header take 8 bytes.
    void Pad4()
    {
        while (data.size() % 4 != 0)
            U8(0);
    }
    // Overwrites four bytes that are already there, low byte first. It does not grow data, so at +
    // 4 must not exceed the current size.
    void Put32(uint32_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // A count and that many reference slots; returns the position of the first slot.
    uint32_t List(size_t count)
    {
        // The slots start as zero, and a slot that never gets a PointHere stays zero in the
        // finished container. The Add methods use this to mark an absent entry while later entries
        // keep their index.
        U32(static_cast<uint32_t>(count));
        uint32_t first = Pos();
        for (size_t i = 0; i < count; ++i)
            U32(0);
        return first;
    }
    // The slot at 'at' refers to the current position.
    void PointHere(uint32_t at) { fixups.push_back({at, FixupKind::Local, Pos(), {}}); }
    void Text(const std::string& text)
    {
        // The fix-up has to be recorded before the placeholder is appended, while Pos() still is
        // the position of the field.
        fixups.push_back({Pos(), FixupKind::Text, 0, text});
        U32(0);
    }
    void AnchorRef(const std::string& key, uint32_t addend = 0)
    {
        // The addend travels in the target member, which an Anchor fix-up does not need for a
        // position.
        fixups.push_back({Pos(), FixupKind::Anchor, addend, key});
        U32(0);
    }
    void Anchor(const std::string& key) { anchors.emplace_back(key, Pos()); }
};

namespace
{
// Packs four characters with the first in the lowest byte, so that writing the word low byte first
// puts them in reading order: "FORM" becomes 0x4D524F46 and comes out as F, O, R, M. The tag must
// have at least four characters, which NewChunk ensures for chunks.
uint32_t ChunkWord(const std::string& tag)
{
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(tag[k])) << (8 * k);
    return v;
}

// Key of a texture-page entry in the anchor map. This prefix and the one in CodeKey are both five
// characters long, and the error text in Finish cuts off exactly five to show the index; a prefix
// of another length would need a change there too.
std::string PageKey(int32_t index)
{
    return "page:" + std::to_string(index);
}
std::string CodeKey(int32_t index)
{
    return "code:" + std::to_string(index);
}

// Writes a reference to a texture-page entry, or a plain zero for a negative index. The entry may
// be added before or after this call, because the name is looked up only in Finish.
void PageRefTo(CChunk& c, PageRef page)
{
    if (page < 0)
        c.U32(0);
    else
        c.AnchorRef(PageKey(page));
}

// Writes the container offset of the first use of a variable or function. With code entry 3 placed
// at 500 and an offset of 12, the field becomes 512. It is zero when there are no references or no
// code entry to point into.
void CodeRefTo(CChunk& c, uint32_t references, const CodePosition& first)
{
    if (references == 0 || first.code < 0)
        c.U32(0);
    else
        c.AnchorRef(CodeKey(first.code), first.offset);
}

// An action record whose ninth word holds the code index; the other words are not read.
void ActionRecord(CChunk& c, int32_t codeIndex)
{
    for (int i = 0; i < 8; ++i)
        c.U32(0);
    // This word sits 32 bytes into the record, after the eight zero words.
    c.I32(codeIndex);
}

// Ten words, shared by the room's own background list and by layers of kind 1, so a change here
// alters both.
void RoomBackgroundWords(CChunk& c, const RoomBackground& b)
{
    c.I32(b.visible);
    c.I32(b.foreground);
    c.I32(b.index);
    c.I32(b.x);
    c.I32(b.y);
    c.I32(b.tileH);
    c.I32(b.tileV);
    c.I32(b.speedH);
    c.I32(b.speedV);
    c.I32(b.stretch);
}

// Writes a slot list followed by the tiles, 48 bytes each. The caller points its own field at the
// current position first, because the count is written at once. Rooms and layers of kind 3 both
// use it.
void TileList(CChunk& c, const std::vector<RoomTile>& tiles)
{
    uint32_t slots = c.List(tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const RoomTile& t = tiles[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.I32(t.x);
        c.I32(t.y);
        c.I32(t.background);
        c.I32(t.left);
        c.I32(t.top);
        c.I32(t.width);
        c.I32(t.height);
        c.I32(t.depth);
        c.I32(t.id);
        c.F32(t.scaleX);
        c.F32(t.scaleY);
        c.U32(t.colour);
    }
}
} // namespace

// Byte offset of the room count within the header chunk. From version 8 on it equals the size of
// the fixed fields that Add(Header) writes: 100 bytes, plus 4 for the display name at 10, 8 each
// at 11 and 12, and 4 each at 13 and 14. A field added there must be counted here as well.
uint32_t Header_RoomOrderOffset(int version)
{
    if (version < 8) return 36;
    if (version < 10) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

CContainerWriter::CContainerWriter() = default;

// The writer owns its chunks, which NewChunk allocates one by one.
CContainerWriter::~CContainerWriter()
{
    for (CChunk* c : m_chunks)
        delete c;
}

// Chunks appear in the container in the order they are created here. Each one is a separate heap
// object, so a returned reference stays valid when more chunks are added. A tag of the wrong
// length throws before anything is stored.
CChunk& CContainerWriter::NewChunk(const std::string& tag)
{
    if (tag.size() != 4) throw std::invalid_argument("a chunk tag has four characters: " + tag);
    m_chunks.push_back(new CChunk(tag));
    return *m_chunks.back();
}

void CContainerWriter::Add(const Header& h)
{
    // AddObjects, AddCode, AddVariables and AddFunctions choose their layout by this version, so
    // the header has to be added before them.
    m_version = h.version;
    CChunk& c = NewChunk(h.tag);
    const int v = h.version;
    c.U8(h.debug);
    c.U8(h.version);
    c.U16(0);
    c.Text(h.fileName);
    c.Text(h.configName);
    c.I32(h.lastInstanceId);
    c.I32(h.lastTileId);
    c.I32(h.gameId);
    c.U64(h.words24[0]);
    c.U64(h.words24[1]);
    c.Text(h.gameName);
    c.I32(h.major);
    c.I32(h.minor);
    c.I32(h.release);
    c.I32(h.build);
    // Each version step only appends fields, so the ones before keep their offsets. The sizes must
    // agree with Header_RoomOrderOffset.
    if (v >= 8)
    {
        c.I32(h.windowWidth);
        c.I32(h.windowHeight);
        c.U32(h.infoFlags);
        c.I32(h.checkInt0);
        c.U64(h.checkWords[0]);
        c.U64(h.checkWords[1]);
        c.I32(h.checkInts[0]);
        c.I32(h.checkInts[1]);
    }
    if (v >= 10) c.Text(h.displayName);
    if (v >= 11) c.U64(h.word104);
    if (v >= 12) c.U64(h.optionBits);
    if (v >= 13) c.I32(h.steamAppId);
    if (v >= 14) c.I32(h.word124);

    // Before version 8 the room order starts inside the fixed fields and takes their place.
    const uint32_t order = Header_RoomOrderOffset(v);
    // End of the count and the room indices. Below version 8, three rooms occupy bytes 36 to 51 of
    // the 60 bytes of fixed fields; from version 8 on, the order starts exactly where the fixed
    // fields end.
    const uint32_t orderEnd = order + 4 + 4 * static_cast<uint32_t>(h.roomOrder.size());
    // Grows the chunk only when the order reaches past the fixed fields. Below version 8 that
    // takes more than five rooms, since five end exactly at byte 60.
    if (c.data.size() < orderEnd) c.data.resize(orderEnd, 0);
    c.Put32(order, static_cast<uint32_t>(h.roomOrder.size()));
    for (size_t i = 0; i < h.roomOrder.size(); ++i)
        c.Put32(order + 4 + 4 * static_cast<uint32_t>(i), static_cast<uint32_t>(h.roomOrder[i]));
    // Drops text references whose fields the room order has overwritten. Below version 8 the game
    // name's field is at byte 40, the place of the first room index, and Finish would otherwise
    // write a text offset over that index.
    std::erase_if(c.fixups, [&](const Fixup& f) { return f.at >= order && f.at < orderEnd; });
    for (uint32_t w : h.trailingWords)
        c.U32(w);
}

// Writes the options in one of two layouts. Layout 2 packs the switches into a single word of
// bits; the other gives each switch a word of its own, mixed in with the numeric values. Both end
// with the same list of constants. Options 24 and 25 are stored only in layout 2.
void CContainerWriter::Add(const Options& o)
{
    CChunk& c = NewChunk("OPTN");
    if (o.layout == 2)
    {
        // The place in this array is the bit number, so entries must not be reordered or removed;
        // bit 19 is always clear. With only fullScreen (bit 0) and showCursor (bit 4) set, the
        // flag word is 0x11.
        const bool bits[26] = {o.fullScreen,
                               o.option1,
                               o.audioEngine,
                               o.option3,
                               o.showCursor,
                               o.option5,
                               o.option6,
                               o.changeDisplayMode,
                               o.option8,
                               o.altEnterSwitch,
                               o.option10,
                               o.option11,
                               o.option12,
                               o.option13,
                               o.option14,
                               o.pauseWhenInactive,
                               o.option16,
                               o.option17,
                               o.option18,
                               false,
                               o.option20,
                               o.errorsAreFatal,
                               o.missingVariablesFail,
                               o.option23,
                               o.option24,
                               o.option25};
        uint32_t flags = 0;
        for (int i = 0; i < 26; ++i)
            flags |= bits[i] ? (1u << i) : 0u;
        // The other layout begins with the fullScreen switch, a word of 0 or 1, so this first word
        // tells the two layouts apart.
        c.U32(0x80000000u);
        c.I32(o.layout2Version);
        c.U32(flags);
        c.U32(0);
        c.I32(o.valueA);
        c.I32(o.windowColour);
        c.I32(o.colourDepth);
        c.I32(o.resolution);
        c.I32(o.frequency);
        c.I32(o.valueB);
        c.I32(o.valueC);
        c.U32(0);
        c.U32(0);
        c.U32(o.pictureRef);
        c.I32(o.valueD);
    }
    else
    {
        auto b = [&](bool x) { c.I32(x ? 1 : 0); };
        b(o.fullScreen);
        b(o.option1);
        b(o.audioEngine);
        b(o.option3);
        b(o.showCursor);
        c.I32(o.valueA);
        b(o.option5);
        b(o.option6);
        c.I32(o.windowColour);
        b(o.changeDisplayMode);
        c.I32(o.colourDepth);
        c.I32(o.resolution);
        c.I32(o.frequency);
        b(o.option8);
        c.I32(o.valueB);
        b(o.altEnterSwitch);
        b(o.option10);
        b(o.option11);
        b(o.option12);
        b(o.option13);
        b(o.option14);
        c.I32(o.valueC);
        b(o.pauseWhenInactive);
        b(o.option16);
        c.U32(0);
        c.U32(0);
        c.U32(o.pictureRef);
        b(o.option17);
        c.I32(o.valueD);
        b(o.option18);
        c.U32(0);
        b(o.option20);
        b(o.errorsAreFatal);
        b(o.missingVariablesFail);
        b(o.option23);
    }
    // Constants follow directly after their count as pairs of text references, without a slot
    // list.
    c.U32(static_cast<uint32_t>(o.constants.size()));
    for (const Constant& k : o.constants)
    {
        c.Text(k.name);
        c.Text(k.value);
    }
}

// Writes one slot per script and a record for those that exist.
void CContainerWriter::AddScripts(const std::vector<std::optional<Script>>& scripts)
{
    CChunk& c = NewChunk("SCPT");
    uint32_t slots = c.List(scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        // Skipping leaves the slot zero, so the scripts after it keep their numbers. The other
        // lists of optional entries work the same way.
        if (!scripts[i]) continue;
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(scripts[i]->name);
        c.I32(scripts[i]->codeIndex);
    }
}

// Writes each object with its events nested below it: a list of event kinds, for each kind a list
// of entries, and for each entry its number and a list holding one action record. Each level
// reserves its slots first and points each slot at its child just before writing it. An event kind
// without entries still gets a list with count zero.
void CContainerWriter::AddObjects(const std::vector<std::optional<Object>>& objects)
{
    CChunk& c = NewChunk("OBJT");
    uint32_t slots = c.List(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (!objects[i]) continue;
        const Object& o = *objects[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(o.name);
        c.I32(o.sprite);
        c.I32(o.visible ? 1 : 0);
        c.I32(o.solid ? 1 : 0);
        c.I32(o.depth);
        c.I32(o.persistent ? 1 : 0);
        c.I32(o.parent);
        c.I32(o.mask);
        // The physics fields exist from version 6 on; for older versions the event list follows
        // the mask directly.
        if (m_version >= 6)
        {
            c.I32(o.usesPhysics);
            c.I32(o.isSensor);
            c.I32(o.shape);
            c.F32(o.density);
            c.F32(o.restitution);
            c.I32(o.group);
            c.F32(o.linearDamping);
            c.F32(o.angularDamping);
            // The point count comes before the version 9 fields while the points come after them,
            // so the two can't be written together.
            c.I32(static_cast<int32_t>(o.points.size()));
            if (m_version >= 9)
            {
                c.F32(o.friction);
                c.I32(o.awake);
                c.I32(o.kinematic);
            }
            for (const auto& p : o.points)
            {
                c.F32(p.first);
                c.F32(p.second);
            }
        }
        uint32_t kinds = c.List(o.events.size());
        for (size_t k = 0; k < o.events.size(); ++k)
        {
            c.PointHere(kinds + 4 * static_cast<uint32_t>(k));
            const std::vector<Event>& list = o.events[k];
            uint32_t entries = c.List(list.size());
            for (size_t e = 0; e < list.size(); ++e)
            {
                c.PointHere(entries + 4 * static_cast<uint32_t>(e));
                c.I32(list[e].number);
                // A list of one: its only slot is pointed at the record that follows immediately.
                uint32_t actions = c.List(1);
                c.PointHere(actions);
                ActionRecord(c, list[e].codeIndex);
            }
        }
    }
}

// Each time line is its name, a count and a table of time and pointer pairs, followed by the
// actions. The table is written whole first, so its pointers are filled in by a second pass over
// the moments.
void CContainerWriter::AddTimeLines(const std::vector<std::optional<TimeLine>>& timeLines)
{
    CChunk& c = NewChunk("TMLN");
    uint32_t slots = c.List(timeLines.size());
    for (size_t i = 0; i < timeLines.size(); ++i)
    {
        if (!timeLines[i]) continue;
        const TimeLine& t = *timeLines[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(t.name);
        c.U32(static_cast<uint32_t>(t.moments.size()));
        uint32_t pairs = c.Pos();
        for (const Moment& m : t.moments)
        {
            c.I32(m.time);
            c.U32(0);
        }
        for (size_t m = 0; m < t.moments.size(); ++m)
        {
            // A pair is 8 bytes and the pointer is its second word, so moment 2 has its pointer at
            // pairs + 20.
            c.PointHere(pairs + 8 * static_cast<uint32_t>(m) + 4);
            uint32_t actions = c.List(1);
            c.PointHere(actions);
            ActionRecord(c, t.moments[m].codeIndex);
        }
    }
}

// The points are stored in line after their count, 12 bytes each, so they need no slots.
void CContainerWriter::AddPaths(const std::vector<std::optional<Path>>& paths)
{
    CChunk& c = NewChunk("PATH");
    uint32_t slots = c.List(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (!paths[i]) continue;
        const Path& p = *paths[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(p.name);
        c.U32(p.kind);
        c.U32(p.closed);
        c.U32(p.precision);
        c.U32(static_cast<uint32_t>(p.points.size()));
        for (const PathPoint& pt : p.points)
        {
            c.F32(pt.x);
            c.F32(pt.y);
            c.F32(pt.speed);
        }
    }
}

// Writes a fixed record of 92 bytes per room with zero placeholders for its five lists, then the
// lists themselves. The placeholders are addressed by byte offset from the start of the record, so
// inserting or removing a field above them means changing those offsets.
void CContainerWriter::AddRooms(const std::vector<std::optional<Room>>& rooms)
{
    CChunk& c = NewChunk("ROOM");
    uint32_t slots = c.List(rooms.size());
    for (size_t i = 0; i < rooms.size(); ++i)
    {
        if (!rooms[i]) continue;
        const Room& r = *rooms[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        // Taken before the first field is written; the list pointers at 40, 44, 48, 52 and 88 are
        // counted from here.
        uint32_t rec = c.Pos();
        c.Text(r.name);
        c.Text(r.caption);
        c.I32(r.width);
        c.I32(r.height);
        c.I32(r.speed);
        c.I32(r.persistent);
        c.I32(r.colour);
        c.I32(r.showColour);
        c.I32(r.codeIndex);
        // The flags take the low half and the layout version the high half: flags 3 with layout
        // version 2 give 0x00020003. The cast through 16 bits keeps a negative version from
        // spreading beyond its half.
        c.U32((r.flags & 0xFFFFu) | (static_cast<uint32_t>(static_cast<uint16_t>(r.layoutVersion)) << 16));
        for (int k = 0; k < 4; ++k)
            c.U32(0); // the four lists, filled below
        c.I32(r.physics);
        c.I32(r.physicsTop);
        c.I32(r.physicsLeft);
        c.I32(r.physicsRight);
        c.I32(r.physicsBottom);
        c.F32(r.gravityX);
        c.F32(r.gravityY);
        c.F32(r.pixelsToMetres);
        c.U32(0); // layer list

        c.PointHere(rec + 40);
        uint32_t list = c.List(r.backgrounds.size());
        for (size_t k = 0; k < r.backgrounds.size(); ++k)
        {
            c.PointHere(list + 4 * static_cast<uint32_t>(k));
            RoomBackgroundWords(c, r.backgrounds[k]);
        }
        c.PointHere(rec + 44);
        list = c.List(r.views.size());
        for (size_t k = 0; k < r.views.size(); ++k)
        {
            const RoomView& v = r.views[k];
            c.PointHere(list + 4 * static_cast<uint32_t>(k));
            // Fourteen words per view; the order in the braces is the order in the container.
            for (int32_t w : {v.enabled, v.viewX, v.viewY, v.viewW, v.viewH, v.portX, v.portY, v.portW, v.portH,
                              v.borderH, v.borderV, v.speedH, v.speedV, v.follow})
                c.I32(w);
        }
        c.PointHere(rec + 48);
        list = c.List(r.instances.size());
        for (size_t k = 0; k < r.instances.size(); ++k)
        {
            const RoomInstance& n = r.instances[k];
            c.PointHere(list + 4 * static_cast<uint32_t>(k));
            c.I32(n.x);
            c.I32(n.y);
            c.I32(n.object);
            c.I32(n.id);
            c.I32(n.codeIndex);
            c.F32(n.scaleX);
            c.F32(n.scaleY);
            c.U32(n.colour);
            c.F32(n.rotation);
        }
        c.PointHere(rec + 52);
        TileList(c, r.tiles);
        // Without layers the word at 88 stays zero. A list that is present but empty gets a
        // pointer to a count of zero, so the two cases remain distinct.
        if (r.layers)
        {
            c.PointHere(rec + 88);
            list = c.List(r.layers->size());
            for (size_t k = 0; k < r.layers->size(); ++k)
            {
                const RoomLayer& l = (*r.layers)[k];
                c.PointHere(list + 4 * static_cast<uint32_t>(k));
                c.I32(l.id);
                c.I32(l.kind);
                c.I32(l.depthIndex);
                // The kind decides what follows the three common words. A kind other than 1, 2 or
                // 3 gets nothing more.
                if (l.kind == 1)
                {
                    RoomBackgroundWords(c, l.background);
                    c.I32(l.colour);
                }
                else if (l.kind == 2)
                {
                    c.U32(static_cast<uint32_t>(l.instanceIds.size()));
                    for (int32_t id : l.instanceIds)
                        c.I32(id);
                }
                else if (l.kind == 3)
                {
                    // The position of the pointer is kept so that it can be set only if the layer
                    // has tiles; otherwise it stays zero.
                    uint32_t at = c.Pos();
                    c.U32(0);
                    if (l.tiles)
                    {
                        c.PointHere(at);
                        TileList(c, *l.tiles);
                    }
                }
            }
        }
    }
}

// Writes the texture-page entries and names each one with an anchor, through which sprites,
// backgrounds and fonts refer to it by index.
void CContainerWriter::AddTexturePages(const std::vector<TexturePage>& pages)
{
    CChunk& c = NewChunk("TPAG");
    uint32_t slots = c.List(pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
    {
        const TexturePage& p = pages[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        // The anchor must be set before the fields are written, since it marks the entry's first
        // byte.
        c.Anchor(PageKey(static_cast<int32_t>(i)));
        for (int16_t w :
             {p.x, p.y, p.sourceW, p.sourceH, p.offsetX, p.offsetY, p.drawnW, p.drawnH, p.frameW, p.frameH, p.texture})
            c.I16(w);
    }
    // An entry is eleven 16-bit values, 22 bytes, so an odd number of entries ends halfway through
    // a word.
    c.Pad4();
}

// Writes all the small texture records first and the image data after them. The position of each
// record's image pointer is remembered between the two loops.
void CContainerWriter::AddTextures(const std::vector<Texture>& textures)
{
    CChunk& c = NewChunk("TXTR");
    uint32_t slots = c.List(textures.size());
    std::vector<uint32_t> imageSlots;
    for (size_t i = 0; i < textures.size(); ++i)
    {
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.U32(textures[i].flags);
        imageSlots.push_back(c.Pos());
        c.U32(0);
    }
    // Images are padded to whole words so that the chunks after them stay aligned.
    for (size_t i = 0; i < textures.size(); ++i)
    {
        c.PointHere(imageSlots[i]);
        c.Bytes(textures[i].image);
        c.Pad4();
    }
}

// Only stores the texts. The chunk's bytes are made in Finish, when the texts that other chunks
// refer to are known, so this may be called before or after those chunks are added. Its place
// among the calls still decides where the chunk lands.
void CContainerWriter::AddStrings(const std::vector<std::string>& strings)
{
    CChunk& c = NewChunk("STRG");
    c.isStrings = true;
    c.strings = strings;
}

// Up to version 14 the bytecode follows its entry's name and length directly. Later versions write
// all the entries first and the bytecode after them, which lets several entries share one block.
// Either way an anchor marks the start of the bytecode for references from variables and
// functions.
void CContainerWriter::AddCode(const std::vector<Code>& code)
{
    CChunk& c = NewChunk("CODE");
    uint32_t slots = c.List(code.size());
    if (m_version <= 14)
    {
        for (size_t i = 0; i < code.size(); ++i)
        {
            c.PointHere(slots + 4 * static_cast<uint32_t>(i));
            c.Text(code[i].name);
            c.U32(static_cast<uint32_t>(code[i].bytecode.size()));
            // Set after the length word, so the anchor is the first byte of bytecode and offsets
            // within the code can be added to it directly.
            c.Anchor(CodeKey(static_cast<int32_t>(i)));
            c.Bytes(code[i].bytecode);
        }
        return;
    }
    std::vector<uint32_t> offsetFields(code.size());
    for (size_t i = 0; i < code.size(); ++i)
    {
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(code[i].name);
        c.U32(static_cast<uint32_t>(code[i].bytecode.size()));
        c.U16(code[i].locals);
        c.U16(code[i].arguments);
        // Remembered for the second loop, which sets this field to the distance to the bytecode
        // once its position is known.
        offsetFields[i] = c.Pos();
        c.I32(0);
        c.U32(code[i].startOffset);
    }
    // Maps a block number to the position where its bytes were written.
    std::map<int32_t, uint32_t> blocks;
    for (size_t i = 0; i < code.size(); ++i)
    {
        uint32_t start;
        // A negative block number means that the entry shares nothing, so its bytecode is written
        // separately every time.
        auto found = code[i].block >= 0 ? blocks.find(code[i].block) : blocks.end();
        if (found != blocks.end())
            start = found->second;
        else
        {
            // The first entry of a block supplies the bytes. Later entries with the same number
            // reuse the position and their own bytecode is not written, though their length word
            // still comes from it.
            start = c.Pos();
            c.Bytes(code[i].bytecode);
            if (code[i].block >= 0) blocks[code[i].block] = start;
        }
        c.anchors.emplace_back(CodeKey(static_cast<int32_t>(i)), start);
        // The stored value is the distance from the field itself: a field at 100 and bytecode at
        // 160 give 60. It does not depend on where the chunk is placed.
        c.fixups.push_back({offsetFields[i], FixupKind::Relative, start, {}});
    }
}

// Entries run to the end of the chunk with no count in front. They take 12 bytes up to version 14
// and 20 bytes after that, when three totals also come first.
void CContainerWriter::AddVariables(const std::vector<Variable>& variables, int32_t globals, int32_t instances,
                                    int32_t maxLocals)
{
    CChunk& c = NewChunk("VARI");
    if (m_version > 14)
    {
        c.I32(globals);
        c.I32(instances);
        c.I32(maxLocals);
    }
    for (const Variable& v : variables)
    {
        c.Text(v.name);
        if (m_version > 14)
        {
            c.I32(v.instanceKind);
            c.I32(v.index);
        }
        c.U32(v.references);
        CodeRefTo(c, v.references, v.first);
    }
}

// After version 14 the functions have a count in front and are followed by the names of each code
// entry's locals. Up to 14 there is no count, just 12-byte entries filling the chunk, and the
// locals are not written.
void CContainerWriter::AddFunctions(const std::vector<Function>& functions, const std::vector<LocalNames>& locals)
{
    CChunk& c = NewChunk("FUNC");
    if (m_version > 14) c.U32(static_cast<uint32_t>(functions.size()));
    for (const Function& f : functions)
    {
        c.Text(f.name);
        c.U32(f.references);
        CodeRefTo(c, f.references, f.first);
    }
    if (m_version > 14)
    {
        c.U32(static_cast<uint32_t>(locals.size()));
        for (const LocalNames& l : locals)
        {
            c.U32(static_cast<uint32_t>(l.locals.size()));
            c.Text(l.codeName);
            for (size_t k = 0; k < l.locals.size(); ++k)
            {
                // Each name is stored with its index in the list.
                c.U32(static_cast<uint32_t>(k));
                c.Text(l.locals[k]);
            }
        }
    }
}

// Writes each sprite's common fields, then either a special block or the frame references and the
// collision masks. Masks come in with one byte per pixel and are packed to one bit per pixel.
void CContainerWriter::AddSprites(const std::vector<std::optional<Sprite>>& sprites)
{
    CChunk& c = NewChunk("SPRT");
    uint32_t slots = c.List(sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        if (!sprites[i]) continue;
        const Sprite& s = *sprites[i];
        // The previous record may have left the position unaligned, so padding has to come before
        // the slot is pointed here.
        c.Pad4();
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(s.name);
        for (int32_t w : {s.width, s.height, s.bboxLeft, s.bboxRight, s.bboxBottom, s.bboxTop, s.transparent, s.smooth,
                          s.preload, s.bboxMode, s.precise, s.originX, s.originY})
            c.I32(w);
        if (s.specialKind != 0)
        {
            // This word stands where an ordinary sprite has its frame count, which is not
            // negative, so -1 marks the special form.
            c.I32(-1);
            c.U32(0);
            c.I32(s.specialKind);
            c.U32(0);
            c.Bytes(s.specialBlock);
            c.Pad4();
            continue;
        }
        c.I32(static_cast<int32_t>(s.frames.size()));
        for (PageRef f : s.frames)
            PageRefTo(c, f);
        c.U32(static_cast<uint32_t>(s.masks.size()));
        // Each row starts on a new byte, so the width is rounded up: 10 pixels need (10 + 7) / 8 =
        // 2 bytes.
        const int64_t rowBytes = (int64_t(s.width) + 7) / 8;
        for (const std::vector<uint8_t>& mask : s.masks)
        {
            for (int32_t y = 0; y < s.height; ++y)
                for (int64_t bx = 0; bx < rowBytes; ++bx)
                {
                    uint8_t byte = 0;
                    for (int64_t b = 0; b < 8; ++b)
                    {
                        size_t px = static_cast<size_t>(y) * static_cast<size_t>(s.width) + bx * 8 + b;
                        // The first test keeps the spare bits at the end of a row from picking up
                        // pixels of the next row. The second makes pixels missing from a short
                        // mask count as empty. The leftmost pixel goes to the highest bit: with a
                        // width of 10, pixel 9 is bit 0x40 of the second byte.
                        if (bx * 8 + b < s.width && px < mask.size() && mask[px] != 0)
                            byte |= static_cast<uint8_t>(0x80 >> b);
                    }
                    c.U8(byte);
                }
        }
        // The masks may end at any byte, and the next sprite or chunk should start on a whole
        // word.
        c.Pad4();
    }
}

void CContainerWriter::AddBackgrounds(const std::vector<std::optional<Background>>& backgrounds)
{
    CChunk& c = NewChunk("BGND");
    uint32_t slots = c.List(backgrounds.size());
    for (size_t i = 0; i < backgrounds.size(); ++i)
    {
        if (!backgrounds[i]) continue;
        const Background& b = *backgrounds[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(b.name);
        c.I32(b.transparent);
        c.I32(b.smooth);
        c.I32(b.preload);
        PageRefTo(c, b.page);
    }
}

// Writes the fonts with their glyphs and ends the chunk with a table of 256 character codes, one
// for each byte value.
void CContainerWriter::AddFonts(const std::vector<std::optional<Font>>& fonts, const std::vector<uint16_t>& byteCodes)
{
    CChunk& c = NewChunk("FONT");
    uint32_t slots = c.List(fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i)
    {
        if (!fonts[i]) continue;
        const Font& f = *fonts[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(f.name);
        c.Text(f.displayName);
        c.I32(f.size);
        c.I32(f.bold);
        c.I32(f.italic);
        c.U32(f.firstWord);
        c.I32(f.last);
        PageRefTo(c, f.page);
        c.F32(f.scaleX);
        c.F32(f.scaleY);
        uint32_t glyphs = c.List(f.glyphs.size());
        for (size_t g = 0; g < f.glyphs.size(); ++g)
        {
            const Glyph& gl = f.glyphs[g];
            c.PointHere(glyphs + 4 * static_cast<uint32_t>(g));
            c.U16(gl.character);
            for (int16_t w : {gl.x, gl.y, gl.width, gl.height, gl.advance, gl.offset})
                c.I16(w);
            // The kerning list holds two values per pair, and the stored count is the number of
            // pairs: six values give 3.
            c.I16(static_cast<int16_t>(gl.kerning.size() / 2));
            for (int16_t k : gl.kerning)
                c.I16(k);
        }
    }
    // A glyph with an odd number of 16-bit kerning values can leave half a word, so the position
    // is aligned before the table.
    c.Pad4();
    // A table that does not have exactly 256 entries is ignored as a whole. The default maps bytes
    // below 128 to themselves and the rest to a question mark.
    for (int b = 0; b < 256; ++b)
        c.U16(byteCodes.size() == 256 ? byteCodes[b] : static_cast<uint16_t>(b < 128 ? b : '?'));
}

// Writes each shader's texts and attribute names, and after them, for shaders with a blob version
// of zero or more, the version and a table of blob pointers and sizes.
void CContainerWriter::AddShaders(const std::vector<std::optional<Shader>>& shaders)
{
    CChunk& c = NewChunk("SHDR");
    uint32_t slots = c.List(shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        if (!shaders[i]) continue;
        const Shader& s = *shaders[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        // An absent text becomes a zero word, while an empty one that is present still gets a
        // reference into STRG.
        auto text = [&c](const std::optional<std::string>& t)
        {
            if (t)
                c.Text(*t);
            else
                c.U32(0);
        };
        text(s.name);
        // The top bit says whether a blob version follows the attributes, so it is masked out of
        // the kind: kind 1 with a blob version is stored as 0x80000001.
        c.U32((s.kind & 0x7FFFFFFFu) | (s.blobVersion >= 0 ? 0x80000000u : 0u));
        for (const std::optional<std::string>& t : s.texts)
            text(t);
        text(s.vertex);
        text(s.fragment);
        for (const std::optional<std::string>& t : s.texts2)
            text(t);
        c.U32(static_cast<uint32_t>(s.attributes.size()));
        for (const std::string& a : s.attributes)
            c.Text(a);
        if (s.blobVersion < 0) continue;
        c.I32(s.blobVersion);
        // The version alone fixes the number of table rows: six from version 2 on, four for
        // version 1, none for version 0. Blobs beyond that number are not written, and rows
        // without a blob stay zero.
        const size_t blobCount = s.blobVersion >= 2 ? 6 : s.blobVersion >= 1 ? 4 : 0;
        std::vector<uint32_t> fields;
        for (size_t b = 0; b < blobCount; ++b)
        {
            fields.push_back(c.Pos());
            c.U32(0);
            c.U32(b < s.blobs.size() ? static_cast<uint32_t>(s.blobs[b].size()) : 0);
        }
        // Runs after the whole table is written, so that the blobs do not split it.
        for (size_t b = 0; b < blobCount && b < s.blobs.size(); ++b)
        {
            c.PointHere(fields[b]);
            c.Bytes(s.blobs[b]);
            c.Pad4();
        }
    }
}

void CContainerWriter::AddSounds(const std::vector<std::optional<Sound>>& sounds)
{
    CChunk& c = NewChunk("SOND");
    uint32_t slots = c.List(sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        if (!sounds[i]) continue;
        const Sound& d = *sounds[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(d.name);
        c.U32(d.kind);
        c.Text(d.fileType);
        c.Text(d.fileName);
        c.U32(d.word16);
        c.F32(d.volume);
        c.F32(d.pitch);
        c.I32(d.group);
        c.I32(d.audioIndex);
    }
}

void CContainerWriter::AddAudioGroups(const std::vector<std::string>& groups)
{
    CChunk& c = NewChunk("AGRP");
    uint32_t slots = c.List(groups.size());
    for (size_t i = 0; i < groups.size(); ++i)
    {
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(groups[i]);
    }
}

// Writes each entry as a length followed by its bytes; the length does not include the padding.
void CContainerWriter::AddAudio(const std::vector<std::optional<std::vector<uint8_t>>>& entries)
{
    CChunk& c = NewChunk("AUDO");
    uint32_t slots = c.List(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (!entries[i]) continue;
        // Aligns the length word. An entry of 5 bytes takes 9 with its length, so 3 bytes of
        // padding come before the next one.
        c.Pad4();
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.U32(static_cast<uint32_t>(entries[i]->size()));
        c.Bytes(*entries[i]);
    }
    c.Pad4();
}

// Nests three lists: packages, their files and each file's functions. Absent packages and files
// leave zero slots, so the ones after them keep their indices.
void CContainerWriter::AddExtensions(const std::vector<std::optional<ExtensionPackage>>& packages)
{
    CChunk& c = NewChunk("EXTN");
    uint32_t slots = c.List(packages.size());
    for (size_t i = 0; i < packages.size(); ++i)
    {
        if (!packages[i]) continue;
        const ExtensionPackage& p = *packages[i];
        c.PointHere(slots + 4 * static_cast<uint32_t>(i));
        c.Text(p.internalName);
        c.Text(p.name);
        c.Text(p.auxiliary);
        uint32_t files = c.List(p.files.size());
        for (size_t f = 0; f < p.files.size(); ++f)
        {
            if (!p.files[f]) continue;
            const ExtensionFile& file = *p.files[f];
            c.PointHere(files + 4 * static_cast<uint32_t>(f));
            c.Text(file.fileName);
            c.Text(file.finalName);
            c.Text(file.initName);
            c.U32(file.kind);
            uint32_t functions = c.List(file.functions.size());
            for (size_t k = 0; k < file.functions.size(); ++k)
            {
                const ExtensionFunction& fn = file.functions[k];
                c.PointHere(functions + 4 * static_cast<uint32_t>(k));
                c.Text(fn.name);
                c.I32(fn.id);
                c.U32(fn.convention);
                c.U32(fn.returnType);
                c.Text(fn.externalName);
                c.U32(static_cast<uint32_t>(fn.argumentTypes.size()));
                for (uint32_t t : fn.argumentTypes)
                    c.U32(t);
            }
        }
    }
}

// Stores the bytes unchanged with no fix-ups, so any offset inside them must already be right for
// the final layout. No padding is added either: a length that is not a multiple of four shifts the
// alignment of the chunks after it.
void CContainerWriter::AddRaw(const std::string& tag, const std::vector<uint8_t>& data)
{
    CChunk& c = NewChunk(tag);
    c.data = data;
}

// Works in passes. It collects the texts and builds STRG, then gives each chunk its place and
// turns the anchors into container offsets, then resolves the fix-ups and copies the chunks out.
// Placement must wait until STRG is built, because every size has to be final by then; the fix-ups
// only overwrite bytes and change no size.
std::vector<uint8_t> CContainerWriter::Finish()
{
    CChunk* strings = nullptr;
    bool anyText = false;
    for (CChunk* c : m_chunks)
    {
        // The first string chunk receives the texts. A later one would be placed with empty data.
        if (c->isStrings && !strings) strings = c;
        for (const Fixup& f : c->fixups)
            anyText = anyText || f.kind == FixupKind::Text;
    }
    // Texts need a STRG chunk even if none was added. It is created after the loop because it
    // extends the list being walked, and it becomes the last chunk.
    if (!strings && anyText)
    {
        AddStrings({});
        strings = m_chunks.back();
    }

    // STRG: the explicit strings, then every referred text once, in order of first use.
    std::map<std::string, uint32_t> textAt;
    if (strings)
    {
        // Works on a copy, so the explicit strings stay apart from the collected ones if Finish is
        // called again.
        std::vector<std::string> all = strings->strings;
        std::map<std::string, bool> seen;
        for (const std::string& s : all)
            seen[s] = true;
        // Goes through the chunks in the order they were added. Looking up a new key in the map
        // creates it as false, so unseen texts need no separate check.
        for (CChunk* c : m_chunks)
            for (const Fixup& f : c->fixups)
                if (f.kind == FixupKind::Text && !seen[f.key])
                {
                    seen[f.key] = true;
                    all.push_back(f.key);
                }
        CChunk& s = *strings;
        // Clears the results of an earlier call; otherwise the texts would be appended a second
        // time.
        s.data.clear();
        s.fixups.clear();
        uint32_t slots = s.List(all.size());
        for (size_t i = 0; i < all.size(); ++i)
        {
            s.PointHere(slots + 4 * static_cast<uint32_t>(i));
            s.U32(static_cast<uint32_t>(all[i].size()));
            // References lead to the first character, past the length word, while the slots lead
            // to the length. If the explicit strings contain a duplicate, each copy gets its own
            // slot and references use the first.
            if (!textAt.count(all[i])) textAt[all[i]] = s.Pos();
            s.Bytes(std::vector<uint8_t>(all[i].begin(), all[i].end()));
            // The terminating zero is not counted in the length: "abc" has length 3 and takes 8
            // bytes with its length word and terminator.
            s.U8(0);
        }
        s.Pad4();
    }

    std::vector<uint32_t> base(m_chunks.size());
    // Skips the container's own tag and size.
    uint32_t at = 8;
    m_anchors.clear();
    for (size_t i = 0; i < m_chunks.size(); ++i)
    {
        // Chunk data starts after its 8-byte header. The first chunk therefore has base 16, and if
        // it holds 60 bytes, the second has base 84.
        base[i] = at + 8;
        at += 8 + static_cast<uint32_t>(m_chunks[i]->data.size());
        for (const auto& a : m_chunks[i]->anchors)
            m_anchors[a.first] = base[i] + a.second;
        // Texts enter the same map as the page and code anchors; their prefix keeps a text such as
        // "page:1" from clashing with a page key.
        if (m_chunks[i] == strings)
            for (auto& t : textAt)
                m_anchors["text:" + t.first] = base[i] + t.second;
    }

    std::vector<uint8_t> out;
    out.reserve(at);
    auto put32 = [&](uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    put32(ChunkWord("FORM"));
    // The size counts what follows the tag and the size word, so the container's 8-byte header is
    // left out.
    put32(at - 8);
    for (size_t i = 0; i < m_chunks.size(); ++i)
    {
        CChunk& c = *m_chunks[i];
        // By now all anchors are in the map, so a chunk can refer to one placed before or after
        // it. The fix-ups must be applied before the chunk's bytes are copied to the output.
        for (const Fixup& f : c.fixups)
        {
            uint32_t v = 0;
            switch (f.kind)
            {
            case FixupKind::Local:
                v = base[i] + f.target;
                break;
            case FixupKind::Relative:
                // Both positions lie in the same chunk, so its base cancels out. The unsigned
                // subtraction wraps, which yields the right bits for a negative distance too.
                v = f.target - f.at;
                break;
            case FixupKind::Text:
                // The lookup can't fail, because the first pass put every referred text into STRG.
                v = m_anchors.at("text:" + f.key);
                break;
            case FixupKind::Anchor:
            {
                auto found = m_anchors.find(f.key);
                // Reached when a page or code index has no matching entry, such as page 5 in a
                // container with three pages. The exception ends Finish without a result.
                if (found == m_anchors.end())
                    throw std::invalid_argument(
                        (f.key.starts_with("page:") ? "no texture-page entry " : "no code entry ") + f.key.substr(5) +
                        " in the container");
                v = found->second + f.target;
                break;
            }
            }
            c.Put32(f.at, v);
        }
        put32(ChunkWord(c.tag));
        put32(static_cast<uint32_t>(c.data.size()));
        out.insert(out.end(), c.data.begin(), c.data.end());
    }
    return out;
}

// Offset of a texture-page entry as placed by the last Finish. Returns 0 for an unknown index or
// before Finish has filled the map; no real entry can be at 0, since the container header is
// there.
uint32_t CContainerWriter::PageOffset(int32_t index) const
{
    auto found = m_anchors.find(PageKey(index));
    return found == m_anchors.end() ? 0 : found->second;
}

// Offset of the text's first character, not of its length word, with the same meaning of 0 as in
// PageOffset.
uint32_t CContainerWriter::TextOffset(const std::string& text) const
{
    auto found = m_anchors.find("text:" + text);
    return found == m_anchors.end() ? 0 : found->second;
}

// Encodes tightly packed RGBA pixels, four bytes each with the top row first, through libpng's
// simplified interface. Throws if a side is not positive or the pixels are too few; surplus pixels
// are ignored.
std::vector<uint8_t> MakePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
        throw std::invalid_argument("MakePng: the pixels do not fill the image");
    png_image image;
    // The simplified interface requires the structure to be zeroed before its version is set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, this call only works out the memory needed. The row stride of 0 means that
    // rows follow each other without gaps.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("MakePng: cannot size the image");
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("MakePng: cannot encode the image");
    // The second call sets size to the number of bytes it really wrote, so the buffer is cut to
    // that.
    out.resize(size);
    return out;
}

// Fills an image with one colour whose lowest byte is red and highest is alpha: 0xFF0000FF gives
// opaque red. A side that is zero or negative gives an empty buffer, which MakePng rejects by
// throwing.
std::vector<uint8_t> MakeSolidPng(int32_t width, int32_t height, uint32_t abgr)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            rgba[i + k] = static_cast<uint8_t>(abgr >> (8 * k));
    return MakePng(width, height, rgba);
}

// Builds a block from five words (three sizes and the texture's width and height), then the JSON,
// the atlas and the PNG, with no padding between them. The first part therefore starts at byte 20,
// and the sizes are what locate the others.
std::vector<uint8_t> SkeletonBlock(const std::string& json, const std::string& atlas, const std::vector<uint8_t>& png,
                                   int32_t textureWidth, int32_t textureHeight)
{
    std::vector<uint8_t> block;
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    word(static_cast<uint32_t>(json.size()));
    word(static_cast<uint32_t>(atlas.size()));
    word(static_cast<uint32_t>(png.size()));
    word(static_cast<uint32_t>(textureWidth));
    word(static_cast<uint32_t>(textureHeight));
    // Kept as an index and not a pointer, because the insertion below may move the buffer.
    const size_t jsonAt = block.size();
    block.insert(block.end(), json.begin(), json.end());
    // Applied in place to the copy in the block, so the caller's text is unchanged. The JSON and
    // the atlas each go through a call of their own, and the PNG is stored as it is.
    Skeleton_Scramble(block.data() + jsonAt, json.size());
    const size_t atlasAt = block.size();
    block.insert(block.end(), atlas.begin(), atlas.end());
    Skeleton_Scramble(block.data() + atlasAt, atlas.size());
    block.insert(block.end(), png.begin(), png.end());
    return block;
}

} // namespace Pack
