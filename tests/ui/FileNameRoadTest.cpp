// SPDX-License-Identifier: GPL-3.0-or-later
// Files whose names are not UTF-8 (GBK names, as old archives and Windows shares leave them),
// from the add-folder and add-files commands through the list box to the run, through the
// real widgets: each is listed and converted by its own bytes, and shown in its GBK reading.
// Once such a name was listed with U+FFFD in it, skipped, and a file really named so was
// converted in its place.
#include "platform/NativePath.h"
#include "tests/support/ShownDialogs.h"
#include "tests/ui/MainWindowFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QListView>
#include <QTest>

namespace {

// 报告.txt in GBK bytes, and the name Qt reads it as, which is a file of its own here.
const QByteArray ReportGbk = "\xB1\xA8\xB8\xE6.txt";
const QString Report = PathFromNative(ReportGbk);
const QString ReportAsQtReadsIt = QFile::decodeName(ReportGbk);

const QByteArray Bom = "\xEF\xBB\xBF";
const QByteArray NewsGb = "\xD0\xC2\xCE\xC5";
const QByteArray NewsUtf8 = "\xE6\x96\xB0\xE9\x97\xBB";
const QByteArray ChineseGb = "\xD6\xD0\xCE\xC4";
const QByteArray ChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";

using FileNameRoad = MainWindowFixture;

} // namespace

TEST_F(FileNameRoad, GbkNamedFilesAreListedShownAndConvertedByTheirOwnBytes)
{
    const QChar nul(u'\0');
    const struct {
        const char* way;
        std::function<void()> add;
    } ways[] = {
        {"the add-folder command",
         [this] {
             folderDialog.answers = {tree.path(QStringLiteral("docs"))};
             addFolder([](FrmPath& d) {
                 QTest::mouseClick(Find<QPushButton>(d, QStringLiteral("CmdFolder")), Qt::LeftButton);
                 QTest::mouseClick(Find<QPushButton>(d, QStringLiteral("CmdOK")), Qt::LeftButton);
             });
         }},
        {"the Open dialog",
         [this, nul] {
             fileDialog.answers = {tree.path(QStringLiteral("docs")) + nul + Report + nul + ReportAsQtReadsIt};
             clickFileOp(0);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const QString gbkNamed = tree.write(QStringLiteral("docs/") + Report, NewsGb);
        const QString qtNamed = tree.write(QStringLiteral("docs/") + ReportAsQtReadsIt, ChineseGb);
        list.clear();
        open();
        way.add();

        EXPECT_EQ(list.entries(), (QStringList{gbkNamed, qtNamed}));
        EXPECT_EQ(NativePath(list.at(0)), NativePath(tree.path(QStringLiteral("docs"))) + '/' + ReportGbk);
        auto* listBox = Find<QListView>(*window, QStringLiteral("List1"));
        const QString shownGbk = tree.path(QStringLiteral("docs/报告.txt（GBK文件名）"));
        EXPECT_EQ(listBox->model()->index(0, 0).data().toString(), shownGbk);
        EXPECT_EQ(listBox->model()->index(1, 0).data().toString(), qtNamed);
        ClickRow(*listBox, 0);
        EXPECT_EQ(listBox->toolTip(), shownGbk);

        runToTheEnd();
        EXPECT_EQ(Shown(dialogs), QStringList{Message(QStringLiteral("转换完毕！"))});
        EXPECT_EQ(tree.read(QStringLiteral("docs/") + Report), Bom + NewsUtf8);
        EXPECT_EQ(tree.read(QStringLiteral("docs/") + ReportAsQtReadsIt), Bom + ChineseUtf8);
        dialogs.shown.clear();
    }
}
