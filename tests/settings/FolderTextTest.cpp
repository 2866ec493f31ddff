// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/FolderText.h"

#include "platform/NativePath.h"
#include "tests/support/ConfigHome.h"
#include "tests/support/TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

// The store keeps text in UTF-8: a folder whose name is not UTF-8 came back with U+FFFD in
// place of its bytes, and then named nothing, or another folder named so.
TEST(FolderText, AFolderWhoseNameIsNotUtf8ComesBackByItsBytes)
{
    EmptyConfigHome();
    TempTree tree;
    const QString folder = tree.path(PathFromNative("\xB1\xA8\xB8\xE6")) + u'/';
    tree.write(PathFromNative("\xB1\xA8\xB8\xE6/a.htm"), "x");
    tree.write(QFile::decodeName("\xB1\xA8\xB8\xE6") + QStringLiteral("/b.htm"), "x"); // as the store would read it
    StoreFolderText(folder);
    // As the next run reads it: from the file, not from what this process stored.
    QFile store(StoreFile());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray stored = store.readAll();
    store.close();
    EXPECT_TRUE(stored.contains(NativePath(ShownPath(folder)))) << stored.constData();
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write(stored + "\n");
    store.close();
    EXPECT_EQ(RestoreFolderText(), folder);
}
