// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the charset declaration rewrite on arbitrary text. Rewritten in pieces of
// any sizes it must give what it gives on the whole text, and what it gives must declare
// the target's charset wherever it declares one. The first byte chooses the target, the
// file's name and how the rest becomes text: as UTF-8, or as raw UTF-16 units (any text at
// all, lone surrogates included); the second seeds the sizes of the pieces.
#include "engine/CharsetTag.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

QString rewrittenInPieces(const QString& text, EncodingCode code, const QString& path, std::minstd_rand& sizes)
{
    CharsetTagFilter filter(code, path);
    filter.start();
    QString written, pending;
    for (qsizetype fed = 0; fed < text.size();) {
        const qsizetype step = qsizetype(sizes() % 1500) + 1;
        pending += QStringView(text).sliced(fed, qMin(step, text.size() - fed));
        fed += step;
        const bool last = fed >= text.size();
        const qsizetype cut = last ? pending.size() : filter.cut(pending);
        if (cut < 0 || cut > pending.size())
            std::abort();
        if (cut == 0 && !last)
            continue;
        QString piece = pending.left(cut);
        pending.remove(0, cut);
        filter.filter(piece, last);
        written += piece;
    }
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data + 2);
    const qsizetype length = qsizetype(size - 2);
    QString text;
    if (data[0] & 1) {
        text.resize(length / 2);
        std::memcpy(text.data(), rest, size_t(length / 2 * 2));
    } else {
        text = QString::fromUtf8(rest, length);
    }
    static const EncodingCode codes[] = {Gb2312, Utf8, Utf8WithoutMark, Utf16Le};
    static const char* const paths[] = {"", "/d/a.htm", "/d/a.xhtml", "/d/a.xml"};
    const EncodingCode code = codes[(data[0] >> 1) % 4];
    const QString path = QString::fromLatin1(paths[(data[0] >> 3) % 4]);
    std::minstd_rand sizes(data[1] + 1);

    const QString whole = RewriteCharsetTag(text, code, path);
    if (rewrittenInPieces(text, code, path, sizes) != whole)
        std::abort();
    // Removing a tag may join what stood around it; only the mark then declares UTF-16.
    const QString declared = DeclaredCharset(QStringView(whole));
    if (code != Utf16Le && !declared.isEmpty() && !LabelNames(declared, code))
        std::abort();
    return 0;
}
