// SPDX-License-Identifier: GPL-3.0-or-later
// A typical folder conversion from the first click on "添加目录" to "处理完毕！", through the
// real widgets, on a small site of GB2312 pages: what the windows show on the way, and every
// file's bytes at the end.
#include "settings/SettingsStore.h"
#include "tests/support/ShownDialogs.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/PaintWatch.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QByteArray Bom = "\xEF\xBB\xBF";
// 中文网页 and 新闻, in both encodings.
const QByteArray WebPageGb = QByteArray("\xD6\xD0\xCE\xC4") + "\xCD\xF8\xD2\xB3";
const QByteArray WebPageUtf8 = QByteArray("\xE4\xB8\xAD\xE6\x96\x87") + "\xE7\xBD\x91\xE9\xA1\xB5";
const QByteArray NewsGb = "\xD0\xC2\xCE\xC5";
const QByteArray NewsUtf8 = "\xE6\x96\xB0\xE9\x97\xBB";

const QByteArray Gb2312Tag = R"(<meta http-equiv="Content-Type" content="text/html; charset=gb2312">)";
const QByteArray Gb2312TagNoSpace = R"(<meta http-equiv="content-type" content="text/html;charset=gb2312" />)";
const QByteArray Utf8InputTag = R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)";
const QByteArray Utf8Tag = R"(<meta content="text/html; charset=utf-8" http-equiv="content-type" />)";

QByteArray Page(const QByteArray& tag, const QByteArray& words)
{
    return "<html>\r\n<head>\r\n" + tag + "\r\n<title>" + words + "</title>\r\n</head>\r\n<body>" + words
           + "</body>\r\n</html>\r\n";
}

class Road : public MainWindowFixture
{
protected:
    QPushButton* cmdRun() const { return Find<QPushButton>(*window, QStringLiteral("CmdRun")); }
    QRadioButton* option(int index) const
    {
        return Find<QRadioButton>(*window, QStringLiteral("OptCode%1").arg(index));
    }
    QCheckBox* chkMeta() const { return Find<QCheckBox>(*window, QStringLiteral("ChkMeta")); }
    bool targetControlsEnabled() const
    {
        return cmdRun()->isEnabled() && option(0)->isEnabled() && option(1)->isEnabled() && option(2)->isEnabled();
    }
};

} // namespace

TEST_F(Road, AFolderOfGb2312PagesBecomesUtf8WithItsTags)
{
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;
    } files[] = {
        {"site/index.htm", Page(Gb2312Tag, WebPageGb), Bom + Page(Utf8Tag, WebPageUtf8)},
        {"site/news/today.HTML", Page(Gb2312TagNoSpace, NewsGb), Bom + Page(Utf8Tag, NewsUtf8)},
        {"site/news/archive/notes.txt", NewsGb + "\r\n", Bom + NewsUtf8 + "\r\n"},
        // Already in the target: listed, left alone, its tag too.
        {"site/news/utf8.htm", Page(Utf8InputTag, NewsUtf8), Page(Utf8InputTag, NewsUtf8)},
        // Hidden: listed by the scan, left alone by the run.
        {"site/.draft.htm", Page(Gb2312Tag, WebPageGb), Page(Gb2312Tag, WebPageGb)},
        // No pattern takes it.
        {"site/src/main.c", "/* " + WebPageGb + " */\n", "/* " + WebPageGb + " */\n"},
    };
    for (const auto& file : files)
        tree.write(QLatin1String(file.name), file.before);
    const QString site = tree.path(QStringLiteral("site"));
    const QStringList listed = {site + "/.draft.htm", site + "/index.htm", site + "/news/today.HTML",
                                site + "/news/utf8.htm", site + "/news/archive/notes.txt"};

    // Every progress text painted, not only those the repaint limit lets through.
    open(0ns);
    ASSERT_EQ(countCaption(), Count(0));
    ASSERT_TRUE(option(0)->isChecked());

    folderDialog.answers = {site};
    addFolder([&](FrmPath& d) {
        QTest::mouseClick(Find<QPushButton>(d, QStringLiteral("CmdFolder")), Qt::LeftButton);
        EXPECT_EQ(d.folderText(), site);
        EXPECT_EQ(d.patterns().rowCount(), 9);
        QTest::mouseClick(Find<QCheckBox>(d, QStringLiteral("ChkSubdir")), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(d, QStringLiteral("CmdOK")), Qt::LeftButton);
    });
    EXPECT_EQ(list.entries(), listed);
    EXPECT_EQ(countCaption(), QStringLiteral("待处理文件5项"));
    EXPECT_EQ(progressCaption(), QString());
    EXPECT_EQ(dialogs.cursorChanges, (QList<bool>{true, false}));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    QTest::mouseClick(chkMeta(), Qt::LeftButton);
    ASSERT_EQ(chkMeta()->checkState(), Qt::Checked);
    ASSERT_TRUE(option(0)->isChecked());
    // Paints still due from before the run are not the run's.
    QCoreApplication::processEvents();
    QStringList painted;
    bool ended = false; // the paints after the end message are not the run's
    PaintWatch watch(label("lblProcessing"), [&] {
        if (ended)
            return;
        painted.append(progressCaption());
        EXPECT_FALSE(targetControlsEnabled());
        EXPECT_TRUE(dialogs.busy);
    });
    dialogs.onShown = [&](const ScriptedDialogs::Shown&) {
        ended = true;
        EXPECT_FALSE(dialogs.busy);
        EXPECT_TRUE(targetControlsEnabled());
    };
    QSignalSpy finished(window.get(), &frmMain::runFinished);
    QTest::mouseClick(cmdRun(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));
    dialogs.onShown = nullptr;

    EXPECT_EQ(painted, (QStringList{"正在处理第0个文件", "正在处理第1个文件", "正在处理第2个文件", "正在处理第3个文件",
                                    "正在处理第4个文件"}));
    EXPECT_EQ(Shown(dialogs), QStringList{Message(QStringLiteral("转换完毕！"))});
    EXPECT_EQ(dialogs.cursorChanges, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(progressCaption(), QStringLiteral("处理完毕！"));
    EXPECT_EQ(countCaption(), QStringLiteral("待处理文件5项"));
    EXPECT_TRUE(targetControlsEnabled());
    for (const auto& file : files)
        EXPECT_EQ(tree.read(QLatin1String(file.name)), file.after) << file.name;
    EXPECT_EQ(tree.entries(QStringLiteral("site")), (QStringList{".draft.htm", "index.htm", "news", "src"}));

    // The end of the run of the program: the options and the folder text are kept.
    closeWindow();
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("ChkMeta"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Path"), QStringLiteral("Path"), QString()), site);
}
