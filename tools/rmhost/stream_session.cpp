// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/stream_session.h"

#include <string>

#include "tools/rmhost/host_error.h"
#include "tools/rmhost/probe.h"
#include "tools/rmhost/text.h"

namespace rmhost {

// Creates a stream's decoder through the plug-in's catalogue and turns failure into a HostError
// that names the stream. OpenStream looks up the row for the fourcc, completes the session's
// format and configuration, calls CreateDecoder and keeps the result together with its row. When
// no decoder comes back, ExplainOpenFailure probes the fourcc afterwards to tell the possible
// causes apart.
std::string StreamLabel(const rm::MediaProperties& stream, uint32_t fourcc) {
    return "stream " + std::to_string(stream.streamNumber) + " (" + FourccName(fourcc) + ")";
}

namespace {

// Why CreateDecoder failed, found out the way probe does: no library, one without the entry
// points, or a library (or the plug-in) that refused the stream header.
[[noreturn]] void ExplainOpenFailure(const rm::MediaProperties& stream, uint32_t fourcc, int32_t kind) {
    const std::string label = StreamLabel(stream, fourcc);
    const std::string probe = "`rmhost probe " + FourccName(fourcc) + "`";
    const ProbeReport report = ProbeFourcc(fourcc, kind);
    // Asked first, because the messages further down name the loaded library's path.
    if (report.loadedIndex < 0) {
        throw HostError(label + ": codec library not found (" + Utf8(report.preferredName) + " or " +
                        Utf8(report.legacyName) + "); run " + probe + " to see where it is looked for");
    }
    if (!report.usable) {
        throw HostError(label + ": " + report.loadedPath + " lacks entry points the plug-in needs (" +
                        MissingOperations(report) + "); run " + probe + " for details");
    }
    throw HostError(label + ": the stream could not be opened with " + report.loadedPath +
                    ": the plug-in or the codec library refused its stream header");
}

}  // namespace

void OpenStream(StreamSession& session, const PluginLibrary& plugin, uint32_t fourcc, int32_t kind) {
    const DecoderInfo* row = plugin.FindRow(fourcc);
    if (row == nullptr) {
        throw HostError(StreamLabel(*session.stream, fourcc) + ": no decoder in the plug-in's catalogue serves this fourcc");
    }
    session.format.kind = kind;
    session.format.fourcc = fourcc;
    // The configuration only points into the header, so the header must be filled before this call
    // and must not be resized or freed while CreateDecoder uses it.
    session.config.data = session.header.data();
    session.config.size = int32_t(session.header.size());
    RMVBDecoder* handle = row->CreateDecoder(&session.format, &session.config);
    // ExplainOpenFailure does not return, so the handle stored below is never null.
    if (handle == nullptr) ExplainOpenFailure(*session.stream, fourcc, kind);
    session.decoder = std::make_unique<DecoderHandle>(*row, handle);
}

}  // namespace rmhost
