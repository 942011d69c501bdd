// Statistics, achievements and leaderboards over the client's user-statistics interface.
#pragma once

#include "Files/IO/AsyncRequest.h"

#include <cstdint>
#include <string>

double Steam_SetAchievement(const char* name);
double Steam_GetAchievement(const char* name);
double Steam_ClearAchievement(const char* name);
double Steam_SetStatInt(const char* name, int32_t value);
double Steam_SetStatFloat(const char* name, double value);
double Steam_SetStatAvgRate(const char* name, double count, double sessionLength);
double Steam_GetStatInt(const char* name);
double Steam_GetStatFloat(const char* name);
double Steam_GetStatAvgRate(const char* name);
void Steam_ResetAllStats();
void Steam_ResetAllStatsAchievements();
double Steam_StatsReady();

// Leaderboards. Post and request ids, or -1 (0 for create) when the user is not logged on.
int32_t Steam_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType);
int32_t Steam_UploadScore(const char* name, int32_t score, int32_t bufferIndex);
int32_t Steam_DownloadScores(const char* name, int32_t start, int32_t end);
int32_t Steam_DownloadScoresAroundUser(const char* name, int32_t start, int32_t end);
int32_t Steam_DownloadFriendsScores(const char* name);
void Leaderboard_FlushPending();
// Completion routine of a download request: the "leaderboard_download" map and event 69.
int32_t Leaderboard_DownloadToMap(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);

// A text with a backslash before every double quote and backslash; control characters as \uXXXX.
std::string Json_EscapeString(const char* text);
