// SPDX-License-Identifier: GPL-3.0-or-later
// The translation context of ombrel-cli's own messages: CliText::tr("…") is English in the
// source and Chinese under a zh_* locale (translations/ombrel-cli_zh.ts).
#pragma once

#include <QCoreApplication>

struct CliText {
    Q_DECLARE_TR_FUNCTIONS(CliText)
};
