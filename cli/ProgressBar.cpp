// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressBar.h"

#include "cli/CliText.h"

#include "platform/NativePath.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// Keeps a one-line progress bar on standard error. gathered() queues each file's size, reached()
// moves the sizes of finished files from that queue into the bytes done, and drawWhenDue() lets
// draw() print at most once per RedrawMs. aside() clears the line before output that shares the
// terminal, and finish() wipes it for good. When standard error is no terminal, files are counted
// but nothing is printed.
constexpr qint64 RedrawMs = 100;
constexpr int BarWidth = 24;

// 3725 seconds give 1:02:05, 125 give 2:05.
QString duration(qint64 seconds)
{
    return seconds >= 3600 ? QStringLiteral("%1:%2:%3")
                                 .arg(seconds / 3600)
                                 .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                           : QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The bar's text for done of total files, bytes done of all, after elapsed milliseconds.
QString ProgressLine(qsizetype done, qsizetype total, qint64 bytesDone, qint64 bytesTotal, qint64 elapsedMs)
{
    // Bytes decide when there are any; files that are all of size 0 go by number, and no files at
    // all give a full bar. 3 of 12 MB is 0.25, so 6 of the 24 cells are filled.
    const double fraction = bytesTotal > 0 ? double(bytesDone) / double(bytesTotal)
                            : total > 0    ? double(done) / double(total)
                                           : 1.0;
    const int filled = int(fraction * BarWidth);
    QString line = u'[' + QString(filled, u'#') + QString(BarWidth - filled, u'.') + QStringLiteral("] ");
    line += CliText::tr("%1/%2 files").arg(done).arg(total);
    if (elapsedMs > 0 && done > 0) {
        const double bytesPerMs = double(bytesDone) / double(elapsedMs);
        line += QStringLiteral("  ") + CliText::tr("%1 MB/s").arg(bytesPerMs * 1000.0 / 1e6, 0, 'f', 1);
        // 3 of 12 MB done in 2000 ms is 1500 bytes per ms, which leaves 6 seconds. While no bytes
        // are done, the average time per finished file is used instead; done > 0 above keeps that
        // from dividing by zero.
        const qint64 left = bytesPerMs > 0 ? qint64(double(bytesTotal - bytesDone) / bytesPerMs / 1000.0)
                                           : elapsedMs * (total - done) / done / 1000;
        line += QStringLiteral("  ") + CliText::tr("%1 left").arg(duration(left));
    }
    return line;
}

} // namespace

ProgressBar::ProgressBar()
    : m_shown(::isatty(STDERR_FILENO) == 1)
    , m_sharesLine(m_shown && ::isatty(STDOUT_FILENO) == 1)
{
    if (m_shown)
        m_started.start();
}

void ProgressBar::gathered(const QString& path)
{
    ++m_total;
    if (!m_shown)
        return;
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(NativePath(path).constData(), unknown);
    // A size that cannot be read enters as 0, since reached() takes one queue entry per file.
    m_sizes.push_back(unknown ? 0 : qint64(size));
    m_bytesTotal += m_sizes.back();
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::reached(qsizetype position)
{
    if (!m_shown)
        return;
    // Sizes leave in the order gathered() added them, so position must not go back: a later call
    // would then take sizes of files not yet done.
    for (; m_done < position && !m_sizes.empty(); ++m_done) {
        m_bytesDone += m_sizes.front();
        m_sizes.pop_front();
    }
    m_done = position; // drawn now or at the next chance
    drawWhenDue();
}

void ProgressBar::aside(const std::function<void()>& write)
{
    // Lines printed to another place than the terminal leave the bar where it is.
    if (m_sharesLine && m_drawn) {
        std::fputs("\r\033[K", stderr);
        m_drawn = false;
    }
    write();
    if (m_shown)
        drawWhenDue();
}

void ProgressBar::drawWhenDue()
{
    // The starting value -1 lets the first draw through at once.
    if (m_lastDrawn >= 0 && m_started.elapsed() - m_lastDrawn < RedrawMs) {
        // A bar taken off for a line comes back with that line's count, at the next chance.
        return;
    }
    draw();
}

void ProgressBar::finish()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    // Makes a second call, such as the destructor's, do nothing.
    m_shown = false;
}

void ProgressBar::draw()
{
    const qsizetype done = m_done;
    m_lastDrawn = m_started.elapsed();
    const QByteArray line = ProgressLine(done, m_total, m_bytesDone, m_bytesTotal, m_lastDrawn).toLocal8Bit();
    std::fprintf(stderr, "\r\033[K%s", line.constData());
    std::fflush(stderr);
    m_drawn = true;
}
