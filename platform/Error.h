// SPDX-License-Identifier: GPL-3.0-or-later
// The one exception type of the program: a failure as facts (its kind, the path, where in
// the file, the system's errno) with the user's Chinese sentence built from them by its
// kind, so that callers and tests ask "what and where" without reading words.
// Each layer declares the kinds it raises next to the code that raises them: the
// platform's are Error's own (below), the Open dialog's in FileDialog.h, the engine's in
// engine/EngineErrors.h, the folder scan's in collect/FolderScan.h, ombrel-cli's in
// cli/CliErrors.h.
// Caught where the work started: the per-file step of a conversion run (for the main
// window's run and the drivers), which keeps the Error as the file's reason, and
// ombrel-cli's command, which reports a wrong command line or a list it cannot read. Also
// caught where a failure only means "nothing there": the folder scans (a folder that cannot
// be listed holds nothing to add), the folder text's load (a folder that is gone is not
// restored), ombrel-cli's look at whether a path is a folder or missing, and the Open
// dialog's step (a result too long is answered with its own message).
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <exception>
#include <string>

class Error;

// A kind of failure: a constant of its layer, told apart from the others by its address.
struct ErrorKind {
    // For scripts ("looks-like-other-charset"): never translated, and kept as it is once
    // given. A new kind gets a new name.
    const char* name;
    // The sentence the user reads, in Chinese (Error::tr, so that ombrel-cli can show it
    // in English), built from the error's facts.
    QString (*sentence)(const Error& error);

    friend bool operator==(const ErrorKind& a, const ErrorKind& b) noexcept { return &a == &b; }
};

class Error : public std::exception
{
    Q_DECLARE_TR_FUNCTIONS(Error)

public:
    // The platform's kinds. The facts each kind fills are named beside it; every kind about
    // a file has its path.
    static const ErrorKind InvalidPath;                 // the path is no system path: a NUL, a stray surrogate
                                                        // (NativePath)
    static const ErrorKind NotRegularFile;              // a folder, a FIFO, a device where a file was to be read
    static const ErrorKind CannotOpen;                  // opening for reading failed: errno, or the system's words
    static const ErrorKind CannotRead;                  // reading or a look at the file failed: errno or the words
    static const ErrorKind ChangedMeanwhile;            // another program changed the file during its conversion
    static const ErrorKind ChangedAtReplacement;        // another program changed the file at the instant it was
                                                        // replaced
    static const ErrorKind KeptAside;                   // as ChangedAtReplacement, and the exchange back failed: errno;
                                                        // detail, the path the other program's file is kept under
    static const ErrorKind LinkOfOtherUser;             // another user's link, named on its own, to a file not theirs
    static const ErrorKind OthersLinkOnTheWay;          // a folder on the path is a symbolic link of another user
    static const ErrorKind CannotKeepBackup;            // the original's backup beside it could not be made: errno
    static const ErrorKind HardLinked;                  // refused: replacing the file would split its hard links
    static const ErrorKind CannotCreateTemporary;       // the new file beside the original could not be made: errno
    static const ErrorKind CannotKeepOwner;             // the new file cannot have the original's owner and group
    static const ErrorKind CannotSetPermissions;        // errno
    static const ErrorKind CannotWrite;                 // writing or flushing the new bytes failed: errno
    static const ErrorKind CannotReplace;               // the rename over the original failed: errno
    static const ErrorKind CannotListFolder;            // errno
    static const ErrorKind CannotReadAttributes;        // errno
    static const ErrorKind ImmutableFile;               // refused before anything is written: chattr +i
    static const ErrorKind AppendOnlyFile;              // refused before anything is written: chattr +a
    static const ErrorKind ImmutableFolder;             // refused: the file's folder is chattr +i
    static const ErrorKind AppendOnlyFolder;            // refused: the file's folder is chattr +a, a rename there fails
    static const ErrorKind CannotReadFlags;             // the inode flags of the file or of its new file: errno
    static const ErrorKind CannotReadFolderFlags;       // those of the file's folder: errno
    static const ErrorKind FlagsNotKept;                // the new file cannot have the original's inode flags: errno
    static const ErrorKind CannotReadExtendedAttribute; // errno; attribute, none when the list itself failed
    static const ErrorKind ExtendedAttributeNotKept;    // the new file cannot have attribute: errno
    static const ErrorKind ExtendedAttributeNotRemoved; // the new file took attribute from its folder, the original has
                                                        // none, and it cannot go: errno
    static const ErrorKind HeldOpenForWriting;          // refused: another program has the file open for writing
    static const ErrorKind OpenedForWritingMeanwhile;   // another program opened it for writing during its conversion
    static const ErrorKind OutOfMemory;                 // the file is too large for the memory there is
    static const ErrorKind CannotCatchSignals;          // the end signals cannot be caught (EndSignals): errno

    explicit Error(const ErrorKind& kind, QString path = {});
    // A failed system call: errno is the call's.
    Error(const ErrorKind& kind, QString path, int errorNumber);

    // Facts beside the path, each set by the kind that has it.
    Error& withDetail(QString detail);                // the system's own words, when no errno
    Error& inCharset(QString charset);                // its name as the user knows it
    Error& atOffset(qint64 offset, QByteArray bytes); // byte offset in the file, the bytes there
    Error& atLine(qint64 line, char32_t character);   // one-based line, the character on it
    Error& withCode(int code);
    Error& withLength(qint64 length, qint64 limit);
    Error& lookingLike(QString charset); // its name as the user knows it
    Error& onAttribute(QString name);    // an extended attribute's name
    // The name the sentence gives the file instead of its path (standard input's spool).
    Error& onPath(QString path);

    const ErrorKind& kind() const noexcept { return *m_kind; }
    const QString& path() const noexcept { return m_path; }
    int errorNumber() const noexcept { return m_errorNumber; } // 0: none
    const QString& detail() const noexcept { return m_detail; }
    const QString& charset() const noexcept { return m_charset; }
    qint64 offset() const noexcept { return m_offset; } // -1: none
    const QByteArray& bytes() const noexcept { return m_bytes; }
    qint64 line() const noexcept { return m_line; } // 0: none
    char32_t character() const noexcept { return m_character; }
    int code() const noexcept { return m_code; }
    qint64 length() const noexcept { return m_length; }
    qint64 limit() const noexcept { return m_limit; }
    const QString& looksLike() const noexcept { return m_looksLike; }
    const QString& attribute() const noexcept { return m_attribute; }

    // The stable name of its kind.
    const char* name() const noexcept { return m_kind->name; }

    // The sentence the user reads, in Chinese, built from the facts by the kind.
    QString message() const;
    // For the kinds' sentences: the path as the user reads it (a name that is not UTF-8 in
    // its GBK reading, or escaped), and the system's reason: its words for errno (in the
    // locale's language), else the words it gave some other way.
    QString shownPath() const;
    QString reason() const;
    const char* what() const noexcept override;

private:
    const ErrorKind* m_kind;
    QString m_path;
    int m_errorNumber = 0;
    QString m_detail;
    QString m_charset;
    qint64 m_offset = -1;
    QByteArray m_bytes;
    qint64 m_line = 0;
    char32_t m_character = 0;
    int m_code = 0;
    qint64 m_length = 0;
    qint64 m_limit = 0;
    QString m_looksLike;
    QString m_attribute;
    mutable std::string m_utf8;
};
