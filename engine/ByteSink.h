// SPDX-License-Identifier: GPL-3.0-or-later
// Where the codec's output goes: the bytes of a text in its new charset, handed on piece by
// piece in order, each piece valid only during the call.
#pragma once

#include <QtGlobal>

#include <functional>

using ByteSink = std::function<void(const char* data, qint64 size)>;
