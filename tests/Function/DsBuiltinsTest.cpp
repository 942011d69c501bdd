// The data-structure built-ins: id rules and the one message, results and presets, marks through the
// built-ins, checked and release-mode grid accessors, and the queue helpers of the service code.
#include "Files/Base/RValue_Convert.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Value.h"
#include "Files/javascript/JS_Runtime.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
// Takes the name of a create built-in and returns the new id as a real, the form in which the
// other built-ins are then given it. It passes no arguments, so it suits the kinds made without
// any; a grid needs its width and height and is created through Call directly.
double Id(const char* create)
{
    return Call(create, {}).Real();
}
} // namespace

// The exact ids a + 1 and a + 2 hold only while no other list occupies those slots, so this also
// relies on tests in the same process destroying the lists they make.
TEST(DsBuiltins, IdsReuseTheLowestFreeSlotPerKind)
{
    const double a = Id("ds_list_create"), b = Id("ds_list_create"), c = Id("ds_list_create");
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    // Frees the middle slot while a and c stay in use. The next create has to fill that gap: with
    // lists 0, 1 and 2 it must answer 1, not 3.
    Call("ds_list_destroy", {R(b)});
    EXPECT_EQ(Id("ds_list_create"), b);
    const double map = Id("ds_map_create");
    // The second argument of ds_exists is a kind number: 2 asks for a list and 1 for a map. Ids
    // are counted per kind, so the same number can name a list and a map at once and an id means
    // nothing without its kind.
    EXPECT_EQ(Call("ds_exists", {R(a), R(2)}).Real(), 1.0);
    EXPECT_EQ(Call("ds_exists", {R(map), R(1)}).Real(), 1.0);
    // 7 is none of the kind numbers 1 to 6 used in these tests, so the answer is 0 although the id
    // itself names a live map.
    EXPECT_EQ(Call("ds_exists", {R(map), R(7)}).Real(), 0.0);
    for (double id : {a, b, c})
        Call("ds_list_destroy", {R(id)});
    Call("ds_map_destroy", {R(map)});
}

// Goes through the ways an id can be bad (destroyed before, negative, given without the arguments
// that should follow) and pins which of them report. The capture is reset between groups, since a
// report left from one group would satisfy or spoil the expectations of the next.
TEST(DsBuiltins, BadIdsReportOnceAndChangeNothing)
{
    ErrorCapture errors;
    const double list = Id("ds_list_create");
    Call("ds_list_destroy", {R(list)});
    Call("ds_list_destroy", {R(list)});
    EXPECT_FALSE(errors.Raised()) << "a list destroyed before is passed over";
    // Unlike the list destroyed twice above, -1 is an id no create hands out, and that does
    // report.
    Call("ds_list_destroy", {R(-1)});
    EXPECT_TRUE(errors.Reported("Data structure with index does not exist."));

    errors.Reset();
    // Queues are stricter than lists here: the second destroy of the same id is an error. The two
    // kinds have to be kept apart if their destroy code is ever shared.
    const double queue = Id("ds_queue_create");
    Call("ds_queue_destroy", {R(queue)});
    Call("ds_queue_destroy", {R(queue)});
    EXPECT_TRUE(errors.Raised()) << "a queue destroyed twice reports";

    errors.Reset();
    const double l = Id("ds_list_create");
    // The id is good; what is missing is the value to add. The list built-in still answers with
    // the id error, while the queue built-in below accepts a call that adds no values.
    Call("ds_list_add", {R(l)});
    EXPECT_TRUE(errors.Raised()) << "ds_list_add with the id alone reports the id error";
    errors.Reset();
    const double q = Id("ds_queue_create");
    Call("ds_queue_enqueue", {R(q)});
    EXPECT_FALSE(errors.Raised()) << "ds_queue_enqueue with the id alone is quiet";
    // With a bad id the result is still a defined number, 0, so a script that goes on after the
    // report reads a real and not an undefined.
    EXPECT_EQ(Call("ds_map_add", {R(-3), R(1), R(1)}).Real(), 0.0) << "preset result";
    Str v("v");
    // The exception to the preset 0: the pre form answers the value it was given, whether or not
    // it was stored.
    EXPECT_EQ(Call("ds_map_set_pre", {R(-3), R(1), v}).Text(), "v") << "set_pre answers v even for a bad id";
    EXPECT_EQ(Call("ds_grid_width", {R(-3)}).Real(), 0.0);
    // Only l and q are still alive here; the first list and the first queue were destroyed above
    // as part of the checks.
    Call("ds_list_destroy", {R(l)});
    Call("ds_queue_destroy", {R(q)});
}

TEST(DsBuiltins, ListsAndMaps)
{
    const double list = Id("ds_list_create");
    // Setting past the end grows the list: position 5 on an empty list makes six items, the five
    // before it being filler.
    Call("ds_list_set", {R(list), R(5), R(9)});
    EXPECT_EQ(Call("ds_list_size", {R(list)}).Real(), 6.0);
    // Position 7 lies past the six items, so the list grows to eight, and the old value answered
    // is the filler 0 rather than undefined. A negative position cannot be grown to and answers
    // undefined.
    EXPECT_EQ(Call("ds_list_set_post", {R(list), R(7), R(1)}).Real(), 0.0);
    EXPECT_TRUE(Call("ds_list_set_post", {R(list), R(-1), R(1)}).Undefined());
    EXPECT_TRUE(Call("ds_list_find_value", {R(list), R(8)}).Undefined());
    EXPECT_EQ(Call("ds_list_find_index", {R(list), R(77)}).Real(), -1.0);
    // Marking does not grow the list as setting does: position 50 answers undefined, and the size
    // checked further down is still 8.
    EXPECT_TRUE(Call("ds_list_mark_as_map", {R(list), R(50)}).Undefined());
    {
        ErrorCapture errors;
        // Holding position 2147483647 would take 2147483648 items, one more than a signed 32-bit
        // size can count. The call has to fail before it touches the list, which keeps its eight
        // items.
        Call("ds_list_set", {R(list), R(2147483647.0), R(1)});
        EXPECT_TRUE(errors.Raised()) << "a position no list can hold is an error, not a wrapped size";
        EXPECT_EQ(Call("ds_list_size", {R(list)}).Real(), 8.0);
    }

    const double map = Id("ds_map_create");
    Str key("key"), absent("absent");
    EXPECT_EQ(Call("ds_map_add", {R(map), key, R(3)}).Real(), 1.0);
    // Adding under a key that is present answers 0 and keeps the first value, so the lookup that
    // follows still finds 3 and not 4.
    EXPECT_EQ(Call("ds_map_add", {R(map), key, R(4)}).Real(), 0.0);
    EXPECT_EQ(Call("ds_map_find_value", {R(map), key}).Real(), 3.0);
    // The post form answers the value that was there before the call, 3, and stores the new one.
    EXPECT_EQ(Call("ds_map_set_post", {R(map), key, R(5)}).Real(), 3.0);
    EXPECT_EQ(Call("ds_map_replace", {R(map), key, R(6)}).Real(), 1.0);
    // Replacing under an absent key answers 0 but stores the entry all the same, which the
    // ds_map_exists call after it confirms. The 0 means that nothing was replaced, not that
    // nothing was written.
    EXPECT_EQ(Call("ds_map_replace", {R(map), absent, R(1)}).Real(), 0.0);
    EXPECT_EQ(Call("ds_map_exists", {R(map), absent}).Real(), 1.0);
    EXPECT_TRUE(Call("ds_map_find_value", {R(map), R(12345)}).Undefined());

    // A negative precision is taken by its size, so -0.5 is stored as 0.5.
    Call("ds_set_precision", {R(-0.5)});
    EXPECT_EQ(DsPrecision, 0.5);
    // DsPrecision is a global that outlives this test. A small value is set again so that later
    // tests do not run with 0.5.
    Call("ds_set_precision", {R(1e-08)});
    Call("ds_list_destroy", {R(list)});
    Call("ds_map_destroy", {R(map)});
}

// Adding a list or a map through ds_map_add_list and ds_map_add_map marks the stored id, and the
// mark makes the outer map the owner: clearing it destroys what it holds. The test follows one
// list from being added to being destroyed with its owner.
TEST(DsBuiltins, MarkedValuesOwnTheirChildren)
{
    const double map = Id("ds_map_create");
    const double list = Id("ds_list_create");
    Str key("list");
    EXPECT_EQ(Call("ds_map_add_list", {R(map), key, R(list)}).Real(), 1.0);
    // The mark is a kind used inside the container only. A script reading the entry gets a plain
    // real, which can be passed on as an ordinary id.
    const auto found = Call("ds_map_find_value", {R(map), key});
    EXPECT_EQ(found.v.kind, uint32_t(VALUE_REAL)) << "marks stay inside the map";

    const double other = Id("ds_map_create");
    EXPECT_EQ(Call("ds_map_add_list", {R(other), key, found.v}).Real(), 1.0) << "a read-back id is accepted";
    // The list was an entry of both maps for a moment. The second entry is removed so that only
    // the first map holds the list when that one is cleared below.
    Call("ds_map_delete", {R(other), key});

    ErrorCapture errors;
    // No list has id 9999, so the add is refused with its own message and answers 0. An entry
    // marked with an id that names nothing would leave the map owning a list that is not there.
    EXPECT_EQ(Call("ds_map_add_list", {R(map), R(1), R(9999)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Invalid list index for value"));
    errors.Reset();
    // The map check has to look among the maps. The id is built from a list id plus 1000, far
    // above the map ids handed out here, so it names no map.
    const double plainList = Id("ds_list_create");
    Call("ds_map_add_map", {R(map), R(2), R(plainList + 1000)});
    EXPECT_TRUE(errors.Reported("Invalid map index for value"));

    Call("ds_map_clear", {R(map)});
    EXPECT_EQ(Call("ds_exists", {R(list), R(2)}).Real(), 0.0) << "clearing destroyed the marked list";
    // This create makes a new list in the slot that the cleared one gave up. That is why the same
    // number is destroyed once more in the cleanup below, together with plainList.
    EXPECT_EQ(Id("ds_list_create"), list) << "and its id is reused";
    for (double id : {list, plainList})
        Call("ds_list_destroy", {R(id)});
    for (double id : {map, other})
        Call("ds_map_destroy", {R(id)});
}

// The grid accessors come in two sets, chosen by DsGrid_RegisterAccessors: checked ones that print
// a message for a cell outside the grid, and release-mode ones. The same grid is used through
// both, so values written by one set are read by the other.
TEST(DsBuiltins, GridAccessorsCheckedAndReleaseMode)
{
    const double grid = Call("ds_grid_create", {R(3), R(2)}).Real();
    // The bounds message goes to standard output and not through the error report, so it is caught
    // here. On a grid of 3 by 2 the columns run from 0 to 2, which makes column 3 the first one
    // outside.
    testing::internal::CaptureStdout();
    Call("ds_grid_set", {R(grid), R(3), R(0), R(1)});
    const auto outside = Call("ds_grid_get", {R(grid), R(3), R(0)});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("index out of bounds writing [3,0] - size is [3,2]"), std::string::npos) << out;
    EXPECT_TRUE(outside.Undefined());
    Call("ds_grid_set", {R(grid), R(1), R(1), R(7)});
    // Post answers the value before the write, 7, and pre the value after it, 9. The cell ends at
    // 9, which the release-mode read below relies on.
    EXPECT_EQ(Call("ds_grid_set_post", {R(grid), R(1), R(1), R(8)}).Real(), 7.0);
    EXPECT_EQ(Call("ds_grid_set_pre", {R(grid), R(1), R(1), R(9)}).Real(), 9.0);

    // The registration is global and has to be switched back to the checked set at the end of this
    // stretch. Only EXPECTs stand in between: an ASSERT that failed here would return at once and
    // leave release mode on for the tests that follow.
    DsGrid_RegisterAccessors(false);
    EXPECT_EQ(Call("ds_grid_get", {R(grid), R(1), R(1)}).Real(), 9.0);
    // The first write is far outside the grid and the second goes to an id with no grid behind it.
    // Nothing is read back from either; what counts is that both calls return and the grid stays
    // usable.
    Call("ds_grid_set", {R(grid), R(100000), R(5), R(1)});
    Call("ds_grid_set", {R(grid + 50), R(0), R(0), R(1)});
    EXPECT_TRUE(Call("ds_grid_get", {R(grid), R(-1), R(0)}).Undefined()) << "release mode stays inside the grid";
    DsGrid_RegisterAccessors(true);

    ErrorCapture errors;
    // 65536 times 65536 is 2^32 cells, which a 32-bit product would wrap to 0 and so take for a
    // tiny grid. The create must refuse it, and it answers -1 instead of an id.
    EXPECT_EQ(Call("ds_grid_create", {R(65536), R(65536)}).Real(), -1.0);
    EXPECT_TRUE(errors.Raised()) << "a grid too large to hold is a clear error";
    errors.Reset();
    // Each side alone fits a signed 32-bit integer; it is the number of cells, about 4.6e18, that
    // cannot be held. The refused resize leaves the grid as it was, with width 3.
    Call("ds_grid_resize", {R(grid), R(2147483647.0), R(2147483647.0)});
    EXPECT_TRUE(errors.Raised());
    EXPECT_EQ(Call("ds_grid_width", {R(grid)}).Real(), 3.0);
    Call("ds_grid_destroy", {R(grid)});
    errors.Reset();
    // Reading the width of a destroyed grid gives the preset 0 together with the id error.
    EXPECT_EQ(Call("ds_grid_width", {R(grid)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Data structure with index does not exist."));
}

// A side past the 64-bit range is too large to hold, not a side of 0 or less: the resize is refused with a
// report and the game goes on; only a side at or below 0 ends it.
TEST(DsBuiltins, GridResizeTooLargeIsRefusedWithoutEndingTheGame)
{
    const double grid = Call("ds_grid_create", {R(3), R(2)}).Real();
    ErrorCapture errors;
    // 1e19 is above the largest signed 64-bit integer, about 9.22e18, so a plain conversion could
    // not represent it. INT64_MAX does fit 64 bits but not a 32-bit side. Both have to count as
    // too large, not as a negative or zero side.
    const RValue huge = R(1e19), hugeInt = Fixture::Kind(VALUE_INT64, INT64_MAX);
    // The huge side stands once as the width and once as the height, since each is converted on
    // its own and a fault in one would not show through the other.
    for (const auto& [w, h] : {std::pair{huge, R(1)}, std::pair{R(1), huge}, std::pair{hugeInt, R(1)}})
    {
        errors.Reset();
        Call("ds_grid_resize", {R(grid), w, h});
        EXPECT_TRUE(errors.Raised());
        // An error alone is not enough: a huge side that wrapped to a negative one would also
        // raise an error, but the fatal one for sides at or below 0. These two checks tell the
        // refusal from that path.
        EXPECT_FALSE(errors.Reported("FATAL")) << errors.Report();
        EXPECT_FALSE(errors.Reported("<=0")) << errors.Report();
        EXPECT_EQ(Call("ds_grid_width", {R(grid)}).Real(), 3.0);
        EXPECT_EQ(Call("ds_grid_height", {R(grid)}).Real(), 2.0);
    }
    errors.Reset();
    // The same size of number on the negative side really is below 0, so this one must take the
    // fatal path.
    Call("ds_grid_resize", {R(grid), R(-1e19), R(1)});
    EXPECT_TRUE(errors.Reported("FATAL")) << errors.Report();
    EXPECT_TRUE(errors.Reported("Error: Can not resize a grid with a dimension of <=0")) << errors.Report();
    // With the errors captured the test runs on after the fatal report, so the grid still has to
    // be destroyed here.
    Call("ds_grid_destroy", {R(grid)});
}

TEST(DsBuiltins, StacksQueuesAndPriorities)
{
    const double stack = Id("ds_stack_create");
    // The values are pushed in argument order, so the last one, 3, ends on top and the pops give
    // 3, 2, 1. One more pop on the empty stack answers undefined.
    Call("ds_stack_push", {R(stack), R(1), R(2), R(3)});
    for (double d : {3.0, 2.0, 1.0})
        EXPECT_EQ(Call("ds_stack_pop", {R(stack)}).Real(), d);
    EXPECT_TRUE(Call("ds_stack_pop", {R(stack)}).Undefined());

    const double queue = Id("ds_queue_create");
    // Enqueued in argument order as well: 1 is at the head and leaves first, 3 is at the tail.
    Call("ds_queue_enqueue", {R(queue), R(1), R(2), R(3)});
    EXPECT_EQ(Call("ds_queue_head", {R(queue)}).Real(), 1.0);
    EXPECT_EQ(Call("ds_queue_tail", {R(queue)}).Real(), 3.0);
    EXPECT_EQ(Call("ds_queue_dequeue", {R(queue)}).Real(), 1.0);
    EXPECT_EQ(Call("ds_queue_size", {R(queue)}).Real(), 2.0);

    const double priority = Id("ds_priority_create");
    Str a("a"), b("b");
    // The arguments after the id are the value and then its priority. With a at 5 and b at 2, the
    // minimum is b, and deleting the maximum takes a out and leaves one entry.
    Call("ds_priority_add", {R(priority), a, R(5)});
    Call("ds_priority_add", {R(priority), b, R(2)});
    EXPECT_EQ(Call("ds_priority_find_min", {R(priority)}).Text(), "b");
    EXPECT_EQ(Call("ds_priority_delete_max", {R(priority)}).Text(), "a");
    EXPECT_EQ(Call("ds_priority_size", {R(priority)}).Real(), 1.0);
    Call("ds_priority_clear", {R(priority)});
    // On an empty priority queue the two calls differ: delete_min answers 0, while find_min
    // answers undefined. Scripts can see the difference, so it is fixed here.
    EXPECT_EQ(Call("ds_priority_delete_min", {R(priority)}).Real(), 0.0);
    EXPECT_TRUE(Call("ds_priority_find_min", {R(priority)}).Undefined());

    // The service code's queue helpers.
    const int32_t helper = DsQueue_Create();
    // Only its address matters: it gives the queue a pointer that can be recognised when it comes
    // back out.
    int marker = 0;
    // After the count, each value is given as a pair of a real and a pointer. The pair with a null
    // pointer, 4.0, is stored as the real; the pair whose pointer is not null is stored as a
    // pointer value. So two pairs make two entries.
    DsQueue_EnqueueValues(helper, 2, 4.0, static_cast<void*>(nullptr), 0.0, static_cast<void*>(&marker));
    EXPECT_EQ(DsQueue_Size(helper), 2);
    // Unlike the built-in calls, the expectation here is only a plain 0 for an id that names no
    // queue.
    EXPECT_EQ(DsQueue_Size(-1), 0);
    RValue out;
    RValue_SetUndefined(&out);
    DsQueue_Dequeue(helper, &out);
    EXPECT_EQ(out.val, 4.0);
    DsQueue_Dequeue(helper, &out);
    EXPECT_EQ(out.kind, uint32_t(VALUE_PTR));
    EXPECT_EQ(out.ptr, &marker);
    DsQueue_Clear(helper);
    EXPECT_EQ(DsQueue_Size(helper), 0);

    Call("ds_stack_destroy", {R(stack)});
    Call("ds_queue_destroy", {R(queue)});
    // The helper's queue lives among the same ids as those made by scripts, so the ordinary
    // destroy built-in frees it.
    Call("ds_queue_destroy", {R(helper)});
    Call("ds_priority_destroy", {R(priority)});
}

// Built-ins do not turn a fractional id into a whole one in the same way: some round, some
// truncate. The test pins which does which, because a change would silently make a script work on
// the neighbouring container.
TEST(DsBuiltins, RoundingAndTruncatingIdReaders)
{
    // Two neighbouring containers of each kind; an id of first + 0.6 names the second for the readers that
    // round and the first for those that truncate.
    const double m0 = Id("ds_map_create"), m1 = Id("ds_map_create");
    const double l0 = Id("ds_list_create"), l1 = Id("ds_list_create");
    // The third queue, q, is only the target of the copy below. It takes no part in the fractional
    // ids.
    const double q0 = Id("ds_queue_create"), q1 = Id("ds_queue_create"), q = Id("ds_queue_create");
    const double p0 = Id("ds_priority_create"), p1 = Id("ds_priority_create");
    // The pairs must be neighbours for first + 0.6 to round to the second. If another container
    // sat between them the later checks would look at the wrong one, so the test stops here
    // instead.
    ASSERT_EQ(m1, m0 + 1);
    ASSERT_EQ(l1, l0 + 1);
    ASSERT_EQ(q1, q0 + 1);
    ASSERT_EQ(p1, p0 + 1);
    Str key("k");
    Call("ds_map_add", {R(m0), key, R(10)});
    Call("ds_map_add", {R(m1), key, R(11)});
    // Both lists start with -1 at position 0, so the one that a fractional id did not reach can be
    // told by its unchanged value.
    Call("ds_list_add", {R(l0), R(-1)});
    Call("ds_list_add", {R(l1), R(-1)});
    Call("ds_queue_enqueue", {R(q0), R(20)});
    Call("ds_queue_enqueue", {R(q1), R(21)});
    // Only the second priority queue gets an entry. The two write different texts that way, and a
    // write that truncated to the first would not match.
    Call("ds_priority_add", {R(p1), R(31), R(1)});

    EXPECT_EQ(Call("ds_map_find_value", {R(m0 + 0.6), key}).Real(), 11.0);
    EXPECT_EQ(Call("ds_map_exists", {R(m0 + 0.6), key}).Real(), 1.0);
    // This id is built on the second map: truncating gives m1 with its one entry, while rounding
    // would give m1 + 1, a map this test did not make.
    EXPECT_EQ(Call("ds_map_size", {R(m1 + 0.6)}).Real(), 1.0) << "truncates to the second map";
    // A tie goes to the even neighbour, so the answer depends on m0. With m0 = 0, 0.5 becomes 0
    // and the value is 10; with m0 = 1, 1.5 becomes 2, the second map, and the value is 11. The
    // expectation uses std::nearbyint to pick the same way in the default rounding mode.
    const double tie = m0 + 0.5;
    EXPECT_EQ(Call("ds_map_find_value", {R(tie), key}).Real(), std::nearbyint(tie) == m0 ? 10.0 : 11.0)
        << "ties round to even";

    EXPECT_EQ(Call("ds_list_set_pre", {R(l0 + 0.6), R(0), R(7)}).Real(), 7.0);
    EXPECT_EQ(Call("ds_list_find_value", {R(l1), R(0)}).Real(), 7.0) << "set_pre rounds";
    EXPECT_EQ(Call("ds_list_find_value", {R(l0), R(0)}).Real(), -1.0);
    // Puts -1 back before the items are marked. A marked item owns the container whose id it
    // holds, and -1 names none, so destroying these lists later takes no other container with
    // them.
    Call("ds_list_set", {R(l0), R(0), R(-1)});
    Call("ds_list_set", {R(l1), R(0), R(-1)});
    // The same fractional id goes to two calls: mark_as_list rounds and marks the item in l1,
    // mark_as_map truncates and marks the one in l0. Had both read the id alike, one item would
    // carry the last mark and the other none.
    Call("ds_list_mark_as_list", {R(l0 + 0.6), R(0)});
    Call("ds_list_mark_as_map", {R(l0 + 0.6), R(0)});
    // A mark shows in the kind of the item, so the items are looked at directly in the lists
    // instead of through a built-in.
    EXPECT_EQ(DsList_FromIndex(int32_t(l1))->GetItem(0)->kind, KIND_MARKER_LIST) << "mark_as_list rounds";
    EXPECT_EQ(DsList_FromIndex(int32_t(l0))->GetItem(0)->kind, KIND_MARKER_MAP) << "mark_as_map truncates";

    // The source is again first + 0.6. The head is 21 if it rounded to q1 and would be 20 if it
    // had been truncated to q0.
    Call("ds_queue_copy", {R(q), R(q0 + 0.6)});
    EXPECT_EQ(Call("ds_queue_head", {R(q)}).Real(), 21.0) << "the copy's source rounds";
    const auto text = Call("ds_priority_write", {R(p0 + 0.6)});
    EXPECT_EQ(text.Text(), Call("ds_priority_write", {R(p1)}).Text()) << "priority_write rounds";
    // The text holds 2 under the key k. Finding 2 in m1 in place of its 11 shows which map was
    // read into. The temporary Str lives until the end of this statement, so its bare value is
    // good for the length of the call.
    Call("ds_map_read", {R(m0 + 0.6), Str("1:6B:4000").v});
    EXPECT_EQ(Call("ds_map_find_value", {R(m1), key}).Real(), 2.0) << "map_read rounds";

    for (double id : {m0, m1})
        Call("ds_map_destroy", {R(id)});
    for (double id : {l0, l1})
        Call("ds_list_destroy", {R(id)});
    for (double id : {q0, q1, q})
        Call("ds_queue_destroy", {R(id)});
    for (double id : {p0, p1})
        Call("ds_priority_destroy", {R(id)});
}

// Writes a list and reads the text into another, then gives the reader two texts it must not take.
// In both refusals the list read into keeps its two items: it may not be emptied before the text
// is known to be usable.
TEST(DsBuiltins, TextsRoundTripThroughTheBuiltins)
{
    const double list = Id("ds_list_create");
    Str word("word");
    Call("ds_list_add", {R(list), R(1), word});
    const auto text = Call("ds_list_write", {R(list)});
    const double copy = Id("ds_list_create");
    Call("ds_list_read", {R(copy), text.v});
    EXPECT_EQ(Call("ds_list_find_value", {R(copy), R(1)}).Text(), "word");
    Call("ds_list_read", {R(copy), Fixture::Undefined()});
    EXPECT_EQ(Call("ds_list_size", {R(copy)}).Real(), 2.0) << "an undefined text changes nothing";
    Str queueText("C9000000");
    Call("ds_list_read", {R(copy), queueText});
    EXPECT_EQ(Call("ds_list_size", {R(copy)}).Real(), 2.0) << "another kind's text changes nothing";
    Call("ds_list_destroy", {R(list)});
    Call("ds_list_destroy", {R(copy)});
}

// A game's walk over a map's keys, ds_map_find_first and then ds_map_find_next until undefined, ends: after
// ds_map_read of a map that held the int32 key 1 and the real key 1 (written alike) it went round one key for
// ever, and so it did over a map holding both 0 and -0.
TEST(DsBuiltins, AWalkOverAMapReadBackOrHoldingBothZerosEnds)
{
    const double source = Id("ds_map_create");
    // An int32 1 and a real 1 are two keys in the source map but are written alike. The map read
    // back therefore has to end with a single entry, which is why its case below expects 1 key.
    Call("ds_map_add", {R(source), Fixture::Kind(VALUE_INT32, 1), R(10)});
    Call("ds_map_add", {R(source), R(1), R(11)});
    const double zeros = Id("ds_map_create");
    // 0.0 and -0.0 stay two entries, so with 2.0 the map has three keys and the walk must pass
    // through both zeros.
    for (double key : {0.0, -0.0, 2.0})
        Call("ds_map_add", {R(zeros), R(key), R(key)});
    const double read = Id("ds_map_create");
    const auto text = Call("ds_map_write", {R(source)});
    Call("ds_map_read", {R(read), text.v});
    struct Case
    {
        double map;
        // The entries the map must have, and equally the steps the walk must take: one step for
        // each key before undefined comes.
        double keys;
    };
    for (const Case& c : {Case{read, 1}, Case{zeros, 3}})
    {
        EXPECT_EQ(Call("ds_map_size", {R(c.map)}).Real(), c.keys);
        // The keys are reals: a bare copy outlives the call's result.
        int32_t steps = 0;
        RValue key = Call("ds_map_find_first", {R(c.map)}).v;
        // The bound of 3 keeps a walk that goes round from hanging the test. Such a walk stops
        // with steps at 4, above the key counts of both cases, and fails the comparison below.
        for (; key.kind != VALUE_UNDEFINED && steps <= 3; ++steps)
            key = Call("ds_map_find_next", {R(c.map), key}).v;
        EXPECT_EQ(steps, c.keys) << "map " << c.map;
    }
    for (double id : {source, zeros, read})
        Call("ds_map_destroy", {R(id)});
}

// A container whose text would pass the longest string (here a limit set low) is refused by its write with a
// message and answers the empty string, where the text's 32-bit length wrapped; a text within the limit is whole.
TEST(DsBuiltins, AWriteWhoseTextWouldBeTooLongIsRefused)
{
    // The cases keep bare copies of this text's value, so it has to outlive the whole loop.
    Str word("word");
    struct Case
    {
        // The name of the kind is also the middle of the built-in names: "grid" gives
        // ds_grid_create, ds_grid_write and ds_grid_destroy. The fields after it are the arguments
        // of the create, the call that fills the container, and that call's arguments after the
        // id.
        const char* kind;
        std::vector<RValue> made;
        const char* fill;
        std::vector<RValue> rest;
    };
    // Only the grid needs arguments to be made: 2 by 2, with the region from 0,0 to 1,1 covering
    // its four cells. The others start empty and are filled by one call.
    const std::vector<Case> cases = {
        {"grid", Fixture::Reals({2, 2}), "ds_grid_set_region", {R(0), R(0), R(1), R(1), word.v}},
        {"list", {}, "ds_list_add", {word.v, word.v}},
        {"map", {}, "ds_map_add", {word.v, word.v}},
        {"stack", {}, "ds_stack_push", {word.v}},
        {"queue", {}, "ds_queue_enqueue", {word.v}},
        {"priority", {}, "ds_priority_add", {word.v, R(1)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const std::string ds = std::string("ds_") + c.kind + "_";
        const double id = Call((ds + "create").c_str(), c.made).Real();
        std::vector<RValue> fill = c.rest;
        fill.insert(fill.begin(), R(id));
        Call(c.fill, fill);
        // The text written under the normal limit is the reference. Both the limits tried below
        // and the expected result come from it.
        const std::string whole = Call((ds + "write").c_str(), {R(id)}).Text();
        // With at least 5 characters, the length, the length less one and 3 are three different
        // limits in falling order, so the last row really lies further below the text than the
        // second.
        ASSERT_GT(whole.size(), 4u);
        struct Row
        {
            int64_t limit;
            // The edge is inclusive. For a text of 20 characters a limit of 20 lets it through
            // whole, and 19 refuses it. The limit of 3 has the text pass the limit early in the
            // writing instead of at its last character.
            bool cut;
        } rows[] = {{int64_t(whole.size()), false}, {int64_t(whole.size()) - 1, true}, {3, true}};
        for (const Row& row : rows)
        {
            // The limit is global to texts, so it is lowered just for the one write and put back
            // before the expectations build strings of their own.
            Text_SetLengthLimit(row.limit);
            std::string text;
            bool reported = false;
            {
                ErrorCapture errors;
                text = Call((ds + "write").c_str(), {R(id)}).Text();
                reported = errors.Reported((ds + "write : the text would be too long").c_str());
            }
            Text_SetLengthLimit(TEXT_LENGTH_LIMIT);
            EXPECT_EQ(reported, row.cut) << row.limit;
            EXPECT_EQ(text, row.cut ? "" : whole) << row.limit;
        }
        Call((ds + "destroy").c_str(), {R(id)});
    }
}

// A map's text kept inside a list's text: the empty map's text comes back from the list as an empty string
// without a text record of its own, and reads as the empty text does.
TEST(DsBuiltins, AnEmptyMapTextKeptInAListEmptiesTheMap)
{
    const double empty = Id("ds_map_create"), map = Id("ds_map_create");
    // The target map starts with one entry, so that reading an empty map's text shows as the size
    // going from 1 to 0 and not as nothing happening.
    Call("ds_map_add", {R(map), R(1), R(2)});
    const double saved = Id("ds_list_create"), loaded = Id("ds_list_create");
    Call("ds_list_add", {R(saved), Call("ds_map_write", {R(empty)}).v});
    const auto text = Call("ds_list_write", {R(saved)});
    Call("ds_list_read", {R(loaded), text.v});
    const auto mapText = Call("ds_list_find_value", {R(loaded), R(0)});
    // The value has to be a string although it is empty. Had the list given back an undefined, the
    // read would change nothing, as it does for lists, and the map would keep its entry.
    ASSERT_EQ(mapText.v.Kind(), uint32_t(VALUE_STRING));
    Call("ds_map_read", {R(map), mapText.v});
    EXPECT_EQ(Call("ds_map_size", {R(map)}).Real(), 0.0);
    Call("ds_list_destroy", {R(saved)});
    Call("ds_list_destroy", {R(loaded)});
    Call("ds_map_destroy", {R(empty)});
    Call("ds_map_destroy", {R(map)});
}

// A _read call given fewer arguments than the text needs reads only those it was given: the slots past the
// count hold whatever the caller left there.
TEST(DsBuiltins, ReadsTakeOnlyTheArgumentsGiven)
{
    // Each kind: its name, the arguments a new one is made with, and how one value goes into it (after the id).
    struct Kind
    {
        std::string name;
        std::vector<double> made;
        const char* fill;
        std::vector<double> value;
        // The built-in that tells whether the text was read: it answers 0 for a new container and
        // 1 after the read. For a grid this is the width, which is why the grids here start at 0
        // by 0 and the filled one is resized to 1 by 1.
        const char* size;
    };
    const Kind kinds[] = {
        {"list", {}, "ds_list_add", {4}, "ds_list_size"},
        {"map", {}, "ds_map_add", {1, 4}, "ds_map_size"},
        {"grid", {0, 0}, "ds_grid_resize", {1, 1}, "ds_grid_width"},
        {"stack", {}, "ds_stack_push", {4}, "ds_stack_size"},
        {"queue", {}, "ds_queue_enqueue", {4}, "ds_queue_size"},
        {"priority", {}, "ds_priority_add", {4, 1}, "ds_priority_size"},
    };
    // Calls a built-in through the function table with a count chosen by the test, so the count
    // can be lower than the slots that are filled. The ASSERT in it leaves only the lambda when
    // the name is not found; the test itself goes on.
    const auto callWithCount = [](const std::string& name, RValue* args, int32_t argc) {
        int32_t id = -1;
        // The loop condition ends the search at the first entry of that name.
        for (int32_t i = 0; i < g_FunctionCount && id < 0; ++i)
            if (name == g_pFunctions[i].m_Name) id = i;
        ASSERT_GE(id, 0) << name;
        RValue result;
        RValue_SetUndefined(&result);
        g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, argc, args);
        // The result belongs to this call and may hold a reference, so it is released here.
        RValueRelease(&result);
    };
    for (const Kind& k : kinds)
    {
        const std::string ds = "ds_" + k.name + "_";
        const std::vector<RValue> made = Fixture::Reals(k.made);
        // Two containers are made alike: one is filled and supplies the text, the other stays
        // empty and is read into, so its size shows whether a read took place.
        const double full = Call((ds + "create").c_str(), made).Real();
        const double empty = Call((ds + "create").c_str(), made).Real();
        std::vector<RValue> fill = Fixture::Reals(k.value);
        fill.insert(fill.begin(), R(full));
        Call(k.fill, fill);
        // Kept for the rest of the loop body, because the argument array below holds only a bare
        // copy of its value.
        auto text = Call((ds + "write").c_str(), {R(full)});
        ASSERT_EQ(text.v.Kind(), uint32_t(VALUE_STRING)) << k.name;

        // The slot past the count holds the text; a call that names only the id must not read it.
        RValue args[2] = {R(empty), text.v};
        // The id is counted and the text is not, so the read has nothing to work from and must
        // leave the container empty.
        callWithCount(ds + "read", args, 1);
        EXPECT_EQ(Call(k.size, {R(empty)}).Real(), 0.0) << k.name << " read a text it was not given";
        bool reported = false;
        {
            ErrorCapture errors;
            // Now even the id lies past the count. Slot 0 still holds a good one, but the call has
            // to report the id error instead of using it.
            callWithCount(ds + "read", args, 0);
            reported = errors.Reported("Data structure with index does not exist.");
        }
        EXPECT_TRUE(reported) << k.name << " without an id";
        EXPECT_EQ(Call(k.size, {R(empty)}).Real(), 0.0) << k.name;
        // The same two slots, now both counted, are read. This shows the text was good and that
        // the count alone kept the two earlier calls from reading it.
        callWithCount(ds + "read", args, 2);
        EXPECT_EQ(Call(k.size, {R(empty)}).Real(), 1.0) << k.name;
        Call((ds + "destroy").c_str(), {R(full)});
        Call((ds + "destroy").c_str(), {R(empty)});
    }
}

// ds_map_read given its id as a script object converts it once: valueOf runs once and the map read into is
// the one its first answer names, whatever a second conversion would answer.
TEST(DsBuiltins, MapReadConvertsAnObjectIdOnce)
{
    const double source = Id("ds_map_create"), first = Id("ds_map_create"), other = Id("ds_map_create");
    Str key("k");
    Call("ds_map_add", {R(source), key, R(7)});
    const auto text = Call("ds_map_write", {R(source)});
    int32_t runs = 0;
    // Runs inside valueOf and sets what the conversion answers: the map first on run 1 and the map
    // other on later runs. A second conversion would show twice, in the run count and in the entry
    // ending up in other.
    Fixture::ValueOfObject id([&] { Fixture::ValueOfObject::SetAnswer(++runs == 1 ? first : other); });
    Call("ds_map_read", {id, text.v});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Call("ds_map_size", {R(first)}).Real(), 1.0);
    EXPECT_EQ(Call("ds_map_size", {R(other)}).Real(), 0.0);
    for (double m : {source, first, other})
        Call("ds_map_destroy", {R(m)});
}

// A corner or cell beyond the 32-bit range, as a real or as the 64-bit integer bytecode passes for a literal,
// lies beyond the grid on its own side: a region reaching past the grid clips to its edge, and a cell there is
// outside, whatever its low word names.
TEST(DsBuiltins, GridCoordinatesPast32BitsLieBeyondTheGridOnTheirSide)
{
    // Columns run from 0 to 3 and rows from 0 to 2: twelve cells, the number behind the sums
    // below.
    const double grid = Call("ds_grid_create", {R(4), R(3)}).Real();
    // The integer is 2^32 + 1, whose low 32 bits are 1. Cut down to 32 bits it would name column
    // or row 1, a real cell, so a wrong conversion shows as a wrong cell and not as a miss.
    const RValue far = R(1e10), farInt = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    // The low 32 bits are 1 here too, but the number is negative and lies to the left of the grid.
    const RValue farLeft = Fixture::Kind(VALUE_INT64, -(int64_t(1) << 32) + 1);
    // A text that reads as a number is converted as well and must clip like the real of the same
    // size.
    Str farText("1e10");
    for (const RValue& corner : {far, farInt, farText.v})
    {
        Call("ds_grid_clear", {R(grid), R(0)});
        Call("ds_grid_set_region", {R(grid), R(0), R(0), corner, corner, R(2)});
        // The region was clipped to the grid's last column and row, so the twelve cells hold 2
        // each and sum to 24. A corner taken as 1 would have set four cells, for a sum of 8.
        EXPECT_EQ(Call("ds_grid_get_sum", {R(grid), R(0), R(0), R(3), R(2)}).Real(), 24.0) << corner.kind;
        // From 1,1 to the edge there are 3 columns and 2 rows: six cells of 2 make 12.
        EXPECT_EQ(Call("ds_grid_get_sum", {R(grid), R(1), R(1), corner, corner}).Real(), 12.0) << corner.kind;
        // The 9 sits in the very last cell, so the search below finds it, in column 3, only if its
        // region reaches the edge both ways.
        Call("ds_grid_set", {R(grid), R(3), R(2), R(9)});
        EXPECT_EQ(Call("ds_grid_value_x", {R(grid), R(1), R(1), corner, corner, R(9)}).Real(), 3.0) << corner.kind;
    }
    Call("ds_grid_clear", {R(grid), R(0)});
    // Cell 1,1 is the one the low bits of both numbers name. It gets the one value that is not 0,
    // so a read or write that strays there is seen.
    Call("ds_grid_set", {R(grid), R(1), R(1), R(7)});
    for (const RValue& x : {farInt, farLeft})
    {
        EXPECT_TRUE(Call("ds_grid_get", {R(grid), x, R(1)}).Undefined()) << x.v64;
        EXPECT_TRUE(Call("ds_grid_get", {R(grid), R(1), x}).Undefined()) << x.v64;
        // Three writers get the coordinate in turn, as column or as row. Reaching cell 1,1 would
        // leave 5 from the setters or a sum from the add; the 7 has to survive.
        Call("ds_grid_set", {R(grid), x, R(1), R(5)});
        Call("ds_grid_add", {R(grid), R(1), x, R(5)});
        Call("ds_grid_set_post", {R(grid), x, R(1), R(5)});
        EXPECT_EQ(Call("ds_grid_get", {R(grid), R(1), R(1)}).Real(), 7.0) << x.v64;
        // Copies the grid onto itself, shifted to the far column, so each target cell lies
        // outside. A shift taken as 1 would copy the 7 to column 2 as well and change the sum.
        Call("ds_grid_set_grid_region", {R(grid), R(grid), R(0), R(0), R(3), R(2), x, R(0)});
        EXPECT_EQ(Call("ds_grid_get_sum", {R(grid), R(0), R(0), R(3), R(2)}).Real(), 7.0) << x.v64;
    }
    // The release-mode accessors convert their coordinates too and must agree. As the registration
    // is global, the checked set is put back straight after.
    DsGrid_RegisterAccessors(false);
    Call("ds_grid_set", {R(grid), farInt, R(1), R(5)});
    EXPECT_TRUE(Call("ds_grid_get", {R(grid), farInt, R(1)}).Undefined()) << "release mode";
    DsGrid_RegisterAccessors(true);
    EXPECT_EQ(Call("ds_grid_get", {R(grid), R(1), R(1)}).Real(), 7.0);
    // A sort by a column past 32 bits sorts by no column.
    Call("ds_grid_set", {R(grid), R(1), R(0), R(8)});
    // Column 1 holds 8, 7 and 0 from the top. An ascending sort by it, which the low bits of the
    // number would select, would bring 0 to the top row, so the 8 staying there shows that no sort
    // took place.
    Call("ds_grid_sort", {R(grid), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1), R(1)});
    EXPECT_EQ(Call("ds_grid_get", {R(grid), R(1), R(0)}).Real(), 8.0);
    Call("ds_grid_destroy", {R(grid)});
}

// A list position past the 32-bit range, as a 64-bit integer (as bytecode passes a whole-number literal) or a
// real, lies beyond the list on its own side: no item is read, replaced, deleted, marked or inserted before.
TEST(DsBuiltins, ListPositionsPast32BitsNameNoItem)
{
    const double list = Id("ds_list_create");
    const RValue farInt = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    const RValue farLeft = Fixture::Kind(VALUE_INT64, -(int64_t(1) << 32) + 1);
    // The two reals are the same numbers as the two integers, 2^32 + 1 and -2^32 + 1. Read through
    // their low 32 bits the integers would name position 1, the item 20.
    for (const RValue& pos : {farInt, farLeft, R(4294967297.0), R(-4294967295.0)})
    {
        // The list is filled anew for each position, so one that does change it cannot make the
        // following ones fail too.
        Call("ds_list_clear", {R(list)});
        Call("ds_list_add", {R(list), R(10), R(20), R(30)});
        EXPECT_TRUE(Call("ds_list_find_value", {R(list), pos}).Undefined()) << pos.kind << " " << pos.v64;
        EXPECT_TRUE(Call("ds_list_mark_as_map", {R(list), pos}).Undefined()) << pos.kind << " " << pos.v64;
        EXPECT_TRUE(Call("ds_list_mark_as_list", {R(list), pos}).Undefined()) << pos.kind << " " << pos.v64;
        // These three answer nothing the test looks at; their effect is judged from the list
        // afterwards. An insert past the end must not append either, so the size stays 3.
        Call("ds_list_replace", {R(list), pos, R(99)});
        Call("ds_list_delete", {R(list), pos});
        Call("ds_list_insert", {R(list), pos, R(77)});
        const CDS_List* items = DsList_FromIndex(int32_t(list));
        // Stops the test if the size is off, since the loop below reads positions 0 to 2 without a
        // check of its own.
        ASSERT_EQ(items->Size(), 3) << pos.kind << " " << pos.v64;
        for (int32_t i = 0; i < 3; ++i)
        {
            // A mark changes the kind of an item and leaves its number, so the kind is checked
            // beside the value. The values 10, 20 and 30 also show that the order is kept.
            EXPECT_EQ(items->GetItem(i)->kind, uint32_t(VALUE_REAL)) << i << ": " << pos.kind << " " << pos.v64;
            EXPECT_EQ(items->GetItem(i)->val, 10.0 * (i + 1)) << i << ": " << pos.kind << " " << pos.v64;
        }
    }
    Call("ds_list_destroy", {R(list)});
}

// ds_list_read reads the older form when its third argument, as an integer, is above 0: a number past the
// 32-bit range is above 0 too, where a real read as the lowest integer and 2^32 as a 64-bit integer read as 0.
TEST(DsBuiltins, ListReadTakesAFlagPast32BitsAsAboveZero)
{
    const double list = Id("ds_list_create");
    // One value in the older form: kind 0, real 0, then the text "ab".
    Str older("2D01000001000000" "00000000" "0000000000000000" "02000000" "6162");
    // These count as above 0: 3e9 exceeds the largest 32-bit integer, and 2^32 has low 32 bits of
    // 0, so cutting it down would turn the flag off.
    for (const RValue& flag : {R(3e9), R(1), Fixture::Kind(VALUE_INT64, int64_t(1) << 32)})
    {
        Call("ds_list_clear", {R(list)});
        Call("ds_list_read", {R(list), older.v, flag});
        EXPECT_EQ(Call("ds_list_find_value", {R(list), R(0)}).Text(), "ab") << flag.kind << " " << flag.v64;
    }
    // These do not: 0 and two numbers far below it. The same text is then read in the current
    // form, which takes the first value as a real, so the kind of item 0 tells the two forms
    // apart.
    for (const RValue& flag : {R(0), R(-3e9), Fixture::Kind(VALUE_INT64, -(int64_t(1) << 32))})
    {
        Call("ds_list_clear", {R(list)});
        Call("ds_list_read", {R(list), older.v, flag});
        EXPECT_EQ(Call("ds_list_find_value", {R(list), R(0)}).v.kind, uint32_t(VALUE_REAL)) << flag.kind << " " << flag.v64;
    }
    Call("ds_list_destroy", {R(list)});
}

namespace
{
// The container that a script object's valueOf destroys when an argument getter converts the object, and the
// number the object then converts to.
std::string g_DoomedKind;
// Set for each case before its call, and read by DestroyTheDoomed. They are globals because a
// native function is registered as a bare function pointer and can carry no state.
double g_DoomedId = -1;
double g_DoomAnswer = 0;

// Runs as the script object's valueOf. It destroys the container first and then answers a usable
// number, so the built-in gets a good argument and has only its own second check of the container
// to stop it.
void DestroyTheDoomed(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    Call(("ds_" + g_DoomedKind + "_destroy").c_str(), {R(g_DoomedId)});
    JS_SetReal(result, g_DoomAnswer);
}
} // namespace

// An argument converted after the id was checked may be a script object whose valueOf destroys the container
// the call found: the call then does nothing, instead of working on the freed container.
TEST(DsBuiltins, AnArgumentThatDestroysTheContainerLeavesTheCallWithNothingToDo)
{
    // The object model is a global switch. It is turned on so that script objects convert through
    // valueOf, and the value it had is put back at the end.
    const bool savedModel = g_ObjectModel;
    g_ObjectModel = true;
    RValue doom;
    RValue_SetUndefined(&doom);
    // The object must be set up before its property is added: the next line goes through
    // doom.pObj, which the undefined value does not have.
    JS_StandardObjectInit(&doom, nullptr, nullptr, 0, nullptr);
    doom.pObj->AddObjectProperty("valueOf", JS_NewNativeFunction(DestroyTheDoomed, 0, false), JS_ATTR_HIDDEN);
    Str text("");
    // Each call: the kind it works on (and its kind number) and its arguments after the id, the script object
    // among them. A copy's source is a second container of the kind, which the object converts to.
    struct Case
    {
        const char* kind;
        // What ds_exists takes as its second argument: 1 map, 2 list, 3 stack, 4 queue, 5 grid, 6
        // priority queue.
        int32_t kindNumber;
        const char* call;
        std::vector<RValue> rest;
    };
    // The object stands at different places among the arguments, because each argument is
    // converted separately and the container can go away at each of those points. The remaining
    // arguments are ordinary values that would be in range of a living grid.
    const std::vector<Case> cases = {
        {"grid", 5, "ds_grid_set", {doom, R(0), R(5)}},
        {"grid", 5, "ds_grid_get", {R(0), doom}},
        {"grid", 5, "ds_grid_set_post", {doom, R(0), R(5)}},
        {"grid", 5, "ds_grid_add", {R(0), doom, R(5)}},
        {"grid", 5, "ds_grid_add_region", {R(0), R(0), doom, R(3), R(5)}},
        {"grid", 5, "ds_grid_set_disk", {R(1), R(1), doom, R(5)}},
        {"grid", 5, "ds_grid_get_max", {R(0), R(0), R(3), doom}},
        {"grid", 5, "ds_grid_get_disk_sum", {R(1), doom, R(2)}},
        {"grid", 5, "ds_grid_value_x", {R(0), R(0), doom, R(3), R(0)}},
        {"grid", 5, "ds_grid_set_grid_region", {R(0), R(0), R(0), R(3), R(3), doom, R(1)}},
        {"grid", 5, "ds_grid_resize", {R(8), doom}},
        {"grid", 5, "ds_grid_sort", {doom, R(1)}},
        {"grid", 5, "ds_grid_copy", {doom}},
        {"stack", 3, "ds_stack_copy", {doom}},
        {"queue", 4, "ds_queue_copy", {doom}},
        {"priority", 6, "ds_priority_copy", {doom}},
        {"stack", 3, "ds_stack_read", {text.v, doom}},
        {"list", 2, "ds_list_insert", {doom, R(5)}},
        {"list", 2, "ds_list_set", {doom, R(5)}},
        {"list", 2, "ds_list_find_value", {doom}},
        {"list", 2, "ds_list_mark_as_map", {doom}},
        {"list", 2, "ds_list_copy", {doom}},
        {"list", 2, "ds_list_read", {text.v, doom}},
        {"map", 1, "ds_map_copy", {doom}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        g_DoomedKind = c.kind;
        const std::string ds = "ds_" + g_DoomedKind + "_";
        const std::vector<RValue> made = g_DoomedKind == "grid" ? Fixture::Reals({4, 4}) : std::vector<RValue>{};
        g_DoomedId = Call((ds + "create").c_str(), made).Real();
        // A second container of the same kind, needed by the copy calls: the object has to convert
        // to a source that exists, or the call would stop for that reason and not for the
        // destroyed target.
        const double spare = Call((ds + "create").c_str(), made).Real();
        const bool copy = std::string(c.call).find("_copy") != std::string::npos;
        // For the other calls 2 lies inside the 4 by 4 grid, so it is the missing container, not a
        // bad coordinate, that leaves the call nothing to do.
        g_DoomAnswer = copy ? spare : 2;
        std::vector<RValue> args = c.rest;
        args.insert(args.begin(), R(g_DoomedId));
        Call(c.call, args);
        // The id being free proves two things: valueOf did run during the call, and the call did
        // not bring the container back.
        EXPECT_EQ(Call("ds_exists", {R(g_DoomedId), R(c.kindNumber)}).Real(), 0.0);
        Call((ds + "destroy").c_str(), {R(spare)});
    }
    // Put back for the tests that follow, which share the process and this switch.
    g_ObjectModel = savedModel;
}

// The game's variables reach a built-in as bare copies: a _read's text whose variable a conversion of the id
// or of the legacy flag frees is still the text the call was given.
TEST(DsBuiltins, AReadTextThatAConversionFreesIsTheTextGiven)
{
    struct Kind
    {
        std::string name;
        std::vector<double> made;
        const char* fill;
        std::vector<double> value;
        const char* size;
        // Whether the kind's read converts a third argument, the flag for the older form. The map
        // and the priority queue have no such round and are tried with the id only.
        bool legacyConverts;
    };
    const Kind kinds[] = {
        {"list", {}, "ds_list_add", {4}, "ds_list_size", true},
        {"map", {}, "ds_map_add", {1, 4}, "ds_map_size", false},
        {"grid", {0, 0}, "ds_grid_resize", {1, 1}, "ds_grid_width", true},
        {"stack", {}, "ds_stack_push", {4}, "ds_stack_size", true},
        {"queue", {}, "ds_queue_enqueue", {4}, "ds_queue_size", true},
        {"priority", {}, "ds_priority_add", {4, 1}, "ds_priority_size", false},
    };
    for (const Kind& k : kinds)
    {
        const std::string ds = "ds_" + k.name + "_";
        const std::vector<RValue> made = Fixture::Reals(k.made);
        const double full = Call((ds + "create").c_str(), made).Real();
        std::vector<RValue> fill = Fixture::Reals(k.value);
        fill.insert(fill.begin(), R(full));
        Call(k.fill, fill);
        // Kept as the test's own string, since each round below frees the copy it hands to the
        // built-in.
        const std::string text = Call((ds + "write").c_str(), {R(full)}).Text();
        for (const bool byLegacy : {false, true})
        {
            if (byLegacy && !k.legacyConverts) continue;
            SCOPED_TRACE(k.name + (byLegacy ? " legacy flag" : " id"));
            const double empty = Call((ds + "create").c_str(), made).Real();
            // Stands for a game variable that holds the text. Hold gives back a bare copy that
            // keeps nothing alive, so once Free has run the copy is good only if the built-in took
            // its own hold on the text first.
            Fixture::HeldText held;
            const RValue given = held.Hold(text.c_str());
            // Converting the object frees the variable and then answers something valid: 0 for the
            // flag, meaning the current form, or the id of the empty container. The read therefore
            // has no other reason to fail.
            Fixture::ValueOfObject doom([&] { held.Free(); }, byLegacy ? 0 : empty);
            if (byLegacy)
                Call((ds + "read").c_str(), {R(empty), given, doom});
            else
                Call((ds + "read").c_str(), {doom, given});
            // The container was empty, so a size of 1 shows that the text was read whole after its
            // variable had gone.
            EXPECT_EQ(Call(k.size, {R(empty)}).Real(), 1.0);
            Call((ds + "destroy").c_str(), {R(empty)});
        }
        Call((ds + "destroy").c_str(), {R(full)});
    }
}

// The game's variables reach a built-in as bare copies: a text to be stored whose variable a conversion of the
// id or of a coordinate frees is still the text the call was given.
TEST(DsBuiltins, AStoredTextThatAConversionFreesIsTheTextGiven)
{
    struct Case
    {
        const char* kind;
        const char* call;
        // The arguments after the id: -1 marks the freeing object, -2 the text.
        std::vector<double> rest;
        // True when the freeing object stands for the id, false when it stands for a coordinate in
        // the arguments. The two are converted at different points of the call, so both need
        // trying.
        bool idFrees;
        // The call that reads the stored text back, with its arguments after the id in the next
        // field.
        const char* read;
        std::vector<double> readRest;
    };
    // As a coordinate the object converts to 1, so the rows aim at or cover cell 1,1: the region
    // runs from 0,0 to 1,2 and the disk has its centre at 1,1 and radius 1. Adding to a cell of a
    // new grid has to leave the given text in it.
    const std::vector<Case> cases = {
        {"grid", "ds_grid_set", {-1, 1, -2}, false, "ds_grid_get", {1, 1}},
        {"grid", "ds_grid_set_pre", {1, -1, -2}, false, "ds_grid_get", {1, 1}},
        {"grid", "ds_grid_set_post", {-1, 1, -2}, false, "ds_grid_get", {1, 1}},
        {"grid", "ds_grid_add", {1, -1, -2}, false, "ds_grid_get", {1, 1}},
        {"grid", "ds_grid_set_region", {0, 0, -1, 2, -2}, false, "ds_grid_get", {1, 1}},
        {"grid", "ds_grid_add_disk", {1, 1, -1, -2}, false, "ds_grid_get", {1, 1}},
        {"grid", "ds_grid_clear", {-2}, true, "ds_grid_get", {1, 1}},
        {"grid", "ds_grid_set", {1, 1, -2}, true, "ds_grid_get", {1, 1}},
        {"stack", "ds_stack_push", {-2}, true, "ds_stack_top", {}},
        {"queue", "ds_queue_enqueue", {-2}, true, "ds_queue_head", {}},
        {"priority", "ds_priority_add", {-2, 3}, true, "ds_priority_find_min", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + (c.idFrees ? " id" : " coordinate"));
        const std::string ds = std::string("ds_") + c.kind + "_";
        const std::vector<RValue> made = std::string(c.kind) == "grid" ? Fixture::Reals({3, 3}) : std::vector<RValue>{};
        const double id = Call((ds + "create").c_str(), made).Real();
        Fixture::HeldText held;
        const RValue given = held.Hold("given text");
        // The number answered is the container's id when the object stands for the id, and
        // otherwise 1, the coordinate the rows count on.
        Fixture::ValueOfObject freeing([&] { held.Free(); }, c.idFrees ? id : 1);
        std::vector<RValue> args = {c.idFrees ? freeing.v : R(id)};
        // Works because no row needs -1 or -2 as an ordinary argument. A new row that does would
        // need other markers.
        for (double a : c.rest)
            args.push_back(a == -1 ? freeing.v : a == -2 ? given : R(a));
        Call(c.call, args);
        std::vector<RValue> readArgs = Fixture::Reals(c.readRest);
        readArgs.insert(readArgs.begin(), R(id));
        // Read after the variable was freed, so the container must hold the text by itself.
        EXPECT_EQ(Call(c.read, readArgs).Text(), "given text");
        Call((ds + "destroy").c_str(), {R(id)});
    }

    // The searches find the text they were given.
    Str text("given text");
    const double grid = Call("ds_grid_create", {R(3), R(3)}).Real();
    // The grid and the priority queue keep the text from a variable that stays alive. Only the
    // text searched for is freed, so a failure points at the search argument and not at the stored
    // value.
    Call("ds_grid_set", {R(grid), R(1), R(1), text.v});
    const double queue = Call("ds_priority_create", {}).Real();
    Call("ds_priority_add", {R(queue), text.v, R(3)});
    {
        Fixture::HeldText held;
        const RValue given = held.Hold("given text");
        // The object is the right edge of the region and answers 2, giving the whole 3 by 3 grid.
        // The text is in column 1, the answer expected.
        Fixture::ValueOfObject freeing([&] { held.Free(); }, 2);
        EXPECT_EQ(Call("ds_grid_value_x", {R(grid), R(0), R(0), freeing.v, R(2), given}).Real(), 1.0);
    }
    {
        Fixture::HeldText held;
        const RValue given = held.Hold("given text");
        // This time the id is what frees the text, and the answer is the priority the text was
        // added with.
        Fixture::ValueOfObject freeing([&] { held.Free(); }, queue);
        EXPECT_EQ(Call("ds_priority_find_priority", {freeing.v, given}).Real(), 3.0);
    }
    Call("ds_grid_destroy", {R(grid)});
    Call("ds_priority_destroy", {R(queue)});
}

// The same for lists and maps: the stored value, and the key a search or a store is given.
TEST(DsBuiltins, AListOrMapTextThatAConversionFreesIsTheTextGiven)
{
    struct Case
    {
        const char* kind;
        const char* call;
        // The arguments after the id: -1 marks the freeing object (which reads as 0), -2 the text.
        std::vector<double> rest;
        // True when the id frees the text. Otherwise the object is the position and converts to 0,
        // the position the list cases read back from.
        bool idFrees;
    };
    const std::vector<Case> cases = {
        {"list", "ds_list_add", {-2}, true},        {"list", "ds_list_insert", {0, -2}, true},
        {"list", "ds_list_insert", {-1, -2}, false}, {"list", "ds_list_set", {-1, -2}, false},
        {"list", "ds_list_set", {0, -2}, true},      {"map", "ds_map_add", {5, -2}, true},
        {"map", "ds_map_set", {5, -2}, true},        {"map", "ds_map_replace", {5, -2}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + (c.idFrees ? " id" : " position"));
        const bool list = std::string(c.kind) == "list";
        const double id = Call(list ? "ds_list_create" : "ds_map_create", {}).Real();
        Fixture::HeldText held;
        const RValue given = held.Hold("given text");
        Fixture::ValueOfObject freeing([&] { held.Free(); }, c.idFrees ? id : 0);
        std::vector<RValue> args = {c.idFrees ? freeing.v : R(id)};
        for (double a : c.rest)
            args.push_back(a == -1 ? freeing.v : a == -2 ? given : R(a));
        Call(c.call, args);
        // A list is read at position 0 and a map under the key 5, the places the rows store to.
        // The replace row counts on a replace under an absent key storing its entry.
        EXPECT_EQ(Call(list ? "ds_list_find_value" : "ds_map_find_value", {R(id), R(list ? 0 : 5)}).Text(),
                  "given text");
        Call(list ? "ds_list_destroy" : "ds_map_destroy", {R(id)});
    }

    // A key or a searched value whose variable the id's conversion frees is still the text given.
    const double map = Call("ds_map_create", {}).Real();
    Str key("given text"), value("found");
    Call("ds_map_add", {R(map), key.v, value.v});
    const double items = Call("ds_list_create", {}).Real();
    // The text goes in as the second item, at position 1. That makes the expected answer of the
    // index search 1, the same number with which ds_map_exists says yes.
    Call("ds_list_add", {R(items), R(1), key.v});
    for (const char* search : {"ds_map_find_value", "ds_map_exists", "ds_list_find_index"})
    {
        SCOPED_TRACE(search);
        const bool inList = std::string(search) == "ds_list_find_index";
        Fixture::HeldText held;
        const RValue given = held.Hold("given text");
        // The object converts to the container that fits the search, and the conversion takes away
        // the text searched for. A search that compared against the freed text would miss an entry
        // that is there.
        Fixture::ValueOfObject freeing([&] { held.Free(); }, inList ? items : map);
        const auto found = Call(search, {freeing.v, given});
        if (std::string(search) == "ds_map_find_value")
            EXPECT_EQ(found.Text(), "found");
        else
            EXPECT_EQ(found.Real(), 1.0) << "the list holds it at 1, the map has it";
    }
    Call("ds_map_destroy", {R(map)});
    Call("ds_list_destroy", {R(items)});
}

// Covers the helpers that the engine's own code calls to build results. Their containers are the
// same ones the built-ins see, so the test makes them with one and looks at them with the other.
TEST(DsResultHelpers, AddersKeepTheFirstValueAndMarksOwnChildren)
{
    const int32_t map = DsMap_Create();
    DsMap_AddInt(map, "status", 200);
    // The second add under the same key changes nothing: the lookup below expects 200.
    DsMap_AddInt(map, "status", 404);
    DsMap_AddString(map, "url", "http://127.0.0.1/");
    // 2^40 does not fit 32 bits, and the entry has to keep the 64-bit integer kind instead of
    // turning into a real.
    DsMap_AddInt64(map, "id", int64_t(1) << 40);
    Str status("status"), id("id");
    EXPECT_EQ(Call("ds_map_find_value", {R(map), status}).Real(), 200.0);
    EXPECT_EQ(Call("ds_map_find_value", {R(map), id}).v.kind, uint32_t(VALUE_INT64));
    // This form tells whether the entry was added: true for a new key and false for one that is
    // taken, even when the second value is of another kind.
    EXPECT_TRUE(DsMap_AddRealUnchecked(map, "progress", 0.5));
    EXPECT_FALSE(DsMap_AddStringUnchecked(map, "progress", "again"));

    const int32_t list = DsList_Create();
    // The list is nested while still empty and filled afterwards. That works because the map holds
    // its id and not a copy of its items.
    DsMap_AddList(map, "items", list);
    const int32_t child = DsMap_Create();
    DsList_AddMap(list, child);
    DsList_AddInt64(list, 7);
    EXPECT_EQ(Call("ds_list_size", {R(list)}).Real(), 2.0);
    // Ownership runs two levels deep: the map owns the list, and the list owns the child map.
    // Clearing the outer map destroys both but keeps the map itself, which is used again below.
    DsMap_Clear(map);
    EXPECT_EQ(Call("ds_exists", {R(list), R(2)}).Real(), 0.0) << "the map owned the list";
    EXPECT_EQ(Call("ds_exists", {R(child), R(1)}).Real(), 0.0) << "and the list owned the map";

    ErrorCapture errors;
    DsMap_AddList(map, "items", 9999);
    EXPECT_TRUE(errors.Reported("Invalid list index for value"));
    EXPECT_EQ(Call("ds_map_size", {R(map)}).Real(), 0.0) << "and adds nothing";
    // One call for each helper with an id that names nothing. The lambdas capture nothing, so they
    // fit a plain function pointer, and they get the live map's id as a parameter; the last one
    // passes it as the child to be added.
    const std::pair<const char*, void (*)(int32_t)> badIds[] = {
        {"DsList_AddInt64", [](int32_t map) { DsList_AddInt64(-1, map); }},
        {"DsMap_Clear", [](int32_t) { DsMap_Clear(9999); }},
        {"DsList_Clear", [](int32_t) { DsList_Clear(-1); }},
        {"DsList_AddMap", [](int32_t map) { DsList_AddMap(9999, map); }},
    };
    for (const auto& [name, call] : badIds)
    {
        errors.Reset();
        call(map);
        EXPECT_TRUE(errors.Reported("Data structure with index does not exist.")) << name;
    }
    EXPECT_EQ(Call("ds_exists", {R(map), R(1)}).Real(), 1.0) << "a map not added to a list stays its caller's";
    Call("ds_map_destroy", {R(map)});
}

// An id given as NaN, an infinity or a 64-bit integer past 32 bits names no container: each built-in reports
// the id error and container 0, which the getter's 0 (or the integer's low bits) would name, is left alone.
TEST(DsBuiltins, AnIdThatIsNoWholeNumberOf32BitsNamesNoContainer)
{
    struct Kind
    {
        const char* create;
        const char* destroy;
        const char* size;
        // A map entry and a priority entry take two arguments and the other kinds one, so the
        // arguments are kept per kind.
        std::vector<RValue> fill; // the arguments after the id of a call that adds to the container
        const char* add;
    };
    Str key("k");
    const std::vector<Kind> kinds = {
        {"ds_list_create", "ds_list_destroy", "ds_list_size", {R(1)}, "ds_list_add"},
        {"ds_map_create", "ds_map_destroy", "ds_map_size", {key.v, R(1)}, "ds_map_add"},
        {"ds_stack_create", "ds_stack_destroy", "ds_stack_size", {R(1)}, "ds_stack_push"},
        {"ds_queue_create", "ds_queue_destroy", "ds_queue_size", {R(1)}, "ds_queue_enqueue"},
        {"ds_priority_create", "ds_priority_destroy", "ds_priority_size", {R(1), R(1)}, "ds_priority_add"},
    };
    // Each kind's container 0 holds one value; those the test made are destroyed at its end.
    std::vector<std::pair<const char*, double>> made;
    for (const Kind& k : kinds)
    {
        // Container 0 must exist for each kind, as it is the one a wrong reading of the id would
        // hit. If the new id is 0 it is kept for the test; if not, 0 was taken already and the
        // extra container is destroyed and dropped from the cleanup list.
        const double id = Id(k.create);
        made.push_back({k.destroy, id});
        if (id != 0) Call(k.destroy, {R(id)}), made.pop_back();
        std::vector<RValue> args = {R(0)};
        args.insert(args.end(), k.fill.begin(), k.fill.end());
        Call(k.add, args);
    }
    const double grid = Call("ds_grid_create", {R(2), R(2)}).Real();
    made.push_back({"ds_grid_destroy", grid});
    // An empty list other than list 0, which exists by now. It serves as the partner of the copies
    // in both directions.
    const double other = Id("ds_list_create");
    made.push_back({"ds_list_destroy", other});
    // Takes a picture of the containers with id 0: the five sizes, the grid's width and one of its
    // cells. Comparing two such pictures shows a clear, a destroy, an add or a copy that went
    // astray.
    auto sizes = [&] {
        std::vector<double> s;
        for (const Kind& k : kinds)
            s.push_back(Call(k.size, {R(0)}).Real());
        s.push_back(Call("ds_grid_width", {R(0)}).Real());
        s.push_back(Call("ds_grid_get", {R(0), R(1), R(1)}).Real());
        return s;
    };
    ASSERT_NE(g_DsGrids.Find(0), nullptr);
    // The cell gets a value other than 0, so that a grid cleared by mistake or added to itself
    // differs from the picture taken next.
    Call("ds_grid_set", {R(0), R(1), R(1), R(5)});
    const std::vector<double> before = sizes();

    // 2^32 has low 32 bits of 0, so cutting it down would name container 0, as would a NaN or an
    // infinity read as 0.
    const RValue wide = Fixture::Kind(VALUE_INT64, int64_t{1} << 32);
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), wide})
    {
        ErrorCapture errors;
        for (const Kind& k : kinds)
        {
            errors.Reset();
            std::vector<RValue> args = {bad};
            args.insert(args.end(), k.fill.begin(), k.fill.end());
            Call(k.add, args);
            EXPECT_TRUE(errors.Reported("Data structure with index does not exist.")) << k.add;
            Call(k.size, {bad});
            Call(k.destroy, {bad});
        }
        for (const char* clear : {"ds_list_clear", "ds_map_clear", "ds_stack_clear", "ds_queue_clear",
                                  "ds_priority_clear"})
            Call(clear, {bad});
        Call("ds_grid_clear", {bad, R(0)});
        Call("ds_grid_destroy", {bad});
        // Wrongly read as 0, the id would in the first copy empty list 0 with the empty list, and
        // in the second bring list 0's items into other. Both directions are needed, since target
        // and source are converted separately.
        Call("ds_list_copy", {bad, R(other)});
        Call("ds_list_copy", {R(other), bad});
        EXPECT_EQ(Call("ds_list_size", {R(other)}).Real(), 0.0) << "no copy from list 0";
        // Here the bad id is the source. Taken as grid 0, it would add the grid to itself and turn
        // the 5 in cell 1,1 into 10.
        Call("ds_grid_add_grid_region", {R(0), bad, R(0), R(0), R(1), R(1), R(0), R(0)});
        EXPECT_EQ(Call("ds_exists", {bad, R(2)}).Real(), 0.0);
        EXPECT_EQ(Call("ds_map_find_value", {bad, key.v}).Undefined(), true);
        EXPECT_EQ(sizes(), before) << "container 0 kept";
    }
    for (const auto& [destroy, id] : made)
        Call(destroy, {R(id)});
}

// Bytecode passes a whole-number literal, and integer arithmetic gives, a 32- or 64-bit integer: an id of
// either kind nests and is owned as the same id given as a real, whether a marking map built-in takes it or a
// list item holding it is marked; one past 32 bits names no structure.
TEST(DsBuiltins, IntegerIdsNestAsRealIdsDo)
{
    for (const uint32_t kind : {uint32_t(VALUE_INT32), uint32_t(VALUE_INT64)})
    {
        // Makes the same whole-number id as an integer of the kind under test, in place of the
        // real that the create call answered.
        const auto id = [kind](double real) { return Fixture::Kind(kind, int64_t(real)); };
        const double holder = Id("ds_map_create");
        const double list = Id("ds_list_create"), map = Id("ds_map_create");
        const double replacedList = Id("ds_list_create"), replacedMap = Id("ds_map_create");
        Str a("a"), b("b"), c("c"), d("d");
        double added[2] = {0, 0};
        bool raised = false;
        {
            ErrorCapture errors;
            added[0] = Call("ds_map_add_list", {R(holder), a, id(list)}).Real();
            added[1] = Call("ds_map_add_map", {R(holder), b, id(map)}).Real();
            // The keys c and d are not in the map yet, and a replace stores them all the same. The
            // two structures must end up owned just like those that were added.
            Call("ds_map_replace_list", {R(holder), c, id(replacedList)});
            Call("ds_map_replace_map", {R(holder), d, id(replacedMap)});
            raised = errors.Raised();
        }
        EXPECT_EQ(added[0], 1.0) << kind;
        EXPECT_EQ(added[1], 1.0) << kind;
        EXPECT_FALSE(raised) << kind;

        // The list holds a map and a list by integer ids, marked in place.
        const double inner = Id("ds_map_create"), innerList = Id("ds_list_create");
        // The list belongs to the holder already. Its items are put in as plain integers first and
        // become nested structures only through the marks that follow.
        Call("ds_list_add", {R(list), id(inner), id(innerList)});
        Call("ds_list_mark_as_map", {R(list), R(0)});
        Call("ds_list_mark_as_list", {R(list), R(1)});
        // The encoded text shows whether the marks took: nested structures appear as { } and [ ],
        // while unmarked items would appear as bare numbers.
        const std::string text = Json_Encode(int32_t(holder));
        EXPECT_NE(text.find("\"a\": [ { }, [ ] ]"), std::string::npos) << kind << ": " << text;

        // One destroy has to take six structures with it: the four entries of the holder, and
        // through its list the inner map and inner list. The pairs below give the kind number
        // first and then the id.
        Call("ds_map_destroy", {R(holder)});
        for (const auto& [what, number] : {std::pair{2.0, list}, {1.0, map}, {2.0, replacedList},
                                           {1.0, replacedMap}, {1.0, inner}, {2.0, innerList}})
            EXPECT_EQ(Call("ds_exists", {R(number), R(what)}).Real(), 0.0) << kind << ": " << number;

        const double plain = Id("ds_map_create"), target = Id("ds_list_create");
        // The low 32 bits are the id of a list that exists, so an id cut down to 32 bits would be
        // accepted and target nested by mistake.
        const RValue wide = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + int64_t(target));
        {
            ErrorCapture errors;
            added[0] = Call("ds_map_add_list", {R(plain), a, wide}).Real();
            raised = errors.Reported("Invalid list index for value");
        }
        EXPECT_EQ(added[0], 0.0);
        EXPECT_TRUE(raised);
        Call("ds_map_destroy", {R(plain)});
        // The refused add made no owner, so target outlives the destroyed map and has to be
        // destroyed by itself.
        EXPECT_EQ(Call("ds_exists", {R(target), R(2)}).Real(), 1.0);
        Call("ds_list_destroy", {R(target)});
    }
}
