// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/DirectWriter.h"

#include "platform/Error.h"
#include "platform/linux/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

// The space is reserved ahead of the writes, so that they fall within the file's size, into
// blocks already allocated, which the file system takes without waiting for another write
// to the file. A reservation waits for the writes in flight, so there are few: the first is
// for what the new file of an original of expected bytes most often takes (UTF-8 from
// GB2312: half as much again), and each one after it adds half of expected; none goes past
// the most the new file can take (most, where known), so that the other files written
// meanwhile find the space the conversion cannot use (GB2312 from UTF-8: two thirds).
qint64 reservationAfter(qint64 reserved, qint64 expected, qint64 most)
{
    const qint64 next = reserved + std::max(expected / 2, qint64(1024 * 1024)) * (reserved == 0 ? 3 : 1);
    return most < 0 ? next : std::min(next, most);
}

} // namespace

std::unique_ptr<DirectWriter> DirectWriter::open(int fd, const QString& path, qint64 expected, qint64 most,
                                                 std::shared_ptr<DirectWriteQueue> prepared)
{
    // Where direct writes are taken, and how they must be aligned: the system tells it
    // for this file (nothing on tmpfs, which has no disk to write to).
    struct statx look {};
    if (Calls().statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &look) != 0 || !(look.stx_mask & STATX_DIOALIGN)
        || look.stx_dio_offset_align == 0)
        return nullptr;
    const qint64 alignment =
        std::max({qint64(4096), qint64(look.stx_dio_offset_align), qint64(look.stx_dio_mem_align)});
    // The memory is aligned to a piece, and so to any alignment a piece's size is a
    // multiple of.
    if (PieceBytes % alignment != 0)
        return nullptr;
    std::shared_ptr<DirectWriteQueue> queue = prepared ? std::move(prepared) : prepare();
    if (!queue || Calls().fcntl(fd, F_SETFL, O_DIRECT) != 0)
        return nullptr;
    return std::unique_ptr<DirectWriter>(new DirectWriter(fd, path, alignment, expected, most, std::move(queue)));
}

std::shared_ptr<DirectWriteQueue> DirectWriter::prepare()
{
    auto queue = std::make_shared<DirectWriteQueue>();
    queue->memory.reset(static_cast<char*>(std::aligned_alloc(size_t(PieceBytes), MemoryBytes)));
    if (!queue->memory)
        return nullptr;
    queue->queue = Calls().openWriteQueue(Pieces, queue->memory.get(), MemoryBytes);
    return queue->queue ? queue : nullptr;
}

DirectWriter::DirectWriter(int fd, QString path, qint64 alignment, qint64 expected, qint64 most,
                           std::shared_ptr<DirectWriteQueue> queue)
    : m_fd(fd)
    , m_path(std::move(path))
    , m_alignment(alignment)
    , m_expected(expected)
    , m_most(most)
    , m_queue(std::move(queue))
{
}

DirectWriter::~DirectWriter()
{
    waitForAll();
}

bool DirectWriter::write(const char* data, qint64 size)
{
    check();
    if (size == 0)
        return true;
    m_finished = false;
    const qint64 before = m_written;
    m_written += size;
    while (size > 0) {
        const qint64 taken = std::min(size, PieceBytes - m_gathered);
        std::memcpy(memory() + m_filling * PieceBytes + m_gathered, data, size_t(taken));
        m_gathered += taken;
        data += taken;
        size -= taken;
        if (m_gathered == PieceBytes) {
            start(m_filling, PieceBytes);
            m_started += PieceBytes;
            m_filling = (m_filling + 1) % Pieces;
            m_gathered = 0;
            waitFor(m_filling);
            if (m_refused) {
                m_written = before;
                return giveUp();
            }
            check();
        }
    }
    return true;
}

bool DirectWriter::finish()
{
    if (!m_finished) {
        if (m_gathered > 0) {
            // The last piece padded to the alignment, the padding cut off after. It is
            // still the one gathered: a write after this one fills it and writes it again.
            const qint64 padded = (m_gathered + m_alignment - 1) / m_alignment * m_alignment;
            std::memset(memory() + m_filling * PieceBytes + m_gathered, 0, size_t(padded - m_gathered));
            start(m_filling, padded);
        }
        waitForAll();
        if (m_refused)
            return giveUp();
        check();
        if (Calls().ftruncate(m_fd, m_written) != 0)
            throw Error(Error::CannotWrite, m_path, errno);
        m_reserved = std::min(m_reserved, m_written);
        m_finished = true;
    }
    check();
    return true;
}

QByteArrayView DirectWriter::appended() const
{
    return {memory(), m_written};
}

void DirectWriter::rewind()
{
    waitForAll();
    m_filling = 0;
    m_gathered = m_written = m_started = m_reserved = 0;
    m_reserving = true;
    m_finished = true;
    m_refused = false;
    // Writes whose answers were lost may still land: not over the file written anew.
    if (!m_answersLost)
        m_failure = 0;
}

void DirectWriter::start(int piece, qint64 size)
{
    const qint64 end = m_started + size;
    if (m_reserving && end > m_reserved && m_most >= 0 && m_reserved >= m_most)
        m_reserving = false; // the padding of the last piece, past the most: left to the write
    if (m_reserving && end > m_reserved) {
        // Only a help: a refusal (a disk almost full, a file system without it) leaves
        // the writes to allocate their space, and to fail for want of it.
        const qint64 reserved = std::max(end, reservationAfter(m_reserved, m_expected, m_most));
        if (Calls().fallocate(m_fd, 0, m_reserved, reserved - m_reserved) == 0)
            m_reserved = reserved;
        else
            m_reserving = false;
    }
    Piece& p = m_pieces[piece];
    p = {m_started, size, 0};
    if (const int refused =
            m_queue->queue->start(m_fd, memory() + piece * PieceBytes, size_t(size), p.offset, quint64(piece))) {
        p.size = 0;
        m_failure = m_failure ? m_failure : refused;
        return;
    }
    ++m_inFlight;
}

void DirectWriter::answerOne()
{
    const auto [tag, result] = m_queue->queue->answer();
    if (tag == WriteQueue::NoAnswer) {
        // Nothing more will be answered: what is in flight is lost to the file.
        m_failure = m_failure ? m_failure : int(-result);
        m_answersLost = true;
        for (Piece& p : m_pieces)
            p.size = 0;
        m_inFlight = 0;
        return;
    }
    Piece& p = m_pieces[tag];
    int failure = result < 0 ? int(-result) : result == 0 ? ENOSPC : 0;
    if (p.offset == 0 && p.done == 0 && (failure == EINVAL || failure == EOPNOTSUPP)) {
        // The first write refused: the file system told an alignment it does not take
        // (a stacked one may pass on that of the one below).
        m_refused = true;
        p.size = 0;
        --m_inFlight;
        return;
    }
    if (failure == 0) {
        p.done += result;
        if (p.done < p.size) {
            // A part written (the disk filled meanwhile): the rest, whose failure then
            // tells why.
            failure = m_queue->queue->start(m_fd, memory() + qint64(tag) * PieceBytes + p.done, size_t(p.size - p.done),
                                            p.offset + p.done, tag);
            if (failure == 0)
                return;
        }
    }
    if (failure != 0 && m_failure == 0)
        m_failure = failure;
    p.size = 0;
    --m_inFlight;
}

void DirectWriter::waitFor(int piece)
{
    while (m_pieces[piece].size != 0)
        answerOne();
}

void DirectWriter::waitForAll()
{
    while (m_inFlight > 0)
        answerOne();
}

bool DirectWriter::giveUp()
{
    waitForAll();
    // What the other pieces met is met again through the cache, once no write is left
    // that might still land.
    if (m_answersLost)
        check();
    if (Calls().fcntl(m_fd, F_SETFL, 0) != 0)
        throw Error(Error::CannotWrite, m_path, errno);
    m_failure = 0;
    return false;
}

void DirectWriter::check() const
{
    if (m_failure != 0)
        throw Error(Error::CannotWrite, m_path, m_failure);
}
