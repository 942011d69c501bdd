// The variable checker on small source trees: a read that no code writes is listed, by scope, however the
// record travels to its accessor; a write through a helper, a loop, a table or a use it cannot follow is not.
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// One finished run of the checker as the tests judge it: the exit code, and the output that the
// failure messages repeat. The tests below expect 0 for a tree that passes, 1 for one with
// something listed and 2 for sources it cannot read.
struct CheckRun
{
    // Stays -1 when the command cannot be started or does not end by an exit of its own. No test
    // expects that value, so such a run fails its case instead of passing for a result.
    int status = -1;
    std::string out;
};

// Writes the tree (with one built-in variable, "x") into a fresh folder and runs the checker on it.
CheckRun CheckTree(const std::map<std::string, std::string>& files)
{
    // The process number keeps test programs that run side by side out of each other's tree.
    // Within one process the cases share the path one after another, so a second CheckTree must
    // not start before the first has returned.
    const fs::path root = fs::temp_directory_path() / ("varcheck-" + std::to_string(getpid()));
    // Clears what a broken-off run with the same process number may have left: a stray source
    // there would add reads or writes that the case does not mention.
    fs::remove_all(root);
    fs::create_directories(root / "Files/Variable");
    // This makes x a built-in, so the cases can read VAR(x) without writing it and still expect
    // nothing listed. The unnamed stream closes at the end of the statement, which puts the text
    // on disk before the checker starts.
    std::ofstream(root / "Files/Variable/Builtins.cpp") << "void Add() { BuiltinVariable_Add(\"x\", 0, 0); }\n";
    for (const auto& [name, text] : files)
    {
        // The names carry folders, such as game/a/vtl_Object_obj_a_Step_0.cpp, and opening a
        // stream does not create them.
        fs::create_directories((root / name).parent_path());
        // An empty text still makes an empty file, so a case without a header or without
        // allowances has that file in its tree with nothing in it.
        std::ofstream(root / name) << text;
    }
    CheckRun run;
    // Error output is joined to the normal output, so a failed case shows both. The tests that
    // want a listing at the very start of the output therefore also demand that no message comes
    // before it.
    const std::string command = Fixture::BuildFolder() + "/skarnhold-varcheck " + root.string() + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        // A line longer than the buffer arrives in pieces, and appending them joins it again.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            run.out += buffer;
        // Waits for the command to end, which is why it comes after the reading has reached the
        // end of the output. What it returns is a wait status, not yet the exit code.
        const int status = pclose(pipe);
        // A plain exit with 1 gives 1 here, and an end by a signal gives -1. If the program does
        // not exist, the shell itself exits with 127, which no case expects either.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::remove_all(root);
    return run;
}

// Each case is one source, game/a.cpp, and one header, game/k.h, checked as a tree of their own,
// so a write in one case cannot excuse a read in another.
TEST(GameVariableCheck, ListsEachReadWithoutAWriteByScopeWhereverTheRecordIsApplied)
{
    // A case expects one of three things: null for a clean pass, a text starting with "allowed"
    // for a pass that still reports the read, and any other text for a failure whose output starts
    // with it.
    const struct
    {
        const char* what;
        const char* code;
        const char* listed; // the line's start, or null when nothing is listed
        // Just the case whose table type is declared in a header fills this in; the others leave
        // game/k.h empty.
        const char* header = "";
    } cases[] = {
        {"read, never written", "void E(CInstance* self) { Get(self, VAR(saved_speed)); }",
         "instance variable saved_speed is read and never written: game/a.cpp:1"},
        {"written and read", "void E(CInstance* self) { Set(self, VAR(a), 1); GetReal(self, VAR(a)); }", nullptr},
        {"written as an instance variable, read as a global",
         "void E(CInstance* self) { Set(self, VAR(a), 1); GetGlobal(VAR(a)); }",
         "global variable a is read and never written"},
        {"a built-in", "void E(CInstance* self) { GetReal(self, VAR(x)); }", nullptr},
        {"read through a helper of the game's own",
         "inline double Real(CInstance* s, const VariableSlotRecord& v) { return GetReal(s, v); }\n"
         "void E(CInstance* self) { Real(self, VAR(a)); }",
         "instance variable a is read"},
        {"written through a lambda, read directly",
         "void E(CInstance* self) { auto zero = [&](const VariableSlotRecord& v) { Set(self, v, 0); };\n"
         "zero(VAR(a)); Get(self, VAR(a)); }",
         nullptr},
        {"read in a loop over a list of records",
         "void E() { for (const VariableSlotRecord* v : {&VAR(a), &VAR(b)}) GetGlobal(*v); SetGlobal(VAR(a), 0); }",
         "global variable b is read"},
        {"read through a local array", "void E() { const VariableSlotRecord* l[] = {&VAR(a)}; GetGlobalReal(*l[0]); }",
         "global variable a is read"},
        {"written through a table's field",
         "struct Kind { int n; const VariableSlotRecord* timer; };\n"
         "const Kind k{1, &VAR(a)};\n"
         "void E(CInstance* self) { Set(self, *k.timer, 0); Get(self, VAR(a)); }",
         nullptr},
        {"read through a table's field",
         "struct Kind { int n; const VariableSlotRecord* timer; };\n"
         "const Kind k{1, &VAR(a)};\n"
         "void E(CInstance* self) { Get(self, *k.timer); }",
         "instance variable a is read"},
        {"read through a list with a trailing comma",
         "void E() { const VariableSlotRecord* l[] = {&VAR(a),}; GetGlobal(*l[0]); }", "global variable a is read"},
        {"a comparison of records is no use",
         "void E(CInstance* self, const VariableSlotRecord* p) {\n"
         "if (p == &VAR(a)) return; Get(self, VAR(a)); }",
         "instance variable a is read"},
        {"read through half of a pair",
         "using Two = std::pair<const VariableSlotRecord*, const VariableSlotRecord*>;\n"
         "void R(CInstance* s, Two t) { Get(s, *t.first); } void E(CInstance* self) { R(self, {&VAR(a), &VAR(x)}); }",
         "instance variable a is read"},
        {"read through a table a header declares and a function returns",
         "#include \"game/k.h\"\nconst Kind& K() { static const Kind k{&VAR(a)}; return k; }\n"
         "void E(CInstance* self) { Get(self, *K().timer); }",
         "instance variable a is read", "struct Kind { const VariableSlotRecord* timer; };"},
        {"a use it cannot follow counts as a write",
         "void Keep(const void*); void E(CInstance* self) { Keep(&VAR(a)); Get(self, VAR(a)); }", nullptr},
        {"a read after Exists found it set", "void E(CInstance* self) { if (Exists(self, VAR(a))) Get(self, VAR(a)); }",
         "allowed: instance variable a is read only after Exists"},
    };
    for (const auto& c : cases)
    {
        const CheckRun run = CheckTree({{"game/a.cpp", c.code}, {"game/k.h", c.header}});
        // The test for null has to come first, since a std::string must not be made from a null
        // pointer.
        if (c.listed == nullptr || std::string(c.listed).starts_with("allowed"))
        {
            EXPECT_EQ(run.status, 0) << c.what << "\n" << run.out;
            EXPECT_NE(run.out.find("0 variables read and never written"), std::string::npos) << c.what << "\n"
                                                                                             << run.out;
            if (c.listed != nullptr)
            {
                // The allowed read may stand anywhere in the output; unlike a failing listing it
                // need not come first.
                EXPECT_NE(run.out.find(c.listed), std::string::npos) << c.what << "\n" << run.out;
            }
        }
        else
        {
            EXPECT_EQ(run.status, 1) << c.what << "\n" << run.out;
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the output begins with the text. The rest of the line, such as the place of
            // the read, stays free.
            EXPECT_EQ(run.out.rfind(c.listed, 0), 0u) << c.what << "\n" << run.out;
            // The singular count shows that nothing else is listed. In the loop over a and b, for
            // example, SetGlobal writes a, so b alone may be counted.
            EXPECT_NE(run.out.find("1 variable read and never written"), std::string::npos) << c.what << "\n"
                                                                                            << run.out;
        }
    }
}

// The read stays the same in obj_a's Step event; what changes is who writes v, on which instance,
// and whether obj_b descends from obj_a.
TEST(GameVariableCheck, AnEventsReadOfItsOwnVariableNeedsAWriteThatCanReachItsObject)
{
    const std::string read = "GAME_EVENT(vtl_Object_obj_a_Step_0) { GetReal(self, VAR(v)); }";
    const std::string unrelated = "GAME_EVENT(vtl_Object_obj_b_Create_0) { Set(self, VAR(v), 1); }";
    // The expected line names both sides, the reading object and the objects that write, which the
    // checker has to take from the event names.
    const std::string listed = "instance variable v is read by obj_a and written only by unrelated objects: obj_b";
    // The order of self and other in CallScript decides two of the cases: with self first the
    // script writes on obj_b's own instance and the read stays listed, with other first it writes
    // on an instance that may be an obj_a, and the read passes.
    const struct
    {
        const char* what;
        // A position in the object list written below: 0 is obj_a, which makes obj_b its child,
        // and -1 is no parent.
        int parentOfB;
        std::string writer;
        std::string output; // the first line, or empty when the check passes
        // The text of the allowance file: object, variable, a colon and the reason, with lines
        // starting with # passed over. An allowance is itself listed as a failure once the read no
        // longer needs it, as when obj_b is a child and its write counts.
        std::string allowances = "";
    } cases[] = {
        {"written only by an unrelated object", -1, unrelated, listed},
        {"written by a child", 0, unrelated, ""},
        {"written by the other object on another instance", -1,
         "GAME_EVENT(vtl_Object_obj_b_Create_0) { With(1, self, other, [&] { Set(self, VAR(v), 1); }); }", ""},
        {"written by a script that nothing calls", -1, "GAME_SCRIPT(scr_v) { Set(self, VAR(v), 1); }", ""},
        {"written by a script only the unrelated object calls", -1,
         "GAME_EVENT(vtl_Object_obj_b_Create_0) { CallScript(Script::scr_v, self, other); }\n"
         "GAME_SCRIPT(scr_v) { Set(self, VAR(v), 1); }",
         listed},
        {"written by a script the other object calls on another instance", -1,
         "GAME_EVENT(vtl_Object_obj_b_Create_0) { CallScript(Script::scr_v, other, self); }\n"
         "GAME_SCRIPT(scr_v) { Set(self, VAR(v), 1); }",
         ""},
        {"allowed with its reason", -1, unrelated, "", "# why\nobj_a v: never reached\n"},
        {"an allowance nothing needs", 0, unrelated, "allowance obj_a v in tools/GameAssets/VariableCheckAllowed.txt",
         "obj_a v: never reached\n"},
    };
    for (const auto& c : cases)
    {
        // obj_a has to stay first in the list, because a case makes it the parent by its position
        // 0.
        const std::string objects = "{\"objects\": [{\"name\": \"obj_a\", \"sprite\": -1, \"parent\": -1},"
                                    " {\"name\": \"obj_b\", \"sprite\": -1, \"parent\": " +
                                    std::to_string(c.parentOfB) + "}]}";
        const CheckRun run = CheckTree({{"game/assets/objects.json", objects},
                                        {"game/a/vtl_Object_obj_a_Step_0.cpp", read},
                                        {"game/b/vtl_Object_obj_b_Create_0.cpp", c.writer},
                                        {"tools/GameAssets/VariableCheckAllowed.txt", c.allowances}});
        // The expected text also decides the exit code: an empty one means a pass with 0, any
        // other a failure with 1.
        EXPECT_EQ(run.status, c.output.empty() ? 0 : 1) << c.what << "\n" << run.out;
        if (!c.output.empty())
        {
            EXPECT_EQ(run.out.rfind(c.output, 0), 0u) << c.what << "\n" << run.out;
        }
    }
}

// A read through another instance (a with over an object, over the instance a global holds, or a target's
// variable) needs a write there that can come first: by that object's own code, by code elsewhere, or earlier
// in the same function. A controller that starts without the variable fails at the first such read.
TEST(GameVariableCheck, AReadThroughAnotherInstanceNeedsAWriteThatCanComeFirst)
{
    // Ends at the colon after the file name, so the line number of the read is not compared.
    const std::string listed = "instance variable v is read on obj_ctl through another instance before anything "
                               "writes it there (game/a/vtl_Object_obj_a_Step_0.cpp:";
    // The write follows the read in the same block, so it cannot help the first time through.
    // Whether this passes then depends on the case's other code or on an allowance.
    const std::string readThenWrite = "With(Object::obj_ctl, self, other, [&] { GetReal(self, VAR(v)); "
                                      "Set(self, VAR(v), 1); });";
    // Ties the global ID_CTL to obj_ctl by way of the created instance, with TARGET_NOONE assigned
    // first, which must not hide the tie. It is in the tree of each case, but matters to the two
    // that reach the controller through the global, directly or by Ctl().
    const std::string byGlobal = "GAME_SCRIPT(scr_start) { SetGlobal(VAR(ID_CTL), TARGET_NOONE);\n"
                                 "SetGlobal(VAR(ID_CTL), Call(BUILTIN(instance_create), self, other, "
                                 "{0, 0, Object::obj_ctl})); }\n";
    // The fields are filled by position, so a case that passes has to spell out the empty texts
    // before its true. In the case that reads from other inside the block, other is the caller, so
    // nothing is read on obj_ctl before the Set.
    const struct
    {
        const char* what;
        std::string step;           // obj_a's Step event
        // Put into the body of the event as it stands: a bare Set(self, ...) writes on the
        // controller, while a With over obj_b writes on an object that does not help the read.
        std::string elsewhere = ""; // obj_ctl's Create event
        std::string allowances = "";
        bool passes = false;
    } cases[] = {
        {"read before the same function writes it", readThenWrite},
        {"asked about first",
         "With(Object::obj_ctl, self, other, [&] { if (Exists(self, VAR(v))) "
         "GetReal(self, VAR(v)); Set(self, VAR(v), 1); });",
         "", "", true},
        {"the controller sets it itself", readThenWrite, "Set(self, VAR(v), 0);", "", true},
        {"written earlier in the same function",
         "With(Object::obj_ctl, self, other, [&] { Set(self, VAR(v), 1); GetReal(self, VAR(v)); });", "", "", true},
        {"written by code elsewhere", "With(Object::obj_ctl, self, other, [&] { GetReal(self, VAR(v)); });",
         "With(Object::obj_ctl, self, other, [&] { Set(self, VAR(v), 0); });", "", true},
        {"written elsewhere on an unrelated object",
         "With(Object::obj_ctl, self, other, [&] { GetReal(self, VAR(v)); });",
         "With(Object::obj_b, self, other, [&] { Set(self, VAR(v), 0); });"},
        {"the instance a global holds", "With(ToIndex(GetGlobalReal(VAR(ID_CTL))), self, other, [&] { "
                                        "GetReal(self, VAR(v)); Set(self, VAR(v), 1); });"},
        {"the instance a function returns from a global",
         "With(Ctl(), self, other, [&] { GetReal(self, VAR(v)); Set(self, VAR(v), 1); });"},
        {"a target's variable", "GetOn(Object::obj_ctl, VAR(v)); SetOn(Object::obj_ctl, VAR(v), 1);"},
        {"an instance it cannot know",
         "With(ToIndex(GetReal(self, VAR(x))), self, other, [&] { GetReal(self, VAR(v)); Set(self, VAR(v), 1); });", "",
         "", true},
        {"the with-target's own expression is the caller's",
         "With(Object::obj_ctl, self, other, [&] { "
         "Set(self, VAR(v), GetReal(other, VAR(v))); });",
         "", "", true},
        {"allowed with its reason", readThenWrite, "", "obj_ctl v: never reached\n", true},
    };
    for (const auto& c : cases)
    {
        // None of the three has a parent, so a write on one cannot reach another by descent.
        const std::string objects = "{\"objects\": [{\"name\": \"obj_a\", \"sprite\": -1, \"parent\": -1},"
                                    " {\"name\": \"obj_ctl\", \"sprite\": -1, \"parent\": -1},"
                                    " {\"name\": \"obj_b\", \"sprite\": -1, \"parent\": -1}]}";
        // Ctl() stands before the event in each case's Step file, though a single case calls it.
        const CheckRun run = CheckTree({{"game/assets/objects.json", objects},
                                        {"game/a/vtl_Object_obj_a_Step_0.cpp",
                                         "inline int32_t Ctl() { return ToIndex(GetGlobalReal(VAR(ID_CTL))); }\n"
                                         "GAME_EVENT(vtl_Object_obj_a_Step_0) { " +
                                             c.step + " }"},
                                        {"game/ctl/vtl_Object_obj_ctl_Create_0.cpp",
                                         byGlobal + "GAME_EVENT(vtl_Object_obj_ctl_Create_0) { " + c.elsewhere + " }"},
                                        {"tools/GameAssets/VariableCheckAllowed.txt", c.allowances}});
        EXPECT_EQ(run.status, c.passes ? 0 : 1) << c.what << "\n" << run.out;
        if (!c.passes)
        {
            EXPECT_EQ(run.out.rfind(listed, 0), 0u) << c.what << "\n" << run.out;
        }
    }
}

// An exit code of its own, 2, keeps a tree that could not be checked apart from one with nothing
// to list and from one with findings.
TEST(GameVariableCheck, SourcesItCannotReadAreAnErrorNotAPass)
{
    // VAR(a) is closed but the call of Get is not.
    EXPECT_EQ(CheckTree({{"game/a.cpp", "void E() { Get(self, VAR(a); }"}}).status, 2) << "unbalanced brackets";
    // The tree is not quite empty: CheckTree still writes the file with the built-in variable, so
    // what is absent is the game's own code.
    EXPECT_EQ(CheckTree({}).status, 2) << "no game sources";
}

} // namespace
