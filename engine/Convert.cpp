// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Convert.h"

#include "engine/CharsetTag.h"
#include "engine/Charsets.h"
#include "engine/EncodingDetection.h"
#include "engine/EngineErrors.h"
#include "engine/TextCodec.h"
#include "engine/TextPlausibility.h"
#include "engine/WorkerPool.h"
#include "platform/Error.h"
#include "platform/FileContents.h"

#include <QIODevice>

#include <cstring>
#include <optional>
#include <utility>

bool Convert2(const QString& File1, EncodingCode NewCode, bool OpMeta, Source from)
{
    std::optional<EncodingCode> detected;
    const std::unique_ptr<FileReplacement> replacement = PrepareConversion(File1, NewCode, OpMeta, from, detected);
    if (!replacement)
        return false;
    replacement->commit();
    return true;
}

namespace {

// The most of a file read in its first call, kept for its classification, its judge's
// sample and its conversion alike: a smaller file is read whole in one call. Several
// files are prepared at once, each holding this much.
constexpr qint64 HeadBytes = 1024 * 1024;

// The room of a file's head, which a thread keeps for its next file: each taking and giving
// back its own went through the allocator's locks, shared by the threads, and a room of
// hundreds of KB came as new pages from the system, each one's first touch a fault. A
// thread keeps one, of a head at most.
constexpr qint64 MostSpareHead = HeadBytes;
thread_local QByteArray spareHead;

// The bytes of the file open in reader, its first HeadBytes read once at the start and
// kept; what lies past them is read from the file when asked for.
class FileBytes
{
public:
    explicit FileBytes(FileReader& reader)
        : m_reader(reader)
        , m_head(std::exchange(spareHead, {}))
    {
        // Its size as it was opened, which its replacement checks it still has: a file
        // that grew since is never replaced, and no spare byte need show the end.
        const qint64 size = reader.snapshot().identity.size;
        const qint64 head = qBound<qint64>(1, size, HeadBytes);
        m_head.reserve(head);
        m_head.resize(head);
        m_head.truncate(reader.read(m_head.data(), head));
        m_whole = m_head.size() < head || size <= HeadBytes;
        m_readTo = m_head.size();
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes()
    {
        if (m_head.capacity() <= MostSpareHead && m_head.capacity() > spareHead.capacity())
            spareHead = std::move(m_head);
    }

    FileReader& reader() const { return m_reader; }
    // The first bytes; all of the file when whole().
    QByteArrayView head() const { return m_head; }
    bool whole() const { return m_whole; }

    // Up to size bytes from offset past the head, into data; fewer only at the end.
    qint64 readPast(qint64 offset, char* data, qint64 size)
    {
        if (m_whole)
            return 0;
        if (offset != m_readTo)
            m_reader.seek(offset);
        const qint64 got = m_reader.read(data, size);
        m_readTo = offset + got;
        return got;
    }

private:
    FileReader& m_reader;
    QByteArray m_head;
    bool m_whole = false;
    qint64 m_readTo = 0; // where the file's own offset is
};

// The file as the codec reads it: in pieces, from the head where it holds them, else into
// one of two buffers in turn, each no larger than a piece. replacing: the file is read to
// be replaced, and the system's cache lets go of its pages as they are read. They would go
// anyway once the new file takes its place, all at once in the original's last close,
// which the run then waits for; a file read again from its start is read from the disk.
class FileSource final : public ByteSource
{
public:
    explicit FileSource(FileBytes& bytes, bool replacing = false)
        : m_bytes(bytes)
        , m_replacing(replacing)
    {
    }
    QByteArrayView read(qint64 size) override
    {
        const QByteArrayView head = m_bytes.head();
        if (m_offset < head.size() && (m_bytes.whole() || m_offset + size <= head.size())) {
            const QByteArrayView piece = head.sliced(m_offset, qMin(size, head.size() - m_offset));
            m_offset += piece.size();
            return piece;
        }
        // A small file takes no more room than it needs: the spare byte shows its end.
        const qint64 room = qBound<qint64>(1, m_bytes.reader().snapshot().identity.size - m_offset + 1, size);
        QByteArray& buffer = m_buffers[std::exchange(m_turn, 1 - m_turn)];
        if (buffer.size() < room)
            resize(buffer, room);
        qint64 got = fill(buffer.data(), room);
        if (got == room && room < size) {
            // One that grew since it was opened is read on to the piece's end, as any other.
            resize(buffer, size);
            got += fill(buffer.data() + got, size - got);
        }
        return QByteArrayView(buffer.constData(), got);
    }
    void seek(qint64 offset) override { m_offset = offset; }
    qint64 held() const override
    {
        const qint64 head = m_bytes.head().size();
        return m_bytes.whole() || m_offset >= head ? 0 : head - m_offset;
    }

private:
    // size bytes at the offset, from the head and then from the file.
    qint64 fill(char* data, qint64 size)
    {
        const QByteArrayView head = m_bytes.head();
        qint64 got = 0;
        if (m_offset < head.size()) {
            got = qMin(size, head.size() - m_offset);
            std::memcpy(data, head.data() + m_offset, size_t(got));
        }
        const qint64 fromHead = got;
        while (got < size) {
            const qint64 more = m_bytes.readPast(m_offset + got, data + got, size - got);
            if (more == 0)
                break;
            got += more;
        }
        m_offset += got;
        if (m_replacing && got > fromHead)
            m_bytes.reader().dropCachedTo(m_offset);
        return got;
    }

    // To exactly size: an array resized past its room takes the next power of two.
    static void resize(QByteArray& buffer, qint64 size)
    {
        buffer.reserve(size);
        buffer.resize(size);
    }

    FileBytes& m_bytes;
    const bool m_replacing;
    QByteArray m_buffers[2];
    int m_turn = 0; // the buffer the next read takes
    qint64 m_offset = 0;
};

// The same bytes from the start for the classification's own reading, which takes a
// device.
class BytesDevice final : public QIODevice
{
public:
    explicit BytesDevice(FileBytes& bytes)
        : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        const QByteArrayView head = m_bytes.head();
        qint64 got = 0;
        if (m_offset < head.size()) {
            got = qMin(size, head.size() - m_offset);
            std::memcpy(data, head.data() + m_offset, size_t(got));
        } else {
            got = m_bytes.readPast(m_offset, data, size);
        }
        m_offset += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    FileBytes& m_bytes;
    qint64 m_offset = 0;
};

// The queue of a large file's writes past the page cache (PrepareDirectWrites), made by a
// task of the pool while the file is classified and judged.
class DirectWritesAhead
{
public:
    void start(qint64 size)
    {
        m_group.emplace().post([this, size] { m_queue = PrepareDirectWrites(size); });
    }
    std::shared_ptr<DirectWriteQueue> take()
    {
        if (m_group)
            m_group->wait(0, true);
        return std::move(m_queue);
    }

private:
    std::shared_ptr<DirectWriteQueue> m_queue;
    // Only for a file read in more than one piece. After the queue, so that it goes first,
    // waiting for its task.
    std::optional<TaskGroup> m_group;
};

// The charset the head of a file declares (CharsetTag.h) as a charset reads it, its mark
// dropped. What the charsets that read it alike read is read once: the judge's charset and
// the one a file is read in mostly are such.
class HeadDeclaration
{
public:
    explicit HeadDeclaration(QByteArrayView head)
        : m_head(head.first(qMin<qsizetype>(head.size(), 1024 + 4))) // as far as a browser looks, and the mark
    {
    }

    QString in(const Charset& charset)
    {
        const qsizetype from = m_head.startsWith(charset.mark) ? charset.mark.size() : 0;
        const QByteArrayView text = m_head.sliced(from);
        if (charset.sequences != Charset::Utf16LeUnits && charset.sequences != Charset::Utf16BeUnits) {
            if (from != m_readFrom) {
                m_declared = DeclaredCharset(text);
                m_readFrom = from;
            }
            return m_declared;
        }
        const bool little = charset.sequences == Charset::Utf16LeUnits;
        QString units(text.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < units.size(); ++i)
            units[i] =
                QChar(char16_t(quint8(text[2 * i + (little ? 1 : 0)]) << 8 | quint8(text[2 * i + (little ? 0 : 1)])));
        return DeclaredCharset(QStringView(units));
    }

private:
    QByteArrayView m_head;
    // Where the text of the declaration read last starts (past a mark), -1 before any; read
    // as bytes, not as UTF-16.
    qsizetype m_readFrom = -1;
    QString m_declared;
};

// Whether the head of a file read in charset declares another charset than newCode's.
bool declaresOther(HeadDeclaration& declaration, const Charset& charset, EncodingCode newCode)
{
    const QString declared = declaration.in(charset);
    return !declared.isEmpty() && !LabelNames(declared, newCode);
}

// Whether a file read in charset, already in newCode's encoding, is rewritten all the
// same: the mark it begins with is one newCode does not write, or (with the tag option) it
// declares another charset, or is a page without a mark that declares none, as a page
// converted without the option does. Then only the mark or the declarations change:
// newCode becomes the target without its mark for a file without one.
bool rewrittenAnyway(QByteArrayView head, HeadDeclaration& declaration, const Charset& charset, EncodingCode& newCode,
                     bool opMeta, const QString& path)
{
    const bool marked = !charset.mark.isEmpty() && head.startsWith(charset.mark);
    if (marked && EncodingOf(newCode).charset.mark.isEmpty())
        return true;
    if (!opMeta)
        return false;
    const EncodingCode kept = marked ? newCode : WithoutMark(newCode);
    const Encoding& written = EncodingOf(kept);
    const bool undeclared =
        written.charset.mark.isEmpty() && *written.htmlName
        && LacksDeclaration(QString::fromLatin1(head.first(qMin<qsizetype>(head.size(), 1024))), path);
    if (!undeclared && !declaresOther(declaration, charset, newCode))
        return false;
    newCode = kept;
    return true;
}

// False when the skip rule leaves the file alone; otherwise true, with the file open in
// bytes, readAs holding what its text is to be read as and NewCode the target it is
// written as (rewrittenAnyway); staleDeclaration, when given, tells whether a file
// rewritten without the tag option still declares another charset. The file is opened once:
// classified (detected then holds its code), judged and converted from the same
// descriptor, so that the bytes converted are the bytes judged. Throws for a code that is
// no target, for a file that cannot be read, when the judge finds the text not plausible in
// its charset (TextPlausibility.h), and for a file to convert that another program has
// open for writing.
bool readClassified(const QString& File1, EncodingCode& NewCode, bool OpMeta, Source from,
                    std::optional<EncodingCode>& detected, std::unique_ptr<FileReader>& reader,
                    std::unique_ptr<FileBytes>& bytes, ReadAs& readAs, bool* staleDeclaration,
                    DirectWritesAhead* ahead = nullptr)
{
    if (!IsTarget(NewCode))
        throw Error(EngineError::InvalidTargetCode).withCode(int(NewCode));
    // What the listing with mask 0 does not find (missing, folder, hidden, system).
    reader = FileReader::openListed(File1);
    if (!reader) {
        detected = NothingToConvert;
        return false;
    }
    bytes = std::make_unique<FileBytes>(*reader);
    if (ahead && !bytes->whole())
        ahead->start(reader->snapshot().identity.size);
    const EncodingCode code = [&] {
        if (bytes->whole())
            return ClassifyBytes(bytes->head());
        BytesDevice content(*bytes);
        return ClassifyContent(content, File1);
    }();
    detected = code;
    if (code == NothingToConvert)
        return false;
    const TextSample sample = [&] {
        if (bytes->whole())
            return ReadTextSample(bytes->head());
        BytesDevice content(*bytes);
        return ReadTextSample(content, File1);
    }();
    HeadDeclaration declaration(bytes->head());
    // A mark has a high byte: a file that begins with one has its sample from its start.
    if (sample.offset == 0 && BeginsWithUtf32Mark(sample.bytes))
        throw Error(EngineError::Utf32Text, File1);
    // NUL bytes are text only in UTF-16, where they are half of ASCII.
    const auto refuseMostlyNul = [&](const Charset& charset) {
        if (ReadsAsciiAsItIs(charset) && sample.mostlyNul())
            throw Error(EngineError::NotText, File1);
    };
    // A file left alone as already in the target is that for the whole of it: a file
    // whose start is UTF-8 and whose rest is GBK fails where the GBK begins.
    const auto leaveAlone = [&] {
        FileSource source(*bytes);
        CheckText(source, readAs.source, File1);
        return false;
    };
    if (from == Source::Auto) {
        refuseMostlyNul(EncodingOf(code).charset);
        // A file is left alone only as what it plausibly is: a file that merely looks
        // like the target is judged first.
        const Source judged = JudgeText(sample, code, File1, declaration.in(EncodingOf(code).charset));
        readAs = {judged, ReadAs::Judge};
        EncodingCode target = NewCode;
        if (IsAlreadyIn(code, NewCode) && judged == SourceOfCode(code)
            && !rewrittenAnyway(bytes->head(), declaration, EncodingOf(code).charset, target, OpMeta, File1))
            return leaveAlone();
    } else {
        const std::optional<Source> marked = sample.offset == 0 ? MarkedSource(sample.bytes) : std::nullopt;
        readAs = marked && *marked != from ? ReadAs{*marked, ReadAs::Mark} : ReadAs{from, ReadAs::Name};
        refuseMostlyNul(*SourceOf(readAs.source).charset);
    }
    const SourceCharset& reading = SourceOf(readAs.source);
    // A file of plain ASCII read and written without a mark in charsets that keep ASCII as
    // it is would get its own bytes back: rewriting it would only change its times and
    // inode, and refuse it for its hard links.
    if (!OpMeta && sample.context == sample.bytes.size() && ReadsAsciiAsItIs(*reading.charset)
        && KeepsAsciiAsItIs(EncodingOf(NewCode).charset))
        return false;
    if (reading.code != NothingToConvert && IsAlreadyIn(reading.code, NewCode)
        && !rewrittenAnyway(bytes->head(), declaration, *reading.charset, NewCode, OpMeta, File1))
        return leaveAlone();
    if (staleDeclaration && !OpMeta)
        *staleDeclaration = declaresOther(declaration, *reading.charset, NewCode);
    reader->checkReplaceable();
    return true;
}

void writeConverted(FileBytes& bytes, Source from, EncodingCode NewCode, bool OpMeta, bool replacing,
                    const ByteSink& sink, const std::function<void()>& restart)
{
    FileSource source(bytes, replacing);
    CharsetTagFilter tags(NewCode, bytes.reader().snapshot().path);
    TranscodeText(source, from, NewCode, bytes.reader().snapshot().path, sink, restart, OpMeta ? &tags : nullptr);
}

} // namespace

std::unique_ptr<FileReplacement> PrepareConversion(const QString& File1, EncodingCode NewCode, bool OpMeta, Source from,
                                                   std::optional<EncodingCode>& detected, ReadAs* readAs,
                                                   bool* staleDeclaration)
{
    std::unique_ptr<FileReader> reader;
    std::unique_ptr<FileBytes> bytes;
    ReadAs read;
    DirectWritesAhead ahead;
    const bool converting =
        readClassified(File1, NewCode, OpMeta, from, detected, reader, bytes, read, staleDeclaration, &ahead);
    if (readAs && read.source != Source::Auto)
        *readAs = read;
    if (!converting)
        return nullptr;
    auto replacement = std::make_unique<FileReplacement>(reader->snapshot());
    replacement->writeDirectlyThrough(ahead.take());
    // The tag rewrite may lengthen the text.
    if (!OpMeta)
        replacement->expectAtMost(MostTranscodedBytes(reader->snapshot().identity.size, read.source, NewCode));
    writeConverted(
        *bytes, read.source, NewCode, OpMeta, true,
        [&replacement](const char* data, qint64 size) { replacement->write(data, size); },
        [&replacement] { replacement->rewind(); });
    replacement->startFlush();
    return replacement;
}

bool PreviewConversion(const QString& path, EncodingCode newCode, bool opMeta, Source from,
                       std::optional<EncodingCode>& detected, ReadAs* readAs, bool* staleDeclaration)
{
    std::unique_ptr<FileReader> reader;
    std::unique_ptr<FileBytes> bytes;
    ReadAs read;
    const bool converting =
        readClassified(path, newCode, opMeta, from, detected, reader, bytes, read, staleDeclaration);
    if (readAs && read.source != Source::Auto)
        *readAs = read;
    if (!converting)
        return false;
    CheckReplaceable(reader->snapshot());
    writeConverted(
        *bytes, read.source, newCode, opMeta, false, [](const char*, qint64) {}, [] {});
    return true;
}
