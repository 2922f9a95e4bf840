// SPDX-License-Identifier: LGPL-2.1-or-later
// rmhost as its users run it: the built rmhost.exe started with a command line, its exit status
// asserted exactly, its standard output and error read back, and what it left on disk checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32_handles.h"
#include "tests/support/codec_test_env.h"
#include "tests/tools/rm_test_files.h"
#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_file.h"
#include "tools/rmwrite/kind_file.h"
#include "tools/rmwrite/sample_file.h"

namespace {

namespace fs = std::filesystem;

using rmtest::PathOf;
using rmtest::ReadFile;
using rmtest::WriteFile;

// Copies bytes one for one, with no line-end translation, so carriage returns and zero bytes in a
// captured output survive. The byte-for-byte and exact-size checks on `out` depend on that.
std::string ReadText(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// What a finished run left to assert on. `out` holds the raw bytes, because it may carry a whole
// picture or sound file; `err` is text from which Finish() has taken the carriage returns.
struct ToolRun {
    DWORD status = 0;
    std::string out, err;
};

// Opens a file for a child to write into. The TRUE in the security attributes makes the handle
// inheritable; without it the child could not use it as a standard handle. CREATE_ALWAYS empties
// what an earlier run in the same folder left, so one run's text cannot pass for another's.
win32::UniqueFile Inheritable(const fs::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return win32::UniqueFile(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A started tool with its standard output and error going to files in `folder`.
class Started {
public:
    // `input` (when not empty) is its standard input; else `inputHandle` (an inheritable one)
    // when given.
    Started(const std::wstring& exe, const std::wstring& args, const fs::path& folder, const fs::path& input = {},
            DWORD creationFlags = 0, HANDLE inputHandle = nullptr)
        : outPath_(folder / L"stdout.txt"), errPath_(folder / L"stderr.txt") {
        // These handles close when the constructor returns; the child goes on with its inherited
        // copies. The two names are the same for each run in a folder, so a run's texts have to be
        // read by Finish() before the next run there starts.
        win32::UniqueFile out = Inheritable(outPath_), err = Inheritable(errPath_);
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        // With no input path the handle starts as INVALID_HANDLE_VALUE, which makes `in` test
        // false below and lets the other sources be tried.
        win32::UniqueFile in(input.empty() ? INVALID_HANDLE_VALUE
                                           : CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        // STARTF_USESTDHANDLES applies to all three handles at once, so standard input has to be
        // filled in even when a test does not care: first the file, then the caller's handle, and
        // last the test's own input.
        startup.hStdInput = in ? in.get() : inputHandle != nullptr ? inputHandle : GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out.get();
        startup.hStdError = err.get();
        // The program's path is quoted because it may hold spaces. `args` is appended as it
        // stands, so callers quote their own paths.
        std::wstring line = L"\"" + exe + L"\" " + args;
        PROCESS_INFORMATION info{};
        // CreateProcessW may write into the command line's buffer, hence `&line[0]` on a local
        // string and not a constant one. TRUE lets the inheritable handles through, and `folder`
        // as the current directory is what makes names such as in.rm in the arguments resolve in
        // the work folder.
        if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, creationFlags, nullptr, folder.c_str(), &startup, &info)) {
            process_.reset(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
    // A wait of 0 ms returns at once, which makes it a poll: a timeout means the process has not
    // ended yet. A process that did not start counts as not running.
    bool Running() const { return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
    // Still answers after the process has ended, since the handle is kept open. While it is open,
    // Windows does not give the same id to another process.
    DWORD Id() const { return process_ ? GetProcessId(process_.get()) : 0; }
    // Ends the process from outside, so its own cleanup does not run, and gives it status 99. The
    // call does not wait for the end; Finish() has to follow before files are looked at.
    void Kill() const { TerminateProcess(process_.get(), 99); }
    ToolRun Finish() const {
        ToolRun run;
        // With no process the run comes back as it was made: status 0 and empty texts. The rows
        // that expect status 0 also expect some text on standard output, so Check() fails on such
        // a run.
        if (!process_) return run;
        // Waits without a limit. Exit code and texts are read afterwards, when the child has
        // written all it will write and its handles are closed.
        WaitForSingleObject(process_.get(), INFINITE);
        GetExitCodeProcess(process_.get(), &run.status);
        run.out = ReadText(outPath_);
        run.err = ReadText(errPath_);
        // Messages go out as text: line ends as the console writes them, compared as "\n".
        run.err.erase(std::remove(run.err.begin(), run.err.end(), '\r'), run.err.end());
        return run;
    }

private:
    fs::path outPath_, errPath_;
    win32::UniqueKernelHandle process_;
};

// Widens char by char without decoding, which is right for ASCII only; arguments and folder names
// passed through here have to keep to it.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Each test gets its own fixture and so its own work folder, holding in.rm with the undamaged
// sample. `codecs_` has both codec libraries and `videoOnly_` just the one for video, which lets a
// row choose what is missing by the folder it names.
class RmhostCli : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = PathOf(folder_.Path());
        codecs_.Place(u"drvc.dll", u"sample_rv40.dll");
        codecs_.Place(u"COOK.dll", u"sample_cook.dll");
        videoOnly_.Place(u"drvc.dll", u"sample_rv40.dll");
        // The bytes are kept as well as written: tests damage copies of `clean_`, or compare in.rm
        // with it to show that a run left its input alone. The frame counts, times and sizes
        // expected below are those of the default options.
        clean_ = rmwrite::MakeSampleFile(options_, nullptr);
        WriteFile(work_ / L"in.rm", clean_);
    }

    // Runs rmhost in the work folder; {codecs} and {videoonly} in the arguments name the codec
    // folders (both libraries; the video library alone).
    ToolRun Run(std::string args, const char16_t* tool = u"rmhost.exe", const fs::path& input = {}) const {
        return Start(std::move(args), tool, input).Finish();
    }
    // Returns while the tool may still be running, for tests that kill it or need its id; Run() is
    // the same followed by Finish().
    Started Start(std::string args, const char16_t* tool = u"rmhost.exe", const fs::path& input = {}) const {
        const std::pair<const char*, std::u16string> folders[] = {{"{codecs}", codecs_.Path()},
                                                                  {"{videoonly}", videoOnly_.Path()}};
        for (const auto& [name, folder] : folders) {
            for (size_t at = args.find(name); at != std::string::npos; at = args.find(name)) {
                // The folder is put in quotes without its last character, the closing separator: a
                // backslash right before the closing quote would escape it and run the rest of the
                // line into the argument. The search starts over after each replacement and ends
                // because the inserted path does not hold the placeholder.
                args.replace(at, std::strlen(name), "\"" + std::string(folder.begin(), folder.end() - 1) + "\"");
            }
        }
        // The tool is started from the folder of the test program but runs in `work_`, so its
        // relative paths and the two captured texts land in the work folder.
        return Started(PathOf(testenv::ExeFolder() + tool).wstring(), Wide(args), work_, input);
    }

    testenv::PrivateClassesRoot root_;
    testenv::TempFolder folder_, codecs_, videoOnly_;
    fs::path work_;
    rmwrite::SampleFileOptions options_;
    std::vector<uint8_t> clean_;
};

// One run and what it must give. The two texts are not treated alike: "" in `out` demands an empty
// standard output, while "" in `err` asserts nothing, as an empty text is found in any string. The
// pointers are not owned, so strings they point into must outlive the case.
struct CliCase {
    const char* name;
    std::string args;
    DWORD status;
    const char* out;  // must appear on standard output ("" for none expected)
    const char* err;  // must appear on standard error
};

// Looks for parts of the texts, not whole ones, and uses EXPECT so that one failing row does not
// stop those after it. The trace puts the row's name on each failure.
void Check(const CliCase& c, const ToolRun& run) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run.status, c.status) << "stdout:\n" << run.out << "stderr:\n" << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // Finding "" succeeds on any output, so the case of no expected output needs this check of its
    // own.
    if (std::string(c.out).empty()) {
        EXPECT_EQ(run.out, "");
    }
}

// The rows run one after another in one folder, and nearly all are refusals. What the folder holds
// afterwards is therefore checked once, after the loop, for all of them.
TEST_F(RmhostCli, CommandLine) {
    const CliCase cases[] = {
        {"help", "--help", 0, "rmhost decode FILE.rm", ""},
        {"short help", "-h", 0, "rmhost probe", ""},
        {"help as a command", "help", 0, "rmhost list", ""},
        {"help of a command", "help decode", 0, "An output named - goes to standard output", ""},
        {"decode --help", "decode --help", 0, "rmhost decode FILE.rm", ""},
        {"probe -h", "probe -h", 0, "rmhost probe [--codecs DIR]", ""},
        {"list --help", "list --help", 0, "rmhost list [PLUGIN.dll]", ""},
        {"version", "--version", 0, "rmhost 1.", ""},
        {"no command", "", 1, "", "usage:"},
        {"unknown command", "frobnicate", 1, "", "rmhost: unknown command frobnicate; see `rmhost --help`\n"},
        {"unknown option", "decode in.rm --vidoe x.y4m", 1, "",
         "rmhost: unknown option --vidoe; see `rmhost decode --help`\n"},
        {"missing value", "decode in.rm --video", 1, "", "rmhost: --video needs a value; see `rmhost decode --help`\n"},
        {"option in place of a value", "decode in.rm --audio --quiet", 1, "", "--audio needs a value"},
        {"second input", "decode in.rm other.rm", 1, "", "unexpected argument other.rm"},
        {"no input", "decode --quiet", 1, "", "decode needs a file to read"},
        {"negative frame", "decode in.rm --png p.png --frame -1", 1, "",
         "--frame takes a whole number from 0 to 4294967294, not -1"},
        {"frame not a number", "decode in.rm --png p.png --frame 2x", 1, "", "not 2x"},
        {"frame without png", "decode in.rm --frame 3", 1, "", "--frame needs --png"},
        {"two outputs on stdout", "decode in.rm --video - --audio -", 1, "", "only one output can go to standard output"},
        {"two outputs, one file", "decode in.rm --video o.bin --audio .\\o.bin", 1, "", "two outputs name the same file"},
        {"two outputs, one name in two cases", "decode in.rm --video o.bin --png O.BIN", 1, "",
         "two outputs name the same file: --video o.bin and --png O.BIN; nothing was written"},
        {"two outputs, two hard links of one file", "decode in.rm --video link1.bin --audio link2.bin", 1, "",
         "two outputs name the same file: --video link1.bin and --audio link2.bin"},
        {"an output, a hard link of the input", "decode in.rm --video inlink.rm", 1, "", "is the input file in.rm"},
        {"help: every option", "--help", 0, "  --codecs DIR     look for the codec libraries in DIR first", ""},
        {"help: --plugin", "decode --help", 0, "  --plugin DLL     the plug-in to load (default: rmvbdec.dll beside rmhost.exe)", ""},
        {"help: --quiet", "--help", 0, "  --quiet          no progress line on long files", ""},
        {"help: --frame", "decode -h", 0, "picture N with --frame N (counted from 0; default 0)", ""},
        {"help: standard input", "--help", 0, "Decodes FILE.rm (- reads it from standard input)", ""},
        {"probe: not a fourcc", "probe RV400", 1, "", "RV400 is not a fourcc"},
        {"probe: unknown option", "probe --codec x", 1, "", "unknown option --codec; see `rmhost probe --help`"},
        {"list: two plug-ins", "list a.dll b.dll", 1, "", "unexpected argument b.dll"},
    };
    // Two names for one file that no comparison of paths could match; telling that they are the
    // same takes a look at the file itself. The three bytes are there to show afterwards whether a
    // run wrote to it.
    WriteFile(work_ / L"link1.bin", {1, 2, 3});
    ASSERT_TRUE(CreateHardLinkW((work_ / L"link2.bin").c_str(), (work_ / L"link1.bin").c_str(), nullptr));
    // A second name for the input, so that a row can name it as an output under a spelling that
    // has nothing in common with in.rm. Without the links the rows would not test this, hence the
    // ASSERT.
    ASSERT_TRUE(CreateHardLinkW((work_ / L"inlink.rm").c_str(), (work_ / L"in.rm").c_str(), nullptr));
    for (const CliCase& c : cases) Check(c, Run(c.args));
    // A refused command line writes nothing.
    EXPECT_FALSE(fs::exists(work_ / L"p.png"));
    EXPECT_FALSE(fs::exists(work_ / L"o.bin"));
    EXPECT_EQ(ReadFile(work_ / L"link1.bin"), (std::vector<uint8_t>{1, 2, 3}));
    // in.rm and inlink.rm are one file, so this one comparison covers a write through either name.
    EXPECT_EQ(ReadFile(work_ / L"in.rm"), clean_);
}

// The expected texts are built from rmwrite::StreamKinds(), so a kind added there is demanded of
// the help and the messages without an edit here.
TEST_F(RmhostCli, RmwriteCommandLine) {
    std::string kinds;
    for (const std::string& kind : rmwrite::StreamKinds()) kinds += (kinds.empty() ? "" : ", ") + kind;
    const std::string unknownKind = "rmwrite: --kind takes one of " + kinds + ", not foo; see `rmwrite --help`\n";
    const std::string noKind = "rmwrite: --kind needs a value (" + kinds + ")";
    std::string usageKinds = "rmwrite OUT.rm --kind " + kinds + "\r\n";  // standard output in text mode
    // The usage line separates the kinds with bars where the messages use commas: kinds a and b
    // are joined above as "a, b" and become "a|b" here. Each replacement removes one ", ", so the
    // loop ends.
    for (size_t at = usageKinds.find(", "); at != std::string::npos; at = usageKinds.find(", ")) usageKinds.replace(at, 2, "|");
    // Some rows point into the strings built above by c_str(); those must stay unchanged and alive
    // until the loop is done.
    const CliCase cases[] = {
        {"help", "--help", 0, "usage: rmwrite OUT.rm", ""},
        {"short help", "x.rm -h", 0, "usage: rmwrite OUT.rm", ""},
        {"version", "--version", 0, "rmwrite 1.", ""},
        {"no file", "", 1, "", "rmwrite: the file to write (OUT.rm) is missing; see `rmwrite --help`\n"},
        {"help lists every kind", "--help", 0, usageKinds.c_str(), ""},
        {"unknown kind", "x.rm --kind foo", 1, "", unknownKind.c_str()},
        {"kind without a value", "x.rm --kind", 1, "", noKind.c_str()},
        {"a folder in the file's place", "afolder", 1, "", "rmwrite: cannot write afolder: "},
        {"unknown option", "x.rm --loose 3", 1, "", "rmwrite: unknown option --loose; see `rmwrite --help`\n"},
        {"missing value", "x.rm --frames", 1, "", "rmwrite: --frames needs a value; see `rmwrite --help`\n"},
        {"number out of range", "x.rm --lose 1", 1, "", "--lose takes a whole number from 2 to 100000, not 1"},
        {"negative number", "x.rm --frames -5", 1, "", "--frames takes a whole number from 1 to 100000, not -5"},
        {"second file", "x.rm y.rm", 1, "", "unexpected argument y.rm"},
        {"folder missing", "nofolder\\x.rm", 1, "", "rmwrite: cannot write nofolder\\x.rm: "},
    };
    // A folder under the name to be written makes opening the output fail inside the system, not
    // in the parsing of the arguments, which is how the "cannot write" message is reached.
    fs::create_directory(work_ / L"afolder");
    for (const CliCase& c : cases) {
        const ToolRun run = Run(c.args, u"rmwrite.exe");
        Check(c, run);
        if (c.status != 0) {
            // Guards against the prefix being put on twice, which the search for a part of the
            // message in Check() would let through.
            EXPECT_EQ(run.err.find("rmwrite: rmwrite"), std::string::npos) << "the program's name once: " << run.err;
        }
        if (std::string(c.err).find("cannot write") != std::string::npos) {
            EXPECT_NE(run.err.find("(error "), std::string::npos) << "the system's text: " << run.err;
        }
    }
    EXPECT_TRUE(fs::is_directory(work_ / L"afolder"));
    EXPECT_FALSE(fs::exists(work_ / L"x.rm")) << "a refused command line writes nothing";
    // An option in the place of OUT.rm must not be taken for a file name.
    EXPECT_FALSE(fs::exists(work_ / L"--help"));

    // With the file on standard output, the summary line has to go to standard error, where it
    // names the output "-".
    const CliCase toStdout{"file on stdout", "- --frames 3", 0, ".RMF", "rmwrite: -: "};
    const ToolRun run = Run(toStdout.args, u"rmwrite.exe");
    Check(toStdout, run);
    rmwrite::SampleFileOptions three = options_;
    // Must match the `--frames 3` given to the tool; the other options stay at the defaults that
    // the tool is expected to use too.
    three.frameCount = 3;
    const std::vector<uint8_t> want = rmwrite::MakeSampleFile(three, nullptr);
    // Compares raw bytes, so a line feed in the file turned into CR LF by a text-mode stream would
    // show here, as would a stray message.
    EXPECT_EQ(run.out, std::string(want.begin(), want.end())) << "the file byte for byte, and nothing else";
}

// Statuses and messages of decodes, each on a copy of the sample file damaged as its row says.
struct DecodeCase {
    const char* name;
    // Gets a fresh copy of the sample and may change its bytes or its length.
    std::function<void(std::vector<uint8_t>&)> damage;
    // Its `name` is "" in the rows; the test puts the name from above in its place before
    // checking.
    CliCase expect;
};

// Gives the offset of the first match at or after `from`, or bytes.size() when there is none.
// Callers that index with the result rely on the text being present; the loop over all frames uses
// the size as its end. `from` must not exceed the size.
size_t Find(const std::vector<uint8_t>& bytes, const char* text, size_t from = 0) {
    return size_t(std::search(bytes.begin() + ptrdiff_t(from), bytes.end(), text, text + std::strlen(text)) - bytes.begin());
}

// The first video packet whose first piece is a fragment declares a frame of 0 bytes: damage met
// only inside a video packet's pieces, the container itself intact.
// Every packet `change` is true for, given its bytes.
void ForEachPacket(std::vector<uint8_t>& bytes, const std::function<void(uint8_t* header, const rm::Packet&)>& change) {
    // The packets are found by the project's own reader, and `packet.offset` counts from the start
    // of the file, so it indexes `bytes` directly. `header` points at the packet's 12-byte header
    // with the payload behind it. `change` may overwrite bytes there but must not alter the length
    // of the vector.
    const rm::RmFile file = rm::RmFile::Open(std::make_unique<rm::MemorySource>(bytes));
    rm::PacketReader reader(file);
    rm::Packet packet;
    while (reader.Next(packet)) change(&bytes[size_t(packet.offset)], packet);
}

// A big-endian u32 (a packet time, a header field).
void PutTime(uint8_t* at, uint32_t value) {
    // Most significant byte first: 55000, which is 0xD6D8, is stored as 00 00 D6 D8. Four bytes
    // are written whatever the value, so there must be room for them at `at`.
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (24 - 8 * i));
}

void ContradictAPiece(std::vector<uint8_t>& bytes) {
    const rm::RmFile file = rm::RmFile::Open(std::make_unique<rm::MemorySource>(bytes));
    rm::PacketReader reader(file);
    rm::Packet packet;
    while (reader.Next(packet)) {
        // Stream 0 is the video. The top two bits of a payload's first byte give the kind of its
        // first piece, and 0 is a fragment; other packets are passed over.
        if (packet.streamNumber != 0 || (packet.payload[0] >> 6) != 0) continue;
        uint8_t* total = &bytes[size_t(packet.offset) + 12 + 2];  // behind the piece's head and number
        // The frame's length comes in two sizes: with bit 0x40 set in its first byte it takes two
        // bytes, otherwise four.
        const bool shortForm = (total[0] & 0x40) != 0;
        std::fill_n(total, shortForm ? 2 : 4, uint8_t(0));
        // Puts the size mark back, so 40 00 reads as a length of 0 in two bytes. Left at 00 it
        // would be read as the four-byte form, and the fields behind it would be taken from the
        // wrong place.
        if (shortForm) total[0] = 0x40;
        // Stops after one fragment, so that exactly one of the 30 frames is lost and the row can
        // expect 29 assembled and 1 dropped.
        return;
    }
    // Reached only if the sample has no such packet; the failure then names the cause instead of
    // leaving a puzzling mismatch in the row.
    ADD_FAILURE() << "no fragmented frame";
}

// For the undamaged run and for rows whose trouble lies in the arguments or the codec folder.
void NoDamage(std::vector<uint8_t>&) {}

// Each decode on a copy of the sample file damaged as its row says.
const DecodeCase kDecodeCases[] = {
    {"clean", NoDamage, {"", "decode in.rm --codecs {codecs} --quiet", 0, "30 frames (30 assembled, 0 dropped)", ""}},
    {"not RealMedia", [](std::vector<uint8_t>& b) { b.assign(64, 'x'); },
     {"", "decode in.rm --codecs {codecs} --quiet", 1, "",
      "rmhost: in.rm: not a RealMedia file (it does not start with a .RMF chunk)\n"}},
    {"junk appended",
     [](std::vector<uint8_t>& b) { b.insert(b.end(), 300, 0x5A); },
     {"", "decode in.rm --codecs {codecs} --quiet", 2, "damage: 1 region(s), 300 bytes",
      "300 bytes after the last chunk are not a RealMedia chunk"}},
    {"cut inside a packet",
     [](std::vector<uint8_t>& b) { b.resize(b.size() * 2 / 3); },
     {"", "decode in.rm --codecs {codecs} --quiet", 2, "damage: 1 region(s)", "but the file ends first"}},
    {"pieces contradicting", ContradictAPiece,
     {"", "decode in.rm --codecs {codecs} --quiet", 2, "30 frames (29 assembled, 1 dropped), 29 pictures out",
      "a fragment declares a frame of 0 bytes; the rest of it is dropped"}},
    {"one frame the codec refuses: taken by the plug-in, no picture, damage",
     [](std::vector<uint8_t>& b) { b[Find(b, "SVID", Find(b, "SVID") + 1)] = 'X'; },
     {"", "decode in.rm --codecs {codecs} --quiet", 2,
      "29 pictures out at 320x240, 10.000 fps, 1 frames the codec refused, 1 pictures repeated",
      "1 of 30 frames gave no picture: the codec refused them"}},
    {"a file that starts at 1 s: nothing to fill before it",
     [](std::vector<uint8_t>& b) {
         // Moves both streams by the same second, so sound and picture stay in step and only the
         // start of the file changes.
         ForEachPacket(b, [](uint8_t* header, const rm::Packet& p) {
             PutTime(header + 6, p.timeMs + 1000);
             // A whole frame sharing its packet carries its own time too (two bytes here).
             if (p.streamNumber == 0 && header[12] == 0xC0) {
                 // Skips the piece's first byte at 12 and then the frame length, two bytes or four
                 // by its 0x40 bit, to reach the frame's own time.
                 uint8_t* own = header + 13 + ((header[13] & 0x40) != 0 ? 2 : 4);
                 const uint32_t time = (uint32_t(own[0] & 0x3F) << 8 | own[1]) + 1000;
                 // Writes the time back in its two-byte form: the mark 0x40 and 14 bits of value.
                 // 2900 ms becomes 3900, 0x0F3C, stored as 4F 3C. The sum must stay below 16384 or
                 // it would run into the mark; the sample's three seconds are well within that.
                 own[0] = uint8_t(0x40 | (time >> 8));
                 own[1] = uint8_t(time);
             }
         });
     },
     {"", "decode in.rm --codecs {codecs} --quiet", 0, "30 pictures out at 320x240, 10.000 fps, 1.000 s to 4.000 s",
      ""}},
    {"written to a pipe: no packet count, the DATA chunk's size its header's, no index",
     [](std::vector<uint8_t>& b) {
         const size_t data = Find(b, "DATA");
         // Cuts the file where the index begins. The DATA chunk lies before it, so the offset
         // taken above still holds for the two fields written next.
         b.resize(Find(b, "INDX"));
         PutTime(&b[data + 4], 18);
         PutTime(&b[data + 10], 0);
     },
     {"", "decode in.rm --codecs {codecs} --quiet", 0, "30 frames (30 assembled, 0 dropped)",
      "declares no packets and 18 bytes, but packets follow it (a file written to a pipe or live): read to the file's end\n"}},
    {"frame rate field 4096: damage, the pictures follow the packet times",
     [](std::vector<uint8_t>& b) { PutTime(&b[Find(b, "VIDORV40") + 18], 4096u << 16); },
     {"", "decode in.rm --video rate.y4m --codecs {codecs} --quiet", 2,
      "10.000 fps (from the packet times; the file declares 4096.000), 0.000 s to 3.000 s",
      "declares 4096.000 frames per second, more than any video has: a damaged field"}},
    {"frame rate field 65535",
     [](std::vector<uint8_t>& b) { PutTime(&b[Find(b, "VIDORV40") + 18], 0xFFFFu << 16); },
     {"", "decode in.rm --video rate.y4m --codecs {codecs} --quiet", 2, "wrote rate.y4m (30 frames)", "a damaged field"}},
    {"a frame rate of 0: the packet times give it, no damage",
     [](std::vector<uint8_t>& b) { PutTime(&b[Find(b, "VIDORV40") + 18], 0); },
     {"", "decode in.rm --video rate.y4m --codecs {codecs} --quiet", 0,
      "10.000 fps (from the packet times; the file declares 0.000)", ""}},
    {"a video packet time moved from 1 s to 55 s: damage, nothing filled",
     [](std::vector<uint8_t>& b) {
         ForEachPacket(b, [](uint8_t* header, const rm::Packet& p) {
             // Changes each video packet that carries 1000 ms, so the packets of that one frame
             // still agree with each other. The next picture is due at 1100 ms, which is the 1.100
             // s named in the expected message.
             if (p.streamNumber == 0 && p.timeMs == 1000) PutTime(header + 6, 55000);
         });
     },
     {"", "decode in.rm --video rate.y4m --codecs {codecs} --quiet", 2, "wrote rate.y4m (30 frames)",
      "rmhost: the picture at 55.000 s is not confirmed by the packets after it (they go on from 1.100 s): a damaged "
      "time, no pictures repeated\n"}},
    {"an audio packet time moved from 1 s to 55 s: damage, no silence",
     [](std::vector<uint8_t>& b) {
         bool moved = false;
         ForEachPacket(b, [&moved](uint8_t* header, const rm::Packet& p) {
             // Takes the first audio keyframe packet from 1 s on and no other; `moved` is captured
             // by reference to last from one packet to the next. The comma keeps both actions
             // under the `if`.
             if (p.streamNumber == 1 && p.keyframe && p.timeMs >= 1000 && !moved) moved = true, PutTime(header + 6, 55000);
         });
     },
     {"", "decode in.rm --audio a.wav --codecs {codecs} --quiet", 2, "audio: 258 blocks, 132096 PCM bytes out, 6 blocks at damaged times, 0.000 s to 2.995 s",
      "rmhost: the audio block at 55.000 s is not confirmed by the packets after it"}},
    {"every audio frame refused (video decodes)",
     [](std::vector<uint8_t>& b) {
         ForEachPacket(b, [](uint8_t* header, const rm::Packet& p) {
             if (p.streamNumber != 1) return;
             // Looks for a pair of bytes, so it stops one short of the payload's end. The search
             // is kept to the audio packets because two letters could turn up by chance in the
             // video data or the headers, which this row needs intact.
             for (size_t i = 0; i + 1 < p.payloadSize; ++i) {
                 if (header[12 + i] == 'S' && header[13 + i] == 'A') header[12 + i] = 'X';
             }
         });
     },
     {"", "decode in.rm --codecs {codecs} --quiet", 1, "",
      "stream 1 (COOK): all 258 packets went to the decoder and no PCM came out (DecodeSample answered"}},
    {"every frame refused (audio decodes)",
     [](std::vector<uint8_t>& b) {
         // Breaks the mark of each frame in turn. Find() gives the vector's size when no more are
         // left, which ends the loop.
         for (size_t at = Find(b, "SVID"); at < b.size(); at = Find(b, "SVID", at + 1)) b[at] = 'X';
     },
     {"", "decode in.rm --codecs {codecs} --quiet", 1, "",
      "stream 0 (RV40): all 30 frames went to the decoder and none gave a picture (DecodeSample answered"}},
    {"one library missing", NoDamage,
     {"", "decode in.rm --codecs {videoonly} --quiet", 2, "left out: stream 1 (COOK): codec library not found",
      "stream 1 (COOK): codec library not found (COOK.dll or COOK3260.dll); run `rmhost probe COOK`"}},
    {"the missing library's output asked for", NoDamage,
     {"", "decode in.rm --audio out.wav --codecs {videoonly} --quiet", 1, "", "stream 1 (COOK): codec library not found"}},
    {"every library missing: both named", NoDamage,
     {"", "decode in.rm --codecs . --quiet", 1, "",
      "stream 0 (RV40): codec library not found (drvc.dll or drv43260.dll); run `rmhost probe RV40` to see where it "
      "is looked for\nrmhost: in.rm: stream 1 (COOK): codec library not found"}},
    {"no input file", NoDamage, {"", "decode missing.rm --quiet", 1, "", "cannot open missing.rm: "}},
    {"input is a folder", NoDamage, {"", "decode . --quiet", 1, "", "cannot open .: it is a folder, not a file"}},
    {"codecs folder is a file", NoDamage, {"", "decode in.rm --codecs in.rm --quiet", 1, "", "--codecs: in.rm is not a folder"}},
    {"output folder missing", NoDamage,
     {"", "decode in.rm --video nofolder\\o.y4m --codecs {codecs} --quiet", 1, "", "cannot write nofolder\\o.y4m: "}},
    {"plug-in that does not load", NoDamage,
     {"", "decode in.rm --plugin in.rm --quiet", 1, "", "cannot load the plug-in in.rm: "}},
    {"frame past the end", NoDamage,
     {"", "decode in.rm --png p.png --frame 30 --codecs {codecs} --quiet", 1, "",
      "--frame 30: only 30 pictures were decoded (0 to 29); nothing was written"}},
    {"audio-only file asked for video",
     [](std::vector<uint8_t>& b) {
         // One letter is overwritten in each place and nothing is removed, so the container's
         // sizes and offsets still hold and the stream's kind is the only thing lost.
         b[Find(b, "video/x-pn-realvideo")] = 'X';  // the video stream is neither by its type
         b[Find(b, "VIDORV40")] = 'X';              // nor by its header
     },
     {"", "decode in.rm --video v.y4m --audio a.wav --codecs {codecs} --quiet", 1, "",
      "the file has no video stream for --video"}},
};

TEST_F(RmhostCli, DecodeStatusesAndMessages) {
    for (const DecodeCase& c : kDecodeCases) {
        // Damage does not add up from row to row: each starts from the clean bytes and in.rm is
        // written anew. Output files, however, stay in the folder between rows.
        std::vector<uint8_t> bytes = clean_;
        c.damage(bytes);
        WriteFile(work_ / L"in.rm", bytes);
        const CliCase expect{c.name, c.expect.args, c.expect.status, c.expect.out, c.expect.err};
        Check(expect, Run(c.expect.args));
    }
    // These three names are asked for only in rows that are refused, so none may exist at the end.
    // a.wav is not checked, as an earlier row writes it with success.
    EXPECT_FALSE(fs::exists(work_ / L"p.png")) << "a frame past the end leaves no PNG";
    EXPECT_FALSE(fs::exists(work_ / L"out.wav"));
    EXPECT_FALSE(fs::exists(work_ / L"v.y4m"));
}

TEST_F(RmhostCli, TheInputIsNeverWritten) {
    // Three spellings of the input (as given, through another folder, with forward slashes),
    // for every output kind.
    fs::create_directory(work_ / L"sub");
    const std::string absolute = (work_ / L"in.rm").string();
    std::string forward = absolute;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    // The absolute spelling is quoted, since the path of the temporary folder may hold spaces.
    const std::string spellings[] = {"in.rm", "sub\\..\\in.rm", "\"" + forward + "\""};
    for (const char* option : {"--video", "--audio", "--png"}) {
        for (const std::string& spelling : spellings) {
            const CliCase c{option, "decode in.rm " + std::string(option) + " " + spelling + " --codecs {codecs}", 1, "",
                            "is the input file in.rm; it would be overwritten, so nothing was written"};
            Check(c, Run(c.args));
            // An ASSERT, because once the input is overwritten the remaining spellings would be
            // tried on a ruined file.
            ASSERT_EQ(ReadFile(work_ / L"in.rm"), clean_) << option << " " << spelling;
        }
    }
    // The four are in.rm, sub, stdout.txt and stderr.txt.
    EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 4) << "no output left behind";
}

TEST_F(RmhostCli, AnOldOutputStaysUntilARunFinishes) {
    // Content that no decode would produce, so any write to the old file shows in the comparison.
    const std::vector<uint8_t> old(100, 0x33);
    WriteFile(work_ / L"old.y4m", old);
    // Refused after decoding (the picture asked for never came): the old file is untouched.
    const CliCase refused{"refused", "decode in.rm --video old.y4m --png p.png --frame 99 --codecs {codecs} --quiet", 1,
                          "", "--frame 99"};
    Check(refused, Run(refused.args));
    EXPECT_EQ(ReadFile(work_ / L"old.y4m"), old);
    for (const auto& entry : fs::directory_iterator(work_)) {
        EXPECT_NE(entry.path().extension(), L".part") << "a refused run removes its temporary files";
    }

    // Interrupted while writing (a long file, killed once its output has begun).
    rmwrite::SampleFileOptions longer = options_;
    // A hundred times the default length, to give the loop below time to see the temporary file
    // while the run is still writing.
    longer.frameCount = 3000;
    WriteFile(work_ / L"long.rm", rmwrite::MakeSampleFile(longer, nullptr));
    const Started run = Start("decode long.rm --video old.y4m --codecs {codecs} --quiet");
    bool begun = false;
    // Polls at 5 ms steps for at least 10 seconds in all, and gives up early if the run ends.
    for (int i = 0; i < 2000 && run.Running() && !begun; ++i) {
        for (const auto& entry : fs::directory_iterator(work_)) begun = begun || entry.path().extension() == L".part";
        Sleep(5);
    }
    run.Kill();
    // Waits until the killed process is really gone and its files are closed before the old output
    // is read.
    run.Finish();
    // Without this the comparison below would also pass for a run killed before it had written
    // anything.
    EXPECT_TRUE(begun) << "the run ended before its output began";
    EXPECT_EQ(ReadFile(work_ / L"old.y4m"), old);

    // A run that ends with damage keeps what it decoded.
    std::vector<uint8_t> cut = clean_;
    cut.resize(cut.size() / 2);
    WriteFile(work_ / L"in.rm", cut);
    const CliCase damaged{"damaged", "decode in.rm --video old.y4m --codecs {codecs} --quiet", 2, "wrote old.y4m", ""};
    Check(damaged, Run(damaged.args));
    // The old file had 100 bytes and a single picture takes far more, so a larger file means it
    // was replaced.
    EXPECT_GT(ReadFile(work_ / L"old.y4m").size(), old.size());
}

TEST_F(RmhostCli, StandardOutputCarriesOnlyTheOutput) {
    const CliCase toStdout{"y4m on stdout", "decode in.rm --video - --codecs {codecs} --quiet", 0, "YUV4MPEG2 W320 H240",
                           "wrote standard output (30 frames)"};
    const ToolRun run = Run(toStdout.args);
    Check(toStdout, run);
    // Each picture is "FRAME\n", 6 bytes, and 320 * 240 * 3 / 2 = 115200 bytes of 4:2:0 samples.
    // With the 43-byte header, 30 of them make 3456223 bytes; one message or one translated line
    // end in the stream would change that.
    EXPECT_EQ(run.out.size(), std::string("YUV4MPEG2 W320 H240 F10:1 Ip A1:1 C420jpeg\n").size() + 30 * (6 + 320 * 240 * 3 / 2));
    const CliCase wav{"wav on stdout", "decode in.rm --audio - --codecs {codecs} --quiet", 0, "RIFF", "wrote standard output"};
    const ToolRun sound = Run(wav.args);
    Check(wav, sound);
    // Must be an ASSERT: compare() throws when its start lies past the end of the string. In the
    // plain 44-byte WAV header the "data" mark stands at offset 36.
    ASSERT_GE(sound.out.size(), 44u);
    EXPECT_EQ(sound.out.compare(36, 4, "data"), 0);
}

// Ctrl-C on the console of a run that is writing its output: the run ends, its temporary output
// is gone and the old output is as it was.
TEST_F(RmhostCli, AnInterruptedRunRemovesItsTemporaryOutput) {
    const std::vector<uint8_t> old(100, 0x33);
    WriteFile(work_ / L"old.y4m", old);
    rmwrite::SampleFileOptions longer = options_;
    longer.frameCount = 3000;
    WriteFile(work_ / L"long.rm", rmwrite::MakeSampleFile(longer, nullptr));
    // Start() takes no creation flags, so this test builds the run itself and fills in the
    // placeholder by hand; 8 is the length of "{codecs}".
    std::string args = "decode long.rm --video old.y4m --codecs {codecs} --quiet";
    for (size_t at = args.find("{codecs}"); at != std::string::npos; at = args.find("{codecs}")) {
        args.replace(at, 8, "\"" + std::string(codecs_.Path().begin(), codecs_.Path().end() - 1) + "\"");
    }
    // A console of its own keeps the Ctrl-C sent below away from the console the tests were
    // started on.
    const Started run(PathOf(testenv::ExeFolder() + u"rmhost.exe").wstring(), Wide(args), work_, {}, CREATE_NEW_CONSOLE);
    // The temporary output is named after the output, the id of the process writing it and .part,
    // which is why the run's id is needed here.
    const fs::path part = work_ / (L"old.y4m." + std::to_wstring(run.Id()) + L".part");
    for (int i = 0; i < 6000 && run.Running() && !fs::exists(part); ++i) Sleep(5);  // a loaded machine starts it slowly
    ASSERT_TRUE(run.Running() && fs::exists(part)) << "the run ended before its output began";
    // The event goes to every process on the run's console: this one ignores it meanwhile.
    FreeConsole();
    // A process can be attached to one console at a time, so the test has to leave its own before
    // it can join the run's.
    ASSERT_TRUE(AttachConsole(run.Id())) << GetLastError();
    // Has to come before the event is sent, or the test would end itself too. It also has to come
    // after the run was started, as child processes inherit the setting and the run would then
    // ignore Ctrl-C.
    SetConsoleCtrlHandler(nullptr, TRUE);
    // Group 0 addresses all processes that share the console, which are at this point the run and
    // this test.
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    FreeConsole();
    const ToolRun ended = run.Finish();
    // Restored only after the run has ended, because the event is delivered asynchronously and
    // could still reach this process.
    SetConsoleCtrlHandler(nullptr, FALSE);
    // The status Windows gives a process that Ctrl-C ended, so the run cleans up and still ends as
    // an interrupted one.
    EXPECT_EQ(ended.status, 0xC000013Au) << ended.out << ended.err;
    EXPECT_FALSE(fs::exists(part));
    EXPECT_EQ(ReadFile(work_ / L"old.y4m"), old);
}

// "-" as the input reads standard input whole (into a temporary file the system removes) and
// decodes it as the file itself; messages name it "standard input".
TEST_F(RmhostCli, StandardInputIsTheInput) {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    // Counts the files in the temporary folder whose names begin with rmh; rfind() from position 0
    // matches at the start or not at all. The count is compared before and after, so files already
    // there do no harm.
    const auto spools = [&temp] {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(temp)) n += entry.path().filename().wstring().rfind(L"rmh", 0) == 0;
        return n;
    };
    const size_t before = spools();
    const CliCase whole{"whole file", "decode - --video v.y4m --codecs {codecs} --quiet", 0,
                        "30 frames (30 assembled, 0 dropped), 30 pictures out", ""};
    Check(whole, Run(whole.args, u"rmhost.exe", work_ / L"in.rm"));
    EXPECT_EQ(ReadFile(work_ / L"v.y4m").size(), std::string("YUV4MPEG2 W320 H240 F10:1 Ip A1:1 C420jpeg\n").size() +
                                                     30 * (6 + 320 * 240 * 3 / 2));
    std::vector<uint8_t> cut = clean_;
    cut.resize(cut.size() / 2);
    WriteFile(work_ / L"cut.rm", cut);
    const CliCase damaged{"cut short", "decode - --codecs {codecs} --quiet", 2, "damage: 1 region(s)",
                          "rmhost: standard input: damage at offset "};
    Check(damaged, Run(damaged.args, u"rmhost.exe", work_ / L"cut.rm"));
    // Through a pipe, as `type in.rm | rmhost decode -` gives it: the writer closes its end at
    // the file's end.
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16));
    win32::UniqueKernelHandle reading(readEnd), writing(writeEnd);
    // Both ends were made inheritable. If the child inherited the writing end as well, the pipe
    // would stay open through its own copy and it would wait forever for the end of its input.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    std::string args = "decode - --codecs {codecs} --quiet";
    args.replace(args.find("{codecs}"), 8, "\"" + std::string(codecs_.Path().begin(), codecs_.Path().end() - 1) + "\"");
    Started piped(PathOf(testenv::ExeFolder() + u"rmhost.exe").wstring(), Wide(args), work_, {}, 0, readEnd);
    reading.reset();  // the run's copy alone: a run that ends early breaks the pipe, it never fills
    // Writes at most 16384 bytes at a time and advances by what was taken. A write blocks while
    // the pipe is full, so the loop keeps pace with the reader.
    for (size_t at = 0; at < clean_.size();) {
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(writeEnd, clean_.data() + at, DWORD(std::min<size_t>(clean_.size() - at, 1 << 14)), &written,
                              nullptr));
        at += written;
    }
    // Closing the last writing end is what the run sees as the end of its input. It must come
    // before Finish(), or the two would wait for each other.
    writing.reset();
    Check({"through a pipe", args, 0, "30 frames (30 assembled, 0 dropped), 30 pictures out", ""}, piped.Finish());
    const CliCase empty{"nothing", "decode - --codecs {codecs} --quiet", 1, "", "rmhost: standard input: not a RealMedia file"};
    WriteFile(work_ / L"empty.rm", {});
    Check(empty, Run(empty.args, u"rmhost.exe", work_ / L"empty.rm"));
    // Taken after all the runs, the damaged and the refused one included.
    EXPECT_EQ(spools(), before) << "no spooled input left behind";
}

// Temporary outputs that killed runs left behind are removed when the same output is written
// again, those of runs still going (or of other outputs, or not named by a process) are not.
TEST_F(RmhostCli, LeftoverTemporaryOutputsOfEndedRunsAreRemoved) {
    // Kept in scope to the end: its open handle stops Windows from giving the id to a new process,
    // which would make the leftovers named with it look alive.
    const Started ended = Start("--version");
    ended.Finish();
    // The test's own process serves as the run still going, since it is certain to be alive during
    // the decode.
    const std::wstring dead = std::to_wstring(ended.Id()), alive = std::to_wstring(GetCurrentProcessId());
    const struct {
        std::wstring name;
        bool stays;
    } parts[] = {
        {L"out.y4m." + dead + L".part", false},  // named in other letters than the output below
        {L"out.y4m." + alive + L".part", true},   {L"abc.y4m." + dead + L".part", true},
        {L"out.y4m.12ab.part", true},             {L"out.y4m..part", true},
    };
    for (const auto& part : parts) WriteFile(work_ / part.name, {7});
    // The capitals check that the leftover is matched without regard to case, as Windows file
    // names are.
    const CliCase c{"decode", "decode in.rm --video OUT.Y4M --codecs {codecs} --quiet", 0, "wrote OUT.Y4M", ""};
    Check(c, Run(c.args));
    for (const auto& part : parts) EXPECT_EQ(fs::exists(work_ / part.name), part.stays) << fs::path(part.name).u8string();
}

TEST_F(RmhostCli, LossyFileStaysInStep) {
    // Every 5th video packet left out: the frames it carried pieces of are dropped, the pictures
    // missing at their times are repeated, and both outputs last what the summary says.
    rmwrite::SampleFileOptions lossy = options_;
    // Only video packets are left out, so the sound must come out as long as from the clean file.
    lossy.loseEveryVideoPacket = 5;
    WriteFile(work_ / L"in.rm", rmwrite::MakeSampleFile(lossy, nullptr));
    const CliCase c{"lossy", "decode in.rm --video v.y4m --audio a.wav --codecs {codecs} --quiet", 2,
                    "video: 29 frames (16 assembled, 13 dropped), 16 pictures out", "13 frames dropped"};
    const ToolRun run = Run(c.args);
    Check(c, run);
    // Check() looks for one text on each stream, so the rest of the summary is searched for here.
    // The 16 pictures decoded and 13 repeated make 29, which at 10 per second is 2.9 s.
    EXPECT_NE(run.out.find("13 pictures repeated to fill gaps, 0.000 s to 2.900 s"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0.000 s to 2.995 s"), std::string::npos) << run.out;
    const size_t header = std::string("YUV4MPEG2 W320 H240 F10:1 Ip A1:1 C420jpeg\n").size();
    EXPECT_EQ(ReadFile(work_ / L"v.y4m").size(), header + 29 * (6 + 320 * 240 * 3 / 2)) << "2.9 s at 10 per second";
    // 66048 samples of two bytes behind a 44-byte header; 66048 / 22050 is 2.995 s.
    EXPECT_EQ(ReadFile(work_ / L"a.wav").size(), 44 + 2 * 66048u) << "2.995 s at 22050 Hz, no gap in the sound";
}

}  // namespace
