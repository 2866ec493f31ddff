// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OpenFileLimit.h"

#include <limits>
#include <sys/resource.h>

// Raises the soft limit of open descriptors to the hard one, which needs no privilege, and reports
// the soft limit as it stands when asked.
void RaiseOpenFileLimit() noexcept
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

qint64 OpenFileLimit() noexcept
{
    struct rlimit limit {};
    // No limit, or none to be learned, reads as the largest number.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur > rlim_t(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(limit.rlim_cur);
}
