// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/ExtensionFilter.h"
#include "tests/support/PrintQt.h"

#include <gtest/gtest.h>

// Checks how file names are taken by extension: the patterns are joined into one text, a name is
// cut down to its extension, and the two are compared without regard to case. The comparison is of
// text, with no wildcards: the expected results are those of looking for the extension plus "?"
// anywhere in the joined patterns. This is why a bare "js" is taken by "*.js?".
TEST(ExtensionFilter, DefaultPatternString)
{
    const QString defaults = BuildPatternString(DefaultPatterns());
    EXPECT_EQ(defaults, QStringLiteral("*.htm?*.html?*.txt?*.asp?*.jsp?*.css?*.php?*.js?*.CPP?"));
    // Nine patterns of 45 characters together, with a "?" after each, the last one too: 45 + 9 =
    // 54.
    EXPECT_EQ(defaults.size(), 54);
    EXPECT_EQ(BuildPatternString({}), QString());
    EXPECT_EQ(BuildPatternString({QStringLiteral("*.xml ")}), QStringLiteral("*.xml ?"));
}

TEST(ExtensionFilter, GetExtension)
{
    // The extension starts at the last dot and keeps it; a name without a dot is returned whole.
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"a.b.txt", ".txt"}, {"README", "README"}, {"x.", "."}, {".profile", ".profile"}, {"a.HTM", ".HTM"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension));
    }
}

TEST(ExtensionFilter, MatchesPatterns)
{
    const QString defaults = BuildPatternString(DefaultPatterns());
    // With "*.tar.gz?" as the text, a.gz gives ".gz?", which is found in it, and a.tar gives
    // ".tar?", which is not.
    const struct {
        QStringList patterns; // empty: the defaults
        const char* name;
        bool taken;
    } cases[] = {
        {{}, "index.HTML", true},
        {{}, "a.htm", true},
        {{}, "b.Txt", true},
        {{}, "c.cpp", true},
        {{}, "d.min.js", true},
        {{}, "js", true},
        {{}, "html", true},
        {{}, "a.ht", false},
        {{}, "a.c", false},
        {{}, "a.h", false},
        {{}, "a.xml", false},
        {{}, "README", false},
        {{}, "a.htm.bak", false},
        {{}, "x.", false},
        {{QStringLiteral("*.*")}, "a.txt", false},
        {{QStringLiteral("*.*")}, "noext", false},
        {{QStringLiteral("*.tar.gz")}, "a.gz", true},
        {{QStringLiteral("*.tar.gz")}, "a.tar.gz", true},
        {{QStringLiteral("*.tar.gz")}, "a.tar", false},
        {{QStringLiteral("*.xml ")}, "a.xml", false},
        {{QStringLiteral("*.ml")}, "a.xml", false},
        {{QStringLiteral("*.xml")}, "a.ml", false},
        {{QStringLiteral("*.xml")}, "ml", true},
        // Letters that are not ASCII fold as QString folds them, also to ASCII ones.
        {{QStringLiteral("*.ÉTÉ")}, "x.été", true},
        {{QStringLiteral("*.été")}, "x.ÉTÉ", true},
        {{QStringLiteral("*.été")}, "x.ete", false},
        {{QStringLiteral("*.\u212A")}, "a.k", true}, // the Kelvin sign
        {{QStringLiteral("*.k")}, "a.\u212A", true},
        {{QStringLiteral("*.网页")}, "a.网页", true},
        {{QStringLiteral("*.网页")}, "a.页", false},
        // A name may hold "?": its extension then runs over the end of a pattern.
        {{QStringLiteral("*.b"), QStringLiteral("c")}, "a.b?c", true},
        {{QStringLiteral("*.b"), QStringLiteral("c")}, "a.b?d", false},
    };
    for (const auto& c : cases) {
        const QString patternString = c.patterns.isEmpty() ? defaults : BuildPatternString(c.patterns);
        SCOPED_TRACE(patternString.toStdString() + " " + c.name);
        EXPECT_EQ(MatchesPatterns(QString::fromUtf8(c.name), patternString), c.taken);
    }
    // No row above can pass an empty pattern text, as an empty list there stands for the defaults.
    EXPECT_FALSE(MatchesPatterns(QStringLiteral("a.txt"), QString()));
}

// "*.htm*" was taken, and then took no page: "*" is no wildcard in an extension.
TEST(ExtensionFilter, TakesNamedFiles)
{
    // Only the part from the last dot on decides: "*.a*b.c" may hold a star because its extension
    // is ".c". A file name cannot hold "/", so "*.d/x" could take nothing.
    const struct {
        const char* pattern;
        bool takes;
    } cases[] = {
        {"*.htm", true},   {"*.tar.gz", true}, {"*.a*b.c", true}, {"*..", true},
        {"*.htm*", false}, {"*.*", false},     {"*.d/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TakesNamedFiles(QString::fromLatin1(c.pattern)), c.takes) << c.pattern;
}
