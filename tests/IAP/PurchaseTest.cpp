// The purchase built-ins: the store's states and its gate, the records and their maps, the store events'
// effect on the tables, and a whole purchase round through the local store file.
#include "Files/Function/Function_IAP.h"
#include "Files/IAP/IAPProduct_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "tests/Function/BuiltinCall.h"

#include <fcntl.h>
#include <json-c/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
std::vector<std::string> s_Events;

// The map as "key=value" pairs in key order, so that a test reads the whole event at once.
std::string Dump(int32_t id)
{
    CDS_Map* map = DsMap_FromIndex(id);
    if (map == nullptr) return "<no map>";
    std::vector<std::string> pairs;
    for (DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->m_Key))
    {
        const char* key = RValueStringPtr(&e->m_Key);
        const char* text = RValueStringPtr(&e->m_Value);
        std::ostringstream value;
        if (text != nullptr)
            value << '"' << text << '"';
        else
            value << e->m_Value.val;
        pairs.push_back(std::string(key != nullptr ? key : "?") + "=" + value.str());
    }
    std::sort(pairs.begin(), pairs.end());
    std::string out;
    for (const std::string& p : pairs)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

void Record(int32_t number)
{
    EXPECT_EQ(number, 66);
    s_Events.push_back(Dump(g_AsyncLoad));
}

class Purchases : public testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            BuiltinCall::Register();
            IAP_RegisterFunctions();
            return true;
        }();
        (void)registered;
        IAP_Reset();
        unsetenv("SKARNHOLD_STORE_FILE");
        g_IAPFireEvent = Record;
        s_Events.clear();
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        m_Log = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::printf("%s", m_Log.c_str());
        g_IAPFireEvent = Event_FireOther;
        IAP_Reset();
        unsetenv("SKARNHOLD_STORE_FILE");
        if (!m_StoreFile.empty()) unlink(m_StoreFile.c_str());
    }
    std::string Log()
    {
        std::string log = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return log;
    }
    void UseStore(const std::string& lines)
    {
        char name[] = "/tmp/skarnhold-store-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        m_StoreFile = name;
        std::ofstream(m_StoreFile) << lines;
        setenv("SKARNHOLD_STORE_FILE", m_StoreFile.c_str(), 1);
    }
    std::string m_Log, m_StoreFile;
};

int32_t NewMap()
{
    return CreateDsMapFromPairs(0);
}
} // namespace

TEST_F(Purchases, WithoutAStoreActivationEndsInNotAvailableAndLaterRequestsAreRefused)
{
    EXPECT_EQ(Call("iap_status", {}).Real(), -2);
    Str products("{\"coins\": {\"title\": \"Coins\", \"price\": 0.5}}");
    Call("iap_activate", {products});
    EXPECT_EQ(Call("iap_status", {}).Real(), 0);
    EXPECT_TRUE(s_Events.empty()) << "the answer waits for the frame's dispatch";
    IAP_DispatchEvents();
    ASSERT_EQ(s_Events.size(), 1u);
    EXPECT_EQ(s_Events[0], "status=-1 type=0");
    EXPECT_EQ(Call("iap_store_status", {}).Real(), -1);
    EXPECT_EQ(g_AsyncLoad, -1);

    Str coins("coins");
    EXPECT_EQ(Call("iap_acquire", {coins, Str("p")}).Real(), 0) << "the purchase slot is made all the same";
    EXPECT_NE(Log().find("BILLING: Request ignored; Store is not available\n"), std::string::npos);
    IAP_DispatchEvents();
    EXPECT_EQ(s_Events.size(), 1u);
    Str unknown("gems");
    EXPECT_EQ(Call("iap_acquire", {unknown, Str("p")}).Real(), -1);
    EXPECT_NE(Log().find("BILLING(R): Error, product gems does not exist\n"), std::string::npos);
}

TEST_F(Purchases, ProductsFromMapsKeepTheirFieldsAsTheGameGaveThem)
{
    const int32_t list = CreateDsMapFromPairs(0);
    (void)list;
    CDS_List* products = new CDS_List();
    const int32_t listId = DsList_AllocSlot();
    g_DsLists.Store(listId, products);
    const int32_t a = CreateDsMapFromPairs(3, "id", 0.0, "coins", "price", 0.5, nullptr, "itemType", 0.0, "Consumable");
    const int32_t b = CreateDsMapFromPairs(4, "id", 0.0, "sword", "price", 0.0, "1.99 EUR", "type", 0.0, "Durable",
                                           "itemType", 0.0, "Consumable");
    const int32_t c = CreateDsMapFromPairs(1, "id", 0.0, "bare");
    for (double element : {double(a), -1.0, double(b), double(c)})
    {
        RValue v = R(element);
        products->Add(&v);
    }
    Call("iap_activate", {R(listId)});
    ASSERT_EQ(g_IAPProducts.size(), 3u) << "an element below 0 registers nothing";
    EXPECT_EQ(*g_IAPProducts[0]->price, "0.50");
    EXPECT_EQ(*g_IAPProducts[0]->type, "Consumable");
    EXPECT_EQ(*g_IAPProducts[1]->price, "1.99 EUR");
    EXPECT_EQ(*g_IAPProducts[1]->type, "Durable");

    const int32_t out = NewMap();
    EXPECT_EQ(Call("iap_product_details", {R(2), R(out)}).Real(), 1);
    EXPECT_EQ(Dump(out), "id=\"bare\" verified=0");
    Str missing("none");
    EXPECT_EQ(Call("iap_product_details", {missing, R(out)}).Real(), 0);
    EXPECT_EQ(Call("iap_purchase_details", {R(0), R(out)}).Real(), 0);

    const int32_t names = DsList_AllocSlot();
    g_DsLists.Store(names, new CDS_List());
    Call("iap_enumerate_products", {R(names)});
    ASSERT_EQ(g_DsLists.Find(names)->Size(), 3);
    EXPECT_STREQ(RValueStringPtr(g_DsLists.Find(names)->GetItem(1)), "sword");

    // A price of any size is written whole with its two decimals, never cut to another number.
    for (double price : {1e70, -1.7976931348623157e308})
    {
        products->Clear();
        RValue v = R(CreateDsMapFromPairs(2, "id", 0.0, "hoard", "price", price, nullptr));
        products->Add(&v);
        Call("iap_activate", {R(listId)});
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.2f", price);
        EXPECT_EQ(*g_IAPProducts.back()->price, whole);
    }
}

TEST_F(Purchases, StoreEventsUpdateTheTables)
{
    // A purchase event names its slot; a second one of another product gets a new slot.
    const int32_t slot = IAP_NewPurchase();
    g_IAPPurchases[0]->productId = "coins";
    auto purchase = [](const char* json) {
        const int32_t map = CreateDsMapFromPairs(1, "type", 2.0, nullptr);
        json_object* o = json_tokener_parse(json);
        IAP_HandlePurchaseEvent(map, o);
        json_object_put(o);
        return Dump(map);
    };
    EXPECT_EQ(purchase("{\"productId\": \"COINS\", \"orderId\": \"o1\", \"purchaseToken\": \"t1\", \"purchaseState\": 0,"
                       " \"purchaseIndex\": 0, \"purchaseTime\": 1e300, \"response\": 3}"),
              "index=0 response=3 type=2");
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(g_IAPPurchases[0]->time, 2147483647) << "a time beyond 32 bits is held at the limit";
    EXPECT_EQ(IAP_FindPurchasedProduct("COINS"), 0);
    EXPECT_EQ(purchase("{\"productId\": \"gems\", \"purchaseState\": -2, \"orderId\": null}"), "index=1 response=0 type=2");
    EXPECT_EQ(IAP_FindPurchasedProduct("gems"), -1) << "state -2 never counts as purchased";
    const int32_t map = NewMap();
    Str order("o1");
    EXPECT_EQ(Call("iap_purchase_details", {order, R(map)}).Real(), 1);
    EXPECT_EQ(Dump(map),
              "order=\"o1\" payload=\"\" product=\"COINS\" receipt=\"\" response=3 status=0 time=2.14748e+09 token=\"t1\"");

    // Consumed as a JSON boolean or as the text "TRUE" invalidates product and token; anything else does not.
    auto consume = [](const char* json) {
        const int32_t m = CreateDsMapFromPairs(1, "type", 3.0, nullptr);
        json_object* o = json_tokener_parse(json);
        IAP_HandleConsumeEvent(m, o);
        json_object_put(o);
        return Dump(m);
    };
    EXPECT_EQ(consume("{\"productId\": \"COINS\", \"token\": \"t1\", \"consumed\": \"yes\"}"),
              "consumed=0 product=\"COINS\" type=3");
    EXPECT_NE(g_IAPPurchases[0], nullptr);
    EXPECT_EQ(consume("{\"productId\": \"COINS\", \"token\": \"t1\", \"consumed\": true}"),
              "consumed=1 product=\"COINS\" type=3");
    EXPECT_EQ(g_IAPPurchases[0], nullptr);
    EXPECT_EQ(IAP_NewPurchase(), 0) << "the emptied slot is taken first";
    EXPECT_EQ(consume("{}"), "consumed=0 product=0 type=3");

    // A product event updates the product of its id or appends one, and marks it verified.
    const int32_t productMap = CreateDsMapFromPairs(1, "type", 1.0, nullptr);
    json_object* o = json_tokener_parse("{\"productId\": \"gems\", \"price\": \"2.00\", \"price_currency_code\": \"EUR\"}");
    IAP_HandleProductEvent(productMap, o);
    json_object_put(o);
    EXPECT_EQ(Dump(productMap), "index=0 product=\"gems\" type=1");
    EXPECT_TRUE(g_IAPProducts[0]->verified);
    EXPECT_EQ(*g_IAPProducts[0]->price, "2.00");
}

TEST_F(Purchases, ARoundThroughTheLocalStore)
{
    UseStore("product coins 0.99 Consumable A bag of coins\nproduct crown 4.99 Durable The crown\n");
    Str products("{\"coins\": {}, \"crown\": {}}");
    Call("iap_activate", {products});
    // A purchase while the store activates waits for it.
    Str coins("coins");
    const int32_t slot = int32_t(Call("iap_acquire", {coins, Str("note")}).Real());
    EXPECT_NE(Log().find("BILLING: Request deferred, store isn't available right now\n"), std::string::npos);
    IAP_DispatchEvents();
    ASSERT_EQ(s_Events.size(), 1u);
    EXPECT_EQ(s_Events[0], "status=0 type=0");
    EXPECT_NE(Log().find("BILLING: Executing deferred request=1\n"), std::string::npos);
    EXPECT_EQ(IAP_State(), 2);
    IAP_DispatchEvents();
    ASSERT_EQ(s_Events.size(), 2u);
    EXPECT_EQ(s_Events[1], "index=" + std::to_string(slot) + " response=0 type=2");
    EXPECT_EQ(IAP_State(), 1);
    EXPECT_EQ(Call("iap_is_purchased", {coins}).Real(), 1);

    // Details of a product not yet verified ask the store; the answer verifies it.
    const int32_t map = NewMap();
    Str crown("crown");
    EXPECT_EQ(Call("iap_product_details", {crown, R(map)}).Real(), 1);
    IAP_DispatchEvents();
    EXPECT_EQ(Call("iap_product_details", {crown, R(map)}).Real(), 1);
    EXPECT_EQ(Dump(map), "id=\"crown\" price=\"4.99\" title=\"The crown\" type=\"Durable\" verified=1");

    Call("iap_consume", {coins});
    IAP_DispatchEvents();
    EXPECT_EQ(s_Events.back(), "consumed=1 product=\"coins\" type=3");
    EXPECT_EQ(Call("iap_is_purchased", {coins}).Real(), 0);
    std::ifstream file(m_StoreFile);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("purchase order-1 coins token-1 1 note\n"), std::string::npos) << content;

    // A restore reports every unconsumed purchase, then the end of the restore.
    Call("iap_acquire", {crown, Str("")});
    IAP_DispatchEvents();
    s_Events.clear();
    Call("iap_restore_all", {});
    EXPECT_EQ(IAP_State(), 3);
    IAP_DispatchEvents();
    ASSERT_EQ(s_Events.size(), 2u);
    EXPECT_EQ(s_Events[1], "type=4");
    EXPECT_EQ(IAP_State(), 1);
    Call("iap_activate", {products});
    EXPECT_NE(Log().find("BILLING: Activate request ignored; Store has already loaded\n"), std::string::npos);
    EXPECT_EQ(g_IAPProducts.size(), 4u) << "the products are registered all the same";
}

TEST_F(Purchases, AnEventMapTheGameDestroysIsNotDestroyedTwice)
{
    Str products("{}");
    Call("iap_activate", {products});
    g_IAPFireEvent = [](int32_t) { DsMap_Destroy(g_AsyncLoad); };
    IAP_DispatchEvents();
    const int32_t reused = NewMap();
    EXPECT_NE(DsMap_FromIndex(reused), nullptr);

    // A map the game makes in the event after destroying the event's own may take its id and its memory.
    static int32_t s_Made;
    s_Made = -1;
    IAP_PostStoreMap(new CDS_Map(16));
    g_IAPFireEvent = [](int32_t) {
        DsMap_Destroy(g_AsyncLoad);
        s_Made = NewMap();
    };
    IAP_DispatchEvents();
    ASSERT_GE(s_Made, 0);
    EXPECT_NE(DsMap_FromIndex(s_Made), nullptr) << "the game's own map was destroyed after the event";
}

TEST_F(Purchases, DeferredRequestsRunOnePerReadyEventAndARestoreDropsRequestsSilently)
{
    UseStore("product coins 0.99 Consumable A bag of coins\n");
    Str products("{\"coins\": {}}");
    Call("iap_activate", {products});
    Str coins("coins"), none("none");
    EXPECT_EQ(Call("iap_acquire", {coins, Str("")}).Real(), 0);
    Call("iap_consume", {none});
    Call("iap_restore_all", {});
    const std::string asked = Log();
    EXPECT_NE(asked.find("BILLING(R): Error, product -1 does not exist\n"), std::string::npos);
    size_t deferrals = 0;
    for (size_t at = asked.find("Request deferred"); at != std::string::npos; at = asked.find("Request deferred", at + 1))
        ++deferrals;
    EXPECT_EQ(deferrals, 2u) << "the purchase and the restore wait; the missing product never reaches the gate";

    // Each event that makes the store ready runs the oldest waiting request, and only that one.
    struct Step
    {
        const char* ran; // the deferred request the dispatch runs, or nothing
        int32_t state;
    };
    const Step steps[] = {{"BILLING: Executing deferred request=1\n", 2}, {"BILLING: Executing deferred request=4\n", 3}};
    for (const Step& step : steps)
    {
        IAP_DispatchEvents();
        const std::string log = Log();
        EXPECT_NE(log.find(step.ran), std::string::npos) << log;
        EXPECT_EQ(log.find("Executing deferred"), log.rfind("Executing deferred")) << "one per event";
        EXPECT_EQ(IAP_State(), step.state);
    }

    // While restoring, requests are dropped without a word.
    Call("iap_consume", {coins});
    Call("iap_activate", {products});
    EXPECT_EQ(Log().find("BILLING"), std::string::npos);
    IAP_DispatchEvents();
    EXPECT_EQ(IAP_State(), 1);

    // A store event without a type changes nothing and reaches the game as it is.
    CDS_Map* bare = new CDS_Map(16);
    bare->AddCString("note", 5, nullptr);
    IAP_PostStoreMap(bare);
    s_Events.clear();
    IAP_DispatchEvents();
    ASSERT_EQ(s_Events.size(), 1u);
    EXPECT_EQ(s_Events[0], "note=5");
    EXPECT_EQ(IAP_State(), 1);
}

// The store file as another program may leave it: a link planted beside it where a writer might put its
// temporary file, a link in its place, a named pipe in its place.
TEST_F(Purchases, ALinkBesideTheStoreIsReplacedNotWrittenThrough)
{
    UseStore("product coins 0.99 Consumable A bag of coins\n");
    char outside[] = "/tmp/skarnhold-outside-XXXXXX";
    const int fd = mkstemp(outside);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(outside) << "untouched\n";
    const std::string planted = m_StoreFile + ".tmp";
    ASSERT_EQ(symlink(outside, planted.c_str()), 0);

    Str products("{\"coins\": {}}");
    Call("iap_activate", {products});
    IAP_DispatchEvents();
    Str coins("coins");
    Call("iap_acquire", {coins, Str("")});
    IAP_DispatchEvents();
    EXPECT_EQ(Call("iap_is_purchased", {coins}).Real(), 1);

    std::ifstream kept(outside);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "untouched\n");
    struct stat info{};
    ASSERT_EQ(lstat(m_StoreFile.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the store became a link";
    std::ifstream store(m_StoreFile);
    const std::string content((std::istreambuf_iterator<char>(store)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("purchase order-1 coins token-1 0\n"), std::string::npos) << content;
    unlink(planted.c_str());
    unlink(outside);
}

TEST_F(Purchases, AStoreThatIsALinkOrANamedPipeIsNotAvailable)
{
    char folder[] = "/tmp/skarnhold-storedir-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string real = std::string(folder) + "/real.txt", link = std::string(folder) + "/link.txt",
                      pipe = std::string(folder) + "/pipe.txt";
    std::ofstream(real) << "product coins 0.99 Consumable A bag of coins\n";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    // A writer waits for the pipe's reader, then leaves at once: a store that opened the pipe would read an
    // empty store and call itself available.
    std::thread writer([&pipe] {
        const int end = open(pipe.c_str(), O_WRONLY);
        if (end >= 0) close(end);
    });
    for (const std::string& store : {link, pipe})
    {
        IAP_Reset();
        s_Events.clear();
        setenv("SKARNHOLD_STORE_FILE", store.c_str(), 1);
        Str products("{\"coins\": {}}");
        Call("iap_activate", {products});
        IAP_DispatchEvents();
        ASSERT_EQ(s_Events.size(), 1u) << store;
        EXPECT_EQ(s_Events[0], "status=-1 type=0") << store;
    }
    // Releases the writer if nothing opened the pipe.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (reader >= 0) close(reader);
    std::ifstream kept(real);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
              "product coins 0.99 Consumable A bag of coins\n");
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

// Two purchases of one product that the tables do not know yet (a restore after the process started again):
// each keeps a record of its own. A purchase whose order id differs from a purchased record's is another
// purchase, not a new state of that record, so consuming one later leaves the other purchased.
TEST_F(Purchases, ARestoreOfTwoPurchasesOfOneProductKeepsBoth)
{
    UseStore("product coins 0.99 Consumable A bag of coins\n"
             "purchase order-1 coins token-1 0\npurchase order-2 coins token-2 0\n");
    Str products("{\"coins\": {}}");
    Call("iap_activate", {products});
    IAP_DispatchEvents();
    Call("iap_restore_all", {});
    IAP_DispatchEvents();
    std::vector<std::string> orders;
    for (const IAPPurchase* p : g_IAPPurchases)
        if (p != nullptr && p->orderId) orders.push_back(*p->orderId);
    EXPECT_EQ(orders, (std::vector<std::string>{"order-1", "order-2"}));

    Call("iap_consume", {Str("coins")});
    IAP_DispatchEvents();
    EXPECT_EQ(Call("iap_is_purchased", {Str("coins")}).Real(), 1) << "one purchase of the two is left";
}

// A store that goes away after it became ready (its file removed) still answers each request, as a failure:
// a purchase fails, a consume consumes nothing, details bring no data and a restore ends with nothing
// restored. The store is ready again after each, so the requests waiting behind it run.
TEST_F(Purchases, AStoreThatWentAwayStillAnswersEveryRequest)
{
    UseStore("product coins 0.99 Consumable A bag of coins\n");
    Str products("{\"coins\": {}}");
    Call("iap_activate", {products});
    IAP_DispatchEvents();
    ASSERT_EQ(IAP_State(), 1);
    unlink(m_StoreFile.c_str());
    Str coins("coins");
    const int32_t slot = int32_t(Call("iap_acquire", {coins, Str("")}).Real());
    Call("iap_consume", {coins});
    Call("iap_product_details", {coins, R(NewMap())});
    Call("iap_restore_all", {});
    s_Events.clear();
    for (int i = 0; i < 4; ++i)
        IAP_DispatchEvents();
    EXPECT_EQ(s_Events,
              (std::vector<std::string>{"index=" + std::to_string(slot) + " response=1 type=2",
                                        "consumed=0 product=\"coins\" type=3", "index=-1 product=0 type=1", "type=4"}));
    EXPECT_EQ(IAP_State(), 1);
    EXPECT_EQ(Call("iap_is_purchased", {coins}).Real(), 0);
}

// A game started by a game change registers the purchase built-ins anew and begins with the store as a new
// process has it: not activated, with no products, purchases, waiting requests or store answers of the game
// before it.
TEST_F(Purchases, AGameStartedByAGameChangeBeginsWithANewStore)
{
    UseStore("product coins 0.99 Consumable A bag of coins\n");
    Str products("{\"coins\": {}}");
    Call("iap_activate", {products});
    IAP_DispatchEvents();
    Str coins("coins");
    Call("iap_acquire", {coins, Str("")});
    IAP_DispatchEvents();
    ASSERT_EQ(Call("iap_is_purchased", {coins}).Real(), 1);
    Call("iap_consume", {coins});
    Call("iap_acquire", {coins, Str("")});

    IAP_RegisterFunctions();
    EXPECT_EQ(Call("iap_status", {}).Real(), -2);
    EXPECT_EQ(Call("iap_is_purchased", {coins}).Real(), 0);
    EXPECT_TRUE(g_IAPProducts.empty());
    EXPECT_TRUE(g_IAPPurchases.empty());
    s_Events.clear();
    IAP_DispatchEvents();
    EXPECT_TRUE(s_Events.empty()) << "the answer to the game before reached this one";
    Str other("{\"gems\": {}}");
    Call("iap_activate", {other});
    ASSERT_EQ(g_IAPProducts.size(), 1u);
    EXPECT_EQ(*g_IAPProducts[0]->id, "gems");
}

// Requests that waited for an activation which ended with the store not available are refused then, as a
// request made while it is not available is: a later activation that succeeds does not run a purchase that
// the game saw go unanswered long before.
TEST_F(Purchases, RequestsWaitingForAFailedActivationAreRefused)
{
    Str products("{\"coins\": {}}");
    Call("iap_activate", {products});
    Str coins("coins");
    Call("iap_acquire", {coins, Str("")});
    Log();
    IAP_DispatchEvents();
    EXPECT_EQ(IAP_State(), -1);
    const std::string refused = Log();
    EXPECT_NE(refused.find("BILLING: Request ignored; Store is not available\n"), std::string::npos) << refused;

    UseStore("product coins 0.99 Consumable A bag of coins\n");
    Call("iap_activate", {Str("{}")});
    s_Events.clear();
    IAP_DispatchEvents();
    IAP_DispatchEvents();
    EXPECT_EQ(s_Events, (std::vector<std::string>{"status=0 type=0"}));
    const std::string ran = Log();
    EXPECT_EQ(ran.find("Executing deferred"), std::string::npos) << ran;
    EXPECT_EQ(IAP_State(), 1);
    EXPECT_EQ(Call("iap_is_purchased", {coins}).Real(), 0);
}

// A map or list named by NaN, an infinity or a 64-bit integer past 32 bits is none: the built-ins report it
// and leave map 0 and list 0 as they are.
TEST_F(Purchases, AMapOrListNamedByANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    const int32_t madeMap = NewMap();
    if (madeMap != 0) DsMap_Destroy(madeMap);
    ASSERT_NE(DsMap_FromIndex(0), nullptr);
    DsMap_FromIndex(0)->AddCString("kept", 0.0, "map zero");
    const int32_t madeList = DsList_AllocSlot();
    g_DsLists.Store(madeList, new CDS_List());
    if (madeList != 0) delete g_DsLists.Take(madeList);
    ASSERT_NE(g_DsLists.Find(0), nullptr);
    const int32_t listSize = g_DsLists.Find(0)->Size();
    const std::string mapZero = Dump(0);

    Call("iap_activate", {Str("{\"coins\": {}}").v});
    RValue wide = Fixture::Kind(VALUE_INT64, int64_t{1} << 32);
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), wide})
    {
        EXPECT_EQ(Call("iap_product_details", {R(0), bad}).Real(), 1);
        EXPECT_EQ(Dump(0), mapZero);
        Call("iap_enumerate_products", {bad});
        EXPECT_EQ(g_DsLists.Find(0)->Size(), listSize);
    }
    // iap_purchase_details leaves such a map alone and answers 0.
    g_IAPPurchases[size_t(IAP_NewPurchase())]->productId = "coins";
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), R(-INFINITY)})
    {
        EXPECT_EQ(Call("iap_purchase_details", {R(0), bad}).Real(), 0);
        EXPECT_EQ(Dump(0), mapZero);
    }
    if (madeMap == 0)
        DsMap_Destroy(0);
    else
    {
        Str kept("kept");
        DsMap_FromIndex(0)->Delete(&kept.v);
    }
    if (madeList == 0) delete g_DsLists.Take(0);
}

// A product registered from JSON takes its fields from a nested object only: a number or an array in the text
// names no map of the game, whose map of that id it read before.
TEST_F(Purchases, AJsonProductGivenAsANumberReadsNoMapOfTheGame)
{
    const int32_t made = NewMap();
    if (made != 0) DsMap_Destroy(made);
    ASSERT_NE(DsMap_FromIndex(0), nullptr);
    // Map 0 may hold what an earlier test left there: these two are set whatever it holds.
    Str id("id"), title("title"), gold("gold"), notProduct("Not a product");
    DsMap_FromIndex(0)->Replace(&id.v, &gold.v);
    DsMap_FromIndex(0)->Replace(&title.v, &notProduct.v);
    Call("iap_activate", {Str("{\"coins\": 0, \"gems\": [0], \"crown\": {\"title\": \"Crown\"}}").v});
    std::vector<std::string> ids;
    for (const IAPProduct* p : g_IAPProducts)
        ids.push_back(p->id.value_or("") + "/" + p->title.value_or(""));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"coins/", "crown/Crown", "gems/"}));
    if (made == 0)
        DsMap_Destroy(0);
    else
    {
        DsMap_FromIndex(0)->Delete(&id.v);
        DsMap_FromIndex(0)->Delete(&title.v);
    }
}

// A line of the store file that the store cannot read (a field missing or of the wrong kind, a consumed flag
// that is no whole number) is kept as it is when the store writes the file, and the next purchase takes an
// order id and token that no line holds: two purchases of one order id would be one record in the tables,
// and the other purchase would be lost.
TEST_F(Purchases, AStoreLineTheStoreCannotReadIsKeptAndNoOrderIdIsGivenTwice)
{
    const char* const unread[] = {"product crown\n", "purchase order-1 coins token-1 unread\n",
                                  "purchase order-5 coins token-5 0.5\n", "purchase order-6 coins token-6 1abc\n"};
    std::string lines = "product coins 0.99 Consumable A bag of coins\npurchase order-2 coins token-2 0\n";
    for (const char* line : unread)
        lines += line;
    UseStore(lines);
    Str products("{\"coins\": {}}");
    Call("iap_activate", {products});
    IAP_DispatchEvents();
    Str coins("coins");
    Call("iap_acquire", {coins, Str("")});
    IAP_DispatchEvents();
    std::ifstream file(m_StoreFile);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* kept : unread)
        EXPECT_NE(content.find(kept), std::string::npos) << content;
    EXPECT_EQ(content.find("order-2"), content.rfind("order-2")) << content;
    EXPECT_EQ(content.find("token-2"), content.rfind("token-2")) << content;

    Call("iap_restore_all", {});
    IAP_DispatchEvents();
    size_t purchased = 0;
    for (const IAPPurchase* p : g_IAPPurchases)
        purchased += p != nullptr && p->state == 0 ? 1 : 0;
    EXPECT_EQ(purchased, 2u) << "each purchase the store holds has its own record";
}

// A store file whose order numbers run on past its count of purchases, read or not (one edited by hand, or
// left by another program): the next purchase takes the number after them all, found in one pass over the file.
TEST_F(Purchases, APurchaseIsNumberedPastAStoreFileOfManyNumbersInOnePass)
{
    const int read = 20000, unread = 5000;
    std::string lines = "product coins 0.99 Consumable A bag of coins\n";
    for (int i = 1; i <= read + unread; ++i)
    {
        const std::string n = std::to_string(read + i);
        lines += "purchase order-" + n + " coins token-" + n + (i <= read ? " 1\n" : " unread\n");
    }
    UseStore(lines);
    Call("iap_activate", {Str("{\"coins\": {}}")});
    IAP_DispatchEvents();
    const int32_t slot = int32_t(Call("iap_acquire", {Str("coins"), Str("")}).Real());
    IAP_DispatchEvents();
    const std::string next = std::to_string(2 * read + unread + 1);
    EXPECT_EQ(g_IAPPurchases[size_t(slot)]->orderId.value_or(""), "order-" + next);
    EXPECT_EQ(g_IAPPurchases[size_t(slot)]->token.value_or(""), "token-" + next);
}

// A store file whose lines end in a carriage return and a line feed (one saved by an editor of another
// system) reads as the same file with line feeds: a product's title does not end in the carriage return.
TEST_F(Purchases, AStoreFileWithCarriageReturnsReadsAsOneWithout)
{
    UseStore("product coins 0.99 Consumable A bag of coins\r\npurchase order-1 coins token-1 0 note\r\n");
    Call("iap_activate", {Str("{\"coins\": {}}")});
    IAP_DispatchEvents();
    const int32_t map = NewMap();
    Call("iap_product_details", {Str("coins"), R(map)});
    IAP_DispatchEvents();
    Call("iap_product_details", {Str("coins"), R(map)});
    EXPECT_EQ(Dump(map), "id=\"coins\" price=\"0.99\" title=\"A bag of coins\" type=\"Consumable\" verified=1");
    Call("iap_restore_all", {});
    IAP_DispatchEvents();
    const int32_t purchase = IAP_FindPurchasedProduct("coins");
    ASSERT_GE(purchase, 0);
    EXPECT_EQ(g_IAPPurchases[size_t(purchase)]->payload.value_or(""), "note");
}

// The store keeps the payload the game gave with a purchase, so a restore reports it as the purchase did,
// where the restored record's payload was left empty; a payload of blanks, line breaks and percent signs is
// kept whole and leaves the file's lines as they were.
TEST_F(Purchases, ARestoreKeepsThePayloadGivenWithThePurchase)
{
    UseStore("product coins 0.99 Consumable A bag of coins\npurchase order-1 coins token-1 0\n");
    Str products("{\"coins\": {}}");
    Call("iap_activate", {products});
    IAP_DispatchEvents();
    Str coins("coins");
    const char* const payload = "player 7\nlevel 100%";
    const int32_t slot = int32_t(Call("iap_acquire", {coins, Str(payload)}).Real());
    IAP_DispatchEvents();
    Call("iap_restore_all", {});
    IAP_DispatchEvents();
    ASSERT_EQ(IAP_State(), 1);
    ASSERT_NE(g_IAPPurchases[size_t(slot)], nullptr);
    EXPECT_EQ(g_IAPPurchases[size_t(slot)]->payload.value_or("<none>"), payload);
    EXPECT_EQ(g_IAPPurchases[size_t(slot)]->orderId.value_or(""), "order-2");

    std::ifstream file(m_StoreFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"product coins 0.99 Consumable A bag of coins",
                                                "purchase order-1 coins token-1 0",
                                                "purchase order-2 coins token-2 0 player%207%0Alevel%20100%25"}));
}

// A product or purchase index, a list of products, a map in it and a price given as a 32- or 64-bit integer
// (as bytecode passes a whole-number literal) are taken as the same real is, where they named nothing or
// were left out.
TEST_F(Purchases, IndicesGivenAsIntegersNameWhatTheRealNames)
{
    UseStore("product coins 0.99 Consumable A bag of coins\n");
    const int32_t listId = DsList_AllocSlot();
    CDS_List* products = new CDS_List();
    g_DsLists.Store(listId, products);
    const int32_t map = CreateDsMapFromPairs(1, "id", 0.0, "coins");
    Str price("price");
    RValue whole = Fixture::Kind(VALUE_INT32, 2);
    DsMap_FromIndex(map)->Add(&price.v, &whole);
    RValue element = Fixture::Kind(VALUE_INT32, map);
    products->Add(&element);
    Call("iap_activate", {Fixture::Kind(VALUE_INT32, listId)});
    ASSERT_EQ(g_IAPProducts.size(), 1u);
    EXPECT_EQ(g_IAPProducts[0]->price.value_or(""), "2.00");
    IAP_DispatchEvents();
    for (const RValue& index : {Fixture::Kind(VALUE_INT32, 0), Fixture::Kind(VALUE_INT64, 0)})
    {
        const int32_t slot = int32_t(Call("iap_acquire", {index, Str("").v}).Real());
        EXPECT_GE(slot, 0);
        IAP_DispatchEvents();
        const int32_t out = NewMap();
        EXPECT_EQ(Call("iap_purchase_details", {Fixture::Kind(VALUE_INT32, slot), R(out)}).Real(), 1);
        EXPECT_EQ(Call("iap_product_details", {index, R(out)}).Real(), 1);
        DsMap_Destroy(out);
    }
    EXPECT_EQ(Call("iap_acquire", {Fixture::Kind(VALUE_INT64, int64_t{1} << 32), Str("").v}).Real(), -1);
    EXPECT_NE(Log().find("BILLING(R): Error, product 4294967296 does not exist\n"), std::string::npos);
    delete g_DsLists.Take(listId);
}

// Any product of the store's catalogue can be bought, whatever the length or the bytes of its id: a long id
// and a UTF-8 one go through a purchase, its details and a consume as a short one does.
TEST_F(Purchases, ACatalogueProductOfAnyIdCanBeBoughtAndConsumed)
{
    const std::string longId(300, 'x');
    const std::string utf8Id = "m\xC3\xBCnze\xE2\x82\xAC";
    UseStore("product " + longId + " 0.99 Consumable Long\nproduct " + utf8Id + " 1.99 Consumable Coins\n");
    Call("iap_activate", {Str("{}").v});
    IAP_DispatchEvents();
    for (const std::string& id : {longId, utf8Id})
    {
        SCOPED_TRACE(id.size());
        const int32_t listId = DsList_AllocSlot();
        g_DsLists.Store(listId, new CDS_List());
        RValue element = R(CreateDsMapFromPairs(1, "id", 0.0, id.c_str()));
        g_DsLists.Find(listId)->Add(&element);
        IAP_AddProductsFromList(listId);
        delete g_DsLists.Take(listId);
        Str product(id.c_str());
        const int32_t slot = int32_t(Call("iap_acquire", {product, Str("")}).Real());
        ASSERT_GE(slot, 0);
        IAP_DispatchEvents();
        ASSERT_NE(g_IAPPurchases[size_t(slot)], nullptr);
        EXPECT_EQ(g_IAPPurchases[size_t(slot)]->state, 0);
        EXPECT_EQ(Call("iap_is_purchased", {product}).Real(), 1);
        const int32_t out = NewMap();
        Call("iap_product_details", {product, R(out)});
        IAP_DispatchEvents();
        EXPECT_TRUE(g_IAPProducts.back()->verified);
        Call("iap_consume", {product});
        IAP_DispatchEvents();
        EXPECT_EQ(Call("iap_is_purchased", {product}).Real(), 0);
        DsMap_Destroy(out);
    }
}

// One product bought twice in one frame: the second purchase waits for the first and each keeps a slot of its
// own. Consuming takes one purchase at a time, the oldest first, and a consume when none is left consumes
// nothing and leaves the tables as they were.
TEST_F(Purchases, AProductBoughtTwiceIsConsumedOnePurchaseAtATime)
{
    UseStore("product coins 0.99 Consumable A bag of coins\n");
    Call("iap_activate", {Str("{\"coins\": {}}").v});
    IAP_DispatchEvents();
    Str coins("coins");
    const int32_t first = int32_t(Call("iap_acquire", {coins, Str("one")}).Real());
    const int32_t second = int32_t(Call("iap_acquire", {coins, Str("two")}).Real());
    ASSERT_NE(first, second);
    IAP_DispatchEvents();
    IAP_DispatchEvents();
    auto purchased = [&] {
        std::string states;
        for (const IAPPurchase* p : g_IAPPurchases)
            states += p == nullptr ? "-" : p->state == 0 ? p->orderId.value_or("?") + "/" + p->payload.value_or("?") : "x";
        return states + " " + std::to_string(int(Call("iap_is_purchased", {coins}).Real()));
    };
    EXPECT_EQ(purchased(), "order-1/oneorder-2/two 1");
    s_Events.clear();
    for (const char* expected : {"-order-2/two 1", "-- 0", "-- 0"})
    {
        Call("iap_consume", {coins});
        IAP_DispatchEvents();
        EXPECT_EQ(purchased(), expected);
        EXPECT_EQ(IAP_State(), 1);
    }
    EXPECT_EQ(s_Events, (std::vector<std::string>{"consumed=1 product=\"coins\" type=3", "consumed=1 product=\"coins\" type=3",
                                                  "consumed=0 product=\"coins\" type=3"}));
}

// The lookups answer from what each purchase record holds now: an order id, and a completed state, that a later
// event of the same purchase changes or a consume removes no longer find the record; the lowest slot of several
// that match is the one found.
TEST_F(Purchases, LookupsFollowWhatTheStoreEventsMadeOfEachRecord)
{
    auto purchase = [](const char* json) {
        const int32_t map = CreateDsMapFromPairs(1, "type", 2.0, nullptr);
        json_object* o = json_tokener_parse(json);
        IAP_HandlePurchaseEvent(map, o);
        json_object_put(o);
        DsMap_Destroy(map);
    };
    Str o1("o1"), o2("o2"), coins("coins");
    purchase(R"({"productId": "coins", "orderId": "o1", "purchaseToken": "t1", "purchaseState": 0})");
    purchase(R"({"productId": "coins", "orderId": "o2", "purchaseToken": "t2", "purchaseState": 0})");
    EXPECT_EQ(IAP_PurchaseIndex(&o2.v), 1);
    EXPECT_EQ(IAP_FindPurchasedProduct("coins"), 0) << "the lowest slot";
    purchase(R"({"productId": "coins", "orderId": "o1", "purchaseToken": "t1", "purchaseState": 1})");
    EXPECT_EQ(IAP_FindPurchasedProduct("coins"), 1) << "a purchase no longer complete";
    purchase(R"({"productId": "coins", "orderId": "o3", "purchaseIndex": 1, "purchaseState": 0})");
    EXPECT_EQ(IAP_PurchaseIndex(&o2.v), -1) << "its event gave slot 1 another order id";
    EXPECT_EQ(IAP_PurchaseIndex(&o1.v), 0);
    const int32_t map = CreateDsMapFromPairs(1, "type", 3.0, nullptr);
    json_object* o = json_tokener_parse(R"({"productId": "coins", "token": "t1", "consumed": true})");
    IAP_HandleConsumeEvent(map, o);
    json_object_put(o);
    DsMap_Destroy(map);
    EXPECT_EQ(IAP_PurchaseIndex(&o1.v), -1) << "consumed";
    EXPECT_EQ(IAP_NewPurchase(), 0) << "the emptied slot";
    EXPECT_EQ(IAP_FindPurchasedProduct("coins"), 1);
    EXPECT_EQ(Call("iap_is_purchased", {coins}).Real(), 1);
}
