// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark: what repainting the progress caption costs a conversion run of the main
// window over many small files, with a repaint for every file and with repaints at most
// every 1/30 s, against the run's loop without a window as the floor. Each mode converts
// freshly written files (GB2312 to UTF-8), then runs three times more over the same list,
// when every file is already in the target and is only classified (the best is shown).
//
//   ombrel-progress-bench [--files N] [--folder DIR]
//
// The files go to a temporary folder in DIR (default: the system's temporary folder).
// Run it under the platform to measure (QT_QPA_PLATFORM=offscreen, or xvfb-run for X11).
//
//   ombrel-progress-bench --from LIST
//
// runs the main window's run (repaints at most 30/s) once over the files LIST names, one
// path a line, and nothing else, with the options of "ombrel-cli convert --to utf8"
// whatever the store restored: run-bench.sh times it against ombrel-cli on the same list.
#include "collect/PendingList.h"
#include "engine/ConversionRun.h"
#include "platform/Dialogs.h"
#include "platform/FileDialog.h"
#include "platform/FolderDialog.h"
#include "platform/NativePath.h"
#include "platform/OpenFileLimit.h"
#include "ui/FrmOpen.h"
#include "ui/frmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Answers every message at once; the end messages are not what is measured.
class SilentDialogs final : public Dialogs
{
public:
    void showMessage(const QString &, const QString &) override {}
    bool askYesNo(const QString &, const QString &) override { return true; }
    QString inputText(const QString &, const QString &, const QString &) override { return {}; }
    int chooseItem(const QString &, const QString &, const QStringList &, int) override { return -1; }
    void setBusyCursor(bool) override {}
};

// Writes the files afresh (the same names each time).
QStringList writeFiles(const QString &folder, int count)
{
    // A line of GB2312 text: 中文 and some ASCII.
    const QByteArray text = "\xD6\xD0\xCE\xC4 sample line\r\n";
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/f%2.txt").arg(folder).arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(2);
        }
        paths.append(path);
    }
    return paths;
}

template <class Run>
double seconds(Run run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

void report(const char *mode, int count, double converting, double classifying)
{
    std::printf("%-24s converting %7.3f s (%6.0f files/s)   classifying only %7.3f s (%6.0f files/s)\n", mode,
                converting, count / converting, classifying, count / classifying);
}

// Counts the paints of a widget.
class PaintCount final : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Clicks the run button and waits for the run, which works on a thread of its own, to end.
void runToTheEnd(frmMain &window, QPushButton *cmdRun)
{
    QEventLoop finished;
    QObject::connect(&window, &frmMain::runFinished, &finished, &QEventLoop::quit);
    cmdRun->click();
    finished.exec();
}

// The window's run over the listed files, with the target UTF-8 whatever the store restored.
int runListed(Dialogs &dialogs, const QString &listName)
{
    QFile listFile(listName);
    if (!listFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(listName));
        return 2;
    }
    QStringList paths;
    while (!listFile.atEnd()) {
        const QByteArray line = listFile.readLine().chopped(1);
        if (!line.isEmpty())
            paths.append(PathFromNative(line));
    }
    PendingList list;
    list.append(paths);
    frmMain window(dialogs, WindowFileDialog(), PlatformFolderDialog(), list, frmMain::ProgressRepaintInterval);
    window.findChild<QAbstractButton *>(QStringLiteral("OptCode0"))->click();
    for (const char *name : {"ChkNoBom", "ChkMeta", "ChkKeepDate"})
        window.findChild<QCheckBox *>(QLatin1String(name))->setCheckState(Qt::Unchecked);
    window.findChild<QComboBox *>(QStringLiteral("CboSource"))->setCurrentIndex(0); // 自动识别
    window.show();
    QApplication::processEvents();
    runToTheEnd(window, window.findChild<QPushButton *>(QStringLiteral("CmdRun")));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    RaiseOpenFileLimit();
    QApplication application(argc, argv);
    int count = 20000;
    QString parent;
    QString listName;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            parent = PathFromNative(argv[++i]);
        } else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) {
            listName = PathFromNative(argv[++i]);
        } else {
            std::fputs("usage: ombrel-progress-bench [--files N] [--folder DIR] | --from LIST\n", stderr);
            return 2;
        }
    }
    SilentDialogs dialogs;
    if (!listName.isEmpty())
        return runListed(dialogs, listName);

    QTemporaryDir folder(parent.isEmpty() ? QString() : parent + QStringLiteral("/ombrel-bench-XXXXXX"));
    if (!folder.isValid()) {
        std::fputs("cannot make a temporary folder\n", stderr);
        return 2;
    }
    std::printf("platform %s, %d files\n", qPrintable(QGuiApplication::platformName()), count);
    constexpr int classifyingRuns = 3;

    {
        const QStringList paths = writeFiles(folder.path(), count);
        const auto run = [&] {
            ConvertEntries(paths, Utf8, false, Source::Auto, [](qsizetype position) { ProgressText(position); });
        };
        const double converting = seconds(run);
        double classifying = 1e9;
        for (int i = 0; i < classifyingRuns; ++i)
            classifying = qMin(classifying, seconds(run));
        report("no window (the floor)", count, converting, classifying);
    }

    const struct {
        const char *name;
        std::chrono::nanoseconds interval;
    } modes[] = {{"repaint every file", std::chrono::nanoseconds(0)},
                 {"repaint at most 30/s", frmMain::ProgressRepaintInterval}};
    for (const auto &mode : modes) {
        PendingList list;
        list.append(writeFiles(folder.path(), count));
        frmMain window(dialogs, WindowFileDialog(), PlatformFolderDialog(), list, mode.interval);
        // The target is UTF-8 whatever the store restored.
        window.findChild<QAbstractButton *>(QStringLiteral("OptCode0"))->click();
        window.show();
        QApplication::processEvents();
        QPushButton *cmdRun = window.findChild<QPushButton *>(QStringLiteral("CmdRun"));
        const auto run = [&] { runToTheEnd(window, cmdRun); };
        PaintCount progressPaints(window.findChild<QLabel *>(QStringLiteral("lblProcessing")));
        const double converting = seconds(run);
        const int paints = progressPaints.paints;
        double classifying = 1e9;
        for (int i = 0; i < classifyingRuns; ++i)
            classifying = qMin(classifying, seconds(run));
        report(mode.name, count, converting, classifying);
        std::printf("%-24s the progress painted %d times while converting (%.1f a second)\n", "", paints,
                    paints / converting);
    }
    return 0;
}
