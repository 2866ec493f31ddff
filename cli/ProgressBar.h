// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar ombrel-cli draws on standard error while it works through the files:
// files done of the total, MB per second and the time left. Drawn only when standard
// error is a terminal, at most ten times a second, and wiped at the end.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <functional>

class ProgressBar
{
public:
    // Reads the size of each file only when the bar is drawn.
    explicit ProgressBar(const QStringList& paths);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool shown() const { return m_shown; }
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

    qsizetype m_done = 0; // files done, as reached() last said

    bool m_shown = false;
    bool m_sharesLine = false; // the report goes to the same terminal
    bool m_drawn = false;      // the bar is on the line now
    QList<qint64> m_bytesBefore; // the bytes of the files before each position, and in all
    QElapsedTimer m_started;
    qint64 m_lastDrawn = -1;
};
