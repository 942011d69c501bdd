// Stacks, queues and priority queues: order, the queue's compaction, least and greatest priorities with
// the tolerance, and copies.
#include "Files/Support/DS_Sequences.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

using Fixture::Real;

namespace
{
// Owns one value and releases it when the scope ends, also when a failed ASSERT leaves the test
// early. Copying is deleted because two holders of the same value would release it twice.
struct Held
{
    RValue v;
    explicit Held(const RValue& value) : v(value) {}
    ~Held() { RValueRelease(&v); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};
} // namespace

TEST(DsStack, LastInFirstOut)
{
    CDS_Stack stack;
    for (double d : {1.0, 2.0, 3.0})
    {
        const RValue v = Real(d);
        stack.Push(&v);
    }
    for (double d : {3.0, 2.0, 1.0})
    {
        RValue* v = stack.Pop();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->val, d);
    }
    // With nothing left, both calls give null and not a slot, so a caller has to test the pointer
    // before reading it.
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Top(), nullptr);
}

// Twenty dequeues only move the head forward, to 20. The next one takes 21.0 and shifts the other
// 40 - 21 = 19 values to the front, which gives head 0 and end 19, with 22.0 first and 40.0 last.
TEST(DsQueue, CompactsAtTheTwentyFirstDequeue)
{
    CDS_Queue queue;
    for (int32_t i = 1; i <= 40; ++i)
    {
        const RValue v = Real(i);
        queue.Enqueue(&v);
    }
    for (int32_t i = 1; i <= 20; ++i)
        EXPECT_EQ(queue.Dequeue()->val, double(i));
    EXPECT_EQ(queue.m_Head, 20);
    EXPECT_EQ(queue.Dequeue()->val, 21.0) << "the dequeued value survives the compaction";
    EXPECT_EQ(queue.m_Head, 0);
    EXPECT_EQ(queue.m_End, 19);
    EXPECT_EQ(queue.Head()->val, 22.0);
    EXPECT_EQ(queue.Tail()->val, 40.0);
}

TEST(DsQueue, CopyOfAFullQueueKeepsItsTail)
{
    CDS_Queue queue, copy;
    // The text goes in last, behind fifteen reals, so a copy that stopped one slot short would
    // lose exactly this value.
    Held text(Fixture::String("sixteenth"));
    for (int32_t i = 1; i < 16; ++i)
    {
        const RValue v = Real(i);
        queue.Enqueue(&v);
    }
    queue.Enqueue(&text.v);
    copy.Copy(&queue);
    ASSERT_EQ(copy.Size(), 16);
    EXPECT_STREQ(RValueStringPtr(copy.Tail()), "sixteenth");
    copy.Copy(&copy);
    EXPECT_STREQ(RValueStringPtr(copy.Tail()), "sixteenth") << "a copy onto itself changes nothing";
    // Clear gives up the slots as well as the values, hence the capacity of 0.
    copy.Clear();
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.m_Capacity, 0);
}

TEST(DsQueue, CopyTakesTheSourcesSlotCount)
{
    // A queue that once held more takes the smaller source's slots, so both write the same text.
    CDS_Queue small, large;
    const RValue one = Real(1);
    small.Enqueue(&one);
    Held text(Fixture::String("long gone"));
    // Forty entries push this queue's slot count past that of the queue holding one value, and
    // leave the text in the slots that the copy must drop.
    for (int32_t i = 0; i < 40; ++i)
        large.Enqueue(&text.v);
    large.Copy(&small);
    EXPECT_EQ(large.m_Capacity, small.m_Capacity);
    // ToText hands over a buffer that the caller frees, so both texts are kept in pointers until
    // they have been compared.
    char* expected = small.ToText();
    char* copied = large.ToText();
    EXPECT_STREQ(copied, expected);
    MemoryManager::Free(expected);
    MemoryManager::Free(copied);
    // Growing again brings back slots of real 0, not the strings they held.
    for (int32_t i = 0; i < 20; ++i)
        large.Enqueue(&one);
    // One copied value and twenty new ones fill slots 0 to 20. Slot 25 held the text before the
    // copy and has not been enqueued into since, so it shows what growing puts into unused slots.
    EXPECT_EQ(large.m_pItems[25].kind, uint32_t(VALUE_REAL));
}

// The pairs lie in the order they were added, not sorted: a with 2, b with 1, c with 1. Of the two
// equal least priorities the earlier, b, is found first; removing it moves c from index 2 to index
// 1.
TEST(DsPriority, LeastAndGreatestWithTheTolerance)
{
    CDS_Priority queue;
    Held a(Fixture::String("a")), b(Fixture::String("b")), c(Fixture::String("c"));
    const RValue two = Real(2), one = Real(1);
    queue.Add(&a.v, &two);
    queue.Add(&b.v, &one);
    queue.Add(&c.v, &one);
    EXPECT_STREQ(RValueStringPtr(queue.FindMin()), "b");
    Held result(Fixture::Undefined());
    queue.DeleteMin(&result.v);
    EXPECT_STREQ(RValueStringPtr(&result.v), "b");
    ASSERT_EQ(queue.Size(), 2);
    EXPECT_STREQ(RValueStringPtr(&queue.m_pValues[1]), "c") << "the last pair moves into the hole";
    EXPECT_STREQ(RValueStringPtr(queue.FindMax()), "a");
    EXPECT_EQ(queue.FindPriority(&c.v)->val, 1.0);

    const RValue three = Real(3);
    Held missing(Fixture::String("missing"));
    // Changing the priority of an absent value must not add it: a keeps its 2, and removing a then
    // leaves a size of 1, not 2.
    queue.ChangePriority(&missing.v, &three);
    EXPECT_EQ(queue.FindPriority(&a.v)->val, 2.0);
    queue.DeleteValue(&a.v);
    EXPECT_EQ(queue.Size(), 1);

    CDS_Priority close;
    // The two priorities differ by 1e-9, which counts as equal, so the later pair replaces the
    // earlier one neither as least nor as greatest.
    const RValue p1 = Real(1.0), p2 = Real(1.000000001), first = Real(10), second = Real(20);
    close.Add(&first, &p1);
    close.Add(&second, &p2);
    EXPECT_EQ(close.FindMin()->val, 10.0) << "priorities within the tolerance are equal: the earlier wins";
    EXPECT_EQ(close.FindMax()->val, 10.0);

    CDS_Priority empty;
    // Deleting from an empty queue still writes the result: real 0 replaces the "b" left there by
    // DeleteMin.
    empty.DeleteMax(&result.v);
    EXPECT_EQ(result.v.kind, uint32_t(VALUE_REAL));
    EXPECT_EQ(result.v.val, 0.0);
}

// A stack, queue or priority queue slot that owns an array keeps owning it when the slots grow and move, when
// the queue compacts and when a priority queue fills a removed slot from its last: a write through the slot is
// made in place and seen by the other holder.
TEST(DsSequences, ASlotKeepsOwningItsArrayWhenTheSlotsMove)
{
    struct Containers
    {
        CDS_Stack stack;
        CDS_Queue queue;
        CDS_Priority priority;
    };
    // Each case puts the array into a container, makes the slots move and returns the slot where
    // the array must then be. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    const struct
    {
        const char* name;
        RValue* (*run)(Containers&, const RValue*);
    } cases[] = {
        {"stack growing",
         [](Containers& c, const RValue* array) {
             // The array goes in at the bottom, so the hundred pushes move it as the slots grow,
             // and the hundred pops bring it back to the top.
             c.stack.Push(array);
             for (int32_t i = 0; i < 100; ++i)
             {
                 const RValue v = Real(i);
                 c.stack.Push(&v);
             }
             for (int32_t i = 0; i < 100; ++i)
                 c.stack.Pop();
             return c.stack.Top();
         }},
        {"queue growing",
         [](Containers& c, const RValue* array) {
             c.queue.Enqueue(array);
             for (int32_t i = 0; i < 100; ++i)
             {
                 const RValue v = Real(i);
                 c.queue.Enqueue(&v);
             }
             return c.queue.Head();
         }},
        {"queue compacting",
         [](Containers& c, const RValue* array) {
             const RValue v = Real(1);
             for (int32_t i = 0; i < 20; ++i)
                 c.queue.Enqueue(&v);
             c.queue.Enqueue(array);
             for (int32_t i = 0; i < 5; ++i)
                 c.queue.Enqueue(&v);
             for (int32_t i = 0; i < 20; ++i)
                 c.queue.Dequeue();
             return c.queue.Head();
         }},
        {"priority queue filling a removed slot",
         [](Containers& c, const RValue* array) {
             // The array is added last, at index 2. DeleteMin removes the pair at index 0 and the
             // array's pair fills that hole; its priority 3 is then less than 5, so FindMin
             // returns the moved slot.
             const RValue low = Real(1), high = Real(5), middle = Real(3);
             c.priority.Add(&low, &low);
             c.priority.Add(&high, &high);
             c.priority.Add(array, &middle);
             RValue removed = Fixture::Undefined();
             c.priority.DeleteMin(&removed);
             return c.priority.FindMin();
         }},
        {"priority queue growing",
         [](Containers& c, const RValue* array) {
             // Priority 0 is below the 1 to 39 of the later pairs, so FindMin still leads to the
             // array after the growth.
             const RValue zero = Real(0);
             c.priority.Add(array, &zero);
             for (int32_t i = 1; i < 40; ++i)
             {
                 const RValue v = Real(i);
                 c.priority.Add(&v, &v);
             }
             return c.priority.FindMin();
         }},
    };
    for (const auto& c : cases)
    {
        RValue other = Fixture::UnownedArray(1);
        // Kept to tell a write in place from a write to a copy: after a copy the slot would point
        // at another record.
        RefArray* record = other.pRefArray;
        {
            // The inner scope destroys the containers before the other holder is freed, so that
            // holder's reference keeps the record alive through all the checks.
            Containers containers;
            RValue* slot = c.run(containers, &other);
            ASSERT_NE(slot, nullptr) << c.name;
            ASSERT_EQ(slot->Kind(), uint32_t(VALUE_ARRAY)) << c.name;
            EXPECT_EQ(record->pOwner, slot) << c.name;
            *RValueArrayElementForWrite(slot, 0) = Real(2);
            EXPECT_EQ(slot->pRefArray, record) << c.name << ": the owner writes in place";
            EXPECT_EQ(RValueArrayRead(&other, 0)->val, 2) << c.name << ": the other holder sees the write";
        }
        RValue_Free(&other);
    }

    // An array read from a stack's text form is owned by its slot, and stays so when the slots grow.
    RValue array = Fixture::UnownedArray(1);
    CDS_Stack written;
    written.Push(&array);
    RValue_Free(&array);
    char* text = written.ToText();
    CDS_Stack read;
    // The second argument is false for the current value form; true would read the legacy one.
    ASSERT_TRUE(read.FromText(text, false));
    MemoryManager::Free(text);
    // As in the stack case above, growing moves the slot and the pops uncover it again, so its
    // owner must have followed the move.
    for (int32_t i = 0; i < 100; ++i)
    {
        const RValue v = Real(i);
        read.Push(&v);
    }
    for (int32_t i = 0; i < 100; ++i)
        read.Pop();
    RValue* slot = read.Top();
    ASSERT_EQ(slot->Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(slot->pRefArray->pOwner, slot) << "read from text";
}
