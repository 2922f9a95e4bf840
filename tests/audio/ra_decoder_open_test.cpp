// SPDX-License-Identifier: LGPL-2.1-or-later
// Opening, closing and destroying audio streams against the stand-in codec libraries, driven
// through the host's entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "codecapi/codec_status.h"
#include "codeclib/codec_library_search.h"
#include "codeclib/platform_handles.h"
#include "tests/audio/audio_standin_fixture.h"
#include "tests/support/guarded_bytes.h"

using audiostandin::Call;
namespace op = audiostandin;

namespace {

// Four rows of 100 bytes in sub-packets of 50, so a super-block is 400 bytes. The failure cases
// below also cut this header short, so a change to its length or layout moves the points at which
// those cuts fall.
const std::vector<uint8_t> kCookHeader = GeometryHeader(4, 100, 50);

}  // namespace

// ---- Which file is asked for ----

struct LibraryNameCase {
    uint32_t fourcc;
    // The two names are file names inside the codec folder. The opener has to try the preferred
    // one first and fall back to the legacy one.
    const char16_t* preferred;
    const char16_t* legacy;
};

class AudioLibraryFileTest : public AudioStandinTest, public ::testing::WithParamInterface<LibraryNameCase> {};

TEST_P(AudioLibraryFileTest, OpensFromThePreferredName) {
    UseStandin(u"audio_standin_full.dll", GetParam().preferred);
    EXPECT_TRUE(Create(AudioFormat(GetParam().fourcc), kCookHeader));
}

// The folder holds the legacy file and no preferred one, so opening succeeds only if the search
// goes on after the first name is not found.
TEST_P(AudioLibraryFileTest, OpensFromTheLegacyNameAlone) {
    UseStandin(u"audio_standin_full.dll", GetParam().legacy);
    EXPECT_TRUE(Create(AudioFormat(GetParam().fourcc), kCookHeader));
}

TEST_P(AudioLibraryFileTest, PrefersThePreferredName) {
    // The legacy copy lacks an open operation: opening succeeds only from the preferred file.
    UseStandin(u"audio_standin_full.dll", GetParam().preferred);
    // Both files are now present. Had the search taken this copy, Create would fail, because a
    // library without an open operation is rejected (see the last of the variant cases), so
    // success alone proves which file was used.
    folder.Place(GetParam().legacy, u"audio_standin_noopen.dll");
    EXPECT_TRUE(Create(AudioFormat(GetParam().fourcc), kCookHeader));
}

// RACP has no file of its own: it shares both RAAC names. In the other rows the legacy name is the
// preferred one with 3260 added to its stem.
INSTANTIATE_TEST_SUITE_P(PerFourcc, AudioLibraryFileTest,
                         ::testing::Values(LibraryNameCase{fourcc::COOK, u"COOK.dll", u"COOK3260.dll"},
                                           LibraryNameCase{fourcc::A14_4, u"14_4.dll", u"14_43260.dll"},
                                           LibraryNameCase{fourcc::SIPR, u"SIPR.dll", u"SIPR3260.dll"},
                                           LibraryNameCase{fourcc::RAAC, u"RAAC.dll", u"RAAC3260.dll"},
                                           LibraryNameCase{fourcc::RACP, u"RAAC.dll", u"RAAC3260.dll"},
                                           LibraryNameCase{fourcc::RV40, u"RV40.dll", u"RV403260.dll"}));

using AudioOpenTest = AudioStandinTest;

TEST_F(AudioOpenTest, NoLibraryNoStream) {
    // The folder is registered by hand instead of through UseStandin, so the lookup reaches a real
    // folder that has no codec file in it.
    root.SetFolder(kRealNetworksCodecsKey, folder.Path());
    EXPECT_FALSE(Create(AudioFormat(fourcc::COOK), kCookHeader));
}

// ---- Entry points, folder and the set-up sequence ----

TEST_F(AudioOpenTest, BothOpenOperationsInOrderThenInitAndFlavor) {
    UseStandin();
    // The last argument is the flavor written into the header; the unusual value 0x1234 makes sure
    // the one seen in kSetFlavor below was read from there and is not a default.
    Handle handle = Create(AudioFormat(fourcc::COOK), GeometryHeader(4, 100, 50, 0x1234));
    ASSERT_TRUE(handle);
    // The access path has to come before the open operations, and the flavor can be set only on an
    // initialised decoder. The newer open operation runs first and the older one second, both
    // being present in this library.
    EXPECT_EQ(Operations(), (std::vector<uint32_t>{op::kSetDLLAccessPath, op::kOpenCodec2, op::kOpenCodec,
                                                   op::kInitDecoder, op::kSetFlavor}));
    const Call open2 = Calls(op::kOpenCodec2).at(0);
    const Call open = Calls(op::kOpenCodec).at(0);
    EXPECT_EQ(open2.args[0], open.args[0]) << "both open operations fill the same field";
    EXPECT_NE(open2.instance, open.instance);
    // The handle the last open operation stored is the stream's instance.
    EXPECT_EQ(Calls(op::kInitDecoder).at(0).instance, open.instance);
    EXPECT_EQ(Calls(op::kSetFlavor).at(0).instance, open.instance);
    EXPECT_EQ(Calls(op::kSetFlavor).at(0).args[1], 0x1234u);
    // Opening a stream sets the flavor but does not query any property of it.
    EXPECT_TRUE(Calls(op::kGetFlavorProperty).empty());
}

TEST_F(AudioOpenTest, TheFolderTextAndAccessPathEndInABackslash) {
    UseStandin();
    ASSERT_TRUE(Create(AudioFormat(fourcc::COOK), kCookHeader));
    const std::string folderText = NarrowOf(folder.Path());
    // Checked first because the expected texts below are built from this folder text. Without the
    // trailing backslash they would no longer show that the decoder passes one.
    ASSERT_EQ(folderText.back(), '\\');
    const std::vector<uint8_t> access = RecordOf(Calls(op::kSetDLLAccessPath).at(0));
    // The record is the key, the folder and one more NUL byte, which is compared too: a missing
    // terminator would make the strings differ in length.
    EXPECT_EQ(std::string(access.begin(), access.end()), "DT_Codecs=" + folderText + std::string(1, '\0'));
    const std::vector<uint8_t> open2 = RecordOf(Calls(op::kOpenCodec2).at(0));
    // The open operation gets the bare folder without the "DT_Codecs=" key, again with its
    // terminator.
    EXPECT_EQ(std::string(open2.begin(), open2.end()), folderText + std::string(1, '\0'));
}

TEST_F(AudioOpenTest, ALibraryNameLongerThanItsBufferGivesNoFolder) {
    // Two nested folders take the library's full name past the 260 characters it is read into;
    // the name cut there would give the folder of some other path.
    const testenv::ScopedFolder outer(folder.Path() + std::u16string(150, u'a') + u"\\");
    // Windows limits one path component to 255 characters, so the length is spread over two
    // levels: 2 x 151 characters with the backslashes already make 302, before the base folder is
    // counted. The inner folder is declared last and therefore destroyed first, while the outer
    // one still exists.
    const testenv::ScopedFolder inner(outer.Path() + std::u16string(150, u'b') + u"\\");
    const std::u16string path = inner.Place(u"COOK.dll", u"audio_standin_full.dll");
    ASSERT_GT(path.size(), 260u);
    root.SetFolder(kRealNetworksCodecsKey, inner.Path());
    // The test's own load configures the stand-in, as UseStandin does for a short path.
    const platform::UniqueModule own(platform::LoadLibraryFullPath(path.c_str()));
    ASSERT_TRUE(own) << "the loader refused the long path";
    using ConfigureFn = void(RM_STDCALL*)(const audiostandin::Settings*);
    // The function type has to carry the calling convention of the export. With a different one
    // the stack would be left unbalanced on 32-bit x86.
    const auto configure = reinterpret_cast<ConfigureFn>(platform::FindExport(own.get(), "StandinConfigure"));
    ASSERT_NE(configure, nullptr);
    // Settings live in the loaded module. The decoder's own load of the same path gets this same
    // module, not a second copy, so its calls reach the log the settings point to.
    configure(&settings);

    EXPECT_TRUE(Create(AudioFormat(fourcc::COOK), kCookHeader));
    const std::vector<uint8_t> access = RecordOf(Calls(op::kSetDLLAccessPath).at(0));
    // The count 11 takes the ten characters of the key and the literal's terminating NUL: the key
    // is still sent, with an empty folder after it. Opening succeeds all the same, as the line
    // above expects.
    EXPECT_EQ(std::string(access.begin(), access.end()), std::string("DT_Codecs=", 11));
    const std::vector<uint8_t> open2 = RecordOf(Calls(op::kOpenCodec2).at(0));
    EXPECT_EQ(std::string(open2.begin(), open2.end()), std::string(1, '\0'));
}

struct VariantCase {
    const char16_t* builtName;
    bool opens;
    // Compared while the handle is still alive, so the free and close calls of destruction do not
    // belong in this list.
    std::vector<uint32_t> operations;  // during CreateDecoder
};

class AudioVariantTest : public AudioStandinTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(AudioVariantTest, RequiredOperationsAndOptionalOnes) {
    UseStandin(GetParam().builtName);
    Handle handle = Create(AudioFormat(fourcc::COOK), kCookHeader);
    EXPECT_EQ(bool(handle), GetParam().opens);
    // For the variants that cannot be opened the list is empty: the entry points are checked
    // before the first of them is called, so there is no instance to give back.
    EXPECT_EQ(Operations(), GetParam().operations);
    handle.reset();
    // The test holds a load of its own from UseStandin. It has to go first, otherwise the library
    // would stay loaded whatever the decoder did and the next check would say nothing about it.
    DropOwnLoad();
    EXPECT_FALSE(StandinLoaded()) << "the use is given back";
}

// One open operation is enough, and either will do. The access path and flavor operations are
// skipped when the library lacks them, and the stream still opens.
INSTANTIATE_TEST_SUITE_P(
    Variants, AudioVariantTest,
    ::testing::Values(
        VariantCase{u"audio_standin_open1.dll", true, {op::kSetDLLAccessPath, op::kOpenCodec, op::kInitDecoder, op::kSetFlavor}},
        VariantCase{u"audio_standin_open2.dll", true, {op::kSetDLLAccessPath, op::kOpenCodec2, op::kInitDecoder, op::kSetFlavor}},
        VariantCase{u"audio_standin_nooptional.dll", true, {op::kOpenCodec2, op::kOpenCodec, op::kInitDecoder}},
        VariantCase{u"audio_standin_noflavorprop.dll", false, {}},
        VariantCase{u"audio_standin_noopen.dll", false, {}}));

// ---- The init record ----

struct RecordCase {
    const char* name;
    StreamFormat format;
    // From here on the fields are expected values; format is what the test passes in. They differ
    // where the decoder replaces a value, as with a width of 0, which is sent as 16.
    uint32_t sampleRate;
    uint16_t width;
    uint16_t channels;
    int32_t blockBits;
    int32_t pcmCapacity;
};

class AudioInitRecordTest : public AudioStandinTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(AudioInitRecordTest, CarriesTheStreamParametersAndTheBlockMatches) {
    const RecordCase& c = GetParam();
    UseStandin();
    Handle handle = Create(c.format, GeometryHeader(16, 372, 93));
    ASSERT_TRUE(handle) << c.name;
    const Call init = Calls(op::kInitDecoder).at(0);
    ASSERT_GE(init.recordBytes, 26u);
    uint16_t width = 0, channels = 0, hundred = 0;
    // The fields are copied out with memcpy because the record is a plain byte array, with no
    // 16-bit objects in it to read through a pointer.
    std::memcpy(&width, init.record + 4, 2);
    std::memcpy(&channels, init.record + 6, 2);
    std::memcpy(&hundred, init.record + 8, 2);
    EXPECT_EQ(Word(init, 0), c.sampleRate) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(channels, c.channels) << c.name;
    EXPECT_EQ(hundred, 100) << c.name;
    // Both sizes come from the header given to Create: 372 is the frame, which holds four
    // sub-packets of 93.
    EXPECT_EQ(Word(init, 10), 93u);
    EXPECT_EQ(Word(init, 14), 372u);

    const AudioBlock* block = nullptr;
    // The block is only reachable through output; a full super-block of 16 x 372 bytes gives one.
    for (int row = 0; row < 16; ++row) Feed(handle.get(), Bytes(372, uint8_t(row)));
    block = Output(handle.get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->kind, kKindAudio);
    EXPECT_EQ(block->sampleRate, c.format.sampleRate);
    EXPECT_EQ(block->channels, c.format.channels);
    // The block reports the width actually used, so a format with 0 bits gives 16 here too, while
    // rate and channels are those of the format.
    EXPECT_EQ(block->bitsPerSample, c.blockBits) << c.name;
    EXPECT_EQ(block->pcmCapacity, c.pcmCapacity) << c.name;
    // The codec is handed the block's own PCM memory as its output, so decoded samples need no
    // further copy. The first decode call is the one that belongs to this block.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block->pcm), Calls(op::kDecode).at(0).args[3]);
}

// The capacity is one second of sound, rate x channels x bits / 8. For example 44100 x 2 x 16 / 8
// = 176400, and 48000 x 8 x 24 / 8 = 1152000. In the first case the width of 16 that replaces 0 is
// used in the product.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioInitRecordTest,
    ::testing::Values(RecordCase{"width 0 becomes 16", AudioFormat(fourcc::COOK, 44100, 2, 0), 44100, 16, 2, 16, 176400},
                      RecordCase{"8000 mono", AudioFormat(fourcc::COOK, 8000, 1, 16), 8000, 16, 1, 16, 16000},
                      RecordCase{"8 bits", AudioFormat(fourcc::COOK, 22050, 2, 8), 22050, 8, 2, 8, 44100},
                      RecordCase{"24 bits, 8 channels", AudioFormat(fourcc::COOK, 48000, 8, 24), 48000, 24, 8, 24,
                                 1152000},
                      RecordCase{"the largest format", AudioFormat(fourcc::COOK, 384000, 8, 32), 384000, 32, 8, 32,
                                 12288000},
                      RecordCase{"remainder of the division by 8 dropped", AudioFormat(fourcc::COOK, 7, 1, 8), 7, 8, 1,
                                 8, 7}));

TEST_F(AudioOpenTest, WithoutConfigTheRecordHoldsZerosAndTheFlavorIs0) {
    UseStandin();
    ASSERT_TRUE(Create(AudioFormat(fourcc::COOK), nullptr));
    const Call init = Calls(op::kInitDecoder).at(0);
    // Exactly 26 bytes means that no codec data followed the fixed part. The loop starts at byte
    // 10 since the ten before it hold the format, which is known without a configuration.
    ASSERT_EQ(init.recordBytes, 26u);
    for (size_t i = 10; i < 26; ++i) EXPECT_EQ(init.record[i], 0) << "byte " << i;
    EXPECT_EQ(Calls(op::kSetFlavor).at(0).args[1], 0u);
}

struct CodecDataCase {
    const char* name;
    AudioHeaderFields fields;
    // Offset of the four-byte length field in the built header; the codec data begins four bytes
    // after it. The length below is what the codec should be told, which can be less than the
    // header states.
    size_t fieldOffset;
    uint32_t length;
};

AudioHeaderFields DataFields(uint16_t version, size_t prefix, int64_t stated, size_t dataBytes) {
    AudioHeaderFields fields;
    fields.version = version;
    // Bytes placed ahead of the signature, which the parser has to step over; every offset in the
    // header then moves by this many.
    fields.prefixBytes = prefix;
    fields.statedLength = stated;
    fields.codecData = Bytes(dataBytes, 0x40);
    return fields;
}

class AudioCodecDataTest : public AudioStandinTest, public ::testing::WithParamInterface<CodecDataCase> {};

TEST_P(AudioCodecDataTest, PassedWhereItLiesAndCutToWhatRemains) {
    const CodecDataCase& c = GetParam();
    UseStandin();
    const std::vector<uint8_t> bytes = BuildAudioHeader(c.fields);
    // The copy ends at an inaccessible page, so a parser that trusted a stated length of 500 and
    // read on would fault here instead of quietly picking up stray bytes.
    const GuardedBytes guarded(bytes.data(), bytes.size());
    const CodecConfig config = ConfigOf(guarded.data(), int32_t(bytes.size()));
    ASSERT_TRUE(Create(AudioFormat(fourcc::COOK), &config)) << c.name;
    const Call init = Calls(op::kInitDecoder).at(0);
    EXPECT_EQ(Word(init, 18), c.length) << c.name;
    // The address must point into the caller's configuration, which shows that the codec data is
    // not copied. The caller's bytes therefore have to stay valid until the init call returns. The
    // record has four bytes for the address, hence the 32-bit cast.
    EXPECT_EQ(Word(init, 22), uint32_t(reinterpret_cast<uintptr_t>(guarded.data() + c.fieldOffset + 4))) << c.name;
    const std::vector<uint8_t> passed = RecordOf(init);
    EXPECT_EQ(std::vector<uint8_t>(passed.begin() + 26, passed.end()),
              std::vector<uint8_t>(bytes.begin() + c.fieldOffset + 4, bytes.begin() + c.fieldOffset + 4 + c.length))
        << c.name;
}

// The version decides where the length field lies: 69 for version 4 with these texts, 74 for
// version 5, and 74 + 3 = 77 behind three other bytes. With a stated length of 500 only the 10
// bytes after the field remain, so 10 is passed; a stated 3 is below what remains and is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioCodecDataTest,
    ::testing::Values(CodecDataCase{"version 4, texts of 4 and 4", DataFields(4, 0, -1, 10), 69, 10},
                      CodecDataCase{"version 5", DataFields(5, 0, -1, 10), 74, 10},
                      CodecDataCase{"after 3 other bytes", DataFields(5, 3, -1, 10), 77, 10},
                      CodecDataCase{"stated length cut to what remains", DataFields(5, 0, 500, 10), 74, 10},
                      CodecDataCase{"smaller stated length used as stated", DataFields(4, 0, 3, 10), 69, 3}));

struct AacConfigCase {
    const char* name;
    uint32_t fourcc;
    std::vector<uint8_t> config;
    bool nullConfig;
    std::vector<uint8_t> passed;  // the codec data the init record carried
};

class AudioAacConfigTest : public AudioStandinTest, public ::testing::WithParamInterface<AacConfigCase> {};

TEST_P(AudioAacConfigTest, GetsThePrefixByteAndNoHeader) {
    const AacConfigCase& c = GetParam();
    UseStandin(u"audio_standin_full.dll", u"RAAC.dll");
    const CodecConfig config = ConfigOf(c.config);
    ASSERT_TRUE(Create(AudioFormat(c.fourcc), c.nullConfig ? nullptr : &config)) << c.name;
    const Call init = Calls(op::kInitDecoder).at(0);
    // Sub-packet and frame size come from a RealAudio header. An AAC stream has none, so both stay
    // 0, as does the flavor checked at the end.
    EXPECT_EQ(Word(init, 10), 0u);
    EXPECT_EQ(Word(init, 14), 0u);
    // The length counts the prefix byte: a configuration of two bytes is announced as three.
    EXPECT_EQ(Word(init, 18), uint32_t(c.passed.size())) << c.name;
    if (c.passed.empty()) {
        EXPECT_EQ(Word(init, 22), 0u) << c.name;
    }
    const std::vector<uint8_t> record = RecordOf(init);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 26, record.end()), c.passed) << c.name;
    EXPECT_EQ(Calls(op::kSetFlavor).at(0).args[1], 0u);
}

// The configuration is passed behind a byte of value 2, so {0x11, 0x22} becomes {2, 0x11, 0x22}. A
// single byte counts as no configuration: nothing is passed, not even the prefix, the same as with
// a null one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioAacConfigTest,
    ::testing::Values(AacConfigCase{"one byte", fourcc::RAAC, {0x11}, false, {}},
                      AacConfigCase{"two bytes", fourcc::RAAC, {0x11, 0x22}, false, {2, 0x11, 0x22}},
                      AacConfigCase{"RACP as the AAC family", fourcc::RACP, {0x11, 0x22, 0x33}, false, {2, 0x11, 0x22, 0x33}},
                      // A RealAudio header is not looked for in an AAC configuration.
                      AacConfigCase{"a header is taken as bytes", fourcc::RAAC, {0x2E, 0x72, 0x61, 0xFD, 0}, false,
                                    {2, 0x2E, 0x72, 0x61, 0xFD, 0}},
                      AacConfigCase{"no config", fourcc::RAAC, {}, true, {}}));

// ---- Failures and what destruction gives back ----

struct FailureCase {
    const char* name;
    StreamFormat format;
    std::vector<uint8_t> config;
    audiostandin::Settings settings;
    std::vector<uint32_t> operations;  // everything the stand-in saw, destruction included
};

// Starts from the defaults and changes the one field named by the member pointer, so that a case
// shows just the failure it provokes.
audiostandin::Settings With(int32_t audiostandin::Settings::*field, int32_t value) {
    audiostandin::Settings settings = audiostandin::DefaultSettings();
    settings.*field = value;
    return settings;
}

// A plain function pointer, so the lambdas given here cannot capture anything; each edits the
// default fields before the header is built.
std::vector<uint8_t> HeaderWith(void (*edit)(AudioHeaderFields&)) {
    AudioHeaderFields fields;
    edit(fields);
    return BuildAudioHeader(fields);
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Expected when the header is refused or an open operation fails after storing its handle: the
// codec is already open by then, so it has to be freed and closed even though init was not
// reached.
const std::vector<uint32_t> kOpenedThenFreed = {op::kSetDLLAccessPath, op::kOpenCodec2, op::kOpenCodec,
                                                op::kFreeDecoder, op::kCloseCodec};
// A failed init is cleaned up in the same way as a successful one, free first and close second.
const std::vector<uint32_t> kInitThenFreed = {op::kSetDLLAccessPath, op::kOpenCodec2, op::kOpenCodec, op::kInitDecoder,
                                              op::kFreeDecoder, op::kCloseCodec};

class AudioOpenFailureTest : public AudioStandinTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AudioOpenFailureTest, FailsWithoutReadingPastTheConfigAndGivesEverythingBack) {
    const FailureCase& c = GetParam();
    settings = c.settings;
    // The assignment above replaced the whole structure, log pointer included. It has to be set
    // again before UseStandin hands the settings to the library, or no call would be recorded.
    settings.log = &log;
    UseStandin();
    {
        // The configuration lies flush against an inaccessible page.
        std::unique_ptr<GuardedBytes> guarded;
        CodecConfig config{};
        if (!c.config.empty()) {
            guarded = std::make_unique<GuardedBytes>(c.config.data(), c.config.size());
            config = ConfigOf(guarded->data(), int32_t(c.config.size()));
        }
        EXPECT_FALSE(Create(c.format, c.config.empty() ? nullptr : &config)) << c.name;
    }
    // Create has already failed and returned, so any free and close calls in the list were made by
    // the failing path itself; there is no handle whose destruction could add them.
    EXPECT_EQ(Operations(), c.operations) << c.name;
    // The instance given back is the one the codec stored.
    const std::vector<Call> frees = Calls(op::kFreeDecoder);
    // The cases with nothing to free are those refused before the library is used and the one
    // where no handle was stored. In the others free and close must name the same instance.
    if (!frees.empty()) {
        EXPECT_EQ(frees[0].instance, Calls(op::kCloseCodec).at(0).instance);
    }
    DropOwnLoad();
    EXPECT_FALSE(StandinLoaded()) << c.name;
}

// Three groups: header faults, found after the codec is open; failing codec calls; and formats
// refused up front, whose lists are empty. With the length field at 74, as in version 5 above, a
// cut at 77 leaves three of its four bytes. The large super-block is 65535 x 65536 = 4294901760
// bytes, beyond a signed 32-bit size. 384001 and 9 channels lie one above the largest format that
// opens. Tests are named by index because the case names contain spaces, which GoogleTest does not
// accept.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioOpenFailureTest,
    ::testing::Values(
        FailureCase{"header version 3", AudioFormat(fourcc::COOK),
                    HeaderWith([](AudioHeaderFields& f) { f.version = 3; }), audiostandin::DefaultSettings(),
                    kOpenedThenFreed},
        FailureCase{"init fails", AudioFormat(fourcc::COOK), kCookHeader,
                    With(&audiostandin::Settings::initStatus, -1), kInitThenFreed},
        FailureCase{"flavor fails", AudioFormat(fourcc::COOK), kCookHeader,
                    With(&audiostandin::Settings::setFlavorStatus, kFail),
                    {op::kSetDLLAccessPath, op::kOpenCodec2, op::kOpenCodec, op::kInitDecoder, op::kSetFlavor,
                     op::kFreeDecoder, op::kCloseCodec}},
        FailureCase{"second open fails after storing", AudioFormat(fourcc::COOK), kCookHeader,
                    With(&audiostandin::Settings::openCodec2Status, -1),
                    {op::kSetDLLAccessPath, op::kOpenCodec2, op::kFreeDecoder, op::kCloseCodec}},
        FailureCase{"open fails without storing", AudioFormat(fourcc::COOK), kCookHeader,
                    [] {
                        audiostandin::Settings s = With(&audiostandin::Settings::openCodec2Status, -1);
                        // With no handle stored there is no instance, so neither free nor close
                        // may be called; the case above, where the same call fails but stores one,
                        // expects both. In both cases the older open operation is not tried after
                        // the failure.
                        s.storeInstance = 0;
                        return s;
                    }(),
                    {op::kSetDLLAccessPath, op::kOpenCodec2}},
        FailureCase{"RAOpenCodec fails", AudioFormat(fourcc::COOK), kCookHeader,
                    With(&audiostandin::Settings::openCodecStatus, -1), kOpenedThenFreed},
        FailureCase{"no signature", AudioFormat(fourcc::COOK), std::vector<uint8_t>(100, 0x2E),
                    audiostandin::DefaultSettings(), kOpenedThenFreed},
        FailureCase{"four bytes", AudioFormat(fourcc::COOK), {0x2E, 0x72, 0x61, 0xFD}, audiostandin::DefaultSettings(),
                    kOpenedThenFreed},
        FailureCase{"47 bytes from the signature", AudioFormat(fourcc::COOK), Cut(kCookHeader, 47),
                    audiostandin::DefaultSettings(), kOpenedThenFreed},
        FailureCase{"length field not wholly inside", AudioFormat(fourcc::COOK), Cut(kCookHeader, 77),
                    audiostandin::DefaultSettings(), kOpenedThenFreed},
        FailureCase{"version 4 texts run past the end", AudioFormat(fourcc::COOK),
                    Cut(HeaderWith([](AudioHeaderFields& f) { f.version = 4; f.text1Length = 200; }), 100),
                    audiostandin::DefaultSettings(), kOpenedThenFreed},
        FailureCase{"negative frame size", AudioFormat(fourcc::COOK),
                    HeaderWith([](AudioHeaderFields& f) { f.codedFrameSize = -100; }), audiostandin::DefaultSettings(),
                    kOpenedThenFreed},
        FailureCase{"super-block too large", AudioFormat(fourcc::COOK),
                    HeaderWith([](AudioHeaderFields& f) { f.subPacketCount = 65535; f.codedFrameSize = 0x10000; }),
                    audiostandin::DefaultSettings(), kOpenedThenFreed},
        // Refused before the library is asked for.
        // Refused before the library is asked for: formats no codec produces.
        FailureCase{"rate 0", AudioFormat(fourcc::COOK, 0, 2, 16), kCookHeader, audiostandin::DefaultSettings(), {}},
        FailureCase{"7 bits", AudioFormat(fourcc::COOK, 1, 1, 7), kCookHeader, audiostandin::DefaultSettings(), {}},
        FailureCase{"negative channels", AudioFormat(fourcc::COOK, 44100, -2, 16), kCookHeader,
                    audiostandin::DefaultSettings(), {}},
        FailureCase{"negative rate and channels", AudioFormat(fourcc::COOK, -44100, -2, 16), kCookHeader,
                    audiostandin::DefaultSettings(), {}},
        FailureCase{"9 channels", AudioFormat(fourcc::COOK, 44100, 9, 16), kCookHeader, audiostandin::DefaultSettings(), {}},
        FailureCase{"rate 384001", AudioFormat(fourcc::COOK, 384001, 2, 16), kCookHeader, audiostandin::DefaultSettings(),
                    {}},
        FailureCase{"32767 bits", AudioFormat(fourcc::COOK, 65535, 1, 32767), kCookHeader,
                    audiostandin::DefaultSettings(), {}},
        FailureCase{"bits whose low 16 are 16", AudioFormat(fourcc::COOK, 8000, 1, 0x10010), kCookHeader,
                    audiostandin::DefaultSettings(), {}},
        FailureCase{"partial product beyond 32 bits", AudioFormat(fourcc::COOK, std::numeric_limits<int32_t>::max(), 1, 2),
                    kCookHeader, audiostandin::DefaultSettings(), {}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(AudioOpenTest, DestructionFreesTheInstanceBeforeTheLibraryGoes) {
    UseStandin();
    Handle handle = Create(AudioFormat(fourcc::COOK), kCookHeader);
    ASSERT_TRUE(handle);
    DropOwnLoad();
    ASSERT_TRUE(StandinLoaded()) << "the decoder's use keeps the library";
    // Taken from the older open operation, whose handle is the one kept, and read before ClearLog
    // removes the record of it.
    const uintptr_t instance = Calls(op::kOpenCodec).at(0).instance;
    ClearLog();
    handle.reset();
    // Free has to precede close, and both have to run while the library is still loaded, since
    // they are calls into its code. The log belongs to the test, so it can still be read once the
    // library is gone.
    EXPECT_EQ(Operations(), (std::vector<uint32_t>{op::kFreeDecoder, op::kCloseCodec}));
    EXPECT_EQ(Calls(op::kFreeDecoder).at(0).instance, instance);
    EXPECT_EQ(Calls(op::kCloseCodec).at(0).instance, instance);
    EXPECT_FALSE(StandinLoaded());
}
