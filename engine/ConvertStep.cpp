// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ConvertStep.h"

#include "engine/Convert.h"
#include "engine/EngineErrors.h"
#include "engine/RunGate.h"
#include "engine/WorkerPool.h"
#include "platform/Error.h"
#include "platform/FileContents.h"
#include "platform/NativePath.h"
#include "platform/OpenFileLimit.h"
#include "platform/SystemWords.h"

#include <QPair>
#include <QSet>

#include <atomic>
#include <deque>
#include <memory>
#include <new>
#include <utility>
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
        result.reason = Error(EngineError::SystemRefused, path).withDetail(FromLocaleCharset(error.what()));
    }
}

// What the classification found, when it was made (a file that cannot be read is not).
void classified(StepResult& result, std::optional<EncodingCode> detected)
{
    result.classified = detected.has_value();
    result.detected = detected.value_or(NothingToConvert);
}

// What the replacement keeps of the original besides its text (ConvertListedFile).
struct Keeping {
    bool modified = false;
    QByteArray backupSuffix; // none: no backup
};

// The step up to the rename. The answer is null when the file was skipped or failed.
std::unique_ptr<FileReplacement> prepareListedFile(const QString& path, EncodingCode newCode, bool opMeta, Source from,
                                                   const Keeping& keeping, StepResult& result)
{
    result = StepResult();
    std::unique_ptr<FileReplacement> replacement;
    std::optional<EncodingCode> detected;
    reportingFailure(path, result, [&] {
        replacement =
            PrepareConversion(path, newCode, opMeta, from, detected, &result.readAs, &result.staleDeclaration);
        result.kind = replacement ? StepResult::Converted : StepResult::Skipped;
        if (replacement && keeping.modified)
            replacement->keepModificationTime();
        if (replacement && !keeping.backupSuffix.isEmpty())
            replacement->keepOriginalAs(keeping.backupSuffix);
    });
    classified(result, detected);
    return replacement;
}

struct Entry {
    qsizetype position;
    QString path;
    StepResult result;
    std::unique_ptr<FileReplacement> replacement;
};

// The files of the list one task of the pool prepares, one after the other: a task a file
// would cost the pool's lock and a thread's wake-up for each file, and consecutive files
// of a folder prepared on one thread share its descriptor (ReachedPath.h).
constexpr qsizetype FilesATask = 8;

// Prepares the files of a list ahead of the run on the worker pool, FilesATask consecutive
// files a task once they are handed over (the last ones once the list's last is), and
// gives them back in list order. Without threads, a file is prepared on the caller's
// thread as it is handed over.
class Preparer
{
public:
    Preparer(EncodingCode newCode, bool opMeta, Source from, Keeping keeping, bool threaded, const RunGate* gate)
        : m_newCode(newCode)
        , m_opMeta(opMeta)
        , m_from(from)
        , m_keeping(std::move(keeping))
        , m_gate(gate)
        , m_threaded(threaded && TaskGroup::threads() > 0)
    {
    }

    Preparer(const Preparer&) = delete;
    Preparer& operator=(const Preparer&) = delete;

    bool threaded() const { return m_threaded; }
    qsizetype handedOver() const { return m_handedOver; }

    // Hands over the next file of the list; last: the list has no more.
    void handOver(QString path, bool last)
    {
        Entry& slot = m_slots.emplace_back();
        slot.position = m_handedOver++;
        slot.path = std::move(path);
        if (!m_threaded) {
            slot.replacement = prepare(slot.path, slot.result);
            return;
        }
        if (m_handedOver % FilesATask != 0 && !last)
            return;
        // A deque keeps its elements in place while others are added and taken at its ends.
        const qsizetype first = (m_handedOver - 1) / FilesATask * FilesATask;
        std::vector<Entry*> chunk;
        for (auto it = m_slots.end() - (m_handedOver - first); it != m_slots.end(); ++it)
            chunk.push_back(&*it);
        m_group.post([this, chunk = std::move(chunk)] {
            for (Entry* entry : chunk) {
                if (m_gate)
                    m_gate->pass();
                entry->replacement = prepare(entry->path, entry->result);
            }
        });
    }

    // The oldest file handed over and not taken yet, once it is prepared.
    Entry take()
    {
        if (m_threaded)
            m_group.wait(m_taken / FilesATask, false);
        ++m_taken;
        Entry entry = std::move(m_slots.front());
        m_slots.pop_front();
        return entry;
    }

    std::unique_ptr<FileReplacement> prepare(const QString& path, StepResult& result) const
    {
        return prepareListedFile(path, m_newCode, m_opMeta, m_from, m_keeping, result);
    }

private:
    const EncodingCode m_newCode;
    const bool m_opMeta;
    const Source m_from;
    const Keeping m_keeping;
    const RunGate* const m_gate;
    const bool m_threaded;
    // Handed over and not taken yet, in list order: each written by its task alone until
    // the task has ended, and then taken.
    std::deque<Entry> m_slots;
    qsizetype m_handedOver = 0;
    qsizetype m_taken = 0; // the position of m_slots.front(), in task m_taken / FilesATask
    // Last, so that it goes first: it drops the files not begun and waits for those begun,
    // whose slots are still there. Their replacements go with the slots, their temporary
    // files with them.
    TaskGroup m_group;
};

// Hands the replacements of the batch's entries that have one to together, which answers
// each one's failure (FileReplacement::flushTogether, commitTogether): an entry whose
// replacement failed fails, and loses it. Answers the entries whose replacement did not.
template <typename Together>
std::vector<Entry*> allTogether(std::vector<Entry>& batch, Together&& together)
{
    std::vector<FileReplacement*> replacements;
    std::vector<Entry*> entries;
    for (Entry& entry : batch) {
        if (entry.replacement) {
            replacements.push_back(entry.replacement.get());
            entries.push_back(&entry);
        }
    }
    const std::vector<std::optional<Error>> failures = together(replacements);
    std::vector<Entry*> succeeded;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (failures[i]) {
            entries[i]->result.kind = StepResult::Failed;
            entries[i]->result.reason = failures[i];
            entries[i]->replacement.reset();
        } else {
            succeeded.push_back(entries[i]);
        }
    }
    return succeeded;
}

// Flushes the batch's new files. together: the flushes go to the system at once
// (FileReplacement::flushTogether), else one by one.
void flushBatch(std::vector<Entry>& batch, bool together)
{
    // All flushes first: the first makes the disk's journal take in every file of the
    // batch, and the renames then do not start a new round of it before each flush.
    if (together) {
        allTogether(batch, FileReplacement::flushTogether);
        return;
    }
    for (Entry& entry : batch) {
        if (entry.replacement)
            reportingFailure(entry.path, entry.result, [&] { entry.replacement->flush(); });
        if (entry.result.kind == StepResult::Failed)
            entry.replacement.reset();
    }
}

// Replaces each flushed file of the batch in list order.
void replaceBatch(std::vector<Entry>& batch, QSet<QByteArray>& folders, const BeforeReplacing& beforeReplacing)
{
    if (beforeReplacing) {
        std::vector<Replacing> files;
        for (Entry& entry : batch) {
            if (entry.replacement)
                reportingFailure(entry.path, entry.result, [&] {
                    files.push_back({entry.path, entry.replacement->original(), entry.replacement->written()});
                });
            if (entry.result.kind == StepResult::Failed)
                entry.replacement.reset();
        }
        if (const std::optional<Error> failure = files.empty() ? std::nullopt : beforeReplacing(files)) {
            for (Entry& entry : batch) {
                if (entry.replacement) {
                    entry.result.kind = StepResult::Failed;
                    entry.result.reason = failure;
                    entry.replacement.reset();
                }
            }
            return;
        }
    }
    for (Entry* entry : allTogether(batch, FileReplacement::commitTogether))
        reportingFailure(entry->path, entry->result, [&] { folders.insert(entry->replacement->folder()); });
}

// A batch handed to a task of the pool to be committed.
struct Commit {
    std::vector<Entry> batch;
    qsizetype task = -1;                 // none when committed on the caller's thread
    std::atomic<bool> committed = false; // set by the task as its last act
};

constexpr qsizetype LeastThreadedBatchFiles = 32;

} // namespace

qsizetype BatchFiles()
{
    return qsizetype(qBound(qint64(1), OpenFileLimit() / 4, qint64(MostBatchFiles)));
}

StepResult ConvertListedFile(const QString& path, EncodingCode newCode, bool opMeta, Source from, bool keepModified,
                             const QString& backupSuffix)
{
    StepResult result;
    std::unique_ptr<FileReplacement> replacement =
        prepareListedFile(path, newCode, opMeta, from, {keepModified, NativePath(backupSuffix)}, result);
    if (replacement)
        reportingFailure(path, result, [&] { replacement->commit(); });
    return result;
}

StepResult PreviewListedFile(const QString& path, EncodingCode newCode, bool opMeta, Source from)
{
    StepResult result;
    std::optional<EncodingCode> detected;
    reportingFailure(path, result, [&] {
        result.kind = PreviewConversion(path, newCode, opMeta, from, detected, &result.readAs, &result.staleDeclaration)
                          ? StepResult::Converted
                          : StepResult::Skipped;
    });
    classified(result, detected);
    return result;
}

bool ConvertListedFiles(const QStringList& paths, EncodingCode newCode, bool opMeta, Source from,
                        const std::function<void(qsizetype position, const StepResult& result)>& done,
                        const std::function<void(qsizetype position)>& starting,
                        const std::function<bool()>& stopRequested, const RunGate* gate, bool keepModified,
                        const QString& backupSuffix, const std::function<void()>& doneSoFar,
                        const BeforeReplacing& beforeReplacing)
{
    qsizetype next = 0;
    return ConvertListedFiles(
        [&](QString& path) {
            if (next == paths.size())
                return false;
            path = paths.at(next++);
            return true;
        },
        newCode, opMeta, from, done, starting, stopRequested, gate, keepModified, backupSuffix, doneSoFar,
        beforeReplacing);
}

bool ConvertListedFiles(const PathFeed& next, EncodingCode newCode, bool opMeta, Source from,
                        const std::function<void(qsizetype position, const StepResult& result)>& done,
                        const std::function<void(qsizetype position)>& starting,
                        const std::function<bool()>& stopRequested, const RunGate* gate, bool keepModified,
                        const QString& backupSuffix, const std::function<void()>& doneSoFar,
                        const BeforeReplacing& beforeReplacing)
{
    const auto reported = [&doneSoFar] {
        if (doneSoFar)
            doneSoFar();
    };
    // The paths read from the list and not handed over yet: the first batch's and one more
    // at the start, to tell whether the list is longer than a batch, then one ahead.
    std::deque<QString> unread;
    qsizetype read = 0; // handed over or unread
    bool listEnded = false;
    // Whether the list has more than count paths, reading on as far as that.
    const auto readTo = [&](qsizetype count) {
        while (!listEnded && read < count) {
            QString path;
            if (next(path)) {
                unread.push_back(std::move(path));
                ++read;
            } else {
                listEnded = true;
            }
        }
        return read >= count;
    };

    // With threads, four batches' files are open at once (the two being committed, the one
    // being gathered, and the files prepared ahead), each batch then a quarter of what one
    // may hold alone. Threads pay off only past one batch, and for batches that still
    // share their flushes among many files: a shorter list, or a low open-file limit, is
    // worked through on the caller's thread alone.
    const qsizetype threadedBatchFiles = qBound(qint64(1), OpenFileLimit() / 16, qint64(MostBatchFiles));
    const bool threaded = readTo(BatchFiles() + 1) && threadedBatchFiles >= LeastThreadedBatchFiles;
    const qsizetype batchFiles = threaded ? threadedBatchFiles : BatchFiles();
    Preparer preparer(newCode, opMeta, from, {keepModified, NativePath(backupSuffix)}, threaded, gate);
    const qsizetype ahead = preparer.threaded() ? batchFiles : 0;

    std::vector<Entry> batch;
    qsizetype waiting = 0; // entries of the batch with a replacement
    qint64 bytes = 0;
    // Each folder is synced once, after the last batch: a crash before that may undo a
    // rename, which leaves the original, and the disk's journal takes the renames in
    // within seconds by itself.
    QSet<QByteArray> folders;
    // Every file a replacement was made for in this run: a file prepared ahead that is
    // one of them under another name (a symbolic link) may have been read before that
    // one's rename, and is prepared again after it, as one file at a time would see it.
    QSet<QPair<quint64, quint64>> replaced;

    // The batches committed by tasks of the pool while the next is gathered, oldest first:
    // three for a moment after a post, then two, the oldest joined. Their done calls come
    // when their tasks have ended, still in list order and on the caller's thread. A
    // batch's task flushes it while the batch before is still being replaced (the flush is
    // the slow part on a disk), then replaces its files as soon as that batch's are,
    // without a turn through the caller's thread.
    // The replacements of a batch committed are then dropped by a task too: closing a
    // replaced file frees its blocks, which may take longer than its rename.
    // These tasks go ahead of the files queued to be prepared, for the run waits on them.
    std::deque<Commit> commits;
    std::vector<Entry> releasing;
    qsizetype releaser = -1;
    TaskGroup tasks;
    // The oldest batch committed: its done calls, and its replacements released.
    const auto joinOldest = [&] {
        Commit& oldest = commits.front();
        if (oldest.task >= 0)
            tasks.wait(oldest.task, false);
        for (const Entry& entry : oldest.batch)
            done(entry.position, entry.result);
        if (!oldest.batch.empty())
            reported();
        if (releaser >= 0)
            tasks.wait(std::exchange(releaser, -1), false);
        releasing = std::move(oldest.batch);
        commits.pop_front();
        if (preparer.threaded())
            releaser = tasks.post([&releasing] { releasing.clear(); }, true);
        else
            releasing.clear();
    };
    const auto joinCommitted = [&] {
        while (!commits.empty())
            joinOldest();
    };
    const auto finishBatch = [&](bool wait) {
        if (wait)
            joinCommitted();
        Commit& commit = commits.emplace_back();
        commit.batch = std::move(batch);
        batch.clear();
        waiting = 0;
        bytes = 0;
        if (wait) {
            flushBatch(commit.batch, preparer.threaded());
            replaceBatch(commit.batch, folders, beforeReplacing);
            joinCommitted();
            return;
        }
        const qsizetype before = commits.size() > 1 ? commits[commits.size() - 2].task : -1;
        commit.task = tasks.post(
            [&tasks, &folders, &beforeReplacing, &commit, before] {
                flushBatch(commit.batch, true);
                if (before >= 0)
                    tasks.runOrWait(before);
                replaceBatch(commit.batch, folders, beforeReplacing);
                commit.committed = true;
            },
            true);
        if (commits.size() > 2)
            joinOldest();
    };

    // A stop leaves the files whose new bytes are not on the disk yet as they were: their
    // flush is the slow part of a batch, and waiting for it would delay the stop. A batch
    // already being committed is let finish; the files prepared ahead are dropped.
    const auto dropBatch = [&] {
        joinCommitted();
        for (const Entry& entry : batch) {
            if (!entry.replacement)
                done(entry.position, entry.result);
        }
        reported();
        batch.clear(); // the replacements go, and their temporary files with them
    };

    bool stopped = false;
    for (qsizetype position = 0; readTo(position + 1); ++position) {
        if (gate)
            gate->pass();
        if (stopRequested && stopRequested()) {
            dropBatch();
            stopped = true;
            break;
        }
        while (preparer.handedOver() <= position + ahead && readTo(preparer.handedOver() + 1)) {
            if (starting)
                starting(preparer.handedOver());
            QString path = std::move(unread.front());
            unread.pop_front();
            preparer.handOver(std::move(path), !readTo(preparer.handedOver() + 2));
        }
        Entry entry = preparer.take();
        if (entry.replacement) {
            const FileIdentity& original = entry.replacement->original();
            if (replaced.contains({original.device, original.inode})) {
                entry.replacement.reset();
                finishBatch(true);
                entry.replacement = preparer.prepare(entry.path, entry.result);
            }
        }
        if (entry.replacement) {
            const FileIdentity& original = entry.replacement->original();
            replaced.insert({original.device, original.inode});
            ++waiting;
            bytes += original.size;
        }
        batch.push_back(std::move(entry));
        // A file left alone is reported as soon as every file before it is, not when a
        // batch fills: then a list with little to convert neither holds its report back
        // nor keeps every result until its end.
        if (waiting == 0) {
            while (!commits.empty() && commits.front().committed)
                joinOldest();
            if (commits.empty()) {
                for (const Entry& left : batch)
                    done(left.position, left.result);
                reported();
                batch.clear();
            }
        }
        if (waiting >= batchFiles || bytes >= BatchBytes || qsizetype(batch.size()) >= MostBatchEntries)
            finishBatch(!preparer.threaded());
    }
    if (!stopped)
        finishBatch(true);
    for (const QByteArray& folder : folders)
        SyncFolder(folder);
    return !stopped;
}
