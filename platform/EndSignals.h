// SPDX-License-Identifier: GPL-3.0-or-later
// The system's requests that the program end (on Linux SIGTERM, SIGINT and SIGHUP), caught
// for as long as an EndSignals lives, so that a run can finish or drop the files in
// progress and remove their temporary files first. Use one in any program that converts
// files, and end it with EndAsSignalled() once the run has stopped.
#pragma once

class EndSignals
{
public:
    // Catches the signals from now on. One at a time in a process; throws Error when the
    // system refuses.
    EndSignals();
    // The signals end the program at once again.
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Whether one was caught; from any thread.
    bool caught() const;
    // The one caught first, 0 while none was.
    int signalNumber() const;
    // Becomes readable when one is caught, for an event loop to wait on (QSocketNotifier);
    // Acknowledge() empties it.
    int descriptor() const;
    void acknowledge() const;
    // Ends the process as the signal caught first would have, so that the one that started
    // it sees which ended it. Only after caught().
    [[noreturn]] void endAsSignalled() const;
};
