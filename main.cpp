// The program: the main window over the pending list, with the platform's dialogs; files
// and folders named on its command line are in the list from the start.
#include "collect/PendingList.h"
#include "platform/Dialogs.h"
#include "platform/EndSignals.h"
#include "platform/FileDialog.h"
#include "platform/FolderDialog.h"
#include "platform/NativePath.h"
#include "platform/OpenFileLimit.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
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
    frmMain window(PlatformDialogs(), PlatformFileDialog(), PlatformFolderDialog(), list);
    window.endOnSignals(endSignals);
    // The files and folders the desktop hands over (Exec=ombrel %F), or a shell. QApplication
    // has taken its own options out of argv.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given.append(PathFromNative(argv[i]));
    if (!given.isEmpty())
        window.AddPaths(given);
    window.show();
    const int status = QApplication::exec();
    if (endSignals.caught())
        endSignals.endAsSignalled();
    return status;
}
