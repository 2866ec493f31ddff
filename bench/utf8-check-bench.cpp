// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-file UTF-8 check before a file is left alone as UTF-8: our validator
// (Utf8WellFormedPrefix) against ICU's two ways of telling well-formed UTF-8, its strict
// UTF-8 converter and u_strFromUTF8's preflight, on Chinese text, mostly-ASCII markup and
// a mix, 64 MiB each. Rounds interleaved; the medians of seven, and each ICU way's time as
// a ratio of ours.
#include "engine/EncodingDetection.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Must stay within int32_t, since icuPreflight casts the byte count to it.
constexpr qsizetype Size = 64 * 1024 * 1024;

QByteArray filled(const QByteArray &unit)
{
    // Whole units only, so no character is cut at the end. The division rounds down: the 44-byte
    // mixed unit fits 1525201 times, 20 bytes short of Size.
    return unit.repeated(Size / unit.size());
}

bool ours(const QByteArray &bytes)
{
    return Utf8WellFormedPrefix(bytes) == bytes.size();
}

bool icuConverter(const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("UTF-8", &status);
    // ICU's default callback replaces malformed bytes and carries on, which would end in success;
    // stopping turns them into an error status.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    static UChar buffer[64 * 1024];
    const char *source = bytes.constData();
    const char *const end = source + bytes.size();
    for (;;) {
        UChar *target = buffer;
        // ICU calls return at once when status already holds a failure, so the overflow of the
        // last pass has to be cleared.
        status = U_ZERO_ERROR;
        // source moves on with each call while target starts over, so the decoded text is
        // overwritten. Flush is true so that a sequence cut off at the end counts as an error.
        ucnv_toUnicode(converter, &target, buffer + std::size(buffer), &source, end, nullptr, true, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
    }
    ucnv_close(converter);
    return U_SUCCESS(status);
}

bool icuPreflight(const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.constData(), int32_t(bytes.size()), &status);
    // With no room for output, overflow is the normal result for well-formed, non-empty text;
    // malformed bytes give another error.
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With seven values this is index 3, the true middle.
    return values[values.size() / 2];
}

} // namespace

int main()
{
    const struct {
        const char *name;
        QByteArray bytes;
    } texts[] = {
        {"Chinese", filled("中文网页的正文，第一段落。\n")},
        {"markup", filled("<p class=\"body\">Plain markup with a link <a href=\"x.htm\">here</a>.</p>\n")},
        {"mixed", filled("<td>第一章 总则</td><td>Section 1</td>\n")},
    };
    const struct {
        const char *name;
        std::function<bool(const QByteArray &)> check;
    } ways[] = {{"ours", ours}, {"ICU converter", icuConverter}, {"ICU u_strFromUTF8", icuPreflight}};
    constexpr int Rounds = 7;
    for (const auto &text : texts) {
        std::vector<std::vector<double>> seconds(std::size(ways));
        for (int round = 0; round < Rounds; ++round) {
            for (size_t w = 0; w < std::size(ways); ++w) {
                QElapsedTimer timer;
                timer.start();
                if (!ways[w].check(text.bytes))
                    std::fprintf(stderr, "%s says %s is not UTF-8\n", ways[w].name, text.name);
                seconds[w].push_back(double(timer.nsecsElapsed()) / 1e9);
            }
        }
        // The first entry of ways must stay ours, as every ratio is taken against it.
        const double base = median(seconds[0]);
        for (size_t w = 0; w < std::size(ways); ++w) {
            const double s = median(seconds[w]);
            // MB is a million bytes: 0.01 s prints 6711 MB/s. A ratio above 1 means slower than
            // ours.
            std::printf("%-8s %-18s %8.0f MB/s  %5.2f x ours\n", text.name, ways[w].name, double(Size) / s / 1e6,
                        s / base);
        }
    }
}
