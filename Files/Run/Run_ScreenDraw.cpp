// The per-frame screen draw of the room being run: the application surface, each view with its Draw passes
// and the depth merge of instances, tiles and particles, Post-Draw, the aspect-kept copy to the window, the GUI
// layer and the cursor sprite.
#include "Files/Run/Run_ScreenDraw.h"

#include "Files/Background/Background_Main.h"
#include "Files/Base/Checked.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/FrameStats.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Particle/ParticleDepth.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMaxInstanceDepth = 11000.0f;

// The cursor sprite animates by one frame per drawn frame; the count starts again at 0 after its last value.
int32_t s_CursorImage = 0;
// The rectangle being drawn, against which tiles are culled.
ViewRectangle s_CullRect{};

int32_t WindowWidth()
{
    return g_BackBufferWidth;
}
int32_t WindowHeight()
{
    return g_BackBufferHeight;
}

void SetWindowView()
{
    Graphics_SetViewport(0, 0, WindowWidth(), WindowHeight());
    Graphics_SetViewProjection(0, 0, float(WindowWidth()), float(WindowHeight()), 0);
}

void ClearToWindowColour()
{
    Graphics_Clear(g_WindowColour | 0xFF000000u, 1.0f, 0, CLEAR_TARGET);
}

bool Drawable(const CInstance* instance)
{
    return !instance->m_Marked && !instance->m_Deactivated && instance->m_Visible;
}

// The image index rounded down; 0 for one that is not a number or beyond the 32-bit range.
int32_t ImageFrame(const CInstance* instance)
{
    const double frame = std::floor(double(instance->m_ImageIndex));
    return Real_FitsInt32(frame) ? int32_t(frame) : 0;
}

void DrawInstance(CInstance* instance)
{
    if (instance->m_pObject != nullptr && instance->m_pObject->HasEvent(EVENT_DRAW, EVENT_DRAW_NORMAL))
    {
        PerformInstanceEvent(instance, instance, EVENT_DRAW, EVENT_DRAW_NORMAL);
        return;
    }
    CSprite* sprite = Sprite_Data(instance->m_SpriteIndex);
    if (sprite == nullptr) return;
    g_CurrentDrawInstance = instance;
    if (instance->m_ImageXScale == 1.0f && instance->m_ImageYScale == 1.0f && instance->m_ImageAngle == 0.0f &&
        (instance->m_ImageBlend & 0xFFFFFF) == 0xFFFFFF && instance->m_ImageAlpha == 1.0f)
        sprite->DrawSimple(ImageFrame(instance), instance->m_X, instance->m_Y);
    else
        sprite->Draw(ImageFrame(instance), instance->m_X, instance->m_Y, instance->m_ImageXScale,
                     instance->m_ImageYScale, instance->m_ImageAngle, instance->m_ImageBlend, instance->m_ImageAlpha);
    g_CurrentDrawInstance = nullptr;
}

void DrawTile(const RTile& tile)
{
    CBackground* background = Background_Data(tile.background);
    if (background == nullptr) return;
    float x1 = tile.x, x2 = tile.x + tile.width * tile.xscale;
    float y1 = tile.y, y2 = tile.y + tile.height * tile.yscale;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 < float(s_CullRect.left) || x1 > float(s_CullRect.right) || y2 < float(s_CullRect.top) ||
        y1 > float(s_CullRect.bottom))
        return;
    background->DrawPart(float(tile.left), float(tile.top), float(tile.width), float(tile.height), tile.x, tile.y,
                         tile.xscale, tile.yscale, uint32_t(tile.blend), tile.alpha);
}

// The visible layers of one kind, tiled over the rectangle being drawn (a view may reach past the room).
void DrawLayers(const ViewRectangle& rect, bool foregrounds)
{
    for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i)
    {
        const RoomBackground* layer = Run_Room->m_pBackgrounds[i];
        if (layer == nullptr || !layer->visible || (layer->foreground != 0) != foregrounds) continue;
        CBackground* background = Background_Data(layer->index);
        if (background == nullptr) continue;
        background->DrawTiled(layer->x, layer->y, layer->scaleX, layer->scaleY, layer->tileH != 0, layer->tileV != 0,
                              float(rect.left), float(rect.top), float(rect.right), float(rect.bottom),
                              uint32_t(layer->blend), layer->alpha);
    }
}

// Instances (greatest depth first), tiles (sorted the same way) and particle depths, merged.
void DrawInstancesTilesParticles()
{
    // Sorted for each pass: a Draw event of an earlier view may have added tiles or changed their depths.
    Run_Room->SortTiles();
    CInstance* instance = Run_Room->m_Active.m_pLast;
    int32_t tile = 0;
    // Draw events may add or delete tiles: the count is read afresh each time, and deletions of tiles already
    // drawn move the index back with the tiles after them.
    const auto tiles = []() { return Run_Room->m_TileCount; };
    struct TileWalk
    {
        CRoom* room;
        int32_t* outer;
        ~TileWalk() { room->m_pTileWalk = outer; }
    } walk{Run_Room, Run_Room->m_pTileWalk};
    Run_Room->m_pTileWalk = &tile;
    float particleDepth = ParticleSystem_MaxDepth();
    auto nextInstance = [&]()
    {
        while (instance != nullptr && !Drawable(instance))
            instance = instance->m_pPrev;
    };
    // Tiles are drawn deepest first. A tile a Draw event of this pass added or moved behind the last tile or
    // instance drawn lies under what is drawn already: it waits for the next pass rather than covering it.
    float lastTileDepth = INFINITY;
    auto nextTile = [&]()
    {
        while (tile < tiles() && (!Run_Room->m_pTiles[tile].visible || Run_Room->m_pTiles[tile].depth > lastTileDepth))
            ++tile;
    };
    for (;;)
    {
        nextInstance();
        nextTile();
        const bool haveParticles = particleDepth > -1e8f;
        if (instance == nullptr && tile >= tiles() && !haveParticles) break;
        const float instanceDepth = instance != nullptr ? instance->m_Depth : -INFINITY;
        const float tileDepth = tile < tiles() ? Run_Room->m_pTiles[tile].depth : -INFINITY;
        if (haveParticles && particleDepth > instanceDepth && particleDepth >= tileDepth)
        {
            Graphics_SetDepth(std::min(particleDepth, kMaxInstanceDepth));
            FrameStats_Pass(FRAME_PASS_PARTICLES);
            ParticleSystem_DrawAtDepth(particleDepth);
            FrameStats_Pass(FRAME_PASS_INSTANCES);
            particleDepth = ParticleSystem_NextDepthBelow(particleDepth);
        }
        // A depth that is no number compares with nothing: such an instance goes once no tile is left.
        else if (instance != nullptr && (tile >= tiles() || instanceDepth >= tileDepth))
        {
            CInstance* current = instance;
            instance = instance->m_pPrev;
            Graphics_SetDepth(std::min(instanceDepth, kMaxInstanceDepth));
            DrawInstance(current);
            if (!std::isnan(instanceDepth)) lastTileDepth = std::min(lastTileDepth, instanceDepth);
            // A tile the event added or gave a new depth takes its place among the tiles still to come, so that
            // none of them is passed over for lying behind it.
            if (Run_Room->m_TilesReordered) Run_Room->SortTiles(tile);
        }
        else
        {
            Graphics_SetDepth(std::min(tileDepth, kMaxInstanceDepth));
            if (!std::isnan(tileDepth)) lastTileDepth = tileDepth;
            DrawTile(Run_Room->m_pTiles[tile++]);
        }
    }
}

} // namespace

bool Draw_RunEvent(const ViewRectangle& rect, int32_t type, int32_t number)
{
    return Draw_RunEventClearing(rect, type, number, false);
}

bool Draw_RunEventClearing(const ViewRectangle& rect, int32_t type, int32_t number, bool clear)
{
    s_CullRect = rect;
    Graphics_MarkTransformDirty();
    if (Run_Room == nullptr) return false;
    bool cleared = false;
    const uint64_t stamp = Event_TakeStageStamp();
    for (CInstance* instance = Run_Room->m_Active.m_pLast; instance != nullptr;)
    {
        CInstance* previous = instance->m_pPrev;
        if (Drawable(instance) && instance->m_CreationStamp <= stamp && instance->m_pObject != nullptr &&
            instance->m_pObject->HasEvent(type, number))
        {
            if (clear && !cleared)
            {
                ClearToWindowColour();
                cleared = true;
            }
            PerformInstanceEvent(instance, instance, type, number);
        }
        instance = previous;
    }
    return cleared;
}

void Draw_View(const ViewRectangle& rect)
{
    const ProfilerScope marker(PROFILER_KIND_STAGE, 13);
    s_CullRect = rect;
    Graphics_MarkTransformDirty();
    uint32_t flags = 0;
    if (g_3DMode) flags |= CLEAR_DEPTH;
    if (Run_Room->m_ShowColour) flags |= CLEAR_TARGET;
    FrameStats_Pass(FRAME_PASS_CLEAR);
    if (flags != 0)
        Graphics_Clear(uint32_t(Run_Room->m_Colour) | 0xFF000000u, 1.0f, 0, flags | CLEAR_DEPTH | CLEAR_STENCIL);
    FrameStats_Pass(FRAME_PASS_DRAW_EVENTS);
    Draw_RunEvent(rect, EVENT_DRAW, EVENT_DRAW_BEGIN);
    Graphics_SetDepth(12000.0f);
    FrameStats_Pass(FRAME_PASS_BACKGROUNDS);
    DrawLayers(rect, false);
    FrameStats_Pass(FRAME_PASS_INSTANCES);
    DrawInstancesTilesParticles();
    Graphics_SetDepth(-12000.0f);
    FrameStats_Pass(FRAME_PASS_FOREGROUNDS);
    DrawLayers(rect, true);
    Graphics_SetDepth(-13000.0f);
    FrameStats_Pass(FRAME_PASS_DRAW_EVENTS);
    Draw_RunEvent(rect, EVENT_DRAW, EVENT_DRAW_END);
    FrameStats_Pass(FRAME_PASS_OTHER);
}

namespace
{
// The view-mouse table takes the room's visible views as they stand, and the ports' scale the box their ports
// cover on the application surface; with views off the table holds none of the room's.
void RecordMouseViews()
{
    if (!Run_Room->m_EnableViews)
    {
        for (int32_t j = 0; j < ROOM_VIEW_COUNT; ++j)
            g_ViewMouse[j].inUse = 0;
        return;
    }
    // Ports come from game code: their far edges and the box's sides are summed in 64 bits.
    int64_t left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (int32_t j = 0; j < ROOM_VIEW_COUNT; ++j)
    {
        g_ViewMouse[j].inUse = 0;
        const RoomView* view = Run_Room->m_pViews[j];
        if (view == nullptr || !view->enabled) continue;
        g_ViewMouse[j] = {1,
                          view->viewX,
                          view->viewY,
                          view->viewW,
                          view->viewH,
                          float(view->portX),
                          float(view->portY),
                          float(view->portW),
                          float(view->portH),
                          view->angle,
                          view->surfaceId};
        left = std::min<int64_t>(left, view->portX);
        top = std::min<int64_t>(top, view->portY);
        right = std::max(right, int64_t(view->portX) + view->portW);
        bottom = std::max(bottom, int64_t(view->portY) + view->portH);
    }
    // Ports that cover nothing would divide by zero: the scale stays 1. The picture's size is the one the mouse
    // is mapped from: before the application surface is first made (a room's start) it is the window's.
    const float appW = float(Window_ApplicationWidth()), appH = float(Window_ApplicationHeight());
    g_PortScaleX = right > left ? Scale_OrOne(appW / float(right - left)) : 1.0f;
    g_PortScaleY = bottom > top ? Scale_OrOne(appH / float(bottom - top)) : 1.0f;
}
} // namespace

void View_UpdateFollow()
{
    if (Run_Room == nullptr) return;
    if (!Run_Room->m_EnableViews)
    {
        RecordMouseViews();
        return;
    }
    for (int32_t j = 0; j < ROOM_VIEW_COUNT; ++j)
    {
        RoomView* view = Run_Room->m_pViews[j];
        if (view == nullptr || !view->enabled || view->follow < 0) continue;
        CInstance* target = nullptr;
        if (view->follow > OBJECT_INDEX_MAX)
        {
            target = FindInstance(view->follow);
            if (target != nullptr && (target->m_Marked || target->m_Deactivated)) continue;
        }
        else if (CObject* object = FindObject(view->follow))
            for (CObjectInstanceNode* node = object->m_Instances.m_pFirst; node != nullptr; node = node->m_pNext)
                if (!node->m_pInstance->m_Marked && !node->m_pInstance->m_Deactivated)
                {
                    target = node->m_pInstance;
                    break;
                }
        if (target == nullptr) continue;
        if (target->m_BBoxDirty) target->ComputeBoundingBox();
        const float ix = std::floor(target->m_X), iy = std::floor(target->m_Y);
        auto follow = [](float position, float instance, float border, float size, float roomSize, int32_t speed)
        {
            // A place that is no number moves nothing: the view would take it and keep it, drawing nothing.
            if (std::isnan(instance)) return position;
            float next = position;
            if (2 * border >= size) next = instance - size / 2;
            else if (instance - border < position) next = instance - border;
            else if (instance + border > position + size) next = instance + border - size;
            if (next < 0) next = 0;
            if (next > roomSize - size) next = roomSize - size;
            if (speed >= 0)
                next = std::clamp(next, position - float(speed), position + float(speed));
            return next;
        };
        view->viewX = follow(view->viewX, ix, float(view->borderH), view->viewW, float(Run_Room->m_Width),
                             view->speedH);
        view->viewY = follow(view->viewY, iy, float(view->borderV), view->viewH, float(Run_Room->m_Height),
                             view->speedV);
    }
    RecordMouseViews();
}

void View_ComputeWindowSize()
{
    if (Run_Room == nullptr) return;
    int32_t width = 0, height = 0;
    if (Run_Room->m_EnableViews)
    {
        // Ports come from game code and saved games: their far edges are summed in 64 bits.
        int64_t right = 8, bottom = 8;
        for (const RoomView* view : Run_Room->m_pViews)
            if (view != nullptr && view->enabled)
            {
                right = std::max(right, int64_t(view->portX) + view->portW);
                bottom = std::max(bottom, int64_t(view->portY) + view->portH);
            }
        width = int32_t(std::min<int64_t>(right, INT32_MAX));
        height = int32_t(std::min<int64_t>(bottom, INT32_MAX));
    }
    else
    {
        width = Run_Room->m_Width;
        height = Run_Room->m_Height;
    }
    Graphics_SetWindowSize(width, height);
    // The room's events before its first draw (its Create and Room Start events, its first Step) read the pointer
    // through its own views, not through the views of the room before it.
    RecordMouseViews();
}

void Draw_Screen()
{
    const ProfilerScope marker(PROFILER_KIND_STAGE, 12);
    if (Run_Room == nullptr) return;
    struct InProgress
    {
        InProgress() { Draw_SetScreenInProgress(true); }
        ~InProgress() { Draw_SetScreenInProgress(false); }
    } inProgress;
    FrameStats_Pass(FRAME_PASS_PRE_DRAW);
    // The application surface follows its setting.
    if (g_AppSurfaceEnabled)
    {
        if (!AppSurface_InUse() && g_AppSurfaceDefaultWidth > 0)
        {
            g_ApplicationSurfaceWidth = g_AppSurfaceDefaultWidth;
            g_ApplicationSurfaceHeight = g_AppSurfaceDefaultHeight;
        }
        if (!Surface_Exists(g_ApplicationSurface))
        {
            // Until the game sizes it, the application surface is as large as the window.
            const int32_t w = g_ApplicationSurfaceWidth > 0 ? g_ApplicationSurfaceWidth : WindowWidth();
            const int32_t h = g_ApplicationSurfaceHeight > 0 ? g_ApplicationSurfaceHeight : WindowHeight();
            const int32_t id = Surface_Create(w, h, -1);
            g_ApplicationSurface = id >= 0 ? id : SURFACE_NONE;
            if (id >= 0)
            {
                g_ApplicationSurfaceWidth = w;
                g_ApplicationSurfaceHeight = h;
                Window_SetBaseSize(w, h);
            }
        }
        int32_t resizeWidth = 0, resizeHeight = 0;
        if (AppSurface_TakeResize(&resizeWidth, &resizeHeight) && Surface_Exists(g_ApplicationSurface))
            Surface_Resize(g_ApplicationSurface, resizeWidth, resizeHeight);
    }
    else
    {
        g_ApplicationSurfaceWidth = WindowWidth();
        g_ApplicationSurfaceHeight = WindowHeight();
        if (Surface_Exists(g_ApplicationSurface)) Surface_Free(g_ApplicationSurface, true);
        g_ApplicationSurface = SURFACE_NONE;
    }
    AppSurface_SetInUse(g_AppSurfaceEnabled);
    const bool useSurface = g_AppSurfaceEnabled && Surface_Exists(g_ApplicationSurface);

    // The port scale stays the one the views were last drawn with: the mouse is mapped through it, and the
    // Pre-Draw and Post-Draw events read the pointer in the room where the Step and the Draw events do.
    SetWindowView();
    const ViewRectangle windowRect{0, 0, WindowWidth(), WindowHeight()};
    const bool clearAsked = Run_Room->m_ClearDisplay && useSurface;
    const bool cleared = Draw_RunEventClearing(windowRect, EVENT_DRAW, EVENT_DRAW_PRE, clearAsked);
    const bool clearOwed = clearAsked && !cleared;
    FrameStats_Pass(FRAME_PASS_OTHER);
    const int32_t appDepth = Surface_StackDepth();
    if (useSurface) Surface_SetTarget(0, g_ApplicationSurface);

    View_UpdateFollow();
    if (Run_Room->m_EnableViews)
    {
        FrameStats_Pass(FRAME_PASS_CLEAR);
        if (Run_Room->m_ClearViewBackground) Draw_Clear(g_WindowColour);
        FrameStats_Pass(FRAME_PASS_OTHER);
        for (int32_t j = 0; j < ROOM_VIEW_COUNT; ++j)
        {
            const RoomView* view = Run_Room->m_pViews[j];
            if (view == nullptr || !view->enabled) continue;
            g_ViewCurrent = j;
            const SurfaceEntry* target = Surface_Find(view->surfaceId);
            bool onSurface = false;
            // The view's target is reset only while its record is still on the stack: the game may free the
            // view's surface while drawing into it, which resets the target there and then.
            const int32_t viewDepth = Surface_StackDepth();
            if (target != nullptr)
            {
                FlushVertexBatch();
                onSurface = Surface_SetTarget(0, view->surfaceId);
                if (onSurface) Graphics_SetViewport(0, 0, target->width, target->height);
            }
            if (!onSurface)
            {
                const int32_t portW = Real_ClampInt32(float(view->portW) * g_PortScaleX);
                const int32_t portH = Real_ClampInt32(float(view->portH) * g_PortScaleY);
                // A port that covers no pixel shows nothing: no device viewport can be that small, and drawing
                // on through the one left set would clear and cover the view drawn before.
                if (portW <= 0 || portH <= 0) continue;
                Graphics_SetViewport(Real_ClampInt32(float(view->portX) * g_PortScaleX),
                                     Real_ClampInt32(float(view->portY) * g_PortScaleY), portW, portH);
            }
            Graphics_SetViewProjection(view->viewX, view->viewY, view->viewW, view->viewH, view->angle);
            ViewRectangle rect;
            Graphics_GetViewBounds(&rect.left, &rect.top, &rect.right, &rect.bottom);
            Draw_View(rect);
            if (onSurface && Surface_StackDepth() > viewDepth) Surface_ResetTarget();
        }
        FlushVertexBatch();
    }
    else
    {
        g_ViewCurrent = 0;
        FlushVertexBatch();
        int32_t appW = WindowWidth(), appH = WindowHeight();
        if (useSurface) AppSurface_DrawSize(&appW, &appH);
        Graphics_SetViewport(0, 0, appW, appH);
        Graphics_SetViewProjection(0, 0, float(Run_Room->m_Width), float(Run_Room->m_Height), 0);
        ViewRectangle rect;
        Graphics_GetViewBounds(&rect.left, &rect.top, &rect.right, &rect.bottom);
        Draw_View(rect);
    }
    if (useSurface && Surface_StackDepth() > appDepth) Surface_ResetTarget();

    const bool was3D = g_3DMode;
    g_3DMode = false;
    SetWindowView();
    FrameStats_Pass(FRAME_PASS_CLEAR);
    if (clearOwed) ClearToWindowColour();
    FrameStats_Pass(FRAME_PASS_POST_DRAW);
    Draw_RunEvent(windowRect, EVENT_DRAW, EVENT_DRAW_POST);
    FrameStats_Pass(FRAME_PASS_OTHER);

    if (Surface_StackDepth() != 0)
    {
        Error_ShowAction("Unbalanced surface stack. You MUST use surface_reset_target() for each set.", false);
        g_3DMode = was3D;
        g_ViewCurrent = 0;
        return;
    }
    FrameStats_Pass(FRAME_PASS_APP_SURFACE);
    if (g_AppSurfaceDrawEnabled && useSurface)
        AppSurface_Draw(g_ApplicationSurface, 0, 0, WindowWidth(), WindowHeight(), g_KeepAspect, g_Interpolate, true);
    FrameStats_Pass(FRAME_PASS_GUI);

    // Switching 3D mode off and on again sets the perspective and hidden flags with it: the game's come back after.
    const bool perspective = g_Perspective, hidden = g_Hidden;
    g_3DMode = was3D;
    Graphics_Set3DMode(false);
    Graphics_SetDepth(0);
    GUI_SetDrawing(true);
    GUI_BeginDraw();
    // Each GUI pass is culled against the GUI's rectangle as the one before may have left it.
    for (const int32_t pass : {EVENT_DRAW_GUI_BEGIN, EVENT_DRAW_GUI, EVENT_DRAW_GUI_END})
        Draw_RunEvent(GUI_CullRectangle(), EVENT_DRAW, pass);
    GUI_SetDrawing(false);

    FrameStats_Pass(FRAME_PASS_OTHER);
    // The cursor goes on the screen: a surface a GUI event left set as the target keeps what the game drew on it,
    // and that frame shows no cursor.
    CSprite* cursor = Surface_StackDepth() == 0 ? Sprite_Data(g_CursorSprite) : nullptr;
    if (cursor != nullptr)
    {
        FrameStats_Pass(FRAME_PASS_CURSOR);
        D3DMATRIX view;
        Matrix_Identity(&view);
        view._41 = -float(WindowWidth()) / 2;
        view._42 = -float(WindowHeight()) / 2;
        view._43 = 16000.0f;
        SetTransformMatrix(MATRIX_VIEW, &view);
        int32_t mx = 0, my = 0;
        IO_GetMousePosition(&mx, &my);
        const bool culling = g_SpriteCullingOff;
        g_SpriteCullingOff = true;
        cursor->Draw(s_CursorImage, float(mx), float(my), 1, 1, 0, 0xFFFFFF, 1);
        s_CursorImage = s_CursorImage == INT32_MAX ? 0 : s_CursorImage + 1;
        g_SpriteCullingOff = culling;
        FrameStats_Pass(FRAME_PASS_OTHER);
    }
    Graphics_Set3DMode(was3D);
    g_Perspective = perspective;
    Graphics_SetHidden(hidden);
    g_ViewCurrent = 0;
}
