// SPDX-License-Identifier: GPL-3.0-or-later
// Lowers the open-file limit for a test's lifetime, so that a run's batches (a share of the
// limit) are small, and puts it back after.
#pragma once

#include <sys/resource.h>

class LowOpenFileLimit
{
public:
    explicit LowOpenFileLimit(rlim_t files);
    ~LowOpenFileLimit();
    LowOpenFileLimit(const LowOpenFileLimit&) = delete;
    LowOpenFileLimit& operator=(const LowOpenFileLimit&) = delete;

private:
    struct rlimit m_before {};
};
