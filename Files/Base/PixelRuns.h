// Walks of room pixels by runs: over a span where the image pixel a room pixel maps to changes only one way,
// the pixels that map to the same one are passed over together, so that a mask scaled up far costs what its
// image does, not what its box in the room does. The sprite pair and single-sprite tests and the skeleton
// against a sprite walk this way.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// An image column or row from a mapped coordinate, rounded down (the single-sprite tests) or toward zero (the
// pair and skeleton tests); -1 and size stand for every place before and beyond the image, so the key never
// turns back while the coordinate does not.
inline int32_t LineKey(double value, int32_t size, bool truncate)
{
    if (std::isnan(value)) return -1;
    const double line = truncate ? std::trunc(value) : std::floor(value);
    return line < 0 ? -1 : line >= size ? size : int32_t(line);
}

// A run of room pixels first..last that share one key.
struct PixelRun
{
    int64_t first, last;
    std::pair<int32_t, int32_t> key;
};

// The runs of room pixels from..to over which a key that never turns back stays the same, each with its first
// and last pixel and its key, visited in order until the visit answers true. A run is passed over in doubling
// steps, then halving ones.
template <typename Key, typename Visit> bool AnyRun(int64_t from, int64_t to, Key key, Visit visit)
{
    for (int64_t p = from; p <= to;)
    {
        const std::pair<int32_t, int32_t> k = key(p);
        int64_t last = p;
        for (int64_t step = 1; step > 0;)
            if (step <= to - last && key(last + step) == k)
            {
                last += step;
                step *= 2;
            }
            else
                step /= 2;
        if (visit(PixelRun{p, last, k})) return true;
        p = last + 1;
    }
    return false;
}

template <typename Key> std::vector<PixelRun> RunsOf(int64_t from, int64_t to, Key key)
{
    std::vector<PixelRun> runs;
    AnyRun(from, to, key,
           [&](const PixelRun& run)
           {
               runs.push_back(run);
               return false;
           });
    return runs;
}
