// What a conversion run does with one listed file: a read-only file first has its
// attribute bits cleared, then it is converted. Failures end here, as a result to report:
// the main window's run and the driver both go on with the next file.
#pragma once

#include "engine/EncodingCode.h"

#include <QString>

struct StepResult {
    enum Kind { Converted, Skipped, Failed };
    Kind kind = Skipped;
    bool classified = false; // whether detected holds the file's code
    EncodingCode detected = NothingToConvert;
    QString reason;          // why it failed, for the user
};

StepResult ConvertListedFile(const QString& path, EncodingCode newCode, bool opMeta);
