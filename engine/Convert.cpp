// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Convert.h"

#include "engine/CharsetTag.h"
#include "engine/Charsets.h"
#include "engine/EncodingDetection.h"
#include "engine/TextCodec.h"
#include "engine/TextPlausibility.h"
#include "platform/Error.h"
#include "platform/FileContents.h"

#include <QIODevice>

bool Convert2(const QString& File1, EncodingCode NewCode, bool OpMeta, Source from)
{
    const std::unique_ptr<FileReplacement> replacement =
        PrepareConversion(File1, DetectEncoding(File1), NewCode, OpMeta, from);
    if (!replacement)
        return false;
    replacement->commit();
    return true;
}

namespace {

// The file being converted as the codec reads it: in pieces, into one buffer no larger
// than a piece.
class FileSource final : public ByteSource
{
public:
    explicit FileSource(FileReader& reader)
        : m_reader(reader)
    {
    }
    QByteArrayView read(qint64 size) override
    {
        // A small file takes no more room than it needs: the spare byte shows its end. One
        // that grew since it was opened is read on to the piece's end, as any other.
        const qint64 room = qBound<qint64>(1, m_reader.snapshot().identity.size - m_offset + 1, size);
        if (m_buffer.size() < room)
            resize(room);
        qint64 got = m_reader.read(m_buffer.data(), room);
        if (got == room && room < size) {
            resize(size);
            got += m_reader.read(m_buffer.data() + got, size - got);
        }
        m_offset += got;
        return QByteArrayView(m_buffer.constData(), got);
    }
    void seek(qint64 offset) override
    {
        m_reader.seek(offset);
        m_offset = offset;
    }

private:
    // To exactly size: an array resized past its room takes the next power of two.
    void resize(qint64 size)
    {
        m_buffer.reserve(size);
        m_buffer.resize(size);
    }

    FileReader& m_reader;
    QByteArray m_buffer;
    qint64 m_offset = 0;
};

// The same file for the classification's own reading, which takes a device.
class ReaderDevice final : public QIODevice
{
public:
    explicit ReaderDevice(FileReader& reader)
        : m_reader(reader)
    {
        m_reader.seek(0);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override { return m_reader.read(data, size); }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    FileReader& m_reader;
};

// False when the skip rule leaves the file alone; otherwise true, with the file open in
// reader and readAs holding what its text is to be read as. Throws for a code that is no
// target, when the bytes read are not the file its classification judged, and when the
// judge finds the text not plausible in its charset (TextPlausibility.h).
bool readClassified(const QString& File1, EncodingCode code, EncodingCode NewCode, bool OpMeta, Source from,
                    std::unique_ptr<FileReader>& reader, ReadAs& readAs)
{
    if (!IsTarget(NewCode))
        throw Error(Error::InvalidTargetCode).withCode(int(NewCode));
    if (code == NothingToConvert)
        return false;
    // A file is left alone only as what it plausibly is: a file that merely looks like the
    // target is judged first, on a sample of it.
    if (from == Source::Auto && IsAlreadyIn(code, NewCode)) {
        QFile file;
        OpenRegularFile(file, File1);
        if (JudgeText(ReadTextSample(file, File1), code, File1) == SourceOfCode(code)) {
            readAs = {SourceOfCode(code), ReadAs::Judge};
            return false;
        }
    }

    reader = std::make_unique<FileReader>(File1);
    // The classification read the file separately: the bytes read now must still be
    // the file it judged, or they would be decoded with the wrong charset.
    {
        ReaderDevice content(*reader);
        if (ClassifyContent(content, File1) != code)
            throw Error(Error::ChangedMeanwhile, File1);
    }
    ReaderDevice content(*reader);
    const TextSample sample = ReadTextSample(content, File1);
    if (from == Source::Auto) {
        readAs = {JudgeText(sample, code, File1), ReadAs::Judge};
    } else {
        // A mark has a high byte: a file that begins with one has its sample from its start.
        const std::optional<Source> marked = sample.offset == 0 ? MarkedSource(sample.bytes) : std::nullopt;
        readAs = marked && *marked != from ? ReadAs{*marked, ReadAs::Mark} : ReadAs{from, ReadAs::Name};
    }
    const SourceCharset& reading = SourceOf(readAs.source);
    // A file of plain ASCII read and written without a mark in charsets that keep ASCII as
    // it is would get its own bytes back: rewriting it would only change its times and
    // inode, and refuse it for its hard links.
    if (!OpMeta && sample.context == sample.bytes.size() && ReadsAsciiAsItIs(*reading.charset)
        && KeepsAsciiAsItIs(EncodingOf(NewCode).charset))
        return false;
    return !(reading.code != NothingToConvert && IsAlreadyIn(reading.code, NewCode));
}

void writeConverted(FileReader& reader, Source from, EncodingCode NewCode, bool OpMeta, const ByteSink& sink,
                    const std::function<void()>& restart)
{
    FileSource source(reader);
    CharsetTagFilter tags(NewCode);
    TranscodeText(source, from, NewCode, reader.snapshot().path, sink, restart, OpMeta ? &tags : nullptr);
}

} // namespace

std::unique_ptr<FileReplacement> PrepareConversion(const QString& File1, EncodingCode code, EncodingCode NewCode,
                                                   bool OpMeta, Source from, ReadAs* readAs)
{
    std::unique_ptr<FileReader> reader;
    ReadAs read;
    const bool converting = readClassified(File1, code, NewCode, OpMeta, from, reader, read);
    if (readAs && read.source != Source::Auto)
        *readAs = read;
    if (!converting)
        return nullptr;
    auto replacement = std::make_unique<FileReplacement>(reader->snapshot());
    writeConverted(
        *reader, read.source, NewCode, OpMeta,
        [&replacement](const char* data, qint64 size) { replacement->write(data, size); },
        [&replacement] { replacement->rewind(); });
    replacement->startFlush();
    return replacement;
}

bool PreviewConversion(const QString& path, EncodingCode code, EncodingCode newCode, bool opMeta, Source from,
                       ReadAs* readAs)
{
    std::unique_ptr<FileReader> reader;
    ReadAs read;
    const bool converting = readClassified(path, code, newCode, opMeta, from, reader, read);
    if (readAs && read.source != Source::Auto)
        *readAs = read;
    if (!converting)
        return false;
    CheckReplaceable(reader->snapshot());
    writeConverted(*reader, read.source, newCode, opMeta, [](const char*, qint64) {}, [] {});
    return true;
}
