// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/real_files/real_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/codec_test_env.h"
#include "tools/rmhost/host_error.h"
#include "video/rescaler/rescale_reference.h"

namespace realfiles {
namespace fs = std::filesystem;

namespace {

// Runs a fixture through rmhost's decode, parses the Y4M and WAV files that leaves in the work
// folder, loads the reference data stored for the same fixture and counts how far the two agree.
// ReferenceVideo brings the reference pictures to the declared size and timeline of the decode, so
// that ComparePictures can step through both buffers with one picture size. The readers give an
// empty container for a file that can't be opened, so callers check for emptiness before they rely
// on a comparison.
fs::path ExeFolderPath() {
    const std::u16string folder = testenv::ExeFolder();
    return fs::path(std::wstring(folder.begin(), folder.end()));
}

// Builds the value from the highest byte down, so the bytes 44 AC give 0xAC44, which is 44100. The
// caller makes sure that at + width stays inside the buffer.
uint32_t Little(const std::vector<uint8_t>& b, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | b[at + i];
    return value;
}

// The pictures of a Y4M file back to back; the declared width and height from its header.
std::vector<uint8_t> Y4mPictures(const std::vector<uint8_t>& y4m, size_t& pictureBytes, uint32_t& w, uint32_t& h) {
    pictureBytes = 0;
    const auto headerEnd = std::find(y4m.begin(), y4m.end(), uint8_t('\n'));
    if (headerEnd == y4m.end()) return {};
    const std::string header(y4m.begin(), headerEnd);
    size_t width = 0, height = 0;
    // Each header field follows a space: its letter is one past the space and its number starts
    // two past it.
    for (size_t at = header.find(' '); at != std::string::npos; at = header.find(' ', at + 1)) {
        if (header[at + 1] == 'W') width = std::stoul(header.substr(at + 2));
        if (header[at + 1] == 'H') height = std::stoul(header.substr(at + 2));
    }
    // One luma plane and two chroma planes, whose halved sides round up: 5x3 gives 15 + 2 * 3 * 2
    // = 27 bytes.
    pictureBytes = width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
    w = uint32_t(width);
    h = uint32_t(height);
    if (pictureBytes == 0) return {};
    std::vector<uint8_t> pictures;
    static const char kMarker[] = "FRAME\n";
    // Starts after the header's newline and steps over a 6-byte marker plus one picture; a picture
    // cut short at the end of the file is left out.
    for (size_t at = size_t(headerEnd - y4m.begin()) + 1; at + 6 + pictureBytes <= y4m.size(); at += 6 + pictureBytes) {
        if (std::memcmp(&y4m[at], kMarker, 6) != 0) break;
        pictures.insert(pictures.end(), y4m.begin() + ptrdiff_t(at + 6), y4m.begin() + ptrdiff_t(at + 6 + pictureBytes));
    }
    return pictures;
}

}  // namespace

std::string CaseName(const RealFile& file) {
    std::string name = file.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

fs::path FixturePath(const RealFile& file, const char* extension) {
    // The extension is appended, not replaced, because names hold dots themselves: replacing it
    // would turn kind_cook_5.1 into kind_cook.rm.
    return ExeFolderPath() / L"real_files" / (std::string(file.name) + extension);
}

fs::path OpenCodecsFolder() { return ExeFolderPath().parent_path().parent_path() / L"codecs"; }

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<ReferencePicture> ReadTimes(const RealFile& file) {
    std::ifstream in(FixturePath(file, ".times"));
    std::vector<ReferencePicture> pictures;
    ReferencePicture p;
    // The separators are read but not compared with a comma. The first record that doesn't parse
    // ends the list, and those before it are kept.
    char comma1 = 0, comma2 = 0;
    while (in >> p.seconds >> comma1 >> p.width >> comma2 >> p.height) pictures.push_back(p);
    return pictures;
}

std::vector<uint8_t> ReferenceVideo(const RealFile& file, uint32_t width, uint32_t height, double frameRate) {
    const std::vector<uint8_t> raw = ReadBytes(FixturePath(file, ".yuv"));
    const std::vector<ReferencePicture> list = ReadTimes(file);
    const size_t declared = size_t(width) * height * 3 / 2;
    std::vector<uint8_t> out, picture(declared);
    size_t at = 0;
    uint64_t slots = 0;
    for (const ReferencePicture& p : list) {
        const size_t bytes = size_t(p.width) * p.height * 3 / 2;
        // Raw data shorter than the list of times promises gives an empty result, not a partial
        // one, so the caller's check for emptiness catches it.
        if (at + bytes > raw.size()) return {};
        if (!RescalePictureReference(&raw[at], p.width, p.height, picture.data(), width, height)) return {};
        at += bytes;
        // Slots count from the first picture's time, and rounding absorbs times that aren't exact:
        // 0.12 s after it at 25 pictures a second is slot 3.
        const uint64_t slot = uint64_t(std::llround((p.seconds - list.front().seconds) * frameRate));
        for (; slots < slot && !out.empty(); ++slots) out.insert(out.end(), out.end() - ptrdiff_t(declared), out.end());
        out.insert(out.end(), picture.begin(), picture.end());
        ++slots;
    }
    return out;
}

std::vector<int16_t> ReadPcm(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    // Low byte first: FE FF becomes 0xFFFE, which is -2. An odd byte at the end is dropped by the
    // halved size.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

std::map<std::string, std::string> ReadProbe(const RealFile& file, const char* codecType) {
    // Each stream's fields follow a line "stream=INDEX".
    std::vector<std::map<std::string, std::string>> streams;
    std::ifstream in(FixturePath(file, ".probe"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        // Fields ahead of any stream line open an entry too, so back() below has one to write to.
        if (key == "stream" || streams.empty()) streams.emplace_back();
        if (key != "stream") streams.back()[key] = line.substr(equals + 1);
    }
    for (const auto& fields : streams) {
        const auto type = fields.find("codec_type");
        // Without a codecType the first stream matches; with one, a stream that lacks the
        // codec_type field never does.
        if (codecType == nullptr || (type != fields.end() && type->second == codecType)) return fields;
    }
    return {};
}

Decoded DecodeThroughPlugin(const RealFile& file, const fs::path& input, const fs::path& work) {
    rmhost::DecodeOptions options;
    options.input = input;
    if (file.video) options.videoOut = work / L"decoded.y4m";
    if (file.audio) options.audioOut = work / L"decoded.wav";
    options.codecs = OpenCodecsFolder();
    options.plugin = ExeFolderPath() / L"rmvbdec.dll";
    options.quiet = true;
    Decoded decoded;
    // A file left by an earlier decode in the same folder must not be read as this one's result.
    fs::remove(work / L"decoded.y4m");
    fs::remove(work / L"decoded.wav");
    try {
        decoded.summary = rmhost::RunDecode(options, nullptr);
    } catch (const rmhost::HostError& error) {
        decoded.refused = true;
        decoded.message = error.what();
        return decoded;
    }
    if (decoded.summary.decodedVideo) {
        decoded.pictures = Y4mPictures(ReadBytes(options.videoOut), decoded.pictureBytes, decoded.width, decoded.height);
    }
    if (decoded.summary.decodedAudio) {
        const std::vector<uint8_t> wav = ReadBytes(options.audioOut);
        // Takes the header as 44 bytes, with the channels at 22 and the rate at 24, and reads all
        // that follows as samples. A shorter file leaves these fields zero.
        if (wav.size() >= 44) {
            decoded.channels = uint16_t(Little(wav, 22, 2));
            decoded.sampleRate = Little(wav, 24, 4);
            for (size_t at = 44; at + 2 <= wav.size(); at += 2) decoded.samples.push_back(int16_t(Little(wav, at, 2)));
        }
    }
    return decoded;
}

Agreement ComparePictures(const std::vector<uint8_t>& decoded, const std::vector<uint8_t>& reference,
                          size_t pictureBytes, uint64_t limit) {
    Agreement a;
    if (pictureBytes == 0) return a;
    // Only whole pictures present on both sides count: 100 against 98 compares 98 and can still be
    // all equal, so callers compare the totals separately.
    a.compared = std::min<uint64_t>({decoded.size() / pictureBytes, reference.size() / pictureBytes, limit});
    for (uint64_t i = 0; i < a.compared; ++i) {
        if (std::memcmp(&decoded[i * pictureBytes], &reference[i * pictureBytes], pictureBytes) == 0) {
            ++a.equal;
        } else if (a.firstDifference == UINT64_MAX) {
            a.firstDifference = i;
        }
    }
    return a;
}

Agreement CompareSamples(const std::vector<int16_t>& decoded, const std::vector<int16_t>& reference, uint64_t limit) {
    Agreement a;
    a.compared = std::min<uint64_t>({decoded.size(), reference.size(), limit});
    for (uint64_t i = 0; i < a.compared; ++i) {
        // The subtraction is done in int, so 32767 - (-32768) gives 65535 and doesn't wrap.
        const int difference = decoded[i] - reference[i];
        if (difference == 0) {
            ++a.equal;
        } else if (difference == 1 || difference == -1) {
            // A sample one level off is counted here and leaves firstDifference alone, so that
            // field still reads UINT64_MAX when rounding is the only disagreement.
            ++a.offByOne;
        } else if (a.firstDifference == UINT64_MAX) {
            a.firstDifference = i;
        }
    }
    return a;
}

}  // namespace realfiles
