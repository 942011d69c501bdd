// Writes game-data containers ("FORM" and its chunks) byte for byte from a description, for test
// fixtures and the game's asset build. Chunks are added in the order they appear in the container.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Pack
{

// A reference to a texture-page entry, by its position in the TPAG chunk; -1 writes 0 (none).
using PageRef = int32_t;

struct Header
{
    std::string tag = "GEN8"; // "GEN7" and "GENL" are read the same way
    uint8_t debug = 0;
    uint8_t version = 15;
    std::string fileName = "game";
    std::string configName = "Default";
    int32_t lastInstanceId = 100000;
    int32_t lastTileId = 10000000;
    int32_t gameId = 0;
    uint64_t words24[2] = {0, 0};
    std::string gameName = "game";
    int32_t major = 1, minor = 0, release = 0, build = 0;
    int32_t windowWidth = 640, windowHeight = 480; // version 8
    uint32_t infoFlags = 0;                        // version 8
    int32_t checkInt0 = 0;                         // offsets 72 to 99 (version 8)
    uint64_t checkWords[2] = {0, 0};
    int32_t checkInts[2] = {0, 0};
    std::string displayName = "game"; // version 10
    uint64_t word104 = 0;             // version 11
    uint64_t optionBits = ~0ull;      // version 12
    int32_t steamAppId = 0;           // version 13
    int32_t word124 = 0;              // version 14
    std::vector<int32_t> roomOrder;
    std::vector<uint32_t> trailingWords; // further inputs of the check value
};

// Where the room order starts in the header data for a format version.
uint32_t Header_RoomOrderOffset(int version);

struct Constant
{
    std::string name, value;
};

// The options chunk. Layout 2 packs the booleans into a flags word; layout 1 is one int32 per option.
struct Options
{
    int layout = 2;
    int32_t layout2Version = 2;
    bool fullScreen = false, option1 = false, audioEngine = false, option3 = false, showCursor = true;
    int32_t valueA = 100;
    bool option5 = false, option6 = false;
    int32_t windowColour = 0xFFFFFF;
    bool changeDisplayMode = false;
    int32_t colourDepth = 0, resolution = 0, frequency = 0;
    bool option8 = false;
    int32_t valueB = 0;
    bool altEnterSwitch = true, option10 = true, option11 = true, option12 = true, option13 = true, option14 = true;
    int32_t valueC = 0;
    bool pauseWhenInactive = false, option16 = true;
    uint32_t pictureRef = 0; // a raw container offset
    bool option17 = false;
    int32_t valueD = 255;
    bool option18 = true, option20 = false, errorsAreFatal = false, missingVariablesFail = false, option23 = false,
         option24 = false, option25 = false;
    std::vector<Constant> constants;
};

struct Script
{
    std::string name;
    int32_t codeIndex = 0;
};

struct Event
{
    int32_t number = 0;
    int32_t codeIndex = 0; // word 8 of the event's single action record
};

struct Object
{
    std::string name;
    int32_t sprite = -1;
    bool visible = true, solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    // Physics block, written for header versions 6 and above (friction, awake, kinematic from 9).
    int32_t usesPhysics = 0, isSensor = 0, shape = 0;
    float density = 0.5f, restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f, angularDamping = 0.1f;
    float friction = 0.2f;
    int32_t awake = 1, kinematic = 0;
    std::vector<std::pair<float, float>> points;
    std::vector<std::vector<Event>> events = std::vector<std::vector<Event>>(12); // per event kind
};

struct Moment
{
    int32_t time = 0;
    int32_t codeIndex = 0;
};

struct TimeLine
{
    std::string name;
    std::vector<Moment> moments;
};

struct PathPoint
{
    float x = 0, y = 0, speed = 100;
};

struct Path
{
    std::string name;
    uint32_t kind = 0, closed = 1, precision = 4;
    std::vector<PathPoint> points;
};

struct RoomBackground
{
    int32_t visible = 0, foreground = 0, index = -1, x = 0, y = 0, tileH = 1, tileV = 1, speedH = 0, speedV = 0,
            stretch = 0;
};

struct RoomView
{
    int32_t enabled = 0, viewX = 0, viewY = 0, viewW = 640, viewH = 480, portX = 0, portY = 0, portW = 640, portH = 480,
            borderH = 32, borderV = 32, speedH = -1, speedV = -1, follow = -1;
};

struct RoomInstance
{
    int32_t x = 0, y = 0, object = 0, id = 100001, codeIndex = -1;
    float scaleX = 1, scaleY = 1;
    uint32_t colour = 0xFFFFFFFF;
    float rotation = 0;
};

struct RoomTile
{
    int32_t x = 0, y = 0, background = 0, left = 0, top = 0, width = 16, height = 16, depth = 0, id = 10000001;
    float scaleX = 1, scaleY = 1;
    uint32_t colour = 0xFFFFFFFF;
};

struct RoomLayer
{
    int32_t id = 0, kind = 2, depthIndex = 0;
    RoomBackground background;                  // kind 1
    int32_t colour = -1;                        // kind 1
    std::vector<int32_t> instanceIds;           // kind 2
    std::optional<std::vector<RoomTile>> tiles; // kind 3; none writes offset 0
};

struct Room
{
    std::string name, caption;
    int32_t width = 640, height = 480, speed = 30, persistent = 0, colour = 0xC0C0C0, showColour = 1, codeIndex = -1;
    uint32_t flags = 0;        // bits 0 to 2; the layout version goes in the top 16 bits
    int16_t layoutVersion = 2; // layers are written only above 1
    std::vector<RoomBackground> backgrounds;
    std::vector<RoomView> views;
    std::vector<RoomInstance> instances;
    std::vector<RoomTile> tiles;
    int32_t physics = 0, physicsTop = 0, physicsLeft = 0, physicsRight = 640, physicsBottom = 480;
    float gravityX = 0, gravityY = 10, pixelsToMetres = 0.1f;
    std::optional<std::vector<RoomLayer>> layers; // none writes offset 0
};

struct TexturePage
{
    int16_t x = 0, y = 0, sourceW = 0, sourceH = 0, offsetX = 0, offsetY = 0, drawnW = 0, drawnH = 0, frameW = 0,
            frameH = 0, texture = 0;
};

struct Texture
{
    uint32_t flags = 0;
    std::vector<uint8_t> image; // a whole image file (PNG)
};

// A bytecode entry of the CODE chunk. In the new form (header version above 14) entries with the
// same block number share one bytecode block; startOffset locates the entry inside it.
struct Code
{
    std::string name;
    std::vector<uint8_t> bytecode;
    uint16_t locals = 0, arguments = 0;
    int32_t block = -1; // new form: -1 gives the entry a block of its own
    uint32_t startOffset = 0;
};

// The first reference to a variable or function: an instruction of a CODE entry, by its byte position
// in that entry's bytecode (in the new form, in its block); none when the reference count is 0.
struct CodePosition
{
    int32_t code = -1;
    uint32_t offset = 0;
};

struct Variable
{
    std::string name;
    int32_t instanceKind = -1, index = 0; // new form only
    uint32_t references = 0;
    CodePosition first;
};

struct Function
{
    std::string name;
    uint32_t references = 0;
    CodePosition first;
};

struct LocalNames
{
    std::string codeName;
    std::vector<std::string> locals;
};

struct Sprite
{
    std::string name;
    int32_t width = 16, height = 16, bboxLeft = 0, bboxRight = 15, bboxBottom = 15, bboxTop = 0;
    int32_t transparent = 1, smooth = 0, preload = 1, bboxMode = 0, precise = 0, originX = 0, originY = 0;
    std::vector<PageRef> frames;
    // Collision masks: one byte per pixel (non-zero = solid), packed to bits when written.
    std::vector<std::vector<uint8_t>> masks;
    int32_t specialKind = 0;           // 1 vector, 2 skeleton: writes F = -1 and the raw block
    std::vector<uint8_t> specialBlock; // from +72, as stored
};

struct Background
{
    std::string name;
    int32_t transparent = 0, smooth = 0, preload = 1;
    PageRef page = -1;
};

struct Glyph
{
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0, advance = 0, offset = 0;
    std::vector<int16_t> kerning; // pairs, as stored
};

struct Font
{
    std::string name, displayName;
    int32_t size = 12, bold = 0, italic = 0;
    uint32_t firstWord = 32; // first character, character set, antialiasing level + 1
    int32_t last = 127;
    PageRef page = -1;
    float scaleX = 1, scaleY = 1;
    std::vector<Glyph> glyphs;
};

struct Shader
{
    std::optional<std::string> name;
    uint32_t kind = 1;
    // A text left empty (std::nullopt) is written as offset 0, which the reader takes as none.
    std::optional<std::string> texts[4];
    std::optional<std::string> vertex, fragment;
    std::optional<std::string> texts2[2];
    std::vector<std::string> attributes;
    int32_t blobVersion = -1;                // -1: no blob block (bit 31 of kind clear)
    std::vector<std::vector<uint8_t>> blobs; // up to 6
};

struct Sound
{
    std::string name;
    uint32_t kind = 101;
    std::string fileType = ".wav";
    std::string fileName;
    uint32_t word16 = 0;
    float volume = 1, pitch = 1;
    int32_t group = 0;
    int32_t audioIndex = -1;
};

struct ExtensionFunction
{
    std::string name;
    int32_t id = 0;
    uint32_t convention = 12;
    uint32_t returnType = 2;
    std::string externalName;
    std::vector<uint32_t> argumentTypes;
};

struct ExtensionFile
{
    std::string fileName, finalName, initName;
    uint32_t kind = 2;
    std::vector<ExtensionFunction> functions;
};

struct ExtensionPackage
{
    std::string internalName, name, auxiliary;
    std::vector<std::optional<ExtensionFile>> files;
};

// A container chunk as laid out: data plus the places where references go.
class CChunk;

class CContainerWriter
{
public:
    CContainerWriter();
    ~CContainerWriter();
    CContainerWriter(const CContainerWriter&) = delete;
    CContainerWriter& operator=(const CContainerWriter&) = delete;

    // The version that OBJT, ROOM, CODE, VARI and FUNC are written for (set by Add(Header)).
    int Version() const { return m_version; }
    void SetVersion(int version) { m_version = version; }

    void Add(const Header& header);
    void Add(const Options& options);
    void AddScripts(const std::vector<std::optional<Script>>& scripts);
    void AddObjects(const std::vector<std::optional<Object>>& objects);
    void AddTimeLines(const std::vector<std::optional<TimeLine>>& timeLines);
    void AddPaths(const std::vector<std::optional<Path>>& paths);
    void AddRooms(const std::vector<std::optional<Room>>& rooms);
    void AddTexturePages(const std::vector<TexturePage>& pages);
    void AddTextures(const std::vector<Texture>& textures);
    // STRG at this place: these strings first, then every text that the other chunks refer to. STRG,
    // TXTR, FONT and SHDR end their variable-length parts on whole words; raw chunks are kept as given.
    void AddStrings(const std::vector<std::string>& strings);
    void AddCode(const std::vector<Code>& code);
    void AddVariables(const std::vector<Variable>& variables, int32_t globals = 0, int32_t instances = 0,
                      int32_t maxLocals = 0);
    void AddFunctions(const std::vector<Function>& functions, const std::vector<LocalNames>& locals = {});
    void AddSprites(const std::vector<std::optional<Sprite>>& sprites);
    void AddBackgrounds(const std::vector<std::optional<Background>>& backgrounds);
    // byteCodes: the 256 16-bit codes of the chunk's last 512 bytes (empty: identity up to 127, then '?').
    void AddFonts(const std::vector<std::optional<Font>>& fonts, const std::vector<uint16_t>& byteCodes = {});
    void AddShaders(const std::vector<std::optional<Shader>>& shaders);
    void AddSounds(const std::vector<std::optional<Sound>>& sounds);
    // AGRP: one record per group, holding its name.
    void AddAudioGroups(const std::vector<std::string>& groups);
    // AUDO: each entry is its byte length and its bytes; an empty slot writes offset 0.
    void AddAudio(const std::vector<std::optional<std::vector<uint8_t>>>& entries);
    void AddExtensions(const std::vector<std::optional<ExtensionPackage>>& packages);
    // Any chunk as raw bytes (an empty DAFL, an empty CODE, an unknown tag ...).
    void AddRaw(const std::string& tag, const std::vector<uint8_t>& data);

    // Lays the chunks out and resolves every reference. A STRG chunk is appended when texts are
    // referred to and none was added.
    std::vector<uint8_t> Finish();

    // Container offset of the i-th TPAG entry and of the text in STRG, after Finish (0 when unknown).
    uint32_t PageOffset(int32_t index) const;
    uint32_t TextOffset(const std::string& text) const;

private:
    CChunk& NewChunk(const std::string& tag);

    int m_version = 15;
    std::vector<CChunk*> m_chunks;
    std::map<std::string, uint32_t> m_anchors;
};

// Encodes width × height RGBA pixels (row-major, 4 bytes each) as a PNG file.
std::vector<uint8_t> MakePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);
// A PNG of one colour (0xAABBGGRR).
std::vector<uint8_t> MakeSolidPng(int32_t width, int32_t height, uint32_t abgr);
// The special block of a skeleton sprite (kind 2): the five length and size words, then the skeleton JSON
// and the atlas text, each scrambled with the seed the runner unscrambles with, then the page's PNG.
std::vector<uint8_t> SkeletonBlock(const std::string& json, const std::string& atlas, const std::vector<uint8_t>& png,
                                   int32_t textureWidth, int32_t textureHeight);

// Reads a JSON description (its form is described at the top of ContainerJson.cpp) and writes the container;
// on failure returns false and sets the error text.
bool WriteFromJson(const std::string& jsonText, const std::string& baseFolder, std::vector<uint8_t>& out,
                   std::string& error);
// The same with included chunk files looked up in each folder in turn (the first is the description's).
bool WriteFromJson(const std::string& jsonText, const std::vector<std::string>& folders, std::vector<uint8_t>& out,
                   std::string& error);

} // namespace Pack
