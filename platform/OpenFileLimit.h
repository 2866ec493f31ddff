// SPDX-License-Identifier: GPL-3.0-or-later
// The process's limit of open files: raised as far as the system lets a process go, once at
// start, and read by whatever holds many files open at a time (a batched conversion run).
#pragma once

#include <QtGlobal>

// Raises the soft limit of open files to the hard one. The programs call it first in main:
// the soft limit many systems start a process with (1,024, or less in a container or under
// a service manager) is far below what the hard one allows. A refusal leaves it as it was.
void RaiseOpenFileLimit() noexcept;

// How many files the process may hold open now (its soft limit); a limit too large to
// matter answers the largest qint64.
qint64 OpenFileLimit() noexcept;
