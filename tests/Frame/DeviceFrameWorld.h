// A frame world on the runner's own window and device, whose objects can run the test's own code in their
// events (TEST_CODE_HOOK): frames draw into the application surface and copy it to the back buffer, which the
// tests read.
#pragma once

#include "tests/Frame/FrameWorld.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class DeviceFrameWorld : public FrameWorld
{
protected:
    static constexpr int32_t kW = 64, kH = 48;
    void SetUp() override;
    void TearDown() override;
    // The back buffer's pixels as 0xAARRGGBB, rows from the top.
    std::vector<uint32_t> Screen();
    static uint32_t At(const std::vector<uint32_t>& p, int32_t x, int32_t y) { return p[size_t(y) * kW + x]; }
    // A one-frame sprite of a solid colour.
    static int32_t ColourSprite(int32_t w, int32_t h, uint32_t argb);
    // Calls a built-in through the table by name, as compiled code does, with real arguments; answers its
    // result as a real (0 when it set none).
    static double Call(CInstance* self, const char* name, std::initializer_list<double> arguments);
    // The last runtime error's text, "" when none was shown since the test began.
    static std::string LastError();
};
