// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StepReport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// The verdict and JSON's read_as say what a text was read as, and who chose it.
TEST(StepReport, VerdictAndReadAsSayWhatTheTextWasReadAs)
{
    // A judge's choice that agrees with the detected code gives "plausible", while a named charset
    // gives "read-as-" and its name even when it agrees, as the UTF-8 row shows.
    const struct {
        const char* what;
        EncodingCode detected;
        ReadAs readAs;
        const char* verdict;
        const char* readAsName; // null: JSON's read_as is null
    } cases[] = {
        {"not read", NothingToConvert, {}, "-", nullptr},
        {"judged as classified", Gb2312, {Source::Gbk, ReadAs::Judge}, "plausible", "GBK"},
        {"judged as another charset", Utf8, {Source::Gbk, ReadAs::Judge}, "read-as-gbk", "GBK"},
        {"named", Gb2312, {Source::Big5, ReadAs::Name}, "read-as-big5", "BIG5"},
        {"named, and what the code says", Utf8, {Source::Utf8, ReadAs::Name}, "read-as-utf-8", "UTF-8"},
        {"a mark over the name", Utf16Le, {Source::Utf16Le, ReadAs::Mark}, "by-mark", "UTF-16LE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StepResult result;
        result.kind = StepResult::Converted;
        result.classified = true;
        result.detected = c.detected;
        result.readAs = c.readAs;
        EXPECT_EQ(Verdict(result), QLatin1String(c.verdict));
        // Malformed JSON would give an empty object here, and then both branches below fail.
        const QJsonObject json =
            QJsonDocument::fromJson(ReportLine(ReportFormat::Json, QStringLiteral("/f"), result)).object();
        // Tested first because a null pointer here means that no name is expected, not an empty
        // one.
        if (c.readAsName) {
            EXPECT_EQ(json.value(QStringLiteral("read_as")).toString(), QLatin1String(c.readAsName));
        } else {
            // A missing key reads as undefined, which is not null, so the key must be present even
            // when nothing was read.
            EXPECT_TRUE(json.value(QStringLiteral("read_as")).isNull());
        }
    }
}
