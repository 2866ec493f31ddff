// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ErrorSentences.h"

#include <gtest/gtest.h>

// Compares both forms of each error and names the expected sentence in a failure, since the loop
// hides the case.
void ExpectSentences(std::initializer_list<ErrorSentence> cases)
{
    for (const ErrorSentence& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.error.message(), QString::fromUtf8(c.message));
        EXPECT_STREQ(c.error.what(), c.message);
    }
}
