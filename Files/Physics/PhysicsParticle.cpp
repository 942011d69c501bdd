// The particle system of a world. Particles are kept in index order with each group's particles side by
// side; deletion only marks, and the marked leave at the next step, so that a script walking the indexes
// while it deletes sees them stay put.
#include "Files/Physics/PhysicsParticle.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Textures.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Instance/Instance.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace
{
constexpr float kPi = 3.1415927410125732f;
// Particles of a group sit this many diameters apart.
constexpr float kStride = 0.75f;
// How much of an overlap between two particles one step undoes; static-pressure particles undo more.
constexpr float kPressure = 0.25f;
constexpr float kStaticPressure = 0.75f;
constexpr double kMaxGridPoints = 4194304.0;
// How far, in diameters, a particle reaches its neighbours: past the rest spacing, and past the diagonal of
// a group's grid, so that bonds also hold a group against shearing.
constexpr float kReach = 1.5f;
// The most neighbours a particle meets in one search: packed as tightly as pressure lets them, particles find
// about thirty within the reach. Only particles heaped on one spot, or a radius far beyond their spacing, find
// more; there every particle met every other, and the bonds of a join tried every three of them.
constexpr int32_t kMostNeighbours = 64;
// What share of its error a spring bond or an elastic triangle undoes in one step, before the group's strength.
constexpr float kSpring = 0.25f;
constexpr float kElastic = 0.25f;
// The share of the difference in velocity that viscous neighbours give up in one step, at full weight.
constexpr float kViscous = 0.5f;
// Pushes and pulls between neighbours, in diameters per step at full weight.
constexpr float kPowder = 0.1f;
constexpr float kTensile = 0.2f;
// The sum of neighbour weights at which a particle counts as inside a liquid: a little under that of a
// particle in a group's grid, with four neighbours at the rest spacing and four on the diagonals.
constexpr float kCrowded = 1.25f;
constexpr float kRepulsive = 0.25f;
// How much of an overlap with a solid group one step undoes, on top of the pressure.
constexpr float kEjection = 0.5f;
// The share of the difference in colour that mixing neighbours give up in one step.
constexpr float kColourMixing = 0.5f;

constexpr uint32_t kPairFlags = PHYSICS_PARTICLE_SPRING | PHYSICS_PARTICLE_BARRIER;
constexpr uint32_t kBondFlags = kPairFlags | PHYSICS_PARTICLE_ELASTIC;
// Behaviours that reach past the rest spacing.
constexpr uint32_t kReachFlags = PHYSICS_PARTICLE_VISCOUS | PHYSICS_PARTICLE_POWDER | PHYSICS_PARTICLE_TENSILE |
                                 PHYSICS_PARTICLE_COLOUR_MIXING | PHYSICS_PARTICLE_REACTIVE |
                                 PHYSICS_PARTICLE_REPULSIVE;

// The part of a push between two particles that the first takes: none for a wall, all against one, and
// below 0 when neither can move.
float ShareOf(uint32_t flagsA, uint32_t flagsB)
{
    const bool wallA = (flagsA & PHYSICS_PARTICLE_WALL) != 0, wallB = (flagsB & PHYSICS_PARTICLE_WALL) != 0;
    if (wallA && wallB) return -1.0f;
    return wallA ? 0.0f : (wallB ? 1.0f : 0.5f);
}

uint64_t PairKey(int32_t a, int32_t b)
{
    if (a > b) std::swap(a, b);
    return uint64_t(uint32_t(a)) << 32 | uint32_t(b);
}

// A share from none to all of something: one below 0, or that is no number (a damping or strength given as a
// text), is none, where it drove particles on to no place.
float Part(float share)
{
    return share > 0.0f ? std::min(share, 1.0f) : 0.0f;
}

uint8_t MixByte(uint8_t from, uint8_t to)
{
    return uint8_t(std::lround(float(from) + (float(to) - float(from)) * 0.5f * kColourMixing));
}

// Alpha from 0 to 1 as a byte, truncated; no number counts as 0.
uint8_t AlphaByte(float alpha)
{
    const float a = alpha * 255.0f;
    return a > 0.0f ? uint8_t(std::min(a, 255.0f)) : 0;
}

PhysicsParticleColour ColourBytes(int32_t colour, float alpha)
{
    return {uint8_t(colour & 255), uint8_t((colour >> 8) & 255), uint8_t((colour >> 16) & 255), AlphaByte(alpha)};
}

uint32_t ARGB(const PhysicsParticleColour& c)
{
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

// Whether the library can make a polygon of the points (metres): its hull must keep an area.
bool PolygonBuildable(const b2Vec2* points, int32_t count)
{
    // A region's points come in whatever order the game gave them: only whether they enclose an area counts.
    float flat[2 * b2_maxPolygonVertices];
    const int32_t n = count < b2_maxPolygonVertices ? count : b2_maxPolygonVertices;
    for (int32_t i = 0; i < n; ++i)
    {
        flat[2 * i] = points[i].x;
        flat[2 * i + 1] = points[i].y;
    }
    CPhysicsFixture check(-1);
    check.SetPolygonPoints(flat, n);
    return check.IsBuildable();
}

// The particles' pull on one axis, held at the world's strongest: a gravity scale beyond the float range, or one
// that takes the pull past it, sent every particle to no place, and an axis without pull has none at any scale.
float ScaledPull(float scale, float gravity)
{
    if (gravity == 0.0f) return 0.0f;
    const double pull = double(scale) * double(gravity);
    if (std::isnan(pull)) return 0.0f;
    return float(std::clamp(pull, -double(PHYSICS_MAX_GRAVITY), double(PHYSICS_MAX_GRAVITY)));
}

void WriteItem(IBuffer* buffer, int32_t type, double value)
{
    RValue v = ZVReal(value);
    buffer->Write(type, &v);
}

// The nearest solid fixture on a particle's path.
class PathCast : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        if (fixture->IsSensor()) return -1.0f;
        m_Hit = true;
        m_pBody = fixture->GetBody();
        m_Point = point;
        m_Normal = normal;
        return fraction;
    }
    bool m_Hit = false;
    b2Body* m_pBody = nullptr;
    b2Vec2 m_Point{0.0f, 0.0f};
    b2Vec2 m_Normal{0.0f, 0.0f};
};
} // namespace

CPhysicsParticleSystem::CPhysicsParticleSystem(CPhysicsWorld* world) : m_pWorld(world) {}

CPhysicsParticleSystem::~CPhysicsParticleSystem()
{
    for (PhysicsParticleGroup* group : m_AllGroups)
        delete group;
    MemoryManager::Free(m_ppGroupTable);
}

float CPhysicsParticleSystem::Scale() const
{
    return m_pWorld->m_PixelToMetre;
}

int32_t CPhysicsParticleSystem::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour,
                                               float alpha, int32_t category)
{
    if (m_MaxCount > 0 && GetParticleCount() >= m_MaxCount) return -1;
    const float scale = Scale();
    m_Positions.emplace_back(x * scale, y * scale);
    m_Velocities.emplace_back(vx * scale, vy * scale);
    m_Flags.push_back(flags);
    m_Colours.push_back(ColourBytes(colour, alpha));
    m_Categories.push_back(category);
    m_Owners.push_back(nullptr);
    return GetParticleCount() - 1;
}

void CPhysicsParticleSystem::DeleteParticle(int32_t index)
{
    if (index < 0 || index >= GetParticleCount()) return;
    m_Flags[size_t(index)] |= PHYSICS_PARTICLE_ZOMBIE;
}

void CPhysicsParticleSystem::DeleteInShape(const b2Shape& shape, const b2Transform& transform)
{
    for (size_t i = 0; i < m_Positions.size(); ++i)
        if (shape.TestPoint(transform, m_Positions[i])) m_Flags[i] |= PHYSICS_PARTICLE_ZOMBIE;
}

void CPhysicsParticleSystem::DeleteParticlesInCircle(float x, float y, float radius)
{
    const float scale = Scale();
    b2CircleShape circle;
    circle.m_radius = radius * scale;
    DeleteInShape(circle, b2Transform(b2Vec2(x * scale, y * scale), b2Rot(0.0f)));
}

void CPhysicsParticleSystem::DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight)
{
    // A box at no place or of no size (a text that is no number) holds no particle: the library's test of such a
    // box fails none of its sides and answers inside for every point.
    if (std::isnan(x) || std::isnan(y) || std::isnan(halfWidth) || std::isnan(halfHeight)) return;
    const float scale = Scale();
    b2PolygonShape box;
    box.SetAsBox(halfWidth * scale, halfHeight * scale);
    DeleteInShape(box, b2Transform(b2Vec2(x * scale, y * scale), b2Rot(0.0f)));
}

void CPhysicsParticleSystem::DeleteParticlesInPolygon(const float* points, int32_t count)
{
    count = std::min(count, b2_maxPolygonVertices);
    if (count < 3) return;
    const float scale = Scale();
    b2Vec2 vertices[b2_maxPolygonVertices];
    for (int32_t i = 0; i < count; ++i)
        vertices[i].Set(points[i * 2] * scale, points[i * 2 + 1] * scale);
    // The library stands in a box of its own for a hull without area; such a region holds no particle.
    if (!PolygonBuildable(vertices, count)) return;
    b2PolygonShape polygon;
    polygon.Set(vertices, count);
    DeleteInShape(polygon, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)));
}

void CPhysicsParticleSystem::SetParticleFlags(int32_t index, uint32_t flags)
{
    if (index < 0 || index >= GetParticleCount()) return;
    m_Flags[size_t(index)] = flags;
}

void CPhysicsParticleSystem::SetParticleCategoryFlags(int32_t category, uint32_t flags)
{
    for (size_t i = 0; i < m_Flags.size(); ++i)
        if (category == 0 || m_Categories[i] == category) m_Flags[i] = flags;
}

void CPhysicsParticleSystem::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y,
                                                float angleDegrees, float vx, float vy, float angularVelocityDegrees,
                                                int32_t colour, float alpha, float strength, int32_t category)
{
    const float scale = Scale();
    m_Pending.flags = flags;
    m_Pending.groupFlags = groupFlags;
    m_Pending.position.Set(x * scale, y * scale);
    m_Pending.angle = -angleDegrees * kPi / 180.0f;
    m_Pending.velocity.Set(vx * scale, vy * scale);
    m_Pending.angularVelocity = angularVelocityDegrees * kPi / 180.0f;
    m_Pending.colour = ColourBytes(colour, alpha);
    m_Pending.strength = strength;
    m_Pending.destroyAutomatically = true;
    m_Pending.category = category;
}

void CPhysicsParticleSystem::SetParticleGroupCircle(float radius)
{
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = std::fabs(radius * Scale());
    m_pPendingShape = std::move(circle);
    m_PendingIsPolygon = false;
}

void CPhysicsParticleSystem::SetParticleGroupBox(float halfWidth, float halfHeight)
{
    const float scale = Scale();
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox((halfWidth == 0.0f ? 1.0f : halfWidth) * scale, (halfHeight == 0.0f ? 1.0f : halfHeight) * scale);
    m_pPendingShape = std::move(box);
    m_PendingIsPolygon = false;
}

void CPhysicsParticleSystem::SetParticleGroupPolygon()
{
    m_pPendingShape = std::make_unique<b2PolygonShape>();
    m_PendingIsPolygon = true;
    m_PendingPoints.clear();
}

void CPhysicsParticleSystem::AddParticleGroupPoint(float x, float y)
{
    if (!m_PendingIsPolygon || m_PendingPoints.size() >= size_t(b2_maxPolygonVertices)) return;
    m_PendingPoints.emplace_back(x * Scale(), y * Scale());
}

int32_t CPhysicsParticleSystem::EndParticleGroup()
{
    // The library reports a polygon of fewer than three points with its check; the report waits for the group,
    // since whoever takes it may give the pending group another shape.
    bool tooFewPoints = false;
    if (m_PendingIsPolygon)
    {
        // Too few points, or none with area, give the library's own stand-in box of 1 metre.
        auto* polygon = static_cast<b2PolygonShape*>(m_pPendingShape.get());
        const int32_t count = int32_t(m_PendingPoints.size());
        tooFewPoints = count < 3;
        if (PolygonBuildable(m_PendingPoints.data(), count))
            polygon->Set(m_PendingPoints.data(), count);
        else
            polygon->SetAsBox(1.0f, 1.0f);
    }
    auto* group = new PhysicsParticleGroup;
    group->m_Flags = m_Pending.flags;
    group->m_GroupFlags = m_Pending.groupFlags;
    group->m_Category = m_Pending.category;
    group->m_Strength = m_Pending.strength;
    group->m_DestroyAutomatically = m_Pending.destroyAutomatically;
    group->m_Transform.Set(m_Pending.position, m_Pending.angle);
    group->m_First = group->m_Last = GetParticleCount();
    m_AllGroups.push_back(group);

    const float stride = kStride * 2.0f * m_Radius;
    b2AABB box;
    if (m_pPendingShape != nullptr) m_pPendingShape->ComputeAABB(&box, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)), 0);
    // A grid finer than the shape can hold in memory (a radius of 0, a vast shape) would never end: such a
    // group is made empty.
    const double columns =
        m_pPendingShape != nullptr ? double(box.upperBound.x - box.lowerBound.x) / stride + 2.0 : 0.0;
    const double rows = m_pPendingShape != nullptr ? double(box.upperBound.y - box.lowerBound.y) / stride + 2.0 : 0.0;
    if (m_pPendingShape != nullptr && stride > 0.0f && std::isfinite(stride) && columns * rows < kMaxGridPoints)
    {
        const b2Transform local(b2Vec2(0.0f, 0.0f), b2Rot(0.0f));
        // The grid's rows and columns are counted, not stepped by adding: far from the origin a float no longer
        // changes by a stride added to it, and the walk would never end.
        const double firstColumn = std::floor(double(box.lowerBound.x) / stride);
        const double firstRow = std::floor(double(box.lowerBound.y) / stride);
        for (double row = firstRow; float(row * stride) < box.upperBound.y && row - firstRow < rows; row += 1.0)
            for (double column = firstColumn;
                 float(column * stride) < box.upperBound.x && column - firstColumn < columns; column += 1.0)
            {
                const b2Vec2 p(float(column * stride), float(row * stride));
                if (!m_pPendingShape->TestPoint(local, p)) continue;
                if (m_MaxCount > 0 && GetParticleCount() >= m_MaxCount) continue;
                const b2Vec2 at = b2Mul(group->m_Transform, p);
                m_Positions.push_back(at);
                m_Velocities.push_back(m_Pending.velocity +
                                       b2Cross(m_Pending.angularVelocity, at - m_Pending.position));
                m_Flags.push_back(m_Pending.flags);
                m_Colours.push_back(m_Pending.colour);
                m_Categories.push_back(m_Pending.category);
                m_Owners.push_back(group);
            }
    }
    group->m_Last = GetParticleCount();
    if (m_Pending.flags & kBondFlags) MakeBonds(group->m_First, group->m_Last, group->m_Strength);
    const int32_t slot = AllocParticleGroupSlot(group);
    if (tooFewPoints) Physics_AssertHook(false, L"3 <= count && count <= b2_maxPolygonVertices");
    return slot;
}

int32_t CPhysicsParticleSystem::AllocParticleGroupSlot(PhysicsParticleGroup* group)
{
    for (int32_t i = 0; i < m_GroupTableSize; ++i)
        if (m_ppGroupTable[i] == nullptr)
        {
            m_ppGroupTable[i] = group;
            return i;
        }
    const int32_t slot = m_GroupTableSize;
    const int32_t size = (m_GroupTableSize * 3 + 3) / 2;
    m_ppGroupTable = static_cast<PhysicsParticleGroup**>(
        MemoryManager::Realloc(m_ppGroupTable, sizeof(PhysicsParticleGroup*) * size_t(size), __FILE__, __LINE__, true));
    for (int32_t i = slot; i < size; ++i)
        m_ppGroupTable[i] = nullptr;
    m_GroupTableSize = size;
    m_ppGroupTable[slot] = group;
    return slot;
}

PhysicsParticleGroup* CPhysicsParticleSystem::GroupAt(int32_t slot) const
{
    return slot >= 0 && slot < m_GroupTableSize ? m_ppGroupTable[slot] : nullptr;
}

void CPhysicsParticleSystem::Reorder(const std::vector<int32_t>& order)
{
    auto permute = [&order](auto& values)
    {
        std::remove_reference_t<decltype(values)> out;
        out.reserve(order.size());
        for (int32_t i : order)
            out.push_back(values[size_t(i)]);
        values.swap(out);
    };
    permute(m_Positions);
    permute(m_Velocities);
    permute(m_Flags);
    permute(m_Colours);
    permute(m_Categories);
    permute(m_Owners);
    // Bonds follow their particles and go with any of them.
    if (!m_Pairs.empty() || !m_Triads.empty())
    {
        int32_t highest = -1;
        for (int32_t i : order)
            highest = std::max(highest, i);
        std::vector<int32_t> moved(size_t(highest + 1), -1);
        for (size_t n = 0; n < order.size(); ++n)
            moved[size_t(order[n])] = int32_t(n);
        auto at = [&moved](int32_t old) { return old >= 0 && size_t(old) < moved.size() ? moved[size_t(old)] : -1; };
        size_t kept = 0;
        for (PhysicsParticlePair pair : m_Pairs)
        {
            pair.a = at(pair.a);
            pair.b = at(pair.b);
            if (pair.a >= 0 && pair.b >= 0) m_Pairs[kept++] = pair;
        }
        m_Pairs.resize(kept);
        kept = 0;
        for (PhysicsParticleTriad triad : m_Triads)
        {
            triad.a = at(triad.a);
            triad.b = at(triad.b);
            triad.c = at(triad.c);
            if (triad.a >= 0 && triad.b >= 0 && triad.c >= 0) m_Triads[kept++] = triad;
        }
        m_Triads.resize(kept);
    }
    // Each group's particles are still side by side: its range follows from where they now stand.
    for (PhysicsParticleGroup* group : m_AllGroups)
        group->m_First = group->m_Last = -1;
    for (int32_t i = 0; i < GetParticleCount(); ++i)
    {
        PhysicsParticleGroup* group = m_Owners[size_t(i)];
        if (group == nullptr) continue;
        if (group->m_First < 0) group->m_First = i;
        group->m_Last = i + 1;
    }
    for (PhysicsParticleGroup* group : m_AllGroups)
        if (group->m_First < 0) group->m_First = group->m_Last = GetParticleCount();
}

void CPhysicsParticleSystem::JoinParticleGroups(int32_t slotA, int32_t slotB)
{
    PhysicsParticleGroup* a = GroupAt(slotA);
    PhysicsParticleGroup* b = GroupAt(slotB);
    // A group joined into itself would be freed while it still holds its particles.
    if (a == nullptr || b == nullptr || a == b) return;
    std::vector<int32_t> order;
    order.reserve(m_Positions.size());
    auto appendB = [&]
    {
        for (int32_t i = b->m_First; i < b->m_Last; ++i)
            order.push_back(i);
    };
    // Into an empty group the particles move nowhere: they are side by side already.
    const bool emptyA = a->m_Last == a->m_First;
    const int32_t countA = a->m_Last - a->m_First;
    for (int32_t i = 0; i < GetParticleCount(); ++i)
    {
        if (!emptyA && i >= b->m_First && i < b->m_Last) continue;
        order.push_back(i);
        if (!emptyA && i == a->m_Last - 1) appendB();
    }
    for (int32_t i = b->m_First; i < b->m_Last; ++i)
        m_Owners[size_t(i)] = a;
    a->m_GroupFlags |= b->m_GroupFlags;
    m_ppGroupTable[slotB] = nullptr;
    m_AllGroups.erase(std::find(m_AllGroups.begin(), m_AllGroups.end(), b));
    delete b;
    Reorder(order);
    // The joined particles bond where the two groups meet.
    if (!emptyA) MakeBonds(a->m_First, a->m_Last, a->m_Strength, a->m_First + countA);
}

void CPhysicsParticleSystem::DeleteParticleGroup(int32_t slot)
{
    PhysicsParticleGroup* group = GroupAt(slot);
    if (group == nullptr) return;
    for (int32_t i = group->m_First; i < group->m_Last; ++i)
        m_Flags[size_t(i)] |= PHYSICS_PARTICLE_ZOMBIE;
    group->m_Deleted = true;
    m_ppGroupTable[slot] = nullptr;
}

void CPhysicsParticleSystem::ForgetGroup(PhysicsParticleGroup* group)
{
    for (int32_t i = 0; i < m_GroupTableSize; ++i)
        if (m_ppGroupTable[i] == group) m_ppGroupTable[i] = nullptr;
    for (size_t i = 0; i < m_Owners.size(); ++i)
        if (m_Owners[i] == group) m_Owners[i] = nullptr;
    m_AllGroups.erase(std::find(m_AllGroups.begin(), m_AllGroups.end(), group));
    delete group;
}

void CPhysicsParticleSystem::RemoveZombies()
{
    std::vector<int32_t> order;
    order.reserve(m_Positions.size());
    for (int32_t i = 0; i < GetParticleCount(); ++i)
        if ((m_Flags[size_t(i)] & PHYSICS_PARTICLE_ZOMBIE) == 0) order.push_back(i);
    if (order.size() != m_Positions.size()) Reorder(order);
    // A group left without particles goes, and so does its slot, which would otherwise name a freed group.
    std::vector<PhysicsParticleGroup*> gone;
    for (PhysicsParticleGroup* group : m_AllGroups)
    {
        const bool empty = group->m_First == group->m_Last;
        if (group->m_Deleted && empty)
            gone.push_back(group);
        else if (empty && group->m_DestroyAutomatically && (group->m_GroupFlags & PHYSICS_GROUP_CAN_BE_EMPTY) == 0)
            gone.push_back(group);
    }
    for (PhysicsParticleGroup* group : gone)
        ForgetGroup(group);
}

void CPhysicsParticleSystem::SetParticleGroupFlags(int32_t slot, uint32_t flags)
{
    if (PhysicsParticleGroup* group = GroupAt(slot)) group->m_GroupFlags = flags;
}

uint32_t CPhysicsParticleSystem::GetParticleGroupFlags(int32_t slot) const
{
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? group->m_GroupFlags : 0;
}

int32_t CPhysicsParticleSystem::GetParticleGroupCount(int32_t slot) const
{
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? group->m_Last - group->m_First : 0;
}

PhysicsGroupStatistics CPhysicsParticleSystem::GetParticleGroupStatistics(int32_t slot) const
{
    PhysicsGroupStatistics s{0.0f, 0.0f, b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f), 0.0f};
    const PhysicsParticleGroup* group = GroupAt(slot);
    if (group == nullptr) return s;
    const float stride = kStride * 2.0f * m_Radius;
    const double particleMass = double(m_Density * stride * stride);
    const GroupMotion motion = MotionOf(group->m_First, group->m_Last);
    const double mass = particleMass * double(group->m_Last - group->m_First);
    // Every particle weighs the same: the centre and velocity are the plain means, of a group of any mass.
    const double weight = mass > 0.0 ? 1.0 : particleMass * double(group->m_Last - group->m_First);
    const double scale = Scale();
    s.mass = float(mass);
    s.inertia = float(particleMass * motion.inertia);
    s.centre.Set(float(weight * motion.cx / scale), float(weight * motion.cy / scale));
    s.velocity.Set(float(weight * motion.vx / scale), float(weight * motion.vy / scale));
    s.angularVelocity = particleMass * motion.inertia > 0.0 ? float(motion.spin * 180.0 / double(kPi)) : 0.0f;
    return s;
}

float CPhysicsParticleSystem::GetParticleGroupX(int32_t slot) const
{
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? group->m_Transform.p.x / Scale() : 0.0f;
}

float CPhysicsParticleSystem::GetParticleGroupY(int32_t slot) const
{
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? group->m_Transform.p.y / Scale() : 0.0f;
}

float CPhysicsParticleSystem::GetParticleGroupAngle(int32_t slot) const
{
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? group->m_Transform.q.GetAngle() * 180.0f / kPi : 0.0f;
}

void CPhysicsParticleSystem::WriteParticleData(IBuffer* buffer, int32_t flags, int32_t start, int32_t end) const
{
    if (start < 0 || start >= GetParticleCount() || end < start || end > GetParticleCount()) return;
    const int32_t position = buffer->m_Position;
    const double scale = Scale();
    for (int32_t i = start; i < end; ++i)
    {
        const size_t n = size_t(i);
        if (flags & PHYSICS_PARTICLE_DATA_FLAGS) WriteItem(buffer, BUFFER_U32, m_Flags[n]);
        if (flags & PHYSICS_PARTICLE_DATA_POSITION)
        {
            WriteItem(buffer, BUFFER_F32, m_Positions[n].x / scale);
            WriteItem(buffer, BUFFER_F32, m_Positions[n].y / scale);
        }
        if (flags & PHYSICS_PARTICLE_DATA_VELOCITY)
        {
            WriteItem(buffer, BUFFER_F32, m_Velocities[n].x / scale);
            WriteItem(buffer, BUFFER_F32, m_Velocities[n].y / scale);
        }
        if (flags & PHYSICS_PARTICLE_DATA_COLOUR) WriteItem(buffer, BUFFER_U32, ARGB(m_Colours[n]));
        if (flags & PHYSICS_PARTICLE_DATA_CATEGORY) WriteItem(buffer, BUFFER_S32, m_Categories[n]);
    }
    buffer->Seek(0, position);
}

void CPhysicsParticleSystem::GetParticleData(IBuffer* buffer, int32_t flags) const
{
    WriteParticleData(buffer, flags, 0, GetParticleCount());
}

void CPhysicsParticleSystem::GetParticleDataOne(IBuffer* buffer, int32_t flags, int32_t index) const
{
    // The highest index would overflow the end of its range.
    if (index < 0 || index >= GetParticleCount()) return;
    WriteParticleData(buffer, flags, index, index + 1);
}

void CPhysicsParticleSystem::GetParticleGroupData(IBuffer* buffer, int32_t flags, int32_t slot) const
{
    const PhysicsParticleGroup* group = GroupAt(slot);
    if (group == nullptr) return;
    WriteParticleData(buffer, flags, group->m_First, group->m_Last);
}

bool CPhysicsParticleSystem::Selected(int32_t index, uint32_t typeMask, int32_t category) const
{
    const uint32_t flags = m_Flags[size_t(index)];
    if (flags != 0 && (flags & typeMask) == 0) return false;
    return category == 0 || m_Categories[size_t(index)] == category;
}

namespace
{
struct ParticleQuadSource
{
    const TexturePageEntry* entry;
    const TextureSlot* slot;
    float originX, originY;
    // The frame's rectangle on its texture.
    float u0, v0, u1, v1;
};

// The frame to draw with; false when the sprite, the frame or its texture is missing.
bool QuadSource(int32_t sprite, int32_t frame, ParticleQuadSource* out)
{
    CSprite* data = Sprite_Data(sprite);
    if (data == nullptr || data->m_ppFrames == nullptr || frame < 0 || frame >= data->m_NumFrames) return false;
    TexturePageEntry* entry = data->m_ppFrames[frame];
    // A frame whose texture holds no picture (the device refused it) would draw white squares.
    const TextureSlot* slot = entry != nullptr ? Texture_GetDrawableSlot(TexturePage_Slot(entry)) : nullptr;
    if (slot == nullptr) return false;
    if (entry->drawnW == 0) entry->drawnW = 1;
    if (entry->drawnH == 0) entry->drawnH = 1;
    *out = {entry, slot, float(data->m_XOrigin), float(data->m_YOrigin), 0, 0, 0, 0};
    return true;
}

// The frame's source filled in and the number of selected particles; false when the frame is missing or no
// particle is selected.
template <typename Selected>
bool PrepareQuads(int32_t sprite, int32_t frame, int32_t particles, Selected selected, ParticleQuadSource* source,
                  int32_t* count)
{
    if (!QuadSource(sprite, frame, source)) return false;
    *count = 0;
    for (int32_t i = 0; i < particles; ++i)
        if (selected(i)) ++*count;
    if (*count == 0) return false;
    const TexturePageEntry* e = source->entry;
    source->u0 = e->x * source->slot->texelWidth;
    source->v0 = e->y * source->slot->texelHeight;
    source->u1 = (e->x + e->sourceW) * source->slot->texelWidth;
    source->v1 = (e->y + e->sourceH) * source->slot->texelHeight;
    return true;
}

// Batch room for the quads in the texture of the sprite's frame, as many at a time as one batch holds.
class QuadRoom
{
public:
    QuadRoom(const ParticleQuadSource& source, int32_t quads) : m_Source(source), m_Remaining(quads) {}

    // The six vertices of the next quad; null when the batcher gives no room.
    VertexPosColourUV* Next()
    {
        if (m_Left == 0)
        {
            const int32_t most = Batch_GetMaxVertices() / 6;
            const int32_t quads = m_Remaining < most ? m_Remaining : most;
            if (quads <= 0) return nullptr;
            m_pVertices = static_cast<VertexPosColourUV*>(
                AllocBatchVertices(PRIM_TRIANGLELIST, m_Source.slot->texture,
                                   BATCH_FORMAT_POS_COLOUR_UV, quads * 6));
            if (m_pVertices == nullptr) return nullptr;
            m_Left = quads;
            m_Remaining -= quads;
        }
        --m_Left;
        VertexPosColourUV* v = m_pVertices;
        m_pVertices += 6;
        return v;
    }

private:
    const ParticleQuadSource& m_Source;
    int32_t m_Remaining;
    int32_t m_Left = 0;
    VertexPosColourUV* m_pVertices = nullptr;
};

void PutQuad(VertexPosColourUV* v, const b2Vec2 corners[4], uint32_t colour, float u0, float v0, float u1, float v1)
{
    const float z = Graphics_GetDepth();
    // Top-left, top-right, bottom-right; bottom-right, bottom-left, top-left.
    const int32_t corner[6] = {0, 1, 2, 2, 3, 0};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int32_t i = 0; i < 6; ++i)
    {
        const int32_t c = corner[i];
        v[i] = {corners[c].x, corners[c].y, z, colour, us[c], vs[c]};
    }
}
} // namespace

void CPhysicsParticleSystem::DrawParticleSprites(uint32_t typeMask, int32_t category, int32_t sprite,
                                                 int32_t frame) const
{
    ParticleQuadSource source;
    int32_t count = 0;
    if (!PrepareQuads(
            sprite, frame, GetParticleCount(), [&](int32_t i) { return Selected(i, typeMask, category); }, &source,
            &count))
        return;
    QuadRoom room(source, count);
    const TexturePageEntry* e = source.entry;
    const float u0 = source.u0, v0 = source.v0, u1 = source.u1, v1 = source.v1;
    const float scale = Scale();
    for (int32_t i = 0; i < GetParticleCount(); ++i)
    {
        if (!Selected(i, typeMask, category)) continue;
        const float left = m_Positions[size_t(i)].x / scale + (e->offsetX - source.originX);
        const float top = m_Positions[size_t(i)].y / scale + (e->offsetY - source.originY);
        const float right = left + e->drawnW, bottom = top + e->drawnH;
        const b2Vec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        VertexPosColourUV* v = room.Next();
        if (v == nullptr) return;
        PutQuad(v, corners, ARGB(m_Colours[size_t(i)]), u0, v0, u1, v1);
    }
}

void CPhysicsParticleSystem::DrawParticleSpritesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame,
                                                    float xScale, float yScale, float angleDegrees, int32_t colour,
                                                    float alpha) const
{
    ParticleQuadSource source;
    int32_t count = 0;
    if (!PrepareQuads(
            sprite, frame, GetParticleCount(), [&](int32_t i) { return Selected(i, typeMask, category); }, &source,
            &count))
        return;
    QuadRoom room(source, count);
    const TexturePageEntry* e = source.entry;
    const float u0 = source.u0, v0 = source.v0, u1 = source.u1, v1 = source.v1;
    const uint32_t a = AlphaByte(alpha);
    const uint32_t argb =
        a << 24 | uint32_t(colour & 255) << 16 | uint32_t(colour & 0xFF00) | uint32_t((colour >> 16) & 255);
    const float left = (e->offsetX - source.originX) * xScale, right = left + e->drawnW * xScale;
    const float top = (e->offsetY - source.originY) * yScale, bottom = top + e->drawnH * yScale;
    const float angle = angleDegrees * kPi / 180.0f;
    const bool turned = std::fabs(angle) >= 0.001f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float scale = Scale();
    for (int32_t i = 0; i < GetParticleCount(); ++i)
    {
        if (!Selected(i, typeMask, category)) continue;
        const float px = m_Positions[size_t(i)].x / scale, py = m_Positions[size_t(i)].y / scale;
        b2Vec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (b2Vec2& corner : corners)
        {
            const float dx = corner.x, dy = corner.y;
            if (turned)
                corner.Set(px + dx * c + dy * s, py - dx * s + dy * c);
            else
                corner.Set(px + dx, py + dy);
        }
        VertexPosColourUV* v = room.Next();
        if (v == nullptr) return;
        PutQuad(v, corners, argb, u0, v0, u1, v1);
    }
}

void CPhysicsParticleSystem::SolveRigid(float timeStep)
{
    for (size_t g = 0; g < m_AllGroups.size(); ++g)
    {
        PhysicsParticleGroup* group = m_AllGroups[g];
        if ((group->m_GroupFlags & PHYSICS_GROUP_RIGID) == 0 || group->m_First == group->m_Last) continue;
        // Every particle weighs the same, so the body's motion is that of the particles counted one each,
        // whatever mass the density and radius give them (none, or no number).
        const GroupMotion motion = MotionOf(group->m_First, group->m_Last);
        // The group moves as one body: every particle takes the body's velocity at its place.
        for (int32_t i = group->m_First; i < group->m_Last; ++i)
        {
            const b2Vec2& p = m_Positions[size_t(i)];
            m_Velocities[size_t(i)].Set(float(motion.vx - motion.spin * (double(p.y) - motion.cy)),
                                        float(motion.vy + motion.spin * (double(p.x) - motion.cx)));
        }
        const b2Vec2 velocity(float(motion.vx), float(motion.vy));
        group->m_Transform.Set(group->m_Transform.p + timeStep * velocity,
                               group->m_Transform.q.GetAngle() + timeStep * float(motion.spin));
    }
}

CPhysicsParticleSystem::GroupMotion CPhysicsParticleSystem::MotionOf(int32_t first, int32_t last) const
{
    // In double: the places of a group far out (3e37 metres) add up past the float range, and so do the
    // squared distances of a group that wide.
    GroupMotion m;
    if (last <= first) return m;
    for (int32_t i = first; i < last; ++i)
    {
        m.cx += m_Positions[size_t(i)].x;
        m.cy += m_Positions[size_t(i)].y;
        m.vx += m_Velocities[size_t(i)].x;
        m.vy += m_Velocities[size_t(i)].y;
    }
    const double count = double(last - first);
    m.cx /= count;
    m.cy /= count;
    m.vx /= count;
    m.vy /= count;
    double momentum = 0.0;
    for (int32_t i = first; i < last; ++i)
    {
        const double px = double(m_Positions[size_t(i)].x) - m.cx, py = double(m_Positions[size_t(i)].y) - m.cy;
        const double vx = double(m_Velocities[size_t(i)].x) - m.vx, vy = double(m_Velocities[size_t(i)].y) - m.vy;
        m.inertia += px * px + py * py;
        momentum += px * vy - py * vx;
    }
    if (m.inertia > 0.0) m.spin = momentum / m.inertia;
    return m;
}

float CPhysicsParticleSystem::Diameter() const
{
    return kStride * 2.0f * m_Radius;
}

template <typename Pair>
void CPhysicsParticleSystem::ForEachClosePair(int32_t first, int32_t last, float reach, Pair pair) const
{
    // A grid of cells as wide as the reach finds the neighbours of a particle in its cell and the eight round it.
    if (!(reach > 0.0f) || !std::isfinite(reach) || last - first < 2) return;
    std::unordered_map<int64_t, std::vector<int32_t>> cells;
    auto key = [reach](const b2Vec2& p)
    { return std::make_pair(int64_t(std::floor(p.x / reach)), int64_t(std::floor(p.y / reach))); };
    auto cell = [](int64_t cx, int64_t cy) { return int64_t(uint64_t(cx) << 32 ^ (uint64_t(cy) & 0xFFFFFFFFu)); };
    // A particle placed at no finite point meets no other, nor does one moving at no finite speed (made with a
    // speed beyond the float range or given as a text): each it met would take on that speed and go to no place.
    auto placed = [this, reach](int32_t i)
    {
        const b2Vec2& p = m_Positions[size_t(i)];
        return std::fabs(p.x / reach) < 1e12f && std::fabs(p.y / reach) < 1e12f && m_Velocities[size_t(i)].IsValid();
    };
    for (int32_t i = first; i < last; ++i)
    {
        if (!placed(i)) continue;
        const auto [cx, cy] = key(m_Positions[size_t(i)]);
        cells[cell(cx, cy)].push_back(i);
    }
    std::vector<int32_t> met(size_t(last - first), 0);
    for (int32_t i = first; i < last; ++i)
    {
        if (!placed(i)) continue;
        const auto [cx, cy] = key(m_Positions[size_t(i)]);
        for (int64_t dy = -1; dy <= 1 && met[size_t(i - first)] < kMostNeighbours; ++dy)
            for (int64_t dx = -1; dx <= 1 && met[size_t(i - first)] < kMostNeighbours; ++dx)
            {
                auto found = cells.find(cell(cx + dx, cy + dy));
                if (found == cells.end()) continue;
                for (int32_t j : found->second)
                {
                    if (j <= i || met[size_t(j - first)] >= kMostNeighbours) continue;
                    const b2Vec2 d = m_Positions[size_t(j)] - m_Positions[size_t(i)];
                    const float distance = d.Length();
                    if (!(distance < reach)) continue;
                    pair(i, j, distance, d);
                    ++met[size_t(j - first)];
                    if (++met[size_t(i - first)] >= kMostNeighbours) break;
                }
            }
    }
}

void CPhysicsParticleSystem::AddPair(int32_t a, int32_t b, float strength)
{
    const uint32_t flags = (m_Flags[size_t(a)] | m_Flags[size_t(b)]) & kPairFlags;
    const float rest = (m_Positions[size_t(b)] - m_Positions[size_t(a)]).Length();
    // Elastic particles bonded as they meet hold like springs.
    m_Pairs.push_back({a, b, flags != 0 ? flags : PHYSICS_PARTICLE_SPRING, strength, rest});
}

void CPhysicsParticleSystem::MakeBonds(int32_t first, int32_t last, float strength, int32_t boundary)
{
    const float diameter = Diameter();
    auto across = [boundary](int32_t i, int32_t j) { return boundary < 0 || ((i < boundary) != (j < boundary)); };
    // Elastic neighbours of each particle, for the triangles.
    std::vector<std::vector<int32_t>> near(size_t(std::max(last - first, 0)));
    ForEachClosePair(first, last, kReach * diameter,
                     [&](int32_t i, int32_t j, float, const b2Vec2&)
                     {
                         const uint32_t shared = m_Flags[size_t(i)] & m_Flags[size_t(j)];
                         if ((shared & kPairFlags) && across(i, j)) AddPair(i, j, strength);
                         if (shared & PHYSICS_PARTICLE_ELASTIC)
                         {
                             near[size_t(i - first)].push_back(j);
                             near[size_t(j - first)].push_back(i);
                         }
                     });
    for (auto& list : near)
        std::sort(list.begin(), list.end());
    // Each three mutual neighbours make a triangle, unless they lie nearly on one line.
    const float minimumArea = 0.1f * diameter * diameter;
    for (int32_t i = first; i < last; ++i)
    {
        const std::vector<int32_t>& ni = near[size_t(i - first)];
        for (size_t x = 0; x < ni.size(); ++x)
        {
            const int32_t j = ni[x];
            if (j < i) continue;
            const std::vector<int32_t>& nj = near[size_t(j - first)];
            for (size_t y = x + 1; y < ni.size(); ++y)
            {
                const int32_t k = ni[y];
                if (!std::binary_search(nj.begin(), nj.end(), k)) continue;
                if (boundary >= 0 && !across(i, j) && !across(i, k)) continue;
                const b2Vec2 pi = m_Positions[size_t(i)], pj = m_Positions[size_t(j)], pk = m_Positions[size_t(k)];
                if (std::fabs(b2Cross(pj - pi, pk - pi)) < minimumArea) continue;
                const b2Vec2 centre = (1.0f / 3.0f) * (pi + pj + pk);
                m_Triads.push_back({i, j, k, strength, pi - centre, pj - centre, pk - centre});
            }
        }
    }
}

void CPhysicsParticleSystem::FindContacts(float reach)
{
    m_Contacts.clear();
    ForEachClosePair(0, GetParticleCount(), reach,
                     [this, reach](int32_t i, int32_t j, float distance, const b2Vec2& d)
                     {
                         const b2Vec2 normal = distance > b2_epsilon ? (1.0f / distance) * d : b2Vec2(0.0f, 0.0f);
                         m_Contacts.push_back({i, j, distance, 1.0f - distance / reach, normal});
                     });
}

void CPhysicsParticleSystem::DestroyMarkedGroups()
{
    for (PhysicsParticleGroup* group : m_AllGroups)
    {
        if (group->m_Deleted || (group->m_GroupFlags & PHYSICS_GROUP_WILL_BE_DESTROYED) == 0) continue;
        for (int32_t i = group->m_First; i < group->m_Last; ++i)
            m_Flags[size_t(i)] |= PHYSICS_PARTICLE_ZOMBIE;
        group->m_Deleted = true;
        for (int32_t slot = 0; slot < m_GroupTableSize; ++slot)
            if (m_ppGroupTable[slot] == group) m_ppGroupTable[slot] = nullptr;
    }
}

void CPhysicsParticleSystem::SolveReactive()
{
    // Reactive particles bond with the bonding particles they touch, once.
    std::unordered_set<uint64_t> bonded;
    bool listed = false;
    const float diameter = Diameter();
    for (const PhysicsParticleContact& c : m_Contacts)
    {
        const uint32_t fa = m_Flags[size_t(c.a)], fb = m_Flags[size_t(c.b)];
        if (((fa | fb) & PHYSICS_PARTICLE_REACTIVE) == 0 || c.distance >= diameter) continue;
        if ((fa & kBondFlags) == 0 || (fb & kBondFlags) == 0) continue;
        if (!listed)
        {
            for (const PhysicsParticlePair& pair : m_Pairs)
                bonded.insert(PairKey(pair.a, pair.b));
            listed = true;
        }
        if (!bonded.insert(PairKey(c.a, c.b)).second) continue;
        const PhysicsParticleGroup* owner = m_Owners[size_t(c.a)];
        AddPair(c.a, c.b, owner != nullptr ? owner->m_Strength : 1.0f);
    }
}

void CPhysicsParticleSystem::SolvePressure(float timeStep)
{
    // Particles rest at the spacing groups are made with; closer, they push each other apart.
    const float diameter = Diameter();
    for (const PhysicsParticleContact& c : m_Contacts)
    {
        if (c.distance >= diameter || c.distance <= b2_epsilon) continue;
        const uint32_t fa = m_Flags[size_t(c.a)], fb = m_Flags[size_t(c.b)];
        const float shareA = ShareOf(fa, fb);
        if (shareA < 0.0f) continue;
        const float strength = (fa & fb & PHYSICS_PARTICLE_STATIC_PRESSURE) ? kStaticPressure : kPressure;
        const b2Vec2 n = c.normal;
        const float push = strength * (diameter - c.distance) / timeStep;
        b2Vec2& va = m_Velocities[size_t(c.a)];
        b2Vec2& vb = m_Velocities[size_t(c.b)];
        va -= shareA * push * n;
        vb += (1.0f - shareA) * push * n;
        // Damping takes away part of the speed at which the two close in.
        const float closing = b2Dot(vb - va, n);
        if (closing < 0.0f)
        {
            const float damp = Part(m_Damping * (1.0f - c.distance / diameter)) * closing;
            va += shareA * damp * n;
            vb -= (1.0f - shareA) * damp * n;
        }
    }
}

void CPhysicsParticleSystem::SolveSolid(float timeStep)
{
    // A particle of another group inside a solid group is put out of it faster than pressure alone would.
    const float diameter = Diameter();
    for (const PhysicsParticleContact& c : m_Contacts)
    {
        if (c.distance >= diameter || c.distance <= b2_epsilon) continue;
        const PhysicsParticleGroup* ga = m_Owners[size_t(c.a)];
        const PhysicsParticleGroup* gb = m_Owners[size_t(c.b)];
        if (ga == gb) continue;
        const bool solid = (ga != nullptr && (ga->m_GroupFlags & PHYSICS_GROUP_SOLID)) ||
                           (gb != nullptr && (gb->m_GroupFlags & PHYSICS_GROUP_SOLID));
        if (!solid) continue;
        const float shareA = ShareOf(m_Flags[size_t(c.a)], m_Flags[size_t(c.b)]);
        if (shareA < 0.0f) continue;
        const float push = kEjection * (diameter - c.distance) / timeStep;
        m_Velocities[size_t(c.a)] -= shareA * push * c.normal;
        m_Velocities[size_t(c.b)] += (1.0f - shareA) * push * c.normal;
    }
}

void CPhysicsParticleSystem::SolvePowderAndTensile(float timeStep)
{
    const float diameter = Diameter();
    // How crowded each particle is: the sum of its neighbours' weights. Tension only draws particles that
    // lack neighbours, at the surface of a drop, so that it holds the drop together without squeezing it.
    std::vector<float> crowd;
    if (m_StepFlags & PHYSICS_PARTICLE_TENSILE)
    {
        crowd.assign(m_Positions.size(), 0.0f);
        for (const PhysicsParticleContact& c : m_Contacts)
        {
            crowd[size_t(c.a)] += c.weight;
            crowd[size_t(c.b)] += c.weight;
        }
    }
    for (const PhysicsParticleContact& c : m_Contacts)
    {
        const uint32_t flags = m_Flags[size_t(c.a)] | m_Flags[size_t(c.b)];
        if ((flags & (PHYSICS_PARTICLE_POWDER | PHYSICS_PARTICLE_TENSILE)) == 0 || c.distance <= b2_epsilon) continue;
        const float shareA = ShareOf(m_Flags[size_t(c.a)], m_Flags[size_t(c.b)]);
        if (shareA < 0.0f) continue;
        float push;
        if (flags & PHYSICS_PARTICLE_POWDER)
            // Powder pushes apart whatever is within reach and draws nothing closer.
            push = kPowder * c.weight * diameter / timeStep;
        else if (c.distance > diameter)
        {
            // Tension closes part of the gap to the rest spacing in each step: the two come together at no more
            // than that speed, so that they settle instead of swinging.
            const float exposed = 1.0f - 0.5f * (crowd[size_t(c.a)] + crowd[size_t(c.b)]) / kCrowded;
            if (exposed <= 0.0f) continue;
            const float closing = -kTensile * exposed * (c.distance - diameter) / timeStep;
            const float apart = b2Dot(m_Velocities[size_t(c.b)] - m_Velocities[size_t(c.a)], c.normal);
            if (apart <= closing) continue;
            push = closing - apart;
        }
        else
            continue;
        m_Velocities[size_t(c.a)] -= shareA * push * c.normal;
        m_Velocities[size_t(c.b)] += (1.0f - shareA) * push * c.normal;
    }
}

void CPhysicsParticleSystem::SolveViscous()
{
    for (const PhysicsParticleContact& c : m_Contacts)
    {
        if (((m_Flags[size_t(c.a)] | m_Flags[size_t(c.b)]) & PHYSICS_PARTICLE_VISCOUS) == 0) continue;
        const float shareA = ShareOf(m_Flags[size_t(c.a)], m_Flags[size_t(c.b)]);
        if (shareA < 0.0f) continue;
        const b2Vec2 change = kViscous * c.weight * (m_Velocities[size_t(c.b)] - m_Velocities[size_t(c.a)]);
        m_Velocities[size_t(c.a)] += 2.0f * shareA * change;
        m_Velocities[size_t(c.b)] -= 2.0f * (1.0f - shareA) * change;
    }
}

void CPhysicsParticleSystem::SolveRepulsive(float timeStep)
{
    const float diameter = Diameter();
    for (const PhysicsParticleContact& c : m_Contacts)
    {
        if (((m_Flags[size_t(c.a)] | m_Flags[size_t(c.b)]) & PHYSICS_PARTICLE_REPULSIVE) == 0) continue;
        // Particles of one group stay together; particles of no group each count as their own.
        const PhysicsParticleGroup* ga = m_Owners[size_t(c.a)];
        if (ga != nullptr && ga == m_Owners[size_t(c.b)]) continue;
        const float shareA = ShareOf(m_Flags[size_t(c.a)], m_Flags[size_t(c.b)]);
        if (shareA < 0.0f || c.distance <= b2_epsilon) continue;
        const float push = kRepulsive * c.weight * diameter / timeStep;
        m_Velocities[size_t(c.a)] -= shareA * push * c.normal;
        m_Velocities[size_t(c.b)] += (1.0f - shareA) * push * c.normal;
    }
}

void CPhysicsParticleSystem::SolveSprings(float timeStep)
{
    for (const PhysicsParticlePair& pair : m_Pairs)
    {
        if ((pair.flags & PHYSICS_PARTICLE_SPRING) == 0) continue;
        const float shareA = ShareOf(m_Flags[size_t(pair.a)], m_Flags[size_t(pair.b)]);
        if (shareA < 0.0f) continue;
        b2Vec2& va = m_Velocities[size_t(pair.a)];
        b2Vec2& vb = m_Velocities[size_t(pair.b)];
        // Where the step would take the two, and how far that is from the bond's length.
        const b2Vec2 d = (m_Positions[size_t(pair.b)] + timeStep * vb) - (m_Positions[size_t(pair.a)] + timeStep * va);
        const float length = d.Length();
        if (!(length > b2_epsilon) || !std::isfinite(length)) continue;
        const float strength = Part(kSpring * pair.strength);
        const b2Vec2 correction = (strength * (pair.rest - length) / (length * timeStep)) * d;
        va -= shareA * correction;
        vb += (1.0f - shareA) * correction;
    }
}

void CPhysicsParticleSystem::SolveElastic(float timeStep)
{
    for (const PhysicsParticleTriad& triad : m_Triads)
    {
        const int32_t corner[3] = {triad.a, triad.b, triad.c};
        const b2Vec2 rest[3] = {triad.pa, triad.pb, triad.pc};
        b2Vec2 next[3];
        for (int32_t n = 0; n < 3; ++n)
            next[n] = m_Positions[size_t(corner[n])] + timeStep * m_Velocities[size_t(corner[n])];
        const b2Vec2 centre = (1.0f / 3.0f) * (next[0] + next[1] + next[2]);
        // The turn that lays the triangle's shape best over where its corners are going.
        float sine = 0.0f, cosine = 0.0f;
        for (int32_t n = 0; n < 3; ++n)
        {
            sine += b2Cross(rest[n], next[n] - centre);
            cosine += b2Dot(rest[n], next[n] - centre);
        }
        const float length = std::sqrt(sine * sine + cosine * cosine);
        if (!(length > b2_epsilon) || !std::isfinite(length)) continue;
        b2Rot turn;
        turn.s = sine / length;
        turn.c = cosine / length;
        const float strength = Part(kElastic * triad.strength);
        for (int32_t n = 0; n < 3; ++n)
        {
            if (m_Flags[size_t(corner[n])] & PHYSICS_PARTICLE_WALL) continue;
            const b2Vec2 target = centre + b2Mul(turn, rest[n]);
            m_Velocities[size_t(corner[n])] += (strength / timeStep) * (target - next[n]);
        }
    }
}

void CPhysicsParticleSystem::SolveColourMixing()
{
    for (const PhysicsParticleContact& c : m_Contacts)
    {
        if ((m_Flags[size_t(c.a)] & m_Flags[size_t(c.b)] & PHYSICS_PARTICLE_COLOUR_MIXING) == 0) continue;
        PhysicsParticleColour& a = m_Colours[size_t(c.a)];
        PhysicsParticleColour& b = m_Colours[size_t(c.b)];
        const PhysicsParticleColour was = a;
        a = {MixByte(a.r, b.r), MixByte(a.g, b.g), MixByte(a.b, b.b), MixByte(a.a, b.a)};
        b = {MixByte(b.r, was.r), MixByte(b.g, was.g), MixByte(b.b, was.b), MixByte(b.a, was.a)};
    }
}

void CPhysicsParticleSystem::SolveBarriers(float timeStep)
{
    // Each particle is filed in the cells its path over this step crosses, and each barrier bond looks at the
    // particles filed in the cells its own sweep crosses. A path over more cells than there are particles
    // is kept in a list that every bond looks at.
    const float cellSize = kReach * Diameter();
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) return;
    const int64_t widest = std::max<int64_t>(4, GetParticleCount());
    auto cellOf = [cellSize](float v) { return int64_t(std::floor(v / cellSize)); };
    auto cell = [](int64_t cx, int64_t cy) { return int64_t(uint64_t(cx) << 32 ^ (uint64_t(cy) & 0xFFFFFFFFu)); };
    // The cells a box covers; false when they are too many or the box has no place.
    auto cover = [&](b2Vec2 lower, b2Vec2 upper, int64_t* x0, int64_t* y0, int64_t* x1, int64_t* y1)
    {
        if (!(std::fabs(lower.x / cellSize) < 1e12f && std::fabs(lower.y / cellSize) < 1e12f &&
              std::fabs(upper.x / cellSize) < 1e12f && std::fabs(upper.y / cellSize) < 1e12f))
            return false;
        *x0 = cellOf(lower.x), *y0 = cellOf(lower.y), *x1 = cellOf(upper.x), *y1 = cellOf(upper.y);
        // Each side first: over billions of cells each way their product passed the 64-bit range, and one that
        // came out below the limit had the path filed in every cell it spans, without end.
        const int64_t columns = *x1 - *x0 + 1, rows = *y1 - *y0 + 1;
        return columns <= widest && rows <= widest && columns * rows <= widest;
    };
    std::unordered_map<int64_t, std::vector<int32_t>> cells;
    std::vector<int32_t> everywhere;
    for (int32_t i = 0; i < GetParticleCount(); ++i)
    {
        if (m_Flags[size_t(i)] & PHYSICS_PARTICLE_WALL) continue;
        const b2Vec2 p0 = m_Positions[size_t(i)], p1 = p0 + timeStep * m_Velocities[size_t(i)];
        if (!p0.IsValid() || !p1.IsValid()) continue;
        int64_t x0, y0, x1, y1;
        if (!cover(b2Min(p0, p1), b2Max(p0, p1), &x0, &y0, &x1, &y1))
        {
            everywhere.push_back(i);
            continue;
        }
        for (int64_t cy = y0; cy <= y1; ++cy)
            for (int64_t cx = x0; cx <= x1; ++cx)
                cells[cell(cx, cy)].push_back(i);
    }
    for (const PhysicsParticlePair& pair : m_Pairs)
    {
        if ((pair.flags & PHYSICS_PARTICLE_BARRIER) == 0) continue;
        const b2Vec2 a0 = m_Positions[size_t(pair.a)], b0 = m_Positions[size_t(pair.b)];
        const b2Vec2 va = m_Velocities[size_t(pair.a)], vb = m_Velocities[size_t(pair.b)];
        const b2Vec2 a1 = a0 + timeStep * va, b1 = b0 + timeStep * vb;
        const b2Vec2 line = b1 - a1;
        const float lengthSquared = line.LengthSquared();
        // A bond stretched past twice the reach is torn open: it leaves a gap.
        if (!(lengthSquared > b2_epsilon) || !(lengthSquared <= 4.0f * cellSize * cellSize)) continue;
        // A barrier holds back other particles; its own group's are held by their own bonds.
        const PhysicsParticleGroup* owner = m_Owners[size_t(pair.a)];
        auto stop = [&](int32_t i)
        {
            if (i == pair.a || i == pair.b || (owner != nullptr && m_Owners[size_t(i)] == owner)) return;
            const b2Vec2 p0 = m_Positions[size_t(i)];
            const b2Vec2 p1 = p0 + timeStep * m_Velocities[size_t(i)];
            const float before = b2Cross(b0 - a0, p0 - a0), after = b2Cross(line, p1 - a1);
            if (!(before * after < 0.0f)) return;
            // Where along the line it would cross, at the end of the step.
            const float t = b2Dot(p1 - a1, line) / lengthSquared;
            if (t < 0.0f || t > 1.0f) return;
            // Stopped at the line, it moves on with it.
            m_Velocities[size_t(i)] = va + t * (vb - va);
        };
        int64_t x0, y0, x1, y1;
        if (cover(b2Min(b2Min(a0, b0), b2Min(a1, b1)), b2Max(b2Max(a0, b0), b2Max(a1, b1)), &x0, &y0, &x1, &y1))
            for (int64_t cy = y0; cy <= y1; ++cy)
                for (int64_t cx = x0; cx <= x1; ++cx)
                {
                    auto found = cells.find(cell(cx, cy));
                    if (found == cells.end()) continue;
                    for (int32_t i : found->second)
                        stop(i);
                }
        for (int32_t i : everywhere)
            stop(i);
    }
}

void CPhysicsParticleSystem::SolveBodies(float timeStep)
{
    b2World* world = m_pWorld->GetWorld();
    const float stride = kStride * 2.0f * m_Radius;
    const float particleMass = m_Density * stride * stride;
    for (size_t i = 0; i < m_Positions.size(); ++i)
    {
        if (m_Flags[i] & PHYSICS_PARTICLE_WALL) continue;
        const b2Vec2 from = m_Positions[i];
        const b2Vec2 to = from + timeStep * m_Velocities[i];
        if (!from.IsValid() || !to.IsValid())
        {
            m_Positions[i] = to;
            continue;
        }
        if ((to - from).LengthSquared() <= b2_epsilon * b2_epsilon) continue;
        PathCast cast;
        world->RayCast(&cast, from, to);
        if (!cast.m_Hit)
        {
            m_Positions[i] = to;
            continue;
        }
        // Stopped at the surface, the particle keeps only the speed along it; what it loses pushes a body
        // that can move.
        m_Positions[i] = cast.m_Point + b2_linearSlop * cast.m_Normal;
        const b2Vec2 surface = cast.m_pBody->GetLinearVelocityFromWorldPoint(cast.m_Point);
        const float into = b2Dot(m_Velocities[i] - surface, cast.m_Normal);
        if (into >= 0.0f) continue;
        m_Velocities[i] -= into * cast.m_Normal;
        // A particle mass that is no number or beyond the float range would send the body to no place, and so
        // would a push that speeds the body past the float range: its instance's body takes only what it can.
        const b2Vec2 impulse = particleMass * into * cast.m_Normal;
        const CInstance* instance = reinterpret_cast<const CInstance*>(cast.m_pBody->GetUserData().pointer);
        CPhysicsObject* object = instance != nullptr ? instance->m_pPhysicsObject : nullptr;
        if (object != nullptr && object->m_pBody == cast.m_pBody && impulse.IsValid())
            object->ApplyImpulse(cast.m_Point.x, cast.m_Point.y, impulse.x, impulse.y);
    }
}

void CPhysicsParticleSystem::Step(float timeStep)
{
    DestroyMarkedGroups();
    RemoveZombies();
    if (m_Positions.empty() || timeStep <= 0.0f) return;
    const b2Vec2 pull = m_pWorld->GetWorld()->GetGravity();
    const b2Vec2 gravity(ScaledPull(m_GravityScale, pull.x), ScaledPull(m_GravityScale, pull.y));
    m_StepFlags = 0;
    for (size_t i = 0; i < m_Velocities.size(); ++i)
    {
        m_StepFlags |= m_Flags[i];
        if (m_Flags[i] & PHYSICS_PARTICLE_WALL)
            m_Velocities[i].SetZero();
        else
            m_Velocities[i] += timeStep * gravity;
    }
    uint32_t groupFlags = 0;
    for (const PhysicsParticleGroup* group : m_AllGroups)
        groupFlags |= group->m_GroupFlags;
    // Plain particles only meet those they overlap; other kinds reach further.
    const float diameter = Diameter();
    if (!(diameter > 0.0f) || !std::isfinite(diameter))
        m_Contacts.clear();
    else
        FindContacts((m_StepFlags & kReachFlags) ? kReach * diameter : diameter);
    if (m_StepFlags & PHYSICS_PARTICLE_REACTIVE) SolveReactive();
    SolvePressure(timeStep);
    if (groupFlags & PHYSICS_GROUP_SOLID) SolveSolid(timeStep);
    if (m_StepFlags & (PHYSICS_PARTICLE_POWDER | PHYSICS_PARTICLE_TENSILE)) SolvePowderAndTensile(timeStep);
    if (m_StepFlags & PHYSICS_PARTICLE_VISCOUS) SolveViscous();
    if (m_StepFlags & PHYSICS_PARTICLE_REPULSIVE) SolveRepulsive(timeStep);
    if (!m_Pairs.empty()) SolveSprings(timeStep);
    if (!m_Triads.empty()) SolveElastic(timeStep);
    if (m_StepFlags & PHYSICS_PARTICLE_COLOUR_MIXING) SolveColourMixing();
    SolveRigid(timeStep);
    if (!m_Pairs.empty() && (m_StepFlags & PHYSICS_PARTICLE_BARRIER)) SolveBarriers(timeStep);
    SolveBodies(timeStep);
}

CPhysicsParticleSystem* CPhysicsWorld::GetParticleSystem()
{
    if (m_pParticleSystem == nullptr) m_pParticleSystem = std::make_unique<CPhysicsParticleSystem>(this);
    return m_pParticleSystem.get();
}

void PhysicsParticles_Step(CPhysicsWorld* world, float timeStep)
{
    if (world != nullptr) world->GetParticleSystem()->Step(timeStep);
}
