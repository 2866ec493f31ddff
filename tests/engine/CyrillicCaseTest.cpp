// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ConvertStep.h"
#include "engine/EngineErrors.h"
#include "platform/Error.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <string_view>

// Short texts whose KOI8-R and Windows-1251 readings are each other's letters with the
// capitals swapped: read as the one whose words and capitals are Russian's, refused naming
// both where neither is. The bytes are the tuning corpus's; each was once refused or read
// as the other.
TEST(CyrillicCase, TheReadingWhoseWordsAreWordsIsTaken)
{
    const struct {
        const char* what;
        QByteArray bytes;
        std::u16string_view text; // empty where refused
        Source source;            // read as, or named first
        Source other;             // named second where refused
    } cases[] = {
        // Once refused: their other readings (мнлеп, жбкм) were as likely letter pairs.
        {"a word in capitals in Windows-1251", "\xCD\xCE\xCC\xC5\xD0", u"НОМЕР", Source::Cp1251, {}},
        {"a word in capitals in KOI8-R", "\xE6\xE1\xEA\xEC", u"ФАЙЛ", Source::Koi8R, {}},
        // Once refused: Windows-1251 reads a small first letter, then capitals (оБНАТ).
        {"a name in KOI8-R", "\xEE\xC1\xCD\xC0\xD2", u"Намюр", Source::Koi8R, {}},
        // Once read as KOI8-R рхо and as Windows-1251 лмаю: the letter pairs of the small
        // reading, no word, stay nearly as likely as the word's.
        {"a word in capitals once read as small letters", "\xD2\xC8\xCF", {}, Source::Cp1251, Source::Koi8R},
        {"a KOI8-R word in capitals once read as small letters", "\xEB\xEC\xE0\xFE", {}, Source::Koi8R, Source::Cp1251},
        // Once read as KOI8-R ноп: no reading is a word.
        {"an abbreviation", "\xCE\xCF\xD0", {}, Source::Koi8R, Source::Cp1251},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
        const StepResult result = ConvertListedFile(path, Utf8, false);
        if (c.text.empty()) {
            EXPECT_EQ(result.kind, StepResult::Failed);
            ASSERT_TRUE(result.reason);
            EXPECT_EQ(result.reason->kind(), EngineError::AmbiguousCharset);
            EXPECT_EQ(result.reason->charset(), QLatin1String(SourceOf(c.source).charset->shownName));
            EXPECT_EQ(result.reason->looksLike(), QLatin1String(SourceOf(c.other).charset->shownName));
            EXPECT_EQ(tree.read(QStringLiteral("f.txt")), c.bytes);
            continue;
        }
        EXPECT_EQ(result.kind, StepResult::Converted);
        EXPECT_EQ(int(result.readAs.source), int(c.source));
        const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), "\xEF\xBB\xBF" + text.toUtf8());
    }
}
