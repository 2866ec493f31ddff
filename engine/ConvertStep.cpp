#include "engine/ConvertStep.h"

#include "engine/Convert.h"
#include "engine/EncodingDetection.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <new>

StepResult ConvertListedFile(const QString& path, EncodingCode newCode, bool opMeta)
{
    StepResult result;
    try {
        // A file that no longer exists keeps out of the attribute step; it is then skipped.
        if (PathExists(path) && (ReadAttributes(path) & Attribute::ReadOnly))
            WriteAttributes(path, 0);
        result.detected = DetectEncoding(path);
        result.classified = true;
        result.kind = ConvertClassified(path, result.detected, newCode, opMeta) ? StepResult::Converted
                                                                                 : StepResult::Skipped;
    } catch (const Error& error) {
        result.kind = StepResult::Failed;
        result.reason = error.message();
    } catch (const std::bad_alloc&) {
        result.kind = StepResult::Failed;
        result.reason = QStringLiteral("“%1”太大，内存不足，文件未改动").arg(path);
    }
    return result;
}
