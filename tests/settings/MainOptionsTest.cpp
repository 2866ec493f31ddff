// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/MainOptions.h"

#include "settings/SettingsStore.h"
#include "tests/support/ConfigHome.h"

#include <gtest/gtest.h>

// Checks how stored option texts turn into MainOptions and back. Each test first empties the
// configuration folder, directly or through StoreOnlyOptions, because the store is a file that
// outlasts a single case. Odd texts are put in the store beforehand and read with
// RestoreMainOptions, whose argument is the number of options the window offers; the way back is
// checked by reading single entries with ReadSetting.
TEST(MainOptions, RestoresOnlyWhatTheWindowCanShow)
{
    struct Case {
        const char* name;
        const char* codeIndex; // nullptr: nothing stored
        const char* chkMeta;
        // std::nullopt means a number was stored that names no option; 0 is the answer for a
        // missing or unreadable text.
        std::optional<int> expectedIndex;
        int expectedChkMeta;
    };
    // With three options the index may be 0 to 2. 32767 still fits 16 bits, so it is read and
    // found out of range (nullopt), while 32768 does not fit and counts as no number (0). The tag
    // state has no such distinction: whatever is not 0, 1 or 2 gives 0.
    const Case cases[] = {
        {"nothing stored", nullptr, nullptr, 0, 0},
        {"gb2312, ticked", "1", "1", 1, 1},
        {"utf16, greyed", "2", "2", 2, 2},
        {"index past the last option", "3", "1", std::nullopt, 1},
        {"negative index", "-1", "0", std::nullopt, 0},
        {"16-bit extremes", "32767", "-32768", std::nullopt, 0},
        {"beyond 16 bits", "32768", "65537", 0, 0},
        {"not a number", "abc", "yes", 0, 0},
        {"empty texts", "", "", 0, 0},
        {"fraction", "1.0", "1.5", 0, 0},
        {"hexadecimal", "0x1", "0x1", 0, 0},
        {"space and sign around a number", " 2 ", "+1", 2, 1},
        {"tag state no check box has", "1", "3", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreOnlyOptions(c.codeIndex, c.chkMeta);
        const MainOptions options = RestoreMainOptions(3);
        EXPECT_EQ(options.codeIndex, c.expectedIndex);
        EXPECT_EQ(options.chkMeta, c.expectedChkMeta);
    }
}

// The bound is exclusive: 2 is the last of three options, but past the end of two.
TEST(MainOptions, TheNumberOfOptionsBoundsTheIndex)
{
    StoreOnlyOptions("2", nullptr);
    EXPECT_EQ(RestoreMainOptions(3).codeIndex, 2);
    EXPECT_EQ(RestoreMainOptions(2).codeIndex, std::nullopt);
}

TEST(MainOptions, StoresBothAsDecimalText)
{
    EmptyConfigHome();
    StoreMainOptions(2, 0, 1, QStringLiteral("BIG5"), 1);
    // The default "x" differs from every stored value, so an entry that was never written cannot
    // pass for a stored "0".
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("x")),
              QStringLiteral("2"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("ChkMeta"), QStringLiteral("x")),
              QStringLiteral("0"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("NoBom"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("Source"), QStringLiteral("x")),
              QStringLiteral("BIG5"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("KeepDate"), QStringLiteral("x")),
              QStringLiteral("1"));
    // Each value differs from the first round, so one left over from it would show.
    StoreMainOptions(1, 2, 0, QStringLiteral("AUTO"), 0);
    const MainOptions options = RestoreMainOptions(3);
    EXPECT_EQ(options.codeIndex, 1);
    EXPECT_EQ(options.chkMeta, 2);
    EXPECT_EQ(options.noBom, 0);
    EXPECT_EQ(options.source, QStringLiteral("AUTO"));
    EXPECT_EQ(options.keepDate, 0);
}

TEST(MainOptions, NoBomAndKeepDateAreOffUnlessOneIsStored)
{
    const struct {
        const char* stored; // nullptr: nothing
        int expected;
    } cases[] = {{nullptr, 0}, {"1", 1}, {"0", 0}, {"2", 0}, {"-1", 0}, {"ja", 0}, {" 1 ", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing");
        // Without this, the case before would leave its entries behind; the first case needs both
        // missing.
        EmptyConfigHome();
        if (c.stored) {
            WriteSetting(QStringLiteral("Option"), QStringLiteral("NoBom"), QLatin1String(c.stored));
            WriteSetting(QStringLiteral("Option"), QStringLiteral("KeepDate"), QLatin1String(c.stored));
        }
        // Only the number 1 turns them on, spaces around it allowed; "2" and "-1" do not count as
        // true.
        EXPECT_EQ(RestoreMainOptions(3).noBom, c.expected);
        EXPECT_EQ(RestoreMainOptions(3).keepDate, c.expected);
    }
}
