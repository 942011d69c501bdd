// The high-score table: ten names and scores kept in memory, read from "hiscore.dat" in the save area
// when the built-ins are registered and written back at shut-down when it changed.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t HIGHSCORE_PLACES = 10;
constexpr int32_t HIGHSCORE_NAME_MAX = 256;

// Display settings that the interaction built-ins store; nothing draws with them in this build.
struct HighScoreDisplay
{
    int32_t background = -1;
    bool border = true;
    int32_t colours[3] = {0, 0, 0};
    char* fontName = nullptr; // engine text; null reads as "Times New Roman"
    int32_t fontSize = 10;
    int32_t fontStyle = 0;
    char* caption = nullptr;   // null reads as "Top Ten Players"
    char* emptyName = nullptr; // null reads as "<nobody>"
    char* hint = nullptr;      // null reads as "press <Escape> to close"
};
extern HighScoreDisplay g_HighScoreDisplay;

const char* HighScore_EmptyName();
// Replaces an engine text held by the display settings.
void HighScore_SetText(char** field, const char* text);

void HighScore_Init();
void HighScore_Load();
void HighScore_SaveIfChanged();
// The score form of the original has nothing to hold on this platform.
void HighScore_CreateForm();

// Inserts below every equal or higher score; nothing changes when every place already scores higher.
void HighScore_Add(const char* name, int32_t score);
// Places 1 to 10; any other place reads 0 and null.
int32_t HighScore_GetScore(int32_t place);
const char* HighScore_GetName(int32_t place);
// Every place back to the empty-place name and 0; the table does not count as changed.
void HighScore_Clear();
bool HighScore_Changed();
// The 0-based place of the last insertion, -1 before any.
int32_t HighScore_LastPlace();

// The file form, and its reading: false, with the table untouched, unless the whole file reads.
std::vector<uint8_t> HighScore_Serialise();
bool HighScore_Parse(const uint8_t* bytes, int32_t size);
