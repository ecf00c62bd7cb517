/*
 * Maps each 8-bit grey through a 256-entry table to an opaque grey RGB32 pixel, row by row through
 * each image's own scan lines. Apply chooses between two paths. On x86-64 GCC or Clang builds
 * whose CPU has AVX-512 F, BW and VBMI, a cached check selects the 64-pixel permute path;
 * otherwise the portable loop runs. Both paths finish a row's leftover pixels one at a time.
 * `shown` must already be Format_RGB32 with at least the size of `greys`.
 */
#include "imager/inspect/GreyTable.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVAN_GREY_TABLE_AVX512 1
#endif

namespace grey_table {

void ApplyPortable(const QImage& greys, const Table& table, QImage& shown) {
    // The table is expanded once into 256 finished pixels, so each pixel costs one load and one
    // store.
    std::array<QRgb, 256> colours;
    for (int grey = 0; grey < 256; ++grey)
        colours[grey] = qRgb(table[grey], table[grey], table[grey]);
    const int width = greys.width();
    for (int y = 0; y < greys.height(); ++y) {
        const uchar* in = greys.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(shown.scanLine(y));
        int x = 0;
        // Four lookups before their stores: the loads need not wait on each store.
        for (; x + 4 <= width; x += 4) {
            const QRgb a = colours[in[x]], b = colours[in[x + 1]];
            const QRgb c = colours[in[x + 2]], d = colours[in[x + 3]];
            out[x] = a;
            out[x + 1] = b;
            out[x + 2] = c;
            out[x + 3] = d;
        }
        for (; x < width; ++x)
            out[x] = colours[in[x]];
    }
}

#ifdef ORVAN_GREY_TABLE_AVX512
namespace {

// 64 greys a step: two 128-entry byte permutes, the greys' top bit choosing between them,
// then a third permute spreads each quarter's bytes to 0xffGGGGGG.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
ApplyAvx512(const QImage& greys, const Table& table, QImage& shown) {
    // The four registers hold table entries 0-63, 64-127, 128-191 and 192-255.
    const __m512i low0 = _mm512_loadu_si512(table.data());
    const __m512i low1 = _mm512_loadu_si512(table.data() + 64);
    const __m512i high0 = _mm512_loadu_si512(table.data() + 128);
    const __m512i high1 = _mm512_loadu_si512(table.data() + 192);
    // Mask bits 0-2 of each 4-byte pixel are set, so bytes 0-2 take mapped greys and byte 3 keeps
    // the 0xff of opaque.
    constexpr __mmask64 kColourBytes = 0x7777777777777777;
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    // Bytes 0-2 of pixel i of quarter q take mapped byte 16q + i; byte 3 keeps opaque's 0xff.
    alignas(64) uchar spreadIndex[4][64];
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i < 64; ++i)
            spreadIndex[q][i] = static_cast<uchar>(16 * q + i / 4);
    __m512i spread[4];
    for (int q = 0; q < 4; ++q)
        spread[q] = _mm512_load_si512(spreadIndex[q]);
    const int width = greys.width();
    for (int y = 0; y < greys.height(); ++y) {
        const uchar* in = greys.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(shown.scanLine(y));
        int x = 0;
        for (; x + 64 <= width; x += 64) {
            const __m512i grey = _mm512_loadu_si512(in + x);
            // Each permute uses the low 7 bits of a grey to index the 128 entries of its pair, so
            // `low` is right for greys 0-127 and `high` for greys 128-255. The grey's top bit,
            // taken by movepi8_mask, picks between them.
            const __m512i low = _mm512_permutex2var_epi8(low0, grey, low1);
            const __m512i high = _mm512_permutex2var_epi8(high0, grey, high1);
            const __m512i mapped = _mm512_mask_blend_epi8(_mm512_movepi8_mask(grey), low, high);
            // Quarter q writes pixels x+16q to x+16q+15 from mapped bytes 16q to 16q+15.
            for (int q = 0; q < 4; ++q)
                _mm512_storeu_si512(out + x + 16 * q, _mm512_mask_permutexvar_epi8(
                                                          opaque, kColourBytes, spread[q], mapped));
        }
        for (; x < width; ++x)
            out[x] = qRgb(table[in[x]], table[in[x]], table[in[x]]);
    }
}

// The static local queries the CPU once, on the first call, and reuses the answer afterwards.
bool HasByteTables() {
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}

} // namespace
#endif

void Apply(const QImage& greys, const Table& table, QImage& shown) {
#ifdef ORVAN_GREY_TABLE_AVX512
    if (HasByteTables()) {
        ApplyAvx512(greys, table, shown);
        return;
    }
#endif
    ApplyPortable(greys, table, shown);
}

} // namespace grey_table
