// An object definition: reading its record, finding its events through the parent chain, and keeping the
// lists of its instances.
#include "Files/Object/Object_Class.h"

#include "Files/Base/Container.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
// Passed with __LINE__ to each allocation in this file, so the request carries its place in the
// source.
const char* const kSource = "Files/Object/Object_Class";

// Words of an object record: 8 fixed, 9 more of physics from version 6, 3 more from version 9.
constexpr uint32_t RECORD_WORDS = 8;
constexpr uint32_t PHYSICS_WORDS = 9;
constexpr uint32_t PHYSICS_WORDS_9 = 3;
// The sprite word's high bit is a mark for the debug overlay unless the word holds other high bits.
constexpr uint32_t SPRITE_MARK = 0x80000000u;
constexpr uint32_t SPRITE_MARK_GUARD = 0x70000000u;
// Event numbers beyond these cannot name an event: keys end at 255, collisions name object indices.
constexpr int32_t EVENT_NUMBER_MAX = EVENT_NUMBERS - 1;

// Bytes from p to the container's end. p must not lie past that end: the subtraction is unsigned
// and would wrap to a huge count. A p exactly at the end gives 0.
uint64_t BytesFrom(const uint8_t* p)
{
    return g_Container.size - uint64_t(p - g_Container.base);
}
} // namespace

// Duplicates are not looked for: an instance appended twice gets two nodes and counts twice. The
// list owns its nodes, not the instances.
void CObjectInstanceList::Append(CInstance* instance)
{
    Instance_ListsChanged();
    // m_pNext is not assigned below, yet the walks stop at a null one, so the node must come from
    // the allocator with that field already null.
    auto* node =
        static_cast<CObjectInstanceNode*>(MemoryManager::Alloc(sizeof(CObjectInstanceNode), kSource, __LINE__, true));
    node->m_pInstance = instance;
    node->m_pPrev = m_pLast;
    if (m_pLast != nullptr)
        m_pLast->m_pNext = node;
    else
        m_pFirst = node;
    m_pLast = node;
    ++m_Count;
}

void CObjectInstanceList::Remove(CInstance* instance)
{
    Instance_ListsChanged();
    // Looked for from both ends at once: instances leave in the order of the room's list, which is often the
    // order they joined this one in, or the reverse.
    CObjectInstanceNode* node = nullptr;
    // With nodes A B C D E the order of comparison is A, E, B, D, C. An empty list never enters
    // the loop, so back is not read while null. If an instance has two nodes, only the first one
    // met is unlinked.
    for (CObjectInstanceNode *front = m_pFirst, *back = m_pLast; front != nullptr; front = front->m_pNext)
    {
        if (front->m_pInstance == instance)
        {
            node = front;
            break;
        }
        if (back->m_pInstance == instance)
        {
            node = back;
            break;
        }
        // The ends have met on one node (odd count) or stand side by side (even count), so every
        // node has been compared. Without this stop they would cross and compare nodes again.
        if (front == back || front->m_pNext == back) break;
        back = back->m_pPrev;
    }
    if (node == nullptr) return;
    // A missing neighbour means the node was an end of the list, so the list's own pointer moves
    // instead. Removing the sole node leaves both pointers null.
    if (node->m_pPrev != nullptr)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        m_pFirst = node->m_pNext;
    if (node->m_pNext != nullptr)
        node->m_pNext->m_pPrev = node->m_pPrev;
    else
        m_pLast = node->m_pPrev;
    MemoryManager::Free(node);
    --m_Count;
}

void CObjectInstanceList::Clear()
{
    Instance_ListsChanged();
    CObjectInstanceNode* node = m_pFirst;
    while (node != nullptr)
    {
        // Read before the node is freed, since the link lives inside it.
        CObjectInstanceNode* next = node->m_pNext;
        MemoryManager::Free(node);
        node = next;
    }
    m_pFirst = nullptr;
    m_pLast = nullptr;
    m_Count = 0;
}

// The two pointers start as null because Clear frees whatever they hold. Clear then fills in the
// other fields but leaves m_Index alone, so a cleared object keeps its index.
CObject::CObject(int32_t index) : m_pName(nullptr), m_Index(index), m_pShapePoints(nullptr)
{
    Clear();
}

CObject::~CObject()
{
    Clear();
}

void CObject::Clear()
{
    m_Flags = OBJECT_FLAG_VISIBLE;
    m_SpriteIndex = -1;
    m_Depth = 0;
    m_ParentIndex = -1;
    m_MaskIndex = -1;
    MemoryManager::Free(m_pName);
    m_pName = nullptr;
    m_UsesPhysics = 0;
    m_IsSensor = 0;
    m_CollisionShape = 0;
    m_Group = 0;
    m_Density = 0.0f;
    m_Restitution = 0.0f;
    m_LinearDamping = 0.0f;
    m_AngularDamping = 0.0f;
    m_Friction = 0.0f;
    m_Awake = 0;
    m_Kinematic = 0;
    m_PointCount = 0;
    MemoryManager::Free(m_pShapePoints);
    m_pShapePoints = nullptr;
    m_pParent = nullptr;
    for (cARRAY_CLASS<CEvent>& events : m_Events)
        events.SetLength(0);
    m_Instances.Clear();
    m_InstancesRecursive.Clear();
}

// The old name is freed before the new one is copied, so the argument must not point into m_pName.
void CObject::SetName(const char* name)
{
    MemoryManager::Free(m_pName);
    m_pName = nullptr;
    if (name != nullptr && name[0] != '\0')
    {
        size_t length = std::strlen(name);
        m_pName = static_cast<char*>(MemoryManager::Alloc(length + 1, kSource, __LINE__, false));
        std::memcpy(m_pName, name, length + 1);
    }
}

// The text belongs to the object from here on and is later released with MemoryManager::Free.
// Unlike SetName, an empty text is kept as a name.
void CObject::TakeName(char* name)
{
    MemoryManager::Free(m_pName);
    m_pName = name;
}

// Each part is checked against the container, then charged to the allowance, and only then read or
// allocated for, so a bad count cannot cause a large allocation. The shape points and the table of
// event kinds follow the fixed words directly; event lists and entries are reached by offset. On
// false the object may be partly filled.
bool CObject::LoadFromChunk(const uint8_t* record, ContainerAllowance* allowance)
{
    const int32_t version = g_GameHeader.version;
    uint32_t words = RECORD_WORDS;
    if (version >= 6) words += PHYSICS_WORDS;
    if (version >= 9) words += PHYSICS_WORDS_9;
    // Version 9 gives 8 + 9 + 3 = 20 words, 80 bytes. This one test covers all the fixed reads
    // below, and it keeps p inside the container for BytesFrom.
    if (!Container_Holds(record, 4ull * words))
    {
        Container_Error("object %d: its record lies outside the container", m_Index);
        return false;
    }
    if (!allowance->Charge(4ull * words, "the object records")) return false;

    uint32_t sprite = Container_ReadU32(record + 4);
    // 0x80000005 has no guard bit set: its mark is noted and sprite 5 remains. 0xFFFFFFFF has them
    // set, so it passes unchanged and becomes -1, no sprite.
    if ((sprite & SPRITE_MARK_GUARD) == 0)
    {
        g_ObjectSpriteMarks |= sprite & SPRITE_MARK;
        sprite &= ~SPRITE_MARK;
    }
    m_SpriteIndex = int32_t(sprite);
    // Clear leaves the visible flag set, so the flags restart from nothing and hold just what the
    // record says.
    m_Flags = 0;
    if (Container_ReadI32(record + 8) != 0) m_Flags |= OBJECT_FLAG_VISIBLE;
    if (Container_ReadI32(record + 12) != 0) m_Flags |= OBJECT_FLAG_SOLID;
    m_Depth = Container_ReadI32(record + 16);
    if (Container_ReadI32(record + 20) != 0) m_Flags |= OBJECT_FLAG_PERSISTENT;
    m_ParentIndex = Container_ReadI32(record + 24);
    m_MaskIndex = Container_ReadI32(record + 28);

    const uint8_t* p = record + 4 * RECORD_WORDS;
    if (version >= 6)
    {
        m_UsesPhysics = Container_ReadI32(p) != 0;
        m_IsSensor = Container_ReadI32(p + 4) != 0;
        m_CollisionShape = Container_ReadI32(p + 8);
        m_Density = Container_ReadF32(p + 12);
        m_Restitution = Container_ReadF32(p + 16);
        m_Group = Container_ReadI32(p + 20);
        m_LinearDamping = Container_ReadF32(p + 24);
        m_AngularDamping = Container_ReadF32(p + 28);
        const int32_t points = Container_ReadI32(p + 32);
        p += 4 * PHYSICS_WORDS;
        // Versions 6 to 8 do not store these three, so they get fixed values. Objects from before
        // version 6 keep those of Clear instead.
        m_Friction = 0.2f;
        m_Awake = 1;
        m_Kinematic = 0;
        if (version >= 9)
        {
            m_Friction = Container_ReadF32(p);
            m_Awake = Container_ReadI32(p + 4) != 0;
            m_Kinematic = Container_ReadI32(p + 8) != 0;
            p += 4 * PHYSICS_WORDS_9;
        }
        // A point is two 4-byte floats. The product is taken in 64 bits so that a large count
        // cannot wrap to a small size and pass.
        if (points < 0 || uint64_t(points) * 8 > BytesFrom(p))
        {
            Container_Error("object %d: its %d shape points do not fit in the container", m_Index, points);
            return false;
        }
        if (!allowance->Charge(8 * uint64_t(points), "the objects' shape points")) return false;
        // A repeated load replaces the earlier points rather than leaking them.
        MemoryManager::Free(m_pShapePoints);
        m_pShapePoints = nullptr;
        m_PointCount = points;
        if (points > 0)
        {
            m_pShapePoints =
                static_cast<float*>(MemoryManager::Alloc(sizeof(float) * 2 * size_t(points), kSource, __LINE__, false));
            for (int32_t i = 0; i < 2 * points; ++i)
                m_pShapePoints[i] = Container_ReadF32(p + 4 * size_t(i));
        }
        p += 8 * size_t(points);
    }

    const int32_t kinds = Container_ListCount(p, BytesFrom(p));
    if (kinds < 0)
    {
        Container_Error("object %d: its event kinds do not fit in the container", m_Index);
        return false;
    }
    if (!allowance->Charge(4 + 4 * uint64_t(kinds), "the objects' event kinds")) return false;
    // Kinds past the twelfth have no slot; their events could never be found.
    for (int32_t kind = 0; kind < kinds && kind < OBJECT_EVENT_KINDS; ++kind)
    {
        const uint32_t listOffset = Container_ReadU32(p + 4 + 4 * size_t(kind));
        // An offset outside the container and a list that does not fit both end up as -1, so one
        // test below handles the two.
        const uint8_t* list = Container_At(listOffset, 4);
        const int32_t entries = list != nullptr ? Container_ListCount(list, BytesFrom(list)) : -1;
        if (entries < 0)
        {
            Container_Error("object %d: the events of kind %d lie outside the container", m_Index, kind);
            return false;
        }
        // Charged for each kind, so kinds whose offsets lead to the same list pay for it each
        // time.
        if (!allowance->Charge(4 + 4 * uint64_t(entries), "the objects' event lists")) return false;
        cARRAY_CLASS<CEvent>& events = m_Events[kind];
        for (int32_t e = 0; e < entries; ++e)
        {
            const uint8_t* entry = Container_At(Container_ReadU32(list + 4 + 4 * size_t(e)), 8);
            if (entry == nullptr)
            {
                Container_Error("object %d: an event of kind %d lies outside the container", m_Index, kind);
                return false;
            }
            const int32_t number = Container_ReadI32(entry);
            // Bounding the number also bounds the array, which is grown to number + 1 slots.
            const int32_t numberMax = kind == EVENT_COLLISION ? OBJECT_INDEX_MAX : EVENT_NUMBER_MAX;
            if (number < 0 || number > numberMax)
            {
                Container_Error("object %d: event number %d of kind %d is out of range", m_Index, number, kind);
                return false;
            }
            // The slots up to the number are made for it, and charged with it.
            const uint64_t grown = number >= events.Length() ? uint64_t(number) + 1 - uint64_t(events.Length()) : 0;
            // With 3 slots and number 10, 8 slots are added and the charge is 8 + 8 = 16. A number
            // that already has a slot costs 8.
            if (!allowance->Charge(8 + grown, "the objects' events")) return false;
            if (number >= events.Length()) events.SetLength(number + 1);
            // A number listed twice loads into the same CEvent.
            if (events[number] == nullptr) events[number] = new CEvent();
            if (!events[number]->LoadFromChunk(entry + 4)) return false;
        }
    }
    return true;
}

bool CObject::Prepare()
{
    for (int32_t kind = 0; kind < OBJECT_EVENT_KINDS; ++kind)
    {
        for (int32_t number = 0; number < m_Events[kind].Length(); ++number)
        {
            CEvent* event = m_Events[kind][number];
            if (event == nullptr) continue;
            // Set before each call so that the event is prepared with its own kind and number as
            // the current ones. They are not restored: the last event's values remain.
            g_EventType = kind;
            g_EventNumber = number;
            event->Prepare();
        }
    }
    return true;
}

CObject* CObject::GetParent() const
{
    if (m_ParentIndex < 0 || m_ParentIndex > OBJECT_INDEX_MAX) return nullptr;
    // The link is never left pointing at a deleted object, so when it agrees with the index it saves the lookup.
    if (m_pParent != nullptr && m_pParent->m_Index == m_ParentIndex) return m_pParent;
    // The result is not stored in m_pParent, so the lookup is repeated on each call until the link
    // agrees with the index.
    return FindObject(m_ParentIndex);
}

// The first walk takes 1, since ForEachInChain increments before use, so a new object's mark of 0
// never matches a walk.
uint64_t g_ObjectChainWalk = 0;

CEvent* CObject::GetEvent(int32_t kind, int32_t number) const
{
    if (number < 0 || kind < 0 || kind >= OBJECT_EVENT_KINDS)
    {
        Error_ShowAction("Invalid event argument", true);
        return nullptr;
    }
    const cARRAY_CLASS<CEvent>& events = m_Events[kind];
    if (number >= events.Length()) return nullptr;
    CEvent* event = events[number];
    // An event without code counts as absent, which lets FindInChain go on to the parent.
    if (event == nullptr || !event->HasCode()) return nullptr;
    return event;
}

namespace
{
// Steps 1 and 2 of the lookup: the object itself, then each parent. The walk is bounded so that a parent
// cycle in hand-made data cannot hang it.
CEvent* FindInChain(const CObject* object, int32_t kind, int32_t number, CObject** owner)
{
    // In a cycle of two objects, with g_ObjectCount 2, the walk tries first, second, first, then
    // gives up.
    for (int32_t steps = 0; object != nullptr && steps <= g_ObjectCount; ++steps)
    {
        CEvent* event = object->GetEvent(kind, number);
        if (event != nullptr)
        {
            // Written only on success; after a failed lookup the caller's variable keeps its old
            // value.
            if (owner != nullptr) *owner = const_cast<CObject*>(object);
            return event;
        }
        object = object->GetParent();
    }
    return nullptr;
}
} // namespace

// The exact number is tried along this object's whole chain before the other object's ancestors
// get a turn. If object 5 (parent 2) meets object 8 (parent 3), the order is 5 with 8, 2 with 8, 5
// with 3, 2 with 3. An inherited event for 8 therefore wins over object 5's own event for 3.
CEvent* CObject::FindEvent(int32_t kind, int32_t number, CObject** owner) const
{
    CEvent* event = FindInChain(this, kind, number, owner);
    if (event != nullptr || kind != EVENT_COLLISION) return event;
    const CObject* other = FindObject(number);
    if (other == nullptr) return nullptr;
    int32_t steps = 0;
    for (const CObject* ancestor = other->GetParent(); ancestor != nullptr && steps <= g_ObjectCount;
         ancestor = ancestor->GetParent(), ++steps)
    {
        event = FindInChain(this, kind, ancestor->m_Index, owner);
        if (event != nullptr) return event;
    }
    return nullptr;
}

bool CObject::HasEvent(int32_t kind, int32_t number) const
{
    return FindInChain(this, kind, number, nullptr) != nullptr;
}

// The walk starts at the parent, so an object's own index matches only when a parent cycle leads
// back to it.
bool CObject::IsChildOf(int32_t objectIndex) const
{
    int32_t steps = 0;
    for (const CObject* parent = GetParent(); parent != nullptr && steps <= g_ObjectCount;
         parent = parent->GetParent(), ++steps)
        if (parent->m_Index == objectIndex) return true;
    return false;
}

void CObject::AddInstance(CInstance* instance)
{
    // Listed twice over, its membership can no longer be read from one chain.
    instance->m_ListedStamp = instance->m_pListedObject == nullptr ? g_ObjectChainStamp : 0;
    // Must follow the stamp, which is chosen by whether this pointer was still null.
    instance->m_pListedObject = this;
    m_Instances.Append(instance);
    ForEachInChain([instance](CObject* object) { object->m_InstancesRecursive.Append(instance); });
}

void CObject::RemoveInstance(CInstance* instance)
{
    // Cleared only when it names this object, so a listing made under another object since then
    // stays recorded.
    if (instance->m_pListedObject == this) instance->m_pListedObject = nullptr;
    m_Instances.Remove(instance);
    // Walks the parent chain as it is now. The parents must be the same as when the instance was
    // added, or its entries stay behind in the former ancestors' lists.
    ForEachInChain([instance](CObject* object) { object->m_InstancesRecursive.Remove(instance); });
}
