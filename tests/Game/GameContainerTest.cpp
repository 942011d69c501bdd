// The game's own container, loaded through the runner's loader with the game's link record, against the
// inventory that the game code depends on.
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/Extension_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Sprite/SkeletonScramble.h"
#include "Platform/MemoryManager.h"
#include "game/GameLink.h"
#include "tests/Game/GameWorld.h"
#include "tests/Game/Inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace
{
// The position in this table is the event kind, so the order must not change:
// CodeTableMatchesScriptsAndEventsOneToOne builds code names from it. Kind 8, number 73 of
// obj_main_engine becomes "vtl_Object_obj_main_engine_Draw_73". The loops over kinds stop at 12,
// the length of the table.
const char* const kEventNames[] = {"Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard",
                                   "Mouse",  "Other",   "Draw",  "KeyPress", "KeyRelease", "Trigger"};

// Adds nothing to GameWorld but a suite name of its own. Loading is left to the tests, so a new
// one must call Load() before it reads a table.
class GameContainer : public GameWorld
{
};

TEST_F(GameContainer, ObjectsSitAtTheirIndicesWithTheirEvents)
{
    Load();
    // Fatal, because the loops below index kObjects and dereference FindObject(i) for all 140
    // indices.
    ASSERT_EQ(Object_Count(), 140);
    for (int32_t i = 0; i < 140; ++i)
        EXPECT_STREQ(Object_GetName(i), Inventory::kObjects[i]) << "object " << i;
    for (const auto& [index, name] : Inventory::kPinnedObjects)
        EXPECT_STREQ(Object_GetName(index), name) << "pinned object " << index;

    // Events by kind, as the game's handlers are counted; inherited events belong to the parent.
    std::map<std::pair<int32_t, int32_t>, int32_t> byKind;
    int32_t total = 0;
    // Probes each slot of 140 objects, 12 kinds and 128 numbers instead of walking event lists; an
    // event numbered 128 or higher would not be counted.
    for (int32_t i = 0; i < 140; ++i)
        for (int32_t kind = 0; kind < 12; ++kind)
            for (int32_t number = 0; number < 128; ++number)
                if (FindObject(i)->GetEvent(kind, number) != nullptr)
                {
                    // operator[] starts a new pair at 0, so a pair becomes a key once some object
                    // handles it. The comparison with the expected map therefore also fails on an
                    // event pair that is not listed there.
                    ++byKind[{kind, number}];
                    ++total;
                }
    EXPECT_EQ(total, 471);
    // Keys are {kind, number} and values are how many objects define that event: {{8, 64}, 62}
    // means 62 objects with Draw event 64. The values add up to the 471 checked above, so both
    // numbers change together when an event is added or removed.
    const std::map<std::pair<int32_t, int32_t>, int32_t> expected = {
        {{0, 0}, 133}, {{1, 0}, 45}, {{2, 0}, 2},   {{2, 2}, 1},   {{3, 0}, 119}, {{3, 1}, 2},
        {{3, 2}, 2},   {{7, 3}, 1},  {{7, 4}, 3},   {{7, 5}, 3},   {{7, 10}, 2},  {{7, 60}, 4},
        {{7, 62}, 4},  {{8, 0}, 78}, {{8, 64}, 62}, {{8, 73}, 4},  {{8, 75}, 6}};
    EXPECT_EQ(byKind, expected);
    EXPECT_EQ(FindObject(71)->m_SpriteIndex, 0) << "the boot object shows the start-up picture";
    EXPECT_EQ(FindObject(5)->m_ParentIndex, 4) << "the monster's parent is obj_player";
    EXPECT_EQ(FindObject(134)->m_ParentIndex, 132);
}

TEST_F(GameContainer, CodeTableMatchesScriptsAndEventsOneToOne)
{
    Load();
    const CompiledGameLink* link = g_pCompiledGameLink;
    // 585 scripts and the 471 events of the test above make exactly 1056 entries, which leaves no
    // room for an unused or a shared one.
    ASSERT_EQ(link->codeCount, 1056);
    // One tally per code-table entry, raised by the script loop and then by the event loop, and
    // judged at the end.
    std::vector<int32_t> uses(size_t(link->codeCount), 0);
    ASSERT_EQ(Script_Count(), 585);
    for (int32_t i = 0; i < Script_Count(); ++i)
    {
        const int32_t code = Script_GetData(i)->m_CodeIndex;
        // Fatal, because the index is used straight afterwards to address both the tally and the
        // code table.
        ASSERT_TRUE(code >= 0 && code < link->codeCount) << Script_GetName(i);
        ++uses[size_t(code)];
        EXPECT_EQ(std::string(link->pCodeTable[code].pName), std::string("vtl_Script_") + Script_GetName(i));
    }
    for (int32_t i = 0; i < Object_Count(); ++i)
        for (int32_t kind = 0; kind < 12; ++kind)
            for (int32_t number = 0; number < 128; ++number)
                if (CEvent* e = FindObject(i)->GetEvent(kind, number))
                {
                    const int32_t code = e->m_pCode->m_CodeIndex;
                    ASSERT_TRUE(code >= 0 && code < link->codeCount);
                    ++uses[size_t(code)];
                    const std::string name = std::string("vtl_Object_") + Object_GetName(i) + "_" +
                                             kEventNames[kind] + "_" + std::to_string(number);
                    EXPECT_EQ(std::string(link->pCodeTable[code].pName), name);
                }
    // A tally of 0 is an entry that nothing runs; 2 or more means that scripts or events share
    // one. The name checks above can't show the first case, since they start from the users and
    // not from the table.
    for (int32_t code = 0; code < link->codeCount; ++code)
        EXPECT_EQ(uses[size_t(code)], 1) << "code-table entry " << link->pCodeTable[code].pName;
}

TEST_F(GameContainer, PinnedScriptsRoomsSoundsFontsAndSprites)
{
    Load();
    // A sample of indices spread over the table: a script inserted or dropped shifts the ones
    // behind it, and the first pinned name past that point fails.
    const std::pair<int32_t, const char*> scripts[] = {
        {0, "scr_globals_init"},     {6, "scr_asset_types_init"},        {54, "TVTS_Extension_Init"},
        {55, "TVTS_Extension_Final"}, {64, "scr_instance_destroy"},      {372, "Default_Ease_Algorithms"},
        {373, "EaseLinear"},          {386, "EaseInSine"},               {389, "EaseInCirc"},
        {390, "EaseOutCirc"},         {396, "EaseOutElastic"},           {400, "EaseInOutBack"},
        {404, "Default_Property_Setters"}, {405, "x__"},                 {427, "y__int"},
        {428, "Default_Property_Setters_Ext"}, {445, "ext_path__"},      {452, "my_y__"},
        {462, "GUI_SHADOW_ALPHA__"},  {551, "scr_callback_menu_achievements"}, {552, "scr_callback_menu_stage_select"}};
    for (const auto& [index, name] : scripts)
        EXPECT_STREQ(Script_GetName(index), name);

    ASSERT_EQ(Room_Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(Room_GetName(i), Inventory::kRooms[i]);
    EXPECT_EQ(Room_First(), 0);

    // The names are taken in chunk order, so the position in the vector is compared as the asset's
    // index. The size is asserted first because the loop indexes the inventory with the same
    // counter.
    const std::vector<std::string> sounds = ChunkNames("SOND");
    ASSERT_EQ(sounds.size(), std::size(Inventory::kSounds));
    for (size_t i = 0; i < sounds.size(); ++i)
        EXPECT_EQ(sounds[i], Inventory::kSounds[i]) << "sound " << i;
    const std::vector<std::string> fonts = ChunkNames("FONT");
    ASSERT_EQ(fonts.size(), std::size(Inventory::kFonts));
    for (size_t i = 0; i < fonts.size(); ++i)
        EXPECT_EQ(fonts[i], Inventory::kFonts[i]) << "font " << i;
    const std::vector<std::string> sprites = ChunkNames("SPRT");
    // The fixed size also keeps the pinned lookups below inside the vector, the highest being 93.
    ASSERT_EQ(sprites.size(), 107u);
    // Index 35, "spr_rovoro_001_25", is the one the skeleton test below passes to SkeletonJson as
    // the monster, so a shift here breaks that test too.
    const std::pair<size_t, const char*> pinnedSprites[] = {
        {31, "spr_rovoro_001_100"}, {32, "spr_rovoro_001_50"}, {33, "spr_rovoro_001_25_JIC"},
        {34, "spr_rovoro_001_15"},  {35, "spr_rovoro_001_25"}, {36, "spr_peasant_001_100"},
        {37, "spr_peasant_001_50"}, {38, "spr_peasant_001_25"}, {39, "spr_peasant_001_15"},
        {93, "spr_boulder_001_25"}};
    for (const auto& [index, name] : pinnedSprites)
        EXPECT_EQ(sprites[index], name);
}

TEST_F(GameContainer, ExtensionPackageNamesItsTwoHooks)
{
    Load();
    ASSERT_EQ(Extension_PackageCount(), 1);
    const CExtensionPackage* package = Extension_GetPackage(0);
    ASSERT_NE(package, nullptr);
    EXPECT_STREQ(package->GetName(), "TweenVTS");
    ASSERT_EQ(package->GetFileCount(), 1);
    const CExtensionFile* file = package->GetFile(0);
    EXPECT_STREQ(file->GetFileName(), "TweenVTS_Extension_Setup.vtl");
    EXPECT_EQ(file->GetKind(), 2);
    EXPECT_STREQ(file->GetInitName(), "TVTS_Extension_Init");
    EXPECT_STREQ(file->GetFinalName(), "TVTS_Extension_Final");
    // The file exports no functions; its init and final names are resolved among the game's
    // scripts, as the loop below does.
    EXPECT_EQ(file->GetFunctionCount(), 0);
    // Both hooks are compiled scripts of the game, bound once the scripts are prepared.
    ASSERT_TRUE(Prepare());
    for (const char* hook : {"TVTS_Extension_Init", "TVTS_Extension_Final"})
    {
        const int32_t index = Script_Find(hook);
        ASSERT_GE(index, 0) << hook;
        // The entry is checked before its function pointer is read, and fatally, since the next
        // line dereferences it.
        ASSERT_NE(Script_GetData(index)->m_pEntry, nullptr) << hook;
        EXPECT_NE(Script_GetData(index)->m_pEntry->pFunc, nullptr) << hook;
    }
}

// Every skeleton sprite carries the animations the game plays, long enough for the frames it waits for.
TEST_F(GameContainer, SkeletonsCarryTheAnimationsAndLengthsTheGameNeeds)
{
    Load();
    // SkeletonJson gives the parts of a skeleton under the keys "json", "atlas" and "png", and an
    // empty map for a sprite without one. The emptiness check has to come before at(), which
    // throws on a missing key.
    const std::map<std::string, std::string> monster = SkeletonJson(35);
    ASSERT_FALSE(monster.empty());
    const std::string& json = monster.at("json");
    // The quotes are part of the search text, so a longer name that merely contains one of these
    // does not match.
    for (const char* name : {"\"idle_001\"", "\"walk_003\"", "\"dash_003\"", "\"eat_001\"", "\"attack_fire_001\"",
                             "\"rage_001\"", "\"egg_001\"", "\"pain_001\"", "\"root_compensation\"", "\"boundingbox\""})
        EXPECT_NE(json.find(name), std::string::npos) << name;
    // egg_001 must reach frame 390 and eat_001 frame 600 at 60 frames a second.
    EXPECT_NE(json.find("\"egg_001\":{\"bones\":{\"root\":{\"rotate\":[{\"time\":0,\"angle\":0},{\"time\":3.3,"),
              std::string::npos);
    // A last key at 10.3 seconds is frame 618 at 60 frames a second, past the 600 that are needed.
    EXPECT_NE(json.find("\"time\":10.3,\"angle\":0}]"), std::string::npos);
    // The skeleton keeps the art's whole size; its region holds only the part of the art that is not clear.
    EXPECT_NE(json.find("{\"skeleton\":{\"width\":160,\"height\":128"), std::string::npos) << "the art's size";
    int regionW = 0, regionH = 0;
    const std::string& atlas = monster.at("atlas");
    // The two leading spaces pick the region's indented size line; the page's own size line,
    // higher up in the atlas, is not indented.
    const size_t size = atlas.find("  size: ");
    ASSERT_NE(size, std::string::npos);
    ASSERT_EQ(std::sscanf(atlas.c_str() + size, "  size: %d, %d", &regionW, &regionH), 2);
    EXPECT_TRUE(regionW > 0 && regionW <= 160 && regionH > 0 && regionH <= 128) << regionW << "x" << regionH;
    // A PNG file starts with a byte that is not text, followed by the letters PNG, hence the
    // offset of 1.
    EXPECT_EQ(monster.at("png").substr(1, 3), "PNG");

    const std::map<std::string, std::string> knight = SkeletonJson(42);
    EXPECT_NE(knight.at("json").find("\"attack_001\""), std::string::npos);
    EXPECT_NE(knight.at("json").find("\"time\":3,\"angle\":0}]"), std::string::npos) << "the knight's swing lands";
    EXPECT_TRUE(SkeletonJson(66).empty()) << "the floor spike is a plain sprite";
}

// Gives the position of the first sprite with that name, which is its index in the container, or
// -1 if there is none.
int32_t SpriteIndex(const std::vector<std::string>& names, const std::string& name)
{
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : int32_t(at - names.begin());
}

// The window's frame is drawn over the window's widgets, so it must be a rim round a clear middle; the faces
// drawn under them cover what lies behind the window.
TEST_F(GameContainer, WindowFrameIsARimRoundAClearMiddleOverAFilledFace)
{
    Load();
    const std::vector<std::string> names = ChunkNames("SPRT");
    const int32_t frame = SpriteIndex(names, "spr_gui_box_fg_25");
    ASSERT_GE(frame, 0);
    // Slice 4 is the centre of the three by three grid: row 1, column 1, so 1 * 3 + 1.
    const SpriteFrame middle = PlainSprite(frame, 4);
    ASSERT_FALSE(middle.rgba.empty());
    for (int32_t y = 0; y < middle.height; ++y)
        for (int32_t x = 0; x < middle.width; ++x)
            ASSERT_EQ(middle.Alpha(x, y), 0u) << "the frame's middle hides the widgets at " << x << "," << y;

    // Slices 0-8 from the top-left, row by row: a point on the outer rim (opaque) and one towards the middle
    // (clear), as fractions of the slice.
    struct Sample
    {
        int32_t slice;
        double rimX, rimY, innerX, innerY;
    };
    // Slice 4 is left out because it was checked pixel by pixel above. For slice 0, the top-left
    // corner, the rim point lies at the top near the right edge, and the inner point at the bottom
    // right, next to the centre.
    const Sample samples[] = {{0, 0.95, 0.05, 0.95, 0.95}, {1, 0.5, 0.05, 0.5, 0.9},  {2, 0.05, 0.05, 0.05, 0.95},
                              {3, 0.05, 0.5, 0.9, 0.5},   {5, 0.95, 0.5, 0.1, 0.5},  {6, 0.95, 0.95, 0.95, 0.05},
                              {7, 0.5, 0.95, 0.5, 0.1},   {8, 0.05, 0.95, 0.05, 0.05}};
    for (const Sample& s : samples)
    {
        const SpriteFrame slice = PlainSprite(frame, s.slice);
        ASSERT_FALSE(slice.rgba.empty()) << "slice " << s.slice;
        // Scales a fraction to the last pixel index and rounds to the nearest, so 0 to 1 stays
        // inside the slice whatever its size. In a slice 16 wide, 0.95 gives 14.25 + 0.5, cut to
        // pixel 14.
        const auto at = [&](double u, double v)
        { return slice.Alpha(int32_t(u * (slice.width - 1) + 0.5), int32_t(v * (slice.height - 1) + 0.5)); };
        EXPECT_EQ(at(s.rimX, s.rimY), 255u) << "slice " << s.slice << " has its rim";
        EXPECT_EQ(at(s.innerX, s.innerY), 0u) << "slice " << s.slice << " is clear inside its rim";
    }

    for (const char* face : {"spr_gui_box_bg_25", "spr_gui_box_wrn_25"})
    {
        const SpriteFrame centre = PlainSprite(SpriteIndex(names, face), 4);
        ASSERT_FALSE(centre.rgba.empty()) << face;
        // The faces may be slightly translucent, so the limit is 200 and not 255.
        for (int32_t y = 0; y < centre.height; ++y)
            for (int32_t x = 0; x < centre.width; ++x)
                ASSERT_GE(centre.Alpha(x, y), 200u) << face << " covers what lies behind the window";
    }
}

// Pictures the game draws about their position (draw_self, icons, pointers) have their origin in their
// middle; the title's foreground strip is placed at the stage's bottom-left corner and hangs above it.
TEST_F(GameContainer, PicturesDrawnAboutTheirPlaceHaveTheOriginWhereTheGameDrawsThem)
{
    Load();
    const std::vector<std::string> names = ChunkNames("SPRT");
    std::vector<std::string> centred = {"spr_title1",           "spr_logo_qlm_001_100",   "spr_logo_qlm_001_25",
                                        "spr_logo_qlm_001_15",  "spr_pointer_king_001",   "spr_powerup_dash_001",
                                        "spr_spineTest_001_25", "spr_spineTest_001_100"};
    // rfind with position 0 is a prefix test, so achievement icons added later are covered without
    // touching the list.
    for (const std::string& name : names)
        if (name.rfind("spr_ach_", 0) == 0) centred.push_back(name);
    for (const std::string& name : centred)
    {
        const SpriteFrame s = PlainSprite(SpriteIndex(names, name), 0);
        // Without this an empty frame could pass: an origin of 0 is within 1 of half of a zero
        // width.
        ASSERT_GT(s.width, 0) << name;
        // The tolerance of one pixel allows for odd sizes: a width of 25 has its middle at 12.5,
        // and an origin of 12 or 13 passes.
        EXPECT_NEAR(s.originX, s.width / 2.0, 1.0) << name;
        EXPECT_NEAR(s.originY, s.height / 2.0, 1.0) << name;
    }
    // The achievement icons are small shapes: their corners are clear, their middle is drawn.
    const SpriteFrame icon = PlainSprite(SpriteIndex(names, "spr_ach_destruction"), 1);
    ASSERT_FALSE(icon.rgba.empty());
    EXPECT_EQ(icon.Alpha(0, 0), 0u);
    EXPECT_EQ(icon.Alpha(icon.originX, icon.originY), 255u);

    const SpriteFrame strip = PlainSprite(SpriteIndex(names, "spr_title1_fg"), 0);
    ASSERT_FALSE(strip.rgba.empty());
    EXPECT_EQ(strip.originX, 0);
    EXPECT_GE(strip.originY, strip.height - 2) << "the strip lies above the stage's bottom edge, in view";
    EXPECT_EQ(strip.Alpha(strip.width / 2, strip.height - 1), 255u);
    EXPECT_EQ(strip.Alpha(strip.width / 2, 0), 0u) << "the title shows above the strip's ground";
}

// Entities are drawn from their skeleton's page: a silhouette of the thing with its name, not a filled box.
// The page has sides that are powers of two and the atlas says so, so that a device that pads a texture to
// such sides still finds the art where the atlas puts it (else the art is drawn shrunk into a corner).
TEST_F(GameContainer, SkeletonArtIsASilhouetteOnAPowerOfTwoPage)
{
    Load();
    const std::vector<std::string> names = ChunkNames("SPRT");
    // The flag marks the entities, which carry a name plate and so must show more colours than the
    // logo.
    const std::pair<const char*, bool> skeletons[] = {
        {"spr_rovoro_001_25", true}, {"spr_peasant_001_25", true}, {"spr_knight_001_25", true},
        {"spr_catapult_25", true},   {"spr_house_001_25", true},   {"spr_tower_25", true},
        {"spr_logo_qlm_001_25", false}};
    for (const auto& [name, entity] : skeletons)
    {
        const int32_t index = SpriteIndex(names, name);
        const std::map<std::string, std::string> skeleton = SkeletonJson(index);
        ASSERT_FALSE(skeleton.empty()) << name;
        // The sprite's record gives the size of the art without the padding, while the decoded PNG
        // gives that of the whole page.
        const SpriteFrame record = PlainSprite(index, 0);
        const std::string& png = skeleton.at("png");
        int32_t w = 0, h = 0;
        const uint32_t* pixels = PNG_Decode(png.data(), int32_t(png.size()), &w, &h, false);
        ASSERT_NE(pixels, nullptr) << name;
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 160 & 159
        // leaves 128.
        EXPECT_EQ(w & (w - 1), 0) << name << " page width " << w;
        EXPECT_EQ(h & (h - 1), 0) << name << " page height " << h;
        EXPECT_GE(w, record.width);
        EXPECT_GE(h, record.height);
        std::smatch size;
        const std::string& atlas = skeleton.at("atlas");
        // The pattern has no space after the comma, which the region's "size: %d, %d" line does
        // have, so it matches the page size. The match keeps iterators into atlas, which must
        // therefore stay a named string.
        ASSERT_TRUE(std::regex_search(atlas, size, std::regex("size: (\\d+),(\\d+)"))) << atlas;
        EXPECT_EQ(std::stoi(size[1]), w) << name;
        EXPECT_EQ(std::stoi(size[2]), h) << name;

        int32_t drawn = 0;
        std::set<uint32_t> colours;
        for (int32_t y = 0; y < record.height; ++y)
            for (int32_t x = 0; x < record.width; ++x)
            {
                // Rows are w pixels apart, the page's width, although the loop covers just the art
                // in the page's top-left corner. Stepping by record.width would read skewed rows
                // on a padded page.
                const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
                if ((p >> 24) == 0) continue;
                ++drawn;
                colours.insert(p);
            }
        // Both corners are read before PNG_Release, after which the decoded pixels must not be
        // touched. The right one is the art's corner, not the page's, which may lie in the clear
        // padding.
        const uint32_t topLeft = pixels[0] >> 24, topRight = pixels[size_t(record.width) - 1] >> 24;
        PNG_Release();
        EXPECT_EQ(topLeft, 0u) << name << " is a shape, not a box";
        EXPECT_EQ(topRight, 0u) << name << " is a shape, not a box";
        // More than a fifth of the art must be drawn: for 160 by 128 that is over 4096 pixels, so
        // a few stray lines do not pass as a silhouette.
        EXPECT_GT(drawn, record.width * record.height / 5) << name;
        // An outline and a body; an entity's name plate adds its own.
        EXPECT_GE(colours.size(), entity ? 4u : 2u) << name;
    }
}
} // namespace
