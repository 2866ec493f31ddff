#include "engine/Cp936Table.h"

#include "engine/Charsets.h"
#include "engine/IcuConverter.h"
#include "engine/StrictEncoder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Code page 936's one- and two-byte sequences, taken once from ICU's strict converter, so
// that a GB2312 file decodes without a converter call per character. Only what ICU decodes
// is in it; whatever else a file holds goes back to ICU, which then tells a fault from a
// GB18030 file exactly as it always does.
struct Cp936Table {
    static constexpr char16_t None = 0xFFFF; // no character of code page 936 is U+FFFF
    char16_t single[256];
    char16_t pair[128][256]; // by lead byte - 0x80, then trail byte
    // The same characters in UTF-8, to write a GB2312 file as UTF-8 without UTF-16 between.
    // Every one of them is in the Basic Multilingual Plane: 3 bytes at most.
    struct Utf8 {
        char bytes[3];
        quint8 length; // 0: none
    };
    Utf8 singleUtf8[256];
    Utf8 pairUtf8[128][256];
};

const Cp936Table& cp936Table()
{
    static const std::unique_ptr<Cp936Table> table = [] {
        auto t = std::make_unique<Cp936Table>();
        Converter converter = OpenStrict(EncodingOf(Gb2312).charset);
        // The one character a sequence decodes to, None when it is not exactly one.
        const auto decode = [&converter](const char* bytes, int length) {
            UChar out[4];
            UErrorCode status = U_ZERO_ERROR;
            ucnv_resetToUnicode(converter.get());
            const int32_t n = ucnv_toUChars(converter.get(), out, 4, bytes, length, &status);
            return U_SUCCESS(status) && n == 1 ? char16_t(out[0]) : Cp936Table::None;
        };
        for (int b = 0; b < 256; ++b) {
            const char one = char(b);
            t->single[b] = decode(&one, 1);
        }
        for (int lead = 0x80; lead < 0x100; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                const char two[2] = {char(lead), char(trail)};
                t->pair[lead - 0x80][trail] = t->single[lead] == Cp936Table::None ? decode(two, 2) : Cp936Table::None;
            }
        }
        const auto utf8 = [](char16_t c) {
            Cp936Table::Utf8 u{};
            if (c != Cp936Table::None) {
                char out[4];
                u.length = quint8(PutUtf8(c, out));
                std::copy_n(out, u.length, u.bytes);
            }
            return u;
        };
        for (int b = 0; b < 256; ++b)
            t->singleUtf8[b] = utf8(t->single[b]);
        for (int lead = 0; lead < 128; ++lead)
            for (int trail = 0; trail < 256; ++trail)
                t->pairUtf8[lead][trail] = utf8(t->pair[lead][trail]);
        return t;
    }();
    return *table;
}

// GB2312 to UTF-8 straight from the table: DecodeWithCp936Table and the UTF-8 encoder in
// one pass, for the conversion made most. False as DecodeWithCp936Table.
bool transcodeCp936PartToUtf8(QByteArrayView bytes, const ByteSink& sink)
{
    const Cp936Table& table = cp936Table();
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    // Each sequence is written as the 4 bytes of its entry, of which only length count.
    constexpr qsizetype Room = 64 * 1024;
    char buffer[Room + 1];
    qsizetype i = 0;
    while (i < n) {
        // No byte read gives more than 3 bytes written.
        const qsizetype end = qMin(n, i + Room / 3);
        char* out = buffer;
        while (i < end) {
            const quint8 b = p[i];
            if (i + 1 < n) {
                const Cp936Table::Utf8& two = table.pairUtf8[b & 0x7F][p[i + 1]];
                if (b >= 0x80 && two.length != 0) {
                    std::memcpy(out, &two, 4);
                    out += two.length;
                    i += 2;
                    continue;
                }
            }
            const Cp936Table::Utf8& one = table.singleUtf8[b];
            if (one.length == 0)
                return false;
            std::memcpy(out, &one, 4);
            out += one.length;
            ++i;
        }
        sink(buffer, out - buffer);
    }
    return true;
}

} // namespace

bool DecodeWithCp936Table(QByteArrayView bytes, const TextSink& piece)
{
    const Cp936Table& table = cp936Table();
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    char16_t buffer[32 * 1024];
    qsizetype i = 0;
    while (i < n) {
        // Each sequence gives one character: this many bytes cannot overfill the buffer.
        const qsizetype end = qMin(n, i + qsizetype(std::size(buffer)));
        char16_t* out = buffer;
        while (i < end) {
            const quint8 b = p[i];
            if (i + 1 < n) {
                const char16_t two = table.pair[b & 0x7F][p[i + 1]];
                if (b >= 0x80 && two != Cp936Table::None) {
                    *out++ = two;
                    i += 2;
                    continue;
                }
            }
            const char16_t one = table.single[b];
            if (one == Cp936Table::None)
                return false;
            *out++ = one;
            ++i;
        }
        piece(QStringView(buffer, out - buffer));
    }
    return true;
}

bool TranscodeCp936ToUtf8(QByteArrayView bytes, const ByteSink& sink)
{
    constexpr qsizetype Part = 4 * 1024 * 1024;
    const qsizetype threads = qBound(1, int(std::thread::hardware_concurrency()), 8);
    if (threads == 1 || bytes.size() < 2 * Part)
        return transcodeCp936PartToUtf8(bytes, sink);

    qsizetype from = 0;
    while (from < bytes.size()) {
        std::vector<QByteArrayView> parts;
        while (qsizetype(parts.size()) < threads && from < bytes.size()) {
            qsizetype to = qMin(bytes.size(), from + Part);
            if (to < bytes.size()) {
                const qsizetype lineFeed = bytes.indexOf('\n', to - 1);
                to = lineFeed < 0 ? bytes.size() : lineFeed + 1;
            }
            parts.push_back(bytes.sliced(from, to - from));
            from = to;
        }
        struct Output {
            QByteArray bytes;
            bool converted = false;
            std::exception_ptr failure;
        };
        std::vector<Output> outputs(parts.size());
        const auto convert = [&parts, &outputs](size_t k) {
            try {
                outputs[k].bytes.reserve(parts[k].size() * 3 / 2 + 64);
                outputs[k].converted = transcodeCp936PartToUtf8(
                    parts[k], [&bytes = outputs[k].bytes](const char* data, qint64 size) { bytes.append(data, size); });
            } catch (...) {
                outputs[k].failure = std::current_exception();
            }
        };
        // Parts that get no thread (the system may refuse one) are converted here.
        std::vector<std::thread> workers;
        size_t started = 1;
        try {
            for (; started < parts.size(); ++started)
                workers.emplace_back(convert, started);
        } catch (const std::system_error&) {
        }
        convert(0);
        for (size_t k = started; k < parts.size(); ++k)
            convert(k);
        for (std::thread& worker : workers)
            worker.join();
        for (Output& output : outputs) {
            if (output.failure)
                std::rethrow_exception(output.failure);
            if (!output.converted)
                return false;
            sink(output.bytes.constData(), output.bytes.size());
        }
    }
    return true;
}
