// SPDX-License-Identifier: GPL-3.0-or-later
// The system's own words in a message: its reason for an errno, or a text the C library
// wrote. They come in the character set of the user's locale (GBK under zh_CN.GBK), which
// Qt's "local 8-bit" texts, always UTF-8 on Linux, do not follow.
#pragma once

#include <QString>

// The system's reason for errorNumber, as strerror words it; safe on any thread.
QString SystemReason(int errorNumber);

// words, written by the C library in the locale's character set.
QString FromLocaleCharset(const char* words);
