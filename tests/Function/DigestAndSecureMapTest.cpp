// SHA-1 and MD5 against the published vectors, split feeding and misuse; and the layout and machine
// binding of secure map files.
#include "Files/Base/Digest.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Runtime/Paths.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/stat.h>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

std::string DsMap_SecureKey();

namespace
{
std::string Sha1Of(std::initializer_list<std::string> pieces)
{
    Sha1Context context;
    Sha1_Reset(&context);
    for (const std::string& piece : pieces)
        Sha1_Input(&context, piece.data(), piece.size());
    EXPECT_TRUE(Sha1_Result(&context));
    char hex[41];
    Sha1_Hex(&context, hex);
    return hex;
}

std::string Md5Of(std::initializer_list<std::string> pieces)
{
    Md5Context context;
    Md5_Init(&context);
    for (const std::string& piece : pieces)
        Md5_Update(&context, piece.data(), piece.size());
    Md5_Final(&context);
    char hex[33];
    Md5_Hex(&context, hex);
    return hex;
}
} // namespace

TEST(Digests, PublishedVectorsAndSplitFeeding)
{
    EXPECT_EQ(Sha1Of({"abc"}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Of({}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Of({"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"}),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Sha1Of({"a", "bc"}), Sha1Of({"abc"}));
    EXPECT_EQ(Md5Of({""}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Of({"abc"}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Of({"message digest"}), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Md5Of({"a", "bc"}), Md5Of({"abc"}));
    // 62 bytes: the padding does not fit beside them either.
    EXPECT_EQ(Md5Of({"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"}),
              "d174ab98d277d9f5a5611c2c9f419d9f");
    // 56 bytes: the padding needs a second block.
    const std::string fiftySix(56, 'x');
    EXPECT_EQ(Sha1Of({fiftySix.substr(0, 20), fiftySix.substr(20)}), Sha1Of({fiftySix}));
}

TEST(Digests, InputAfterTheResultCorrupts)
{
    Sha1Context context;
    Sha1_Reset(&context);
    Sha1_Input(&context, "abc", 3);
    ASSERT_TRUE(Sha1_Result(&context));
    EXPECT_TRUE(Sha1_Result(&context)) << "a second result changes nothing";
    Sha1_Input(&context, "d", 1);
    EXPECT_FALSE(Sha1_Result(&context));
}

class SecureMapFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/securemapXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = std::string(pattern) + "/";
        Run_SetSaveDirectory(m_Folder.c_str());
    }
    void TearDown() override
    {
        Run_SetSaveDirectory(nullptr);
        std::string command = "rm -rf '" + m_Folder + "'";
        (void)std::system(command.c_str());
    }
    std::string Read(const char* name)
    {
        std::ifstream file(m_Folder + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    void Write(const char* name, const std::string& bytes)
    {
        std::ofstream file(m_Folder + name, std::ios::binary);
        file << bytes;
    }
    std::string m_Folder;
};

TEST_F(SecureMapFiles, KeyThenBase64WithoutLineEnd)
{
    const std::string key = DsMap_SecureKey();
    ASSERT_EQ(key.size(), 80u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(DsMap_SecureKey(), key) << "the key is the same on every call";

    Str name("save.dat");
    EXPECT_EQ(Call("ds_map_secure_save", {R(-1), name}).Real(), 0.0);
    // "{ }" and its zero byte in Base64.
    EXPECT_EQ(Read("save.dat"), key + "eyB9AA==");
}

TEST_F(SecureMapFiles, ForeignOrShortFilesDoNotLoad)
{
    Str name("save.dat");
    Call("ds_map_secure_save", {R(-1), name});
    std::string bytes = Read("save.dat");
    bytes[0] = bytes[0] == 'a' ? 'b' : 'a';
    Write("save.dat", bytes);
    EXPECT_EQ(Call("ds_map_secure_load", {name}).Real(), -1.0);
    Write("save.dat", "0123");
    EXPECT_EQ(Call("ds_map_secure_load", {name}).Real(), -1.0);
    Str missing("missing.dat");
    EXPECT_EQ(Call("ds_map_secure_load", {missing}).Real(), -1.0);

    // A pipe or a folder planted under the name is refused at once, never waited on.
    ASSERT_EQ(mkfifo((m_Folder + "pipe.dat").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((m_Folder + "folder.dat").c_str(), 0700), 0);
    testing::internal::CaptureStdout();
    for (const char* planted : {"pipe.dat", "folder.dat"})
    {
        Str plantedName(planted);
        EXPECT_EQ(Call("ds_map_secure_load", {plantedName}).Real(), -1.0) << planted;
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(SecureMapFiles, EntriesComeBackInANewMap)
{
    const double map = Call("ds_map_create", {}).Real();
    Str key("gold"), word("name"), hero("Ylva");
    Call("ds_map_add", {R(map), key, R(250)});
    Call("ds_map_add", {R(map), word, hero});
    Str name("save.dat");
    Call("ds_map_secure_save", {R(map), name});
    const std::string bytes = Read("save.dat");
    EXPECT_EQ(bytes.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << "no line end, no zero byte";

    const double loaded = Call("ds_map_secure_load", {name}).Real();
    ASSERT_GE(loaded, 0.0);
    EXPECT_NE(loaded, map);
    EXPECT_EQ(Call("ds_map_size", {R(loaded)}).Real(), 2.0);
    EXPECT_EQ(Call("ds_map_find_value", {R(loaded), key}).Real(), 250.0);
    EXPECT_EQ(Call("ds_map_find_value", {R(loaded), word}).Text(), "Ylva");

    // The body no longer decodes to JSON: the file does not load, and no map is made.
    std::string spoiled = bytes;
    spoiled.replace(80, 4, "AAAA");
    Write("save.dat", spoiled);
    EXPECT_EQ(Call("ds_map_secure_load", {name}).Real(), -1.0);
    Call("ds_map_destroy", {R(map)});
    Call("ds_map_destroy", {R(loaded)});
}

// Every entry is saved, also those after a key that ds_map_find_next cannot name; a map read from a text
// that names a key twice is saved once through, not round and round.
TEST_F(SecureMapFiles, EveryEntrySavesWhateverItsKeys)
{
    // One bucket: the entries are walked in the order they were added.
    const double map = Call("ds_map_create", {R(1)}).Real();
    Call("ds_map_add", {R(map), R(std::nan("")), R(1)});
    Str key("gold");
    Call("ds_map_add", {R(map), key, R(250)});
    Str name("save.dat");
    Call("ds_map_secure_save", {R(map), name});
    double loaded = Call("ds_map_secure_load", {name}).Real();
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Call("ds_map_find_value", {R(loaded), key}).Real(), 250.0) << "the entry after the NaN key";
    Call("ds_map_destroy", {R(loaded)});

    Str twice("1:61:3FF0,1:61:4000,1:62:4008");
    Call("ds_map_read", {R(map), twice});
    Call("ds_map_secure_save", {R(map), name});
    loaded = Call("ds_map_secure_load", {name}).Real();
    ASSERT_GE(loaded, 0.0);
    Str b("b");
    EXPECT_EQ(Call("ds_map_find_value", {R(loaded), b}).Real(), 3.0);
    Call("ds_map_destroy", {R(map)});
    Call("ds_map_destroy", {R(loaded)});
}

// Saving reports no error whatever kinds the keys have: a key with no number of its own is named 0.
TEST_F(SecureMapFiles, KeysOfEveryKindSaveWithoutAnError)
{
    ErrorCapture errors;
    const double map = Call("ds_map_create", {R(1)}).Real();
    RValue undefinedKey, truthKey;
    RValue_SetUndefined(&undefinedKey);
    truthKey.v64 = 0;
    truthKey.val = 1.0;
    truthKey.flags = 0;
    truthKey.kind = VALUE_BOOL;
    Call("ds_map_add", {R(map), undefinedKey, R(1)});
    Call("ds_map_add", {R(map), truthKey, R(2)});
    Str key("gold");
    Call("ds_map_add", {R(map), key, R(250)});
    Str name("save.dat");
    Call("ds_map_secure_save", {R(map), name});
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    const double loaded = Call("ds_map_secure_load", {name}).Real();
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Call("ds_map_find_value", {R(loaded), key}).Real(), 250.0);
    Str one("1"), zero("0");
    EXPECT_EQ(Call("ds_map_find_value", {R(loaded), one}).Real(), 2.0) << "a truth value is named by its number";
    EXPECT_EQ(Call("ds_map_find_value", {R(loaded), zero}).Real(), 1.0);
    Call("ds_map_destroy", {R(map)});
    Call("ds_map_destroy", {R(loaded)});
}

// A mark on a value that is no id (an undefined, a text, a NaN) names no nested structure: the value saves
// as itself, without an error.
TEST_F(SecureMapFiles, MarksOnValuesThatAreNoIdsSaveWithoutAnError)
{
    ErrorCapture errors;
    const double map = Call("ds_map_create", {}).Real();
    const double list = Call("ds_list_create", {}).Real();
    RValue undefined;
    RValue_SetUndefined(&undefined);
    Str x("x");
    Call("ds_list_add", {R(list), undefined, x, R(std::nan(""))});
    Call("ds_list_mark_as_map", {R(list), R(0)});
    Call("ds_list_mark_as_list", {R(list), R(1)});
    Call("ds_list_mark_as_map", {R(list), R(2)});
    Str key("items");
    Call("ds_map_add_list", {R(map), key, R(list)});
    Str name("save.dat");
    Call("ds_map_secure_save", {R(map), name});
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    const double loaded = Call("ds_map_secure_load", {name}).Real();
    ASSERT_GE(loaded, 0.0);
    const double items = Call("ds_map_find_value", {R(loaded), key}).Real();
    ASSERT_EQ(Call("ds_list_size", {R(items)}).Real(), 3.0);
    EXPECT_EQ(Call("ds_list_find_value", {R(items), R(1)}).Text(), "x") << "a marked text saves as the text";
    Call("ds_map_destroy", {R(map)});
    Call("ds_map_destroy", {R(loaded)});
}

// Numbers without a JSON text of their own, NaN and the infinities, come back from the file as they went in,
// in a map and in a list inside it, where they were saved as null: the entry was gone and the element 0.
TEST_F(SecureMapFiles, NaNAndInfinitiesComeBack)
{
    const double values[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    const char* keys[] = {"nan", "up", "down"};
    const double map = Call("ds_map_create", {}).Real();
    const double list = Call("ds_list_create", {}).Real();
    for (int i = 0; i < 3; ++i)
    {
        Str key(keys[i]);
        Call("ds_map_add", {R(map), key, R(values[i])});
        Call("ds_list_add", {R(list), R(values[i])});
    }
    Str items("items");
    Call("ds_map_add_list", {R(map), items, R(list)});
    Str name("save.dat");
    Call("ds_map_secure_save", {R(map), name});
    const double loaded = Call("ds_map_secure_load", {name}).Real();
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Call("ds_map_size", {R(loaded)}).Real(), 4.0);
    const double loadedList = Call("ds_map_find_value", {R(loaded), items}).Real();
    ASSERT_EQ(Call("ds_list_size", {R(loadedList)}).Real(), 3.0);
    for (int i = 0; i < 3; ++i)
    {
        Str key(keys[i]);
        const BuiltinCall::Result entry = Call("ds_map_find_value", {R(loaded), key});
        const BuiltinCall::Result element = Call("ds_list_find_value", {R(loadedList), R(i)});
        if (std::isnan(values[i]))
        {
            EXPECT_TRUE(std::isnan(entry.Real())) << keys[i];
            EXPECT_TRUE(std::isnan(element.Real())) << keys[i];
        }
        else
        {
            EXPECT_EQ(entry.Real(), values[i]) << keys[i];
            EXPECT_EQ(element.Real(), values[i]) << keys[i];
        }
    }
    Call("ds_map_destroy", {R(map)});
    Call("ds_map_destroy", {R(loaded)});
}

// A map whose file passes 64 MiB loads back as it was saved: what the save writes, the load reads.
TEST_F(SecureMapFiles, AFileOverSixtyFourMebibytesLoadsBack)
{
    const double map = Call("ds_map_create", {}).Real();
    const std::string longText(std::size_t(51) << 20, 'q');
    Str key("log"), text(longText.c_str());
    Call("ds_map_add", {R(map), key, text});
    Str name("big.dat");
    Call("ds_map_secure_save", {R(map), name});
    struct stat info;
    ASSERT_EQ(stat((m_Folder + "big.dat").c_str(), &info), 0);
    ASSERT_GT(info.st_size, off_t(64) << 20);

    const double loaded = Call("ds_map_secure_load", {name}).Real();
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Call("ds_map_find_value", {R(loaded), key}).Text().size(), longText.size());
    Call("ds_map_destroy", {R(map)});
    Call("ds_map_destroy", {R(loaded)});
}

// A map whose text would pass the longest string (here a limit set low) leaves the file saved before as it
// was, with a line on the debug console.
TEST_F(SecureMapFiles, AMapWhoseTextWouldBeTooLongLeavesTheFileSavedBefore)
{
    const double map = Call("ds_map_create", {}).Real();
    Str key("gold"), name("save.dat");
    Call("ds_map_add", {R(map), key, R(250)});
    Call("ds_map_secure_save", {R(map), name});
    const std::string before = Read("save.dat");
    Str more("name");
    Call("ds_map_add", {R(map), more, R(3)});
    Text_SetLengthLimit(8);
    testing::internal::CaptureStdout();
    Call("ds_map_secure_save", {R(map), name});
    const std::string console = testing::internal::GetCapturedStdout();
    Text_SetLengthLimit(TEXT_LENGTH_LIMIT);
    EXPECT_EQ(Read("save.dat"), before);
    EXPECT_NE(console.find("ds_map_secure_save: the map's text would pass the longest string: not saved"),
              std::string::npos)
        << console;
    Call("ds_map_destroy", {R(map)});
}

TEST(SecureMapKey, DigestGroupsInterleaved)
{
    // Groups 2, 4, 6, 8 and 10 are the digest of the three inserted digits and their zero byte; groups
    // 1, 3, 5, 7 and 9 the digest of the lengthened identifier, which differs from it.
    const std::string key = DsMap_SecureKey();
    std::string a, b;
    for (size_t g = 0; g < 10; ++g)
        (g % 2 == 0 ? a : b) += key.substr(g * 8, 8);
    bool found = false;
    for (int d = 0; d < 256 && !found; ++d)
    {
        char digits[12];
        std::snprintf(digits, sizeof digits, "%03d", d);
        found = Sha1Of({std::string(digits, 4)}) == b;
    }
    EXPECT_TRUE(found) << "the second digest is of three decimal digits and their zero byte";
    EXPECT_NE(a, b);
}

// A map named by NaN, an infinity or a 64-bit integer past 32 bits is none: its file is that of no map, where
// the getter read it as 0 and saved map 0.
TEST_F(SecureMapFiles, AMapNamedByANumberThatIsNoWholeNumberOf32BitsSavesNoMap)
{
    const double made = Call("ds_map_create", {}).Real();
    if (made != 0) Call("ds_map_destroy", {R(made)});
    Str key("secret"), value("map zero");
    Call("ds_map_add", {R(0), key.v, value.v});
    Str none("none.dat"), name("bad.dat");
    Call("ds_map_secure_save", {R(-1), none.v});
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        Call("ds_map_secure_save", {bad, name.v});
        EXPECT_EQ(Read("bad.dat"), Read("none.dat"));
    }
    if (made == 0)
        Call("ds_map_destroy", {R(0)});
    else
        Call("ds_map_delete", {R(0), key.v});
}

// The file name is the one the save was called with, when a script object's valueOf, run as the map id is
// converted, frees the variable that held it.
TEST_F(SecureMapFiles, TheFileNameThatTheMapsConversionFreesIsTheNameGiven)
{
    const double map = Call("ds_map_create", {}).Real();
    Str key("gold");
    Call("ds_map_add", {R(map), key.v, R(250)});
    Fixture::HeldText held;
    const RValue name = held.Hold("save.dat");
    Fixture::ValueOfObject freeing([&] { held.Free(); }, map);
    Call("ds_map_secure_save", {freeing.v, name});
    Str saved("save.dat");
    const double loaded = Call("ds_map_secure_load", {saved.v}).Real();
    ASSERT_GE(loaded, 0.0) << "the map was saved under the name given";
    EXPECT_EQ(Call("ds_map_find_value", {R(loaded), key.v}).Real(), 250.0);
    Call("ds_map_destroy", {R(map)});
    Call("ds_map_destroy", {R(loaded)});
}

// A name the save area refuses is reported once, by its own text, and nothing is written.
TEST_F(SecureMapFiles, ARefusedNameIsReportedOnce)
{
    Str name("C:/outside.dat");
    testing::internal::CaptureStdout();
    Call("ds_map_secure_save", {R(-1), name.v});
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("Error! not allowing save with filename ''"), std::string::npos) << console;
    EXPECT_NE(console.find("outside.dat"), std::string::npos) << console;
}
