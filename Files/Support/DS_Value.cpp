#include "Files/Support/DS_Value.h"

#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

double DsPrecision = DS_PRECISION_DEFAULT;

void DS_SetPrecision(double precision)
{
    DsPrecision = std::fabs(precision);
}

namespace
{
int32_t CompareReals(double difference, double tolerance)
{
    const float d = float(difference);
    if (tolerance > std::fabs(d)) return 0;
    return d < 0.0f ? -1 : 1;
}

int64_t TruncateToInt64(double d)
{
    if (!(d == d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

int32_t TruncateToInt32(double d)
{
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(d);
}

int32_t CompareInt32(int32_t l, int32_t r)
{
    if (l == r) return 0;
    return int32_t(uint32_t(l) - uint32_t(r)) < 0 ? -1 : 1;
}

int64_t AsInt64(const RValue* v)
{
    switch (v->Kind())
    {
    case VALUE_INT32: return v->v32;
    case VALUE_INT64: return v->v64;
    default: return TruncateToInt64(v->val);
    }
}

bool IsRealOrBool(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_BOOL;
}
} // namespace

int32_t RValueCompare(const RValue* left, const RValue* right, double tolerance)
{
    const uint32_t lk = left->Kind();
    const uint32_t rk = right->Kind();
    if (IsRealOrBool(lk) && IsRealOrBool(rk))
        return CompareReals(double(float(left->val)) - double(float(right->val)), tolerance);
    if (lk == VALUE_REAL && rk == VALUE_INT32) return CompareReals(left->val - double(float(right->v32)), tolerance);
    if (lk == VALUE_INT32 && rk == VALUE_REAL) return CompareReals(double(float(left->v32)) - right->val, tolerance);
    if (lk == VALUE_INT32 && rk == VALUE_INT32) return CompareInt32(left->v32, right->v32);
    if (lk == VALUE_BOOL && rk == VALUE_INT32) return CompareInt32(TruncateToInt32(left->val), right->v32);
    if (lk == VALUE_INT32 && rk == VALUE_BOOL) return CompareInt32(left->v32, TruncateToInt32(right->val));
    const bool lNumber = IsRealOrBool(lk) || lk == VALUE_INT32 || lk == VALUE_INT64;
    const bool rNumber = IsRealOrBool(rk) || rk == VALUE_INT32 || rk == VALUE_INT64;
    if ((lk == VALUE_INT64 && rNumber) || (rk == VALUE_INT64 && lNumber))
    {
        const int64_t l = AsInt64(left);
        const int64_t r = AsInt64(right);
        return l < r ? -1 : (l > r ? 1 : 0);
    }
    if (lk == VALUE_STRING && rk == VALUE_STRING)
    {
        if (left->pRefString == nullptr || right->pRefString == nullptr) return 1;
        const char* l = left->pRefString->m_pText != nullptr ? left->pRefString->m_pText : "";
        const char* r = right->pRefString->m_pText != nullptr ? right->pRefString->m_pText : "";
        const int c = std::strcmp(l, r); // strcmp compares as unsigned bytes
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (lk == VALUE_PTR && rk == VALUE_PTR)
    {
        const auto l = reinterpret_cast<uintptr_t>(left->ptr);
        const auto r = reinterpret_cast<uintptr_t>(right->ptr);
        if (l == r) return 0;
        return l < r ? 1 : -1;
    }
    if (lk == VALUE_UNDEFINED && rk == VALUE_UNDEFINED) return 0;
    return lk == VALUE_REAL ? -1 : 1;
}

namespace
{
struct PendingChild
{
    bool map;
    int32_t id;
};

// Children met while another child is being destroyed wait here, so that a chain of structures each owning the
// next is destroyed one link after another instead of one stack frame deeper per link. The first call drains
// them before it returns, while the container whose clearing began it is still marked as clearing, so the same
// structures go as they would one inside the other.
std::vector<PendingChild> s_PendingChildren;
bool s_DestroyingChild = false;

void DestroyChild(const PendingChild& child)
{
    if (child.map)
        DsMap_DestroyChild(child.id);
    else
        DsList_DestroyChild(child.id);
}
} // namespace

bool DS_MarkedChild(const RValue* value, bool* map, int32_t* id)
{
    // A NaN is no id: truncated it would read as 0 and name a structure the holder never held.
    if ((value->kind & 0xFFFFu) != 0 || std::isnan(value->val)) return false;
    if ((value->kind & (KIND_MARKER_MAP | KIND_MARKER_LIST)) == 0) return false;
    *map = (value->kind & KIND_MARKER_MAP) != 0;
    *id = TruncateToInt32(value->val);
    return true;
}

bool DS_DestroyMarkedChild(const RValue* value)
{
    PendingChild child;
    if (!DS_MarkedChild(value, &child.map, &child.id)) return false;
    if (s_DestroyingChild)
    {
        s_PendingChildren.push_back(child);
        return true;
    }
    s_DestroyingChild = true;
    DestroyChild(child);
    while (!s_PendingChildren.empty())
    {
        const PendingChild next = s_PendingChildren.back();
        s_PendingChildren.pop_back();
        DestroyChild(next);
    }
    s_DestroyingChild = false;
    return true;
}
