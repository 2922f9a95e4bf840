// SPDX-License-Identifier: LGPL-2.1-or-later
#include <cstdio>
#include <memory>

#include "common/fourcc.h"
#include "tools/rmhost/codecs_override.h"
#include "tools/rmhost/command_line.h"
#include "tools/rmhost/commands.h"
#include "tools/rmhost/probe.h"
#include "tools/rmhost/text.h"

namespace rmhost {

// Turns the arguments into a list of fourccs, probes them one after another and prints each report
// to standard output. With `--codecs` a folder override is held until the function returns, so it
// covers the whole probing loop whether the option stands before or after the fourccs. The result
// is 0 when each report has a loaded candidate and usable exports, else 1; a failed fourcc does
// not stop the ones behind it.
int ProbeCommand(const std::vector<std::wstring>& args) {
    std::vector<uint32_t> fourccs;
    std::unique_ptr<CodecsFolderOverride> codecs;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"--codecs") {
            codecs = std::make_unique<CodecsFolderOverride>(std::filesystem::path(OptionValue(args, i)));
            continue;
        }
        uint32_t code = 0;
        // A lone "-" passes this test and is then refused by ParseFourcc for its length.
        if (args[i].size() > 1 && args[i][0] == L'-') UnknownArgument(args[i]);
        if (!ParseFourcc(Utf8(args[i]), code)) {
            throw UsageError(Utf8(args[i]) + " is not a fourcc (four characters, e.g. RV40 or COOK)");
        }
        fourccs.push_back(code);
    }
    if (fourccs.empty()) {
        fourccs = {fourcc::RV10, fourcc::RV20, fourcc::RV30, fourcc::RV40, fourcc::RV41, fourcc::A14_4, fourcc::A28_8,
                   fourcc::ATRC, fourcc::COOK, fourcc::DNET, fourcc::SIPR, fourcc::RAAC, fourcc::RACP};
    }
    if (codecs) std::printf("codec folder for this run: %s\n", Utf8(codecs->Folder()).c_str());
    bool allFound = true;
    for (uint32_t code : fourccs) {
        const ProbeReport report = ProbeFourcc(code);
        PrintProbe(report, stdout);
        allFound = allFound && report.loadedIndex >= 0 && report.usable;
    }
    return allFound ? 0 : 1;
}

}  // namespace rmhost
