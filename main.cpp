// The program: the main window over an empty pending list, with the platform's dialogs.
#include "collect/PendingList.h"
#include "platform/Dialogs.h"
#include "platform/EndSignals.h"
#include "platform/FileDialog.h"
#include "platform/FolderDialog.h"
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
    window.show();
    const int status = QApplication::exec();
    if (endSignals.caught())
        endSignals.endAsSignalled();
    return status;
}
