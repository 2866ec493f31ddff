// SPDX-License-Identifier: GPL-3.0-or-later
// ombrel-cli's jobs, from the command line to the exit status: convert the files (or, with
// --dry-run, say what converting would do), or detect what each file is. Every failure is
// caught here. SIGTERM, SIGINT and SIGHUP stop a job between files: the files whose new
// bytes are not on the disk yet are left as they were, no temporary file remains, a line
// on standard error says how many were converted and how many not worked on, and the
// program then ends by that signal.
#pragma once

#include <QStringList>

// The exit statuses.
constexpr int ExitFine = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;

// arguments without the program's name; answers the exit status.
int RunCli(const QStringList& arguments);
