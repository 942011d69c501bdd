// The particle and particle-group built-ins and the two physics debug-drawing built-ins: argument
// conversions, the missing-world reports that name each built-in, and buffers and lists by index.
#include "Files/Function/Function_Physics_Joints.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Physics/PhysicsDebugDraw.h"
#include "Files/Physics/PhysicsParticle.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Support/DS_List.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Particles puts the built-in's name and "()" in front of this text; the two debug-drawing
// built-ins show it alone.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";

// Null covers both no running room and a room without a physics world. The radius built-ins call
// it again for the scale, after Particles has found the world present.
CPhysicsWorld* World()
{
    return Run_Room != nullptr ? Run_Room->m_pPhysicsWorld.get() : nullptr;
}

// The room's particles; null after the report that names the built-in.
CPhysicsParticleSystem* Particles(const char* name)
{
    CPhysicsWorld* world = World();
    if (world == nullptr)
    {
        // The text reads, for example, "physics_particle_count() The current room does not have a
        // physics world representation".
        Error_ShowAction((std::string(name) + "() " + kNoWorld).c_str(), false);
        return nullptr;
    }
    return world->GetParticleSystem();
}

// Rounds to nearest, ties to even by default, and clamps to the int32 range: 2.5 gives 2 and 1e10
// gives INT32_MAX. NaN fails the range test and gives INT32_MIN, so the cast only sees values that
// fit.
int32_t Rounded(RValue* arguments, int32_t i)
{
    const double value = std::nearbyint(ZVGetReal(arguments, i));
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) return value > 0.0 ? INT32_MAX : INT32_MIN;
    return int32_t(value);
}

// Colours are rounded and taken by their low 32 bits, as the drawing built-ins take them: one with alpha bits above
// its 24 colour bits (as the pixel reads answer) keeps its colour. No number reads as black.
int32_t Colour(RValue* arguments, int32_t i)
{
    // Rounded is not used here because its clamp would destroy a colour with alpha: 4278190335
    // (0xFF0000FF) would become 0x7FFFFFFF. This way the 32 bits survive, and the result is
    // -16776961, the same bits read as signed.
    const double value = std::nearbyint(ZVGetReal(arguments, i));
    // Both bounds are strict, as 2 to the 63rd is itself outside int64 and its cast would be
    // undefined. NaN fails the comparisons and gives 0.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    // The step through int64 lets negative numbers wrap: -1 becomes 0xFFFFFFFF. Casting a negative
    // double straight to an unsigned type is undefined.
    return int32_t(uint32_t(uint64_t(int64_t(value))));
}

// Flag words are truncated toward zero and keep their bits.
uint32_t Flags(RValue* arguments, int32_t i)
{
    // Truncation and not rounding: 3.9 gives 3, where Rounded would give 4.
    const double value = std::trunc(ZVGetReal(arguments, i));
    // The range joins the signed and the unsigned 32-bit ranges, so a word with its top bit set
    // may arrive in either form: -2147483648 and 2147483648 both give 0x80000000. Anything
    // outside, and NaN, gives no flags at all instead of a clamped value with many bits set.
    if (!(value >= -2147483648.0 && value <= 4294967295.0)) return 0;
    return value < 0.0 ? uint32_t(int32_t(value)) : uint32_t(value);
}

// Narrows only and changes no units. Positions and sizes go on as the script gave them; the radius
// setter is the one place in these built-ins that scales its argument.
float Float(RValue* arguments, int32_t i)
{
    return float(ZVGetReal(arguments, i));
}

// The handle of the buffer an argument names, which a buffer made later in the same slot does not answer to:
// a script object's valueOf, run by the conversion of a further argument, may delete the buffer. No handle
// after the report when there is none.
uint64_t BufferArgument(RValue* arguments, int32_t i)
{
    // Callers keep this handle through their remaining conversions and ask Buffer_GetFromHandle
    // for the buffer only at the end, so no buffer pointer is held while script code may run.
    const uint64_t handle = Buffer_Handle(Rounded(arguments, i));
    if (handle == BUFFER_NO_HANDLE) Error_ShowAction("Illegal Buffer Index", false);
    return handle;
}

// Declares particles in the calling function and returns from it when there is no world. It
// expands to several statements and leaves out the last semicolon, so it belongs at the top level
// of a void function, never as the body of an if without braces. Being first, it also keeps the
// arguments unconverted when there is no world.
#define PARTICLES(name)                                                                                                \
    CPhysicsParticleSystem* particles = Particles(name);                                                               \
    if (particles == nullptr) return

// The same for built-ins with an answer. It needs the RValue parameter to be called result, and
// writes -1 before the test so that a missing world, or a later early return, leaves -1 behind.
#define PARTICLES_OR_MINUS_ONE(name)                                                                                   \
    ZVSetReal(result, -1.0);                                                                                           \
    CPhysicsParticleSystem* particles = Particles(name);                                                               \
    if (particles == nullptr) return

// Argument 0 is a flag word, 1 to 4 and 6 are floats, 5 is a colour and 7 a rounded integer. The
// answer is whatever CreateParticle returns, replacing the -1.
void F_ParticleCreate(RValue* result, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_create");
    ZVSetReal(result, particles->CreateParticle(Flags(a, 0), Float(a, 1), Float(a, 2), Float(a, 3), Float(a, 4),
                                                Colour(a, 5), Float(a, 6), Rounded(a, 7)));
}

void F_ParticleDelete(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_delete");
    particles->DeleteParticle(Rounded(a, 0));
}

// The three numbers are passed on without scaling, as are those of the box and polygon forms.
void F_ParticleDeleteCircle(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_delete_region_circle");
    particles->DeleteParticlesInCircle(Float(a, 0), Float(a, 1), Float(a, 2));
}

void F_ParticleDeleteBox(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_delete_region_box");
    particles->DeleteParticlesInBox(Float(a, 0), Float(a, 1), Float(a, 2), Float(a, 3));
}

// The outline comes from a list of numbers laid out as x, y, x, y. The values are copied out
// first, so the particle system gets a plain float array.
void F_ParticleDeletePoly(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_delete_region_poly");
    CDS_List* list = DsList_FromIndex(Rounded(a, 0));
    if (list == nullptr)
    {
        Error_ShowAction("Data structure with index does not exist.", false);
        return;
    }
    // Counts points, not list items, and takes eight at most. A list of 19 items holds 9 whole
    // pairs and is cut to 8 points, so 16 items are read; a list of 5 gives 2 points, and the odd
    // last item is ignored.
    const int32_t count = std::min(list->Size() / 2, 8);
    // An empty list, or one with a single item, has no whole point, and the call ends without a
    // report.
    if (count == 0) return;
    std::vector<float> points;
    for (int32_t i = 0; i < count * 2; ++i)
    {
        const RValue* item = list->GetItem(i);
        // An item that is missing or not a number still adds a 0, so the x and y of the points
        // after it do not change places.
        points.push_back(item != nullptr && ZVIsNumber(*item) ? float(BufferItem_Real(item)) : 0.0f);
    }
    // The length passed is the number of points, half the number of floats in the array.
    particles->DeleteParticlesInPolygon(points.data(), count);
}

// The index is rounded but the flags are truncated and keep all 32 bits, so the two conversions
// must not be swapped.
void F_ParticleSetFlags(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_set_flags");
    particles->SetParticleFlags(Rounded(a, 0), Flags(a, 1));
}

void F_ParticleSetCategoryFlags(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_set_category_flags");
    particles->SetParticleCategoryFlags(Rounded(a, 0), Flags(a, 1));
}

void F_ParticleDraw(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particles_draw");
    particles->DrawParticleSprites(Flags(a, 0), Rounded(a, 1), Rounded(a, 2), Rounded(a, 3));
}

// The first four arguments are those of the plain form. Three floats, a colour and a last float
// follow, with the colour going through Colour so that alpha bits do not clamp it.
void F_ParticleDrawExt(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particles_draw");
    particles->DrawParticleSpritesExt(Flags(a, 0), Rounded(a, 1), Rounded(a, 2), Rounded(a, 3), Float(a, 4),
                                      Float(a, 5), Float(a, 6), Colour(a, 7), Float(a, 8));
}

void F_ParticleCount(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_count");
    ZVSetReal(result, particles->GetParticleCount());
}

// The data goes into the buffer, and the result stays -1 even after a successful call. The buffer
// argument is converted first and a bad index is reported before the flags are looked at.
void F_ParticleGetData(RValue* result, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_data");
    const uint64_t handle = BufferArgument(a, 0);
    if (handle == BUFFER_NO_HANDLE) return;
    // Flags are converted as an unsigned word and then passed as int32, which keeps the bits:
    // 4294967295 arrives as -1.
    const int32_t flags = int32_t(Flags(a, 1));
    // If converting the flags deleted the buffer, the handle finds nothing and the call ends
    // without writing or reporting.
    if (IBuffer* buffer = Buffer_GetFromHandle(handle)) particles->GetParticleData(buffer, flags);
}

// Converts the buffer (argument 1) first, then the flags, and the particle index (argument 0)
// last. A bad buffer index is therefore reported before the other two are evaluated, and the
// buffer itself is fetched after all three.
void F_ParticleGetDataParticle(RValue* result, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_get_data_particle");
    const uint64_t handle = BufferArgument(a, 1);
    if (handle == BUFFER_NO_HANDLE) return;
    const int32_t flags = int32_t(Flags(a, 2));
    const int32_t particle = Rounded(a, 0);
    if (IBuffer* buffer = Buffer_GetFromHandle(handle)) particles->GetParticleDataOne(buffer, flags, particle);
}

void F_ParticleGetMaxCount(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_max_count");
    ZVSetReal(result, particles->m_MaxCount);
}

// The radius is stored at the world's scale, so the division undoes the multiplication in the
// setter. With m_PixelToMetre at 0.1, a radius set as 5 is stored as 0.5 and read back as 5.
void F_ParticleGetRadius(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_radius");
    ZVSetReal(result, particles->m_Radius / World()->m_PixelToMetre);
}

// Density, damping and gravity scale are read as stored, with no scale applied, to match their
// setters.
void F_ParticleGetDensity(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_density");
    ZVSetReal(result, particles->m_Density);
}

void F_ParticleGetDamping(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_damping");
    ZVSetReal(result, particles->m_Damping);
}

void F_ParticleGetGravityScale(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_gravity_scale");
    ZVSetReal(result, particles->m_GravityScale);
}

// Rounded first, so 99.6 sets 100, and numbers beyond the int32 range are clamped to its ends.
void F_ParticleSetMaxCount(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_set_max_count");
    particles->m_MaxCount = Rounded(a, 0);
}

// The scale must be the one the getter divides by, so both take it from the current room's world.
// A change to one side needs the same change to the other.
void F_ParticleSetRadius(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_set_radius");
    particles->m_Radius = Float(a, 0) * World()->m_PixelToMetre;
}

// The value passes through a float, so a density of 0.1 reads back as about 0.1000000015. The
// damping and gravity scale setters behave the same way.
void F_ParticleSetDensity(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_set_density");
    particles->m_Density = Float(a, 0);
}

void F_ParticleSetDamping(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_set_damping");
    particles->m_Damping = Float(a, 0);
}

void F_ParticleSetGravityScale(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_set_gravity_scale");
    particles->m_GravityScale = Float(a, 0);
}

// Starts a group from twelve arguments: two flag words, six floats, a colour at 8, two floats and
// a rounded integer. The shape and point built-ins below take no group argument, so the group
// being built is kept by the particle system between the calls, and the script's order of calls
// matters.
void F_GroupBegin(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_group_begin");
    particles->BeginParticleGroup(Flags(a, 0), Flags(a, 1), Float(a, 2), Float(a, 3), Float(a, 4), Float(a, 5),
                                  Float(a, 6), Float(a, 7), Colour(a, 8), Float(a, 9), Float(a, 10), Rounded(a, 11));
}

void F_GroupCircle(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_group_circle");
    particles->SetParticleGroupCircle(Float(a, 0));
}

void F_GroupBox(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_group_box");
    particles->SetParticleGroupBox(Float(a, 0), Float(a, 1));
}

void F_GroupPolygon(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    PARTICLES("physics_particle_group_polygon");
    particles->SetParticleGroupPolygon();
}

// Called once for each point; the pair goes straight to the particle system, which does the
// collecting.
void F_GroupAddPoint(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_group_add_point");
    particles->AddParticleGroupPoint(Float(a, 0), Float(a, 1));
}

// Finishes the group being built and answers what EndParticleGroup returns; only a missing world
// leaves the -1 set here.
void F_GroupEnd(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_group_end");
    ZVSetReal(result, particles->EndParticleGroup());
}

void F_GroupJoin(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_group_join");
    particles->JoinParticleGroups(Rounded(a, 0), Rounded(a, 1));
}

void F_GroupDelete(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_group_delete");
    particles->DeleteParticleGroup(Rounded(a, 0));
}

void F_GroupSetFlags(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES("physics_particle_set_group_flags");
    particles->SetParticleGroupFlags(Rounded(a, 0), Flags(a, 1));
}

// The -1 of a missing world is replaced by whatever the particle system answers for the rounded
// group number.
void F_GroupGetFlags(RValue* result, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_get_group_flags");
    ZVSetReal(result, particles->GetParticleGroupFlags(Rounded(a, 0)));
}

void F_GroupCount(RValue* result, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_group_count");
    ZVSetReal(result, particles->GetParticleGroupCount(Rounded(a, 0)));
}

// Follows the single-particle form: buffer first, then flags, then the group from argument 0, and
// only then the buffer pointer, which is null if a conversion deleted the buffer.
void F_GroupGetData(RValue* result, CInstance*, CInstance*, int32_t, RValue* a)
{
    PARTICLES_OR_MINUS_ONE("physics_particle_group_get_data");
    const uint64_t handle = BufferArgument(a, 1);
    if (handle == BUFFER_NO_HANDLE) return;
    const int32_t flags = int32_t(Flags(a, 2));
    const int32_t group = Rounded(a, 0);
    if (IBuffer* buffer = Buffer_GetFromHandle(handle)) particles->GetParticleGroupData(buffer, flags, group);
}

// The order carries meaning. Every enumerator indexes kNames in F_GroupGet, and Mass to AngVel
// also index its values array, so the first seven must stay first and in step with both lists. A
// value with its own getter, like X, belongs after AngVel.
enum class GroupValue
{
    Mass,
    Inertia,
    CentreX,
    CentreY,
    VelX,
    VelY,
    AngVel,
    X,
    Y,
    Angle
};

// One body serves ten built-ins. Each enumerator makes a separate function with its own address,
// so a registered routine needs no extra argument to know which value it answers.
template <GroupValue Which> void F_GroupGet(RValue* result, CInstance*, CInstance*, int32_t, RValue* a)
{
    static constexpr const char* kNames[] = {
        "physics_particle_group_get_mass",   "physics_particle_group_get_inertia", "physics_particle_group_get_centre_x",
        "physics_particle_group_get_centre_y", "physics_particle_group_get_vel_x", "physics_particle_group_get_vel_y",
        "physics_particle_group_get_ang_vel", "physics_particle_group_get_x",      "physics_particle_group_get_y",
        "physics_particle_group_get_angle"};
    PARTICLES_OR_MINUS_ONE(kNames[int(Which)]);
    const int32_t slot = Rounded(a, 0);
    float value = 0.0f;
    // The choice is made at compile time and the other branches are dropped. X, Y and Angle are 7,
    // 8 and 9, so they must not reach the seven-element array in the last branch.
    if constexpr (Which == GroupValue::X)
        value = particles->GetParticleGroupX(slot);
    else if constexpr (Which == GroupValue::Y)
        value = particles->GetParticleGroupY(slot);
    else if constexpr (Which == GroupValue::Angle)
        value = particles->GetParticleGroupAngle(slot);
    else
    {
        // All the statistics are fetched for each single value asked. For VelX, which is 4, the
        // fifth entry, s.velocity.x, is picked.
        const PhysicsGroupStatistics s = particles->GetParticleGroupStatistics(slot);
        const float values[] = {s.mass, s.inertia, s.centre.x, s.centre.y, s.velocity.x, s.velocity.y,
                                s.angularVelocity};
        value = values[int(Which)];
    }
    ZVSetReal(result, value);
}

// Reports a missing world before the flags are converted, and then passes the flag word on as a
// signed integer with its bits unchanged.
void F_WorldDrawDebug(RValue*, CInstance*, CInstance*, int32_t, RValue* a)
{
    CPhysicsWorld* world = World();
    if (world == nullptr)
    {
        Error_ShowAction(kNoWorld, false);
        return;
    }
    world->DrawDebug(int32_t(Flags(a, 0)));
}

// Draws the calling instance's own body. The current room must have a world even when the body
// belongs to another one, and an instance without a body is skipped without a report.
void F_DrawDebug(RValue*, CInstance* self, CInstance*, int32_t, RValue*)
{
    CPhysicsWorld* world = World();
    if (world == nullptr)
    {
        Error_ShowAction(kNoWorld, false);
        return;
    }
    if (self == nullptr || self->m_pPhysicsObject == nullptr) return;
    // A body waiting in a kept room's world is drawn where it is at that world's scale.
    const CPhysicsWorld* own = self->m_pPhysicsObject->m_pWorld;
    // Inverts the scale to go from the world's units to pixels: 0.1 gives a factor of 10. The
    // body's own world decides, and the current room's is used only when the body has none.
    PhysicsDebug_DrawObject(self->m_pPhysicsObject, 1.0f / (own != nullptr ? own : world)->m_PixelToMetre);
}

// One row of the table below: a built-in's name, its routine and how many arguments it takes.
struct Registration
{
    const char* name;
    TRoutine routine;
    int32_t arguments;
};
} // namespace

void Physics_RegisterParticleFunctions()
{
    // The last number in a row is one more than the highest argument index the routine reads, so
    // physics_particle_draw_ext, which reads up to index 8, has 9. Change both together. The group
    // getters repeat one template, so the enumerator in a row must fit the name beside it.
    static const Registration kTable[] = {
        {"physics_particle_create", F_ParticleCreate, 8},
        {"physics_particle_delete", F_ParticleDelete, 1},
        {"physics_particle_delete_region_circle", F_ParticleDeleteCircle, 3},
        {"physics_particle_delete_region_box", F_ParticleDeleteBox, 4},
        {"physics_particle_delete_region_poly", F_ParticleDeletePoly, 1},
        {"physics_particle_set_flags", F_ParticleSetFlags, 2},
        {"physics_particle_set_category_flags", F_ParticleSetCategoryFlags, 2},
        {"physics_particle_draw", F_ParticleDraw, 4},
        {"physics_particle_draw_ext", F_ParticleDrawExt, 9},
        {"physics_particle_count", F_ParticleCount, 0},
        {"physics_particle_get_data", F_ParticleGetData, 2},
        {"physics_particle_get_data_particle", F_ParticleGetDataParticle, 3},
        {"physics_particle_get_max_count", F_ParticleGetMaxCount, 0},
        {"physics_particle_get_radius", F_ParticleGetRadius, 0},
        {"physics_particle_get_density", F_ParticleGetDensity, 0},
        {"physics_particle_get_damping", F_ParticleGetDamping, 0},
        {"physics_particle_get_gravity_scale", F_ParticleGetGravityScale, 0},
        {"physics_particle_set_max_count", F_ParticleSetMaxCount, 1},
        {"physics_particle_set_radius", F_ParticleSetRadius, 1},
        {"physics_particle_set_density", F_ParticleSetDensity, 1},
        {"physics_particle_set_damping", F_ParticleSetDamping, 1},
        {"physics_particle_set_gravity_scale", F_ParticleSetGravityScale, 1},
        {"physics_particle_group_begin", F_GroupBegin, 12},
        {"physics_particle_group_circle", F_GroupCircle, 1},
        {"physics_particle_group_box", F_GroupBox, 2},
        {"physics_particle_group_polygon", F_GroupPolygon, 0},
        {"physics_particle_group_add_point", F_GroupAddPoint, 2},
        {"physics_particle_group_end", F_GroupEnd, 0},
        {"physics_particle_group_join", F_GroupJoin, 2},
        {"physics_particle_group_delete", F_GroupDelete, 1},
        {"physics_particle_set_group_flags", F_GroupSetFlags, 2},
        {"physics_particle_get_group_flags", F_GroupGetFlags, 1},
        {"physics_particle_group_count", F_GroupCount, 1},
        {"physics_particle_group_get_data", F_GroupGetData, 3},
        {"physics_particle_group_get_mass", F_GroupGet<GroupValue::Mass>, 1},
        {"physics_particle_group_get_inertia", F_GroupGet<GroupValue::Inertia>, 1},
        {"physics_particle_group_get_centre_x", F_GroupGet<GroupValue::CentreX>, 1},
        {"physics_particle_group_get_centre_y", F_GroupGet<GroupValue::CentreY>, 1},
        {"physics_particle_group_get_vel_x", F_GroupGet<GroupValue::VelX>, 1},
        {"physics_particle_group_get_vel_y", F_GroupGet<GroupValue::VelY>, 1},
        {"physics_particle_group_get_ang_vel", F_GroupGet<GroupValue::AngVel>, 1},
        {"physics_particle_group_get_x", F_GroupGet<GroupValue::X>, 1},
        {"physics_particle_group_get_y", F_GroupGet<GroupValue::Y>, 1},
        {"physics_particle_group_get_angle", F_GroupGet<GroupValue::Angle>, 1},
    };
    for (const Registration& r : kTable)
        Function_Add(r.name, r.routine, r.arguments, false);
}

// The debug-drawing pair is registered apart from the particle table, so whoever sets up the
// built-ins must call this function as well.
void Physics_RegisterDebugDrawFunctions()
{
    Function_Add("physics_world_draw_debug", F_WorldDrawDebug, 1, false);
    Function_Add("physics_draw_debug", F_DrawDebug, 0, false);
}
