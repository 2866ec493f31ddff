// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/LowOpenFileLimit.h"

#include <gtest/gtest.h>

// Lowers only the soft limit, for the whole process; the hard one stays, so raising it back needs
// no privilege.
LowOpenFileLimit::LowOpenFileLimit(rlim_t files)
{
    EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &m_before), 0);
    struct rlimit low = m_before;
    low.rlim_cur = files;
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
}

LowOpenFileLimit::~LowOpenFileLimit()
{
    setrlimit(RLIMIT_NOFILE, &m_before);
}
