// SPDX-License-Identifier: GPL-3.0-or-later
// The program: the main window over the pending list, with the platform's dialogs; files
// and folders named on its command line are in the list from the start.
#include "collect/PendingList.h"
#include "platform/Dialogs.h"
#include "platform/EndSignals.h"
#include "platform/FolderDialog.h"
#include "platform/NativePath.h"
#include "platform/OpenFileLimit.h"
#include "ui/FrmOpen.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstring>

namespace {

const char Usage[] = "Usage: ombrel [--] [PATH]...\n"
                     "Opens Ombrel's window (in Simplified Chinese), each PATH in its list of files to\n"
                     "convert: a file as it is, a folder scanned with its subfolders for the\n"
                     "add-folder dialog's patterns.\n"
                     "\n"
                     "  -h, --help     show this help\n"
                     "  --version      show the version\n"
                     "  --             what follows is a path, even if it begins with '-'\n"
                     "\n"
                     "The same conversions from scripts: ombrel-cli(1).\n";

} // namespace

int main(int argc, char** argv)
{
    // Answered on the terminal, before a window or a display is needed.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("ombrel " OMBREL_VERSION "\n", stdout);
        return 0;
    }
    RaiseOpenFileLimit();
    QApplication application(argc, argv);
    // The interface is Chinese whatever the locale, so are the buttons Qt's own dialogs
    // add ("确定", "取消", "是", "否"); without Qt's translations they stay English.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ombrel-32.png")));
    // Caught from before the first run: the window stops a run, closes and ends the program,
    // leaving no temporary file behind.
    const EndSignals endSignals;
    PendingList list;
    frmMain window(PlatformDialogs(), WindowFileDialog(), PlatformFolderDialog(), list);
    window.endOnSignals(endSignals);
    // The files and folders the desktop hands over (Exec=ombrel %F), or a shell. QApplication
    // has taken its own options out of argv.
    QStringList given;
    for (int i = argc > 1 && std::strcmp(argv[1], "--") == 0 ? 2 : 1; i < argc; ++i)
        given.append(PathFromNative(argv[i]));
    if (!given.isEmpty())
        window.AddPaths(given);
    window.show();
    const int status = QApplication::exec();
    if (endSignals.caught())
        endSignals.endAsSignalled();
    return status;
}
