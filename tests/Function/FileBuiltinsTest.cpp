// The file built-ins as the game calls them: text, binary and older single files, INI files, handles
// and their limits, and where names lead.
#include "Files/Base/FrameServices.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runtime/LoadSave.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using Fixture::Arg;
using Fixture::CallBuiltin;
using Fixture::CSaveArea;
using Fixture::LastError;

namespace
{
// Matches a part of the last reported error, so a message left by an earlier call matches too.
// Where the same message may already stand, the tests call ClearLastError before the step they
// check.
bool ErrorHas(const char* text)
{
    return LastError().find(text) != std::string::npos;
}

// The built-ins keep their handles, the older single file and the current INI file in process-wide
// state, so the fixture resets the tables on both sides of a test. Real and Text run one built-in
// through CallBuiltin and pick the number or the text from its result; Real also serves calls
// whose result is dropped.
class FileBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        // The comma expression runs Function_File_Init for its effect and stores true. A
        // function-local static is initialised once, so the registration runs for the first test
        // of this fixture and is skipped for the later ones.
        static const bool registered = (Function_File_Init(), true);
        (void)registered;
        // Several tests expect exact handle numbers, such as 1 for the first file opened, which
        // holds only when no handle is left from before.
        File_ResetTables();
        Fixture::ClearLastError();
    }
    void TearDown() override { File_ResetTables(); }

    // The arguments default to an empty list for built-ins that work on the one current file, such
    // as file_close or file_eof.
    static double Real(const char* name, std::vector<RValue> args = {}) { return CallBuiltin(name, args).real; }
    static std::string Text(const char* name, std::vector<RValue> args = {}) { return CallBuiltin(name, args).text; }
};
} // namespace

// Reading a string stops before the line's end and leaves the position there, while readln returns
// the rest of the line together with its end. After "one" is read, eoln answers 1 and readln gives
// just "\r\n".
TEST_F(FileBuiltins, TextFilesReadLinesWithTheirEnds)
{
    CSaveArea area;
    // The three leading bytes are a UTF-8 byte order mark, and the first string read must be "one"
    // without them. A hex escape takes in every hex digit that follows it, so a text starting with
    // a digit or a letter from a to f would have to be split from the mark.
    CSaveArea::Write(area.save + "crlf.txt", "\xEF\xBB\xBFone\r\ntwo\r\nlast");
    const double f = Real("file_text_open_read", {Arg("crlf.txt")});
    ASSERT_GE(f, 1);
    EXPECT_EQ(Text("file_text_read_string", {Arg(f)}), "one");
    EXPECT_EQ(Real("file_text_eoln", {Arg(f)}), 1);
    EXPECT_EQ(Text("file_text_readln", {Arg(f)}), "\r\n");
    EXPECT_EQ(Text("file_text_read_string", {Arg(f)}), "two");
    EXPECT_EQ(Text("file_text_readln", {Arg(f)}), "\r\n");
    // With no string read first, readln returns the whole line. "last" has no end, so the text
    // comes back bare and the position is at the end of the file, where both reads then answer an
    // empty text.
    EXPECT_EQ(Text("file_text_readln", {Arg(f)}), "last") << "the last line has no end";
    EXPECT_EQ(Real("file_text_eof", {Arg(f)}), 1);
    EXPECT_EQ(Text("file_text_readln", {Arg(f)}), "");
    EXPECT_EQ(Text("file_text_read_string", {Arg(f)}), "");
    Real("file_text_close", {Arg(f)});

    const double s = Real("file_text_open_from_string", {Arg("12 -4.5\nword")});
    EXPECT_EQ(Real("file_text_read_real", {Arg(s)}), 12);
    EXPECT_EQ(Real("file_text_read_real", {Arg(s)}), -4.5);
    // Reading -4.5 stops before the line end, so readln has to pass it before the next string can
    // be "word".
    Text("file_text_readln", {Arg(s)});
    EXPECT_EQ(Text("file_text_read_string", {Arg(s)}), "word");
    Real("file_text_close", {Arg(s)});

    EXPECT_EQ(Real("file_text_open_read", {Arg("nothing.txt")}), -1);
}

TEST_F(FileBuiltins, TextFilesWriteIntoTheSaveAreaAndAppendToACopyOfTheBundle)
{
    CSaveArea area;
    const double w = Real("file_text_open_write", {Arg("sub/out.txt")});
    // The line feed inside the string and the one from writeln both reach the file as "\r\n", and
    // a real is followed by a space: "a\nb", a line end and 1.5 are stored as "a\r\nb\r\n1.5 ".
    // That space keeps consecutive reals apart when they are read back.
    Real("file_text_write_string", {Arg(w), Arg("a\nb")});
    Real("file_text_writeln", {Arg(w)});
    Real("file_text_write_real", {Arg(w), Arg(1.5)});
    // A read on a handle opened for writing reports an error and leaves the handle usable: the
    // close below still stores the complete text.
    Real("file_text_read_string", {Arg(w)});
    EXPECT_TRUE(ErrorHas("File is not opened for reading.")) << LastError();
    EXPECT_EQ(CSaveArea::Read(area.save + "sub/out.txt"), "<missing>") << "saved only when closed";
    Real("file_text_close", {Arg(w)});
    EXPECT_EQ(CSaveArea::Read(area.save + "sub/out.txt"), "a\r\nb\r\n1.5 ");

    // The file exists in the game's folder alone. Appending starts from its text, but the result
    // goes to the save area, so the bundled file keeps "start" and the save area gets
    // "start+more".
    CSaveArea::Write(area.game + "log.txt", "start");
    const double a = Real("file_text_open_append", {Arg("log.txt")});
    Real("file_text_write_string", {Arg(a), Arg("+more")});
    Real("file_text_close", {Arg(a)});
    EXPECT_EQ(CSaveArea::Read(area.game + "log.txt"), "start");
    EXPECT_EQ(CSaveArea::Read(area.save + "log.txt"), "start+more");

    // The names climb out of the folder, start at the root, or start with a drive letter. Opening
    // has to fail at once with -1, since a handle given out here would hold text with nowhere to
    // go at its close.
    for (const char* name : {"../outside/x.txt", "/etc/x.txt", "C:\\x.txt"})
    {
        EXPECT_EQ(Real("file_text_open_write", {Arg(name)}), -1) << name;
        EXPECT_EQ(Real("file_text_open_append", {Arg(name)}), -1) << name;
    }
    EXPECT_EQ(CSaveArea::Read(area.outside + "x.txt"), "<missing>");
}

TEST_F(FileBuiltins, AFileThatCannotBeStoredIsARuntimeErrorOfTheCloseAndChangesNothing)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "locked.txt", "kept");
    // The two obstacles differ: a read-only file that already has content, and a folder standing
    // where the file should go. Neither stops the open, because the target is written at the
    // close.
    chmod((area.save + "locked.txt").c_str(), 0444);
    std::filesystem::create_directories(area.save + "folder.txt");
    // The cases reach the text handles, the binary handles and the older single file, so each way
    // of closing has to report the failure itself.
    const struct
    {
        const char* name;
        const char* builtin;
        const char* reason;
    } cases[] = {
        {"locked.txt", "file_text_open_write", "it is read-only"},
        {"folder.txt", "file_text_open_write", "Is a directory"},
        {"locked.txt", "file_bin_open", "it is read-only"},
        {"folder.txt", "file_open_write", "Is a directory"},
    };
    for (const auto& k : cases)
    {
        Fixture::ClearLastError();
        const std::string builtin = k.builtin;
        // The older file has no handle, so its open, write and close are called without one. The
        // other two kinds must first get a valid handle, which shows that the error comes from the
        // close.
        if (builtin == "file_open_write")
        {
            Real(k.builtin, {Arg(k.name)});
            Real("file_write_string", {Arg("new")});
            Real("file_close");
        }
        else
        {
            const bool binary = builtin == "file_bin_open";
            const double f = binary ? Real(k.builtin, {Arg(k.name), Arg(1)}) : Real(k.builtin, {Arg(k.name)});
            ASSERT_GE(f, 1) << k.name;
            if (binary)
                Real("file_bin_write_byte", {Arg(f), Arg(65)});
            else
                Real("file_text_write_string", {Arg(f), Arg("new")});
            Real(binary ? "file_bin_close" : "file_text_close", {Arg(f)});
        }
        // The message names the full path in the save area, not the short name the game passed.
        const std::string expected = std::string("Error writing file \"") + area.save + k.name + "\": " + k.reason;
        EXPECT_TRUE(ErrorHas(expected.c_str())) << k.builtin << " " << k.name << "\n" << LastError();
    }
    EXPECT_EQ(CSaveArea::Read(area.save + "locked.txt"), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(area.save + "folder.txt"));
    // Nothing but the two obstacles may be in the folder afterwards, so a temporary or partly
    // written file left by a failed store makes the test fail.
    for (const auto& entry : std::filesystem::directory_iterator(area.save))
        EXPECT_TRUE(entry.path().filename() == "locked.txt" || entry.path().filename() == "folder.txt")
            << "left behind: " << entry.path();
}

TEST_F(FileBuiltins, AFileNotFoundIsNamedWhereTheGameWouldHaveWrittenIt)
{
    // The path given is absolute and lies in the game's folder, yet the message must name the same
    // file under the save area.
    CSaveArea area;
    // This message goes to standard output, not to the last error. GoogleTest allows one stdout
    // capture at a time, so the capture must be ended by GetCapturedStdout before another can
    // start.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Real("file_text_open_read", {Arg((area.game + "CONFIG.QLM").c_str())}), -1);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("ERROR!!! :: Failed to open file: " + area.save + "CONFIG.QLM\n"), std::string::npos)
        << console;
}

TEST_F(FileBuiltins, ThirtyOneHandlesOfEachKindAndNoMore)
{
    CSaveArea area;
    // Text and binary handles are numbered separately from 1, so each round gets the same number i
    // from both opens. With 31 of each open, the next open of either kind answers -1 and reports
    // the limit.
    for (int i = 1; i <= 31; ++i)
    {
        EXPECT_EQ(Real("file_text_open_from_string", {Arg("x")}), i);
        EXPECT_EQ(Real("file_bin_open", {Arg(("b" + std::to_string(i)).c_str()), Arg(1)}), i);
    }
    Fixture::ClearLastError();
    EXPECT_EQ(Real("file_text_open_from_string", {Arg("x")}), -1);
    EXPECT_TRUE(ErrorHas("Cannot open another file (maximum exceeded).")) << LastError();
    Fixture::ClearLastError();
    EXPECT_EQ(Real("file_bin_open", {Arg("b32"), Arg(1)}), -1);
    EXPECT_TRUE(ErrorHas("Cannot open another file (maximum exceeded).")) << LastError();
    // With 7 the sole free text handle, the next open must return 7: closed handles are used
    // again.
    Real("file_text_close", {Arg(7)});
    EXPECT_EQ(Real("file_text_open_from_string", {Arg("x")}), 7) << "the lowest free handle";
}

// A mode that is no whole number of 32 bits names no mode: a 64-bit integer whose low bits say 1 does not open
// the file for writing, which would empty it at the close.
TEST_F(FileBuiltins, ABinaryModePast32BitsLeavesTheFileAsItWas)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "kept.bin", "abc");
    // Both values have 1 as their low 32 bits: 2^32 + 1 and, as the shift binds before the |, 2^33
    // + 1. Cut to 32 bits, either would be mode 1.
    for (const RValue mode :
         {Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1), Fixture::Kind(VALUE_INT64, int64_t(1) << 33 | 1)})
    {
        const double h = Real("file_bin_open", {Arg("kept.bin"), mode});
        // The open may fail or give a handle; the test accepts both. A handle must be closed
        // before the file is read, because a close is what would store an emptied file.
        if (h >= 1) Real("file_bin_close", {Arg(h)});
        EXPECT_EQ(CSaveArea::Read(area.save + "kept.bin"), "abc");
    }
}

TEST_F(FileBuiltins, BinaryFilesByMode)
{
    CSaveArea area;
    const double w = Real("file_bin_open", {Arg("data/b.bin"), Arg(1)});
    // A byte keeps the low eight bits of the value: 258 is 256 + 2 and is stored as 2. The size of
    // 3 counts the bytes before the file is closed.
    for (int v : {1, 2, 258})
        Real("file_bin_write_byte", {Arg(w), Arg(v)});
    EXPECT_EQ(Real("file_bin_size", {Arg(w)}), 3);
    // Mode 1 does not read: the call answers 0, which could also be a real byte, so the reported
    // error is what tells a failure apart.
    EXPECT_EQ(Real("file_bin_read_byte", {Arg(w)}), 0);
    EXPECT_TRUE(ErrorHas("Error reading byte.")) << LastError();
    Real("file_bin_close", {Arg(w)});
    EXPECT_EQ(CSaveArea::Read(area.save + "data/b.bin"), std::string("\x01\x02\x02", 3));

    const double r = Real("file_bin_open", {Arg("data/b.bin"), Arg(0)});
    // In mode 0 the byte 9 is dropped. Seeking to 2 then reads the third and last byte, and the
    // read after it is past the end, giving 0 and an error.
    Real("file_bin_write_byte", {Arg(r), Arg(9)});
    Real("file_bin_seek", {Arg(r), Arg(2)});
    EXPECT_EQ(Real("file_bin_position", {Arg(r)}), 2);
    EXPECT_EQ(Real("file_bin_read_byte", {Arg(r)}), 2);
    // The same message was reported by the mode 1 read above, so it is cleared to prove that this
    // read reports it again.
    Fixture::ClearLastError();
    EXPECT_EQ(Real("file_bin_read_byte", {Arg(r)}), 0);
    EXPECT_TRUE(ErrorHas("Error reading byte.")) << LastError();
    Real("file_bin_close", {Arg(r)});
    EXPECT_EQ(CSaveArea::Read(area.save + "data/b.bin"), std::string("\x01\x02\x02", 3)) << "mode 0 writes nothing";

    const double rw = Real("file_bin_open", {Arg("data/b.bin"), Arg(2)});
    Real("file_bin_write_byte", {Arg(rw), Arg(7)});
    // The rewrite empties the file and returns to its start. Without it, 7 and 5 would replace the
    // first two bytes and the third would remain; with it, the file is the single byte 5.
    Real("file_bin_rewrite", {Arg(rw)});
    Real("file_bin_write_byte", {Arg(rw), Arg(5)});
    Real("file_bin_close", {Arg(rw)});
    EXPECT_EQ(CSaveArea::Read(area.save + "data/b.bin"), "\x05");

    // A close frees the handle, so a second close with the same number is an error. Handle 40 lies
    // above the 31 handles there are and must be refused like a closed one.
    Real("file_bin_close", {Arg(rw)});
    EXPECT_TRUE(ErrorHas("Trying to close unopened file.")) << LastError();
    Real("file_bin_position", {Arg(40)});
    EXPECT_TRUE(ErrorHas("File is not opened.")) << LastError();
    EXPECT_EQ(Real("file_bin_open", {Arg("missing.bin"), Arg(0)}), -1);
}

TEST_F(FileBuiltins, TheOlderSingleFileIsMappedAndAFailedOpenIsNotOpen)
{
    CSaveArea area;
    Real("file_open_write", {Arg("old.txt")});
    Real("file_write_string", {Arg("x")});
    Real("file_write_real", {Arg(2.5)});
    Real("file_writeln");
    Real("file_write_string", {Arg("next")});
    Real("file_close");
    // Here 2.5 becomes ten characters, four spaces and "2.5000", and the line end is a bare "\n".
    // The text handles write "1.5 " and "\r\n" instead, so the two formats must not be merged.
    EXPECT_EQ(CSaveArea::Read(area.save + "old.txt"), "x    2.5000\nnext");

    Real("file_open_read", {Arg("old.txt")});
    // Reading a string from the older file also passes the line's end: the second read gives
    // "next" with no readln between, unlike file_text_read_string.
    EXPECT_EQ(Text("file_read_string"), "x    2.5000");
    EXPECT_EQ(Text("file_read_string"), "next");
    EXPECT_EQ(Real("file_eof"), 1);
    Real("file_close");

    // Appending to a file of the program folder appends to a copy of it in the save area.
    CSaveArea::Write(area.game + "oldlog.txt", "start\n");
    Real("file_open_append", {Arg("oldlog.txt")});
    Real("file_write_string", {Arg("more")});
    Real("file_close");
    EXPECT_EQ(CSaveArea::Read(area.game + "oldlog.txt"), "start\n");
    EXPECT_EQ(CSaveArea::Read(area.save + "oldlog.txt"), "start\nmore");

    Real("file_open_write", {Arg("../outside/old.txt")});
    // Clearing after the refused open makes sure that the message checked comes from the write,
    // which must find no file open.
    Fixture::ClearLastError();
    Real("file_write_string", {Arg("x")});
    EXPECT_TRUE(ErrorHas("File not opened for writing.")) << LastError();
    Real("file_close");
    EXPECT_EQ(CSaveArea::Read(area.outside + "old.txt"), "<missing>");
}

TEST_F(FileBuiltins, IniBuiltinsWorkOnTheCurrentFile)
{
    CSaveArea area;
    // With no current INI file, a read and a delete report different messages, and ini_close
    // answers an empty text.
    Real("ini_read_real", {Arg("s"), Arg("k"), Arg(4)});
    EXPECT_TRUE(ErrorHas("Trying to read from undefined INI file")) << LastError();
    Real("ini_key_delete", {Arg("s"), Arg("k")});
    EXPECT_TRUE(ErrorHas("Trying to change undefined INI file")) << LastError();
    EXPECT_EQ(Text("ini_close"), "");

    Real("ini_open", {Arg("settings.ini")});
    Real("ini_write_string", {Arg("A"), Arg("name"), Arg("Ylva")});
    Real("ini_write_real", {Arg("B"), Arg("volume"), Arg(0.5)});
    EXPECT_EQ(Real("ini_key_exists", {Arg("A"), Arg("name")}), 1);
    // Section names are matched by case: "A" was written, so "a" does not exist.
    EXPECT_EQ(Real("ini_section_exists", {Arg("a")}), 0);
    // The default is given as the number 3 and comes back as the text "3", because the key is
    // absent.
    EXPECT_EQ(Text("ini_read_string", {Arg("A"), Arg("missing"), Arg(3)}), "3");
    EXPECT_EQ(Real("ini_read_real", {Arg("B"), Arg("volume"), Arg(1)}), 0.5);
    // Opening another file saves the changed one.
    Real("ini_open_from_string", {Arg("[x]\ny=1\n")});
    // Section A was created first, yet B stands before it in the file. The real is stored with six
    // decimals, values are quoted and lines end in "\r\n".
    EXPECT_EQ(CSaveArea::Read(area.save + "settings.ini"), "[B]\r\nvolume=\"0.500000\"\r\n[A]\r\nname=\"Ylva\"\r\n");
    EXPECT_EQ(Real("ini_read_real", {Arg("x"), Arg("y"), Arg(0)}), 1);
    Real("ini_section_delete", {Arg("x")});
    EXPECT_EQ(Text("ini_close"), "");
}

TEST_F(FileBuiltins, ASeekBeyondTheIntegerRangeStaysPastTheEndAndNeverLandsOnTheStart)
{
    CSaveArea area;
    // 3e9 is above the largest 32-bit integer, 1e300 is beyond 64 bits as well, and 4294967298 is
    // 2^32 + 2: cut to its low 32 bits it would land on the third byte of the six.
    for (double where : {3e9, 4294967298.0, 1e300})
    {
        CSaveArea::Write(area.save + "seek.bin", "ABCDEF");
        const double h = Real("file_bin_open", {Arg("seek.bin"), Arg(2)});
        ASSERT_GE(h, 1);
        Real("file_bin_seek", {Arg(h), Arg(where)});
        EXPECT_GT(Real("file_bin_position", {Arg(h)}), 6) << where;
        Fixture::ClearLastError();
        EXPECT_EQ(Real("file_bin_read_byte", {Arg(h)}), 0) << where;
        EXPECT_TRUE(ErrorHas("Error reading byte.")) << where << " " << LastError();
        // A write past the end must neither extend the file nor wrap round onto its first bytes,
        // so the file still holds its six letters after the close.
        Real("file_bin_write_byte", {Arg(h), Arg(90)});
        Real("file_bin_close", {Arg(h)});
        EXPECT_EQ(CSaveArea::Read(area.save + "seek.bin"), "ABCDEF") << where;
    }
    // Below the start, or no number at all, is the start.
    for (double where : {-1.0, -3e9, std::nan("")})
    {
        CSaveArea::Write(area.save + "seek.bin", "ABCDEF");
        const double h = Real("file_bin_open", {Arg("seek.bin"), Arg(2)});
        // Moving to 4 first tells a seek to the start from a seek that is ignored: the first reads
        // 'A', the second would read 'E'.
        Real("file_bin_seek", {Arg(h), Arg(4)});
        Real("file_bin_seek", {Arg(h), Arg(where)});
        EXPECT_EQ(Real("file_bin_read_byte", {Arg(h)}), 'A') << where;
        Real("file_bin_close", {Arg(h)});
    }
}

TEST_F(FileBuiltins, EveryKindOfLineEndEndsALineAndNoLineIsLost)
{
    // In the third text "\r\r" is two ends with an empty line between, and "\n\r\n" is a "\n"
    // followed by one "\r\n", which gives the lines a, empty, b, empty, c. In the second text the
    // closing "\r" ends the last line and starts no further one.
    const struct
    {
        const char* text;
        std::vector<std::string> lines;
        std::vector<std::string> ends;
    } cases[] = {
        {"one\rtwo\rthree", {"one", "two", "three"}, {"\r", "\r", ""}},
        {"one\r\ntwo\nthree\r", {"one", "two", "three"}, {"\r\n", "\n", "\r"}},
        {"a\r\rb\n\r\nc", {"a", "", "b", "", "c"}, {"\r", "\r", "\n", "\r\n", ""}},
    };
    for (const auto& k : cases)
    {
        const double f = Real("file_text_open_from_string", {Arg(k.text)});
        std::vector<std::string> lines, ends;
        // The longest case has five lines. The bound of ten ends the loop if the end of the file
        // is never reported, so a failure shows as a wrong list and not as a test that hangs.
        while (Real("file_text_eof", {Arg(f)}) == 0 && lines.size() < 10)
        {
            lines.push_back(Text("file_text_read_string", {Arg(f)}));
            ends.push_back(Text("file_text_readln", {Arg(f)}));
        }
        Real("file_text_close", {Arg(f)});
        EXPECT_EQ(lines, k.lines) << k.text;
        EXPECT_EQ(ends, k.ends) << k.text;
    }
}

TEST_F(FileBuiltins, TheOlderSingleFileLeftOpenWhenTheGameEndsKeepsWhatWasWritten)
{
    CSaveArea area;
    Real("file_open_write", {Arg("older.txt")});
    Real("file_write_string", {Arg("kept")});
    Real("file_writeln");
    // File_CloseAll stores the older file and leaves none open, so the late write below is refused
    // and cannot reach the stored text.
    File_CloseAll();
    EXPECT_EQ(CSaveArea::Read(area.save + "older.txt"), "kept\n");
    Fixture::ClearLastError();
    Real("file_write_string", {Arg("late")});
    EXPECT_TRUE(ErrorHas("File not opened for writing.")) << LastError();

    Real("file_open_read", {Arg("older.txt")});
    File_CloseAll();
    EXPECT_EQ(CSaveArea::Read(area.save + "older.txt"), "kept\n") << "a file only read is left as it was";
}

// A game that restarts with files still open: its binary file is saved as the game's end leaves it, and the
// restarted game's own writing of that file is what the file holds at the end of the run, not the old handle's
// bytes written over it; the text file it never closed goes unsaved, and the handles are free again.
TEST_F(FileBuiltins, FilesLeftOpenAtARestartAreClosedWithTheGameThatOpenedThem)
{
    CSaveArea area;
    // Run_EndGame reaches the file built-ins through this registration. It is process-wide, so the
    // test sets it back to null as soon as the game has ended.
    FrameService_Register(GAME_END_SERVICE_BUILTINS, Services_EndGame);
    const double old = Real("file_bin_open", {Arg("slot.bin"), Arg(1)});
    Real("file_bin_write_byte", {Arg(old), Arg('O')});
    const double text = Real("file_text_open_write", {Arg("log.txt")});
    Real("file_text_write_string", {Arg(text), Arg("unsaved")});
    Run_EndGame();
    FrameService_Register(GAME_END_SERVICE_BUILTINS, nullptr);
    EXPECT_EQ(CSaveArea::Read(area.save + "slot.bin"), "O");
    EXPECT_FALSE(std::filesystem::exists(area.save + "log.txt"));

    const double now = Real("file_bin_open", {Arg("slot.bin"), Arg(1)});
    EXPECT_EQ(now, old) << "the handle is free again";
    Real("file_bin_write_byte", {Arg(now), Arg('N')});
    Real("file_bin_close", {Arg(now)});
    EXPECT_EQ(Real("file_text_open_write", {Arg("other.txt")}), text);
    // If the old binary handle had survived the restart, this would store its "O" over the "N"
    // just written.
    File_CloseAll();
    EXPECT_EQ(CSaveArea::Read(area.save + "slot.bin"), "N");
}

// Each handle holds its file as it was when it opened: one open for reading keeps that text while another handle
// writes the file anew, and of two handles writing one file the one closed last is what the file holds.
TEST_F(FileBuiltins, TheSameFileOpenTwiceKeepsEachHandlesOwnText)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "f.txt", "old");
    // The reading handle is opened before the write is closed, and is read after it. It still
    // gives "old", so it does not go back to the file on disk.
    const double reading = Real("file_text_open_read", {Arg("f.txt")});
    const double writing = Real("file_text_open_write", {Arg("f.txt")});
    ASSERT_NE(reading, writing);
    Real("file_text_write_string", {Arg(writing), Arg("new")});
    Real("file_text_close", {Arg(writing)});
    EXPECT_EQ(CSaveArea::Read(area.save + "f.txt"), "new");
    EXPECT_EQ(Text("file_text_read_string", {Arg(reading)}), "old");
    Real("file_text_close", {Arg(reading)});
    EXPECT_EQ(CSaveArea::Read(area.save + "f.txt"), "new") << "a file read is not written back";

    const double first = Real("file_bin_open", {Arg("b.bin"), Arg(1)});
    // The second handle is opened before the first one's byte is stored, so its content has no
    // 'A'. Its later close replaces the file instead of adding to it, which leaves just "B".
    const double second = Real("file_bin_open", {Arg("b.bin"), Arg(2)});
    Real("file_bin_write_byte", {Arg(first), Arg('A')});
    Real("file_bin_close", {Arg(first)});
    Real("file_bin_write_byte", {Arg(second), Arg('B')});
    Real("file_bin_close", {Arg(second)});
    EXPECT_EQ(CSaveArea::Read(area.save + "b.bin"), "B");
    Fixture::ClearLastError();
    Real("file_bin_close", {Arg(second)});
    EXPECT_TRUE(ErrorHas("Trying to close unopened file.")) << "a handle closed twice";
}

// An INI file the game changed and left open when it restarts is not written, as it is not when the game ends:
// the restarted game's first ini_open finds the file as it was, not the changes the old game never closed.
TEST_F(FileBuiltins, AnIniFileLeftOpenAtARestartIsNotWritten)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "settings.ini", "[s]\r\nk=old\r\n");
    FrameService_Register(GAME_END_SERVICE_BUILTINS, Services_EndGame);
    Real("ini_open", {Arg("settings.ini")});
    Real("ini_write_string", {Arg("s"), Arg("k"), Arg("unclosed")});
    Run_EndGame();
    FrameService_Register(GAME_END_SERVICE_BUILTINS, nullptr);
    // Clearing here keeps an error of the ended game from being taken for one of the calls that
    // follow.
    Fixture::ClearLastError();
    Real("ini_open", {Arg("settings.ini")});
    EXPECT_EQ(Text("ini_read_string", {Arg("s"), Arg("k"), Arg("none")}), "old");
    Text("ini_close");
    EXPECT_EQ(CSaveArea::Read(area.save + "settings.ini"), "[s]\r\nk=old\r\n");
    Fixture::ClearLastError();
    // The close leaves no current file, so even a read with a default has to report the missing
    // file.
    Text("ini_read_string", {Arg("s"), Arg("k"), Arg("none")});
    EXPECT_TRUE(ErrorHas("undefined INI file")) << "no file is current after the close";
}

// The places outside the save area that a game may write and read (files the player chose in its dialogs,
// folders it was given) are that game's: the game after it in the process starts without them, as a new
// process would. A binary file still open on such a place is saved first.
TEST_F(FileBuiltins, TheFilesThePlayerChoseAreAllowedToTheirGameAlone)
{
    CSaveArea area;
    const std::string chosen = area.outside + "chosen.bin", picked = area.outside + "picked.txt";
    CSaveArea::Write(picked, "text");
    // The last argument is true for the folder and false for the two single files. The folder
    // entry is tested at the end with a name in it that was not listed itself.
    AllowList_Add(&SaveAllowList, chosen.c_str(), false);
    AllowList_Add(&BundleAllowList, picked.c_str(), false);
    AllowList_Add(&SaveAllowList, area.outside.c_str(), true);
    const double h = Real("file_bin_open", {Arg(chosen.c_str()), Arg(1)});
    ASSERT_GE(h, 1);
    Real("file_bin_write_byte", {Arg(h), Arg(65)});
    // The order inside this call matters: the open binary file lies on an allowed place outside
    // the save area, so it has to be stored before the permissions are dropped.
    File_CloseAll();
    EXPECT_EQ(CSaveArea::Read(chosen), "A") << "saved at the end of its game";
    const double t = Real("file_text_open_read", {Arg(picked.c_str())});
    EXPECT_EQ(t, -1) << "the next game may not read it";
    if (t >= 1) Real("file_text_close", {Arg(t)});
    EXPECT_EQ(Real("file_bin_open", {Arg(chosen.c_str()), Arg(1)}), -1) << "nor write it";
    EXPECT_EQ(Real("file_text_open_write", {Arg((area.outside + "new.txt").c_str())}), -1);
}

TEST_F(FileBuiltins, AWrittenByteIsTheLowEightBitsOfAnyWholeValue)
{
    CSaveArea area;
    const double h = Real("file_bin_open", {Arg("bytes.bin"), Arg(1)});
    // Fractions are cut, not rounded, and then the low eight bits are kept: 256 gives 0, -1 gives
    // 255, 65.9 gives 65, 2^32 + 65 gives 65, 1e15 + 3 gives 3 as 1e15 is a multiple of 256, and
    // -2^33 - 2 gives 254. NaN gives 0.
    for (double v : {256.0, -1.0, 65.9, 4294967361.0, 1e15 + 3, -8589934594.0, std::nan("")})
        Real("file_bin_write_byte", {Arg(h), Arg(v)});
    Real("file_bin_close", {Arg(h)});
    // The expected string is built with its length because its first byte is zero, which would
    // otherwise end it at once.
    EXPECT_EQ(CSaveArea::Read(area.save + "bytes.bin"), std::string("\x00\xff\x41\x41\x03\xfe\x00", 7));
}

TEST_F(FileBuiltins, TheOlderSingleFileReadlnPassesALineLongerThanAReadWhole)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "long.txt", std::string(3000, 'x') + "\nnext\nlast");
    Real("file_open_read", {Arg("long.txt")});
    EXPECT_EQ(Text("file_read_string"), std::string(1023, 'x'));
    // The first read took 1023 of the 3000 characters. This one call has to pass the other 1977
    // and the line end, so it cannot stop after one more piece of the same size.
    Real("file_readln");
    EXPECT_EQ(Text("file_read_string"), "next") << "readln moves to the next line however long this one is";
    Real("file_close");
}

// A read of the older file that reaches its limit inside a character leaves the character whole to the next
// read, where each read held a part of it: bytes that start no character or end unfinished.
TEST_F(FileBuiltins, TheOlderSingleFileReadStopsBetweenCharacters)
{
    CSaveArea area;
    // One read takes at most 1023 bytes. After 1022 letters a two-byte character would end at
    // 1024, so the read stops at 1022; the three-byte and four-byte ones also start where they
    // would end at 1024. In the last case 1021 + 2 is exactly 1023 and the character is included.
    const struct
    {
        std::string line;
        size_t first; // bytes of the first read
    } cases[] = {
        {std::string(1022, 'x') + "\xC3\xA9yz", 1022},
        {std::string(1021, 'x') + "\xE2\x82\xAC" + "yz", 1021},
        {std::string(1020, 'x') + "\xF0\x9F\x98\x80" + "yz", 1020},
        {std::string(1021, 'x') + "\xC3\xA9yz", 1023}, // the character fits
    };
    for (const auto& c : cases)
    {
        CSaveArea::Write(area.save + "cut.txt", c.line + "\nnext");
        Real("file_open_read", {Arg("cut.txt")});
        const std::string first = Text("file_read_string");
        const std::string second = Text("file_read_string");
        EXPECT_EQ(first, c.line.substr(0, c.first));
        EXPECT_EQ(second, c.line.substr(c.first)) << "the rest of the line follows whole";
        EXPECT_EQ(Text("file_read_string"), "next");
        Real("file_close");
    }
}

TEST_F(FileBuiltins, AHandleBeyondTheIntegerRangeNamesNoFile)
{
    CSaveArea area;
    const double b = Real("file_bin_open", {Arg("w.bin"), Arg(1)});
    const double t = Real("file_text_open_write", {Arg("w.txt")});
    ASSERT_EQ(b, 1);
    ASSERT_EQ(t, 1);
    // The low 32 bits of this value are 1, the number of both open handles, so a cut conversion
    // would act on those files.
    const RValue wide = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    const struct
    {
        const char* builtin;
        const char* message;
    } cases[] = {
        {"file_bin_close", "Trying to close unopened file."},
        {"file_bin_write_byte", "File is not opened."},
        {"file_text_close", "Trying to close text file that has not been opened."},
        {"file_text_writeln", "File not opened for writing."},
    };
    for (const auto& k : cases)
    {
        Fixture::ClearLastError();
        // One argument list serves all four built-ins. The 66 is the letter B: if the wide handle
        // were taken for handle 1, that byte would show up in w.bin beside the A checked at the
        // end.
        CallBuiltin(k.builtin, {wide, Arg(66)});
        EXPECT_TRUE(ErrorHas(k.message)) << k.builtin << " " << LastError();
    }
    Real("file_bin_write_byte", {Arg(b), Arg(65)});
    Real("file_text_write_string", {Arg(t), Arg("x")});
    Real("file_bin_close", {Arg(b)});
    Real("file_text_close", {Arg(t)});
    EXPECT_EQ(CSaveArea::Read(area.save + "w.bin"), "A") << "handle 1 stays open and unchanged";
    EXPECT_EQ(CSaveArea::Read(area.save + "w.txt"), "x");
}

TEST_F(FileBuiltins, AnInfinityOrNaNWrittenAsARealReadsBackAsItself)
{
    CSaveArea area;
    const double values[] = {HUGE_VAL, -HUGE_VAL, std::nan("")};
    // NaN compares unequal even to itself, so it needs its own test; the infinities compare as
    // usual, sign included.
    const auto same = [](double read, double written) {
        return std::isnan(written) ? std::isnan(read) : read == written;
    };
    Real("ini_open", {Arg("reals.ini")});
    for (size_t i = 0; i < 3; ++i)
        Real("ini_write_real", {Arg("s"), Arg(std::to_string(i).c_str()), Arg(values[i])});
    Text("ini_close");
    const double text = Real("file_text_open_write", {Arg("reals.txt")});
    for (double v : values)
        Real("file_text_write_real", {Arg(text), Arg(v)});
    Real("file_text_close", {Arg(text)});
    Real("file_open_write", {Arg("older.txt")});
    for (double v : values)
    {
        // Each real of the older file stands on its own line, while those of the text file are
        // parted by the space written after each one.
        Real("file_write_real", {Arg(v)});
        Real("file_writeln");
    }
    Real("file_close");

    // The INI file, the text handle and the older single file are independent of each other, so
    // all three can be open and read in turn.
    Real("ini_open", {Arg("reals.ini")});
    const double read = Real("file_text_open_read", {Arg("reals.txt")});
    Real("file_open_read", {Arg("older.txt")});
    for (size_t i = 0; i < 3; ++i)
    {
        // The default 7 is neither infinite nor NaN, so a key that was not found cannot pass for a
        // value read back.
        const double ini = Real("ini_read_real", {Arg("s"), Arg(std::to_string(i).c_str()), Arg(7)});
        EXPECT_TRUE(same(ini, values[i])) << "ini_read_real " << ini << " for " << values[i];
        const double fromText = Real("file_text_read_real", {Arg(read)});
        EXPECT_TRUE(same(fromText, values[i])) << "file_text_read_real " << fromText << " for " << values[i];
        const double older = Real("file_read_real");
        EXPECT_TRUE(same(older, values[i])) << "file_read_real " << older << " for " << values[i];
    }
    Real("file_close");
    Real("file_text_close", {Arg(read)});
    Text("ini_close");
}

// "%g" keeps six digits: a real that needs more is written with as many as read back as itself, and one that
// six digits hold keeps the text it always had.
TEST_F(FileBuiltins, ARealWrittenToATextFileReadsBackAsItself)
{
    CSaveArea area;
    // 1234567 and 16777217 need more than six digits, and 16777217 is 2^24 + 1, which a 32-bit
    // float cannot hold. A third needs far more digits, while 0.1, 1e22 and 1.5 fit in six and
    // must keep their short text.
    const double values[] = {1234567, 16777217, 0.1, 1.0 / 3, -2.5e-300, 1e22, 123456789012345678.0, 1.5, -0.0};
    const double w = Real("file_text_open_write", {Arg("reals.txt")});
    for (double v : values)
        Real("file_text_write_real", {Arg(w), Arg(v)});
    Real("file_text_close", {Arg(w)});
    const std::string text = CSaveArea::Read(area.save + "reals.txt");
    // The first 17 characters are "1234567 " with eight and "16777217 " with nine, so both whole
    // numbers appear without an exponent.
    EXPECT_EQ(text.substr(0, 17), "1234567 16777217 ") << text;
    EXPECT_NE(text.find(" 1e+22 "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 8), " 1.5 -0 ") << text;
    const double r = Real("file_text_open_read", {Arg("reals.txt")});
    for (double v : values)
    {
        const double read = Real("file_text_read_real", {Arg(r)});
        EXPECT_EQ(read, v) << "written as " << text;
        // Negative zero equals zero in the comparison above, so its sign is checked separately.
        EXPECT_EQ(std::signbit(read), std::signbit(v)) << v;
    }
    Real("file_text_close", {Arg(r)});
}

TEST_F(FileBuiltins, AnAbsentRealIsTheDefaultAsGiven)
{
    Real("ini_open_from_string", {Arg("[s]\nk=1\n")});
    EXPECT_EQ(Real("ini_read_real", {Arg("s"), Arg("none"), Arg(HUGE_VAL)}), HUGE_VAL);
    EXPECT_TRUE(std::isnan(Real("ini_read_real", {Arg("s"), Arg("none"), Arg(std::nan(""))})));
    Text("ini_close");
    Fixture::ClearLastError();
    // With no current file the default is still the answer, unchanged even when infinite, and the
    // error is reported beside it.
    EXPECT_EQ(Real("ini_read_real", {Arg("s"), Arg("k"), Arg(-HUGE_VAL)}), -HUGE_VAL) << "with no file open";
    EXPECT_TRUE(ErrorHas("Trying to read from undefined INI file")) << LastError();
}

// An INI value is read as a number as real() reads a text: in decimal, the number that starts a longer text,
// and 0 for a value that starts with none; only an absent key gives the default.
TEST_F(FileBuiltins, AnIniValueIsReadAsARealInDecimalOnly)
{
    // A general C parser would read "0x1A" as 26 and the starts of "infantry" and "nancy" as an
    // infinity and a NaN; here they give 0. "inf" and "nan" count when they are the whole word,
    // 1e400 overflows to infinity, and "  12abc" gives 12 after its leading blanks.
    const struct
    {
        const char* value;
        double real; // NaN: a NaN is read
    } cases[] = {
        {"0x1A", 0.0},   {"infantry", 0.0}, {"nancy", 0.0},      {"1e400", HUGE_VAL},
        {"  12abc", 12}, {"", 0.0},         {"-inf", -HUGE_VAL}, {"nan", NAN},
    };
    for (const auto& c : cases)
    {
        const std::string ini = std::string("[s]\nk=\"") + c.value + "\"\n";
        Real("ini_open_from_string", {Arg(ini.c_str())});
        // No case expects 7, so a present key that wrongly falls back to the default is noticed,
        // above all the empty value, which must read as 0.
        const double read = Real("ini_read_real", {Arg("s"), Arg("k"), Arg(7)});
        if (std::isnan(c.real))
            EXPECT_TRUE(std::isnan(read)) << c.value << " read " << read;
        else
            EXPECT_EQ(read, c.real) << c.value;
        Text("ini_close");
    }
}
