// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark driver: what each design of the judge makes of each file, for
// plausibility-bench.sh to compare on the same corpus: the cost of each reading in the
// language models (Readings.h), and the guesses of uchardet and of ICU's detector.
//
//   ombrel-readings LIST
//
// LIST holds one path a line. Prints a line a file: path, uchardet's charset, ICU's
// charset, then for each reading (in ReadingSources' order) its cost in bits or "-".
#include "engine/EncodingDetection.h"
#include "engine/Readings.h"
#include "platform/NativePath.h"

#include <QFile>

#include <unicode/ucsdet.h>
#include <uchardet/uchardet.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

QByteArray uchardetGuess(const QByteArray& bytes)
{
    const std::unique_ptr<struct uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (uchardet_handle_data(detector.get(), bytes.data(), size_t(bytes.size())) != 0)
        return "-";
    uchardet_data_end(detector.get());
    const QByteArray name(uchardet_get_charset(detector.get()));
    return name.isEmpty() ? "-" : name;
}

QByteArray icuGuess(const QByteArray& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector*)> detector(ucsdet_open(&status), ucsdet_close);
    ucsdet_setText(detector.get(), bytes.data(), int32_t(bytes.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || !match)
        return "-";
    return QByteArray(ucsdet_getName(match, &status));
}

} // namespace

int main(int argc, char** argv)
{
    QFile list(QFile::decodeName(argc == 2 ? argv[1] : ""));
    if (argc != 2 || !list.open(QIODevice::ReadOnly)) {
        std::fputs("usage: ombrel-readings LIST\n", stderr);
        return 2;
    }
    while (!list.atEnd()) {
        QByteArray line = list.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QFile file(PathFromNative(line));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const TextSample sample = ReadTextSample(file, file.fileName());
        QByteArray out = line + '\t' + uchardetGuess(sample.bytes) + '\t' + icuGuess(sample.bytes);
        const Readings readings(sample, HUGE_VAL);
        for (const Reading& reading : readings.all())
            out += '\t' + (reading.bits ? QByteArray::number(*reading.bits, 'f', 1) : QByteArray("-"));
        std::puts(out.constData());
    }
    return 0;
}
