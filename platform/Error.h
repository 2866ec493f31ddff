// SPDX-License-Identifier: GPL-3.0-or-later
// The one exception type of the program: a failure as facts (what went wrong, on which
// path, where in the file, the system's errno) with the user's Chinese sentence built from
// them in one place, so that callers and tests ask "what and where" without reading words.
// Thrown wherever a file-system query, a read, a decode, an encode or a write fails.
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

class Error : public std::exception
{
    Q_DECLARE_TR_FUNCTIONS(Error)

public:
    // What went wrong. The facts each kind fills are named beside it; every kind about a
    // file has its path. A new kind adds a case to the message in Error.cpp.
    enum Kind {
        InvalidPath,                 // the path is no system path: a NUL, a stray surrogate (NativePath)
        NotRegularFile,              // a folder, a FIFO, a device where a file was to be read
        CannotOpen,                  // opening for reading failed: errno, or the system's words
        CannotRead,                  // reading or a look at the file failed: errno or the words
        InvalidBytes,                // not valid text in charset: offset and bytes of the fault
        Utf32Text,                   // begins with a UTF-32 mark, which is no charset read here
        NotText,                     // mostly NUL bytes
        Unrepresentable,             // charset cannot hold the character at line
        ChangedMeanwhile,            // another program changed the file during its conversion
        ChangedAtReplacement,        // another program changed the file at the instant it was replaced
        KeptAside,                   // as ChangedAtReplacement, and the exchange back failed: errno;
                                     // detail, the path the other program's file is kept under
        OthersLinkOnTheWay,          // a folder on the path is a symbolic link of another user
        LinkLeadsOutside,            // a scan left out a link to a file outside it, or another user's
        LinkOfOtherUser,             // a link named on its own is another user's, to a file not theirs
        CannotKeepBackup,            // the original's backup beside it could not be made: errno
        ChangedSinceRun,             // undo: the file is no longer as the run left it
        BackupGone,                  // undo: the original's backup is gone, or changed
        NotAJournal,                 // undo: the file is no journal of a run
        JournalOfOtherUser,          // the journal belongs to another user than the one running
        JournalOpenToOthers,         // another user may write the journal, or replace it in its folder
        BackupNotBeside,             // undo: the backup is not the file's name and a suffix in its folder
        BackupOwnerDiffers,          // undo: the backup's owner or group is not the file's
        AlreadyRestored,             // undo: the original is back already (an undo run before)
        NameNotGbk,                  // a name that is neither UTF-8 nor valid GBK
        NameTaken,                   // the name a file is to get belongs to another one already
        HardLinked,                  // refused: replacing the file would split its hard links
        CannotCreateTemporary,       // the new file beside the original could not be made: errno
        CannotKeepOwner,             // the new file cannot have the original's owner and group
        CannotSetPermissions,        // errno
        CannotWrite,                 // writing or flushing the new bytes failed: errno
        CannotReplace,               // the rename over the original failed: errno
        CannotListFolder,            // errno
        CannotReadAttributes,        // errno
        ImmutableFile,               // refused before anything is written: chattr +i
        AppendOnlyFile,              // refused before anything is written: chattr +a
        ImmutableFolder,             // refused: the file's folder is chattr +i
        AppendOnlyFolder,            // refused: the file's folder is chattr +a, a rename there fails
        CannotReadFlags,             // the inode flags of the file or of its new file: errno
        CannotReadFolderFlags,       // those of the file's folder: errno
        FlagsNotKept,                // the new file cannot have the original's inode flags: errno
        CannotReadExtendedAttribute, // errno; attribute, none when the list itself failed
        ExtendedAttributeNotKept,    // the new file cannot have attribute: errno
        ExtendedAttributeNotRemoved, // the new file took attribute from its folder, the
                                     // original has none, and it cannot go: errno
        HeldOpenForWriting,          // refused: another program has the file open for writing
        OpenedForWritingMeanwhile,   // another program opened it for writing during its conversion
        OutOfMemory,                 // the file is too large for the memory there is
        SystemRefused,               // the system refused a thread or a lock: its words
        NoCharsetForCode,            // code has no charset (a program fault)
        InvalidTargetCode,           // code is no target (a program fault)
        CannotOpenCharset,           // ICU has no converter for charset: its words
        SelectionTooLong,            // the Open dialog's result is length long, over limit
        SelectionInSeveralFolders,   // the Open dialog's files are not in one folder
        WrongUse,                    // a command line that is wrong: the command's own words say how
        LooksLikeOtherCharset,       // the text read in charset is not plausible for it; lookingLike
                                     // names what it looks like instead, empty when nothing fits
        AmbiguousCharset,            // the bytes fit charset and lookingLike alike, neither surely
        StrayUtf8,                   // text in charset holding a UTF-8 character: offset and bytes
        CannotCatchSignals,          // the end signals cannot be caught (EndSignals): errno
    };

    explicit Error(Kind kind, QString path = {});
    // A failed system call: errno is the call's.
    Error(Kind kind, QString path, int errorNumber);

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

    Kind kind() const noexcept { return m_kind; }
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

    // The stable name of a kind, for scripts ("looks-like-other-charset"): never
    // translated, and kept as it is once given. A new kind gets a new name.
    static const char* nameOf(Kind kind) noexcept;
    const char* name() const noexcept { return nameOf(m_kind); }

    // The sentence the user reads, in Chinese, built from the facts.
    QString message() const;
    const char* what() const noexcept override;

private:
    Kind m_kind;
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
