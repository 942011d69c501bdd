// A particle group whose shape lies far from the origin, where a float no longer changes by one particle
// spacing added to it: the group is still made, and it is filled in a bounded number of steps.
#include "tests/Physics/PhysicsCallFixture.h"

class ParticleFarGroup : public PhysicsCallFixture
{
};

TEST_F(ParticleFarGroup, AShapeFarFromTheOriginIsFilledAndTheCallReturns)
{
    // Half a pixel of radius: particles 0.75 pixels apart, a few million metres out.
    Call("physics_particle_set_radius", {0.5});
    Call("physics_particle_group_begin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0});
    Call("physics_particle_group_polygon", {});
    const double far = 4e7;
    for (const auto& [x, y] : {std::pair{far, far}, {far + 30.0, far}, {far, far + 30.0}})
        Call("physics_particle_group_add_point", {x, y});
    const double group = Call("physics_particle_group_end", {});
    ASSERT_GE(group, 0);
    const double count = Call("physics_particle_group_count", {group});
    EXPECT_GT(count, 0);
    // At most one particle for each point of the grid over the shape's box.
    EXPECT_LE(count, (30.0 / 0.75 + 2) * (30.0 / 0.75 + 2));
    EXPECT_TRUE(Reported(""));
}
