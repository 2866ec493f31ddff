// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/CallPath.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Turns a folder descriptor and a name into one path, asking getcwd or the descriptor's /proc
// link, so the folder must still be open.
QByteArray PathAt(int folder, const char* name)
{
    if (name[0] == '/')
        return name;
    char target[4096];
    const ssize_t length = folder == AT_FDCWD ? (getcwd(target, sizeof target) ? ssize_t(std::strlen(target)) : -1)
                                              : readlink(("/proc/self/fd/" + QByteArray::number(folder)).constData(),
                                                         target, sizeof target);
    // readlink adds no NUL, so the length bounds the copy.
    const QByteArray at(target, length > 0 ? length : 0);
    return name[0] == '\0' || std::strcmp(name, ".") == 0 ? at : at + '/' + name;
}
