// SPDX-License-Identifier: GPL-3.0-or-later
// The path a system call names, for fault doubles of the system-call seam that tell calls
// apart by the file they are about rather than by their order.
#pragma once

#include <QByteArray>

// name in the folder open as folder (AT_FDCWD: the working folder), or the folder itself
// for an empty name or ".", as the kernel tells the folder's path; name itself when it
// is absolute.
QByteArray PathAt(int folder, const char* name);
