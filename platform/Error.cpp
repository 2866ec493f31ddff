// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Error.h"

#include "platform/NativePath.h"
#include "platform/SystemWords.h"

Error::Error(Kind kind, QString path)
    : m_kind(kind)
    , m_path(std::move(path))
{
}

Error::Error(Kind kind, QString path, int errorNumber)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_errorNumber(errorNumber)
{
}

Error& Error::withDetail(QString detail)
{
    m_detail = std::move(detail);
    return *this;
}

Error& Error::inCharset(QString charset)
{
    m_charset = std::move(charset);
    return *this;
}

Error& Error::atOffset(qint64 offset, QByteArray bytes)
{
    m_offset = offset;
    m_bytes = std::move(bytes);
    return *this;
}

Error& Error::atLine(qint64 line, char32_t character)
{
    m_line = line;
    m_character = character;
    return *this;
}

Error& Error::withCode(int code)
{
    m_code = code;
    return *this;
}

Error& Error::withLength(qint64 length, qint64 limit)
{
    m_length = length;
    m_limit = limit;
    return *this;
}

Error& Error::lookingLike(QString charset)
{
    m_looksLike = std::move(charset);
    return *this;
}

Error& Error::onPath(QString path)
{
    m_path = std::move(path);
    return *this;
}

Error& Error::onAttribute(QString name)
{
    m_attribute = std::move(name);
    return *this;
}

QString Error::message() const
{
    // The sentences are Chinese as written here; a program that shows them in another
    // language (ombrel-cli outside a zh_* locale) installs their translation (Error's
    // context, platform/translations/).
    // The system's reason: its words for errno (in the locale's language), else the words
    // the system gave some other way.
    // Paths as the user reads them: a name that is not UTF-8 in its GBK reading, or escaped.
    QString path = ShownPath(m_path);
    // The mark of a name read as GBK is a word of the sentence, in the sentence's language.
    if (path.endsWith(GbkNameMark))
        path = path.chopped(GbkNameMark.size()) + tr("（GBK文件名）");
    const QString reason = m_errorNumber != 0 ? SystemReason(m_errorNumber) : m_detail;
    // Each sentence takes its facts in one arg() call: a chained one would read a "%2" in a
    // path that an earlier call put in as a placeholder.
    const auto failed = [&](const QString& action) { return tr("%1“%2”失败：%3").arg(action, path, reason); };
    switch (m_kind) {
    case InvalidPath:
        return tr("路径“%1”含有不能出现在路径中的字符").arg(path);
    case NotRegularFile:
        return tr("“%1”不是普通文件").arg(path);
    case CannotOpen:
        return failed(tr("打开文件"));
    case CannotRead:
        return failed(tr("读取文件"));
    case InvalidBytes: {
        const QString shown =
            m_bytes.isEmpty() ? tr("（文件末尾）") : QString::fromLatin1(m_bytes.toHex(' ').toUpper());
        return tr("“%1”不是有效的%2文本：偏移%3处的字节%4无法解码，文件未改动")
            .arg(path, m_charset, QString::number(m_offset), shown);
    }
    case Utf32Text:
        return tr("“%1”是UTF-32文本，不能转换，文件未改动").arg(path);
    case NotText:
        return tr("“%1”大半是NUL字节，不是文本，文件未改动").arg(path);
    case Unrepresentable:
        return tr("“%1”第%2行的字符“%3”（U+%4）无法用%5表示，文件未改动")
            .arg(path, QString::number(m_line), QStringView(QChar::fromUcs4(m_character)).toString(),
                 QString::number(uint(m_character), 16).toUpper().rightJustified(4, u'0'), m_charset);
    case ChangedMeanwhile:
        return tr("“%1”在转换过程中被其他程序修改，没有转换").arg(path);
    case ChangedAtReplacement:
        return tr("“%1”：另一个程序刚刚修改了该文件，没有转换").arg(path);
    case KeptAside:
        return tr("“%1”：另一个程序刚刚修改了该文件，而把它的版本换回原处失败：%2；该文件现为转换后的文件，另一个程序的版本保存为“%3”")
            .arg(path, SystemReason(m_errorNumber), ShownPath(m_detail));
    case LinkLeadsOutside:
        return tr("“%1”是一个符号链接，它指向所扫描的目录之外或不属于该链接的所有者与当前用户的文件，没有加入")
            .arg(path);
    case LinkOfOtherUser:
        return tr("“%1”是另一个用户的符号链接，指向的文件不属于该用户，为安全起见没有跟随，文件未改动").arg(path);
    case OthersLinkOnTheWay:
        return tr("“%1”的路径经过一个既不属于当前用户也不属于root的符号链接，为安全起见没有跟随，文件未改动").arg(path);
    case HardLinked:
        return tr("“%1”还有其他硬链接，替换它会拆开这些链接，因此没有转换").arg(path);
    case CannotCreateTemporary:
        // Named by the file, not the folder: the run reports files.
        return tr("无法在“%1”所在的目录中创建临时文件，文件未改动：%2").arg(path, reason);
    case ChangedSinceRun:
        return tr("“%1”在那次运行之后又被改动过，没有恢复").arg(path);
    case BackupGone:
        return tr("“%1”的原文件备份已不在或已被改动，没有恢复").arg(path);
    case NotAJournal:
        return tr("“%1”不是 ombrel-cli 运行的记录").arg(path);
    case JournalOfOtherUser:
        return tr("“%1”属于另一个用户，不能用作运行的记录").arg(path);
    case JournalOpenToOthers:
        return tr("其他用户可以改写“%1”或在它所在的目录中替换它，不能用作运行的记录").arg(path);
    case BackupNotBeside:
        return tr("“%1”的备份不在它所在的目录中或不以它的名称开头，没有恢复").arg(path);
    case BackupOwnerDiffers:
        return tr("“%1”的备份的所有者或组与它不同，没有恢复").arg(path);
    case AlreadyRestored:
        return tr("“%1”的原文件已经恢复过了").arg(path);
    case NameNotGbk:
        return tr("“%1”的名称既不是UTF-8也不是有效的GBK，没有改名").arg(path);
    case NameTaken:
        return tr("“%1”要改成的名称已被另一个文件使用，没有改名").arg(path);
    case CannotKeepBackup:
        return tr("无法在“%1”旁边保留原文件的备份，文件未改动：%2").arg(path, reason);
    case CannotKeepOwner:
        return tr("无法让新文件保持“%1”的所有者和用户组，因此没有转换").arg(path);
    case CannotSetPermissions:
        return failed(tr("设置权限"));
    case CannotWrite:
        return failed(tr("写入文件"));
    case CannotReplace:
        return failed(tr("替换文件"));
    case CannotListFolder:
        return failed(tr("列出目录"));
    case CannotReadAttributes:
        return failed(tr("读取属性"));
    case ImmutableFile:
        return tr("“%1”设置了不可修改标志（chattr +i），无法替换，因此没有转换").arg(path);
    case AppendOnlyFile:
        return tr("“%1”设置了只可追加标志（chattr +a），无法替换，因此没有转换").arg(path);
    case ImmutableFolder:
        return tr("“%1”所在的目录设置了不可修改标志（chattr +i），无法在其中替换文件，因此没有转换").arg(path);
    case AppendOnlyFolder:
        return tr("“%1”所在的目录设置了只可追加标志（chattr +a），无法在其中替换文件，因此没有转换").arg(path);
    case CannotReadFlags:
        return tr("读取“%1”的文件标志失败：%2").arg(path, reason);
    case CannotReadFolderFlags:
        return tr("读取“%1”所在目录的文件标志失败：%2").arg(path, reason);
    case FlagsNotKept:
        return tr("无法让新文件保持“%1”的文件标志（chattr）：%2，因此没有转换").arg(path, reason);
    case CannotReadExtendedAttribute:
        if (m_attribute.isEmpty())
            return tr("读取“%1”的扩展属性失败：%2").arg(path, reason);
        return tr("读取“%1”的扩展属性%2失败：%3").arg(path, m_attribute, reason);
    case ExtendedAttributeNotKept:
        return tr("无法让新文件保持“%1”的扩展属性%2：%3，因此没有转换").arg(path, m_attribute, reason);
    case ExtendedAttributeNotRemoved:
        return tr("新文件从目录得到了“%1”没有的扩展属性%2，无法去掉：%3，因此没有转换").arg(path, m_attribute, reason);
    case HeldOpenForWriting:
        return tr("“%1”正被其他程序以写入方式打开，替换后那个程序写入的内容会丢失，因此没有转换").arg(path);
    case OpenedForWritingMeanwhile:
        return tr("“%1”在转换过程中被其他程序以写入方式打开，没有转换").arg(path);
    case OutOfMemory:
        return tr("“%1”太大，内存不足，文件未改动").arg(path);
    case SystemRefused:
        return tr("转换“%1”失败：%2").arg(path, reason);
    case NoCharsetForCode:
        return tr("没有编码代码为%1的字符集").arg(m_code);
    case InvalidTargetCode:
        return tr("目标编码代码%1无效").arg(m_code);
    case CannotOpenCharset:
        return tr("无法打开字符集%1：%2").arg(m_charset, reason);
    case SelectionTooLong:
        return tr("所选文件的名称共长 %1 个字符，超过了 %2 个字符的上限").arg(m_length).arg(m_limit);
    case SelectionInSeveralFolders:
        return tr("所选的文件不在同一个目录中");
    case WrongUse:
        return m_detail;
    case LooksLikeOtherCharset:
        if (m_looksLike.isEmpty())
            return tr("“%1”看起来不是%2编码的文本，文件未改动").arg(path, m_charset);
        return tr("“%1”看起来是%2编码，不是%3，文件未改动").arg(path, m_looksLike, m_charset);
    case AmbiguousCharset:
        return tr("“%1”可能是%2或%3编码，请指定原文件编码").arg(path, m_charset, m_looksLike);
    case StrayUtf8:
        return tr("“%1”是%2文本，但偏移%3处夹有UTF-8编码的字符（字节%4），文件未改动")
            .arg(path, m_charset, QString::number(m_offset), QString::fromLatin1(m_bytes.toHex(' ').toUpper()));
    case CannotCatchSignals:
        return tr("无法接收结束程序的信号：%1").arg(reason);
    }
    return {};
}

const char* Error::what() const noexcept
{
    try {
        m_utf8 = message().toStdString();
    } catch (...) {
        return "Error";
    }
    return m_utf8.c_str();
}

const char* Error::nameOf(Kind kind) noexcept
{
    switch (kind) {
    case InvalidPath:
        return "invalid-path";
    case NotRegularFile:
        return "not-regular-file";
    case CannotOpen:
        return "cannot-open";
    case CannotRead:
        return "cannot-read";
    case InvalidBytes:
        return "invalid-bytes";
    case Utf32Text:
        return "utf32-text";
    case NotText:
        return "not-text";
    case Unrepresentable:
        return "unrepresentable";
    case ChangedMeanwhile:
        return "changed-meanwhile";
    case HardLinked:
        return "hard-linked";
    case CannotCreateTemporary:
        return "cannot-create-temporary";
    case CannotKeepOwner:
        return "cannot-keep-owner";
    case CannotSetPermissions:
        return "cannot-set-permissions";
    case CannotWrite:
        return "cannot-write";
    case CannotReplace:
        return "cannot-replace";
    case CannotListFolder:
        return "cannot-list-folder";
    case CannotReadAttributes:
        return "cannot-read-attributes";
    case ImmutableFile:
        return "immutable-file";
    case AppendOnlyFile:
        return "append-only-file";
    case ImmutableFolder:
        return "immutable-folder";
    case AppendOnlyFolder:
        return "append-only-folder";
    case CannotReadFlags:
        return "cannot-read-flags";
    case CannotReadFolderFlags:
        return "cannot-read-folder-flags";
    case FlagsNotKept:
        return "flags-not-kept";
    case CannotReadExtendedAttribute:
        return "cannot-read-extended-attribute";
    case ExtendedAttributeNotKept:
        return "extended-attribute-not-kept";
    case ExtendedAttributeNotRemoved:
        return "extended-attribute-not-removed";
    case HeldOpenForWriting:
        return "held-open-for-writing";
    case OpenedForWritingMeanwhile:
        return "opened-for-writing-meanwhile";
    case OutOfMemory:
        return "out-of-memory";
    case SystemRefused:
        return "system-refused";
    case NoCharsetForCode:
        return "no-charset-for-code";
    case InvalidTargetCode:
        return "invalid-target-code";
    case CannotOpenCharset:
        return "cannot-open-charset";
    case SelectionTooLong:
        return "selection-too-long";
    case SelectionInSeveralFolders:
        return "selection-in-several-folders";
    case WrongUse:
        return "wrong-use";
    case LooksLikeOtherCharset:
        return "looks-like-other-charset";
    case AmbiguousCharset:
        return "ambiguous-charset";
    case StrayUtf8:
        return "stray-utf8";
    case CannotCatchSignals:
        return "cannot-catch-signals";
    case ChangedAtReplacement:
        return "changed-at-replacement";
    case KeptAside:
        return "kept-aside";
    case OthersLinkOnTheWay:
        return "others-link-on-the-way";
    case LinkLeadsOutside:
        return "link-leads-outside";
    case LinkOfOtherUser:
        return "link-of-other-user";
    case CannotKeepBackup:
        return "cannot-keep-backup";
    case ChangedSinceRun:
        return "changed-since-run";
    case BackupGone:
        return "backup-gone";
    case NotAJournal:
        return "not-a-journal";
    case JournalOfOtherUser:
        return "journal-of-other-user";
    case JournalOpenToOthers:
        return "journal-open-to-others";
    case BackupNotBeside:
        return "backup-not-beside";
    case BackupOwnerDiffers:
        return "backup-owner-differs";
    case AlreadyRestored:
        return "already-restored";
    case NameNotGbk:
        return "name-not-gbk";
    case NameTaken:
        return "name-taken";
    }
    return "unknown";
}
