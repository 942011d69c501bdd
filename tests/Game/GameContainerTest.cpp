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
#include "Files/Sprite/SkeletonScramble.h"
#include "Platform/MemoryManager.h"
#include "game/GameLink.h"
#include "tests/Game/GameWorld.h"
#include "tests/Game/Inventory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{
const char* const kEventNames[] = {"Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard",
                                   "Mouse",  "Other",   "Draw",  "KeyPress", "KeyRelease", "Trigger"};

class GameContainer : public GameWorld
{
};

TEST_F(GameContainer, ObjectsSitAtTheirIndicesWithTheirEvents)
{
    Load();
    ASSERT_EQ(Object_Count(), 140);
    for (int32_t i = 0; i < 140; ++i)
        EXPECT_STREQ(Object_GetName(i), Inventory::kObjects[i]) << "object " << i;
    for (const auto& [index, name] : Inventory::kPinnedObjects)
        EXPECT_STREQ(Object_GetName(index), name) << "pinned object " << index;

    // Events by kind, as the game's handlers are counted; inherited events belong to the parent.
    std::map<std::pair<int32_t, int32_t>, int32_t> byKind;
    int32_t total = 0;
    for (int32_t i = 0; i < 140; ++i)
        for (int32_t kind = 0; kind < 12; ++kind)
            for (int32_t number = 0; number < 128; ++number)
                if (FindObject(i)->GetEvent(kind, number) != nullptr)
                {
                    ++byKind[{kind, number}];
                    ++total;
                }
    EXPECT_EQ(total, 471);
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
    ASSERT_EQ(link->codeCount, 1056);
    std::vector<int32_t> uses(size_t(link->codeCount), 0);
    ASSERT_EQ(Script_Count(), 585);
    for (int32_t i = 0; i < Script_Count(); ++i)
    {
        const int32_t code = Script_GetData(i)->m_CodeIndex;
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
    for (int32_t code = 0; code < link->codeCount; ++code)
        EXPECT_EQ(uses[size_t(code)], 1) << "code-table entry " << link->pCodeTable[code].pName;
}

TEST_F(GameContainer, PinnedScriptsRoomsSoundsFontsAndSprites)
{
    Load();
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

    const std::vector<std::string> sounds = ChunkNames("SOND");
    ASSERT_EQ(sounds.size(), std::size(Inventory::kSounds));
    for (size_t i = 0; i < sounds.size(); ++i)
        EXPECT_EQ(sounds[i], Inventory::kSounds[i]) << "sound " << i;
    const std::vector<std::string> fonts = ChunkNames("FONT");
    ASSERT_EQ(fonts.size(), std::size(Inventory::kFonts));
    for (size_t i = 0; i < fonts.size(); ++i)
        EXPECT_EQ(fonts[i], Inventory::kFonts[i]) << "font " << i;
    const std::vector<std::string> sprites = ChunkNames("SPRT");
    ASSERT_EQ(sprites.size(), 107u);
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
    EXPECT_EQ(file->GetFunctionCount(), 0);
    // Both hooks are compiled scripts of the game, bound once the scripts are prepared.
    ASSERT_TRUE(Prepare());
    for (const char* hook : {"TVTS_Extension_Init", "TVTS_Extension_Final"})
    {
        const int32_t index = Script_Find(hook);
        ASSERT_GE(index, 0) << hook;
        ASSERT_NE(Script_GetData(index)->m_pEntry, nullptr) << hook;
        EXPECT_NE(Script_GetData(index)->m_pEntry->pFunc, nullptr) << hook;
    }
}

// Every skeleton sprite carries the animations the game plays, long enough for the frames it waits for.
TEST_F(GameContainer, SkeletonsCarryTheAnimationsAndLengthsTheGameNeeds)
{
    Load();
    const std::map<std::string, std::string> monster = SkeletonJson(35);
    ASSERT_FALSE(monster.empty());
    const std::string& json = monster.at("json");
    for (const char* name : {"\"idle_001\"", "\"walk_003\"", "\"dash_003\"", "\"eat_001\"", "\"attack_fire_001\"",
                             "\"rage_001\"", "\"egg_001\"", "\"pain_001\"", "\"root_compensation\"", "\"boundingbox\""})
        EXPECT_NE(json.find(name), std::string::npos) << name;
    // egg_001 must reach frame 390 and eat_001 frame 600 at 60 frames a second.
    EXPECT_NE(json.find("\"egg_001\":{\"bones\":{\"root\":{\"rotate\":[{\"time\":0,\"angle\":0},{\"time\":3.3,"),
              std::string::npos);
    EXPECT_NE(json.find("\"time\":10.3,\"angle\":0}]"), std::string::npos);
    EXPECT_NE(monster.at("atlas").find("size: 160,128"), std::string::npos);
    EXPECT_EQ(monster.at("png").substr(1, 3), "PNG");

    const std::map<std::string, std::string> knight = SkeletonJson(42);
    EXPECT_NE(knight.at("json").find("\"attack_001\""), std::string::npos);
    EXPECT_NE(knight.at("json").find("\"time\":3,\"angle\":0}]"), std::string::npos) << "the knight's swing lands";
    EXPECT_TRUE(SkeletonJson(66).empty()) << "the floor spike is a plain sprite";
}
} // namespace
