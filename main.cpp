// The program: the main window over an empty pending list, with the platform's dialogs.
#include "collect/PendingList.h"
#include "platform/Dialogs.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ombrel-32.png")));
    PendingList list;
    frmMain window(PlatformDialogs(), list);
    window.show();
    return QApplication::exec();
}
