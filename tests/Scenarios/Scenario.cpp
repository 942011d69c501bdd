// The scenario harness: the scenario file read, the real game run headless, its inspection read back and
// compared with what the scenario says the player sees.
#include "tests/Scenarios/Scenario.h"

#include "tests/fixtures/ContainerRun.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace Scenario
{
namespace
{
// The words of a line; a double-quoted word keeps its spaces ("\"" and "\\" inside it stand for themselves).
bool Words(const std::string& line, std::vector<std::string>* words, std::vector<bool>* quoted)
{
    size_t i = 0;
    while (i < line.size())
    {
        if (line[i] == ' ' || line[i] == '\t')
        {
            ++i;
            continue;
        }
        // A comment starts where a word could start. In a#b the # is part of the word, and inside
        // quotes it is plain text.
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"')
        {
            ++i;
            while (i < line.size() && line[i] != '"')
            {
                // The backslash is dropped and the character after it taken as it is, so an
                // escaped quote does not end the loop.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                word += line[i++];
            }
            // The line ran out before the closing quote. Parse turns this false into an error that
            // names the line.
            if (i >= line.size()) return false;
            ++i;
            quoted->push_back(true);
        }
        else
        {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
            quoted->push_back(false);
        }
        words->push_back(word);
    }
    return true;
}

bool Number(const std::string& word, double* value)
{
    char* stop = nullptr;
    *value = std::strtod(word.c_str(), &stop);
    // The whole word must be used up, so "12px" is refused, as are "inf" and "nan". The test for
    // an empty word is needed because strtod then stops at the terminating null, which would pass
    // for success. *value is written even when the answer is false.
    return !word.empty() && *stop == 0 && std::isfinite(*value);
}

std::string Where(const Check& check)
{
    return "line " + std::to_string(check.line);
}

// Names a check in the messages of Verify. Coordinates and percentages are cut to whole numbers,
// so 5.7 shows as 5, and a negative number means that the check carries no count, size or code to
// show.
std::string Describe(const Check& check)
{
    if (check.kind == "picture")
        return "picture " + std::to_string(check.box[0]) + " " + std::to_string(check.box[1]) + " " +
               std::to_string(check.box[2]) + " " + std::to_string(check.box[3]) + " " + check.subject + " " +
               std::to_string(int(check.percent)) + "%";
    std::string text = check.kind + " \"" + check.subject + "\"";
    if (check.hasPlace)
        text += " near " + std::to_string(int(check.x)) + " " + std::to_string(int(check.y)) + " within " +
                std::to_string(int(check.within));
    if (check.number >= 0) text += " (" + std::to_string(check.number) + ")";
    return text;
}

std::string TextsOf(const Frame& frame)
{
    std::set<std::string> seen;
    std::string list;
    for (const Text& t : frame.texts)
    {
        const std::string entry = "\"" + t.text + "\" at " + std::to_string(int(t.x)) + "," + std::to_string(int(t.y));
        // Entries are told apart by their text alone: the same words drawn at a second place are
        // left out, and the list shows the first position. Transparent texts are listed too,
        // although Evaluate does not count them as seen.
        if (seen.insert(t.text).second) list += (list.empty() ? "" : "; ") + entry;
    }
    return list.empty() ? "no text" : list;
}

// The share, in percent, of pure black pixels in the check's part of the frame. Empty when it was measured,
// else why it could not be.
std::string BlackShare(const Check& check, const Frame& frame, double* share)
{
    const auto [left, top, right, bottom] = check.box;
    if (frame.picture.empty()) return "the frame's pixels were not written";
    // Right and bottom are exclusive, so 0 0 640 480 covers a whole 640 x 480 frame. Refusing an
    // empty box here also keeps the division below from dividing by zero.
    if (right > frame.pictureWidth || bottom > frame.pictureHeight || left >= right || top >= bottom)
        return "the part lies outside the " + std::to_string(frame.pictureWidth) + " x " +
               std::to_string(frame.pictureHeight) + " frame";
    const std::string bytes = ReadFile(frame.picture);
    // Four bytes per pixel: a 640 x 480 frame needs 1228800. Together with the bounds test above
    // this keeps each read below inside the buffer. A picture file that can't be opened reads as
    // empty and ends here too.
    if (bytes.size() != size_t(frame.pictureWidth) * size_t(frame.pictureHeight) * 4)
        return "the frame's pixels are cut short";
    int64_t black = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
        {
            // Rows follow each other without padding. With a width of 640, the pixel at x 3, y 2
            // starts at (2 * 640 + 3) * 4 = 5132. The fourth byte of a pixel is not looked at.
            const char* p = bytes.data() + (size_t(y) * size_t(frame.pictureWidth) + size_t(x)) * 4;
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++black;
        }
    *share = 100.0 * double(black) / (double(right - left) * double(bottom - top));
    return "";
}

// Empty when the check holds, else what was seen instead.
std::string Evaluate(const Check& check, const Frame* frame, const Run& run)
{
    // A check at a frame sees the files listed for that frame, a check after the run those found
    // once the game has ended. The frame is null in the second case; the branches below that use
    // it without a test rely on Parse refusing such checks in the "after" block.
    const std::map<std::string, uint64_t>& files = frame != nullptr ? frame->files : run.files;
    if (check.kind == "room")
        return frame->room == check.subject ? "" : "the room is " + frame->room;
    if (check.kind == "object" || check.kind == "no-object")
    {
        // An object missing from the frame's list counts as 0, so "object" with a count of 0 holds
        // just as "no-object" does.
        auto it = frame->objects.find(check.subject);
        const int32_t count = it == frame->objects.end() ? 0 : it->second;
        if (check.kind == "no-object") return count == 0 ? "" : std::to_string(count) + " present";
        if (check.number >= 0) return count == check.number ? "" : std::to_string(count) + " present";
        return count > 0 ? "" : "none present";
    }
    if (check.kind == "text" || check.kind == "no-text")
    {
        bool found = false;
        for (const Text& t : frame->texts)
        {
            // A text with an alpha of 0 or less is not on screen for the player: it can't satisfy
            // "text" and doesn't break "no-text".
            if (t.text != check.subject || t.alpha <= 0) continue;
            // The straight-line distance decides, and the limit itself still passes. A text at
            // 103,204 is 5 pixels from 100,200, so "within 5" accepts it and "within 4" does not.
            if (check.hasPlace && std::hypot(t.x - check.x, t.y - check.y) > check.within) continue;
            found = true;
        }
        // One comparison serves both kinds: "text" holds when a match was found, "no-text" when
        // none was.
        if (found == (check.kind == "text")) return "";
        return "texts on screen: " + TextsOf(*frame);
    }
    if (check.kind == "file" || check.kind == "no-file")
    {
        auto it = files.find(check.subject);
        if (check.kind == "no-file") return it == files.end() ? "" : "the file is there";
        if (it == files.end()) return "no such file";
        // The number is a minimum size here, not an exact one as it is for objects. A negative
        // number means that no size was asked for.
        if (check.number >= 0 && int64_t(it->second) < check.number)
            return "the file has " + std::to_string(it->second) + " bytes";
        return "";
    }
    if (check.kind == "hash") return frame->hash == check.subject ? "" : "the frame's hash is " + frame->hash;
    if (check.kind == "picture")
    {
        double share = 0;
        const std::string why = BlackShare(check, *frame, &share);
        if (!why.empty()) return why;
        const bool holds = check.subject == "black-at-most" ? share <= check.percent : share >= check.percent;
        char seen[64];
        std::snprintf(seen, sizeof seen, "%.1f%% of it is pure black", share);
        return holds ? "" : seen;
    }
    if (check.kind == "exit")
    {
        // A run that was killed has no exit code of its own, so the timeout is reported before the
        // code is compared.
        if (run.timedOut) return "the run did not end";
        return run.exitCode == check.number ? "" : "the exit code is " + std::to_string(run.exitCode);
    }
    if (check.kind == "console-repeats")
    {
        // Lines are counted by their full content wherever they stand, not just when they follow
        // each other. Blank lines are left out, or they could become the most frequent line.
        std::map<std::string, int64_t> counts;
        std::istringstream in(run.console);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) ++counts[line];
        std::string worst;
        int64_t most = 0;
        // Because of the strict comparison, lines that tie are settled by the map's order: the
        // first one alphabetically is reported.
        for (const auto& [line, count] : counts)
            if (count > most) most = count, worst = line;
        return most <= check.number ? "" : "\"" + worst.substr(0, 160) + "\" comes " + std::to_string(most) + " times";
    }
    if (check.kind == "console-lacks")
        return run.console.find(check.subject) == std::string::npos ? "" : "the console has it";
    if (check.kind == "steam-log")
    {
        if (run.steamLog.find(check.subject) != std::string::npos) return "";
        return run.steamLog.empty() ? "the client logged nothing" : "the client's log: " + run.steamLog.substr(0, 400);
    }
    return "unknown check";
}
} // namespace

// Reads the scenario line by line into *script. "at" and "after" choose the block that the checks
// below them join, until the next such line. The first bad line stops the reading with false and
// an error of the form path:line: reason; what was read before it stays in *script.
bool Parse(const std::string& path, const std::string& text, Script* script, std::string* error)
{
    script->path = path;
    script->name = std::filesystem::path(path).stem().string();
    std::istringstream in(text);
    std::vector<Check>* block = nullptr;
    int32_t number = 0;
    auto fail = [&](const std::string& why)
    {
        *error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    for (std::string line; std::getline(in, line);)
    {
        ++number;
        // Files with Windows line ends leave a carriage return here, which would otherwise stick
        // to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w;
        std::vector<bool> quoted;
        if (!Words(line, &w, &quoted)) return fail("a quoted text does not end");
        if (w.empty()) continue;
        // The rest of an input line is kept as written instead of being rebuilt from its words, so
        // quotes, spacing and a # in it reach the file that WriteInput makes.
        if (w[0] == "input")
        {
            const size_t at = line.find("input") + 5;
            script->input.push_back(line.substr(line.find_first_not_of(" \t", at)));
            continue;
        }
        double value = 0;
        if (w[0] == "timeout")
        {
            if (w.size() != 2 || !Number(w[1], &value) || value <= 0) return fail("timeout takes seconds");
            script->timeout = value;
            continue;
        }
        if (w[0] == "steam")
        {
            if (w.size() != 1) return fail("steam takes no words");
            script->steam = true;
            continue;
        }
        if (w[0] == "start-in")
        {
            if (w.size() != 2) return fail("start-in takes a folder");
            script->startIn = w[1];
            continue;
        }
        if (w[0] == "at")
        {
            if (w.size() != 2 || !Number(w[1], &value) || value < 0 || value != std::floor(value))
                return fail("at takes a frame number");
            // A second "at" with the same frame adds to the block already there. The pointer stays
            // good while further frames are added, because a std::map does not move its elements.
            block = &script->at[int64_t(value)];
            continue;
        }
        if (w[0] == "after")
        {
            block = &script->after;
            continue;
        }
        if (block == nullptr) return fail("a check comes before any \"at\" or \"after\"");
        Check check;
        check.line = number;
        size_t i = 0;
        // "pending" stands before the kind of the check, so from here on words are read relative
        // to i, which is 0 or 1 at this point. Verify notes a pending check instead of failing it.
        if (w[0] == "pending")
        {
            check.pending = true;
            i = 1;
        }
        if (i >= w.size()) return fail("pending what?");
        check.kind = w[i++];
        // The block's address tells which side the check is on. The branches below use it to
        // refuse kinds that have no meaning there, which Evaluate counts on.
        const bool atFrame = block != &script->after;
        auto subject = [&]() -> bool
        {
            if (i >= w.size()) return false;
            check.subject = w[i++];
            return true;
        };
        if (check.kind == "room" || check.kind == "no-object" || check.kind == "no-text" || check.kind == "hash")
        {
            if (!atFrame) return fail(check.kind + " is checked at a frame");
            if (!subject() || i != w.size()) return fail(check.kind + " takes one word");
        }
        else if (check.kind == "object")
        {
            if (!atFrame) return fail("object is checked at a frame");
            if (!subject()) return fail("object takes a name");
            if (i < w.size())
            {
                if (!Number(w[i++], &value) || value < 0) return fail("an object count is a number");
                check.number = int64_t(value);
            }
        }
        else if (check.kind == "text")
        {
            if (!atFrame) return fail("text is checked at a frame");
            if (!subject()) return fail("text takes a quoted text");
            if (i < w.size())
            {
                double x = 0, y = 0;
                // The test of i + 2 comes before the two reads, so a line that ends after "near"
                // or after x gets the message and no word past the end is touched. In text "Hi"
                // near 10 20 within 4, i goes from 2 to 5 and then to 7, the number of words.
                if (w[i] != "near" || i + 2 >= w.size() || !Number(w[i + 1], &x) || !Number(w[i + 2], &y))
                    return fail("text ... near <x> <y> [within <pixels>]");
                check.hasPlace = true;
                check.x = x;
                check.y = y;
                i += 3;
                if (i < w.size())
                {
                    if (w[i] != "within" || i + 1 >= w.size() || !Number(w[i + 1], &value) || value < 0)
                        return fail("text ... within <pixels>");
                    check.within = value;
                    i += 2;
                }
            }
        }
        else if (check.kind == "picture")
        {
            if (!atFrame) return fail("picture is checked at a frame");
            const char* form = "picture <left> <top> <right> <bottom> black-at-most|black-at-least <percent>";
            // This form has a fixed length, so the count is tested once and the six words after
            // the kind can then be read without further checks.
            if (i + 6 != w.size()) return fail(form);
            for (int32_t k = 0; k < 4; ++k)
            {
                if (!Number(w[i + k], &value) || value < 0 || value != std::floor(value)) return fail(form);
                check.box[k] = int32_t(value);
            }
            check.subject = w[i + 4];
            std::string percent = w[i + 5];
            // The percent sign is optional: 40 and 40% give the same limit.
            if (!percent.empty() && percent.back() == '%') percent.pop_back();
            if ((check.subject != "black-at-most" && check.subject != "black-at-least") ||
                !Number(percent, &check.percent) || check.percent < 0 || check.percent > 100)
                return fail(form);
            i += 6;
        }
        else if (check.kind == "file" || check.kind == "no-file")
        {
            if (!subject()) return fail(check.kind + " takes a path");
            if (check.kind == "file" && i < w.size())
            {
                if (w[i] != "min-size" || i + 1 >= w.size() || !Number(w[i + 1], &value) || value < 0)
                    return fail("file <path> [min-size <bytes>]");
                check.number = int64_t(value);
                i += 2;
            }
        }
        else if (check.kind == "exit")
        {
            if (atFrame) return fail("exit is checked after the run");
            if (i >= w.size() || !Number(w[i++], &value)) return fail("exit takes a code");
            check.number = int64_t(value);
        }
        else if (check.kind == "console")
        {
            if (atFrame) return fail("the console is checked after the run");
            // The two console forms are stored under kinds of their own, console-repeats and
            // console-lacks, which are the names Evaluate compares with.
            if (i + 1 < w.size() && w[i] == "repeats-at-most" && Number(w[i + 1], &value) && value >= 1)
            {
                check.kind = "console-repeats";
                check.number = int64_t(value);
                i += 2;
            }
            else if (i + 1 < w.size() && w[i] == "lacks")
            {
                check.kind = "console-lacks";
                check.subject = w[i + 1];
                i += 2;
            }
            else
                return fail("console repeats-at-most <n> | console lacks \"<text>\"");
        }
        else if (check.kind == "steam-log")
        {
            if (atFrame) return fail("the client's log is checked after the run");
            if (i + 1 >= w.size() || w[i] != "has") return fail("steam-log has \"<text>\"");
            check.subject = w[i + 1];
            i += 2;
        }
        else
            return fail("unknown check \"" + check.kind + "\"");
        // Each branch moves i past the words it used, so anything left over is refused here for
        // every kind of check, for example a third word after "exit 0".
        if (i != w.size()) return fail("more words than the check takes");
        block->push_back(check);
    }
    return true;
}

// Reads the game's inspection output, one record a line. A "frame" line chooses the frame that the
// lines below it describe, so the order of lines matters, and lines before the first "frame" are
// skipped. Lines of an unknown kind are passed over as well.
void ReadInspection(const std::string& text, std::map<int64_t, Frame>* frames)
{
    std::istringstream in(text);
    Frame* current = nullptr;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "frame")
        {
            long long n = 0;
            std::string hashWord, hash;
            words >> n >> hashWord >> hash;
            // The frame is created by its header alone. It counts as reached in Verify once its
            // "room" line has been read, since that is where inspected is set.
            current = &(*frames)[n];
            current->hash = hash;
        }
        else if (current == nullptr)
            continue;
        else if (kind == "picture")
        {
            words >> current->pictureWidth >> current->pictureHeight;
            std::getline(words, current->picture);
            // getline takes the rest of the line, including the space that separates it from the
            // height. Reading it this way keeps spaces inside the path.
            if (!current->picture.empty() && current->picture[0] == ' ') current->picture.erase(0, 1);
        }
        else if (kind == "room")
        {
            int index = 0;
            words >> index;
            std::getline(words, current->room);
            current->room.erase(0, current->room.find_first_not_of(' '));
            current->inspected = true;
        }
        else if (kind == "object")
        {
            std::string name;
            int32_t count = 0;
            words >> name >> count;
            current->objects[name] = count;
        }
        else if (kind == "text")
        {
            Text t;
            words >> t.layer >> t.x >> t.y >> t.alpha;
            std::string rest;
            std::getline(words, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            // Undoes the escapes: a backslash followed by n becomes a line break, and another
            // escaped character stands for itself. The loop steps past the character it has just
            // kept, so two backslashes and an n come out as one backslash and an n, not as a line
            // break.
            for (size_t i = 0; i < rest.size(); ++i)
                if (rest[i] == '\\' && i + 1 < rest.size())
                {
                    rest.erase(i, 1);
                    if (rest[i] == 'n') rest[i] = '\n';
                }
            t.text = rest;
            current->texts.push_back(t);
        }
        else if (kind == "file")
        {
            std::string path;
            uint64_t size = 0;
            words >> path >> size;
            current->files[path] = size;
        }
    }
}

// A file that can't be opened gives an empty string, the same as an empty file. RunGame leans on
// this when a run ends before it has written its outputs.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Setting SettingOf(const Script& script)
{
    Setting setting;
    setting.timeout = script.timeout;
    setting.steam = script.steam;
    setting.startIn = script.startIn;
    return setting;
}

// Runs the game as a child process and gathers what it left in the folder: inspection, console,
// client log and saved files. It returns when the child has ended or was killed at the timeout, so
// the files are read after the writer is gone.
Run RunGame(const std::string& folder, const std::vector<std::string>& arguments, const std::set<int64_t>& inspect,
            const Setting& setting)
{
    const double timeout = setting.timeout;
    Run run;
    run.folder = folder;
    const std::string exe = Fixture::BuildFolder() + "/skarnhold";
    const std::string data = folder + "/data";
    std::filesystem::create_directories(data);
    const std::string steam = folder + "/steam";
    if (setting.steam) std::filesystem::create_directories(steam);
    // startIn is taken relative to the build folder, not to the folder of this run. Without it the
    // game starts in the run's folder.
    const std::string start = setting.startIn.empty() ? folder : Fixture::BuildFolder() + "/" + setting.startIn;
    // The set gives the frames in rising order without repeats, for example "5,120".
    std::string frames;
    for (int64_t f : inspect)
        frames += (frames.empty() ? "" : ",") + std::to_string(f);
    std::vector<std::string> args = {exe,   "-headless",   "-output", folder + "/console.txt", "-debugoutput",
                                     folder + "/runner.txt", "-inspect", folder + "/inspect.txt"};
    if (!frames.empty()) args.insert(args.end(), {"-inspectat", frames});
    // The frame sleep waits on its timer to the end instead of spinning through its last milliseconds: the
    // runs are paced as ever, and runs side by side leave each other the processor.
    args.insert(args.end(), {"-sleepmargin", "0"});
    args.insert(args.end(), arguments.begin(), arguments.end());
    // Output still held in buffers is written out before the fork, so the child does not start
    // with a copy of it.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // The variable is removed when the scenario doesn't ask for it, so a value from the
        // surrounding shell can't reach the game.
        if (setting.steam)
            setenv("SKARNHOLD_STEAM_DIR", steam.c_str(), 1);
        else
            unsetenv("SKARNHOLD_STEAM_DIR");
        // _exit leaves at once, without running the exit handlers the child inherited from the
        // test program. The codes 126 and 127 set a failed folder change and a failed start apart.
        if (chdir(start.c_str()) != 0) _exit(126);
        // The pointers lead into the strings of args, which must stay unchanged until execv, and
        // execv needs the null at the end to find where the list stops.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    // The loop is skipped when the fork failed. That matters beyond the wait: kill with -1 would
    // signal every process this user may signal.
    for (int64_t waited = 0; child > 0 && !ended; waited += 20)
    {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (ended) break;
        // The time is the sum of the 20 ms sleeps, not a clock reading. With a timeout of 1
        // second, 1000 ms is not yet over the limit, so the kill comes at 1020, after 51 sleeps.
        if (double(waited) / 1000.0 > timeout)
        {
            kill(child, SIGKILL);
            // This wait blocks until the killed child is really gone, which keeps it from staying
            // behind as a zombie and from writing while its files are read.
            waitpid(child, &status, 0);
            run.timedOut = true;
            break;
        }
        usleep(20000);
    }
    // Only a normal end yields a code. After a crash by signal or a kill, exitCode keeps the value
    // it had when Run was created.
    if (ended && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    ReadInspection(ReadFile(folder + "/inspect.txt"), &run.frames);
    // The console a player or maintainer reads: the game's messages and the runner's own lines and errors.
    run.console = ReadFile(folder + "/console.txt") + ReadFile(folder + "/runner.txt");
    if (setting.steam) run.steamLog = ReadFile(steam + "/calls.log");
    // The game keeps its files in a folder named after it inside the save area.
    std::error_code error;
    // Paths are stored relative to the game's own folder: data/Game/saves/one.ini is listed as
    // saves/one.ini, which is how a "file" check names it. Errors go into the error code, so an
    // unreadable folder shortens the list instead of throwing.
    for (const auto& game : std::filesystem::directory_iterator(data, error))
        for (auto it = std::filesystem::recursive_directory_iterator(game.path(), error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file(error))
                run.files[std::filesystem::relative(it->path(), game.path(), error).generic_string()] =
                    it->file_size(error);
    return run;
}

Outcome Verify(const Script& script, const Run& run)
{
    Outcome outcome;
    // An empty seen means that the check holds. A pending check ends up in the notes either way,
    // with a hint to drop the word once it holds; another check is mentioned only when it fails.
    auto judge = [&](const Check& check, const std::string& seen, const std::string& when)
    {
        const std::string what = script.name + ".scenario " + Where(check) + ", " + when + ": " + Describe(check);
        if (check.pending)
            outcome.notes.push_back(what + (seen.empty() ? " now holds: take \"pending\" off" : " is pending (" + seen + ")"));
        else if (!seen.empty())
            outcome.failures.push_back(what + " does not hold: " + seen);
    };
    for (const auto& [frame, checks] : script.at)
    {
        auto it = run.frames.find(frame);
        const std::string when = "frame " + std::to_string(frame);
        for (const Check& check : checks)
        {
            // Nothing can be evaluated without an inspected frame, so each check of that frame
            // gets this reason, even "no-object" and "no-text", which an empty frame would
            // otherwise satisfy.
            if (it == run.frames.end() || !it->second.inspected)
                judge(check, "the run never reached the frame", when);
            else
                judge(check, Evaluate(check, &it->second, run), when);
        }
    }
    for (const Check& check : script.after)
        judge(check, Evaluate(check, nullptr, run), "after the run");
    return outcome;
}

void WriteInput(const Script& script, const std::string& path)
{
    std::ofstream out(path);
    for (const std::string& line : script.input)
        out << line << "\n";
}

// Writes just the input lines whose second word is "quit", for example "300 quit". Without such a
// line it returns false and leaves the path untouched, so the caller must not expect a file there.
bool WriteQuits(const Script& script, const std::string& path)
{
    std::vector<std::string> quits;
    for (const std::string& line : script.input)
    {
        std::istringstream words(line);
        std::string frame, action;
        words >> frame >> action;
        if (action == "quit") quits.push_back(line);
    }
    if (quits.empty()) return false;
    std::ofstream out(path);
    for (const std::string& line : quits)
        out << line << "\n";
    return true;
}

// Returns the scenario text with the hashes from this run put in. The text must be the one Parse
// read, because hashes are matched to lines by number, counted from 1 in both places. Checks whose
// frame is missing from the run keep their old hash.
std::string WithHashes(const std::string& text, const Script& script, const Run& run)
{
    std::map<int32_t, std::string> byLine;
    for (const auto& [frame, checks] : script.at)
        for (const Check& check : checks)
            if (check.kind == "hash")
            {
                auto it = run.frames.find(frame);
                if (it != run.frames.end()) byLine[check.line] = it->second.hash;
            }
    std::istringstream in(text);
    std::string out;
    int32_t number = 0;
    for (std::string line; std::getline(in, line);)
    {
        ++number;
        auto it = byLine.find(number);
        if (it != byLine.end())
        {
            const size_t at = line.find("hash ");
            const size_t end = line.find_first_of(" \t#", at + 5);
            // Just the word after "hash " is replaced: in "hash abc # title" the new value takes
            // the place of abc and " # title" stays. A "pending" in front is kept as well.
            if (at != std::string::npos)
                line = line.substr(0, at + 5) + it->second + (end == std::string::npos ? "" : line.substr(end));
        }
        out += line + "\n";
    }
    return out;
}

bool Gzip(const std::string& from, const std::string& to)
{
    const std::string bytes = ReadFile(from);
    gzFile out = gzopen(to.c_str(), "wb9");
    if (out == nullptr) return false;
    const bool ok = bytes.empty() || gzwrite(out, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
    // gzclose stands first so that it runs even after a short write; the other way round, the
    // handle would stay open. Its result counts because the last compressed data is written there.
    return gzclose(out) == Z_OK && ok;
}

} // namespace Scenario
