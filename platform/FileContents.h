// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file for a rewrite, in pieces, and replacing it safely: the new bytes go to a
// temporary file beside the original, reach the disk, and take its place in one rename,
// only if the original is still the file that was read.
#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DirectWriter;
struct DirectWriteQueue;
class ReachedPath;
class ReadLease;

// What identifies the file that was read, to see whether it changed before the rename
// and to give the new file the same permissions and owner.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // the inode's change time, which no program can set back
    quint32 mode = 0;
    quint32 owner = 0;
    quint32 group = 0;
    quint64 links = 0;
};

struct FileSnapshot {
    QString path;     // as the caller named it
    QString realPath; // the file read and replaced: path, or where it leads if it is a link
    // realPath's folder as it was reached to read the file, where it is replaced.
    std::shared_ptr<const ReachedPath> place;
    FileIdentity identity;
    // The file as read, held open (and leased where the system lets it) until it is
    // replaced or the last copy of the snapshot is dropped.
    std::shared_ptr<const ReadLease> original;
};

// The file the path names (through symbolic links) opened for a rewrite and read in pieces
// from its start, so that no file is ever held whole.
class FileReader
{
public:
    // Throws when it cannot be opened and for anything but a regular file.
    explicit FileReader(const QString& path);
    // The reader of what the path names when a listing finds it (ListNames with mask 0):
    // none for a path that is missing, hidden, a folder, or anything but a regular file or
    // a link to one, looked at before anything is opened, since opening a device may act
    // on it. The look and the reader reach the path's folder once. Throws as ListNames and
    // the constructor do.
    static std::unique_ptr<FileReader> openListed(const QString& path);
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    const FileSnapshot& snapshot() const { return m_snapshot; }
    // Throws when another program had the file open for writing when it was opened: what
    // was read may be read, but may not replace the file.
    void checkReplaceable() const;
    // Reads up to size bytes to data and answers how many: fewer only at the end of the
    // file. Throws on failure.
    qint64 read(char* data, qint64 size);
    // Reading goes on at offset.
    void seek(qint64 offset);
    // Lets the system's cache drop the file's pages before offset, read already: only a
    // hint, which fails silently.
    void dropCachedTo(qint64 offset);

private:
    FileReader(const QString& path, QByteArray native, std::shared_ptr<const ReachedPath> place);

    FileSnapshot m_snapshot; // its lease holds the file open
    int m_fd = -1;
    bool m_heldForWriting = false; // and so no lease is held
    qint64 m_droppedTo = 0;        // the cache's pages before it dropped
};

// Throws when the file that was read may not be replaced: it has other hard links, which
// a rename would split, or it or its folder is immutable or append-only (chattr +i, +a),
// checked as FileReplacement checks them before anything is written; or no new file can
// be made beside it (a read-only file system), tried so that none is left.
void CheckReplaceable(const FileSnapshot& original);

// A temporary file that replaces an original on commit() and is removed otherwise. It has
// the original's mode, owner, group, extended attributes (access lists among them) and
// inode flags. Refuses (throws), before anything is written, a file with other hard links,
// an immutable or append-only file or folder, and one whose owner, group, attributes or
// flags the new file could not be given: a rename would split the links, be refused, or
// change who may do what with the file.
// Where the folder's file system offers files without a name (Linux's O_TMPFILE: ext4,
// xfs, btrfs, tmpfs), the new file has none until just before its rename, so that a
// program killed or a machine stopped meanwhile leaves nothing behind; elsewhere it is
// named from the start. Its name says whose it is (TemporaryNames.h): the first
// replacement in a folder removes there what processes that no longer exist left.
class FileReplacement
{
public:
    explicit FileReplacement(const FileSnapshot& original);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Appends to the new file. That of a large original goes past the page cache where its
    // file system takes it (DirectWriter.h); a failure may then show at a later write or
    // at the flush, as a failure of the page cache's writeback does.
    void write(const char* data, qint64 size);
    // The new file gets the original's modification time once its last byte is written,
    // instead of the time of its writing (its change time is the rename's, as it must be).
    void keepModificationTime() { m_keepModified = true; }
    // The new file takes at most size bytes: the space reserved ahead of a large file's
    // writes goes no further. Before its first write.
    void expectAtMost(qint64 size) { m_most = size; }
    // The queue a large file's writes past the page cache go through, made ahead
    // (PrepareDirectWrites). Before its first write.
    void writeDirectlyThrough(std::shared_ptr<DirectWriteQueue> queue) { m_prepared = std::move(queue); }
    // The original stays beside the new file, its name followed by suffix (cp --backup):
    // a hard link to the file that was read, made just before the replacement, so that it
    // is the original inode and costs nothing; a backup of that name before is replaced.
    // Removed again when the replacement fails.
    void keepOriginalAs(const QByteArray& suffix) { m_backupSuffix = suffix; }
    // Drops what was written, to write the file anew.
    void rewind();
    // Starts writing what was written to the disk and returns without waiting, so that
    // the files of a batch go to the disk together and flush() then finds most of it done.
    void startFlush();
    // The written bytes reach the disk. commit() calls it when it has not been called.
    void flush();
    // flush() for many replacements at once: their flushes go to the system together, so
    // that the disk's cache is emptied for many files at a time rather than once for each.
    // Answers each one's failure, in the same order (none for those now on the disk).
    static std::vector<std::optional<Error>> flushTogether(const std::vector<FileReplacement*>& replacements);
    // Replaces the original, unless another program changed it since it was read (its
    // size, times or identity differ) or opened it for writing (its lease broke), and
    // syncs the folder so that the rename reaches the disk too. The replacement is an
    // exchange of the two names in the folder the original was read in: when what it took
    // out is not the original (a save in that instant), or the folder's path no longer
    // leads there, it is exchanged back and the file fails. The temporary file is gone
    // afterwards, whether it succeeded or threw.
    void commit();
    // commit() for many replacements, in their order, without the folders' sync, for a
    // batch that syncs each of its folders once (SyncFolder) after all its renames. Until
    // then a crash may undo a rename: the original is then found as it was. Each file is
    // settled (its checks after the exchange, its original's name removed) before the next
    // is exchanged, so that a kill leaves at most one temporary name. Answers each one's
    // failure, in the same order. The replaced files are held open until their
    // replacements are dropped, whose close then frees their blocks.
    static std::vector<std::optional<Error>> commitTogether(const std::vector<FileReplacement*>& replacements);

    const FileIdentity& original() const { return m_expected; }
    // What the new file is, as it will replace the original: after its last write and its
    // kept time (a flush). Throws Error when it cannot be looked at.
    FileIdentity written() const;
    // The folder of the file replaced, as SyncFolder takes it.
    const QByteArray& folder() const;

private:
    char* buffer();
    // Gives a small buffer back to the thread's spare room.
    void dropBuffer();
    void writeBuffered();
    // The last write, then the mode and the kept modification time: before a flush.
    void finishWriting();
    void writeThrough(const char* data, qint64 size);
    // Past the page cache, the file system refused the first write: what was written
    // goes again, through the cache.
    void writeAgainThroughCache();
    bool exchange();
    void settle(bool folderThere);
    void checkFolder() const;
    void checkTakenOut();
    [[noreturn]] void exchangeBack(const Error& reason);
    void replaced();
    void nameUnnamed();
    void linkBackup();
    void discard() noexcept;

    QString m_path;
    std::shared_ptr<const ReachedPath> m_place; // the original's
    QByteArray m_temporary;                     // the new file's name in m_place's folder, while it has one
    bool m_unnamed = false;                     // made without a name, and not named yet
    quint64 m_newInode = 0;
    FileIdentity m_expected;
    std::shared_ptr<const ReadLease> m_original;
    int m_fd = -1;
    qint64 m_written = 0;
    qint64 m_writebackStarted = 0;
    bool m_flushed = false;
    bool m_keepModified = false;
    bool m_modeGiven = false; // the original's mode, set since the last write
    QByteArray m_backupSuffix;
    QByteArray m_backup; // the backup's name in m_place's folder, while the replacement may fail
    // Room for the whole of most new files (twice the original and a mark), so that each
    // goes out in one write, and never more than MostBuffered.
    static constexpr qint64 MostBuffered = 1024 * 1024;
    qint64 m_room = 0;
    qint64 m_buffered = 0;
    std::unique_ptr<char[]> m_buffer; // taken at the first small write, dropped at startFlush
    qint64 m_bufferSize = 0;          // at least m_room: a thread's spare may be larger
    // A large file's writes past the page cache, from its first write through on, where
    // its file system takes them.
    std::unique_ptr<DirectWriter> m_direct;
    bool m_directTried = false;
    qint64 m_most = -1; // the new file's most bytes; unknown while negative
    std::shared_ptr<DirectWriteQueue> m_prepared;
};

// What the new file of an original of size bytes is written past the page cache through
// (its write queue and registered memory), made on another thread while the original is
// classified, so that the first write does not wait for it; for
// FileReplacement::writeDirectlyThrough. Null for a small original, whose new file goes
// through the cache, and where the system gives no queue.
std::shared_ptr<DirectWriteQueue> PrepareDirectWrites(qint64 size);

// Makes the renames in folder reach the disk. A folder that cannot be synced (some file
// systems refuse) is no failure: the files in it are replaced already.
void SyncFolder(const QByteArray& folder) noexcept;
