// Generic achievements and cloud saves: the queue of pending posts kept in the save area's achievement
// cache, and the achievement_ and cloud_ built-ins over a platform back end that offers neither here.
#pragma once

#include "Files/Function/ServiceEntry.h"

#include <cstdint>
#include <string>
#include <vector>

struct HTTP_REQ_CONTEXT;

// The cache file in the save area: the back end's prefix "player" and "achievementcache.dat".
constexpr const char* ACHIEVEMENT_CACHE_FILE = "playerachievementcache.dat";
// The queue refuses posts once it holds more than this many.
constexpr int32_t ACHIEVEMENT_QUEUE_LIMIT = 2048;

// Creates the queue's mutex and empties the queue (the registrar's first step).
void Achievement_Init();
// Saves the queue at the end of a run and lets it go: the posts wait in the file for the next run's
// registration, and no save follows into whatever save area the next run has.
void Achievement_Shutdown();
void Achievement_SetEnabled(bool enabled);
bool Achievement_IsEnabled();

// Kinds: 1 an achievement, 2 and 3 the two score kinds.
void Achievement_Enqueue(uint32_t kind, const char* name, uint32_t value);
void Achievement_LoadCache();
void Achievement_SaveCache();
void Achievement_ProcessQueue();
// The back end's answer to the post in flight.
void Achievement_OnPostResult(bool posted);

struct AchievementQueued
{
    uint32_t kind;
    std::string name;
    uint32_t value;
};
std::vector<AchievementQueued> Achievement_Snapshot();

// Completion routine of a back end's cloud request: the event 67 map.
int32_t Cloud_OnResult(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);

// Registration entries of the achievement and cloud groups, in registration order.
ServiceEntries Achievement_Entries();
ServiceEntries Cloud_Entries();
