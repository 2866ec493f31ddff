// ombrel-cli's jobs, from the command line to the exit status: convert the files (or, with
// --dry-run, say what converting would do), or detect what each file is. Every failure is
// caught here.
#pragma once

#include <QStringList>

// The exit statuses.
constexpr int ExitFine = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;

// arguments without the program's name; answers the exit status.
int RunCli(const QStringList& arguments);
