#include "JsonEscape.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The AVX2 path is compiled for its own functions only and taken when the processor has it.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define POSTLYNE_ESCAPE_AVX2
#include <immintrin.h>
#endif

namespace lettertool {

namespace {

    // What one byte becomes; copied as a whole, of which the first `length` bytes count.
    struct Escape {
        char bytes[7];
        unsigned char length;
    };
    static_assert(sizeof(Escape) == 8);

    using EscapeTable = std::array<Escape, 256>;

    constexpr EscapeTable makeTable(HighBytes high)
    {
        constexpr char hex[] = "0123456789abcdef";
        EscapeTable table {};
        for (int c = 0; c < 256; ++c) {
            Escape& e = table[c];
            auto named = [&e](char name) {
                e.bytes[0] = '\\';
                e.bytes[1] = name;
                e.length = 2;
            };
            switch (c) {
            case '"':
            case '\\':
                named(char(c));
                continue;
            case '\b':
                named('b');
                continue;
            case '\f':
                named('f');
                continue;
            case '\n':
                named('n');
                continue;
            case '\r':
                named('r');
                continue;
            case '\t':
                named('t');
                continue;
            default:
                break;
            }
            if (c < 0x20 || c == 0x7f) {
                const char unicode[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 15] };
                for (int i = 0; i < 6; ++i)
                    e.bytes[i] = unicode[i];
                e.length = 6;
            } else if (c >= 0x80 && high == HighBytes::Latin1) {
                e.bytes[0] = char(0xc0 | (c >> 6));
                e.bytes[1] = char(0x80 | (c & 0x3f));
                e.length = 2;
            } else {
                e.bytes[0] = char(c);
                e.length = 1;
            }
        }
        return table;
    }

    constexpr EscapeTable Latin1Table = makeTable(HighBytes::Latin1);
    constexpr EscapeTable AsIsTable = makeTable(HighBytes::AsIs);

    char* escapeOne(const EscapeTable& table, char c, char* out)
    {
        const Escape& e = table[static_cast<unsigned char>(c)];
        std::memcpy(out, &e, sizeof e);
        return out + e.length;
    }

#if defined(__SSE2__)
    constexpr std::ptrdiff_t Block = 64;

    // One bit for each of the 64 bytes at `p` that is not copied as it is.
    template <HighBytes high> std::uint64_t escapeMask(const char* p)
    {
        std::uint64_t mask = 0;
        for (int i = 0; i < Block; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            __m128i special;
            if constexpr (high == HighBytes::Latin1) {
                // Adding one turns DEL and every byte from 0x80 on negative, so one signed
                // comparison finds them together with the controls.
                special = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(1)), _mm_set1_epi8(0x21));
            } else {
                special = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v),
                    _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f)));
            }
            special = _mm_or_si128(special,
                _mm_or_si128(
                    _mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
            mask |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(special))) << i;
        }
        return mask;
    }
#endif

    template <HighBytes high> char* escapePlain(const char* in, const char* end, char* out)
    {
        const EscapeTable& table = high == HighBytes::Latin1 ? Latin1Table : AsIsTable;
        for (; in < end; ++in)
            out = escapeOne(table, *in, out);
        return out;
    }

#if defined(__SSE2__)
    // Copies the bytes with wide stores up to each byte that needs an escape, found
    // by `maskOf` (one bit for each of the 64 bytes at a place that is not copied as
    // it is). The stores reach up to a block past the bytes they are meant for: the
    // input keeps two blocks in hand for that, the output has its slack. Inlined into
    // each path, so that the copies are as wide as the path's registers.
    template <HighBytes high, typename MaskOf>
    [[gnu::always_inline]] inline char* escapeByRuns(
        const char* in, const char* end, char* out, MaskOf maskOf)
    {
        const EscapeTable& table = high == HighBytes::Latin1 ? Latin1Table : AsIsTable;
        while (end - in >= 2 * Block) {
            std::uint64_t mask = maskOf(in);
            const char* from = in;
            while (mask) {
                const int k = std::countr_zero(mask);
                const char* special = in + k;
                std::memcpy(out, from, Block);
                out += special - from;
                if (*special == '\r' && k + 1 < Block && special[1] == '\n') {
                    // Most escapes are the CR LF that ends a line: one step for the pair.
                    std::memcpy(out, "\\r\\n", 4);
                    out += 4;
                    from = special + 2;
                    mask &= mask - 1;
                } else {
                    out = escapeOne(table, *special, out);
                    from = special + 1;
                }
                mask &= mask - 1;
            }
            std::memcpy(out, from, Block);
            out += in + Block - from;
            in += Block;
        }
        return escapePlain<high>(in, end, out);
    }

    template <HighBytes high> char* escapeSse2(const char* in, const char* end, char* out)
    {
        return escapeByRuns<high>(in, end, out, escapeMask<high>);
    }
#endif

#if defined(POSTLYNE_ESCAPE_AVX2)
    // escapeMask, the same comparisons on registers of 32 bytes.
    template <HighBytes high>
    __attribute__((target("avx2,bmi"))) std::uint64_t escapeMaskAvx2(const char* p)
    {
        std::uint64_t mask = 0;
        for (int i = 0; i < Block; i += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            __m256i special;
            if constexpr (high == HighBytes::Latin1) {
                special = _mm256_cmpgt_epi8(
                    _mm256_set1_epi8(0x21), _mm256_add_epi8(v, _mm256_set1_epi8(1)));
            } else {
                special = _mm256_or_si256(
                    _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(0x1f)), v),
                    _mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x7f)));
            }
            special = _mm256_or_si256(special,
                _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')),
                    _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\'))));
            mask |= std::uint64_t(std::uint32_t(_mm256_movemask_epi8(special))) << i;
        }
        return mask;
    }

    template <HighBytes high>
    __attribute__((target("avx2,bmi"))) char* escapeAvx2(const char* in, const char* end, char* out)
    {
        return escapeByRuns<high>(in, end, out, escapeMaskAvx2<high>);
    }
#endif

#if defined(POSTLYNE_ESCAPE_AVX2)
    // Without a branch on where the escapes stand: in text with a line end every
    // fifty bytes the copying by runs mispredicts once a block. Every byte that needs
    // an escape becomes two, a first one ('\\', or the lead byte of a Latin-1
    // character) and a second one (the escape's letter, the byte itself, or the
    // character's last byte); the second bytes of 32 input bytes are spread to
    // their places in the output with one expand, the first ones into the gaps with
    // another. A block with a control that is written as \u00XX goes the plain way.
    template <HighBytes high>
    __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi2,popcnt"))) char*
    escapeAvx512(const char* in, const char* end, char* out)
    {
        // The letters of the controls that have one, by their number.
        alignas(64) static constexpr char ControlLetter[64]
            = { 0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r' };
        const __m512i letters = _mm512_load_si512(ControlLetter);
        // Each input byte has two places, first and second; bit 2i is the first of byte i.
        constexpr std::uint64_t FirstPlaces = 0x5555555555555555;
        constexpr std::uint64_t SecondPlaces = 0xAAAAAAAAAAAAAAAA;
        while (end - in >= Block) {
            const __m512i v = _mm512_loadu_si512(in);
            const __mmask64 control = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(0x20));
            const __m512i letter = _mm512_maskz_permutexvar_epi8(control, v, letters);
            const __mmask64 unnamed
                = _mm512_mask_cmpeq_epi8_mask(control, letter, _mm512_setzero_si512())
                | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(0x7f));
            if (unnamed) {
                out = escapePlain<high>(in, in + Block, out);
                in += Block;
                continue;
            }
            __mmask64 twoBytes = control | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"'))
                | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\\'));
            __m512i second = _mm512_mask_mov_epi8(v, control, letter);
            __m512i first = _mm512_set1_epi8('\\');
            // Eight-bit bytes are rare in mail: a block without them takes the cheaper
            // way, where every first byte is a backslash.
            bool leadBytes = false;
            if constexpr (high == HighBytes::Latin1) {
                const __mmask64 eightBit = _mm512_movepi8_mask(v);
                leadBytes = eightBit != 0;
                if (leadBytes) {
                    twoBytes |= eightBit;
                    second = _mm512_mask_mov_epi8(
                        second, eightBit, _mm512_and_si512(v, _mm512_set1_epi8(char(0xbf))));
                    first = _mm512_mask_mov_epi8(first, eightBit, _mm512_set1_epi8(char(0xc2)));
                    first = _mm512_mask_mov_epi8(first,
                        _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(char(0xc0))),
                        _mm512_set1_epi8(char(0xc3)));
                }
            }
            for (int half = 0; half < 2; ++half) {
                const std::uint32_t two = std::uint32_t(twoBytes >> (32 * half));
                const unsigned length = 32 + unsigned(std::popcount(two));
                // The places that are taken, then which of them are second bytes; the
                // rest of the first `length` are first bytes.
                const std::uint64_t taken = _pdep_u64(two, FirstPlaces) | SecondPlaces;
                const std::uint64_t seconds = _pext_u64(SecondPlaces, taken);
                const std::uint64_t firsts = _bzhi_u64(~seconds, length);
                __m512i result = _mm512_maskz_expand_epi8(seconds, second);
                if (leadBytes)
                    result = _mm512_mask_expand_epi8(
                        result, firsts, _mm512_maskz_compress_epi8(two, first));
                else
                    result = _mm512_mask_mov_epi8(result, firsts, first);
                _mm512_storeu_si512(out, result);
                out += length;
                // The upper 32 bytes down, for the second half. (The masked form: the
                // plain one leaves lanes undefined, which the compiler warns of.)
                second = _mm512_maskz_shuffle_i64x2(0xff, second, second, 0xee);
                if (leadBytes)
                    first = _mm512_maskz_shuffle_i64x2(0xff, first, first, 0xee);
            }
            in += Block;
        }
        return escapePlain<high>(in, end, out);
    }
#endif

    template <HighBytes high>
    char* escapeAlong(EscapePath path, const char* in, std::ptrdiff_t size, char* out)
    {
        const char* const end = in + size;
        switch (path) {
        case EscapePath::Avx512:
#if defined(POSTLYNE_ESCAPE_AVX2)
            return escapeAvx512<high>(in, end, out);
#else
            break;
#endif
        case EscapePath::Avx2:
#if defined(POSTLYNE_ESCAPE_AVX2)
            return escapeAvx2<high>(in, end, out);
#else
            break;
#endif
        case EscapePath::Sse2:
#if defined(__SSE2__)
            return escapeSse2<high>(in, end, out);
#else
            break;
#endif
        case EscapePath::Plain:
            break;
        }
        return escapePlain<high>(in, end, out);
    }

} // namespace

bool escapePathAvailable(EscapePath path)
{
    switch (path) {
    case EscapePath::Plain:
        return true;
    case EscapePath::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case EscapePath::Avx512:
#if defined(POSTLYNE_ESCAPE_AVX2)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2")
            && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
        return false;
#endif
    case EscapePath::Avx2:
#if defined(POSTLYNE_ESCAPE_AVX2)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#else
        return false;
#endif
    }
    return false;
}

EscapePath fastestEscapePath()
{
    static const EscapePath fastest = escapePathAvailable(EscapePath::Avx512) ? EscapePath::Avx512
        : escapePathAvailable(EscapePath::Avx2)                               ? EscapePath::Avx2
        : escapePathAvailable(EscapePath::Sse2)                               ? EscapePath::Sse2
                                                                              : EscapePath::Plain;
    return fastest;
}

char* escapeJson(const char* in, std::ptrdiff_t size, char* out, HighBytes high, EscapePath path)
{
    return high == HighBytes::Latin1 ? escapeAlong<HighBytes::Latin1>(path, in, size, out)
                                     : escapeAlong<HighBytes::AsIs>(path, in, size, out);
}

char* escapeJson(const char* in, std::ptrdiff_t size, char* out, HighBytes high)
{
    return escapeJson(in, size, out, high, fastestEscapePath());
}

} // namespace lettertool
