#include "engine/ConvertStep.h"

#include "engine/Convert.h"
#include "engine/EncodingDetection.h"
#include "platform/Error.h"
#include "platform/FileContents.h"
#include "platform/OpenFileLimit.h"

#include <QSet>

#include <memory>
#include <new>
#include <vector>

namespace {

// Runs work, turning its failure into the result's reason.
template <typename Work>
void reportingFailure(const QString& path, StepResult& result, Work&& work)
{
    try {
        work();
    } catch (const Error& error) {
        result.kind = StepResult::Failed;
        result.reason = error;
    } catch (const std::bad_alloc&) {
        result.kind = StepResult::Failed;
        result.reason = Error(Error::OutOfMemory, path);
    } catch (const std::exception& error) {
        // A failure of the system's own (a thread or a lock refused): still this file's.
        result.kind = StepResult::Failed;
        result.reason = Error(Error::SystemRefused, path).withDetail(QString::fromLocal8Bit(error.what()));
    }
}

// The step up to the rename. The answer is null when the file was skipped or failed.
std::unique_ptr<FileReplacement> prepareListedFile(const QString& path, EncodingCode newCode, bool opMeta,
                                                   StepResult& result)
{
    result = StepResult();
    std::unique_ptr<FileReplacement> replacement;
    reportingFailure(path, result, [&] {
        result.detected = DetectEncoding(path);
        result.classified = true;
        replacement = PrepareConversion(path, result.detected, newCode, opMeta, &result.readAs);
        result.kind = replacement ? StepResult::Converted : StepResult::Skipped;
    });
    return replacement;
}

struct Entry {
    qsizetype position;
    StepResult result;
    std::unique_ptr<FileReplacement> replacement;
};

bool sameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode;
}

} // namespace

qsizetype BatchFiles()
{
    return qsizetype(qBound(qint64(1), OpenFileLimit() / 4, qint64(MostBatchFiles)));
}

StepResult ConvertListedFile(const QString& path, EncodingCode newCode, bool opMeta)
{
    StepResult result;
    std::unique_ptr<FileReplacement> replacement = prepareListedFile(path, newCode, opMeta, result);
    if (replacement)
        reportingFailure(path, result, [&] { replacement->commit(); });
    return result;
}

StepResult PreviewListedFile(const QString& path, EncodingCode newCode, bool opMeta)
{
    StepResult result;
    reportingFailure(path, result, [&] {
        result.detected = DetectEncoding(path);
        result.classified = true;
        result.kind = PreviewConversion(path, result.detected, newCode, opMeta, &result.readAs) ? StepResult::Converted
                                                                                                : StepResult::Skipped;
    });
    return result;
}

bool ConvertListedFiles(const QStringList& paths, EncodingCode newCode, bool opMeta,
                        const std::function<void(qsizetype position, const StepResult& result)>& done,
                        const std::function<void(qsizetype position)>& starting,
                        const std::function<bool()>& stopRequested)
{
    const qsizetype batchFiles = BatchFiles();
    std::vector<Entry> batch;
    qsizetype waiting = 0; // entries of the batch with a replacement
    qint64 bytes = 0;
    // Each folder is synced once, after the last batch: a crash before that may undo a
    // rename, which leaves the original, and the disk's journal takes the renames in
    // within seconds by itself.
    QSet<QByteArray> folders;

    const auto finishBatch = [&] {
        // All flushes first: the first makes the disk's journal take in every file of the
        // batch, and the renames then do not start a new round of it before each flush.
        for (Entry& entry : batch) {
            if (entry.replacement)
                reportingFailure(paths.at(entry.position), entry.result, [&] { entry.replacement->flush(); });
            if (entry.result.kind == StepResult::Failed)
                entry.replacement.reset();
        }
        for (Entry& entry : batch) {
            if (!entry.replacement)
                continue;
            reportingFailure(paths.at(entry.position), entry.result, [&] {
                entry.replacement->commitLeavingFolder();
                folders.insert(entry.replacement->folder());
            });
            entry.replacement.reset();
        }
        for (const Entry& entry : batch)
            done(entry.position, entry.result);
        batch.clear();
        waiting = 0;
        bytes = 0;
    };

    // A stop leaves the files whose new bytes are not on the disk yet as they were: their
    // flush is the slow part of a batch, and waiting for it would delay the stop.
    const auto dropBatch = [&] {
        for (const Entry& entry : batch) {
            if (!entry.replacement)
                done(entry.position, entry.result);
        }
        batch.clear(); // the replacements go, and their temporary files with them
    };

    bool stopped = false;
    for (qsizetype position = 0; position < paths.size(); ++position) {
        if (stopRequested && stopRequested()) {
            dropBatch();
            stopped = true;
            break;
        }
        if (starting)
            starting(position);
        const QString& path = paths.at(position);
        StepResult result;
        std::unique_ptr<FileReplacement> replacement = prepareListedFile(path, newCode, opMeta, result);
        // The same file under another name (a symbolic link) must see the first
        // conversion done, as it would one file at a time.
        if (replacement) {
            for (const Entry& entry : batch) {
                if (entry.replacement && sameFile(entry.replacement->original(), replacement->original())) {
                    replacement.reset();
                    finishBatch();
                    replacement = prepareListedFile(path, newCode, opMeta, result);
                    break;
                }
            }
        }
        if (replacement) {
            ++waiting;
            bytes += replacement->original().size;
        }
        batch.push_back({position, std::move(result), std::move(replacement)});
        if (waiting >= batchFiles || bytes >= BatchBytes)
            finishBatch();
    }
    if (!stopped)
        finishBatch();
    for (const QByteArray& folder : folders)
        SyncFolder(folder);
    return !stopped;
}
