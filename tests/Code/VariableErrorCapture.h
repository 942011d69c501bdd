// Catches the fatal errors of native code in a test: the run behaves as one started by a game change with
// an exit file, so ZVError reports and returns instead of ending the process.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"

#include <gtest/gtest.h>

#include <string>

class ErrorCapture
{
public:
    ErrorCapture() : m_SavedExitChain(g_ExitChain)
    {
        g_ExitChain = true;
        Reset();
        testing::internal::CaptureStdout();
    }
    ~ErrorCapture()
    {
        testing::internal::GetCapturedStdout();
        Reset();
        g_ExitChain = m_SavedExitChain;
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // Forgets the last report, so that the next check sees only what follows.
    void Reset()
    {
        g_ErrorAborting = false;
        RoomRequest = ROOM_REQUEST_NONE;
        if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
        g_pLastErrorText = nullptr;
    }

    bool Raised() const { return g_pLastErrorText != nullptr; }

    // The report of the last error, empty when there was none.
    std::string Report() const
    {
        if (g_pLastErrorText == nullptr || g_pLastErrorText->m_pText == nullptr) return "";
        return g_pLastErrorText->m_pText;
    }

    bool Reported(const std::string& message) const { return Report().find(message) != std::string::npos; }

private:
    bool m_SavedExitChain;
};
