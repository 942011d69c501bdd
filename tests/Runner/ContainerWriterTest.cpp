// The container writer: its JSON form writes the same bytes as the same description in code, texts are
// shared in STRG, and bad descriptions give a clear error.
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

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
    Pack::RoomLayer layer;
    layer.id = 1;
    layer.instanceIds = {100001};
    r.layers = std::vector<Pack::RoomLayer>{layer};
    w.AddRooms({r});
    Pack::TexturePage p;
    p.sourceW = 2;
    w.AddTexturePages({p});
    w.AddTextures({Pack::Texture{0, Pack::MakeSolidPng(2, 2, 0xFF00FF00)}});
    w.AddRaw("DAFL", {});
    w.AddStrings({"hello"});
    EXPECT_EQ(fromJson, w.Finish());
    EXPECT_NE(w.TextOffset("rm_a"), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(fromJson.data() + w.TextOffset("rm_a")), "rm_a");
    EXPECT_EQ(w.PageOffset(0) % 2, 0u);
}

TEST(ContainerWriter, EachTextIsStoredOnceWithItsLengthBeforeIt)
{
    Pack::CContainerWriter w;
    w.AddScripts({Pack::Script{"same", 0}, Pack::Script{"same", 1}});
    std::vector<uint8_t> b = w.Finish();
    const uint32_t at = w.TextOffset("same");
    ASSERT_NE(at, 0u);
    uint32_t length;
    std::memcpy(&length, b.data() + at - 4, 4);
    EXPECT_EQ(length, 4u);
    uint32_t first, second;
    std::memcpy(&first, b.data() + 16 + 12, 4); // SCPT data at 16: count, two refs, first record
    std::memcpy(&second, b.data() + 16 + 20, 4);
    EXPECT_EQ(first, at);
    EXPECT_EQ(second, at);
}

TEST(ContainerWriter, BadDescriptionsGiveAClearError)
{
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not JSON"},
        {R"({"nochunks": []})", "no \"chunks\" list"},
        {R"({"chunks": [{"tag": "TOOLONG"}]})", "four-character"},
        {R"({"chunks": [{"tag": "GEN8", "version": "x"}]})", "not a number"},
        {R"({"chunks": [{"tag": "OBJT", "objects": [{"events": [{"kind": 12}]}]}]})", "event kind"},
        {R"({"chunks": [{"tag": "TXTR", "textures": [{"file": "/nonexistent/a.png"}]}]})", "cannot read"},
        {R"({"chunks": [{"tag": "BGND", "backgrounds": [{"name": "b", "page": 3}]}]})", "no texture-page entry 3"},
    };
    for (auto [json, error] : cases)
    {
        std::vector<uint8_t> out;
        std::string text;
        EXPECT_FALSE(Pack::WriteFromJson(json, ".", out, text)) << json;
        EXPECT_NE(text.find(error), std::string::npos) << json << " gave: " << text;
    }
}
