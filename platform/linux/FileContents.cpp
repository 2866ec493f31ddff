// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileContents.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/linux/DirectWriter.h"
#include "platform/linux/FileMetadata.h"
#include "platform/linux/ReachedPath.h"
#include "platform/linux/ReadLease.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/TemporaryNames.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

FileIdentity identityOf(const struct stat& st)
{
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    id.mode = st.st_mode & 07777;
    id.owner = st.st_uid;
    id.group = st.st_gid;
    id.links = st.st_nlink;
    return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs
           && a.changedNs == b.changedNs;
}

// As the kernel's own limit of links followed in one path lookup.
constexpr int MaxLinksFollowed = 40;

// While a large file is written, its writeback is started every this many bytes, so that
// the disk works while the rest is converted instead of all at the flush.
constexpr qint64 WritebackStep = 8 * 1024 * 1024;
// The new file of an original at least this large is written past the page cache
// (DirectWriter.h): for a smaller one, setting that up costs more system calls than the
// cache costs it.
constexpr qint64 DirectFrom = 8 * 1024 * 1024;

// The path of what native leads to when its last name is a symbolic link, as the kernel
// follows it: a relative link from the link's folder, until the last name is no link.
// Folders on the way stay as they are, so that no path grows past what ReachedPath takes.
// owners gets the owner of each link followed.
QByteArray lastLinkFollowed(QByteArray native, const QString& path, std::vector<uid_t>& owners)
{
    for (int links = 0;; ++links) {
        const ReachedPath reached(native);
        struct stat st {};
        if (reached.error() != 0 || Calls().fstatat(reached.folder(), reached.name(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISLNK(st.st_mode))
            return native; // the open that follows tells why it cannot be reached
        if (links == MaxLinksFollowed)
            throw Error(Error::CannotOpen, path, ELOOP);
        owners.push_back(st.st_uid);
        QByteArray content(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, Qt::Uninitialized);
        ssize_t length;
        while ((length = Calls().readlinkat(reached.folder(), reached.name(), content.data(), size_t(content.size())))
               == ssize_t(content.size()))
            content.resize(content.size() * 2);
        if (length < 0)
            throw Error(Error::CannotOpen, path, errno);
        content.truncate(length);
        const qsizetype slash = native.lastIndexOf('/');
        native = content.startsWith('/') || slash < 0 ? content : native.left(slash + 1) + content;
    }
}

// The last name of place opened for reading; -1 with errno otherwise. Throws when its
// folder was not reached. O_NONBLOCK: should the path have become a FIFO since it was
// listed, opening it must not wait for a writer. It changes nothing for a regular file.
int openForReading(const ReachedPath& place, const QString& path, int flags = 0)
{
    place.check(Error::CannotOpen, path);
    return Calls().openat(place.folder(), place.name(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags, 0);
}

} // namespace

FileReader::FileReader(const QString& path)
    : FileReader(path, NativePath(path), nullptr)
{
}

std::unique_ptr<FileReader> FileReader::openListed(const QString& path)
{
    QByteArray native = NativePath(path);
    // While place holds the folder's descriptor, the listing's look reaches the same
    // folder through it (ReachedPath::MayReuse) instead of opening it again.
    auto place = std::make_shared<const ReachedPath>(native);
    if (ListNames(path, 0).isEmpty())
        return nullptr;
    return std::unique_ptr<FileReader>(new FileReader(path, std::move(native), std::move(place)));
}

FileReader::FileReader(const QString& path, QByteArray target, std::shared_ptr<const ReachedPath> place)
{
    m_snapshot.path = path;
    // Only a link as the last part of the path must be resolved, for the rename to
    // replace the file it points to and not the link; folders on the way may be links.
    // Most paths are no link, which the open itself tells (O_NOFOLLOW refuses a link
    // with ELOOP); a path that turns into a link after its link was followed is refused.
    // The folder reached here is the one the file is replaced in.
    if (!place)
        place = std::make_shared<const ReachedPath>(target);
    m_fd = openForReading(*place, path, O_NOFOLLOW);
    std::vector<uid_t> linkOwners;
    if (m_fd < 0 && errno == ELOOP) {
        target = lastLinkFollowed(target, path, linkOwners);
        place = std::make_shared<const ReachedPath>(target);
        m_fd = openForReading(*place, path, O_NOFOLLOW);
    }
    if (m_fd < 0)
        throw Error(Error::CannotOpen, path, errno);
    m_snapshot.realPath = PathFromNative(target);
    m_snapshot.place = std::move(place);
    ReadLease lease(m_fd); // which closes it
    struct stat st {};
    if (Calls().fstat(m_fd, &st) != 0)
        throw Error(Error::CannotRead, path, errno);
    if (!S_ISREG(st.st_mode))
        throw Error(Error::NotRegularFile, path);
    // As NamedLinkFollowed, on the very file opened: a link swapped after it was listed
    // cannot lead another user's link to the user's file.
    for (const uid_t owner : linkOwners) {
        if (owner != geteuid() && owner != st.st_uid)
            throw Error(Error::LinkOfOtherUser, path);
    }
    m_snapshot.identity = identityOf(st);
    // Before the read: a program that opens the file for writing from here on is seen.
    // One that has it open already refuses the replacement, not the reading.
    try {
        lease.take(path);
    } catch (const Error& error) {
        if (error.kind() != Error::HeldOpenForWriting)
            throw;
        m_heldForWriting = true;
    }
    m_snapshot.original = std::make_shared<const ReadLease>(std::move(lease));
}

void FileReader::checkReplaceable() const
{
    if (m_heldForWriting)
        throw Error(Error::HeldOpenForWriting, m_snapshot.path);
}

qint64 FileReader::read(char* data, qint64 size)
{
    qint64 filled = 0;
    while (filled < size) {
        const ssize_t got = Calls().read(m_fd, data + filled, size_t(size - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Error(Error::CannotRead, m_snapshot.path, errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}

void FileReader::dropCachedTo(qint64 offset)
{
    if (offset <= m_droppedTo)
        return;
    // Only whole pages go: the one offset falls in is dropped with the next range.
    Calls().fadvise(m_fd, off_t(m_droppedTo), off_t(offset - m_droppedTo), POSIX_FADV_DONTNEED);
    m_droppedTo = offset & ~qint64(4095);
}

void FileReader::seek(qint64 offset)
{
    if (Calls().lseek(m_fd, off_t(offset), SEEK_SET) != off_t(offset))
        throw Error(Error::CannotRead, m_snapshot.path, errno);
}

namespace {

// What the new file is to carry, read from the original at place: none when place cannot
// be reached, which the temporary file then reports. Throws for a file that cannot be
// replaced at all.
FileMetadata replaceableMetadata(const FileSnapshot& original)
{
    if (original.identity.links > 1)
        throw Error(Error::HardLinked, original.path);
    return FileMetadata(original.original->fd(), original.place->folder(), original.path);
}

// A new file without a name in folder; -1 with errno where it cannot be made.
int openUnnamed(int folder)
{
    return Calls().openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// The room of a file's writes, which a thread keeps for its next: each file taking and
// giving back its own went through the allocator's locks, shared by the threads, twice a
// file, and a room of hundreds of KB came as new pages from the system, each one's first
// touch a fault. A thread keeps one, of at most what a replacement buffers.
constexpr qint64 MostSpareRoom = 1024 * 1024;

struct SpareRoom {
    std::unique_ptr<char[]> room;
    qint64 size = 0;
};

thread_local SpareRoom spareRoom;

} // namespace

void CheckReplaceable(const FileSnapshot& original)
{
    replaceableMetadata(original);
    // A new file beside it, made without a name, is gone again once closed: whether the
    // folder takes one (not on a read-only file system, nor where the user may not write),
    // and whether it can be given the original's owner and group (not another user's file,
    // for a user who is not root). A file system without unnamed files cannot tell the
    // first, and tells the second by who runs the program.
    const FileIdentity& identity = original.identity;
    const int fd = openUnnamed(original.place->folder());
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR)
        throw Error(Error::CannotCreateTemporary, original.path, errno);
    struct stat st {};
    bool ownerKept = true;
    if (fd >= 0) {
        ownerKept = Calls().fstat(fd, &st) == 0
                    && ((st.st_uid == identity.owner && st.st_gid == identity.group)
                        || Calls().fchown(fd, identity.owner, identity.group) == 0);
        Calls().close(fd);
    } else {
        ownerKept = geteuid() == 0 || identity.owner == geteuid();
    }
    if (!ownerKept)
        throw Error(Error::CannotKeepOwner, original.path);
}

FileReplacement::FileReplacement(const FileSnapshot& original)
    : m_path(original.path)
    , m_place(original.place)
    , m_expected(original.identity)
    , m_original(original.original)
{
    // Before anything is written.
    const FileMetadata metadata = replaceableMetadata(original);
    if (m_place->firstToClaim())
        RemoveDeadTemporaries(m_place->folder());

    // The folder is the original's, so that the rename stays on one file system. A file
    // system without unnamed files refuses them (EOPNOTSUPP; EISDIR from a kernel that
    // predates them); on any refusal the named file is tried, and its refusal reported.
    m_fd = openUnnamed(m_place->folder());
    m_unnamed = m_fd >= 0;
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        m_temporary = NewTemporaryName(0, m_expected.inode);
        m_fd =
            Calls().openat(m_place->folder(), m_temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        throw Error(Error::CannotCreateTemporary, m_path, error);
    }

    struct stat st {};
    if (Calls().fstat(m_fd, &st) != 0) {
        const int error = errno;
        discard();
        throw Error(Error::CannotCreateTemporary, m_path, error);
    }
    m_newInode = st.st_ino;
    // A named new file takes the name that tells its inode before it is ever exchanged.
    if (!m_unnamed) {
        const QByteArray named = NewTemporaryName(m_newInode, m_expected.inode);
        if (Calls().renameat2(m_place->folder(), m_temporary.constData(), m_place->folder(), named.constData(),
                              RENAME_NOREPLACE)
            != 0) {
            const int error = errno;
            discard();
            throw Error(Error::CannotCreateTemporary, m_path, error);
        }
        m_temporary = named;
    }
    // chown before chmod: changing the owner clears set-user-ID and set-group-ID bits.
    if ((st.st_uid != m_expected.owner || st.st_gid != m_expected.group)
        && Calls().fchown(m_fd, m_expected.owner, m_expected.group) != 0) {
        discard();
        throw Error(Error::CannotKeepOwner, m_path);
    }
    // Before the mode: an access list sets the group bits of the mode from its mask, and
    // the mode then sets the mask back to what it was.
    // The mode itself comes after the last write (finishWriting).
    try {
        metadata.giveTo(m_fd);
    } catch (...) {
        discard();
        throw;
    }
}

FileIdentity FileReplacement::written() const
{
    struct stat st {};
    if (Calls().fstat(m_fd, &st) != 0)
        throw Error(Error::CannotWrite, m_path, errno);
    return identityOf(st);
}

const QByteArray& FileReplacement::folder() const
{
    return m_place->folderPath();
}

FileReplacement::~FileReplacement()
{
    discard();
}

void FileReplacement::write(const char* data, qint64 size)
{
    if (m_direct) {
        if (m_buffered > 0)
            writeBuffered();
        writeThrough(data, size);
        m_flushed = false;
        return;
    }
    // Small pieces (a byte-order mark, a short file's text) gather into one write.
    if (!m_buffer)
        m_room = qBound(qint64(4096), 2 * m_expected.size + 64, MostBuffered);
    if (m_buffered + size <= m_room) {
        std::memcpy(buffer() + m_buffered, data, size_t(size));
        m_buffered += size;
        m_flushed = false;
        return;
    }
    writeBuffered();
    if (size < m_room) {
        std::memcpy(buffer(), data, size_t(size));
        m_buffered = size;
    } else {
        writeThrough(data, size);
    }
    m_flushed = false;
}

char* FileReplacement::buffer()
{
    if (m_buffer)
        return m_buffer.get();
    if (spareRoom.room && spareRoom.size >= m_room) {
        m_buffer = std::move(spareRoom.room);
        m_bufferSize = spareRoom.size;
    } else {
        m_buffer = std::make_unique_for_overwrite<char[]>(size_t(m_room));
        m_bufferSize = m_room;
    }
    return m_buffer.get();
}

void FileReplacement::dropBuffer()
{
    if (m_buffer && m_bufferSize <= MostSpareRoom && (!spareRoom.room || spareRoom.size < m_bufferSize)) {
        spareRoom.room = std::move(m_buffer);
        spareRoom.size = m_bufferSize;
    }
    m_buffer.reset();
}

void FileReplacement::writeBuffered()
{
    const qint64 size = m_buffered;
    m_buffered = 0;
    writeThrough(m_buffer.get(), size);
}

void FileReplacement::finishWriting()
{
    writeBuffered();
    if (m_direct && !m_direct->finish())
        writeAgainThroughCache();
    // After the last write: a write by a process without CAP_FSETID clears the set-user-ID
    // and set-group-ID bits.
    if (!m_modeGiven) {
        if (Calls().fchmod(m_fd, m_expected.mode) != 0)
            throw Error(Error::CannotSetPermissions, m_path, errno);
        m_modeGiven = true;
    }
    if (!m_keepModified)
        return;
    // Seconds rounded down: a time before 1970 has a negative count of seconds and the
    // nanoseconds after it, which the system takes only from 0 to 999,999,999.
    const qint64 seconds = m_expected.modifiedNs / 1000000000 - (m_expected.modifiedNs % 1000000000 < 0 ? 1 : 0);
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(m_expected.modifiedNs - seconds * 1000000000)}};
    if (Calls().futimens(m_fd, times) != 0)
        throw Error(Error::CannotWrite, m_path, errno);
}

void FileReplacement::writeThrough(const char* data, qint64 size)
{
    if (!m_directTried && size > 0 && m_expected.size >= DirectFrom) {
        m_directTried = true;
        m_direct = DirectWriter::open(m_fd, m_path, m_expected.size, m_most, std::move(m_prepared));
    }
    if (m_direct) {
        if (m_direct->write(data, size)) {
            m_written += size;
            m_modeGiven = false;
            return;
        }
        writeAgainThroughCache();
    }
    while (size > 0) {
        const ssize_t done = Calls().write(m_fd, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            throw Error(Error::CannotWrite, m_path, errno);
        }
        data += done;
        size -= done;
        m_written += done;
        m_modeGiven = false;
    }
    if (m_written - m_writebackStarted >= WritebackStep) {
        Calls().syncFileRange(m_fd, m_writebackStarted, m_written - m_writebackStarted, SYNC_FILE_RANGE_WRITE);
        m_writebackStarted = m_written;
    }
}

void FileReplacement::writeAgainThroughCache()
{
    const std::unique_ptr<DirectWriter> refused = std::move(m_direct);
    rewind();
    writeThrough(refused->appended().data(), refused->appended().size());
}

void FileReplacement::rewind()
{
    m_buffered = 0;
    if (m_direct)
        m_direct->rewind();
    if (Calls().ftruncate(m_fd, 0) != 0 || Calls().lseek(m_fd, 0, SEEK_SET) != 0)
        throw Error(Error::CannotWrite, m_path, errno);
    m_written = m_writebackStarted = 0;
    m_modeGiven = false;
}

void FileReplacement::startFlush()
{
    finishWriting();
    // A batch holds many replacements between their last write and their flush.
    dropBuffer();
    m_direct.reset();
    m_prepared.reset();
    // Only a hint: a failure to write shows at the flush.
    Calls().syncFileRange(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void FileReplacement::flush()
{
    if (m_flushed)
        return;
    finishWriting();
    if (Calls().fdatasync(m_fd) != 0)
        throw Error(Error::CannotWrite, m_path, errno);
    m_flushed = true;
}

std::vector<std::optional<Error>> FileReplacement::flushTogether(const std::vector<FileReplacement*>& replacements)
{
    std::vector<std::optional<Error>> failures(replacements.size());
    std::vector<size_t> flushing;
    std::vector<int> fds;
    for (size_t i = 0; i < replacements.size(); ++i) {
        FileReplacement& replacement = *replacements[i];
        if (replacement.m_flushed)
            continue;
        try {
            replacement.finishWriting();
        } catch (const Error& error) {
            failures[i] = error;
            continue;
        }
        flushing.push_back(i);
        fds.push_back(replacement.m_fd);
    }
    std::vector<int> errors(fds.size());
    Calls().fdatasyncTogether(fds.data(), errors.data(), fds.size());
    for (size_t k = 0; k < flushing.size(); ++k) {
        FileReplacement& replacement = *replacements[flushing[k]];
        if (errors[k] != 0)
            failures[flushing[k]] = Error(Error::CannotWrite, replacement.m_path, errors[k]);
        else
            replacement.m_flushed = true;
    }
    return failures;
}

void FileReplacement::commit()
{
    const std::optional<Error> failure = commitTogether({this}).front();
    if (failure)
        throw *failure;
    SyncFolder(folder());
}

std::vector<std::optional<Error>> FileReplacement::commitTogether(const std::vector<FileReplacement*>& replacements)
{
    std::vector<std::optional<Error>> failures(replacements.size());
    const auto failed = [&](size_t i, const Error& error) {
        failures[i] = error;
        replacements[i]->discard();
    };
    // Each step's failure is its file's, the replacement discarded.
    const auto step = [&](size_t i, auto&& work) {
        try {
            work();
        } catch (const Error& error) {
            failed(i, error);
        } catch (const std::bad_alloc&) {
            failed(i, Error(Error::OutOfMemory, replacements[i]->m_path));
        }
    };
    // Each file settled right after its exchange, before the next one's: the original's
    // temporary name lives from the exchange to its removal, the instant a kill leaves it
    // behind, and no longer.
    for (size_t i = 0; i < replacements.size(); ++i) {
        FileReplacement& replacement = *replacements[i];
        step(i, [&] {
            if (replacement.exchange())
                replacement.settle(replacement.m_place->stillLeadsHere());
        });
    }
    return failures;
}

bool FileReplacement::exchange()
{
    flush();
    const int folder = m_place->folder();
    struct stat st {};
    if (Calls().fstatat(folder, m_place->name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        throw Error(Error::CannotRead, m_path, errno);
    if (!sameFile(identityOf(st), m_expected))
        throw Error(Error::ChangedMeanwhile, m_path);
    m_original->check(m_path);

    if (!m_backupSuffix.isEmpty())
        linkBackup();
    // From the name given to the new file to the exchange nothing else is done, so that a
    // kill in between is as unlikely as can be.
    if (m_unnamed)
        nameUnnamed();
    if (Calls().renameat2(folder, m_temporary.constData(), folder, m_place->name(), RENAME_EXCHANGE) == 0) {
        checkTakenOut();
        return true;
    }
    if (errno != EINVAL)
        throw Error(Error::CannotReplace, m_path, errno);
    // A file system without exchanges (some network and FUSE ones; they have no unnamed
    // files either, so the new file was named all along): the plain rename, after the
    // last look, which a save in between is lost to.
    checkFolder();
    if (Calls().renameat2(folder, m_temporary.constData(), folder, m_place->name(), 0) != 0)
        throw Error(Error::CannotReplace, m_path, errno);
    replaced();
    return false;
}

void FileReplacement::settle(bool folderThere)
{
    // The rename went to the folder the file was read in, whatever its path leads to now;
    // a path that leads elsewhere now (a folder on the way moved, or swapped for a link)
    // means the file is no longer where the user named it.
    if (!folderThere)
        exchangeBack(Error(Error::ChangedMeanwhile, m_path));
    // The original's name goes; should that fail, the next run in this folder removes it.
    Calls().unlinkat(m_place->folder(), m_temporary.constData(), 0);
    replaced();
}

void FileReplacement::replaced()
{
    m_temporary.clear();
    m_backup.clear(); // kept
    // The new bytes are on the disk already: what closing the new file may still report
    // changes nothing, and the file is replaced.
    Calls().close(std::exchange(m_fd, -1));
    // The original stays open until the replacement is dropped: its last close, not the
    // rename, frees the replaced file's blocks (and waits for their discard on a file
    // system mounted with it), which a batch leaves to another thread.
}

void FileReplacement::checkFolder() const
{
    if (!m_place->stillLeadsHere())
        throw Error(Error::ChangedMeanwhile, m_path);
}

void FileReplacement::checkTakenOut()
{
    // What the exchange took out, now under the temporary name, must be the file that was
    // read: another program may have saved over it (a new file renamed in its place),
    // written to it, or opened it for writing since the look before. The exchange itself
    // sets its change time, which is left out here.
    struct stat st {};
    if (Calls().fstatat(m_place->folder(), m_temporary.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        exchangeBack(Error(Error::CannotRead, m_path, errno));
    FileIdentity out = identityOf(st);
    out.changedNs = m_expected.changedNs;
    if (!sameFile(out, m_expected))
        exchangeBack(Error(Error::ChangedAtReplacement, m_path));
    try {
        m_original->check(m_path);
    } catch (const Error& error) {
        exchangeBack(error);
    }
}

void FileReplacement::exchangeBack(const Error& reason)
{
    // Back as it was: the other program's file in its place, the new file under its
    // temporary name, which the failure removes.
    const int folder = m_place->folder();
    if (Calls().renameat2(folder, m_temporary.constData(), folder, m_place->name(), RENAME_EXCHANGE) == 0)
        throw reason;
    const int error = errno;
    // The name gone meanwhile (the new file moved or removed by another program): the other
    // program's file takes it again.
    if (error == ENOENT
        && Calls().renameat2(folder, m_temporary.constData(), folder, m_place->name(), RENAME_NOREPLACE) == 0) {
        m_temporary.clear();
        throw reason;
    }
    // Both stay: the new file under the name, the other program's under the temporary one,
    // which no clean-up removes (its inode is neither the new file's nor the original's),
    // and which the failure names.
    const QByteArray& folderPath = m_place->folderPath();
    const QByteArray kept =
        folderPath + (folderPath.endsWith('/') ? "" : "/") + std::exchange(m_temporary, QByteArray());
    throw Error(Error::KeptAside, m_path, error).withDetail(PathFromNative(kept));
}

namespace {

// Whether this process may name an unnamed file by its descriptor (AT_EMPTY_PATH, which
// needs CAP_DAC_READ_SEARCH): -1 until the first naming tells. That way takes no lookup
// through /proc, and so is the shorter of the instant between naming and exchange.
std::atomic<int> namesByDescriptor = -1;

} // namespace

void FileReplacement::nameUnnamed()
{
    // linkat through /proc/self/fd needs no privilege.
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(m_fd);
    const int folder = m_place->folder();
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const QByteArray name = NewTemporaryName(m_newInode, m_expected.inode);
        error = ENOENT;
        if (namesByDescriptor != 0) {
            error = Calls().linkat(m_fd, "", folder, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
            if (error != ENOENT)
                namesByDescriptor = 1;
        }
        if (error == ENOENT) {
            error = Calls().linkat(AT_FDCWD, descriptor.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0
                        ? 0
                        : errno;
            if (error == 0)
                namesByDescriptor = 0; // refused without the privilege, taken through /proc
        }
        if (error == 0) {
            m_temporary = name;
            m_unnamed = false;
        }
    }
    if (error != 0)
        throw Error(Error::CannotCreateTemporary, m_path, error);
}

void FileReplacement::linkBackup()
{
    // Through the descriptor of the file that was read: the name may stand for another one
    // by now, which the exchange then finds.
    const QByteArray original = "/proc/self/fd/" + QByteArray::number(m_original->fd());
    const QByteArray backup = m_place->name() + m_backupSuffix;
    const int folder = m_place->folder();
    int linked = Calls().linkat(AT_FDCWD, original.constData(), folder, backup.constData(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == EEXIST) {
        // The backup of an earlier run goes, as cp --backup replaces it.
        struct stat st {};
        if (Calls().fstatat(folder, backup.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            throw Error(Error::CannotKeepBackup, m_path, EISDIR);
        Calls().unlinkat(folder, backup.constData(), 0);
        linked = Calls().linkat(AT_FDCWD, original.constData(), folder, backup.constData(), AT_SYMLINK_FOLLOW);
    }
    if (linked != 0)
        throw Error(Error::CannotKeepBackup, m_path, errno);
    m_backup = backup;
}

void FileReplacement::discard() noexcept
{
    m_direct.reset(); // once its writes are done
    if (m_fd >= 0) {
        Calls().close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        Calls().unlinkat(m_place->folder(), m_temporary.constData(), 0);
        m_temporary.clear();
    }
    if (!m_backup.isEmpty()) {
        Calls().unlinkat(m_place->folder(), m_backup.constData(), 0);
        m_backup.clear();
    }
    m_original.reset();
}

std::shared_ptr<DirectWriteQueue> PrepareDirectWrites(qint64 size)
{
    return size >= DirectFrom ? DirectWriter::prepare() : nullptr;
}

void SyncFolder(const QByteArray& folder) noexcept
{
    const ReachedPath reached(folder);
    const int fd = reached.error() == 0 ? Calls().openat(reached.folder(), reached.name(),
                                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0)
                                        : -1;
    if (fd >= 0) {
        Calls().fsync(fd);
        Calls().close(fd);
    }
}
