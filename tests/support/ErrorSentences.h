// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a layer's error sentences: each error's message() and what() against the
// Chinese text expected.
#pragma once

#include "platform/Error.h"

#include <initializer_list>

struct ErrorSentence {
    Error error;
    const char* message; // UTF-8
};

void ExpectSentences(std::initializer_list<ErrorSentence> cases);
