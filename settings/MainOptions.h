// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's stored options, the target option index, the state of the tag check
// box, that of the box that leaves the mark out of UTF-8 and the source charset's name:
// how they are read back from the settings store at load and written at close.
#pragma once

#include <QString>

#include <optional>

struct MainOptions {
    // The option to select, or none to keep the window's own selection (a stored index
    // outside 0 to optionCount - 1).
    std::optional<int> codeIndex;
    // The check-box value: 0 unchecked, 1 checked, 2 greyed.
    int chkMeta = 0;
    // "不添加BOM": 0 unchecked (UTF-8 gets its mark), 1 checked.
    int noBom = 0;
    // "原文件编码": the name of the source charset as stored; the window takes a name it
    // does not know for 自动识别.
    QString source;
    // "保留文件修改时间": 0 unchecked (a new file has its own time), 1 checked.
    int keepDate = 0;
};

// Reads "Option"/"CodeIndex", "Option"/"ChkMeta", "Option"/"NoBom", "Option"/"Source"
// (empty when none is stored) and "Option"/"KeepDate". A text that is not
// the decimal text of a 16-bit signed whole number (white space around it and a "+" sign
// are let pass), a "ChkMeta" number that is no check-box value, or a "NoBom" or "KeepDate"
// number other than 0 and 1, counts as its default "0".
MainOptions RestoreMainOptions(int optionCount);

// Writes "Option"/"CodeIndex", "Option"/"ChkMeta", "Option"/"NoBom" and "Option"/"KeepDate"
// as decimal text, and "Option"/"Source" as it is. A codeIndex of -1 (no option selected)
// leaves the stored index as it was.
void StoreMainOptions(int codeIndex, int chkMeta, int noBom, const QString& source, int keepDate);
