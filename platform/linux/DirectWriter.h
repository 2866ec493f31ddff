// SPDX-License-Identifier: GPL-3.0-or-later
// A large new file written past the page cache (O_DIRECT): its bytes gathered in aligned
// pieces, several written at once while the next are gathered, into space reserved ahead
// of them. The system then neither clears nor copies a page of the cache for each one.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdlib>
#include <memory>

class WriteQueue;

// The queue a large new file's writes go through and the aligned memory registered with it,
// made apart from the writer, before the new file exists (DirectWriter::prepare): the
// registration pins the memory, which costs the first touch of each of its pages.
struct DirectWriteQueue {
    std::unique_ptr<char, void (*)(void*)> memory{nullptr, std::free};
    // After the memory, so that it goes first: its end waits for the system to let go of
    // the memory registered with it.
    std::unique_ptr<WriteQueue> queue;
};

class DirectWriter
{
public:
    // The writer of the new file open as fd, nothing written to it yet; null where its file
    // system takes no direct writes (tmpfs, many network ones) or the system has no write
    // queue: the file is then written through the page cache as any other. path: the
    // file replaced, which a failure names; expected: its size; most: the most bytes the
    // new file can take, unknown while negative.
    // prepared: the queue to write through (prepare()), else one is made.
    static std::unique_ptr<DirectWriter> open(int fd, const QString& path, qint64 expected, qint64 most = -1,
                                              std::shared_ptr<DirectWriteQueue> prepared = {});
    // A queue for open(); null where the system gives none.
    static std::shared_ptr<DirectWriteQueue> prepare();
    // Waits for the writes in flight: their pieces' memory is the system's until then.
    ~DirectWriter();
    DirectWriter(const DirectWriter&) = delete;
    DirectWriter& operator=(const DirectWriter&) = delete;

    // Appends size bytes. Throws Error (CannotWrite) for this write or any before it that
    // failed. False, this write's bytes not taken, where the first write is refused
    // (EINVAL, EOPNOTSUPP) though the file system told how to align it: every write is
    // then done, the file takes writes through the page cache again, and appended() holds
    // what it should be.
    bool write(const char* data, qint64 size);
    // Writes what is gathered and waits for every write; the file is then exactly the
    // bytes written, its reserved space past them given back, and takes more. Throws and
    // answers as write() does.
    bool finish();
    // The bytes appended, once the first write was refused.
    QByteArrayView appended() const;
    // Forgets what was written, once its writes are done, to write from the start again;
    // the caller empties the file.
    void rewind();

private:
    DirectWriter(int fd, QString path, qint64 alignment, qint64 expected, qint64 most,
                 std::shared_ptr<DirectWriteQueue> queue);
    char* memory() const { return m_queue->memory.get(); }
    void start(int piece, qint64 size);
    void answerOne();
    void waitFor(int piece);
    void waitForAll();
    bool giveUp();
    void check() const;

    struct Piece {
        qint64 offset = 0;
        qint64 size = 0; // in flight while not 0
        qint64 done = 0;
    };
    // A piece is written at once: large enough that the disk takes it in one request or a
    // few, small enough that the pieces in flight stay a few megabytes.
    static constexpr int Pieces = 8;
    static constexpr qint64 PieceBytes = 1024 * 1024;
    static constexpr size_t MemoryBytes = Pieces * PieceBytes;

    const int m_fd;
    const QString m_path;
    const qint64 m_alignment;
    const qint64 m_expected;
    const qint64 m_most;
    std::shared_ptr<DirectWriteQueue> m_queue;
    Piece m_pieces[Pieces];
    int m_inFlight = 0;
    int m_filling = 0;          // the piece being gathered
    qint64 m_gathered = 0;      // in it
    qint64 m_written = 0;       // the bytes appended, gathered ones among them
    qint64 m_started = 0;       // the file's offset where the piece being gathered goes
    qint64 m_reserved = 0;      // the file's size the space is reserved to
    bool m_reserving = true;    // until a reservation is refused
    bool m_finished = true;     // nothing written since the last finish()
    int m_failure = 0;          // the first write's errno that failed
    bool m_refused = false;     // the first write, as direct writes are refused
    bool m_answersLost = false; // writes in flight that may still land
};
