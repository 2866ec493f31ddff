// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Error.h"

#include "platform/NativePath.h"
#include "platform/SystemWords.h"

// Turns a failure recorded as facts into the sentence the user reads. A constructor and the
// chained setters fill the facts. message() then calls the function its ErrorKind points to, which
// reads them back through the getters and fills a translatable pattern. The functions are plain
// ones outside the class, so they name Error::tr to keep their texts in Error's translation
// context, and the constants at the end pair each with its script name. The text is built on
// demand, in the language installed at that moment.
Error::Error(const ErrorKind& kind, QString path)
    : m_kind(&kind)
    , m_path(std::move(path))
{
}

// errorNumber is taken as a value, so later system calls that change errno don't alter the reason.
// Passing 0 is the same as giving none: reason() then answers with the detail.
Error::Error(const ErrorKind& kind, QString path, int errorNumber)
    : m_kind(&kind)
    , m_path(std::move(path))
    , m_errorNumber(errorNumber)
{
}

// Like the other setters, changes this object and returns it, so that facts can be chained onto a
// new Error in one throw expression. The reference is an lvalue, so the throw copies the Error.
// The detail shows up in reason() only while the error number is 0.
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

// Offset 0 is the file's first byte, a real position, which is why an unset offset is -1 and not
// 0.
Error& Error::atOffset(qint64 offset, QByteArray bytes)
{
    m_offset = offset;
    m_bytes = std::move(bytes);
    return *this;
}

// Lines count from 1, so 0 is free to mean that no line was set.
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

// Replaces the path given to the constructor and leaves the other facts as they are; shownPath()
// and with it the sentence then use the new name.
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

// The mark is looked for in ShownPath's result, not in m_path. Only the mark at the end is swapped
// for its translated form; the name before it stays as it is.
QString Error::shownPath() const
{
    QString path = ShownPath(m_path);
    // The mark of a name read as GBK is a word of the sentence, in the sentence's language.
    if (path.endsWith(GbkNameMark))
        path = path.chopped(GbkNameMark.size()) + tr("（GBK文件名）");
    return path;
}

// The error number wins over the detail when both are set. With neither, the answer is empty and a
// sentence ends after its colon.
QString Error::reason() const
{
    return m_errorNumber != 0 ? SystemReason(m_errorNumber) : m_detail;
}

QString Error::message() const
{
    // The sentences are Chinese as written; a program that shows them in another language
    // (ombrel-cli outside a zh_* locale) installs their translation (Error's context,
    // platform/translations/). Each sentence takes its facts in one arg() call: a chained
    // one would read a "%2" in a path that an earlier call put in as a placeholder.
    return m_kind->sentence(*this);
}

// The pointer leads into m_utf8, so it holds until the next what() on this object or the object's
// end. m_utf8 is mutable because what() is const yet must keep the text alive after it returns.
const char* Error::what() const noexcept
{
    // Building the sentence allocates and may throw; an exception leaving a noexcept function
    // would end the program, so a fixed literal is the answer then.
    try {
        m_utf8 = message().toStdString();
    } catch (...) {
        return "Error";
    }
    return m_utf8.c_str();
}

namespace {

// Shared pattern for failures that are just an action, a path and a reason. action comes in
// already translated: with 打开文件 and a path a.txt the sentence reads 打开文件“a.txt”失败： and then the
// reason.
QString failed(const Error& e, const QString& action)
{
    return Error::tr("%1“%2”失败：%3").arg(action, e.shownPath(), e.reason());
}

QString invalidPath(const Error& e)
{
    return Error::tr("路径“%1”含有不能出现在路径中的字符").arg(e.shownPath());
}

QString notRegularFile(const Error& e)
{
    return Error::tr("“%1”不是普通文件").arg(e.shownPath());
}

QString cannotOpen(const Error& e)
{
    // The action is a literal inside tr() here, not in failed(), because Qt's translation tools
    // collect only literals.
    return failed(e, Error::tr("打开文件"));
}

QString cannotRead(const Error& e)
{
    return failed(e, Error::tr("读取文件"));
}

QString changedMeanwhile(const Error& e)
{
    return Error::tr("“%1”在转换过程中被其他程序修改，没有转换").arg(e.shownPath());
}

QString changedAtReplacement(const Error& e)
{
    return Error::tr("“%1”：另一个程序刚刚修改了该文件，没有转换").arg(e.shownPath());
}

// Here the detail is a path, where the other program's version now lies, not the system's words.
// So the reason is taken straight from the error number: reason() would give that path as the
// reason if the number were 0.
QString keptAside(const Error& e)
{
    return Error::
        tr("“%1”：另一个程序刚刚修改了该文件，而把它的版本换回原处失败：%2；该文件现为转换后的文件，另一个程序的版本保存为“%3”")
            .arg(e.shownPath(), SystemReason(e.errorNumber()), ShownPath(e.detail()));
}

QString linkOfOtherUser(const Error& e)
{
    return Error::tr("“%1”是另一个用户的符号链接，指向的文件不属于该用户，为安全起见没有跟随，文件未改动")
        .arg(e.shownPath());
}

QString othersLinkOnTheWay(const Error& e)
{
    return Error::tr("“%1”的路径经过一个既不属于当前用户也不属于root的符号链接，为安全起见没有跟随，文件未改动")
        .arg(e.shownPath());
}

QString cannotKeepBackup(const Error& e)
{
    return Error::tr("无法在“%1”旁边保留原文件的备份，文件未改动：%2").arg(e.shownPath(), e.reason());
}

QString hardLinked(const Error& e)
{
    return Error::tr("“%1”还有其他硬链接，替换它会拆开这些链接，因此没有转换").arg(e.shownPath());
}

QString cannotCreateTemporary(const Error& e)
{
    // Named by the file, not the folder: the run reports files.
    return Error::tr("无法在“%1”所在的目录中创建临时文件，文件未改动：%2").arg(e.shownPath(), e.reason());
}

QString cannotKeepOwner(const Error& e)
{
    return Error::tr("无法让新文件保持“%1”的所有者和用户组，因此没有转换").arg(e.shownPath());
}

QString cannotSetPermissions(const Error& e)
{
    return failed(e, Error::tr("设置权限"));
}

QString cannotWrite(const Error& e)
{
    return failed(e, Error::tr("写入文件"));
}

QString cannotReplace(const Error& e)
{
    return failed(e, Error::tr("替换文件"));
}

QString cannotListFolder(const Error& e)
{
    return failed(e, Error::tr("列出目录"));
}

QString cannotReadAttributes(const Error& e)
{
    return failed(e, Error::tr("读取属性"));
}

QString immutableFile(const Error& e)
{
    return Error::tr("“%1”设置了不可修改标志（chattr +i），无法替换，因此没有转换").arg(e.shownPath());
}

QString appendOnlyFile(const Error& e)
{
    return Error::tr("“%1”设置了只可追加标志（chattr +a），无法替换，因此没有转换").arg(e.shownPath());
}

QString immutableFolder(const Error& e)
{
    return Error::tr("“%1”所在的目录设置了不可修改标志（chattr +i），无法在其中替换文件，因此没有转换")
        .arg(e.shownPath());
}

QString appendOnlyFolder(const Error& e)
{
    return Error::tr("“%1”所在的目录设置了只可追加标志（chattr +a），无法在其中替换文件，因此没有转换")
        .arg(e.shownPath());
}

QString cannotReadFlags(const Error& e)
{
    return Error::tr("读取“%1”的文件标志失败：%2").arg(e.shownPath(), e.reason());
}

QString cannotReadFolderFlags(const Error& e)
{
    return Error::tr("读取“%1”所在目录的文件标志失败：%2").arg(e.shownPath(), e.reason());
}

QString flagsNotKept(const Error& e)
{
    return Error::tr("无法让新文件保持“%1”的文件标志（chattr）：%2，因此没有转换").arg(e.shownPath(), e.reason());
}

QString cannotReadExtendedAttribute(const Error& e)
{
    // Without an attribute name, listing the attributes is what failed; the longer pattern would
    // leave a gap where the name belongs.
    if (e.attribute().isEmpty())
        return Error::tr("读取“%1”的扩展属性失败：%2").arg(e.shownPath(), e.reason());
    return Error::tr("读取“%1”的扩展属性%2失败：%3").arg(e.shownPath(), e.attribute(), e.reason());
}

QString extendedAttributeNotKept(const Error& e)
{
    return Error::tr("无法让新文件保持“%1”的扩展属性%2：%3，因此没有转换")
        .arg(e.shownPath(), e.attribute(), e.reason());
}

QString extendedAttributeNotRemoved(const Error& e)
{
    return Error::tr("新文件从目录得到了“%1”没有的扩展属性%2，无法去掉：%3，因此没有转换")
        .arg(e.shownPath(), e.attribute(), e.reason());
}

QString heldOpenForWriting(const Error& e)
{
    return Error::tr("“%1”正被其他程序以写入方式打开，替换后那个程序写入的内容会丢失，因此没有转换").arg(e.shownPath());
}

QString openedForWritingMeanwhile(const Error& e)
{
    return Error::tr("“%1”在转换过程中被其他程序以写入方式打开，没有转换").arg(e.shownPath());
}

QString outOfMemory(const Error& e)
{
    return Error::tr("“%1”太大，内存不足，文件未改动").arg(e.shownPath());
}

// The failure concerns the process and no file, so this sentence names no path.
QString cannotCatchSignals(const Error& e)
{
    return Error::tr("无法接收结束程序的信号：%1").arg(e.reason());
}

} // namespace

// Each constant holds only a literal and a function's address, so it is ready before any dynamic
// initialization runs. Errors keep a pointer to it, which stays valid as these live as long as the
// program. All the functions share one signature, so the compiler can't notice a name paired with
// the wrong sentence.
const ErrorKind Error::InvalidPath{"invalid-path", invalidPath};
const ErrorKind Error::NotRegularFile{"not-regular-file", notRegularFile};
const ErrorKind Error::CannotOpen{"cannot-open", cannotOpen};
const ErrorKind Error::CannotRead{"cannot-read", cannotRead};
const ErrorKind Error::ChangedMeanwhile{"changed-meanwhile", changedMeanwhile};
const ErrorKind Error::ChangedAtReplacement{"changed-at-replacement", changedAtReplacement};
const ErrorKind Error::KeptAside{"kept-aside", keptAside};
const ErrorKind Error::LinkOfOtherUser{"link-of-other-user", linkOfOtherUser};
const ErrorKind Error::OthersLinkOnTheWay{"others-link-on-the-way", othersLinkOnTheWay};
const ErrorKind Error::CannotKeepBackup{"cannot-keep-backup", cannotKeepBackup};
const ErrorKind Error::HardLinked{"hard-linked", hardLinked};
const ErrorKind Error::CannotCreateTemporary{"cannot-create-temporary", cannotCreateTemporary};
const ErrorKind Error::CannotKeepOwner{"cannot-keep-owner", cannotKeepOwner};
const ErrorKind Error::CannotSetPermissions{"cannot-set-permissions", cannotSetPermissions};
const ErrorKind Error::CannotWrite{"cannot-write", cannotWrite};
const ErrorKind Error::CannotReplace{"cannot-replace", cannotReplace};
const ErrorKind Error::CannotListFolder{"cannot-list-folder", cannotListFolder};
const ErrorKind Error::CannotReadAttributes{"cannot-read-attributes", cannotReadAttributes};
const ErrorKind Error::ImmutableFile{"immutable-file", immutableFile};
const ErrorKind Error::AppendOnlyFile{"append-only-file", appendOnlyFile};
const ErrorKind Error::ImmutableFolder{"immutable-folder", immutableFolder};
const ErrorKind Error::AppendOnlyFolder{"append-only-folder", appendOnlyFolder};
const ErrorKind Error::CannotReadFlags{"cannot-read-flags", cannotReadFlags};
const ErrorKind Error::CannotReadFolderFlags{"cannot-read-folder-flags", cannotReadFolderFlags};
const ErrorKind Error::FlagsNotKept{"flags-not-kept", flagsNotKept};
const ErrorKind Error::CannotReadExtendedAttribute{"cannot-read-extended-attribute", cannotReadExtendedAttribute};
const ErrorKind Error::ExtendedAttributeNotKept{"extended-attribute-not-kept", extendedAttributeNotKept};
const ErrorKind Error::ExtendedAttributeNotRemoved{"extended-attribute-not-removed", extendedAttributeNotRemoved};
const ErrorKind Error::HeldOpenForWriting{"held-open-for-writing", heldOpenForWriting};
const ErrorKind Error::OpenedForWritingMeanwhile{"opened-for-writing-meanwhile", openedForWritingMeanwhile};
const ErrorKind Error::OutOfMemory{"out-of-memory", outOfMemory};
const ErrorKind Error::CannotCatchSignals{"cannot-catch-signals", cannotCatchSignals};
