// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the new files beside the originals, which say whose they are: the boot
// and the process (its pid namespace and pid) that made them, and the inodes of the new
// file and of the original it is to replace, so that a run can tell the temporary files of
// processes that no longer exist, left by a kill or a power loss, from those of runs still
// under way, and remove them only when they hold what their name says.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// A new temporary name, hidden by its leading dot, for the new file of inode newInode that
// is to replace the file of inode original, the inodes in hex:
// ".ombrel-BOOT-NAMESPACE-PID-NEW-ORIGINAL-XXXXXX". A newInode of 0 (not known yet) is for
// a name that no exchange ever takes part in.
QByteArray NewTemporaryName(quint64 newInode, quint64 original);

// Removes from the folder open as folder the temporary files of processes that no longer
// exist (those of another boot, and those of this boot and pid namespace whose pid is
// gone) that are what their name says: the new file (its inode, or a name no exchange took
// part in) or the original an exchange took out. Under such a name any other file is
// another program's that an exchange took out and could not put back, and is left, as are
// a process's own, another namespace's (whose pids say nothing here), and names of any
// other form. Any failure is left for a later run.
void RemoveDeadTemporaries(int folder) noexcept;
