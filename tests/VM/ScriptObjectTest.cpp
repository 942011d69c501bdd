// Bytecode of games that switch the script object runtime on: exceptions caught across calls and natives,
// finally blocks, accessors, calls of function objects, construction, instanceof and with over an object, in
// process and through the runner alone.
#include "tests/VM/BytecodeFixture.h"
#include "tests/fixtures/ContainerRun.h"
#include "tests/fixtures/ValueOfObject.h"
#include "Files/Base/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Base/VariableList.h"
#include "Files/VM/VM_Debug.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Object/Object_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "Files/javascript/JS_Runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::string Lines(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '|') c = '\n';
    return out;
}

// The scripts every row may call, as script ids 100000 up.
const std::vector<std::pair<std::string, std::string>>& Scripts()
{
    static const std::vector<std::pair<std::string, std::string>> scripts = {
        {"scr_throw", "push.s \"inner\"|conv.s.v|call.i @@throw@@ 1|popz.v|push.d 0|conv.d.v|ret.v"},
        {"scr_this", "call.i @@This@@ 0|push.v -9.tag|ret.v"},
        {"scr_get", "push.s \"got\"|conv.s.v|ret.v"},
        {"scr_set", "push.v self.argument0|pop.v.v global.stored|push.d 0|conv.d.v|ret.v"},
        {"scr_ctor", "push.d 7|conv.d.v|call.i @@This@@ 0|pop.v.v -9.v|push.d 0|conv.d.v|ret.v"},
        {"scr_text_of_this", "push.s \"\"|conv.s.v|call.i @@This@@ 0|add.v.v #0x100|ret.v"},
        // try { throw "x" } finally { return 5 }
        {"scr_finally_returns", "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                                "push.s \"x\"|conv.s.v|call.i @@throw@@ 1|popz.v|"
                                "fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|push.d 5|conv.d.v|ret.v"},
        // try { throw "G" } catch (e) {} return 0
        {"scr_catches", "push.i -1|conv.i.v|push.i @catch|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                        "push.s \"G\"|conv.s.v|call.i @@throw@@ 1|popz.v|"
                        "catch:|call.i @@try_unhook@@ 0|popz.v|call.i @@finish_catch@@ 0|popz.v|popz.v|"
                        "push.d 0|conv.d.v|ret.v"},
        // try { throw "y" } catch (e) { return 6 }
        {"scr_catch_returns", "push.i -1|conv.i.v|push.i @catch|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                              "push.s \"y\"|conv.s.v|call.i @@throw@@ 1|popz.v|"
                              "catch:|call.i @@try_unhook@@ 0|popz.v|popz.v|push.d 6|conv.d.v|ret.v"},
        // Answers its arguments[0] (the argument scope -13, element 0), first without and then after reading a
        // getter (scr_get) made in its own scope; the local "arguments" gives the locals their slot 0.
        {"scr_arguments", "push.v local.arguments|popz.v|00000000 : f3ff05c0000000a0 push.v $unknown$|ret.v"},
        {"scr_arguments_after_getter", "push.i 100002|conv.i.v|call.i @@script_ref@@ 1|push.i 0|conv.i.v|"
                                       "call.i @@NewProperty@@ 2|push.s \"p\"|conv.s.v|call.i @@NewObject@@ 2|"
                                       "push.v -9.p|popz.v|push.v local.arguments|popz.v|"
                                       "00000000 : f3ff05c0000000a0 push.v $unknown$|ret.v"},
        // Answers arguments["length"] + typeof arguments + arguments[0], each read by key.
        {"scr_arguments_by_key", "push.s \"length\"|conv.s.v|push.v local.arguments|push.v -10.x|"
                                 "push.v local.arguments|call.i @@typeof@@ 1|add.v.v #0x100|"
                                 "push.d 0|conv.d.v|push.v local.arguments|push.v -10.x|add.v.v #0x100|ret.v"},
        // typeof this, and this[1] + this.length, for the String methods of a script. The latter names a
        // variable "length", as every game that reads a length does: the runtime's own "length" entries then
        // live in that variable's slot of their objects.
        {"scr_type_of_this", "call.i @@This@@ 0|call.i @@typeof@@ 1|ret.v"},
        {"scr_second_of_this", "push.d 1|conv.d.v|call.i @@This@@ 0|push.v -10.x|call.i @@This@@ 0|push.v -9.length|"
                               "add.v.v #0x100|ret.v"},
        // try {} finally { return 1 }
        {"scr_finally_returns_normally", "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                                         "push.s \"none\"|conv.s.v|fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|"
                                         "push.d 1|conv.d.v|ret.v"},
        // try {} finally {} return 0
        {"scr_finally_normally", "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                                 "push.s \"none\"|conv.s.v|fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|"
                                 "call.i @@finish_finally@@ 0|popz.v|push.d 0|conv.d.v|ret.v"},
        // this == 1
        {"scr_this_equals_one", "call.i @@This@@ 0|push.d 1|conv.d.v|set.v.v 12|conv.b.v|ret.v"},
    };
    return scripts;
}

const std::string kTry = "push.i -1|conv.i.v|push.i @catch|conv.i.v|call.i @@try_hook@@ 2|popz.v|";
// The array [7, 8] in global.a, and the delete form of -10 with the key and object on the stack.
const std::string kArray = "push.d 8|conv.d.v|push.d 7|conv.d.v|call.i @@NewArray@@ 2|pop.v.v global.a|";
const std::string kDeleteKey = "00000000 : f6ff8545000000a0 pop.v.d $a$";
// Object.create of the object on top of the stack.
const std::string kCreate = "call.i @@GlobalScope@@ 0|push.v -9.Object|call.i @@GlobalScope@@ 0|push.v -9.Object|"
                            "push.v -9.create|call.v f 1|";
const std::string kCatch = "catch:|call.i @@try_unhook@@ 0|popz.v|call.i @@finish_catch@@ 0|popz.v|";

struct Row
{
    std::string program;
    std::string expected; // the in-process description of the value left on top
};

const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        // A throw resumes at the catch with the thrown value.
        {kTry + "push.s \"boom\"|conv.s.v|call.i @@throw@@ 1|popz.v|push.s \"missed\"|conv.s.v|b end|" + kCatch + "end:",
         "string boom"},
        // An operator's TypeError is an error object that the catch reads.
        {kTry + "push.s \"a\"|conv.s.v|push.d 1|conv.d.v|set.v.v 11|popz.b|push.s \"missed\"|conv.s.v|b end|" + kCatch +
             "push.v -9.message|end:",
         "string right-hand side of in operator must be an object"},
        // A finally block runs, then the exception goes on to the enclosing catch.
        {"push.i -1|conv.i.v|push.i @outer|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
         "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
         "push.s \"x\"|conv.s.v|call.i @@throw@@ 1|popz.v|b end|"
         "fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|push.s \"finally+\"|pop.v.s global.f|"
         "call.i @@finish_finally@@ 0|popz.v|push.s \"missed\"|conv.s.v|b end|"
         "outer:|call.i @@try_unhook@@ 0|popz.v|call.i @@finish_catch@@ 0|popz.v|pop.v.v local.e|"
         "push.v global.f|push.v local.e|add.v.v #0x100|end:",
         "string finally+x"},
        // A throw in a script function that a conversion calls reaches the catch of the code outside.
        {kTry + "push.i 100000|conv.i.v|call.i @@script_ref@@ 1|push.s \"toString\"|conv.s.v|call.i @@NewObject@@ 2|"
                "push.s \"a\"|conv.s.v|add.v.v #0x100|b end|" + kCatch + "end:",
         "string inner"},
        // A native function object called with callv.
        {"push.s \"x\"|conv.s.v|call.i @@GlobalScope@@ 0|call.i @@GlobalScope@@ 0|push.v -9.isNaN|call.v f 1",
         "bool 1"},
        // A script function object called with callv runs with the given self.
        {"push.s \"t\"|conv.s.v|push.s \"tag\"|conv.s.v|call.i @@NewObject@@ 2|push.i 100001|conv.i.v|"
         "call.i @@script_ref@@ 1|call.v f 0",
         "string t"},
        // Reading an accessor property runs its getter.
        {"push.i 100002|conv.i.v|call.i @@script_ref@@ 1|push.i 0|conv.i.v|call.i @@NewProperty@@ 2|"
         "push.s \"p\"|conv.s.v|call.i @@NewObject@@ 2|push.v -9.p",
         "string got"},
        // Assigning to one runs its setter with the value.
        {"push.i 0|conv.i.v|push.i 100003|conv.i.v|call.i @@script_ref@@ 1|call.i @@NewProperty@@ 2|"
         "push.s \"p\"|conv.s.v|call.i @@NewObject@@ 2|pop.v.v local.o|push.s \"v\"|conv.s.v|push.v local.o|"
         "pop.v.v -9.p|push.v global.stored",
         "string v"},
        // "in" asks for presence only: a getter that would throw is not run, and one that answers is not either.
        {kTry + "push.i 100000|conv.i.v|call.i @@script_ref@@ 1|push.i 0|conv.i.v|call.i @@NewProperty@@ 2|"
                "push.s \"p\"|conv.s.v|call.i @@NewObject@@ 2|pop.v.v local.o|push.s \"p\"|conv.s.v|push.v local.o|"
                "set.v.v 11|conv.b.v|b end|" + kCatch + "push.v -9.message|end:",
         "bool 1"},
        {"push.i 100002|conv.i.v|call.i @@script_ref@@ 1|push.i 0|conv.i.v|call.i @@NewProperty@@ 2|"
         "push.s \"p\"|conv.s.v|call.i @@NewObject@@ 2|pop.v.v local.o|push.s \"p\"|conv.s.v|push.v local.o|"
         "set.v.v 11|conv.b.v",
         "bool 1"},
        // An index is in an array when an element is there, not at or beyond the length.
        {kArray + "push.s \"1\"|conv.s.v|push.v global.a|set.v.v 11|conv.b.v", "bool 1"},
        {kArray + "push.s \"2\"|conv.s.v|push.v global.a|set.v.v 11|conv.b.v", "bool 0"},
        // And in a String object when a character is there.
        {"push.s \"1\"|conv.s.v|push.s \"ab\"|conv.s.v|call.i @@GlobalScope@@ 0|push.v -9.String|call.i @@new@@ 2|"
         "set.v.v 11|conv.b.v",
         "bool 1"},
        {"push.s \"2\"|conv.s.v|push.s \"ab\"|conv.s.v|call.i @@GlobalScope@@ 0|push.v -9.String|call.i @@new@@ 2|"
         "set.v.v 11|conv.b.v",
         "bool 0"},
        // An assignment by name to a property that the prototype defines: an inherited setter takes the value, an
        // inherited read-only value stays, as an assignment by key does.
        {"push.i 0|conv.i.v|push.i 100003|conv.i.v|call.i @@script_ref@@ 1|call.i @@NewProperty@@ 2|"
         "push.s \"p\"|conv.s.v|call.i @@NewObject@@ 2|" + kCreate + "pop.v.v local.o|push.s \"v\"|conv.s.v|"
         "push.v local.o|pop.v.v -9.p|push.v global.stored",
         "string v"},
        {"push.d 0|conv.d.v|push.s \"writable\"|conv.s.v|push.d 1|conv.d.v|push.s \"value\"|conv.s.v|"
         "call.i @@NewObject@@ 4|push.s \"r\"|conv.s.v|call.i @@NewObject@@ 0|pop.v.v local.proto|push.v local.proto|"
         "call.i @@GlobalScope@@ 0|push.v -9.Object|call.i @@GlobalScope@@ 0|push.v -9.Object|"
         "push.v -9.defineProperty|call.v f 3|popz.v|push.v local.proto|" + kCreate + "pop.v.v local.o|"
         "push.d 2|conv.d.v|push.v local.o|pop.v.v -9.r|push.v local.o|push.v -9.r",
         "real 1"},
        // A value never set (a name that resolves to nothing) has no object, as undefined has none: Object of it,
        // a for-in over it and the properties of Object.defineProperties are TypeErrors that a catch takes, where
        // each was first the fatal error of an unhandled kind.
        {kTry + "push.v -14.a|call.i @@GlobalScope@@ 0|call.i @@GlobalScope@@ 0|push.v -9.Object|call.v f 1|b end|" +
             kCatch + "push.v -9.message|end:",
         "string NoMessage"},
        {kTry + "push.v -14.a|call.i @@ForInIterator@@ 1|b end|" + kCatch + "push.v -9.message|end:",
         "string Cannot convert argument of for-in loop to an object"},
        {kTry + "push.v -14.a|call.i @@NewObject@@ 0|call.i @@GlobalScope@@ 0|push.v -9.Object|"
                "call.i @@GlobalScope@@ 0|push.v -9.Object|push.v -9.defineProperties|call.v f 2|b end|" +
             kCatch + "push.v -9.message|end:",
         "string NoMessage"},
        // A key whose toString throws passes its exception on to the catch, read, written or deleted by, where the
        // read and the write replaced it with the TypeError of a key without a text.
        {kTry + "push.i 100000|conv.i.v|call.i @@script_ref@@ 1|push.s \"toString\"|conv.s.v|call.i @@NewObject@@ 2|"
                "call.i @@NewObject@@ 0|push.v -10.x|b end|" + kCatch + "end:",
         "string inner"},
        {kTry + "push.i 100000|conv.i.v|call.i @@script_ref@@ 1|push.s \"toString\"|conv.s.v|call.i @@NewObject@@ 2|"
                "call.i @@NewObject@@ 0|push.d 4|pop.i.d -10.x|push.s \"missed\"|conv.s.v|b end|" + kCatch + "end:",
         "string inner"},
        {kTry + "push.i 100000|conv.i.v|call.i @@script_ref@@ 1|push.s \"toString\"|conv.s.v|call.i @@NewObject@@ 2|"
                "call.i @@NewObject@@ 0|" + kDeleteKey + "|popz.b|push.s \"missed\"|conv.s.v|b end|" + kCatch + "end:",
         "string inner"},
        // A toString that converts its own object calls itself back without end: the stack overflow error, which
        // a catch takes, where the native stack would have run out.
        {kTry + "push.i 100005|conv.i.v|call.i @@script_ref@@ 1|push.s \"toString\"|conv.s.v|call.i @@NewObject@@ 2|"
                "push.s \"a\"|conv.s.v|add.v.v #0x100|b end|" + kCatch + "push.v -9.message|end:",
         "string Stack overflow..."},
        // A conversion whose first method is behind a getter that throws stops there: the other method does not
        // run.
        {"push.s \"before\"|conv.s.v|pop.v.v global.stored|" + kTry +
             "push.i 100003|conv.i.v|call.i @@script_ref@@ 1|push.s \"toString\"|conv.s.v|push.i 100000|conv.i.v|"
             "call.i @@script_ref@@ 1|push.i 0|conv.i.v|call.i @@NewProperty@@ 2|push.s \"valueOf\"|conv.s.v|"
             "call.i @@NewObject@@ 4|push.s \"a\"|conv.s.v|add.v.v #0x100|b end|" + kCatch +
             "popz.v|push.v global.stored|end:",
         "string before"},
        // A throw inside a with over an object, from its body or from a script the body calls, reaches the catch
        // outside with self the instance again.
        {"push.s \"inst\"|conv.s.v|pop.v.v self.mark|" + kTry +
             "push.s \"obj\"|conv.s.v|push.s \"mark\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object done|start:|"
             "push.s \"x\"|conv.s.v|call.i @@throw@@ 1|popz.v|done:|popenv start|b end|" + kCatch + "popz.v|push.v self.mark|end:",
         "string inst"},
        {"push.s \"inst\"|conv.s.v|pop.v.v self.mark|" + kTry +
             "push.s \"obj\"|conv.s.v|push.s \"mark\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object done|start:|"
             "call.i scr_throw 0|popz.v|done:|popenv start|b end|" + kCatch + "popz.v|push.v self.mark|end:",
         "string inst"},
        // An element defined with a getter is read through it by index, as by name.
        {kArray + "push.i 100002|conv.i.v|call.i @@script_ref@@ 1|push.s \"get\"|conv.s.v|call.i @@NewObject@@ 2|"
                  "push.s \"0\"|conv.s.v|push.v global.a|call.i @@GlobalScope@@ 0|push.v -9.Object|"
                  "call.i @@GlobalScope@@ 0|push.v -9.Object|push.v -9.defineProperty|call.v f 3|popz.v|"
                  "push.d 0|conv.d.v|push.v global.a|push.v -10.x",
         "string got"},
        // Inside a with over an object, self's accessor is read through its getter and written through its setter,
        // a number as well as a text.
        {"push.i 0|conv.i.v|push.i 100003|conv.i.v|call.i @@script_ref@@ 1|call.i @@NewProperty@@ 2|"
         "push.s \"p\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object done|start:|push.s \"v\"|conv.s.v|pop.v.v self.p|"
         "done:|popenv start|push.v global.stored",
         "string v"},
        {"push.i 0|conv.i.v|push.i 100003|conv.i.v|call.i @@script_ref@@ 1|call.i @@NewProperty@@ 2|"
         "push.s \"p\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object done|start:|push.d 5|pop.v.d self.p|"
         "done:|popenv start|push.v global.stored",
         "real 5"},
        {"push.i 100002|conv.i.v|call.i @@script_ref@@ 1|push.i 0|conv.i.v|call.i @@NewProperty@@ 2|"
         "push.s \"p\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object done|start:|push.v self.p|pop.v.v global.seen|"
         "done:|popenv start|push.v global.seen",
         "string got"},
        // with over a script object runs the body once with the object as self.
        {"push.s \"w\"|conv.s.v|push.s \"tag\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object done|start:|"
         "push.v self.tag|pop.v.v global.seen|done:|popenv start|push.v global.seen",
         "string w"},
        // The runner's built-ins called in the body take self and other for instances: the object reaches them as
        // no instance, while the runtime's own hooks still see it as this.
        {"push.s \"w\"|conv.s.v|push.s \"tag\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object done|start:|"
         "call.i test_self 0|pop.v.v global.seen|done:|popenv start|push.v global.seen",
         "string none,instance 100001"},
        {"push.s \"a\"|conv.s.v|push.s \"tag\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object outer|top:|"
         "push.s \"b\"|conv.s.v|push.s \"tag\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object inner|start:|"
         "call.i test_self 0|pop.v.v global.seen|inner:|popenv start|outer:|popenv top|push.v global.seen",
         "string none,none"},
        {"push.s \"w\"|conv.s.v|push.s \"tag\"|conv.s.v|call.i @@NewObject@@ 2|pushenv object done|start:|"
         "call.i @@This@@ 0|push.v -9.tag|pop.v.v global.seen|done:|popenv start|push.v global.seen",
         "string w"},
        // A runner's built-in called as a function object gets no instance for the object it is called on.
        {"call.i @@GlobalScope@@ 0|call.i @@GlobalScope@@ 0|push.v -9.vt|push.v -9.test_self|call.v f 0",
         "string none,instance 100001"},
        // new on a script function runs it with the new object as this.
        {"push.i 100004|conv.i.v|call.i @@script_ref@@ 1|call.i @@new@@ 1|push.v -9.v", "real 7"},
        {"push.i 100004|conv.i.v|call.i @@script_ref@@ 1|pop.v.v local.F|push.v local.F|call.i @@new@@ 1|"
         "push.v local.F|call.i @@instanceof@@ 2",
         "bool 1"},
        {"push.i 100000|conv.i.v|call.i @@script_ref@@ 1|call.i @@typeof@@ 1", "string function"},
        // A script id past 32 bits names no script, as a 64-bit integer as well as a real: it does not wrap round
        // to the script whose id it is modulo 2^32, and the result stays the number the call began with.
        {"push.d 4295067296|conv.d.v|push.s \"int64\"|conv.s.v|call.i test_make 2|call.i @@script_ref@@ 1|"
         "call.i @@typeof@@ 1",
         "string number"},
        {"push.d 4295067296|conv.d.v|call.i @@script_ref@@ 1|call.i @@typeof@@ 1", "string number"},
        // A getter runs in its scope object, but its arguments object is its own only while it runs: the function
        // that made it still reads its own arguments afterwards.
        {"push.s \"arg\"|conv.s.v|call.i @@GlobalScope@@ 0|push.i 100009|conv.i.v|call.i @@script_ref@@ 1|"
         "call.v f 1",
         "string arg"},
        {"push.s \"arg\"|conv.s.v|call.i @@GlobalScope@@ 0|push.i 100010|conv.i.v|call.i @@script_ref@@ 1|"
         "call.v f 1",
         "string arg"},
        // delete of an array element (the delete form of -10, a listing line): the element goes, the rest stays.
        {kArray + "push.d 0|conv.d.v|push.v global.a|" + kDeleteKey + "|popz.b|push.d 0|conv.d.v|push.v global.a|"
                  "push.v -10.x|call.i @@typeof@@ 1",
         "string undefined"},
        {kArray + "push.d 0|conv.d.v|push.v global.a|" + kDeleteKey + "|popz.b|push.d 1|conv.d.v|push.v global.a|"
                  "push.v -10.x",
         "real 8"},
        // The deleted element reads as undefined: as text it is "undefined" to the script-object conversions, and
        // "false" to the typed conversion, which takes undefined as a boolean of its payload.
        {kArray + "push.d 0|conv.d.v|push.v global.a|" + kDeleteKey + "|popz.b|push.d 0|conv.d.v|push.v global.a|"
                  "push.v -10.x|call.i @@GlobalScope@@ 0|call.i @@GlobalScope@@ 0|push.v -9.String|call.v f 1",
         "string undefined"},
        {kArray + "push.d 0|conv.d.v|push.v global.a|" + kDeleteKey +
             "|popz.b|push.s \"e=\"|conv.s.v|push.d 0|conv.d.v|push.v global.a|push.v -10.x|add.v.v #0x100",
         "string e=undefined"},
        {kArray + "push.d 0|conv.d.v|push.v global.a|" + kDeleteKey + "|popz.b|push.d 0|conv.d.v|push.v global.a|"
                  "push.v -10.x|conv.v.s|conv.s.v",
         "string false"},
        // Unset values met by a discard, a conversion or a store are script exceptions that a catch takes.
        {kTry + "push.v -14.a|popz.v|push.s \"missed\"|conv.s.v|b end|" + kCatch + "push.v -9.message|end:",
         "string DoPopNull : Could not find variable"},
        {kTry + "push.v -14.a|conv.v.d|push.s \"missed\"|conv.s.v|b end|" + kCatch + "push.v -9.message|end:",
         "string DoConv :1: Could not find variable"},
        {kTry + "push.v -14.a|pop.v.v global.g|push.s \"missed\"|conv.s.v|b end|" + kCatch + "push.v -9.message|end:",
         "string Attempting to set variable g to an invalid value"},
        // The properties of a text read as those of its String object: "length" and the indices count UTF-16
        // units, a name of digits that is no index's is none, the methods and the object's own entries answer.
        {"push.s \"ab\xF0\x9F\x98\x80\"|conv.s.v|push.v -9.length", "real 4"},
        {"push.s \"length\"|conv.s.v|push.s \"abc\"|conv.s.v|push.v -10.x", "real 3"},
        {"push.d 1|conv.d.v|push.s \"abc\"|conv.s.v|push.v -10.x", "string b"},
        {"push.d 2|conv.d.v|push.s \"ab\xF0\x9F\x98\x80\"|conv.s.v|push.v -10.x|push.d 3|conv.d.v|"
         "push.s \"ab\xF0\x9F\x98\x80\"|conv.s.v|push.v -10.x|add.v.v #0x100",
         "string \xED\xA0\xBD\xED\xB8\x80"},
        {"push.d 3|conv.d.v|push.s \"abc\"|conv.s.v|push.v -10.x|call.i @@typeof@@ 1", "string undefined"},
        {"push.s \"01\"|conv.s.v|push.s \"abc\"|conv.s.v|push.v -10.x|call.i @@typeof@@ 1", "string undefined"},
        {"push.s \"nothing\"|conv.s.v|push.s \"abc\"|conv.s.v|push.v -10.x|call.i @@typeof@@ 1", "string undefined"},
        {"push.s \"abc\"|conv.s.v|push.v -9.nothing|call.i @@typeof@@ 1", "string undefined"},
        {"push.s \"[[Class]]\"|conv.s.v|push.s \"abc\"|conv.s.v|push.v -10.x", "string String"},
        {"push.s \"abc\"|conv.s.v|push.v -9.charAt|call.i @@typeof@@ 1", "string function"},
        {"push.s \"indexOf\"|conv.s.v|push.s \"abc\"|conv.s.v|push.v -10.x|call.i @@typeof@@ 1",
         "string function"},
        // Its methods called on it.
        {"push.d 1|conv.d.v|push.s \"abc\"|conv.s.v|push.s \"abc\"|conv.s.v|push.v -9.charCodeAt|call.v f 1",
         "real 98"},
        {"push.s \"abc\"|conv.s.v|push.s \"abc\"|conv.s.v|push.v -9.toUpperCase|call.v f 0", "string ABC"},
        {"push.s \"abc\"|conv.s.v|push.s \"abc\"|conv.s.v|push.v -9.valueOf|call.v f 0", "string abc"},
        // A replacement function has the whole String object of the text for this: its characters and length.
        {"push.i 100013|conv.i.v|call.i @@script_ref@@ 1|push.s \"y\"|conv.s.v|push.s \"xyz\"|conv.s.v|"
         "push.s \"xyz\"|conv.s.v|push.v -9.replace|call.v f 2",
         "string xy3z"},
        // A toString of the script's own is what the methods take the text from.
        {"push.i 100002|conv.i.v|call.i @@script_ref@@ 1|call.i @@GlobalScope@@ 0|push.v -9.String|"
         "push.v -9.prototype|pop.v.v -9.toString|push.d 0|conv.d.v|push.s \"abc\"|conv.s.v|push.s \"abc\"|conv.s.v|"
         "push.v -9.charAt|call.v f 1",
         "string g"},
        // A script method and a getter of String.prototype have the text's String object for this.
        {"push.i 100013|conv.i.v|call.i @@script_ref@@ 1|call.i @@GlobalScope@@ 0|push.v -9.String|"
         "push.v -9.prototype|pop.v.v -9.second|push.s \"xyz\"|conv.s.v|push.s \"xyz\"|conv.s.v|"
         "push.v -9.second|call.v f 0",
         "string y3"},
        {"push.i 100012|conv.i.v|call.i @@script_ref@@ 1|push.s \"get\"|conv.s.v|call.i @@NewObject@@ 2|"
         "push.s \"kind\"|conv.s.v|call.i @@GlobalScope@@ 0|push.v -9.String|push.v -9.prototype|"
         "call.i @@GlobalScope@@ 0|push.v -9.Object|call.i @@GlobalScope@@ 0|push.v -9.Object|"
         "push.v -9.defineProperty|call.v f 3|popz.v|push.s \"xyz\"|conv.s.v|push.v -9.kind|"
         "push.s \"kind\"|conv.s.v|push.s \"xyz\"|conv.s.v|push.v -10.x|add.v.v #0x100",
         "string objectobject"},
    };
    return rows;
}

// The runtime keeps an object's prototype in slot 0 and an array's elements in slot 1: a compiler gives no
// variable those slots, and neither does this entry, assembled first and never run, which names them.
const char* const kReserved = "push.d 0|pop.v.d self.prototype|push.d 0|pop.v.d self.elements";

std::vector<Pack::AssemblySource> Sources(const std::vector<Pack::AssemblySource>& entries)
{
    std::vector<Pack::AssemblySource> sources = {{"reserved", Lines(kReserved)}};
    sources.insert(sources.end(), entries.begin(), entries.end());
    for (const auto& [name, code] : Scripts())
        sources.push_back({name, Lines(code)});
    return sources;
}

std::vector<std::optional<Pack::Script>> ScriptRecords(int32_t firstCode)
{
    std::vector<std::optional<Pack::Script>> scripts;
    for (size_t i = 0; i < Scripts().size(); ++i)
        scripts.push_back(Pack::Script{Scripts()[i].first, firstCode + int32_t(i)});
    return scripts;
}

// Runs the row's program in a game with the script-object model and checks the value it leaves, with no error.
void ExpectRow(const Row& row)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(2)); };
    VMTest::CBytecodeGame game(Sources({{"row", Lines(row.program)}}), options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    CInstance instance(0.0f, 0.0f, 100001, Object_Add(), true);
    RValue value = game.Run(1, &instance, &instance);
    EXPECT_EQ(VMTest::Describe(value), row.expected) << row.program << "\n" << errors.Report();
    EXPECT_FALSE(errors.Raised()) << row.program << "\n" << errors.Report();
    EXPECT_FALSE(g_JSException.pending) << row.program;
    if (RValue_CanOwn(&value)) RValueRelease(&value);
}

TEST(BytecodeScriptObjects, RowsGiveTheirValuesInProcess)
{
    for (const Row& row : Rows())
        ExpectRow(row);
    Object_ClearAll();
}

// Deleting a named property once gave its map node to the free list twice; the next game's runtime objects
// then took the same node for two properties and looked names up around a cycle for ever.
TEST(BytecodeScriptObjects, ADeletedPropertyLeavesTheNextGameWhole)
{
    {
        ErrorCapture errors;
        VMTest::CBytecodeGame game({{"delete", Lines("push.d 5|conv.d.v|push.s \"object\"|conv.s.v|call.i test_make 2|"
                                                     "pop.v.v global.o|push.v global.o|"
                                                     "00000000 : f7ff8545000000a0 pop.v.d $a$|popz.b|"
                                                     "push.v global.o|push.v -9.a")}});
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        RValue value = game.Run(0);
        EXPECT_EQ(VMTest::Describe(value), "undefined") << errors.Report();
        VMTest::ReleaseMadeObjects();
    }
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(2)); };
    VMTest::CBytecodeGame game(
        Sources({{"row", Lines("push.s \"v\"|conv.s.v|push.s \"k\"|conv.s.v|call.i @@NewObject@@ 2|push.v -9.k")}}),
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    RValue value = game.Run(1);
    EXPECT_EQ(VMTest::Describe(value), "string v") << errors.Report();
    if (RValue_CanOwn(&value)) RValueRelease(&value);
}

// A valueOf that throws to a catch outside, as a script's catch around the conversion would take it (with no
// code running, the throw itself reports that it found none).
void ThrowsToACatch(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowTypeError("valueOf refused");
    g_JSException.handlerFound = true;
}

// A built-in whose argument converts through a valueOf that throws stops at the conversion: the catch takes the
// exception and the built-in does nothing with a number it never got, called from bytecode or by the call helper.
TEST(BytecodeScriptObjects, AConversionThatThrowsStopsTheBuiltinThatAskedForIt)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(2)); };
    const std::string throwing = "push.i 100000|conv.i.v|call.i @@script_ref@@ 1|push.s \"valueOf\"|conv.s.v|"
                                 "call.i @@NewObject@@ 2|";
    VMTest::CBytecodeGame game(
        Sources({{"row", Lines(kTry + throwing + "call.i test_real 1|popz.v|push.s \"missed\"|conv.s.v|b end|" +
                               kCatch + "end:")}}),
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    VMTest::Recorded().clear();
    RValue value = game.Run(1);
    EXPECT_EQ(VMTest::Describe(value), "string inner") << errors.Report();
    EXPECT_TRUE(VMTest::Recorded().empty()) << VMTest::Recorded().front();
    EXPECT_FALSE(g_JSException.pending);
    if (RValue_CanOwn(&value)) RValueRelease(&value);
    EXPECT_FALSE(errors.Raised()) << errors.Report();

    // Compiled code calls through the helper, and a native's conversion of its argument stops it as well.
    Fixture::ValueOfObject refusing([] {}, 5);
    refusing.v.pObj->AddObjectProperty("valueOf", JS_NewNativeFunction(ThrowsToACatch, 0, false), JS_ATTR_HIDDEN);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("test_real", &id));
    RValue argument = refusing;
    RValue* arguments[] = {&argument};
    RValue result;
    RValue_SetUndefined(&result);
    ZVCallBuiltin(nullptr, nullptr, &result, 1, id, arguments);
    EXPECT_TRUE(VMTest::Recorded().empty()) << VMTest::Recorded().front();
    JS_ResetExceptionState();
    const auto construct = reinterpret_cast<JS_Native>(
        JS_InternalPointer(JS_ObjectOf(JS_OwnMapEntry(GlobalInstance, "Array")), "[[Call_Cpp]]"));
    ASSERT_NE(construct, nullptr);
    RValue array;
    RValue_SetUndefined(&array);
    Function_RunRoutine(construct, &array, nullptr, nullptr, 1, &argument);
    EXPECT_EQ(array.Kind(), VALUE_UNDEFINED) << "new Array(length) makes no array of a length it never got";
    JS_ResetExceptionState();
}

// A finally or catch block left by a return ends the exception it ran for: a finally block that ends normally
// later throws nothing.
TEST(BytecodeScriptObjects, AReturnFromAFinallyBlockEndsItsException)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(2)); };
    VMTest::CBytecodeGame game(
        Sources({{"row", Lines("call.i scr_catch_returns 0|pop.v.v global.c|call.i scr_finally_returns 0|"
                               "push.v global.c|add.v.v|pop.v.v global.r|"
                               "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                               "push.s \"none\"|conv.s.v|fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|"
                               "call.i @@finish_finally@@ 0|popz.v|push.v global.r")}}),
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    RValue value = game.Run(1);
    EXPECT_EQ(VMTest::Describe(value), "real 11") << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    EXPECT_FALSE(g_JSException.pending);
}

// An exception that a finally or catch block runs for goes on after the block when the block throws another
// and catches it itself, here or in a script it calls; one that the block lets out replaces it.
TEST(BytecodeScriptObjects, AnExceptionCaughtInsideAFinallyBlockLeavesTheBlocksOwnToGoOn)
{
    const std::string outerTry = "push.i -1|conv.i.v|push.i @outer|conv.i.v|call.i @@try_hook@@ 2|popz.v|";
    const std::string finallyTry = "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                                   "push.s \"E\"|conv.s.v|call.i @@throw@@ 1|popz.v|"
                                   "fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|";
    const std::string caughtInside = "push.i -1|conv.i.v|push.i @c2|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                                     "push.s \"F\"|conv.s.v|call.i @@throw@@ 1|popz.v|"
                                     "c2:|call.i @@try_unhook@@ 0|popz.v|call.i @@finish_catch@@ 0|popz.v|popz.v|";
    const std::string end = "call.i @@finish_finally@@ 0|popz.v|push.s \"none\"|conv.s.v|b end|"
                            "outer:|call.i @@try_unhook@@ 0|popz.v|call.i @@finish_catch@@ 0|popz.v|end:";
    const struct
    {
        std::string finallyBody;
        const char* expected;
    } cases[] = {
        {caughtInside, "string E"},
        // A script that the block calls throws and catches in a frame of its own.
        {"call.i scr_catches 0|popz.v|", "string E"},
        {"push.s \"F\"|conv.s.v|call.i @@throw@@ 1|popz.v|", "string F"},
        {"", "string E"},
    };
    for (const auto& c : cases)
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(2)); };
        VMTest::CBytecodeGame game(Sources({{"row", Lines(outerTry + finallyTry + c.finallyBody + end)}}), options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        RValue value = game.Run(1);
        EXPECT_EQ(VMTest::Describe(value), c.expected) << c.finallyBody << "\n" << errors.Report();
        EXPECT_FALSE(errors.Raised()) << errors.Report();
        EXPECT_FALSE(g_JSException.pending);
        if (RValue_CanOwn(&value)) RValueRelease(&value);
    }
}

// A for-in loop that a throw leaves, for a catch outside it or for none, deletes its iterator by the end of the
// run at the latest, where every such loop kept one for good.
TEST(BytecodeScriptObjects, AForInLoopLeftByAThrowLeavesNoIterator)
{
    const std::string loop = "push.s \"v\"|conv.s.v|push.s \"k\"|conv.s.v|call.i @@NewObject@@ 2|"
                             "call.i @@ForInIterator@@ 1|push.s \"x\"|conv.s.v|call.i @@throw@@ 1|popz.v|";
    for (const std::string& program : {kTry + loop + "b end|" + kCatch + "end:", loop})
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(2)); };
        VMTest::CBytecodeGame game(Sources({{"row", Lines(program)}}), options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        const size_t before = JS_LiveIteratorCount();
        RValue value = game.Run(1);
        EXPECT_EQ(JS_LiveIteratorCount(), before) << program;
        if (RValue_CanOwn(&value)) RValueRelease(&value);
    }
}

TEST(BytecodeScriptObjects, AThrowThatNothingCatchesIsReportedAndStopsTheRun)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(2)); };
    VMTest::CBytecodeGame game(
        Sources({{"row", Lines("push.d 1|pop.v.d global.after|call.i @@GlobalScope@@ 0|push.i 100000|conv.i.v|"
                               "call.i @@script_ref@@ 1|call.v f 0|popz.v|push.d 2|pop.v.d global.after|"
                               "push.v global.after")}}),
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    RValue value = game.Run(1);
    EXPECT_TRUE(errors.Reported("Unable to find a handler for exception inner")) << errors.Report();
    EXPECT_EQ(VMTest::Describe(value), "undefined") << "the run stopped at the throw";
    EXPECT_FALSE(g_JSException.unhandled) << "the outermost run forgets the report's state";
}

// A callback that forEach or sort call without a this object gets an object value holding none: converting it
// is the operator's TypeError, which a catch takes, where it was the fatal error of an unhandled kind.
TEST(BytecodeScriptObjects, ACallbackWithoutAThisObjectCannotConvertIt)
{
    const struct
    {
        const char* label;
        int32_t script;
        const char* call;
        const char* message;
    } cases[] = {
        {"\"\" + this in forEach", 100005, "push.v -9.forEach|call.v f 1",
         "string Could not convert right-hand-side of add operator to a primitive"},
        {"this == 1 in forEach", 100016, "push.v -9.forEach|call.v f 1",
         "string Failed to convert left-hand-side of == to a primitive."},
        {"this == 1 in sort", 100016, "push.v -9.sort|call.v f 1",
         "string Failed to convert left-hand-side of == to a primitive."},
    };
    for (const auto& c : cases)
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(2)); };
        const std::string program = kTry + kArray + "push.i " + std::to_string(c.script) +
                                    "|conv.i.v|call.i @@script_ref@@ 1|push.v global.a|push.v global.a|" + c.call +
                                    "|popz.v|push.s \"missed\"|conv.s.v|b end|" + kCatch + "push.v -9.message|end:";
        VMTest::CBytecodeGame game(Sources({{"row", Lines(program)}}), options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        RValue value = game.Run(1);
        EXPECT_EQ(VMTest::Describe(value), c.message) << c.label << "\n" << errors.Report();
        EXPECT_FALSE(errors.Raised()) << c.label << "\n" << errors.Report();
        if (RValue_CanOwn(&value)) RValueRelease(&value);
        JS_ResetExceptionState();
    }
}

// A script run with its self as the scope (flag bit 0) finds self's variables along the global scope chain;
// afterwards the chain is as it was.
TEST(BytecodeScriptObjects, SelfHeadsTheScopeChainOnlyWhenAsked)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game(Sources({{"set", Lines("push.d 5|pop.v.d self.tag")}, {"get", Lines("push.v -11.tag")}}),
                               options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    {
        CInstance instance(0.0f, 0.0f, 100001, Object_Add(), true);
        game.Run(1, &instance, &instance);
        ZVObjectBase* const head = g_pScopeHead;
        ZVObjectBase* const parent = instance.m_pAux;
        RValue value;
        RValue_SetUndefined(&value);
        Code_Execute(&instance, &instance, game.Code(2), &value, 1);
        EXPECT_EQ(VMTest::Describe(value), "real 5") << errors.Report();
        EXPECT_EQ(g_pScopeHead, head);
        EXPECT_EQ(instance.m_pAux, parent);
        EXPECT_FALSE(errors.Raised()) << errors.Report();

        RValue_SetUndefined(&value);
        Code_Execute(&instance, &instance, game.Code(2), &value, 0);
        EXPECT_NE(VMTest::Describe(value), "real 5") << "without the flag self is not on the chain";
        if (RValue_CanOwn(&value)) RValueRelease(&value);
    } // the instance goes before its object
    Object_ClearAll();
}

TEST(BytecodeScriptObjects, TheCollectorFreesWhatNothingReaches)
{
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game(
        Sources({{"keep", Lines("push.s \"v\"|conv.s.v|push.s \"k\"|conv.s.v|call.i @@NewObject@@ 2|pop.v.v global.kept|"
                                "push.s \"v\"|conv.s.v|push.s \"k\"|conv.s.v|call.i @@NewObject@@ 2")}}),
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    RValue dropped = game.Run(1);
    ASSERT_EQ(dropped.Kind(), VALUE_OBJECT);
    RValue kept;
    JS_Get(GlobalInstance, &kept, "kept");
    ASSERT_EQ(kept.Kind(), VALUE_OBJECT);
    EXPECT_TRUE(ZVObject_CollectCheck(dropped.pObj));
    EXPECT_FALSE(ZVObject_CollectCheck(kept.pObj));
    EXPECT_FALSE(ZVObject_CollectCheck(g_JSPrototypes.array)) << "the runtime's own objects stay";
    const int32_t before = g_ZVObjectTable.m_Count;
    ZVObject_Collect();
    EXPECT_LT(g_ZVObjectTable.m_Count, before);
    EXPECT_EQ(dropped.pObj->m_TableIndex, -1) << "the unreachable object went back to the pool";
    EXPECT_GE(kept.pObj->m_TableIndex, 0);
}

// The map entries that the objects of the object table hold, live or waiting for the collector.
int64_t EntriesHeld()
{
    int64_t entries = 0;
    for (int32_t i = 0; i < g_ZVObjectTable.m_Capacity; ++i)
        if (const ZVObjectBase* object = g_ZVObjectTable.m_pItems[i]; object != nullptr && object->m_pVariables)
            entries += object->m_pVariables->m_Count;
    return entries;
}

// A text of that many units, the two taking turns from the first.
std::string Alternating(char first, char second, int units)
{
    std::string text;
    for (int i = 0; i < units; ++i)
        text += i % 2 == 0 ? first : second;
    return text;
}

// A loop that walks a text reads its length, a character and a method of it, and calls the method, directly and
// through Function.prototype.call, on every turn; none of that may leave an object with an entry for each code unit of the text until the next collection
// (walking a text of 20,000 units in one frame held hundreds of millions of entries).
TEST(BytecodeScriptObjects, WalkingATextHoldsNoEntryForEachOfItsUnitsOnEveryTurn)
{
    constexpr int kUnits = 400;
    const std::string text = Alternating('a', 'b', kUnits);
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game(
        Sources({{"walk", Lines("push.s \"" + text + "\"|conv.s.v|pop.v.v global.t|push.d 0|pop.v.d local.s|"
                                "push.d 0|pop.v.d local.i|top:|push.v local.i|push.v global.t|push.v global.t|"
                                "push.v -9.charCodeAt|call.v f 1|push.v local.s|add.v.v|pop.v.v local.s|"
                                "push.v local.i|push.v global.t|push.v -10.x|popz.v|"
                                "push.v local.i|push.v global.t|call.i @@GlobalScope@@ 0|push.v -9.String|"
                                "push.v -9.prototype|push.v -9.charCodeAt|dup.v 0|push.v -9.call|call.v f 2|"
                                "push.v local.s|add.v.v|pop.v.v local.s|"
                                "push.v local.i|push.d 1|add.d.v|pop.v.v local.i|"
                                "push.v local.i|push.v global.t|push.v -9.length|set.v.v lt|bt top|push.v local.s")}}),
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    ErrorCapture errors;
    const int64_t before = EntriesHeld();
    RValue sum = game.Run(1);
    const int64_t made = EntriesHeld() - before;
    EXPECT_EQ(VMTest::Describe(sum), "real " + std::to_string(kUnits * ('a' + 'b'))) << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    // A few entries for a turn at most, where an object of the whole text for each of the five uses held 2,000.
    EXPECT_LT(made, 20 * kUnits);
    ZVObject_Collect();
}

// Replacing the first occurrence again and again is how a script replaces all of them: a replace with a text
// holds no object with an entry for each code unit of the text until the next collection, where every call made
// one and a loop over a long text held millions of entries.
TEST(BytecodeScriptObjects, ReplacingInATextHoldsNoEntryForEachOfItsUnitsOnEveryTurn)
{
    constexpr int kUnits = 400;
    const std::string text = Alternating('a', 'b', kUnits);
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game(
        Sources({{"replace_all", Lines("push.s \"" + text + "\"|conv.s.v|pop.v.v global.t|"
                                       "top:|push.s \"c\"|conv.s.v|push.s \"a\"|conv.s.v|push.v global.t|"
                                       "push.v global.t|push.v -9.replace|call.v f 2|pop.v.v global.t|"
                                       "push.s \"a\"|conv.s.v|push.v global.t|push.v global.t|"
                                       "push.v -9.indexOf|call.v f 1|push.d 0|set.d.v ge|bt top|push.v global.t")}}),
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    ErrorCapture errors;
    const int64_t before = EntriesHeld();
    RValue result = game.Run(1);
    const int64_t made = EntriesHeld() - before;
    EXPECT_EQ(VMTest::Describe(result), "string " + Alternating('c', 'b', kUnits)) << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    // A few entries for a turn at most, where an object of the whole text for each of the 200 replaces held
    // 80,000.
    EXPECT_LT(made, 20 * kUnits);
    if (RValue_CanOwn(&result)) RValueRelease(&result);
    ZVObject_Collect();
}

TEST(BytecodeScriptObjects, TheRunnerGivesTheSameValues)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    // Each row is a script of its own (its labels are its own); the creation code prints what each returns.
    std::vector<Pack::AssemblySource> rows;
    std::vector<std::optional<Pack::Script>> records = ScriptRecords(2);
    std::string code;
    // A row that asks the test built-ins what its call was given, or for a value of a kind of their own making,
    // runs in the test executable alone.
    const auto runs = [](size_t i)
    {
        const std::string& program = Rows()[i].program;
        return program.find("test_self") == std::string::npos && program.find("test_make") == std::string::npos;
    };
    for (size_t i = 0; i < Rows().size(); ++i)
    {
        if (!runs(i)) continue;
        const std::string name = "row_" + std::to_string(i);
        records.push_back(Pack::Script{name, int32_t(2 + Scripts().size() + rows.size())});
        rows.push_back({name, Lines(Rows()[i].program + "|ret.v")});
        code += "push.s \"@row" + std::to_string(i) + "=\"|call.i " + name + " 0|conv.v.s|add.s.s|conv.s.v|" +
                "call.i show_debug_message 1|popz.v|";
    }
    std::vector<Pack::AssemblySource> sources = Sources({{"room_first_create", Lines(code + "push.d 0|popz.d")}});
    sources.insert(sources.end(), rows.begin(), rows.end());
    Pack::AssemblyOptions assemblyOptions;
    assemblyOptions.builtinVariables = VMTest::BuiltinNames();
    Pack::Assembly assembly;
    std::string error;
    ASSERT_TRUE(Pack::Assemble(sources, assemblyOptions, &assembly, &error)) << error;
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    header.version = 15;
    header.infoFlags |= 0x8000u;
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddScripts(records);
    Pack::Room room;
    room.name = "room_first";
    room.codeIndex = 1;
    w.AddRooms({room});
    assembly.AddTo(w);
    Fixture::CRunnerSaveArea save;
    Fixture::RunOptions options;
    options.executable = "skarnhold-runner";
    Fixture::RunResult run = Fixture::RunProcessOn(w.Finish(), options);
    const std::string all = run.out + run.output;
    ASSERT_EQ(run.exitCode, 0) << all.substr(all.size() > 3000 ? all.size() - 3000 : 0) << run.err;
    for (size_t i = 0; i < Rows().size(); ++i)
    {
        if (!runs(i)) continue;
        const std::string& expected = Rows()[i].expected;
        const std::string line = "@row" + std::to_string(i) + "=" + expected.substr(expected.find(' ') + 1) + "\n";
        EXPECT_NE(all.find(line), std::string::npos) << Rows()[i].program << "\nwanted " << line << all;
    }
}
} // namespace

// The global object is the global instance: the script runtime finds a global variable in the slot where the
// game's code stored it, and an instance variable's slot number names nothing on it.
TEST(BytecodeScriptObjects, TheGlobalObjectsPropertiesAreTheGlobalVariables)
{
    struct Case
    {
        const char* program;
        const char* expected;
    };
    // "prototype" and "elements" are instance variables 0 and 1; "g" and "h" global variables 0 and 1.
    const Case cases[] = {
        {"push.d 5|pop.v.d global.g|push.d 6|pop.v.d global.h|call.i @@GlobalScope@@ 0|push.v -9.h", "real 6"},
        {"push.d 5|pop.v.d global.g|push.d 6|pop.v.d global.h|call.i @@GlobalScope@@ 0|push.v -9.elements",
         "undefined"},
        {"push.d 5|pop.v.d global.g|push.d 6|pop.v.d global.h|push.v -11.h", "real 6"},
        {"push.d 5|pop.v.d global.g|push.d 6|pop.v.d global.h|push.d 9|pop.v.d -11.h|push.v global.h", "real 9"},
        {"push.d 7|call.i @@GlobalScope@@ 0|pop.v.d -9.g|push.d 8|call.i @@GlobalScope@@ 0|pop.v.d -9.h|"
         "push.v global.g|push.v global.h|add.v.v",
         "real 15"},
    };
    for (const Case& c : cases)
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        VMTest::CBytecodeGame game(Sources({{"row", Lines(c.program)}}), options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        RValue value = game.Run(1);
        EXPECT_EQ(VMTest::Describe(value), c.expected) << c.program << "\n" << errors.Report();
        if (RValue_CanOwn(&value)) RValueRelease(&value);
        RValue direct;
        JS_Get(GlobalInstance, &direct, "h");
        EXPECT_EQ(VMTest::Describe(direct), c.expected == std::string("real 15") ? "real 8"
                                                 : c.expected == std::string("real 9") ? "real 9"
                                                                                       : "real 6") << c.program;
    }
}

// A store at an index below the array fails with the index error in the scopes of the object model as well: along
// the global scope chain, on an object, along the scope chain of the locals and in an argument scope, where each
// stored nothing and went on without a word.
TEST(BytecodeScriptObjects, AStoreBelowAnArrayReportsTheIndex)
{
    const char* programs[] = {
        "push.d 5|pop.v.d global.g|push.d 1|push.i -1|pop.v.d -11.g[]",
        "push.d 5|pop.v.d global.g|push.d 1|call.i @@GlobalScope@@ 0|push.i -1|pop.v.d -9.g[]",
        "push.d 5|pop.v.d local.i|push.d 1|push.i -1|pop.v.d -12.i[]",
    };
    for (const char* program : programs)
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        // The row alone names variables: its local i and instance variable i are both slot 0.
        VMTest::CBytecodeGame game({{"row", Lines(program)}}, options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        RValue value = game.Run(0);
        if (RValue_CanOwn(&value)) RValueRelease(&value);
        EXPECT_TRUE(errors.Reported("Pop :: Execution Error - Variable Index [0,-1] out of range"))
            << program << "\nreported: " << errors.Report();
    }
    // The argument scope: slot 2 of the object that the locals' slot 0 object holds in its slot 1 (pop.v.d of
    // scope -13 and id 2, the index from the stack).
    for (const char* index : {"1", "-1"})
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        VMTest::CBytecodeGame game(
            {{"row", std::string("push.d 7\npush.i ") + index + "\n00000000 : f3ff054502000020 pop.v.d $unknown$\n"}},
            options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        ZVObjectBase* locals = ZVObject_NewEmpty(2);
        ZVObjectBase* outer = ZVObject_NewEmpty(2);
        ZVObjectBase* arguments = ZVObject_NewEmpty(4);
        locals->m_pSlots[0].pObj = outer, locals->m_pSlots[0].kind = VALUE_OBJECT;
        outer->m_pSlots[1].pObj = arguments, outer->m_pSlots[1].kind = VALUE_OBJECT;
        RValue result;
        RValue_SetUndefined(&result);
        VM_ExecuteCode(game.Code(0), nullptr, nullptr, &result, locals, 0, nullptr, 0, nullptr);
        const bool below = index[0] == '-';
        EXPECT_EQ(arguments->m_pSlots[2].Kind(), below ? uint32_t(VALUE_UNSET) : uint32_t(VALUE_ARRAY)) << index;
        EXPECT_EQ(errors.Reported("Pop :: Execution Error - Variable Index [0,-1] out of range"), below)
            << index << "\nreported: " << errors.Report();
        locals->m_pSlots[0].kind = VALUE_UNSET;
        outer->m_pSlots[1].kind = VALUE_UNSET;
        for (ZVObjectBase* made : {locals, outer, arguments})
            ZVObjectPool_Release(made);
    }
}

// Data structures hold values as variables do: an object that only a structure holds, directly or in an
// array, survives a collection; once the structure lets go it is collected.
TEST(BytecodeScriptObjects, ObjectsHeldByDataStructuresAreNotCollected)
{
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game(Sources({{"row", Lines("push.d 1")}}), options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const auto objectValue = [](ZVObjectBase** made) {
        *made = ZVObject_NewEmpty(0);
        RValue value;
        RValue_SetUndefined(&value);
        JS_SetObject(&value, *made);
        return value;
    };
    ZVObjectBase* held[7] = {};
    const int32_t list = g_DsLists.Allocate();
    g_DsLists.Store(list, new CDS_List());
    RValue v = objectValue(&held[0]);
    g_DsLists.Find(list)->Add(&v);
    const int32_t map = g_DsMaps.Allocate();
    g_DsMaps.Store(map, new CDS_Map());
    RValue key = objectValue(&held[1]), mapped = objectValue(&held[2]);
    g_DsMaps.Find(map)->Add(&key, &mapped);
    const int32_t grid = g_DsGrids.Allocate();
    g_DsGrids.Store(grid, new CDS_Grid(2, 2));
    v = objectValue(&held[3]);
    g_DsGrids.Find(grid)->SetCell(1, 1, &v);
    const int32_t stack = g_DsStacks.Allocate();
    g_DsStacks.Store(stack, new CDS_Stack());
    v = objectValue(&held[4]);
    g_DsStacks.Find(stack)->Push(&v);
    const int32_t queue = g_DsQueues.Allocate();
    g_DsQueues.Store(queue, new CDS_Queue());
    v = objectValue(&held[5]);
    g_DsQueues.Find(queue)->Enqueue(&v);
    const int32_t priority = g_DsPriorities.Allocate();
    g_DsPriorities.Store(priority, new CDS_Priority());
    // An array of one object, as the priority queue's value.
    RValue array;
    RValue_SetUndefined(&array);
    array.kind = VALUE_ARRAY;
    array.pRefArray = RefArray_Create(&array);
    v = objectValue(&held[6]);
    RefArray_SetElement(&array, &v, 0);
    const RValue one = {};
    g_DsPriorities.Find(priority)->Add(&array, &one);
    RValueRelease(&array);

    ZVObject_Collect();
    for (ZVObjectBase* object : held)
        EXPECT_GE(object->m_TableIndex, 0) << "collected while a structure holds it";

    delete g_DsLists.Take(list);
    delete g_DsMaps.Take(map);
    delete g_DsGrids.Take(grid);
    delete g_DsStacks.Take(stack);
    delete g_DsQueues.Take(queue);
    delete g_DsPriorities.Take(priority);
    EXPECT_TRUE(ZVObject_CollectCheck(held[0])) << "nothing holds it any more";
}

// Every entry of a map keeps its objects, also those after a key that ds_map_find_next cannot name (an
// undefined, a truth value, an object or a NaN key); a map read from a text that names a key twice is walked
// to its end instead of round and round.
TEST(BytecodeScriptObjects, ObjectsHeldAfterAnyKindOfMapKeyAreNotCollected)
{
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game(Sources({{"row", Lines("push.d 1")}}), options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    RValue undefinedKey, truthKey, nanKey;
    RValue_SetUndefined(&undefinedKey);
    truthKey.v64 = 0;
    truthKey.val = 1.0;
    truthKey.flags = 0;
    truthKey.kind = VALUE_BOOL;
    nanKey = ZVReal(std::nan(""));
    RValue objectKey;
    RValue_SetUndefined(&objectKey);
    for (const RValue* first : {&undefinedKey, &truthKey, &nanKey, &objectKey})
    {
        // Made here, so that no earlier collection takes it before a map holds it.
        if (first == &objectKey) JS_SetObject(&objectKey, ZVObject_NewEmpty(0));
        // One bucket: the entries are walked in the order they were added.
        const int32_t map = g_DsMaps.Allocate();
        g_DsMaps.Store(map, new CDS_Map(1));
        const RValue one = ZVReal(1);
        g_DsMaps.Find(map)->Add(first, &one);
        ZVObjectBase* held = ZVObject_NewEmpty(0);
        RValue value;
        RValue_SetUndefined(&value);
        JS_SetObject(&value, held);
        RValue key;
        RValue_SetUndefined(&key);
        ZVSetString(&key, "later");
        g_DsMaps.Find(map)->Add(&key, &value);
        RValueRelease(&key);
        ZVObject_Collect();
        EXPECT_GE(held->m_TableIndex, 0) << "collected while a map holds it, after a key of kind " << first->Kind();
        if (first == &objectKey)
        {
            EXPECT_GE(objectKey.pObj->m_TableIndex, 0) << "a key object is held too";
        }
        delete g_DsMaps.Take(map);
    }

    const int32_t read = g_DsMaps.Allocate();
    g_DsMaps.Store(read, new CDS_Map(1));
    ASSERT_TRUE(g_DsMaps.Find(read)->FromText("1:61:3FF0,1:61:4000,1:62:4008"));
    ZVObject_Collect(); // returns
    delete g_DsMaps.Take(read);
}

namespace
{
std::vector<uint8_t> s_ThrowingWatch;
std::string s_WatchOutcome;

// The paused loop evaluates a watch whose code throws.
void WatchWhilePaused(VMMachine*)
{
    RValue result;
    RValue_SetUndefined(&result);
    std::string reason;
    const bool ran = VM_EvaluateWatch(s_ThrowingWatch, {}, nullptr, nullptr, &result, &reason);
    s_WatchOutcome = ran ? VMTest::Describe(result) : "unable";
    if (RValue_CanOwn(&result)) RValueRelease(&result);
}
} // namespace

// A watch's exception stays inside the watch: the paused code neither jumps to its own catch nor stops, and
// an exception that nothing catches is no error of the game.
TEST(BytecodeScriptObjects, AWatchThatThrowsLeavesThePausedCodeAlone)
{
    for (const bool insideTry : {true, false})
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        const std::string body = "push.d 1|push.d 2|add.d.d|conv.d.v|";
        VMTest::CBytecodeGame game(
            Sources({{"row", Lines(insideTry ? kTry + body + "b end|" + kCatch + "push.s \"caught\"|conv.s.v|end:"
                                             : body)},
                     {"watch", Lines("push.s \"w\"|conv.s.v|call.i @@throw@@ 1")}}),
            options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        const VMBuffer* watch = game.Code(2)->m_pVM;
        s_ThrowingWatch.assign(watch->m_pBuffer, watch->m_pBuffer + watch->m_Size);
        s_WatchOutcome.clear();
        // The breakpoint goes on the body's push of 2.
        int32_t at = -1;
        const uint8_t* code = game.Code(1)->m_pVM->m_pBuffer;
        for (int32_t i = 0; i + 12 <= game.Code(1)->m_pVM->m_Size; i += 4)
        {
            double v;
            std::memcpy(&v, code + i + 4, 8);
            uint32_t w;
            std::memcpy(&w, code + i, 4);
            if ((w >> 24) == 0xC0 && v == 2.0)
            {
                at = i;
                break;
            }
        }
        ASSERT_GE(at, 0);
        g_VMDebug = VMDebugState{};
        g_VMDebug.linkConnected = true;
        g_VMDebug.breakLoop = WatchWhilePaused;
        ASSERT_TRUE(VMBreakpoint_Add(1, at));
        VMBreakpoint_InsertAll();
        RValue value = game.Run(1);
        VMBreakpoint_RestoreAll();
        VMBreakpoint_ClearAll();
        g_VMDebug = VMDebugState{};
        EXPECT_EQ(s_WatchOutcome, "unable") << insideTry;
        EXPECT_EQ(VMTest::Describe(value), "real 3") << insideTry << "\n" << errors.Report();
        EXPECT_FALSE(errors.Raised()) << insideTry << "\n" << errors.Report();
        EXPECT_FALSE(g_JSException.pending);
        if (RValue_CanOwn(&value)) RValueRelease(&value);
    }
}

// A for-in walk over an object whose properties its body deletes: the entries deleted before their turn are
// not reported, and the walk ends.
TEST(BytecodeScriptObjects, AWalkOverPropertiesThatGoMeanwhileEnds)
{
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game(Sources({{"row", Lines("push.d 1")}}), options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const char* const names[] = {"p0", "p1", "p2", "p3", "p4", "p5"};
    for (size_t keep = 0; keep < 6; ++keep)
    {
        ZVObjectBase* object = ZVObject_NewEmpty(0);
        for (const char* name : names)
            object->AddRealProperty(name, 1.0, FLAG_ENUMERABLE | FLAG_CONFIGURABLE | FLAG_WRITABLE);
        JS_PropertyIterator it;
        it.Init(object, FLAG_ENUMERABLE);
        RValue name;
        RValue_SetUndefined(&name);
        std::vector<std::string> seen;
        int32_t steps = 0;
        while (steps++ < 20 && it.Next(&name))
        {
            seen.push_back(RValueStringPtr(&name));
            // The first report deletes every property but one.
            if (seen.size() == 1)
                for (size_t i = 0; i < 6; ++i)
                    if (i != keep)
                        if (RVariable* node = VariableMap_FindByName(object->m_pVariables, names[i]))
                            VariableMap_Remove(object->m_pVariables, node);
        }
        JS_Release(&name);
        ASSERT_LT(steps, 20) << "the walk did not end";
        ASSERT_GE(seen.size(), 1u);
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], names[keep]) << "a deleted property was reported after its deletion";
        EXPECT_LE(seen.size(), 2u);
        ZVObjectPool_Release(object);
    }
}

// An array that holds itself, directly or through another, is text without end: the inner occurrence adds
// nothing. Nesting deeper than can be followed is a RangeError, never an exhausted stack.
TEST(BytecodeScriptObjects, ArraysThatHoldThemselvesBecomeText)
{
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game(Sources({{"row", Lines("push.d 1")}}), options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    const auto newArray = [] {
        RValue array;
        RValue_SetUndefined(&array);
        JS_ArrayCreate(&array, nullptr, nullptr, 0, nullptr);
        return array;
    };
    const auto text = [](RValue* value) {
        RValue out;
        RValue_SetUndefined(&out);
        const int32_t status = F_JS_ToString(&out, value);
        std::string s = status == JS_OK && RValueStringPtr(&out) != nullptr ? RValueStringPtr(&out) : "<failed>";
        JS_Release(&out);
        return s;
    };
    RValue a = newArray(), b = newArray(), one = {};
    one.kind = VALUE_REAL;
    one.val = 1;
    JS_ElementStore_Set(JS_ElementStore(a.pObj), 0, &one);
    JS_ElementStore_Set(JS_ElementStore(a.pObj), 1, &a);
    EXPECT_EQ(text(&a), "1,");
    JS_ElementStore_Set(JS_ElementStore(a.pObj), 1, &b);
    JS_ElementStore_Set(JS_ElementStore(b.pObj), 0, &a);
    JS_ElementStore_Set(JS_ElementStore(b.pObj), 1, &one);
    EXPECT_EQ(text(&a), "1,,1");
    EXPECT_FALSE(g_JSException.pending);

    RValue outer = newArray(), inner = outer;
    for (int32_t i = 0; i < 5000; ++i)
    {
        RValue next = newArray();
        JS_ElementStore_Set(JS_ElementStore(inner.pObj), 0, &next);
        inner = next;
    }
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    text(&outer);
    EXPECT_TRUE(errors.Reported("RangeError: Array nesting too deep to convert to text")) << errors.Report();
    JS_ResetExceptionState();
}

namespace
{
// The code that opens a try whose finally block is at the label fin, and the object-model game its runs need.
const char* const kFinallyHook = "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|";

VMTest::GameOptions FinallyGameOptions()
{
    VMTest::GameOptions options;
    options.objectModel = true;
    options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(3)); };
    return options;
}
} // namespace

// A run that stops with an execution error inside a finally block, while its exception is still on its way,
// leaves no exception behind: the next run's finally block that ends normally throws nothing.
TEST(BytecodeScriptObjects, ARunStoppedInsideAFinallyLeavesNoExceptionBehind)
{
    ErrorCapture errors;
    const VMTest::GameOptions options = FinallyGameOptions();
    const std::string finallyHook = kFinallyHook;
    VMTest::CBytecodeGame game(
        Sources({{"stopped", Lines(finallyHook + "push.s \"old\"|conv.s.v|call.i @@throw@@ 1|popz.v|b end|"
                                                 "fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|push.d 1|push.d 0|mod.d.d|"
                                                 "popz.d|call.i @@finish_finally@@ 0|popz.v|end:")},
                 {"next", Lines(finallyHook + "push.d 0|conv.d.v|b fin|fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|"
                                              "call.i @@finish_finally@@ 0|popz.v|push.s \"done\"|conv.s.v")}}),
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    RValue first = game.Run(1);
    ASSERT_TRUE(errors.Raised()) << "the division stops the first run";
    errors.Reset();
    RValue value = game.Run(2);
    EXPECT_EQ(VMTest::Describe(value), "string done") << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    EXPECT_FALSE(g_JSException.pending);
    for (RValue* v : {&first, &value})
        if (RValue_CanOwn(v)) RValueRelease(v);
    JS_ResetExceptionState();
}

// A try block with only a finally, left normally inside a catch or finally block, ends with that block's
// exception still waiting: its finally does not throw that exception again there.
TEST(BytecodeScriptObjects, ATryFinallyInsideAHandlingBlockDoesNotThrowItsExceptionEarly)
{
    const std::string outerTry = "push.i -1|conv.i.v|push.i @outer|conv.i.v|call.i @@try_hook@@ 2|popz.v|";
    const std::string innerFinally = "push.i @f2|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                                     "push.s \"none\"|conv.s.v|f2:|call.i @@try_unhook@@ 0|popz.v|popz.v|"
                                     "call.i @@finish_finally@@ 0|popz.v|push.s \"after\"|pop.v.s global.after|";
    const std::string outerCatch = "outer:|call.i @@try_unhook@@ 0|popz.v|call.i @@finish_catch@@ 0|popz.v|";
    const struct
    {
        std::string program;
        const char* expected;
    } cases[] = {
        // try { throw "A" } catch (e) { try {} finally {} after = "after" } return after + e
        {kTry + "push.s \"A\"|conv.s.v|call.i @@throw@@ 1|popz.v|b end|"
                "catch:|call.i @@try_unhook@@ 0|popz.v|pop.v.v local.e|" + innerFinally +
             "call.i @@finish_catch@@ 0|popz.v|push.v global.after|push.v local.e|add.v.v #0x100|end:",
         "string afterA"},
        // try { try { throw "A" } finally { try {} finally {} after = "after" } } catch (e) { return after + e }
        {outerTry + "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                    "push.s \"A\"|conv.s.v|call.i @@throw@@ 1|popz.v|b end|"
                    "fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|" + innerFinally +
             "call.i @@finish_finally@@ 0|popz.v|push.s \"missed\"|conv.s.v|b end|" + outerCatch +
             "pop.v.v local.e|push.v global.after|push.v local.e|add.v.v #0x100|end:",
         "string afterA"},
        // catch (e) { f() } with a try {} finally {} in f.
        {kTry + "push.s \"A\"|conv.s.v|call.i @@throw@@ 1|popz.v|b end|"
                "catch:|call.i @@try_unhook@@ 0|popz.v|pop.v.v local.e|call.i scr_finally_normally 0|popz.v|"
                "push.s \"after\"|pop.v.s global.after|call.i @@finish_catch@@ 0|popz.v|push.v global.after|"
                "push.v local.e|add.v.v #0x100|end:",
         "string afterA"},
        // catch (e) { try { throw "B" } catch (f) {} finally {} after = "after" }, one record for both.
        {kTry + "push.s \"A\"|conv.s.v|call.i @@throw@@ 1|popz.v|b end|"
                "catch:|call.i @@try_unhook@@ 0|popz.v|pop.v.v local.e|"
                "push.i @f2|conv.i.v|push.i @c2|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                "push.s \"B\"|conv.s.v|call.i @@throw@@ 1|popz.v|"
                "c2:|call.i @@try_unhook@@ 0|popz.v|call.i @@finish_catch@@ 0|popz.v|popz.v|push.s \"none\"|conv.s.v|"
                "f2:|popz.v|call.i @@finish_finally@@ 0|popz.v|push.s \"after\"|pop.v.s global.after|"
                "call.i @@finish_catch@@ 0|popz.v|push.v global.after|push.v local.e|add.v.v #0x100|end:",
         "string afterA"},
        // finally { try { try { throw "B" } finally {} } catch (f) {} after = "after" }: B's finally throws it
        // again, and once B is caught the block's own exception A goes on at the block's end.
        {outerTry + "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                    "push.s \"A\"|conv.s.v|call.i @@throw@@ 1|popz.v|b end|"
                    "fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|"
                    "push.i -1|conv.i.v|push.i @c2|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                    "push.i @f2|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                    "push.s \"B\"|conv.s.v|call.i @@throw@@ 1|popz.v|"
                    "f2:|call.i @@try_unhook@@ 0|popz.v|popz.v|call.i @@finish_finally@@ 0|popz.v|"
                    "c2:|call.i @@try_unhook@@ 0|popz.v|call.i @@finish_catch@@ 0|popz.v|popz.v|"
                    "push.s \"after\"|pop.v.s global.after|"
             "call.i @@finish_finally@@ 0|popz.v|push.s \"missed\"|conv.s.v|b end|" + outerCatch +
             "pop.v.v local.e|push.v global.after|push.v local.e|add.v.v #0x100|end:",
         "string afterA"},
        // finally { f() } with a try {} finally { return 1 } in f: the block's exception goes on at its end.
        {outerTry + "push.i @fin|conv.i.v|push.i -1|conv.i.v|call.i @@try_hook@@ 2|popz.v|"
                    "push.s \"A\"|conv.s.v|call.i @@throw@@ 1|popz.v|b end|"
                    "fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|call.i scr_finally_returns_normally 0|popz.v|"
                    "push.s \"after\"|pop.v.s global.after|"
             "call.i @@finish_finally@@ 0|popz.v|push.s \"missed\"|conv.s.v|b end|" + outerCatch +
             "pop.v.v local.e|push.v global.after|push.v local.e|add.v.v #0x100|end:",
         "string afterA"},
    };
    for (const auto& c : cases)
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        options.extra = [](Pack::CContainerWriter& w) { w.AddScripts(ScriptRecords(2)); };
        VMTest::CBytecodeGame game(Sources({{"row", Lines("push.s \"before\"|pop.v.s global.after|" + c.program)}}),
                                   options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        RValue value = game.Run(1);
        EXPECT_EQ(VMTest::Describe(value), c.expected) << c.program << "\n" << errors.Report();
        EXPECT_FALSE(errors.Raised()) << errors.Report();
        EXPECT_FALSE(g_JSException.pending);
        if (RValue_CanOwn(&value)) RValueRelease(&value);
        JS_ResetExceptionState();
    }
}

namespace
{
std::vector<std::string> s_TwoRead;

// A runner built-in as most are: it reads the two arguments it is declared with and trusts the count.
void ReadsTwoArguments(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    s_TwoRead = {VMTest::Describe(arguments[0]), VMTest::Describe(arguments[1])};
    result->val = 1.0;
    result->flags = 0;
    result->kind = VALUE_REAL;
}
} // namespace

// A runner built-in called as a function object, or by a corrupt call instruction, with fewer arguments than it
// is declared with reads undefined for the missing ones, where it read past the arguments on the stack (or
// from nothing, called as a function object with none).
TEST(BytecodeScriptObjects, ABuiltinCalledWithFewerArgumentsThanDeclaredReadsUndefinedForTheRest)
{
    int32_t id = -1;
    if (!Code_Function_Find("test_reads_two", &id)) Function_Add("test_reads_two", ReadsTwoArguments, 2, false);
    const struct
    {
        const char* program;
        std::vector<std::string> read;
    } cases[] = {
        {"call.i @@GlobalScope@@ 0|call.i @@GlobalScope@@ 0|push.v -9.vt|push.v -9.test_reads_two|call.v f 0",
         {"undefined", "undefined"}},
        {"push.d 5|conv.d.v|call.i @@GlobalScope@@ 0|call.i @@GlobalScope@@ 0|push.v -9.vt|"
         "push.v -9.test_reads_two|call.v f 1",
         {"real 5", "undefined"}},
        {"call.i test_reads_two 0", {"undefined", "undefined"}},
    };
    for (const auto& c : cases)
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        VMTest::CBytecodeGame game(Sources({{"row", Lines(c.program)}}), options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        s_TwoRead.clear();
        RValue value = game.Run(1);
        EXPECT_EQ(VMTest::Describe(value), "real 1") << c.program << "\n" << errors.Report();
        EXPECT_EQ(s_TwoRead, c.read) << c.program;
    }
}

// A function object's arguments are full values, as those of a call by id are: an item of another type (a float
// left unconverted) is the call's type error, where the last two arguments went unchecked and a float was read
// as the real its bits make.
TEST(BytecodeScriptObjects, ACallOfAFunctionObjectRefusesArgumentsThatAreNoValues)
{
    const char* const head = "call.i @@GlobalScope@@ 0|call.i @@GlobalScope@@ 0|push.v -9.String|call.v f ";
    const struct
    {
        std::string program;
        bool refused;
    } cases[] = {
        {std::string("push.f 1.5|") + head + "1", true},
        {std::string("push.d 1.5|conv.d.v|push.f 2.5|") + head + "2", true},
        {std::string("push.f 1.5|conv.f.v|") + head + "1", false},
    };
    for (const auto& c : cases)
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        VMTest::CBytecodeGame game(Sources({{"row", Lines(c.program)}}), options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        RValue value = game.Run(1);
        if (c.refused)
        {
            EXPECT_TRUE(errors.Reported("DoCall :: Execution Engine type error"))
                << c.program << "\n" << errors.Report();
        }
        else
            EXPECT_EQ(VMTest::Describe(value), "string 1.5") << c.program << "\n" << errors.Report();
        if (RValue_CanOwn(&value)) RValueRelease(&value);
    }
}

// A read by key goes through the object's own-property handler, as a write by key does: a String object's
// characters and an arguments object's elements are no entries of their property maps, and read as undefined.
TEST(BytecodeScriptObjects, AReadByKeyFindsWhatTheObjectsOwnPropertyHandlerGives)
{
    const std::vector<Row> rows = {
        {"push.s \"ab\"|conv.s.v|call.i @@GlobalScope@@ 0|push.v -9.String|call.i @@new@@ 2|pop.v.v global.s|"
         "push.d 1|conv.d.v|push.v global.s|push.v -10.x",
         "string b"},
        {"push.s \"q\"|conv.s.v|call.i @@GlobalScope@@ 0|push.i 100011|conv.i.v|call.i @@script_ref@@ 1|call.v f 1",
         "string 1objectq"},
        // An integer key, as code passes a literal, reads an array's element.
        {kArray + "push.i 1|conv.i.v|push.v global.a|push.v -10.x", "real 8"},
    };
    for (const Row& row : rows)
        ExpectRow(row);
    Object_ClearAll();
}

namespace
{
// The scripts of the length games, as script ids 100000 up: a function declared with two parameters that sets
// and answers its second; one declared with three that answers how many elements a map over its arguments
// visits, first as given and then after it sets arguments.length to 1; and one a map calls.
const std::vector<Pack::AssemblySource>& LengthScripts()
{
    const std::string mapOverArguments =
        "push.i 100003|conv.i.v|call.i @@script_ref@@ 1|push.v local.arguments|"
        "call.i @@GlobalScope@@ 0|push.v -9.Array|push.v -9.prototype|push.v -9.map|"
        "call.i @@GlobalScope@@ 0|push.v -9.Array|push.v -9.prototype|push.v -9.map|push.v -9.call|call.v f 2|"
        "pop.v.v local.r|push.s \"length\"|conv.s.v|push.v local.r|push.v -10.x|";
    static const std::vector<Pack::AssemblySource> scripts = {
        {"scr_sets_second", Lines("push.v local.arguments|popz.v|push.d 9|00000000 : f3ff0545010000a0 pop.v.d $unknown$|"
                                  "00000000 : f3ff05c0010000a0 push.v $unknown$|ret.v"),
         2},
        {"scr_maps_arguments", Lines("push.v local.arguments|popz.v|" + mapOverArguments + "ret.v"), 3},
        {"scr_maps_one_argument", Lines("push.v local.arguments|popz.v|push.s \"length\"|conv.s.v|"
                                        "push.v local.arguments|push.d 1|pop.i.d -10.x|" + mapOverArguments + "ret.v"),
         3},
        {"scr_zero", Lines("push.d 0|conv.d.v|ret.v")},
    };
    return scripts;
}
} // namespace

// An object's "length" is a variable's slot of it in a game that names a variable "length" (as a game that reads
// a length does), and a map entry in one that does not; each reads the same either way. A function declared
// with two parameters, called with one, still has a place for the second, where the arguments took the call's
// count alone and setting the second was an error; an arguments object's walks stop at the length it has, not
// at its places for the parameters; and a frozen array's length stays, where another's still changes.
TEST(BytecodeScriptObjects, AnObjectsLengthReadsTheSameWhereAVariableNamesLength)
{
    const std::string freeze = kArray + "push.v global.a|call.i @@GlobalScope@@ 0|push.v -9.Object|"
                                        "call.i @@GlobalScope@@ 0|push.v -9.Object|push.v -9.freeze|call.v f 1|popz.v|";
    const std::vector<Row> rows = {
        {"push.s \"a\"|conv.s.v|call.i @@GlobalScope@@ 0|push.i 100000|conv.i.v|call.i @@script_ref@@ 1|call.v f 1",
         "real 9"},
        {"push.d 2|conv.d.v|push.d 1|conv.d.v|call.i @@GlobalScope@@ 0|push.i 100001|conv.i.v|"
         "call.i @@script_ref@@ 1|call.v f 2",
         "real 2"},
        {"push.d 2|conv.d.v|push.d 1|conv.d.v|call.i @@GlobalScope@@ 0|push.i 100002|conv.i.v|"
         "call.i @@script_ref@@ 1|call.v f 2",
         "real 1"},
        {freeze + "push.s \"length\"|conv.s.v|push.v global.a|push.d 5|pop.i.d -10.x|"
                  "push.s \"length\"|conv.s.v|push.v global.a|push.v -10.x",
         "real 2"},
        {kArray + "push.s \"length\"|conv.s.v|push.v global.a|push.d 5|pop.i.d -10.x|"
                  "push.s \"length\"|conv.s.v|push.v global.a|push.v -10.x",
         "real 5"},
        // An array's length is not deleted, wherever it is kept.
        {kArray + "push.s \"length\"|conv.s.v|push.v global.a|" + kDeleteKey +
             "|popz.b|push.s \"length\"|conv.s.v|push.v global.a|push.v -10.x",
         "real 2"},
    };
    for (const bool namesLength : {false, true})
        for (const Row& row : rows)
        {
            ErrorCapture errors;
            std::vector<Pack::AssemblySource> sources = {{"reserved", Lines(kReserved)}, {"row", Lines(row.program)}};
            if (namesLength) sources[0].text += Lines("|push.d 0|pop.v.d self.length");
            sources.insert(sources.end(), LengthScripts().begin(), LengthScripts().end());
            VMTest::GameOptions options;
            options.objectModel = true;
            options.extra = [](Pack::CContainerWriter& w) {
                std::vector<std::optional<Pack::Script>> records;
                for (size_t i = 0; i < LengthScripts().size(); ++i)
                    records.push_back(Pack::Script{LengthScripts()[i].name, 2 + int32_t(i)});
                w.AddScripts(records);
            };
            VMTest::CBytecodeGame game(sources, options);
            ASSERT_TRUE(game.Loaded()) << game.LoadLog();
            ASSERT_EQ(Variable_FindInstanceName("length") >= 0, namesLength);
            RValue value = game.Run(1);
            EXPECT_EQ(VMTest::Describe(value), row.expected)
                << (namesLength ? "named " : "unnamed ") << row.program << "\n" << errors.Report();
            EXPECT_FALSE(errors.Raised()) << row.program << "\n" << errors.Report();
            if (RValue_CanOwn(&value)) RValueRelease(&value);
            JS_ResetExceptionState();
        }
    Object_ClearAll();
}

namespace
{
// A built-in that runs the scripts its arguments name one after another, as a built-in that runs an event for
// each of several instances does.
void RunScripts(RValue*, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        RValue result;
        RValue_SetUndefined(&result);
        VM_ExecuteCode(Script_GetData(ZVGetInt32(arguments, i))->GetCode(), self, other, &result, nullptr, 0, nullptr,
                       0, nullptr);
        if (RValue_CanOwn(&result)) RValueRelease(&result);
    }
}
} // namespace

// Code that a built-in runs after an earlier run of it threw, to a catch outside or to none, runs nothing while
// the exception travels, where it ran its first instruction (here a call).
TEST(BytecodeScriptObjects, CodeStartedWhileAnExceptionTravelsRunsNothing)
{
    int32_t id;
    if (!Code_Function_Find("test_run_scripts", &id)) Function_Add("test_run_scripts", RunScripts, -1, false);
    // scr_throw (script 0), then a script of this test's own after the shared ones, which calls a built-in first.
    const std::string run = "push.d " + std::to_string(Scripts().size()) +
                            "|conv.d.v|push.d 0|conv.d.v|call.i test_run_scripts 2|popz.v|";
    const struct
    {
        std::string program;
        const char* expected;
        bool reported;
    } cases[] = {
        {kTry + run + "push.s \"missed\"|conv.s.v|b end|" + kCatch + "end:", "string inner", false},
        {run + "push.s \"missed\"|conv.s.v", "undefined", true},
    };
    for (const auto& c : cases)
    {
        ErrorCapture errors;
        VMTest::GameOptions options;
        options.objectModel = true;
        options.extra = [](Pack::CContainerWriter& w)
        {
            std::vector<std::optional<Pack::Script>> records = ScriptRecords(3);
            records.push_back(Pack::Script{"scr_record", 2});
            w.AddScripts(records);
        };
        VMTest::CBytecodeGame game(
            Sources({{"row", Lines(c.program)}, {"record", Lines("call.i test_record 0|popz.v|push.d 0|conv.d.v|ret.v")}}),
            options);
        ASSERT_TRUE(game.Loaded()) << game.LoadLog();
        VMTest::Recorded().clear();
        RValue value = game.Run(1);
        EXPECT_EQ(VMTest::Describe(value), c.expected) << c.program << "\n" << errors.Report();
        EXPECT_EQ(errors.Raised(), c.reported) << errors.Report();
        EXPECT_TRUE(VMTest::Recorded().empty()) << "the second script ran a call";
        if (RValue_CanOwn(&value)) RValueRelease(&value);
        JS_ResetExceptionState();
    }
}

// An exception raised by a native while no script runs (a conversion asked for by engine code) is reported
// there and left behind: the next run's finally block that ends normally throws nothing of it.
TEST(BytecodeScriptObjects, AThrowOutsideAnyRunLeavesNothingForTheNextFinally)
{
    ErrorCapture errors;
    const VMTest::GameOptions options = FinallyGameOptions();
    const std::string finallyHook = kFinallyHook;
    VMTest::CBytecodeGame game(
        Sources({{"next", Lines(finallyHook + "push.d 0|conv.d.v|b fin|fin:|call.i @@try_unhook@@ 0|popz.v|popz.v|"
                                              "call.i @@finish_finally@@ 0|popz.v|push.s \"done\"|conv.s.v")}}),
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    JS_ThrowTypeError("outside");
    EXPECT_TRUE(errors.Raised()) << "nothing catches it";
    errors.Reset();
    RValue value = game.Run(1);
    EXPECT_EQ(VMTest::Describe(value), "string done") << errors.Report();
    EXPECT_FALSE(errors.Raised()) << errors.Report();
    EXPECT_FALSE(g_JSException.pending);
    if (RValue_CanOwn(&value)) RValueRelease(&value);
    JS_ResetExceptionState();
}
