// Each shape is a coverage function of a point relative to the image centre (radius 1 at the edge's
// middle), sampled 4 x 4 times per pixel so hard edges come out smooth. Noise is a fixed hash: the images
// are the same on every build.
#include "Files/Particle/ParticleShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 4;

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Smooth value noise over a grid of `cells` per unit, from a fixed integer hash.
double Hash(int x, int y, uint32_t salt)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, double cells, uint32_t salt)
{
    const double fx = (x + 1.0) * cells, fy = (y + 1.0) * cells;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = Hash(ix, iy, salt), b = Hash(ix + 1, iy, salt);
    const double c = Hash(ix, iy + 1, salt), d = Hash(ix + 1, iy + 1, salt);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Two octaves, 0..1.
double Turbulence(double x, double y, uint32_t salt)
{
    return Noise(x, y, 3.0, salt) * 0.65 + Noise(x, y, 7.0, salt + 1) * 0.35;
}

// Distance from a point to the segment from the centre outward along an angle, with length len.
double RayDistance(double x, double y, double angle, double len)
{
    const double dx = std::cos(angle), dy = std::sin(angle);
    const double t = std::clamp(x * dx + y * dy, 0.0, len);
    return std::hypot(x - t * dx, y - t * dy);
}

bool InStar(double x, double y)
{
    // A five-pointed star, point up: inside when the point lies within the polygon of ten corners.
    double corners[10][2];
    for (int i = 0; i < 10; ++i)
    {
        const double r = i % 2 == 0 ? 0.95 : 0.4;
        const double a = -kPi / 2 + i * kPi / 5;
        corners[i][0] = r * std::cos(a);
        corners[i][1] = r * std::sin(a);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++)
    {
        const double xi = corners[i][0], yi = corners[i][1], xj = corners[j][0], yj = corners[j][1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

bool InSnowflake(double x, double y)
{
    constexpr double kWidth = 0.06;
    for (int arm = 0; arm < 6; ++arm)
    {
        const double a = arm * kPi / 3;
        if (RayDistance(x, y, a, 0.9) < kWidth) return true;
        // Two branches on each arm, leaning outward.
        for (double at : {0.45, 0.7})
        {
            const double bx = at * std::cos(a), by = at * std::sin(a);
            const double len = 0.55 * (1.0 - at) + 0.05;
            if (RayDistance(x - bx, y - by, a + kPi / 4, len) < kWidth * 0.8) return true;
            if (RayDistance(x - bx, y - by, a - kPi / 4, len) < kWidth * 0.8) return true;
        }
    }
    return false;
}

// Hard-edged shapes answer 0 or 1 per sample; soft ones answer their own coverage.
double Coverage(int shape, double x, double y)
{
    const double r = std::hypot(x, y);
    switch (shape)
    {
    case 0:
        return std::fabs(x) < 0.0625 && std::fabs(y) < 0.0625 ? 1.0 : 0.0;
    case 1:
        return r < 0.95 ? 1.0 : 0.0;
    case 2:
        return std::fabs(x) < 0.95 && std::fabs(y) < 0.95 ? 1.0 : 0.0;
    case 3:
        return std::fabs(y) < 0.08 && std::fabs(x) < 0.97 ? 1.0 : 0.0;
    case 4:
        return InStar(x, y) ? 1.0 : 0.0;
    case 5:
        return r < 0.95 && r > 0.83 ? 1.0 : 0.0;
    case 6:
        return Clamp01(1.0 - std::fabs(r - 0.75) / 0.2);
    case 7:
        return Clamp01(1.0 - r);
    case 8:
    {
        const double glow = std::exp(-r * r * 10.0);
        const double rays = std::max(Clamp01(1.0 - std::fabs(x) * 12.0), Clamp01(1.0 - std::fabs(y) * 12.0));
        return Clamp01(glow + rays * Clamp01(1.0 - r) * 0.7);
    }
    case 9:
    {
        double best = 0.0;
        for (int ray = 0; ray < 8; ++ray)
        {
            const double len = ray % 2 == 0 ? 0.95 : 0.55;
            const double d = RayDistance(x, y, ray * kPi / 4, len);
            const double along = Clamp01(1.0 - r / len);
            best = std::max(best, Clamp01(1.0 - d / (0.02 + 0.08 * along)) * along);
        }
        return Clamp01(best + std::exp(-r * r * 60.0));
    }
    case 10:
    {
        const double edge = 0.65 + 0.3 * Turbulence(x, y, 10);
        return Clamp01((edge - r) / 0.25) * (0.55 + 0.45 * Turbulence(x, y, 20));
    }
    case 11:
    {
        const double edge = 0.7 + 0.25 * Turbulence(x, y, 30);
        return Clamp01((edge - r) / 0.45) * (0.7 + 0.3 * Turbulence(x, y, 40));
    }
    case 12:
    {
        const double edge = 0.6 + 0.35 * Turbulence(x, y, 50);
        return Clamp01((edge - r) / 0.6) * (0.5 + 0.5 * Turbulence(x, y, 60));
    }
    case 13:
        return InSnowflake(x, y) ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}
} // namespace

bool ParticleShape_Rasterise(int32_t shape, uint8_t* alpha)
{
    constexpr int side = PARTICLE_SHAPE_SIDE;
    std::memset(alpha, 0, size_t(side) * side);
    if (shape < 0 || shape > 13) return false;
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px)
        {
            double sum = 0.0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                {
                    const double x = (px + (sx + 0.5) / kSamples) / (side / 2.0) - 1.0;
                    const double y = (py + (sy + 0.5) / kSamples) / (side / 2.0) - 1.0;
                    sum += Coverage(shape, x, y);
                }
            alpha[py * side + px] = uint8_t(std::lround(Clamp01(sum / (kSamples * kSamples)) * 255.0));
        }
    return true;
}
