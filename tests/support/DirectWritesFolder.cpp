// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/DirectWritesFolder.h"

#include "platform/linux/SystemCalls.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Large enough for an 18 MB file, its new form and the space reserved ahead of it.
constexpr qint64 ImageBytes = 160 * 1024 * 1024;

// Runs program with arguments; the empty text when it succeeds, else what it said.
QString run(const QString& program, const QStringList& arguments)
{
    // Merged channels keep what the program wrote to stderr in the reason. A program that could
    // not start has said nothing, so errorString() speaks for it.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
        return program + QStringLiteral(" failed")
               + (said.isEmpty() ? process.errorString() : QStringLiteral(": ") + said);
    }
    return {};
}

} // namespace

// Goes from the cheapest choice to the dearest. Each way out sets either the path or the reason,
// so an empty path comes with its explanation.
DirectWritesFolder::DirectWritesFolder()
{
    if (!SystemCalls().openWriteQueue(1, nullptr, 0)) {
        m_reason = QStringLiteral("the system gives no write queue here (io_uring denied)");
        return;
    }
    // A throwaway tree tries the temporary folder itself; if that will do, nothing is mounted.
    if (TempTree().takesDirectWrites()) {
        m_path = QDir::tempPath();
        return;
    }
    if (geteuid() != 0) {
        m_reason = QStringLiteral("the temporary folder's file system takes no direct writes, and only root can "
                                  "mount an ext4 image instead");
        return;
    }
    mountImage();
}

void DirectWritesFolder::mountImage()
{
    m_image = std::make_unique<TempTree>();
    const QString image = m_image->path(QStringLiteral("ext4.img"));
    const QString folder = m_image->makeFolder(QStringLiteral("mounted"));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(ImageBytes)) {
        m_reason = QStringLiteral("cannot make an image: ") + file.errorString();
        return;
    }
    file.close();
    // The image is a plain file, not a block device, and -F makes mkfs.ext4 take it without
    // asking.
    if (const QString failed = run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image});
        !failed.isEmpty()) {
        m_reason = failed;
        return;
    }
    if (const QString failed =
            run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, folder});
        !failed.isEmpty()) {
        m_reason = failed;
        return;
    }
    // Set before the check below, so that the destructor unmounts the image even when it turns out
    // to be no use and m_path stays empty.
    m_mounted = true;
    if (!TempTree(folder).takesDirectWrites()) {
        m_reason = QStringLiteral("an ext4 image mounted here takes no direct writes");
        return;
    }
    m_path = folder;
}

DirectWritesFolder::~DirectWritesFolder()
{
    // The loop device goes with the mount (mount -o loop lets it go when unmounted).
    if (!m_mounted)
        return;
    // Built from m_image, as m_path may be empty here. The members are destroyed after this body,
    // so the mount is gone before the tree beneath it.
    const QByteArray folder = QFile::encodeName(m_image->path(QStringLiteral("mounted")));
    // A plain unmount fails while something still uses the folder; MNT_DETACH then takes it out of
    // the tree at once and finishes later.
    if (umount2(folder.constData(), 0) != 0)
        umount2(folder.constData(), MNT_DETACH);
}
