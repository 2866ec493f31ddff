// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/MainWindowFixture.h"

#include "tests/support/ConfigHome.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Drives the main window through simulated input, with the fixture's own list and dialogs passed
// into it, so tests can change the list behind the window and read results from the same objects.
// The window exists only after open, which the clicking and running helpers rely on.
void TypeFolder(FrmPath& dialog, const QString& text)
{
    auto* field = Find<QLineEdit>(dialog, QStringLiteral("txtFolder"));
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    ASSERT_EQ(field->text(), text);
}

// A row outside the model yields an invalid rectangle and fails here. The click goes to the
// viewport because visualRect uses its coordinates.
void ClickRow(QWidget& listBox, int row)
{
    auto* view = qobject_cast<QAbstractItemView*>(&listBox);
    ASSERT_NE(view, nullptr) << listBox.objectName().toStdString();
    const QRect entry = view->visualRect(view->model()->index(row, 0));
    ASSERT_TRUE(entry.isValid()) << row;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
}

void MainWindowFixture::SetUp()
{
    EmptyConfigHome();
}

frmMain& MainWindowFixture::open(std::chrono::nanoseconds progressRepaintInterval)
{
    window = std::make_unique<frmMain>(dialogs, fileDialog, folderDialog, list, progressRepaintInterval);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    return *window;
}

void MainWindowFixture::closeWindow()
{
    EXPECT_TRUE(window->close());
}

void MainWindowFixture::clickFileOp(int index) const
{
    Find<QPushButton>(*window, QStringLiteral("CmdFileOp%1").arg(index))->click();
}

void MainWindowFixture::runToTheEnd() const
{
    // The spy must exist before the click: a run that ends within it has already signalled, and
    // waiting would then time out.
    QSignalSpy finished(window.get(), &frmMain::runFinished);
    Find<QPushButton>(*window, QStringLiteral("CmdRun"))->click();
    if (finished.isEmpty()) {
        EXPECT_TRUE(finished.wait(60000)) << "the run did not end";
    }
}

// Given a and b, the window opens on a alone and b is appended afterwards, leaving the count
// caption stale. Tests can thus tell a rewritten caption from an untouched one.
void MainWindowFixture::openAfterARun(const QStringList& entries)
{
    ASSERT_FALSE(entries.isEmpty());
    list.clear();
    list.append(entries.first());
    open();
    list.append(entries.mid(1));
    runToTheEnd();
    ASSERT_EQ(countCaption(), StaleCount());
    ASSERT_EQ(progressCaption(), Finished());
    // Forget what the run itself showed, so tests see only their own dialogs.
    dialogs.shown.clear();
    dialogs.cursorChanges.clear();
}

// inDialog must close the dialog; if it does not, the test fails and the dialog is rejected, so
// that the click below can return.
void MainWindowFixture::addFolder(const std::function<void(FrmPath&)>& inDialog)
{
    // The command waits in the dialog's own event loop: the timer fires there, once the
    // dialog is shown.
    bool reached = false;
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        reached = true;
        auto* dialog = qobject_cast<FrmPath*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the add-folder dialog is not the modal window";
            if (FrmPath* shown = frmPath(); shown && shown->isVisible())
                static_cast<QDialog*>(shown)->reject();
            return;
        }
        inDialog(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the add-folder dialog is still shown";
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    // Started before the click, which does not return while the dialog is open.
    answer.start(0);
    clickFileOp(1);
    answer.stop();
    EXPECT_TRUE(reached) << "the add-folder dialog was not shown";
}
