// The container writer: its JSON form writes the same bytes as the same description in code, texts are
// shared in STRG, and bad descriptions give a clear error.
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>

// Checks the container writer from three sides. Descriptions given as JSON are compared byte for
// byte with the same content built through CContainerWriter, malformed ones must be refused with a
// message that names the cause, and the skarnhold-pack executable is run through the shell for its
// exit code and the files it leaves. On the in-code path chunks are added in file order, Finish
// returns the bytes, and offsets are asked for after it. The PackCommand tests get a temporary
// folder each, which holds the description, most outputs and the captured error text.
TEST(ContainerWriter, JsonDescriptionWritesTheSameBytesAsCode)
{
    const std::string json = R"({"chunks": [
        {"tag": "GEN8", "version": 15, "gameName": "demo", "displayName": "Demo", "fileName": "demo",
         "infoFlags": "0x1000", "roomOrder": [0, 1]},
        {"tag": "OPTN", "layout": 1, "showCursor": false, "constants": [{"name": "VersionMajor", "value": "3"}]},
        {"tag": "SCPT", "scripts": [{"name": "scr_a", "code": 2}, null]},
        {"tag": "ROOM", "rooms": [{"name": "rm_a", "caption": "A", "views": [{"enabled": 1}],
         "instances": [{"x": 3, "object": 1, "id": 100001}], "layers": [{"id": 1, "kind": 2, "instances": [100001]}]}]},
        {"tag": "TPAG", "pages": [{"sourceW": 2, "texture": 0}]},
        {"tag": "TXTR", "textures": [{"width": 2, "height": 2, "colour": "0xff00ff00"}]},
        {"tag": "DAFL"},
        {"tag": "STRG", "strings": ["hello"]}
    ]})";
    std::vector<uint8_t> fromJson;
    std::string error;
    ASSERT_TRUE(Pack::WriteFromJson(json, ".", fromJson, error)) << error;

    Pack::CContainerWriter w;
    Pack::Header h;
    h.gameName = "demo";
    h.displayName = "Demo";
    h.fileName = "demo";
    h.infoFlags = 0x1000;
    h.roomOrder = {0, 1};
    w.Add(h);
    Pack::Options o;
    o.layout = 1;
    o.showCursor = false;
    o.constants = {{"VersionMajor", "3"}};
    w.Add(o);
    w.AddScripts({Pack::Script{"scr_a", 2}, std::nullopt});
    Pack::Room r;
    r.name = "rm_a";
    r.caption = "A";
    r.views = {Pack::RoomView{}};
    r.views[0].enabled = 1;
    r.instances = {Pack::RoomInstance{}};
    r.instances[0].x = 3;
    r.instances[0].object = 1;
    // The JSON gives this layer kind 2 and the instance id 100001, while the code sets neither, so
    // the byte comparison also pins those defaults. The same goes for header version 15.
    Pack::RoomLayer layer;
    layer.id = 1;
    layer.instanceIds = {100001};
    r.layers = std::vector<Pack::RoomLayer>{layer};
    w.AddRooms({r});
    Pack::TexturePage p;
    p.sourceW = 2;
    w.AddTexturePages({p});
    // The JSON gives only a width, a height and a colour, so its path has to encode the very PNG
    // bytes that MakeSolidPng returns.
    w.AddTextures({Pack::Texture{0, Pack::MakeSolidPng(2, 2, 0xFF00FF00)}});
    w.AddRaw("DAFL", {});
    w.AddStrings({"hello"});
    EXPECT_EQ(fromJson, w.Finish());
    EXPECT_NE(w.TextOffset("rm_a"), 0u);
    // Offsets count from the start of the container and point at the first character, not at the
    // length, so the text can be read in place as a terminated string.
    EXPECT_STREQ(reinterpret_cast<const char*>(fromJson.data() + w.TextOffset("rm_a")), "rm_a");
    EXPECT_EQ(w.PageOffset(0) % 2, 0u);
}

TEST(ContainerWriter, EachTextIsStoredOnceWithItsLengthBeforeIt)
{
    Pack::CContainerWriter w;
    // One name with two different codes: the records stay distinct while their name offsets must
    // coincide.
    w.AddScripts({Pack::Script{"same", 0}, Pack::Script{"same", 1}});
    std::vector<uint8_t> b = w.Finish();
    const uint32_t at = w.TextOffset("same");
    ASSERT_NE(at, 0u);
    uint32_t length;
    // The length leaves out the terminator, so "same" gives 4. Copying the bytes avoids reading a
    // uint32_t through a pointer that may not be aligned for it.
    std::memcpy(&length, b.data() + at - 4, 4);
    EXPECT_EQ(length, 4u);
    uint32_t first, second;
    // The 16 is 8 bytes of container tag and size plus 8 of chunk tag and size. The count takes 4
    // bytes and the two references 8, which puts the first record at 28. A record is 8 bytes, so
    // the second starts at 36.
    std::memcpy(&first, b.data() + 16 + 12, 4); // SCPT data at 16: count, two refs, first record
    std::memcpy(&second, b.data() + 16 + 20, 4);
    EXPECT_EQ(first, at);
    EXPECT_EQ(second, at);
}

TEST(ContainerWriter, BadDescriptionsGiveAClearError)
{
    // Each pair is a description and a fragment its error must contain. Several numbers sit just
    // past a limit: 4294967296 is one more than an unsigned 32-bit word holds, and -2147483649 is
    // one less than a signed one holds. In the first trailing-text case the object takes offsets 0
    // to 13 and the space 14, so the extra text is reported at 15.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not JSON"},
        {R"({"nochunks": []})", "no \"chunks\" list"},
        {R"({"chunks": [{"tag": "TOOLONG"}]})", "four-character"},
        {R"({"chunks": [{"tag": "GEN8", "version": "x"}]})", "not a number"},
        {R"({"chunks": [{"tag": "OBJT", "objects": [{"events": [{"kind": 12}]}]}]})", "event kind"},
        {R"({"chunks": [{"tag": "TXTR", "textures": [{"file": "/nonexistent/a.png"}]}]})", "cannot read"},
        {R"({"chunks": [{"tag": "BGND", "backgrounds": [{"name": "b", "page": 3}]}]})", "no texture-page entry 3"},
        // Values that do not fit their field are refused by name rather than cut to fit.
        {R"({"chunks": [{"tag": "GEN8", "version": 300}]})", "\"version\" is 300, outside -128 to 255"},
        {R"({"chunks": [{"tag": "GEN8", "windowWidth": 4294967296}]})", "\"windowWidth\" is 4294967296"},
        {R"({"chunks": [{"tag": "GEN8", "roomOrder": [0, -2147483649]}]})", "\"roomOrder\" is -2147483649"},
        {R"({"chunks": [{"tag": "GEN8", "optionBits": "0x1FFFFFFFFFFFFFFFF"}]})", "\"optionBits\" is out of range"},
        {R"({"chunks": [{"tag": "ROOM", "rooms": [{"gravityY": 1e300}]}]})", "\"gravityY\" is"},
        {R"({"chunks": [{"tag": "ROOM", "rooms": [{"gravityX": "fast"}]}]})", "\"gravityX\" is not a number"},
        {R"({"chunks": [{"tag": "SPRT", "sprites": [{"name": "s", "width": 2147483647}]}]})",
         "\"width\" is 2147483647, outside 0 to 16384"},
        {R"({"chunks": [{"tag": "TXTR", "textures": [{"width": 100000, "height": 100000}]}]})", "\"width\" is 100000"},
        // A device is never read: it has no end.
        {R"({"chunks": [{"tag": "TXTR", "textures": [{"file": "/dev/zero"}]}]})",
         "\"file\" names /dev/zero, which is not a regular file"},
        {R"({"chunks": []} {"chunks": []})", "text after its JSON, at offset 15"},
        {R"({"chunks": []} x)", "text after its JSON"},
        // Assets named instead of numbered must exist, once.
        {R"({"chunks": [{"tag": "OBJT", "objects": [{"name": "a", "sprite": "spr_gone"}]}]})",
         "\"sprite\" names no sprite: spr_gone"},
        {R"({"chunks": [{"tag": "OBJT", "objects": [{"name": "a", "parent": "b"}, {"name": "a"}]}]})",
         "\"parent\" names no object: b"},
        {R"({"chunks": [{"tag": "OBJT", "objects": [{"name": "a"}, {"name": "a"}, {"parent": "a"}]}]})",
         "\"parent\" names two objects: a"},
        {R"({"chunks": [{"tag": "ROOM", "rooms": [{"instances": [{"object": "later"}]}]}]})",
         "\"object\" names no object: later"},
    };
    for (auto [json, error] : cases)
    {
        std::vector<uint8_t> out;
        std::string text;
        EXPECT_FALSE(Pack::WriteFromJson(json, ".", out, text)) << json;
        // A refusal with the wrong text would mean that another check fired first and the intended
        // one was not reached.
        EXPECT_NE(text.find(error), std::string::npos) << json << " gave: " << text;
    }
}

// Sprites and objects may be named where their position is asked for: a parent listed after its child, a
// mask, an instance's object. The bytes are those of the same description given by position.
TEST(ContainerWriter, NamedAssetsWriteTheirPositions)
{
    // The arguments are pasted into the JSON as they are, so the caller's inner quotes decide
    // whether a value arrives as text or as a number.
    const auto write = [](const char* sprite, const char* parent, const char* mask, const char* object)
    {
        // The null sprite still occupies position 1, which makes spr_c sprite 2. The child comes
        // before its parent, so the name cannot be resolved from the objects already passed.
        const std::string json = std::string(R"({"chunks": [
            {"tag": "SPRT", "sprites": [{"name": "spr_a"}, null, {"name": "spr_c"}]},
            {"tag": "OBJT", "objects": [{"name": "obj_child", "sprite": )") +
                                 sprite + R"(, "parent": )" + parent + R"(, "mask": )" + mask +
                                 R"(}, {"name": "obj_parent"}]},
            {"tag": "ROOM", "rooms": [{"name": "rm", "instances": [{"object": )" +
                                 object + R"(, "id": 100001}]}]}
        ]})";
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_TRUE(Pack::WriteFromJson(json, ".", out, error)) << error;
        return out;
    };
    const std::vector<uint8_t> byName = write("\"spr_c\"", "\"obj_parent\"", "\"spr_a\"", "\"obj_child\"");
    // Two empty results would also compare equal below, so the named form must first have produced
    // bytes.
    EXPECT_FALSE(byName.empty());
    EXPECT_EQ(byName, write("2", "1", "0", "0"));
    // No asset here is called -1, 0x0 or 1, so looking these texts up as names would end in an
    // error instead of equal bytes.
    EXPECT_EQ(write("\"-1\"", "-1", "\"0x0\"", "\"1\""), write("-1", "-1", "0", "1")) << "texts of numbers are numbers";
}

TEST(ContainerWriter, WholeNumbersFillTheirWordReadSignedOrUnsigned)
{
    // The white space after the closing brace is part of the case: it must be accepted, although
    // other text after the JSON is refused.
    const std::string json = R"({"chunks": [
        {"tag": "GEN8", "version": 15, "infoFlags": 4294967295, "gameId": "0xFFFFFFFF", "optionBits": "0xFFFFFFFFFFFFFFFF",
         "steamAppId": -1, "roomOrder": [0]},
        {"tag": "STRG", "strings": []}
    ]})"
                             "\n\t ";
    std::vector<uint8_t> fromJson;
    std::string error;
    ASSERT_TRUE(Pack::WriteFromJson(json, ".", fromJson, error)) << error;

    Pack::CContainerWriter w;
    Pack::Header h;
    h.infoFlags = 0xFFFFFFFFu;
    // The JSON spells this as 0xFFFFFFFF, which is the same 32 bits as -1, so a signed field has
    // to accept the unsigned spelling too.
    h.gameId = -1;
    h.optionBits = ~0ull;
    h.steamAppId = -1;
    h.roomOrder = {0};
    w.Add(h);
    w.AddStrings({});
    EXPECT_EQ(fromJson, w.Finish());
}

// The pack command as a user runs it: a refused description or a failed write is an error exit, and a
// failed write leaves no partial container behind.
class PackCommand : public testing::Test
{
protected:
    // A skip or a failed assertion returns from here with m_folder still empty. The test body then
    // does not run, but TearDown does.
    void SetUp() override
    {
        if (!std::filesystem::exists(Fixture::BuildFolder() + "/skarnhold-pack"))
            GTEST_SKIP() << "skarnhold-pack is not built beside the tests";
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/packXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder);
    }

    // The exit code and standard error of skarnhold-pack on a description written as "game.json".
    std::pair<int, std::string> RunPack(const std::string& json, const std::string& output)
    {
        const std::string description = m_folder + "/game.json";
        Fixture::WriteFile(description, std::vector<uint8_t>(json.begin(), json.end()));
        // The single quotes keep a path with spaces as one shell argument. The redirect truncates
        // err.txt at each run, so the text returned belongs to this run alone even though a test
        // reuses the folder.
        const std::string command = "'" + Fixture::BuildFolder() + "/skarnhold-pack' '" + description + "' '" + output +
                                    "' 2>'" + m_folder + "/err.txt'";
        const int status = std::system(command.c_str());
        std::string err;
        if (FILE* f = std::fopen((m_folder + "/err.txt").c_str(), "rb"))
        {
            char buffer[1024];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                err.append(buffer, n);
            std::fclose(f);
        }
        // std::system returns a wait status, not an exit code, so it has to be unpacked. A status
        // that is not a normal exit becomes -1, which matches neither expected code.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
    }

    // Set only after mkdtemp has succeeded; empty means there is nothing to delete.
    std::string m_folder;
};

TEST_F(PackCommand, WritesAContainerAndRefusesWhatItCannotWrite)
{
    const std::string good = R"({"chunks": [{"tag": "GEN8", "roomOrder": [0]}, {"tag": "STRG", "strings": []}]})";
    const std::string container = m_folder + "/game.win";
    auto [code, err] = RunPack(good, container);
    EXPECT_EQ(code, 0) << err;
    // The container's own tag and size take 8 bytes, so a larger file holds something after them.
    EXPECT_GT(std::filesystem::file_size(container), 8u);

    // The good description is reused unchanged where the output is at fault, so those failures
    // come from writing and not from parsing.
    const struct
    {
        const char* name;
        std::string json;
        std::string output;
        const char* error;
    } cases[] = {
        {"trailing text", good + "}", m_folder + "/trailing.win", "text after its JSON"},
        {"wrapped number", R"({"chunks": [{"tag": "GEN8", "version": 300}]})", m_folder + "/wrapped.win",
         "\"version\" is 300"},
        {"endless file", R"({"chunks": [{"tag": "AUDO", "entries": [{"file": "/dev/zero"}]}]})",
         m_folder + "/endless.win", "not a regular file"},
        // The disk fills only when the buffered bytes are flushed: the close must be checked.
        {"full disk", good, "/dev/full", "cannot write /dev/full"},
        {"missing folder", good, m_folder + "/none/game.win", "cannot write "},
    };
    for (const auto& k : cases)
    {
        auto [exitCode, message] = RunPack(k.json, k.output);
        // Exactly 1 is expected, not just any nonzero code: a shell that cannot find the program
        // gives 127, and a crash must not pass for a refusal.
        EXPECT_EQ(exitCode, 1) << k.name << ": " << message;
        EXPECT_NE(message.find(k.error), std::string::npos) << k.name << ": " << message;
        // The device exists before the run, so its presence says nothing about a leftover file;
        // the check after the loop covers it instead.
        if (k.output != "/dev/full")
        {
            EXPECT_FALSE(std::filesystem::exists(k.output)) << k.name << ": a partial container was left";
        }
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a device named as the output must never be removed";
}
