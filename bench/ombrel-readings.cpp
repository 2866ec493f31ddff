// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark driver: what each design of the judge makes of each file, for
// plausibility-bench.sh to compare on the same corpus: the cost of each reading in the
// language models (Readings.h), and the guesses of uchardet and of ICU's detector.
//
//   ombrel-readings LIST
//   ombrel-readings --time RUNS LIST
//
// LIST holds one path a line. Prints a line a file: path, uchardet's charset, ICU's
// charset, then for each reading (in ReadingSources' order) its cost in bits or "-".
// With --time: the processor time the judge (JudgeText) takes a file, on the samples of
// LIST's files held in memory, judged RUNS times over (the least and the median of the
// runs, in microseconds a file; the thread's own time, so that other processes count
// less).
#include "engine/EncodingDetection.h"
#include "engine/Readings.h"
#include "engine/TextPlausibility.h"
#include "platform/Error.h"
#include "platform/NativePath.h"

#include <QFile>

#include <algorithm>
#include <ctime>
#include <vector>

#include <uchardet/uchardet.h>
#include <unicode/ucsdet.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

QByteArray uchardetGuess(const QByteArray &bytes)
{
    const std::unique_ptr<struct uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (uchardet_handle_data(detector.get(), bytes.data(), size_t(bytes.size())) != 0)
        return "-";
    uchardet_data_end(detector.get());
    const QByteArray name(uchardet_get_charset(detector.get()));
    return name.isEmpty() ? "-" : name;
}

QByteArray icuGuess(const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector *)> detector(ucsdet_open(&status), ucsdet_close);
    ucsdet_setText(detector.get(), bytes.data(), int32_t(bytes.size()), &status);
    const UCharsetMatch *match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || !match)
        return "-";
    return QByteArray(ucsdet_getName(match, &status));
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int timeJudge(int runs, QFile &list)
{
    struct Judged {
        TextSample sample;
        EncodingCode code;
        QString path;
    };
    std::vector<Judged> files;
    while (!list.atEnd()) {
        const QByteArray line = list.readLine().trimmed();
        QFile file(PathFromNative(line));
        if (line.isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        const EncodingCode code = ClassifyContent(file, file.fileName());
        file.seek(0);
        files.push_back({ReadTextSample(file, file.fileName()), code, file.fileName()});
    }
    std::vector<double> perFile;
    for (int run = 0; run < runs; ++run) {
        const double start = threadSeconds();
        for (const Judged &file : files) {
            try {
                JudgeText(file.sample, file.code, file.path);
            } catch (const Error &) {
            }
        }
        perFile.push_back((threadSeconds() - start) * 1e6 / double(std::max<size_t>(files.size(), 1)));
    }
    std::sort(perFile.begin(), perFile.end());
    std::printf("%zu files: %.1f µs a file at least, %.1f the median of %d runs\n", files.size(), perFile.front(),
                perFile[perFile.size() / 2], runs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool timing = argc == 4 && QByteArray(argv[1]) == "--time";
    QFile list(QFile::decodeName(argc == 2 ? argv[1] : timing ? argv[3] : ""));
    if ((argc != 2 && !timing) || !list.open(QIODevice::ReadOnly)) {
        std::fputs("usage: ombrel-readings [--time RUNS] LIST\n", stderr);
        return 2;
    }
    if (timing)
        return timeJudge(std::max(1, QByteArray(argv[2]).toInt()), list);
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
        for (const Reading &reading : readings.all())
            out += '\t' + (reading.bits ? QByteArray::number(*reading.bits, 'f', 1) : QByteArray("-"));
        std::puts(out.constData());
    }
    return 0;
}
