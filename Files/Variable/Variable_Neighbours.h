// The state and services of other subsystems that the built-in variables read: dates, text and files.
#pragma once

#include "Files/Function/Function_Date.h"
#include "Files/Function/Utf8.h"

#include <cstdint>
#include <ctime>

// Files.
#include "Files/IO/FileSupport.h"
