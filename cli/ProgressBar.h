// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar ombrel-cli draws on standard error while it works through the files:
// files done of the total, MB per second and the time left. Drawn only when standard
// error is a terminal, at most ten times a second, and wiped at the end.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <functional>

class ProgressBar
{
public:
    // Shown when standard error is a terminal; drawn first when the first file is reached.
    ProgressBar();
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool shown() const { return m_shown; }
    // One more file to work on, after those before: its size is read only when the bar is
    // shown.
    void gathered(const QString& path);
    // The files before position are done.
    void reached(qsizetype position);
    // Takes the bar off the line while write prints to the terminal, then draws it again
    // when it is due.
    void aside(const std::function<void()>& write);
    // Wipes the bar, so that what follows on the terminal starts on a clean line.
    void finish();

private:
    void drawWhenDue();
    void draw();

    qsizetype m_done = 0;  // files done, as reached() last said
    qsizetype m_total = 0; // files gathered

    bool m_shown = false;
    bool m_sharesLine = false;  // the report goes to the same terminal
    bool m_drawn = false;       // the bar is on the line now
    std::deque<qint64> m_sizes; // of the files gathered and not yet done
    qint64 m_bytesDone = 0;
    qint64 m_bytesTotal = 0;
    QElapsedTimer m_started;
    qint64 m_lastDrawn = -1;
};
