// The debug overlay: per-frame timing bars, the frame-rate line and statistics, the hidden menu band and its
// switches, drawn with the built-in glyph sheet straight into the vertex batch.
#include "Files/Debug/DebugOverlay.h"

#include "Files/Base/FrameServices.h"
#include "Files/Base/FrameTimers.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Debug/AudioOverlay.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Platform/Console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{
constexpr float kScale = 66666.664f; // microseconds that span the window's width
constexpr size_t kPrintBuffer = 2048;

DeviceTexture* s_pFont = nullptr;
float s_LineHeight = 0.0f;

// The hidden click sequences, as cells of a 10 x 10 grid over the window with a tolerance of one cell:
// the menu opens after the four corners clockwise from the top left, then the top left, the centre and the
// top left again; the switches show after the four corners anticlockwise from the top left, twice round.
struct SequenceCell
{
    int8_t x, y, tolerance;
};
constexpr SequenceCell kMenuSequence[] = {{0, 0, 1}, {9, 0, 1}, {9, 9, 1}, {0, 9, 1}, {0, 0, 1}, {5, 5, 1}, {0, 0, 1}};
constexpr SequenceCell kSwitchSequence[] = {{0, 0, 1}, {0, 9, 1}, {9, 9, 1}, {9, 0, 1},
                                            {0, 0, 1}, {0, 9, 1}, {9, 9, 1}, {9, 0, 1}};
int32_t s_MenuProgress = 0;
int32_t s_SwitchProgress = 0;
// The input frame whose click was last taken: a frame presented inside a stage ends twice for one.
uint32_t s_ClickUpdate = 0;
bool s_ClickTaken = false;

uint32_t SwapRedBlue(uint32_t colour)
{
    return (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
}

const uint8_t* GlyphOf(uint8_t character)
{
    if (character < BUILTIN_GLYPH_FIRST || character >= BUILTIN_GLYPH_FIRST + BUILTIN_GLYPH_COUNT) return nullptr;
    return g_BuiltinGlyphs[character - BUILTIN_GLYPH_FIRST];
}

// Advances by a character's glyph; characters without one advance as a blank.
int32_t GlyphWidth(uint8_t character)
{
    const uint8_t* g = GlyphOf(character);
    return g != nullptr ? g[2] : g_BuiltinGlyphs[0][2];
}

bool Feed(const SequenceCell* sequence, int32_t length, int32_t* progress, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (x < 0 || y < 0 || x >= w || y >= h || w <= 0 || h <= 0) return false;
    // In 64 bits: a room or port may be as wide as the integer range.
    const int32_t cx = int32_t(int64_t(x) * 10 / w), cy = int32_t(int64_t(y) * 10 / h);
    const SequenceCell& next = sequence[*progress];
    if (cx >= next.x - next.tolerance && cx <= next.x + next.tolerance && cy >= next.y - next.tolerance &&
        cy <= next.y + next.tolerance)
    {
        if (++*progress < length) return false;
        *progress = 0;
        return true;
    }
    *progress = 0;
    return false;
}

void ClickSpace(int32_t* w, int32_t* h)
{
    *w = g_ClientWidth;
    *h = g_ClientHeight;
    if (Run_Room == nullptr) return;
    const RoomView* view = Run_Room->m_pViews[0];
    if (Run_Room->m_EnableViews != 0 && view != nullptr && view->enabled != 0)
    {
        *w = view->portW;
        *h = view->portH;
    }
    else
    {
        *w = Run_Room->m_Width;
        *h = Run_Room->m_Height;
    }
}

// Six vertices a character; x and y start at whole pixels.
float DrawText(float x, float y, float xscale, float yscale, uint32_t colour, const char* text, int32_t count)
{
    const int32_t length = int32_t(strnlen(text, size_t(count > 0 ? count : 0)));
    auto* v = s_pFont != nullptr && g_pD3DDevice != nullptr && length > 0
                  ? static_cast<VertexPosColourUV*>(
                        AllocBatchVertices(PRIM_TRIANGLELIST, s_pFont, BATCH_FORMAT_POS_COLOUR_UV, 6 * length))
                  : nullptr;
    const uint32_t c = SwapRedBlue(colour);
    const float startX = float(int32_t(x));
    float px = startX;
    const float py = float(int32_t(y));
    int32_t used = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const auto character = static_cast<uint8_t>(text[i]);
        if (character == '\t')
        {
            px = float((int32_t(px) + 63) / 64 * 64);
            continue;
        }
        const uint8_t* g = GlyphOf(character);
        if (g == nullptr || character == ' ')
        {
            px += float(GlyphWidth(character)) * xscale;
            continue;
        }
        if (v != nullptr)
        {
            const float x1 = px + g[2] * xscale, y1 = py + g[3] * yscale;
            const float u0 = g[0] / 256.0f, v0 = g[1] / 128.0f;
            const float u1 = (g[0] + g[2]) / 256.0f, v1 = (g[1] + g[3]) / 128.0f;
            const VertexPosColourUV quad[6] = {{px, py, 0.7f, c, u0, v0}, {x1, py, 0.7f, c, u1, v0},
                                               {x1, y1, 0.7f, c, u1, v1}, {x1, y1, 0.7f, c, u1, v1},
                                               {px, y1, 0.7f, c, u0, v1}, {px, py, 0.7f, c, u0, v0}};
            std::memcpy(v + 6 * used, quad, sizeof quad);
            ++used;
        }
        px += float(g[2]) * xscale;
    }
    if (v != nullptr) ReturnBatchVertices(6 * (length - used));
    return px - startX;
}

int32_t DrawFormatted(int32_t x, int32_t y, uint32_t colour, const char* format, va_list args)
{
    char buffer[kPrintBuffer];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return int32_t(DrawText(float(x), float(y), 1.0f, 1.0f, colour, buffer, int32_t(sizeof buffer)));
}

void DrawBars(int32_t width)
{
    int32_t count = 0;
    const DebugTimingBar* bars = FrameTimers_Bars(&count);
    const uint64_t frameStart = FrameTimers_FrameStart();
    if (count > 0)
        if (auto* v = static_cast<VertexPosColour*>(
                AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, BATCH_FORMAT_POS_COLOUR, 6 * count)))
            for (int32_t i = 0; i < count; ++i)
            {
                const DebugTimingBar& bar = bars[i];
                const float x0 = DebugOverlay_BarX(bar.start, frameStart, width);
                const float x1 = DebugOverlay_BarX(bar.end, frameStart, width);
                const uint32_t c = SwapRedBlue(bar.colour);
                const VertexPosColour quad[6] = {{x0, 10, 0.5f, c}, {x1, 10, 0.5f, c}, {x1, 20, 0.5f, c},
                                                 {x1, 20, 0.5f, c}, {x0, 20, 0.5f, c}, {x0, 10, 0.5f, c}};
                std::memcpy(v + 6 * i, quad, sizeof quad);
            }
    if (auto* v = static_cast<VertexPosColour*>(AllocBatchVertices(PRIM_LINELIST, nullptr, BATCH_FORMAT_POS_COLOUR, 10)))
    {
        const int32_t q = width / 4;
        for (int32_t i = 0; i < 5; ++i)
        {
            v[2 * i] = {float(q * i), 8, 0.4f, 0xFFFFFFFFu};
            v[2 * i + 1] = {float(q * i), 20, 0.4f, 0xFFFFFFFFu};
        }
    }
}

void DrawMenu(int32_t width)
{
    DebugOverlay_FillRect(0, 0, float(width), 100, 0xC0000000u);
    DebugOverlay_PrintCentred(40, width, 0xFFFFFFFFu, "Zuvo Works Runner v%d.%d(%d)[%s]%c", 1, 0, 999, "r32908",
                              (g_ObjectSpriteMarks & 0x80000000u) != 0 ? '*' : ' ');
    if (g_GameHeader.pRecord != nullptr)
        DebugOverlay_PrintCentred(54, width, 0xFFFFFFFFu, "Game : %s v%d.%d",
                                  g_GameHeader.pFileName != nullptr ? g_GameHeader.pFileName : "", g_GameVersionMajor,
                                  g_GameVersionMinor);
    DebugOverlay_PrintPlain(width - 80, 80, 0xFFFFFFFFu, "CLOSE");
    if ((g_OverlayFlags & DEBUG_OVERLAY_SWITCHES) != 0)
    {
        DebugOverlay_PrintPlain(10, 10, 0xFFFFFFFFu, "FPS : %s", (g_OverlayFlags & DEBUG_OVERLAY_BARS) != 0 ? "ON" : "OFF");
        DebugOverlay_PrintPlain(10, 30, 0xFFFFFFFFu, "AUDIO : %s",
                                (g_OverlayFlags & DEBUG_OVERLAY_AUDIO) != 0 ? "ON" : "OFF");
    }
}
} // namespace

void DebugOverlay_Init()
{
    FrameTimers_Close();
    if (s_pFont == nullptr) s_pFont = DeviceTexture_CreateBuiltin(BUILTIN_IMAGE_GLYPHS);
    s_LineHeight = float(g_BuiltinGlyphs[0][3]) + 2.0f;
    // Each game of the restart loop starts its graphics here: its figures are its own.
    DebugOverlay_ResetStatistics();
}

void DebugOverlay_Shutdown()
{
    DeviceTexture_Free(s_pFont);
    s_pFont = nullptr;
    FrameTimers_Close();
}

void DebugOverlay_BeginFrame()
{
    // The rate line shows this frame's texture changes and draw calls. A bar pushed before the scene began
    // opened the frame without these; the scene's start always comes before the rate line is drawn.
    DeviceTexture_ResetChangeCount();
    Batch_ResetDrawCalls();
    FrameTimers_Begin();
}

void DebugOverlay_HandleClick(int32_t x, int32_t y, int32_t width, int32_t height)
{
    int32_t& flags = g_OverlayFlags;
    if ((flags & DEBUG_OVERLAY_MENU) == 0)
    {
        if (Feed(kMenuSequence, int32_t(std::size(kMenuSequence)), &s_MenuProgress, x, y, width, height))
            flags |= DEBUG_OVERLAY_MENU;
        return;
    }
    // "CLOSE" hides the band and the switches; the click then counts towards the switch sequence as well.
    if (x > int64_t(width) - 80 && x < int64_t(width) - 16 && y >= 81 && y <= 95)
        flags &= ~(DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_SWITCHES);
    if ((flags & DEBUG_OVERLAY_SWITCHES) == 0)
    {
        if (Feed(kSwitchSequence, int32_t(std::size(kSwitchSequence)), &s_SwitchProgress, x, y, width, height))
            flags |= DEBUG_OVERLAY_SWITCHES;
        return;
    }
    if (x >= 11 && x <= 73 && y >= 11 && y <= 25)
        flags ^= DEBUG_OVERLAY_BARS;
    else if (x > 10 && x < 74 && y > 30 && y < 46)
        flags ^= DEBUG_OVERLAY_AUDIO;
}

void DebugOverlay_EndFrame()
{
    if (!FrameTimers_IsOpen()) DebugOverlay_BeginFrame();
    // Every bar still open ends with the frame.
    FrameTimers_EndOpenBars();
    int32_t count = 0;
    const DebugTimingBar& whole = FrameTimers_Bars(&count)[0];
    const int64_t total = int64_t(whole.end - whole.start) + g_PresentDuration;
    const int32_t rate = DebugOverlay_RecordFrame(total);
    FrameTimers_CountFrame();

    const bool clickTaken = s_ClickTaken && s_ClickUpdate == IO_UpdateCount();
    if (IO_ButtonReleased(1, 0) && !clickTaken && g_ClientWidth > 0 && g_ClientHeight > 0)
    {
        s_ClickUpdate = IO_UpdateCount();
        s_ClickTaken = true;
        int32_t w, h;
        ClickSpace(&w, &h);
        DebugOverlay_HandleClick(int32_t(int64_t(IO_RawMouseX[0]) * w / g_ClientWidth),
                                 int32_t(int64_t(IO_RawMouseY[0]) * h / g_ClientHeight), w, h);
    }
    const int32_t flags = g_OverlayFlags;
    if ((flags & (DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_BARS | DEBUG_OVERLAY_AUDIO | DEBUG_OVERLAY_AUDIO_SYNC)) == 0 ||
        g_pD3DDevice == nullptr)
    {
        FrameTimers_Close();
        return;
    }

    const int32_t w = g_BackBufferWidth > 0 ? g_BackBufferWidth : g_ClientWidth;
    const int32_t h = g_BackBufferHeight > 0 ? g_BackBufferHeight : g_ClientHeight;
    // The overlay's own states, each given back as the game left it. The blend, the colour writes and the alpha
    // test last from frame to frame: a subtractive blend, colour writes switched off or an alpha test above the
    // band's alpha would hide the overlay.
    const std::pair<int32_t, uint32_t> states[] = {{GRS_CULLMODE, 0},
                                                   {GRS_ZENABLE, 0},
                                                   {GRS_LIGHTING, 0},
                                                   {GRS_FOGENABLE, 0},
                                                   {GRS_ALPHABLENDENABLE, 1},
                                                   {GRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                   {GRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                                   {GRS_COLORWRITEENABLE, 15},
                                                   {GRS_ALPHATESTENABLE, 0}};
    uint32_t saved[std::size(states)];
    for (size_t i = 0; i < std::size(states); ++i)
        saved[i] = RenderStateCache::GetRenderState(states[i].first);
    // The overlay covers the screen whatever port is recorded: a surface the game left as the target is given
    // back before the overlay with its own port still recorded, and the projection's half pixel follows the port.
    const int32_t port[4] = {g_ViewportX, g_ViewportY, g_ViewportWidth, g_ViewportHeight};
    Graphics_SetViewport(0, 0, w, h);
    D3DMATRIX view, projection, world;
    GetTransformMatrix(MATRIX_VIEW, &view);
    // As given, without the half-pixel correction that setting it back adds again.
    GetGivenTransformMatrix(MATRIX_PROJECTION, &projection);
    GetTransformMatrix(MATRIX_WORLD, &world);
    D3DMATRIX overlayView, overlayProjection, identity;
    Matrix_Identity(&overlayView);
    overlayView._41 = -float(w / 2) - 1.0f / float(w);
    overlayView._42 = -float(h / 2) + 1.0f / float(h);
    overlayView._43 = 16000.0f;
    Matrix_BuildOrtho(&overlayProjection, float(w), -float(h), 1.0f, 32000.0f);
    Matrix_Identity(&identity);
    SetTransformMatrix(MATRIX_VIEW, &overlayView);
    SetTransformMatrix(MATRIX_PROJECTION, &overlayProjection);
    SetTransformMatrix(MATRIX_WORLD, &identity);
    for (const auto& [state, value] : states)
        RenderStateCache::SetRenderState(state, value);

    if ((flags & DEBUG_OVERLAY_BARS) != 0)
    {
        // A game held by the debugger runs no frames: its bars would only show the hold.
        if (!g_DebuggerHold) DrawBars(w);
        DebugOverlay_Print(0, 0, 0xFF000000u, 0xFFFFFFFFu, "%dfps\t\t(%d)(%d)", rate, DeviceTexture_GetChangeCount(),
                           Batch_GetDrawCalls());
    }
    if ((flags & DEBUG_OVERLAY_MENU) != 0) DrawMenu(w);
    if ((flags & DEBUG_OVERLAY_AUDIO) != 0) Audio_DebugDraw();
    if ((flags & DEBUG_OVERLAY_AUDIO_SYNC) != 0) Audio_SyncDebug();

    FlushVertexBatch();
    for (size_t i = 0; i < std::size(states); ++i)
        RenderStateCache::SetRenderState(states[i].first, saved[i]);
    Graphics_SetViewport(port[0], port[1], port[2], port[3]);
    SetTransformMatrix(MATRIX_VIEW, &view);
    SetTransformMatrix(MATRIX_PROJECTION, &projection);
    SetTransformMatrix(MATRIX_WORLD, &world);
    FrameTimers_Close();
}

void DebugOverlay_ReportFPS()
{
    // Before the first frame that counts, the figures are only their starting marks: a game closed that early
    // has no frame rate to report.
    const FrameRateFigures figures = FrameTimers_Figures();
    if (figures.framesEnded <= 101) return;
    static const char kLine[] = "---------------------------------------------------------------\n";
    RunnerConsole.Output("%s", kLine);
    RunnerConsole.Output("minFPS, maxFPS, avgFPS\n");
    RunnerConsole.Output("%d, %d, %d\n", figures.minimum, figures.maximum, figures.average);
    RunnerConsole.Output("%s", kLine);
}

void DebugOverlay_ResetStatistics()
{
    FrameTimers_ResetFigures();
    s_MenuProgress = s_SwitchProgress = 0;
    s_ClickTaken = false;
}

float DebugOverlay_GetLineHeight()
{
    return s_LineHeight;
}

float DebugOverlay_BarX(uint64_t time, uint64_t frameStart, int32_t width)
{
    return float(int64_t(time - frameStart)) / kScale * float(width);
}

int32_t DebugOverlay_Print(int32_t x, int32_t y, uint32_t shadow, uint32_t colour, const char* format, ...)
{
    char buffer[kPrintBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    for (const auto& [dx, dy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}})
        DrawText(float(x + dx), float(y + dy), 1.0f, 1.0f, shadow, buffer, int32_t(sizeof buffer));
    return int32_t(DrawText(float(x), float(y), 1.0f, 1.0f, colour, buffer, int32_t(sizeof buffer))) + 2;
}

void DebugOverlay_PrintPlain(int32_t x, int32_t y, uint32_t colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    DrawFormatted(x, y, colour, format, args);
    va_end(args);
}

void DebugOverlay_PrintCentred(int32_t y, int32_t span, uint32_t colour, const char* format, ...)
{
    char buffer[kPrintBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    const int32_t width = DebugOverlay_TextWidth(buffer, int32_t(sizeof buffer));
    DrawText(float((span + 1 - width) / 2), float(y), 1.0f, 1.0f, colour, buffer, int32_t(sizeof buffer));
}

int32_t DebugOverlay_TextWidth(const char* text, int32_t length)
{
    int32_t width = 0;
    for (int32_t i = 0; i < length && text[i] != 0; ++i)
        width += GlyphWidth(static_cast<uint8_t>(text[i]));
    return width;
}

void DebugOverlay_FillRect(float x, float y, float width, float height, uint32_t colour)
{
    if (g_pD3DDevice == nullptr) return;
    auto* v = static_cast<VertexPosColour*>(AllocBatchVertices(PRIM_TRIANGLESTRIP, nullptr, BATCH_FORMAT_POS_COLOUR, 4));
    if (v == nullptr) return;
    v[0] = {x, y + height, 0.0f, colour};
    v[1] = {x, y, 0.0f, colour};
    v[2] = {x + width, y + height, 0.0f, colour};
    v[3] = {x + width, y, 0.0f, colour};
}

void DebugOverlay_RegisterDisplayServices()
{
    FrameService_Register(DISPLAY_SERVICE_START, DebugOverlay_Init);
    FrameService_Register(DISPLAY_SERVICE_BEGIN_SCENE, DebugOverlay_BeginFrame);
    FrameService_Register(DISPLAY_SERVICE_END_SCENE, DebugOverlay_EndFrame);
    FrameService_Register(DISPLAY_SERVICE_SHUTDOWN, DebugOverlay_Shutdown);
    FrameService_Register(DISPLAY_SERVICE_REPORT_FPS, DebugOverlay_ReportFPS);
}
