// SPDX-License-Identifier: GPL-3.0-or-later
// The user's sentence of each kind of Error the engine raises, built from its facts.
#include "engine/EngineErrors.h"
#include "platform/NativePath.h"
#include "tests/support/ErrorSentences.h"

#include <gtest/gtest.h>

// Pins the exact Chinese sentence for each kind of error listed, so a change of wording,
// punctuation or number format fails here. Each row builds an Error from its kind, mostly with a
// path, then chains the facts that kind reports, such as charset, offset and bytes, line and
// character, or a code. ExpectSentences takes these errors paired with their sentences. The later
// rows turn to the path itself: percent signs, names that are not UTF-8 and bytes that cannot be
// shown as text.
TEST(EngineErrors, EachKindSaysItsFactsInChinese)
{
    // Shared by the rows where the path is not the point; the two rows about codes and the one
    // about opening a charset carry no path.
    const QString p = QStringLiteral("/d/a.txt");
    ExpectSentences({
        {Error(EngineError::InvalidBytes, p).inCharset(QStringLiteral("GB2312")).atOffset(3, "\xE9"),
         "“/d/a.txt”不是有效的GB2312文本：偏移3处的字节E9无法解码，文件未改动"},
        {Error(EngineError::InvalidBytes, p).inCharset(QStringLiteral("UTF-8")).atOffset(7, "\xE4\xB8"),
         "“/d/a.txt”不是有效的UTF-8文本：偏移7处的字节E4 B8无法解码，文件未改动"},
        {Error(EngineError::InvalidBytes, p).inCharset(QStringLiteral("GB2312")).atOffset(2, {}),
         "“/d/a.txt”不是有效的GB2312文本：偏移2处的字节（文件末尾）无法解码，文件未改动"},
        {Error(EngineError::Unrepresentable, p).inCharset(QStringLiteral("GB2312")).atLine(2, U'\U0001F600'),
         "“/d/a.txt”第2行的字符“😀”（U+1F600）无法用GB2312表示，文件未改动"},
        {Error(EngineError::Unrepresentable, p).inCharset(QStringLiteral("GB2312")).atLine(1, U'\u00AD'),
         "“/d/a.txt”第1行的字符“\u00AD”（U+00AD）无法用GB2312表示，文件未改动"},
        {Error(EngineError::SystemRefused, p).withDetail(QStringLiteral("Resource temporarily unavailable")),
         "转换“/d/a.txt”失败：Resource temporarily unavailable"},
        {Error(EngineError::NoCharsetForCode).withCode(9), "没有编码代码为9的字符集"},
        {Error(EngineError::InvalidTargetCode).withCode(4), "目标编码代码4无效"},
        {Error(EngineError::CannotOpenCharset)
             .inCharset(QStringLiteral("gb2312"))
             .withDetail(QStringLiteral("U_FILE_ACCESS_ERROR")),
         "无法打开字符集gb2312：U_FILE_ACCESS_ERROR"},
        {Error(EngineError::LooksLikeOtherCharset, p)
             .inCharset(QStringLiteral("GB2312"))
             .lookingLike(QStringLiteral("Big5")),
         "“/d/a.txt”看起来是Big5编码，不是GB2312，文件未改动"},
        {Error(EngineError::LooksLikeOtherCharset, p).inCharset(QStringLiteral("GB2312")),
         "“/d/a.txt”看起来不是GB2312编码的文本，文件未改动"},
        {Error(EngineError::AmbiguousCharset, p)
             .inCharset(QStringLiteral("UTF-8"))
             .lookingLike(QStringLiteral("GB2312")),
         "“/d/a.txt”可能是UTF-8或GB2312编码，请指定原文件编码"},
        {Error(EngineError::StrayUtf8, p).inCharset(QStringLiteral("GB2312")).atOffset(52, "\xC2\xA9"),
         "“/d/a.txt”是GB2312文本，但偏移52处夹有UTF-8编码的字符（字节C2 A9），文件未改动"},
        // A path is never read as a placeholder of the sentence (c%2d.txt was said c1d.txt).
        {Error(EngineError::InvalidBytes, QStringLiteral("/d/c%2d.txt"))
             .inCharset(QStringLiteral("GB2312"))
             .atOffset(3, "\xE9"),
         "“/d/c%2d.txt”不是有效的GB2312文本：偏移3处的字节E9无法解码，文件未改动"},
        {Error(EngineError::Unrepresentable, QStringLiteral("/d/%2%3%4%5.txt"))
             .inCharset(QStringLiteral("GB2312"))
             .atLine(2, U'\U0001F600'),
         "“/d/%2%3%4%5.txt”第2行的字符“😀”（U+1F600）无法用GB2312表示，文件未改动"},
        {Error(EngineError::StrayUtf8, QStringLiteral("/d/c%3d%4.txt"))
             .inCharset(QStringLiteral("GB2312"))
             .atOffset(52, "\xC2\xA9"),
         "“/d/c%3d%4.txt”是GB2312文本，但偏移52处夹有UTF-8编码的字符（字节C2 A9），文件未改动"},
        // The plausibility sentences once printed such a name as question marks.
        {Error(EngineError::LooksLikeOtherCharset, PathFromNative("/d/\xB1\xA8\xB8\xE6.txt"))
             .inCharset(QStringLiteral("GB2312"))
             .lookingLike(QStringLiteral("Big5")),
         "“/d/报告.txt（GBK文件名）”看起来是Big5编码，不是GB2312，文件未改动"},
        {Error(EngineError::LooksLikeOtherCharset, PathFromNative("/d/\xFF")).inCharset(QStringLiteral("GB2312")),
         "“/d/\\xFF”看起来不是GB2312编码的文本，文件未改动"},
        {Error(EngineError::AmbiguousCharset, PathFromNative("/d/\xFF"))
             .inCharset(QStringLiteral("UTF-8"))
             .lookingLike(QStringLiteral("GB2312")),
         "“/d/\\xFF”可能是UTF-8或GB2312编码，请指定原文件编码"},
        {Error(EngineError::StrayUtf8, PathFromNative("/d/\xFF"))
             .inCharset(QStringLiteral("GB2312"))
             .atOffset(5, "\xC2\xA9"),
         "“/d/\\xFF”是GB2312文本，但偏移5处夹有UTF-8编码的字符（字节C2 A9），文件未改动"},
    });
}
