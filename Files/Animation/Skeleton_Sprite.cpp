// Skeleton sprites: loading the skeleton data of a sprite from its SPRT block or from files, and drawing a
// posed skeleton's attachments through the vertex batcher.
#include "Files/Animation/Skeleton.h"

#include "Files/Base/RunConfig.h"
#include "Files/Graphics/AssetFile.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/SkeletonScramble.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Host/Skeleton/Skeleton.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{
SkeletonTextureSource g_TextureSource{};
std::string g_LastError;

// Page images: from the block being loaded when there is one, else the file the page names. Only the size
// is read here; the texture is made when the page is first drawn, so that loading a game with many large
// skeletons does not decode every page at start-up.
void Skeleton_LoadPageTexture(SkAtlasPage* page, const char* path)
{
    int32_t width = 0, height = 0;
    if (g_TextureSource.data != nullptr)
    {
        page->image.assign(g_TextureSource.data, g_TextureSource.data + g_TextureSource.length);
        if (g_TextureSource.width > 0 && g_TextureSource.height > 0)
        {
            width = g_TextureSource.width;
            height = g_TextureSource.height;
        }
    }
    else
    {
        int32_t size = 0;
        uint8_t* file = AssetFile_Read(path, &size);
        if (file != nullptr) page->image.assign(file, file + size);
        MemoryManager::Free(file);
    }
    if (width == 0 && !page->image.empty())
        PNG_GetSize(page->image.data(), int32_t(page->image.size()), &width, &height, false);
    if (width > 0 && height > 0)
    {
        page->width = width;
        page->height = height;
    }
    else
        page->image.clear();
}

// The page's texture slot, made from its image on first use; -1 when the image does not decode.
int32_t PageTextureSlot(SkAtlasPage* page)
{
    if (page->rendererObject >= 0 || page->image.empty()) return int32_t(page->rendererObject);
    int32_t width = 0, height = 0;
    if (uint32_t* pixels = PNG_Decode(page->image.data(), int32_t(page->image.size()), &width, &height, false))
    {
        // The texture takes the size the image really has, whatever size the block recorded.
        if (width > 0 && height > 0)
        {
            page->rendererObject = Texture_CreateFromPixels(width, height, pixels, width * height * 4);
            page->rendererSerial = Texture_GetSerial(int32_t(page->rendererObject));
        }
        PNG_Release();
        // The device may pad the texture beyond the image: the regions' coordinates, 0 to 1 over the
        // page, then cover only the image's part of it.
        if (page->rendererObject >= 0)
        {
            page->uScale = Texture_GetUsedWidth(int32_t(page->rendererObject));
            page->vScale = Texture_GetUsedHeight(int32_t(page->rendererObject));
        }
    }
    page->image.clear();
    page->image.shrink_to_fit();
    return int32_t(page->rendererObject);
}

// Page texture slots stay allocated with the texture table.
void Skeleton_DisposePageTexture(SkAtlasPage*) {}

void InstallCallbacks()
{
    SkAtlas_SetPageCallbacks(Skeleton_LoadPageTexture, Skeleton_DisposePageTexture);
}

// The low byte of the truncated value; one that is no number or beyond 64 bits (an instance's image_alpha of
// 0 / 0 or infinity) has no low byte and gives 0.
uint32_t Byte(double v)
{
    if (!(std::fabs(v) < 9.2e18)) return 0;
    return uint32_t(int64_t(v)) & 0xFFu;
}

uint32_t VertexColour(const SkSlot* slot, const SkSkeleton* skeleton, uint32_t colour, float alpha)
{
    const double r = double(colour & 0xFF) / 255.0, g = double((colour >> 8) & 0xFF) / 255.0,
                 b = double((colour >> 16) & 0xFF) / 255.0;
    const uint32_t A = Byte(double(slot->a) * skeleton->a * alpha * 255.0);
    const uint32_t R = Byte(double(slot->r) * skeleton->r * r * 255.0);
    const uint32_t G = Byte(double(slot->g) * skeleton->g * g * 255.0);
    const uint32_t B = Byte(double(slot->b) * skeleton->b * b * 255.0);
    return (A << 24) | (R << 16) | (G << 8) | B;
}

// The texture of a region's page, and the factors that take the region's coordinates into it.
struct PageTexture
{
    explicit PageTexture(const SkAtlasRegion* region)
    {
        // The reader refuses an attachment whose region is not in the sprite's atlas, and an atlas region
        // always lies on a page; attachments made at run time carry their own.
        ZV_ASSERT(region != nullptr && region->page != nullptr, "a drawn attachment has a region on a page");
        const int32_t slot = PageTextureSlot(region->page);
        // A page made at run time on a sprite's texture loses it when the sprite is deleted or replaced, and
        // a later texture may take the slot. A page without a picture (its image did not decode, the device
        // refused it) has nothing to show either: its attachments would be untextured shapes.
        const bool gone = slot >= 0 && Texture_GetSerial(slot) != region->page->rendererSerial;
        const TextureSlot* drawable = gone ? nullptr : Texture_GetDrawableSlot(slot);
        texture = drawable != nullptr ? drawable->texture : nullptr;
        uScale = region->page->uScale;
        vScale = region->page->vScale;
    }
    // None when there is nothing to draw.
    DeviceTexture* texture = nullptr;
    float uScale = 1, vScale = 1;
};

void DrawRegion(const SkSkeleton* skeleton, const SkSlot* slot, uint32_t colour)
{
    const auto* region = static_cast<const SkRegionAttachment*>(slot->attachment);
    float corners[8];
    region->ComputeWorldVertices(skeleton->x, skeleton->y, slot->bone, corners);
    const PageTexture page(region->region);
    if (page.texture == nullptr) return;
    auto* v = static_cast<VertexPosColourUV*>(
        AllocBatchVertices(PRIM_TRIANGLELIST, page.texture, BATCH_FORMAT_POS_COLOUR_UV, 6));
    if (v == nullptr) return;
    static constexpr int kOrder[6] = {1, 2, 3, 3, 0, 1};
    for (int i = 0; i < 6; ++i)
    {
        const int c = kOrder[i];
        v[i] = {corners[2 * c], corners[2 * c + 1], g_2DDepth, colour, region->uvs[2 * c] * page.uScale,
                region->uvs[2 * c + 1] * page.vScale};
    }
}

template <typename Mesh>
void DrawMeshTriangles(const Mesh* mesh, const float* world, uint32_t colour)
{
    const int32_t count = int32_t(mesh->triangles.size());
    if (count == 0) return;
    const PageTexture page(mesh->region);
    if (page.texture == nullptr) return;
    // The batch takes no more corners a request than it holds: a larger mesh goes in whole triangles.
    const int32_t most = Batch_GetMaxVertices() - Batch_GetMaxVertices() % 3;
    for (int32_t first = 0; first < count; first += most)
    {
        const int32_t n = std::min(most, count - first);
        auto* v = static_cast<VertexPosColourUV*>(
            AllocBatchVertices(PRIM_TRIANGLELIST, page.texture, BATCH_FORMAT_POS_COLOUR_UV, n));
        if (v == nullptr) return;
        for (int32_t i = 0; i < n; ++i)
        {
            const size_t k = size_t(mesh->triangles[size_t(first + i)]) * 2;
            v[i] = {world[k], world[k + 1], g_2DDepth, colour, mesh->uvs[k] * page.uScale,
                    mesh->uvs[k + 1] * page.vScale};
        }
    }
}

void DrawMesh(const SkSkeleton* skeleton, const SkSlot* slot, uint32_t colour, std::vector<float>& scratch)
{
    const auto* mesh = static_cast<const SkMeshAttachment*>(slot->attachment);
    scratch.resize(mesh->vertices.size());
    mesh->ComputeWorldVertices(skeleton->x, skeleton->y, slot, scratch.data());
    DrawMeshTriangles(mesh, scratch.data(), colour);
}

void DrawSkinnedMesh(const SkSkeleton* skeleton, const SkSlot* slot, uint32_t colour, std::vector<float>& scratch)
{
    const auto* mesh = static_cast<const SkSkinnedMeshAttachment*>(slot->attachment);
    scratch.resize(mesh->uvs.size());
    mesh->ComputeWorldVertices(skeleton->x, skeleton->y, skeleton->bones, scratch.data());
    DrawMeshTriangles(mesh, scratch.data(), colour);
}

// A state made for one draw call and gone after it.
struct TemporaryState
{
    explicit TemporaryState(CSkeletonSprite* sprite) : state(sprite) {}
    CSkeletonInstance state;
};
} // namespace

const char* SkeletonSprite_LastError()
{
    return g_LastError.c_str();
}

int32_t Skeleton_RoomSpeed()
{
    return Run_Room != nullptr ? Run_Room->GetSpeed() : 30;
}

int32_t Skeleton_FrameCount(int32_t speed, float duration)
{
    const double n = std::trunc(double(speed) * double(duration) + 0.5);
    if (!(n > 0)) return 0;
    return n >= 2147483647.0 ? 2147483647 : int32_t(n);
}

// ---------------------------------------------------------------------------------------------------------
// Loading.

void CSkeletonSprite::LoadFromMemory(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength,
                                     uint32_t textureLength, int32_t textureWidth, int32_t textureHeight)
{
    Destroy();
    InstallCallbacks();
    // The texts are unscrambled in copies: the container's bytes stay as they were read, so that loading
    // the same record again gives the same skeleton.
    std::string json(reinterpret_cast<const char*>(data), jsonLength);
    std::string atlasText(reinterpret_cast<const char*>(data) + jsonLength, atlasLength);
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(json.data()), json.size());
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(atlasText.data()), atlasText.size());
    g_TextureSource = {data + jsonLength + atlasLength, textureLength, textureWidth, textureHeight};
    std::string error;
    m_pAtlas.reset(SkAtlas::CreateFromText(atlasText.data(), atlasText.size(), "", &error));
    g_TextureSource.data = nullptr;
    if (m_pAtlas == nullptr)
    {
        g_LastError = error;
        return;
    }
    m_pJson = std::make_unique<SkSkeletonJson>(m_pAtlas.get());
    m_pData.reset(m_pJson->ReadSkeletonData(json.data(), json.size()));
    g_LastError = m_pData != nullptr ? "" : m_pJson->Error();
}

bool CSkeletonSprite::LoadFromFile(const char* path)
{
    g_TextureSource = {};
    const std::string p = path != nullptr ? path : "";
    const size_t slash = p.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base = base.substr(0, dot);
    return LoadFiles(base.c_str(), folder.c_str());
}

bool CSkeletonSprite::LoadFiles(const char* name, const char* folder)
{
    Destroy();
    InstallCallbacks();
    const std::string stem = std::string(folder) + name;
    int32_t size = 0;
    // The game names these files: they are read as every file it names is, save area first.
    uint8_t* text = AssetFile_Read((stem + ".atlas").c_str(), &size);
    std::string error = "cannot read " + stem + ".atlas";
    if (text != nullptr)
    {
        m_pAtlas.reset(SkAtlas::CreateFromText(reinterpret_cast<const char*>(text), size_t(size), folder, &error));
        MemoryManager::Free(text);
    }
    if (m_pAtlas == nullptr)
    {
        g_LastError = error;
        RunnerConsole.Output("Error: %s\n", error.c_str());
        return false;
    }
    if (!m_pAtlas->regions.empty())
        RunnerConsole.Output("First region name: %s, x: %d, y: %d\n", m_pAtlas->regions[0]->name.c_str(),
                             m_pAtlas->regions[0]->x, m_pAtlas->regions[0]->y);
    if (!m_pAtlas->pages.empty())
        RunnerConsole.Output("First page name: %s, size: %d, %d\n", m_pAtlas->pages[0]->name.c_str(),
                             m_pAtlas->pages[0]->width, m_pAtlas->pages[0]->height);
    m_pJson = std::make_unique<SkSkeletonJson>(m_pAtlas.get());
    text = AssetFile_Read((stem + ".json").c_str(), &size);
    if (text != nullptr)
    {
        m_pData.reset(m_pJson->ReadSkeletonData(reinterpret_cast<const char*>(text), size_t(size)));
        MemoryManager::Free(text);
        error = m_pJson->Error();
    }
    else
        error = "cannot read " + stem + ".json";
    if (m_pData == nullptr)
    {
        g_LastError = error;
        RunnerConsole.Output("Error: %s\n", error.c_str());
        return false;
    }
    g_LastError.clear();
    RunnerConsole.Output("Default skin name: %s\n",
                         m_pData->defaultSkin != nullptr ? m_pData->defaultSkin->name.c_str() : "");
    return true;
}

namespace
{
uint64_t s_LastSkeletonSerial = 0;
}

CSkeletonSprite::CSkeletonSprite() : m_Serial(++s_LastSkeletonSerial) {}

CSkeletonSprite::~CSkeletonSprite()
{
    Destroy();
}

void CSkeletonSprite::Destroy()
{
    // In the reverse order of making: the data, the reader that made it, then the atlas both read from.
    m_pData.reset();
    m_pJson.reset();
    m_pAtlas.reset();
}

CSkeletonSprite* SkeletonSprite_LoadFromBlock(const uint8_t* block, uint32_t size)
{
    if (block == nullptr || size < 20)
    {
        g_LastError = "skeleton block too short";
        return nullptr;
    }
    auto word = [&](uint32_t at) {
        return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
               uint32_t(block[at + 3]) << 24;
    };
    const uint32_t json = word(0), atlas = word(4), texture = word(8);
    if (uint64_t(json) + atlas + texture > size - 20)
    {
        g_LastError = "skeleton block lengths run past its record";
        return nullptr;
    }
    auto* skeleton = new CSkeletonSprite();
    skeleton->LoadFromMemory(block + 20, json, atlas, texture, int32_t(word(12)), int32_t(word(16)));
    return skeleton;
}

CSkeletonSprite* SkeletonSprite_LoadFromFile(const char* path)
{
    auto skeleton = std::make_unique<CSkeletonSprite>();
    if (skeleton->LoadFromFile(path) && skeleton->IsValid()) return skeleton.release();
    return nullptr;
}

void SkeletonSprite_Delete(CSkeletonSprite* skeleton)
{
    delete skeleton;
}

SkeletonDrawWithoutInstance::SkeletonDrawWithoutInstance() : m_pSaved(g_CurrentDrawInstance)
{
    g_CurrentDrawInstance = nullptr;
}

SkeletonDrawWithoutInstance::~SkeletonDrawWithoutInstance()
{
    g_CurrentDrawInstance = m_pSaved;
}

void SkeletonSprite_Draw(CSkeletonSprite* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha)
{
    if (skeleton != nullptr) skeleton->Draw(frame, x, y, xscale, yscale, angle, colour, alpha);
}

// ---------------------------------------------------------------------------------------------------------
// Drawing.

void CSkeletonSprite::DrawSlots(const SkSkeleton* skeleton, uint32_t colour, float alpha)
{
    static std::vector<float> scratch;
    for (const SkSlot* slot : skeleton->drawOrder)
    {
        if (slot->attachment == nullptr) continue;
        const uint32_t c = VertexColour(slot, skeleton, colour, alpha);
        switch (slot->attachment->type)
        {
        case SK_ATTACHMENT_REGION:
            DrawRegion(skeleton, slot, c);
            break;
        case SK_ATTACHMENT_MESH:
            DrawMesh(skeleton, slot, c, scratch);
            break;
        case SK_ATTACHMENT_SKINNED_MESH:
            DrawSkinnedMesh(skeleton, slot, c, scratch);
            break;
        default:
            break;
        }
    }
}

void CSkeletonSprite::DrawBounds(const SkSkeletonBounds* bounds)
{
    const float l = bounds->minX, t = bounds->minY, r = bounds->maxX, b = bounds->maxY;
    Draw_Line(l, t, l, b);
    Draw_Line(l, b, r, b);
    Draw_Line(r, b, r, t);
    Draw_Line(r, t, l, t);
    for (const auto& polygon : bounds->polygons)
    {
        const size_t n = polygon.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            Draw_Line(polygon[2 * j], polygon[2 * j + 1], polygon[2 * i], polygon[2 * i + 1]);
    }
}

void CSkeletonSprite::Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                           uint32_t colour, float alpha)
{
    CInstance* instance = g_CurrentDrawInstance;
    CSkeletonInstance* state = instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
    if (state != nullptr && state->MadeFrom(this) && state->m_pSkeleton != nullptr)
    {
        SkBone_SetYDown(true);
        const uint64_t serial = state->m_Serial;
        state->Pose(frame, x, y, xscale, yscale, angle, instance);
        // The Animation Update event may have changed the instance's sprite, and with it the state: a new state
        // may even lie where the freed one did.
        if (instance->m_pSkeleton != state || state->m_Serial != serial || state->m_pSkeleton == nullptr) return;
        DrawSlots(state->m_pSkeleton.get(), colour, alpha);
        if (state->m_DrawCollision) DrawBounds(state->m_pBounds.get());
        return;
    }
    DrawAnimation(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
}

void CSkeletonSprite::DrawAnimation(const char* animation, const char* skin, int32_t frame, float x, float y,
                                    float xscale, float yscale, float angle, uint32_t colour, float alpha,
                                    CInstance* instance)
{
    if (!IsValid()) return;
    SkBone_SetYDown(true);
    CSkeletonInstance* state = instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
    std::unique_ptr<TemporaryState> temporary;
    if (state == nullptr || !state->MadeFrom(this))
    {
        temporary = std::make_unique<TemporaryState>(this);
        state = &temporary->state;
    }
    if (state->m_pSkeleton == nullptr) return;
    if (animation != nullptr)
    {
        const char* current = state->GetAnimationName(0);
        if (std::strcmp(current != nullptr ? current : "", animation) != 0) state->SetAnimation(animation);
    }
    else
        state->SetAnimation(nullptr);
    if (skin != nullptr)
    {
        const char* current = state->GetSkinName();
        if (std::strcmp(current != nullptr ? current : "", skin) != 0) state->SetSkin(skin);
    }
    else
        state->SetSkin(nullptr);
    state->Pose(frame, x, y, xscale, yscale, angle, nullptr);
    DrawSlots(state->m_pSkeleton.get(), colour, alpha);
}

void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float time, float x, float y,
                               float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    if (!IsValid() || m_pData->animations.empty()) return;
    SkBone_SetYDown(true);
    TemporaryState temporary(this);
    CSkeletonInstance& state = temporary.state;
    if (state.m_pSkeleton == nullptr) return;
    state.SetAnimation(animation != nullptr && m_pData->FindAnimation(animation) != nullptr ? animation : nullptr);
    state.SetSkin(skin);
    const float d = state.m_pCurrentAnimation != nullptr ? state.m_pCurrentAnimation->duration : 0;
    int32_t frame = 0;
    if (d > 0)
    {
        const double f = std::trunc(double(float(Skeleton_FrameCount(Skeleton_RoomSpeed(), d)) * (time / d)) + 0.5);
        frame = std::isfinite(f) && std::fabs(f) < 2147483647.0 ? int32_t(f) : 0;
    }
    state.Pose(frame, x, y, xscale, yscale, angle, nullptr);
    DrawSlots(state.m_pSkeleton.get(), colour, alpha);
}

void CSkeletonSprite::DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale,
                                    float yscale, float angle)
{
    if (!IsValid()) return;
    SkBone_SetYDown(true);
    TemporaryState temporary(this);
    CSkeletonInstance& state = temporary.state;
    if (state.m_pSkeleton == nullptr) return;
    state.SetAnimation(animation);
    state.Pose(frame, x, y, xscale, yscale, angle, nullptr);
    DrawBounds(state.m_pBounds.get());
}

// ---------------------------------------------------------------------------------------------------------
// Lists.

namespace
{
void AddString(CDS_List* list, const std::string& text)
{
    RValue v{};
    ZVCreateString(&v, text.c_str());
    list->Add(&v);
    RValueRelease(&v);
}
} // namespace

void CSkeletonSprite::ListAnimations(CDS_List* list) const
{
    if (!IsValid()) return;
    for (const auto& a : m_pData->animations)
        AddString(list, a->name);
}

void CSkeletonSprite::ListSkins(CDS_List* list) const
{
    if (!IsValid()) return;
    for (const auto& s : m_pData->skins)
        AddString(list, s->name);
}

void CSkeletonSprite::ListSlots(CDS_List* list) const
{
    if (!IsValid()) return;
    for (const SkSlotData& slot : m_pData->slots)
    {
        const std::string& attachment = slot.attachmentName.empty() ? "(none)" : slot.attachmentName;
        const int32_t map = CreateDsMapFromPairs(3, "name", 0.0, slot.name.c_str(), "bone", 0.0,
                                                 m_pData->bones[size_t(slot.bone)].name.c_str(), "attachment", 0.0,
                                                 attachment.c_str());
        RValue v{};
        v.val = double(map);
        v.kind = VALUE_REAL;
        list->Add(&v);
    }
}
