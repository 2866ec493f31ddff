// SPDX-License-Identifier: GPL-3.0-or-later
/* Benchmark floor: what a safe in-place rewrite costs at least, with each way of getting
 * the new bytes to the disk. Reads each listed file and writes the same bytes back through
 * a temporary file in its folder and a rename, without converting anything.
 *
 *   rewrite-floor [--flush none|end|file|batch|syncfs|uring] [--writeback] [--batch N]
 *                 [--threads T] [--close-later] [--checks] LIST
 *
 * LIST holds one path a line. --flush says when the new bytes are flushed:
 *   none    never (the default): the floor of any rewrite;
 *   end     never before a rename, one syncfs after the last: durable at the end only, a
 *           crash before it may leave renamed files whose bytes are not on the disk;
 *   file    fdatasync of each temporary file before its rename;
 *   batch   batches of N files (default 256): all written, then each flushed with
 *           fdatasync, then all renamed in list order;
 *   syncfs  batches, one syncfs of the file system per batch instead of the fdatasyncs;
 *   uring   batches, the fdatasyncs handed to the system together through io_uring.
 * Every mode but none and end syncs each folder once after the last rename, as Ombrel does.
 * --writeback starts each temporary file's writeback (sync_file_range) as soon as it is
 * written, so that the disk works while the rest of the batch is written. --threads T has
 * T threads read and write the temporary files, up to two batches ahead of the thread that
 * flushes and renames (with --flush file, the threads flush too); without it one thread
 * does everything in turn. --close-later keeps each original open until after its rename and
 * leaves closing it to a thread of its own: the last close, not the rename, then frees the
 * replaced file's blocks (and waits for their discard, on a file system mounted with it).
 * --checks makes every check Ombrel makes of a file it replaces, with its calls: the
 * original opened without following a link, a read lease taken on it, its inode flags, its
 * folder's and its extended attributes read; the new file made without a name, its
 * attributes and flags read and its mode set; before the rename, the original's identity
 * compared and its lease checked, and the new file named (linkat) just before. What it
 * finds is not acted on: the files of a benchmark pass every check.
 * Each file that fails is reported with the step and the system's reason; exits 1 when any
 * file failed. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <liburing.h>
#include <linux/fs.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

enum Flush { None, End, File, Batch, Syncfs, Uring };

static enum Flush flush = None;
static int writeback = 0;
static int closeLater = 0;
static int checks = 0;
static size_t batchFiles = 256;

struct Item {
    char *path;
    char *temporary; /* the temporary file's name, while the file is worked on */
    size_t temporarySize;
    int fd;               /* the temporary file, open until its batch is flushed; -1 when it failed */
    int original;         /* with --close-later, the original, open until after the rename */
    struct stat identity; /* with --checks, the original as it was read */
    int ready;
    const char *failedStep; /* what failed, with error its errno; NULL while nothing has */
    int error;
};

static struct Item *items;
static size_t itemCount;
static int failed;

/* Notes the first failure of an item: its step, and errno as the failing call left it
 * (another thread may report it, whose errno is its own). */
static void failAt(struct Item *item, const char *step, int error)
{
    if (!item->failedStep) {
        item->failedStep = step;
        item->error = error;
    }
}

/* Reads path and writes its bytes to a new temporary file beside it. */
static void prepare(struct Item *item)
{
    item->fd = -1;
    item->original = -1;
    item->temporarySize = strlen(item->path) + 16;
    item->temporary = malloc(item->temporarySize);
    item->temporary[0] = '\0';
    int in = open(item->path, O_RDONLY | O_CLOEXEC | (checks ? O_NONBLOCK | O_NOFOLLOW : 0));
    if (in < 0) {
        failAt(item, "open", errno);
        return;
    }
    struct stat st;
    if (fstat(in, &st) != 0) {
        failAt(item, "fstat", errno);
        close(in);
        return;
    }
    item->identity = st;
    if (checks) {
        fcntl(in, F_SETSIG, SIGRTMIN);
        fcntl(in, F_SETLEASE, F_RDLCK);
    }
    char *bytes = malloc((size_t)st.st_size + 1);
    size_t filled = 0;
    ssize_t got;
    while (bytes && (got = read(in, bytes + filled, (size_t)st.st_size + 1 - filled)) > 0)
        filled += (size_t)got;
    if (bytes && got < 0)
        failAt(item, "read", errno);
    if (closeLater)
        item->original = in;
    else
        close(in);
    if (!bytes)
        failAt(item, "malloc", ENOMEM);
    if (item->failedStep) {
        free(bytes);
        return;
    }

    const char *slash = strrchr(item->path, '/');
    const int folderLength = slash ? (int)(slash - item->path) : 1;
    snprintf(item->temporary, item->temporarySize, "%.*s/.floor-XXXXXX", folderLength, slash ? item->path : ".");
    int out;
    if (checks) {
        char folder[4096];
        snprintf(folder, sizeof folder, "%.*s", folderLength, slash ? item->path : ".");
        char names[256];
        int flags = 0;
        struct statx look;
        ioctl(in, FS_IOC_GETFLAGS, &flags);
        statx(AT_FDCWD, folder, AT_STATX_SYNC_AS_STAT, 0, &look);
        flistxattr(in, names, sizeof names);
        out = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        struct stat made;
        if (out >= 0) {
            fstat(out, &made);
            flistxattr(out, names, sizeof names);
            ioctl(out, FS_IOC_GETFLAGS, &flags);
            fchmod(out, st.st_mode & 07777);
        }
        item->temporary[0] = '\0'; /* named just before the rename */
    } else {
        out = mkostemp(item->temporary, O_CLOEXEC);
    }
    int ok = out >= 0;
    if (!ok)
        failAt(item, checks ? "open O_TMPFILE" : "mkostemp", errno);
    for (size_t done = 0; ok && done < filled;) {
        const ssize_t n = write(out, bytes + done, filled - done);
        ok = n > 0;
        done += ok ? (size_t)n : 0;
        if (!ok)
            failAt(item, "write", n < 0 ? errno : ENOSPC);
    }
    free(bytes);
    if (ok && writeback)
        sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (ok && flush == File && fdatasync(out) != 0) {
        failAt(item, "fdatasync", errno);
        ok = 0;
    }
    if (!ok && out >= 0) {
        close(out);
        if (item->temporary[0])
            unlink(item->temporary);
        out = -1;
    }
    item->fd = out;
}

static void fail(struct Item *item, const char *step, int error)
{
    failAt(item, step, error);
    if (item->fd >= 0) {
        close(item->fd);
        if (item->temporary[0])
            unlink(item->temporary);
        item->fd = -1;
    }
}

/* With --checks, what Ombrel does before a rename: the original is compared with what was
 * read and its lease checked, then the new file gets its temporary name. */
static int checkAndName(struct Item *item)
{
    struct stat now;
    if (stat(item->path, &now) != 0) {
        failAt(item, "stat", errno);
        return -1;
    }
    if (now.st_ino != item->identity.st_ino || now.st_dev != item->identity.st_dev
        || now.st_size != item->identity.st_size || now.st_mtim.tv_nsec != item->identity.st_mtim.tv_nsec
        || now.st_ctim.tv_nsec != item->identity.st_ctim.tv_nsec) {
        failAt(item, "the identity check (changed since it was read)", ESTALE);
        return -1;
    }
    if (item->original >= 0)
        fcntl(item->original, F_GETLEASE);
    const char *slash = strrchr(item->path, '/');
    const int folderLength = slash ? (int)(slash - item->path) : 1;
    char descriptor[64];
    snprintf(descriptor, sizeof descriptor, "/proc/self/fd/%d", item->fd);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        snprintf(item->temporary, item->temporarySize, "%.*s/.floor-%06x", folderLength, slash ? item->path : ".",
                 (unsigned)random() & 0xFFFFFF);
        if (linkat(AT_FDCWD, descriptor, AT_FDCWD, item->temporary, AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            break;
    }
    failAt(item, "linkat", errno);
    item->temporary[0] = '\0';
    return -1;
}

/* Flushes the batch's temporary files as the mode says; a file that fails is dropped. */
static void flushBatch(struct Item *first, size_t count)
{
    if (flush == Batch) {
        for (size_t i = 0; i < count; ++i)
            if (first[i].fd >= 0 && fdatasync(first[i].fd) != 0)
                fail(&first[i], "fdatasync", errno);
    } else if (flush == Syncfs) {
        int fd = -1;
        for (size_t i = 0; i < count && fd < 0; ++i)
            fd = first[i].fd;
        if (fd >= 0 && syncfs(fd) != 0) {
            const int error = errno;
            for (size_t i = 0; i < count; ++i)
                if (first[i].fd >= 0)
                    fail(&first[i], "syncfs", error);
        }
    } else if (flush == Uring) {
        struct io_uring ring;
        int made;
        /* A busy machine may refuse the ring for a moment; without one, the flushes go
         * one by one, as Ombrel's do then. */
        for (int attempt = 0; (made = io_uring_queue_init((unsigned)count, &ring, 0)) != 0 && attempt < 100; ++attempt)
            usleep(1000);
        if (made != 0) {
            for (size_t i = 0; i < count; ++i)
                if (first[i].fd >= 0 && fdatasync(first[i].fd) != 0)
                    fail(&first[i], "fdatasync", errno);
            return;
        }
        unsigned submitted = 0;
        for (size_t i = 0; i < count; ++i) {
            if (first[i].fd < 0)
                continue;
            struct io_uring_sqe *sqe = io_uring_get_sqe(&ring);
            io_uring_prep_fsync(sqe, first[i].fd, IORING_FSYNC_DATASYNC);
            io_uring_sqe_set_data64(sqe, i);
            ++submitted;
        }
        for (int left = (int)submitted; left > 0;) {
            const int went = io_uring_submit(&ring);
            if (went < 0 && went != -EINTR && went != -EAGAIN) {
                fprintf(stderr, "io_uring_submit: %s\n", strerror(-went));
                exit(2);
            }
            left -= went > 0 ? went : 0;
        }
        for (unsigned done = 0; done < submitted; ++done) {
            struct io_uring_cqe *cqe;
            int waited;
            do /* a lease's signal interrupts the wait */
                waited = io_uring_wait_cqe(&ring, &cqe);
            while (waited == -EINTR);
            if (waited != 0) {
                fprintf(stderr, "io_uring_wait_cqe: %s\n", strerror(-waited));
                exit(2);
            }
            if (cqe->res < 0)
                fail(&first[io_uring_cqe_get_data64(cqe)], "fdatasync through io_uring", -cqe->res);
            io_uring_cqe_seen(&ring, cqe);
        }
        io_uring_queue_exit(&ring);
    }
}

/* The closer thread closes a batch's originals while the next batch is prepared, and the
 * batch after waits for it, as Ombrel's release of a batch's replaced files does: the last
 * close frees a replaced file's blocks, which on a busy disk takes longer than the renames,
 * and originals handed over faster than they close would run out of descriptors. */
static pthread_mutex_t closerLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t closerChanged = PTHREAD_COND_INITIALIZER;
static int *toClose;
static size_t toCloseCount;
static int closing; /* the closer has a batch, until its last original is closed */
static int closerEnds;

static void handToCloser(struct Item *first, size_t count)
{
    pthread_mutex_lock(&closerLock);
    while (closing)
        pthread_cond_wait(&closerChanged, &closerLock);
    toCloseCount = 0;
    for (size_t i = 0; i < count; ++i) {
        if (first[i].original >= 0)
            toClose[toCloseCount++] = first[i].original;
        first[i].original = -1;
    }
    closing = toCloseCount > 0;
    pthread_cond_broadcast(&closerChanged);
    pthread_mutex_unlock(&closerLock);
}

static void *closer(void *unused)
{
    (void)unused;
    pthread_mutex_lock(&closerLock);
    for (;;) {
        while (!closing && !closerEnds)
            pthread_cond_wait(&closerChanged, &closerLock);
        if (!closing)
            break;
        const size_t count = toCloseCount;
        pthread_mutex_unlock(&closerLock);
        for (size_t i = 0; i < count; ++i)
            close(toClose[i]);
        pthread_mutex_lock(&closerLock);
        closing = 0;
        pthread_cond_broadcast(&closerChanged);
    }
    pthread_mutex_unlock(&closerLock);
    return NULL;
}

static void report(struct Item *item)
{
    fprintf(stderr, "%s: %s: %s\n", item->path, item->failedStep, strerror(item->error));
    failed = 1;
}

static void renameBatch(struct Item *first, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        struct Item *item = &first[i];
        if (item->fd < 0) {
            if (!item->failedStep)
                failAt(item, "prepare", EIO);
            report(item);
        } else if (checks && checkAndName(item) != 0) {
            report(item);
            close(item->fd);
        } else if (close(item->fd) != 0 || rename(item->temporary, item->path) != 0) {
            failAt(item, "close or rename", errno);
            report(item);
            if (item->temporary[0])
                unlink(item->temporary);
        }
        item->fd = -1;
        free(item->temporary);
        item->temporary = NULL;
    }
    if (closeLater)
        handToCloser(first, count);
}

/* The threads that prepare files ahead: each takes the next file not taken, but never one
 * more than two batches past the batch being flushed. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static size_t nextToTake;
static size_t allowedBelow;

static void *worker(void *unused)
{
    (void)unused;
    for (;;) {
        pthread_mutex_lock(&lock);
        while (nextToTake < itemCount && nextToTake >= allowedBelow)
            pthread_cond_wait(&changed, &lock);
        if (nextToTake >= itemCount) {
            pthread_mutex_unlock(&lock);
            return NULL;
        }
        struct Item *item = &items[nextToTake++];
        pthread_mutex_unlock(&lock);
        prepare(item);
        pthread_mutex_lock(&lock);
        item->ready = 1;
        pthread_cond_broadcast(&changed);
        pthread_mutex_unlock(&lock);
    }
}

static int sameFolder(const char *a, const char *b)
{
    const char *sa = strrchr(a, '/'), *sb = strrchr(b, '/');
    const size_t la = sa ? (size_t)(sa - a) : 0, lb = sb ? (size_t)(sb - b) : 0;
    return la == lb && memcmp(a, b, la) == 0;
}

static void syncFolders(void)
{
    for (size_t i = 0; i < itemCount; ++i) {
        if (i > 0 && sameFolder(items[i].path, items[i - 1].path))
            continue;
        char folder[4096];
        const char *slash = strrchr(items[i].path, '/');
        snprintf(folder, sizeof folder, "%.*s", slash ? (int)(slash - items[i].path) : 1, slash ? items[i].path : ".");
        const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
}

/* A lease breaks when another program opens the original for writing: let it go at once,
 * as Ombrel does, rather than end the process (the signal's default). */
static void releaseLease(int signal, siginfo_t *info, void *unused)
{
    (void)signal;
    (void)unused;
    fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
}

static int usage(void)
{
    fputs("usage: rewrite-floor [--flush none|end|file|batch|syncfs|uring] [--writeback] [--batch N] [--threads T] "
          "[--close-later] [--checks] LIST\n",
          stderr);
    return 2;
}

int main(int argc, char **argv)
{
    int threads = 0;
    const char *listName = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--flush") == 0 && i + 1 < argc) {
            const char *name = argv[++i];
            static const char *const names[] = {"none", "end", "file", "batch", "syncfs", "uring"};
            int found = -1;
            for (int n = 0; n < 6; ++n)
                if (strcmp(name, names[n]) == 0)
                    found = n;
            if (found < 0)
                return usage();
            flush = (enum Flush)found;
        } else if (strcmp(argv[i], "--close-later") == 0) {
            closeLater = 1;
        } else if (strcmp(argv[i], "--checks") == 0) {
            checks = 1;
            closeLater = 1; /* the lease is checked on the original, open until the rename */
        } else if (strcmp(argv[i], "--writeback") == 0) {
            writeback = 1;
        } else if (strcmp(argv[i], "--batch") == 0 && i + 1 < argc) {
            batchFiles = strtoul(argv[++i], NULL, 10);
        } else if (strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = atoi(argv[++i]);
        } else if (argv[i][0] == '-' || listName) {
            return usage();
        } else {
            listName = argv[i];
        }
    }
    if (!listName || batchFiles == 0)
        return usage();
    /* Without batches, a batch is the whole list as far as preparing ahead goes. */
    const int batched = flush == Batch || flush == Syncfs || flush == Uring;
    if (!batched)
        batchFiles = 256;

    if (checks) {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_sigaction = releaseLease;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigaction(SIGRTMIN, &action, NULL);
    }

    FILE *list = fopen(listName, "r");
    if (!list) {
        perror(listName);
        return 2;
    }
    size_t capacity = 1024;
    items = calloc(capacity, sizeof *items);
    char path[4096];
    while (fgets(path, sizeof path, list)) {
        path[strcspn(path, "\n")] = '\0';
        if (!path[0])
            continue;
        if (itemCount == capacity) {
            capacity *= 2;
            items = realloc(items, capacity * sizeof *items);
            memset(items + itemCount, 0, (capacity - itemCount) * sizeof *items);
        }
        items[itemCount++].path = strdup(path);
    }
    fclose(list);

    pthread_t *pool = calloc((size_t)(threads > 0 ? threads : 1), sizeof *pool);
    allowedBelow = 2 * batchFiles;
    for (int t = 0; t < threads; ++t)
        pthread_create(&pool[t], NULL, worker, NULL);
    pthread_t closerThread;
    if (closeLater) {
        toClose = calloc(batchFiles, sizeof *toClose);
        pthread_create(&closerThread, NULL, closer, NULL);
    }

    for (size_t start = 0; start < itemCount; start += batchFiles) {
        const size_t count = itemCount - start < batchFiles ? itemCount - start : batchFiles;
        if (threads > 0) {
            pthread_mutex_lock(&lock);
            allowedBelow = start + 2 * batchFiles;
            pthread_cond_broadcast(&changed);
            for (size_t i = start; i < start + count; ++i)
                while (!items[i].ready)
                    pthread_cond_wait(&changed, &lock);
            pthread_mutex_unlock(&lock);
        } else {
            for (size_t i = start; i < start + count; ++i)
                prepare(&items[i]);
        }
        flushBatch(&items[start], count);
        renameBatch(&items[start], count);
    }
    for (int t = 0; t < threads; ++t)
        pthread_join(pool[t], NULL);
    if (closeLater) {
        pthread_mutex_lock(&closerLock);
        closerEnds = 1;
        pthread_cond_signal(&closerChanged);
        pthread_mutex_unlock(&closerLock);
        pthread_join(closerThread, NULL);
    }

    if (flush == End && itemCount > 0) {
        const int fd = open(items[0].path, O_RDONLY | O_CLOEXEC);
        if (fd < 0 || syncfs(fd) != 0) {
            perror("syncfs");
            failed = 1;
        }
        if (fd >= 0)
            close(fd);
    } else if (flush != None) {
        syncFolders();
    }
    return failed;
}
