// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "tools/rmwrite/rm_writer.h"
#include "tools/rmwrite/stream_header_bytes.h"
#include "tools/rmwrite/video_pieces.h"
#include "tools/rvenc/motion.h"
#include "tools/rvenc/picture_coder.h"
#include "tools/rvenc/y4m_reader.h"

namespace rvenc {
namespace {

// The source at the picture's coded size (bilinear when scaled), over whole macroblocks with
// the edge repeated past the coded size.
void FillPlane(const uint8_t* src, int sw, int sh, Plane& dst, int w, int h) {
    // The loops cover the whole macroblock-aligned plane, while w and h are the coded size; the
    // min() on x and y makes the padding repeat the last coded column and row.
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            // Sample centres are aligned, not corners: halving 8 samples to 4 puts x = 1 at 1.5 *
            // 2 - 0.5 = 2.5, midway between samples 2 and 3. At equal sizes fx is x itself and the
            // picture is copied unchanged.
            const double fx = (std::min(x, w - 1) + 0.5) * sw / w - 0.5, fy = (std::min(y, h - 1) + 0.5) * sh / h - 0.5;
            const int x0 = std::max(0, std::min(sw - 1, int(std::floor(fx)))), y0 = std::max(0, std::min(sh - 1, int(std::floor(fy))));
            const int x1 = std::min(sw - 1, x0 + 1), y1 = std::min(sh - 1, y0 + 1);
            // When enlarging, the first positions fall before sample 0 (4 to 8 gives -0.25 at x =
            // 0). Clamping the weight as well as the index keeps the blend from extrapolating.
            const double ax = std::max(0.0, std::min(1.0, fx - x0)), ay = std::max(0.0, std::min(1.0, fy - y0));
            const double top = src[y0 * sw + x0] * (1 - ax) + src[y0 * sw + x1] * ax;
            const double bottom = src[y1 * sw + x0] * (1 - ax) + src[y1 * sw + x1] * ax;
            dst.At(x, y)[0] = uint8_t(top * (1 - ay) + bottom * ay + 0.5);
        }
}

// Reads raw as three packed planes, Y, U, V, with no padding between rows.
Frame SourceFrame(const std::vector<uint8_t>& raw, int sw, int sh, int w, int h) {
    Frame f = Frame::Make(w, h, 0);
    const size_t lumaBytes = size_t(sw) * size_t(sh), chromaBytes = size_t(sw / 2) * size_t(sh / 2);
    FillPlane(raw.data(), sw, sh, f.luma, w, h);
    FillPlane(raw.data() + lumaBytes, sw / 2, sh / 2, f.cb, w / 2, h / 2);
    FillPlane(raw.data() + lumaBytes + chromaBytes, sw / 2, sh / 2, f.cr, w / 2, h / 2);
    return f;
}

// Returns the mean over the coded area, not the sum, and of luma only; the macroblock padding is
// left out so that it cannot sway the PSNR.
double SquaredError(const Frame& a, const Frame& b) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int d = a.luma.At(x, y)[0] - b.luma.At(x, y)[0];
            sum += double(d) * d;
        }
    return sum / (double(a.width) * a.height);
}

// Everything that lasts from one picture to the next. Pictures are coded out of display order, so
// two maps keyed by display index do the reordering: read on the way in, pending on the way out.
struct Run {
    // A reference, so the options must outlive the run.
    const Options& o;
    Y4mReader reader;
    std::map<int, std::vector<uint8_t>> read;  // pictures read and not yet coded
    int nextToRead = 0;
    std::vector<rmwrite::OutPacket> packets;
    std::vector<std::pair<int, int>> listed;  // 3.0: the other sizes
    Frame past, latest;  // the references before and after a B picture
    std::vector<uint8_t> latestStill;
    int references = 0;
    double errorSum = 0, allErrorSum = 0;
    int errorCount = 0, counts[3] = {0, 0, 0};
    std::FILE* recon = nullptr;
    std::map<int, std::vector<uint8_t>> pending;  // reconstructions waiting for their turn
    int nextToWrite = 0;
    int64_t macroblocks[4] = {0, 0, 0, 0};  // intra 4x4, intra 16x16, split motion, the others
    int pastMs = 0, latestMs = 0;        // the references' times
};

// Copies row by row because the planes' stride includes padding and border; the result is the
// coded size alone, as Y, U, V.
std::vector<uint8_t> Cropped(const Frame& f) {
    std::vector<uint8_t> out;
    const auto plane = [&](const Plane& p, int w, int h) {
        for (int y = 0; y < h; ++y) out.insert(out.end(), p.At(0, y), p.At(0, y) + w);
    };
    plane(f.luma, f.width, f.height);
    plane(f.cb, f.width / 2, f.height / 2);
    plane(f.cr, f.width / 2, f.height / 2);
    return out;
}

// Reconstructions go out in display order.
bool KeepReconstruction(Run& run, int display, const Frame& recon) {
    if (!run.recon) return true;
    run.pending[display] = Cropped(recon);
    // Writes as many pictures as now follow on without a gap. With coding order 0, 3, 1, 2,
    // picture 0 goes out at once, 3 waits, 1 goes out, and 2 releases both itself and 3.
    for (auto at = run.pending.find(run.nextToWrite); at != run.pending.end(); at = run.pending.find(run.nextToWrite)) {
        if (std::fwrite(at->second.data(), 1, at->second.size(), run.recon) != at->second.size()) return false;
        run.pending.erase(at);
        ++run.nextToWrite;
    }
    return true;
}

// Reads ahead as far as index and keeps what it passes: asking for 3 after 0 reads 1, 2 and 3 and
// leaves 1 and 2 for the B pictures. False means the source ended or failed first.
bool SourcePicture(Run& run, int index, std::vector<uint8_t>& raw) {
    while (run.nextToRead <= index) {
        std::vector<uint8_t> picture;
        if (!run.reader.Next(picture)) return false;
        run.read[run.nextToRead++] = std::move(picture);
    }
    // The picture is handed over and dropped, which bounds memory; each index can therefore be
    // asked for only once.
    raw = std::move(run.read[index]);
    run.read.erase(index);
    return true;
}

// Listed sizes count from 1. 0 stands for a size not in the list, which Encode also uses to detect
// duplicates.
int SizeIndex(const Run& run, int w, int h) {
    for (size_t i = 0; i < run.listed.size(); ++i)
        if (run.listed[i] == std::make_pair(w, h)) return int(i) + 1;
    return 0;
}

uint32_t TimeMs(const Run& run, int display) {
    // Computed from the start of the stream each time, so truncation does not add up: at
    // 30000/1001 pictures a second, picture 1 is at 33 ms and picture 3 at 100 ms. 64 bits keep
    // the product from overflowing on long streams.
    return uint32_t(int64_t(display) * 1000 * run.reader.RateDenominator() / run.reader.RateNumerator());
}

bool CodeOne(Run& run, const PlannedPicture& p, uint32_t sequence) {
    std::vector<uint8_t> raw;
    if (!SourcePicture(run, p.display, raw)) return false;
    const Frame source = SourceFrame(raw, run.reader.Width(), run.reader.Height(), p.width, p.height);
    Frame recon = Frame::Make(p.width, p.height, kReferenceBorder);
    PictureJob job;
    job.rv40 = run.o.rv40;
    job.type = p.type;
    job.quant = run.o.quant;
    job.timeMs = int(TimeMs(run, p.display));
    job.slices = run.o.slices;
    job.sizeChanged = false;  // P and B pictures keep their reference's size
    job.sizeIndex = SizeIndex(run, p.width, p.height);
    job.listedSizes = int(run.listed.size());
    References refs;
    if (p.type == PictureType::P) refs.past = &run.latest;
    if (p.type == PictureType::B) {
        // These point into run, so the references may only be moved on after CodePicture has
        // returned.
        refs = {&run.past, &run.latest, &run.latestStill};
        job.pastMs = run.pastMs;
        job.futureMs = run.latestMs;
    }
    CodedMacroblocks coded;
    const auto slices = CodePicture(job, source, recon, refs, coded);
    for (uint8_t t : coded.types)
        ++run.macroblocks[t == kIntra4x4 ? 0 : t == kIntra16x16 ? 1 : t == kP8x8 || t == kP16x8 || t == kP8x16 ? 2 : 3];
    // Checked before packetizing, so an oversized slice ends the run without adding packets for
    // this picture.
    for (const auto& s : slices)
        if (s.size() > 60000) {
            std::fprintf(stderr, "rvenc: a slice of %zu bytes does not fit a packet: use more --slices\n", s.size());
            return false;
        }
    rmwrite::PacketizeSlices(slices, sequence, uint32_t(job.timeMs), p.type == PictureType::I, run.packets);
    ++run.counts[int(p.type)];
    // Must come before recon is moved into run.latest below. B pictures need it too, so it
    // precedes their early return.
    if (!KeepReconstruction(run, p.display, recon)) return false;
    const double error = SquaredError(source, recon);
    run.allErrorSum += error;
    // B pictures are never references: they leave past, latest and the times alone, and count only
    // in the overall error.
    if (p.type == PictureType::B) return true;
    run.errorSum += error;
    ++run.errorCount;
    // The borders are filled only now that the picture is final, and before a later picture can
    // predict from it.
    recon.luma.ExtendEdges();
    recon.cb.ExtendEdges();
    recon.cr.ExtendEdges();
    // latest has to move to past before it is overwritten. After coding I0 and P3, past is 0 and
    // latest is 3, which is what B1 and B2 need; P6 then makes them 3 and 6. The times shift in
    // the same way, and latestStill always belongs to latest.
    run.past = std::move(run.latest);
    run.latest = std::move(recon);
    run.pastMs = run.latestMs;
    run.latestMs = job.timeMs;
    run.latestStill = std::move(coded.still);
    ++run.references;
    return true;
}

std::vector<uint8_t> StreamHeader(const Run& run) {
    rmwrite::VideoHeaderFields f;
    // Five bytes: the four letters and the terminating zero.
    std::memcpy(f.fourcc, run.o.rv40 ? "RV40" : "RV30", 5);
    f.width = uint16_t(run.reader.Width());
    f.height = uint16_t(run.reader.Height());
    // Rounded to the nearest whole rate: 30000/1001 gives 30500 / 1001 = 30.
    f.framesPerSecond = uint32_t((run.reader.RateNumerator() + run.reader.RateDenominator() / 2) / run.reader.RateDenominator());
    if (run.o.rv40) {
        f.subFormat = 0;
        f.version = 0x40000000;
    } else {
        // Two listed sizes give 0x10020000.
        f.subFormat = 0x10000000u | uint32_t(run.listed.size()) << 16;  // byte 1: how many sizes are listed
        f.version = 0x30200002;
        for (const auto& s : run.listed) {
            // Each dimension is one byte in units of 4, so 320x240 is stored as 80, 60. Only
            // multiples of 4 up to 1020 come through unchanged. The order matches the indices
            // SizeIndex gives.
            f.sizeList.push_back(uint8_t(s.first / 4));
            f.sizeList.push_back(uint8_t(s.second / 4));
        }
    }
    return rmwrite::VideoHeaderBytes(f);
}

int FrameCount(const Run& run, const std::string& path) {
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(path, error);
    // 4:2:0 samples plus the 6 bytes of a plain "FRAME" line with its newline. The division drops
    // the stream header as long as it is shorter than a frame: at 320x240, ten frames and a
    // 60-byte header are 1152120 / 115206 = 10.
    const uintmax_t frame = uintmax_t(run.reader.Width()) * uintmax_t(run.reader.Height()) * 3 / 2 + 6;
    return error ? 0 : int(bytes / frame);
}

}  // namespace

int Encode(const Options& o) {
    // The initialisers go by member order, so a member added in the middle of Run needs its place
    // here too; those after nextToWrite take their defaults.
    Run run{o, {}, {}, 0, {}, {}, {}, {}, {}, 0, 0, 0, 0, {0, 0, 0}, nullptr, {}, 0};
    const std::string problem = run.reader.Open(o.input);
    if (!problem.empty()) {
        std::fprintf(stderr, "rvenc: %s\n", problem.c_str());
        return 1;
    }
    const int w = run.reader.Width(), h = run.reader.Height();
    // The stream's own size and repeated sizes are left out, so each listed size has one index.
    for (const SizeChange& c : o.resizes)
        if (std::make_pair(c.width, c.height) != std::make_pair(w, h) && !SizeIndex(run, c.width, c.height))
            run.listed.emplace_back(c.width, c.height);
    if (!o.rv40 && (run.listed.size() > 7 || w > 1020 * 4)) {
        std::fprintf(stderr, "rvenc: a RealVideo 3.0 stream lists at most 7 other sizes\n");
        return 1;
    }
    const int frames = FrameCount(run, o.input);
    if (!o.recon.empty() && !(run.recon = std::fopen(o.recon.c_str(), "wb"))) {
        std::fprintf(stderr, "rvenc: cannot write %s\n", o.recon.c_str());
        return 1;
    }
    // Closes the reconstruction file on every way out.
    struct Closer {
        // A reference to run.recon, not a copy, so clearing that pointer later calls off the
        // close.
        std::FILE*& file;
        ~Closer() {
            if (file) std::fclose(file);
        }
    } closer{run.recon};
    const std::vector<PlannedPicture> plan = PlanPictures(frames, o.gop, o.bframes, w, h, o.resizes);
    // The plan is in coding order, and the position in it serves as the packets' sequence number;
    // the display index travels separately in each entry.
    for (size_t i = 0; i < plan.size(); ++i)
        if (!CodeOne(run, plan[i], uint32_t(i))) {
            std::fprintf(stderr, "rvenc: %s ends early or a picture cannot be coded\n", o.input.c_str());
            return 1;
        }
    // The time of the picture after the last, so the last one's own duration is included.
    const uint32_t duration = TimeMs(run, frames);
    rmwrite::StreamDescription stream{0, o.rv40 ? "RealVideo 4.0 stream" : "RealVideo 3.0 stream", "video/x-pn-realvideo",
                                      StreamHeader(run), duration};
    const std::vector<uint8_t> file =
        rmwrite::WriteRealMedia({stream}, run.packets, rmwrite::Content{"rvenc", "rmvbdec", "", ""});
    std::FILE* out = std::fopen(o.output.c_str(), "wb");
    // fclose is checked as well, because buffered bytes may fail to reach the disk only then.
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "rvenc: cannot write %s\n", o.output.c_str());
        return 1;
    }
    // Takes the file back from the closer so that the result of fclose can be checked and it is
    // not closed twice. Pictures still pending mean that one before them in display order never
    // arrived.
    std::FILE* recon = run.recon;
    run.recon = nullptr;
    if (recon && (!run.pending.empty() || std::fclose(recon) != 0)) {
        std::fprintf(stderr, "rvenc: cannot write %s\n", o.recon.c_str());
        return 1;
    }
    // Takes an error already averaged over pictures, not an average of decibels: a mean of 65.025
    // gives 30 dB. Identical pictures would divide by zero, so they are reported as 99.
    const auto psnr = [](double mse) { return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0; };
    std::printf("rvenc: %d pictures (I %d, P %d, B %d), %zu bytes\n", frames, run.counts[0], run.counts[1], run.counts[2],
                file.size());
    std::printf("macroblocks: %lld intra 4x4, %lld intra 16x16, %lld inter in halves or quarters, %lld inter 16x16 or skipped\n",
                (long long)run.macroblocks[0], (long long)run.macroblocks[1], (long long)run.macroblocks[2],
                (long long)run.macroblocks[3]);
    // The reconstruction is the decoder's picture, against the source at the coded size.
    std::printf("PSNR (luma): %.2f dB over all pictures, %.2f dB over the I and P pictures\n",
                psnr(frames ? run.allErrorSum / frames : 0), psnr(run.errorCount ? run.errorSum / run.errorCount : 0));
    return 0;
}

}  // namespace rvenc
