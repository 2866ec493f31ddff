// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the test programs that need an application object: the per-user settings
// store in a temporary configuration folder, so that no test reads or writes the user's
// own; built with OMBREL_TEST_WIDGETS, a QApplication with widgets on the offscreen
// platform (unless QT_QPA_PLATFORM names another), else a QCoreApplication.
#include <QFile>
#include <QTemporaryDir>
#ifdef OMBREL_TEST_WIDGETS
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Both must be in place before Qt first looks: the store's folder is fixed on first use.
    QTemporaryDir configHome;
    if (!configHome.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
