// The generic pad: analog values with the previous frame's, a threshold that makes buttons of them and a
// dead zone for the axes.
#include "Files/IO/Gamepad.h"

#include "Files/IO/AsyncRequest.h"
#include "Files/Support/DS_Map.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Holds a pad's buttons and axes as analog values for two frames, the current and the previous
// one. Update shifts the current frame into the previous and copies in a new one; the queries then
// compare the two against m_ButtonThreshold when asked, so a changed threshold counts at once. Bit
// 0x1000 of an index crosses the kinds: a button query reads an axis, an axis query a button.
// SetConnected posts the event of a change and zeroes both frames of a pad that is gone.
float* NewValues(int32_t count)
{
    return static_cast<float*>(MemoryManager::Alloc(sizeof(float) * size_t(count > 0 ? count : 1), __FILE__, __LINE__, true));
}

// A pad does not store its own slot, so the event's pad_index is searched for here; -1 stands for
// a pad outside the table.
int32_t TableIndex(const GamepadDevice* pad)
{
    for (int32_t i = 0; i < g_GamepadCount; ++i)
        if (g_pGamepads[i] == pad) return i;
    return -1;
}
} // namespace

GamepadDevice::GamepadDevice(int32_t buttonCount, int32_t axisCount)
    : m_ButtonCount(buttonCount), m_AxisCount(axisCount), m_pPreviousButtons(NewValues(buttonCount)),
      m_pButtons(NewValues(buttonCount)), m_pAxes(NewValues(axisCount)), m_pPreviousAxes(NewValues(axisCount))
{
    RunnerConsole.Output("GAMEPAD: %d axis values (last) at 0x%x\n", axisCount,
                         unsigned(reinterpret_cast<uintptr_t>(m_pPreviousAxes)));
}

GamepadDevice::~GamepadDevice()
{
    MemoryManager::Free(m_pPreviousButtons);
    MemoryManager::Free(m_pButtons);
    MemoryManager::Free(m_pAxes);
    MemoryManager::Free(m_pPreviousAxes);
}

void GamepadDevice::SetConnected(bool connected)
{
    if (connected != m_Connected)
    {
        m_Connected = connected;
        // Each pair is a key, a number and a text: the event name leaves the number at 0.0, the
        // index leaves the text null.
        Async_PostMapEvent(CreateDsMapFromPairs(2, "event_type", 0.0,
                                                connected ? "gamepad discovered" : "gamepad lost", "pad_index",
                                                double(TableIndex(this)), nullptr),
                           75);
    }
    // Both frames are cleared together, so ButtonPressed and ButtonReleased see no edge on a lost
    // pad, whatever the threshold.
    if (!m_Connected)
    {
        std::memset(m_pPreviousButtons, 0, sizeof(float) * size_t(m_ButtonCount));
        std::memset(m_pButtons, 0, sizeof(float) * size_t(m_ButtonCount));
        std::memset(m_pAxes, 0, sizeof(float) * size_t(m_AxisCount));
        std::memset(m_pPreviousAxes, 0, sizeof(float) * size_t(m_AxisCount));
    }
}

void GamepadDevice::SetDescription(const char* text)
{
    std::snprintf(m_Description, sizeof m_Description, "%s", text != nullptr ? text : "");
}

int32_t GamepadDevice::ButtonCount() const
{
    return m_Connected ? m_ButtonCount : 0;
}

int32_t GamepadDevice::AxisCount() const
{
    return m_Connected ? m_AxisCount : 0;
}

float GamepadDevice::Axis(int32_t index, const float* axes) const
{
    if (index < 0) return 0.0f;
    // Bit 0x8000 asks for the axis reversed: 0x8001 is axis 1 with its sign flipped.
    bool negate = (index & 0x8000) != 0;
    int32_t a = index & ~0x8000;
    if (a >= m_AxisCount) return 0.0f;
    float v = axes[a];
    float d = m_AxisDeadZone;
    if (d > 0.0f)
    {
        // Past the dead zone the rest is stretched to start at 0: with a dead zone of 0.2, 0.6
        // gives (0.6 - 0.2) / 0.8 = 0.5 and -1 stays -1.
        if (std::fabs(v) < d)
            v = 0.0f;
        else
            v = std::copysign((std::fabs(v) - d) / (1.0f - d), v);
    }
    return negate ? -v : v;
}

float GamepadDevice::AxisButton(int32_t index, const float* axes) const
{
    // Bit 0x2000 picks the negative half of the axis: 0x3001 with axis 1 at -0.75 gives 0.75,
    // while 0x1001 gives 0. Unlike Axis, the value is not rescaled after the dead zone.
    int32_t a = index & ~(0x1000 | 0x4000);
    bool negative = (a & 0x2000) != 0;
    a &= ~0x2000;
    if (a < 0 || a >= m_AxisCount) return 0.0f;
    float v = axes[a];
    if (negative) return v < -m_AxisDeadZone ? -v : 0.0f;
    return v > m_AxisDeadZone ? v : 0.0f;
}

bool GamepadDevice::ButtonDown(int32_t index) const
{
    // A pad that is not there holds nothing, even where a threshold of 0 would count its zeros as down.
    if (index < 0 || !m_Connected) return false;
    if (index & 0x1000) return AxisButton(index, m_pAxes) >= m_ButtonThreshold;
    return index < m_ButtonCount && m_pButtons[index] >= m_ButtonThreshold;
}

bool GamepadDevice::ButtonPressed(int32_t index) const
{
    if (index < 0) return false;
    if (index & 0x1000)
        return AxisButton(index, m_pAxes) >= m_ButtonThreshold && AxisButton(index, m_pPreviousAxes) < m_ButtonThreshold;
    return index < m_ButtonCount && m_pButtons[index] >= m_ButtonThreshold &&
           m_pPreviousButtons[index] < m_ButtonThreshold;
}

bool GamepadDevice::ButtonReleased(int32_t index) const
{
    if (index < 0) return false;
    if (index & 0x1000)
        return AxisButton(index, m_pAxes) < m_ButtonThreshold && AxisButton(index, m_pPreviousAxes) >= m_ButtonThreshold;
    return index < m_ButtonCount && m_pButtons[index] < m_ButtonThreshold &&
           m_pPreviousButtons[index] >= m_ButtonThreshold;
}

float GamepadDevice::ButtonValue(int32_t index) const
{
    if (index < 0) return 0.0f;
    if (index & 0x1000) return AxisButton(index, m_pAxes);
    return index < m_ButtonCount ? m_pButtons[index] : 0.0f;
}

float GamepadDevice::AxisValue(int32_t index) const
{
    // The flag is removed before the call, since ButtonValue would otherwise turn it back into an
    // axis read.
    if (index >= 0 && (index & 0x1000)) return ButtonValue(index & ~0x1000);
    return Axis(index, m_pAxes);
}

void GamepadDevice::Update(const float* buttons, const float* axes)
{
    // The old values must be saved before the new ones overwrite them. A second call within a
    // frame would make both frames alike and lose the presses. The arrays passed in must hold
    // m_ButtonCount and m_AxisCount values.
    std::memcpy(m_pPreviousButtons, m_pButtons, sizeof(float) * size_t(m_ButtonCount));
    std::memcpy(m_pPreviousAxes, m_pAxes, sizeof(float) * size_t(m_AxisCount));
    std::memcpy(m_pButtons, buttons, sizeof(float) * size_t(m_ButtonCount));
    std::memcpy(m_pAxes, axes, sizeof(float) * size_t(m_AxisCount));
}

void GamepadDevice::SetVibration(float left, float right)
{
    // NaN fails both comparisons and would slip through, so it is turned into 0 first. The
    // strengths are just stored; Gamepad_Poll sends them.
    auto clamp = [](float v) { return std::isnan(v) ? 0.0f : v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; };
    m_VibrationLeft = clamp(left);
    m_VibrationRight = clamp(right);
}

void GamepadDevice::SetColour(int32_t, uint32_t) {}
