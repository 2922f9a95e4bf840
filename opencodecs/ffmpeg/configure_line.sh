#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Prints the configure options of the open codec libraries' libavcodec: a static, LGPL-only
# cross build for 32-bit Windows with the RealMedia decoders and nothing that looks at the host
# machine. A change here rebuilds libavcodec on the next build.
decoders=(rv10 rv20 rv30 rv40 cook atrac3 sipr ra_144 ra_288 ac3 aac)
opts=(--enable-cross-compile --cross-prefix=i686-w64-mingw32- --arch=x86 --target-os=mingw32
      --enable-static --disable-shared --disable-autodetect --disable-everything
      --disable-programs --disable-doc --disable-network
      --disable-avformat --disable-avfilter --disable-avdevice --disable-swscale
      --disable-swresample --disable-postproc
      --disable-w32threads --disable-pthreads --enable-x86asm --x86asmexe=nasm --disable-debug
      --extra-cflags=-msse2 --extra-cflags=-mfpmath=sse)
for d in "${decoders[@]}"; do opts+=("--enable-decoder=$d"); done
echo "${opts[*]}"
