// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the new files beside the originals, which say whose they are: the boot
// and the process (its pid namespace and pid) that made them, so that a run can tell the
// temporary files of processes that no longer exist, left by a kill or a power loss, from
// those of runs still under way, and remove them.
#pragma once

#include <QByteArray>

// A new temporary name, hidden by its leading dot:
// ".ombrel-BOOT-NAMESPACE-PID-XXXXXX".
QByteArray NewTemporaryName();

// Removes from the folder open as folder the temporary files of processes that no longer
// exist: those of another boot, and those of this boot and pid namespace whose pid is gone.
// A process's own, another namespace's (whose pids say nothing here), and names of any
// other form are left. Each folder is looked through once in the life of the process; any
// failure is left for a later run.
void RemoveDeadTemporaries(int folder) noexcept;
