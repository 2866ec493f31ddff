// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsStore.h"

#include "tests/support/ConfigHome.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Reads and writes single entries through ReadSetting and WriteSetting, and checks the file behind
// them as well. The fixture empties the configuration folder before each test, so every test
// starts without a store file. Where an entry has to be of a kind WriteSetting does not produce,
// the test writes it with QSettings directly.
class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override { EmptyConfigHome(); }
};

} // namespace

// Three ways to be missing: no store at all, a group without the key, and a store without the
// group.
TEST_F(SettingsStore, MissingEntriesAnswerTheirDefault)
{
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("0")),
              QStringLiteral("0"));
    WriteSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("2"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("ChkMeta"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Path"), QStringLiteral("Path"), QString()), QString());
}

TEST_F(SettingsStore, KeepsTextsInTheUsersVarnelFile)
{
    // Comma, semicolon, equals sign and quotes all mean something in an INI file, and the Chinese
    // is not ASCII; the text must still come back whole.
    const QString folder = QStringLiteral("/home/用户/a, b;c=\"d\"");
    WriteSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("1"));
    WriteSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("2"));
    WriteSetting(QStringLiteral("Path"), QStringLiteral("Path"), folder);
    WriteSetting(QStringLiteral("Option"), QStringLiteral("ChkMeta"), QString());

    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("0")),
              QStringLiteral("2"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Path"), QStringLiteral("Path"), QString()), folder);
    // An entry stored empty is not a missing one: the answer is the empty text, not the default
    // "0".
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("ChkMeta"), QStringLiteral("0")), QString());

    QFile file(StoreFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << StoreFile().toStdString();
    const QByteArray text = file.readAll();
    // Nothing here syncs, so the entries must be in the file once WriteSetting has returned.
    // CodeIndex was written twice but stands there once, with the later value.
    EXPECT_TRUE(text.contains("[Option]\nChkMeta=\nCodeIndex=2\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Path]\nPath=")) << text.toStdString();
}

TEST_F(SettingsStore, AValueThatIsNoTextAnswersTheDefault)
{
    {
        // The inner block matters: QSettings writes its changes out at the latest when destroyed,
        // so the entries are in the file before ReadSetting looks.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varnel"),
                           QStringLiteral("Varnel"));
        // A list and a QSize come back from QSettings as something other than one plain text.
        settings.setValue(QStringLiteral("Option/CodeIndex"), QStringList{QStringLiteral("1"), QStringLiteral("2")});
        settings.setValue(QStringLiteral("Option/ChkMeta"), QVariant::fromValue(QSize(1, 1)));
    }
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("0")),
              QStringLiteral("0"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("ChkMeta"), QStringLiteral("0")),
              QStringLiteral("0"));
}

TEST_F(SettingsStore, AStoreThatCannotBeUsedNeitherThrowsNorStops)
{
    // A file where the store's folder should be: nothing can be read or created there.
    QFile blocker(QFileInfo(StoreFile()).path());
    // The emptied configuration folder leaves this path free for a plain file.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_NO_THROW(WriteSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("1")));
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("0")),
              QStringLiteral("0"));
    // The blocker must not have been replaced by a folder holding a new store.
    EXPECT_FALSE(QFileInfo(StoreFile()).exists());
}
