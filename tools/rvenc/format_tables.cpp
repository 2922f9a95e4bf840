// SPDX-License-Identifier: LGPL-2.1-or-later
// The only file that sees the decoder's table headers (copied from the ffmpeg source by the
// build, so included as outside headers); everything else reaches them through Tables().
#include "tools/rvenc/format_tables.h"

#include <rv30data.h>
#include <rv34data.h>
#include <rv40_dither.h>
#include <rv34vlc.h>
#include <rv40data.h>
#include <rv40vlc2.h>

namespace rvenc {
namespace {

// The header's constants are written out by hand, and this is the one place that sees both them
// and the decoder's. A mismatch stops the build instead of letting the code book builders read
// past a table.
static_assert(NUM_INTRA_TABLES == kIntraCodeSets && NUM_INTER_TABLES == kInterCodeSets, "code sets");
static_assert(CBPPAT_VLC_SIZE == kCbpPatternSymbols && CBP_VLC_SIZE == kCbpSymbols, "pattern sizes");
static_assert(FIRSTBLK_VLC_SIZE == kFirstPatternSymbols && OTHERBLK_VLC_SIZE == kOtherPatternSymbols, "block sizes");
static_assert(COEFF_VLC_SIZE == kCoefficientSymbols, "coefficient codes");
static_assert(AIC_TOP_SIZE == kAicTopSymbols && AIC_MODE1_NUM == kAicMode1Books && AIC_MODE1_SIZE == 9, "modes");
static_assert(MODE2_PATTERNS_NUM == kAicPatterns && AIC_MODE2_NUM == kAicPatterns && AIC_MODE2_SIZE == kAicMode2Symbols,
              "mode pairs");
static_assert(sizeof(rv30_itype_code) == 9 * 9 * 2 && sizeof(rv30_itype_from_context) == 900, "3.0 modes");
// These tables are passed on as bare pointers that carry no length, so their sizes are pinned
// here.
static_assert(sizeof(rv40_alpha_tab) == 32 && sizeof(rv40_beta_tab) == 32 && sizeof(rv40_filter_clip_tbl) == 3 * 32 &&
                  sizeof(rv40_dither_l) == 16 && sizeof(rv40_dither_r) == 16 && sizeof(rv30_loop_filt_lim) == 32,
              "loop filter tables");
// PTypeCodes and BTypeCodes loop with these same numbers as literals; change them together.
static_assert(PTYPE_VLC_SIZE == 8 && BTYPE_VLC_SIZE == 7 && NUM_PTYPE_VLCS == 7 && NUM_BTYPE_VLCS == 6, "types");

// The entries go by position and must follow the member order of FormatTables. Many neighbours
// share a type, so swapping two would still compile. The lambdas capture nothing, which lets them
// convert to function pointers. The intra coded-block-pattern rows interleave the two tables:
// table 1 with ones = 3 is row 1 + 3 * 2 = 7.
const FormatTables kTables = {
    [](int s, int t) { return rv34_table_intra_cbppat[s][t]; },
    [](int s, int t, int ones) { return rv34_table_intra_cbp[s][t + ones * 2]; },
    [](int s, int t) { return rv34_table_intra_firstpat[s][t]; },
    [](int s, int t) { return rv34_table_intra_secondpat[s][t]; },
    [](int s, int t) { return rv34_table_intra_thirdpat[s][t]; },
    [](int s) { return rv34_intra_coeff[s]; },
    [](int s) { return rv34_inter_cbppat[s]; },
    [](int s, int ones) { return rv34_inter_cbp[s][ones]; },
    [](int s, int t) { return rv34_table_inter_firstpat[s][t]; },
    [](int s, int t) { return rv34_table_inter_secondpat[s][t]; },
    [](int s, int t) { return rv34_table_inter_thirdpat[s][t]; },
    [](int s) { return rv34_inter_coeff[s]; },
    rv34_cbp_code,
    ptype_vlc_tabs,
    btype_vlc_tabs,
    block_num_to_ptype_vlc_num,
    block_num_to_btype_vlc_num,
    rv34_quant_to_vlc_set,
    rv34_qscale_tab,
    rv34_chroma_quant,
    rv40_luma_dc_quant,
    rv30_luma_dc_quant,
    rv40_standard_widths,
    rv40_standard_heights,
    rv34_mb_max_sizes,
    rv34_mb_bits_sizes,
    rv40_aic_top_vlc_tab,
    aic_mode1_vlc_tabs,
    rv40_aic_table_index,
    aic_mode2_vlc_bits,
    aic_mode2_vlc_syms,
    rv30_itype_code,
    rv30_itype_from_context,
    rv40_alpha_tab,
    rv40_beta_tab,
    rv40_filter_clip_tbl,
    rv40_dither_l,
    rv40_dither_r,
    rv30_loop_filt_lim,
};

}  // namespace

const FormatTables& Tables() { return kTables; }

// The field has to hold the highest macroblock index, hence the minus one: a 176x144 picture has
// 99 macroblocks and is looked up as 98. The first size class that reaches it gives the width.
int StartFieldBits(int macroblocks) {
    // Stops at 5 whatever the size, so a picture beyond the fifth limit takes the last entry and
    // the lookup stays within six.
    int i = 0;
    while (i < 5 && rv34_mb_max_sizes[i] < macroblocks - 1) ++i;
    return rv34_mb_bits_sizes[i];
}

}  // namespace rvenc
