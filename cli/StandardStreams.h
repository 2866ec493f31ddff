// SPDX-License-Identifier: GPL-3.0-or-later
// What ombrel-cli writes to its standard output and error: the report's bytes as they are,
// and messages in the locale's encoding.
#pragma once

#include <QByteArray>
#include <QString>

void WriteOut(const QByteArray& bytes);

// text and a line feed.
void WriteError(const QString& text);
