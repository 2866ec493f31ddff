// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Convert.h"
#include "engine/ConvertStep.h"
#include "engine/EngineErrors.h"
#include "engine/Readings.h"
#include "platform/Error.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

const QByteArray Utf8Mark = "\xEF\xBB\xBF";

// An ASCII head longer than the classification's window, as a web page has.
QByteArray pageHead()
{
    QByteArray head = "<html><head><title>t</title>\n";
    while (head.size() < 5 * 1024)
        head += "<link rel=\"stylesheet\" href=\"/static/css/site.css\" type=\"text/css\">\n";
    return head + "</head><body>\n";
}

// Converting these bytes to the target is refused as text in another charset, leaving the file as it was.
void expectRefusedAsLooksLike(const QByteArray& bytes, EncodingCode target, const char* looksLike)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("f.txt"), bytes);
    try {
        Convert2(path, target, false);
        ADD_FAILURE() << "converted or left alone as GB2312";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), EngineError::LooksLikeOtherCharset);
        EXPECT_EQ(error.looksLike(), QLatin1String(looksLike));
        EXPECT_EQ(error.charset(), QStringLiteral("GB2312"));
        EXPECT_EQ(error.path(), path);
    }
    EXPECT_EQ(tree.read(QStringLiteral("f.txt")), bytes);
    EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.txt")});
}

// Converting tree's f.txt, of these bytes, to UTF-8 is refused as ambiguous, leaving it as it was.
void expectRefusedAsAmbiguous(const TempTree& tree, const QString& path, const QByteArray& bytes)
{
    try {
        Convert2(path, Utf8, false);
        ADD_FAILURE() << "not refused";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), EngineError::AmbiguousCharset);
    }
    EXPECT_EQ(tree.read(QStringLiteral("f.txt")), bytes);
}

} // namespace

// UTF-16 without its mark once converted as GB2312: its zero bytes became NUL
// characters, and the text a row of wrong ones.
TEST(TextPlausibility, Utf16WithoutTheMarkIsRefused)
{
    const auto utf16 = [](const QString& text, bool littleEndian) {
        QByteArray bytes;
        for (const QChar c : text) {
            const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
            bytes += littleEndian ? low : high;
            bytes += littleEndian ? high : low;
        }
        return bytes;
    };
    const QString latin = QStringLiteral("Plain text without its mark.\r\n");
    const QString mixed = QStringLiteral("Name: 中文测试 (test)\r\n");
    const struct {
        const char* what;
        QByteArray bytes;
        const char* looksLike;
    } cases[] = {
        {"Latin text, little-endian", utf16(latin, true), "UTF-16LE"},
        {"Latin text, big-endian", utf16(latin, false), "UTF-16BE"},
        {"Chinese among Latin, little-endian", utf16(mixed, true), "UTF-16LE"},
        {"Chinese among Latin, big-endian", utf16(mixed, false), "UTF-16BE"},
        {"Chinese past a long Latin head", utf16(latin.repeated(200) + mixed, true), "UTF-16LE"},
    };
    for (const auto& c : cases) {
        for (const EncodingCode target : {Utf8, Utf8WithoutMark, Utf16Le, Gb2312}) {
            SCOPED_TRACE(testing::Message() << c.what << " to " << int(target));
            expectRefusedAsLooksLike(c.bytes, target, c.looksLike);
        }
    }
}

// Code page 936 takes nearly every byte pair of these charsets: each was once converted
// into wrong Chinese characters, reported as converted, and then refused naming what it
// looked like. Each is now read as what it is, in a text and in a page, with what it was
// read as reported: whole sentences, and the short texts whose GBK reading is common
// Hanzi (改訂 as 猖柠, Да. as 淞., 關鍵詞 as 闽龄迭).
TEST(TextPlausibility, OtherCharsetsAreReadAsWhatTheyAre)
{
    const struct {
        const char* what;
        QByteArray bytes;
        std::u16string_view text;
        Source source;
    } cases[] = {
        {"Big5",
         "\xB5L\xAAk\xB1\xD2\xB0\xCA\xB5{\xA7\xC7\xA1G\xC5v\xAD\xAD\xA4\xA3\xA8\xAC\xA1"
         "C",
         u"無法啟動程序：權限不足。", Source::Big5},
        {"Shift_JIS",
         "\x83t\x83@\x83"
         "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x81"
         "B",
         u"ファイルを開けません。", Source::ShiftJis},
        {"EUC-JP", "\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xA4\xF2\xB3\xAB\xA4\xB1\xA4\xDE\xA4\xBB\xA4\xF3\xA1\xA3",
         u"ファイルを開けません。", Source::EucJp},
        {"EUC-KR",
         "\xC6\xC4\xC0\xCF\xC0\xBB \xBF\xAD \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9. \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBD\xCA\xBD\xC3\xBF\xC0.",
         u"파일을 열 수 없습니다. 다시 시도하십시오.", Source::Cp949},
        {"Latin-1",
         "Op\xE9ration termin\xE9"
         "e avec succ\xE8s",
         u"Opération terminée avec succès", Source::Cp1252},
        {"Windows-1252",
         "Gr\xF6\xDF"
         "e \xE4ndern",
         u"Größe ändern", Source::Cp1252},
        {"Windows-1251", "\xD4\xE0\xE9\xEB \xED\xE0\xE9\xE4\xE5\xED", u"Файл найден", Source::Cp1251},
        {"KOI8-R", "\xE6\xC1\xCA\xCC \xCE\xC1\xCA\xC4\xC5\xCE", u"Файл найден", Source::Koi8R},
        {"a Korean word", "\xB0\xE6\xB7\xCE", u"경로", Source::Cp949},
        {"a Korean sentence with quotation marks",
         "\xA1\xB0%s\xA1\xB1 \xC0\xCE\xC5\xCD\xC6\xE4\xC0\xCC\xBD\xBA\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9",
         u"“%s” 인터페이스가 없습니다", Source::Cp949},
        {"a CP949 sentence",
         "-A \xC6\xAE\xB8\xAE\xB8\xA6 \xB1\xD7\xB7\xC1 \xB3\xAA\xC5\xB8\xB3\xBE \x8B\x9A \xBE\xC6\xBD\xBA\xC5\xB0 \xB9\xAE\xC0\xDA\xB8\xA6 \xBB\xE7\xBF\xEB\xC7\xD5\xB4\xCF\xB4\xD9.",
         u"-A 트리를 그려 나타낼 떄 아스키 문자를 사용합니다.", Source::Cp949},
        {"a Japanese word in EUC-JP", "\xC6\xFC\xCB\xDC", u"日本", Source::EucJp},
        {"EUC-JP 改訂", "\xB2\xFE\xC4\xFB", u"改訂", Source::EucJp},
        // Once read as Big5 (反輪仁), its dictionary weighing は as one entry among nouns; then
        // refused as close to it, the pairs of its rarer words left out of the model.
        {"a Japanese phrase with particles in EUC-JP", "\xA4\xCF\xBD\xFC\xA4\xAF", u"は除く", Source::EucJp},
        // Once read as GBK: the Korean model held only its most common syllable pairs.
        {"a Korean loanword", "\xC4\xC4\xC6\xF7\xB3\xCD\xC6\xAE\xB0\xA1", u"컴포넌트가", Source::Cp949},
        // Once read as GBK: foreign names the Korean word lists lack.
        {"the name of a language in Korean", "\xC4\xDC\xC4\xAD\xBE\xEE", u"콘칸어", Source::Cp949},
        {"the name of a currency in Korean", "\xB8\xAE\xBE\xE2", u"리얄", Source::Cp949},
        // Once read as GBK: a particle after a word was weighed as a word of its own.
        {"a Korean word and its particle", "\xBC\xBD\xBC\xC7\xBF\xA1", u"섹션에", Source::Cp949},
        {"Japanese with a little kana",
         "\xC3\xE6\xB9\xF1\xB8\xEC\xA1\xA2\xB4\xDA\xB9\xF1\xB8\xEC (101/104 \xA5\xAD\xA1\xBC\xB8\xDF\xB4\xB9)",
         u"中国語、韓国語 (101/104 キー互換)", Source::EucJp},
        {"Big5 關鍵詞", "\xC3\xF6\xC1\xE4\xB5\xFC", u"關鍵詞", Source::Big5},
        {"a Russian word in KOI8-R", "\xCF\xDB\xC9\xC2\xCB\xC1", u"ошибка", Source::Koi8R},
        {"a Russian word in capitals", "\xC7\xCD\xC0\xD7\xC5\xCD\xC8\xC5", u"ЗНАЧЕНИЕ", Source::Cp1251},
        {"KOI8-R Да.", "\xE4\xC1.", u"Да.", Source::Koi8R},
        {"ß among capitals",
         "GR\xD6\xDF"
         "E",
         u"GRÖßE", Source::Cp1252},
        {"a number and a unit, once converted as 潇", "10.5 \xE4\xEC", u"10.5 дм", Source::Cp1251},
        // Once read as GBK, a rare Hanzi between Latin letters (V鮮o, Ph騨g): the word
        // lists lack õ and ò.
        {"a foreign name in Latin-1", "V\xF5ro", u"Võro", Source::Cp1252},
        {"a foreign name in Windows-1252", "Ph\xF2ng", u"Phòng", Source::Cp1252},
        // Once read as GBK: the French no-break spaces inside guillemets pair with them
        // into two Hanzi, and ¿s is 縮.
        {"French guillemets", "mode non valide \xAB\xA0%s\xA0\xBB", u"mode non valide «\u00A0%s\u00A0»",
         Source::Cp1252},
        {"a Spanish question", "\xBFse", u"¿se", Source::Cp1252},
        // Once read as GBK (L後 L後, n忖 num梃): the word lists double no accented vowel.
        {"names doubling their vowels", "L\xE1\xE1 L\xE1\xE1 Bwamu", u"Láá Láá Bwamu", Source::Cp1252},
        {"words doubling their vowels", "n\xE2\xE2 num\xE8\xE8", u"nââ numèè", Source::Cp1252},
        // Once read as Shift_JIS: the doubled dash is one of its kanji.
        {"a heading between doubled dashes", "\x96\x96Langer Name\x96\x96", u"––Langer Name––", Source::Cp1252},
        // Once read as Windows-1251: ó and à alone are its Russian words у and а.
        {"a Spanish accented word alone", "export [-fn] [nombre[=valor] ...] \xF3 export -p",
         u"export [-fn] [nombre[=valor] ...] ó export -p", Source::Cp1252},
        {"a French accented word alone", "Ceci ne ressemble pas \xE0 une archive de type \xAB tar \xBB",
         u"Ceci ne ressemble pas à une archive de type « tar »", Source::Cp1252},
        {"a menu's access key among other words",
         "\xD6_ffnen, Schlie\xDF"
         "en, Gr\xF6\xDF"
         "e \xE4ndern, L\xF6schen, Einf\xFCgen, Zur\xFC"
         "ck, \xDC"
         "bernehmen, W\xF6rter",
         u"Ö_ffnen, Schließen, Größe ändern, Löschen, Einfügen, Zurück, Übernehmen, Wörter", Source::Cp1252},
    };
    for (const auto& c : cases) {
        for (const bool page : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (page ? " page" : " text"));
            const QByteArray head = page ? pageHead() : QByteArray();
            const QByteArray tail = page ? "\n</body></html>\n" : "";
            TempTree tree;
            const QString path = tree.write(QStringLiteral("f.txt"), head + c.bytes + tail);
            const StepResult result = ConvertListedFile(path, Utf8, false);
            EXPECT_EQ(result.kind, StepResult::Converted);
            EXPECT_EQ(int(result.readAs.source), int(c.source));
            const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
            EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Utf8Mark + head + text.toUtf8() + tail);
        }
    }
}

// Short texts whose two likeliest readings stay close are refused, naming both (GBK
// first): the user names the source.
TEST(TextPlausibility, CloseReadingsAreRefusedNamingBoth)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* one;
        const char* other;
    } cases[] = {
        // The GBK word 列数 once read as GBK, and 開 before an ASCII word once read as GBK:
        // each is as likely the other.
        {"a GBK word that is a Japanese word in EUC-JP", "\xC1\xD0\xCA\xFD", "GB2312", "EUC-JP"},
        {"a Hanzi before an underscore", "\xE9_file", "GB2312", "Windows-1252"},
        // Once read as GBK, Kuk雜: a Hanzi after Latin letters.
        {"a foreign name in Latin-1", "Kuk\xEBs", "GB2312", "Windows-1252"},
        // Once read as EUC-JP: its word lists held the particle 를 among a thousand rarer
        // endings.
        {"a Korean particle after a Latin word", "task\xB8\xA6", "EUC-JP", "CP949"},
        // Once read as Big5 (還擊), likelier than a particle weighed as a word of its own.
        {"a Korean particle after a word", "\xC1\xD9\xC0\xBB", "Big5", "CP949"},
        // Once read as GBK (蔼老): a Korean word of common syllables costs little more than
        // the Hanzi its bytes read as.
        {"a Korean word of common syllables", "\xB0\xAA\xC0\xCF", "GB2312", "CP949"},
        // Once read as Big5 (》o): one character past ASCII says little.
        {"a Spanish exclamation", "\xA1no", "Big5", "Windows-1252"},
        // Once read as CP949 and as GBK: ¿¡ is one syllable or Hanzi in their readings.
        {"a Spanish word opening a question that exclaims", "\xBF\xA1No", "CP949", "Windows-1252"},
        {"a Spanish line opening one",
         "Error interno: Firma correcta, \xA1\xBFpero no se pudo determinar su huella digital?!", "GB2312",
         "Windows-1252"},
        // Once read as Big5 (Dz蠼goo): the word lists double no accented vowel.
        {"a name doubling its vowel", "Dz\xF9\xF9ngoo", "Big5", "Windows-1252"},
        // Once read as GBK (l抵ge): the apostrophe of French typography.
        {"a French elision", "l\x92\xE2ge", "GB2312", "Windows-1252"},
        // Once read as Big5 (髭跣): two rare Hanzi no word joins.
        {"a name of accented letters between others", "\xC0h\xE0n", "GB2312", "Big5"},
        // Once read as Windows-1251, a Cyrillic letter after Latin ones (Vlorл).
        {"a foreign name ending in ë", "Vlor\xEB", "Windows-1252", "Windows-1251"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
        const StepResult result = ConvertListedFile(path, Utf8, false);
        EXPECT_EQ(result.kind, StepResult::Failed);
        ASSERT_TRUE(result.reason);
        EXPECT_EQ(result.reason->kind(), EngineError::AmbiguousCharset);
        EXPECT_EQ(result.reason->charset(), QLatin1String(c.one));
        EXPECT_EQ(result.reason->looksLike(), QLatin1String(c.other));
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), c.bytes);
    }
}

// A Big5 file that goes on past the judged sample is read as Big5-HKSCS, which reads its
// Big5 text the same: a Hong Kong character further on (ā, 0x8867) once became a
// private-use character, Big5's reading of it.
TEST(TextPlausibility, ALongBig5FileIsReadAsBig5HkscsBeyondItsSample)
{
    const QByteArray sentence = "\xB5L\xAAk\xB6}\xB1\xD2\xC0\xC9\xAE\xD7\xA1G\xC5v\xAD\xAD\xA4\xA3\xA8\xAC\xA1"
                                "C\n";
    const QString text = QStringLiteral(u"無法開啟檔案：權限不足。\n");
    QByteArray bytes;
    QString expected;
    while (bytes.size() < 3 * 1024) {
        bytes += sentence;
        expected += text;
    }
    bytes += "\x88\x67\n";
    expected += QStringLiteral(u"\u0101\n");
    TempTree tree;
    const QString path = tree.write(QStringLiteral("f.txt"), bytes);
    const StepResult result = ConvertListedFile(path, Utf8, false);
    EXPECT_EQ(result.kind, StepResult::Converted);
    EXPECT_EQ(int(result.readAs.source), int(Source::Big5Hkscs));
    EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Utf8Mark + expected.toUtf8());
}

// A page's declaration of its charset is evidence for the reading it names: a Big5 page
// that declares big5 (無變換 once converted as 礚跑传), and a short page whose readings
// stay close without it (列数 in GBK, 双方 in EUC-JP), which is refused when it declares
// nothing.
TEST(TextPlausibility, APageIsReadAsItDeclares)
{
    const auto page = [](const char* meta, const QByteArray& body) {
        return QByteArray("<html><head>") + meta + "</head><body>" + body + "</body></html>\n";
    };
    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<Source> source; // none: refused as ambiguous
        std::u16string_view text;
    } cases[] = {
        {"Big5 declaring big5", page("<meta charset=\"big5\">", "\xB5L\xC5\xDC\xB4\xAB"), Source::Big5, u"無變換"},
        {"a short GBK page declaring gb2312",
         page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", "\xC1\xD0\xCA\xFD"),
         Source::Gbk, u"列数"},
        {"the same declaring euc-jp", page("<meta charset=euc-jp>", "\xC1\xD0\xCA\xFD"), Source::EucJp, u"双方"},
        {"the same declaring nothing", page("", "\xC1\xD0\xCA\xFD"), std::nullopt, u""},
        // Each once refused: a Hanzi alone among ASCII is a Hangul syllable in CP949 (秦),
        // or passes the UTF-8 test (秃 as U+037A); a French line's no-break
        // space is a Hanzi's bytes.
        {"a Hanzi alone in a page declaring gb2312",
         page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", "Home \xC7\xD8"), Source::Gbk,
         u"Home 秦"},
        // But where the bytes are plausible UTF-8 too, the page may be either: GBK whose
        // bytes pass the UTF-8 test (梅 is ÷), or a page converted to UTF-8 without its
        // declaration rewritten (10 × 20 cm once converted again, into 10 脳 20 cm).
        {"a Hanzi that is UTF-8 in a page declaring gb2312", page("<meta charset=\"gb2312\">", "\xCD\xBA Linux"),
         std::nullopt, u""},
        {"a Hanzi that is a UTF-8 sign in a page declaring gb2312", page("<meta charset=\"gb2312\">", "\xC3\xB7"),
         std::nullopt, u""},
        {"a Hanzi that is a UTF-8 letter in a page declaring gb2312", page("<meta charset=\"gb2312\">", "\xD0\xBE"),
         std::nullopt, u""},
        {"UTF-8 in a page declaring gb2312", page("<meta charset=\"gb2312\">", "10 \xC3\x97 20 cm"), std::nullopt,
         u""},
        {"a UTF-8 letter in a page declaring gb2312", page("<meta charset=\"gb2312\">", "\xC3\x98resund"),
         std::nullopt, u""},
        {"UTF-8 of three bytes in a page declaring gb2312",
         page("<meta charset=\"gb2312\">", "\xE4\xB8\xAD\xE6\x96\x87"), Source::Utf8, u"中文"},
        // A page that says it is ASCII and is not says nothing of its other bytes (once
        // read as Windows-1252: 這點 as ß@üc).
        {"GBK in a page declaring us-ascii", page("<meta charset=\"us-ascii\">", "\xDF@\xFC""c"), Source::Gbk,
         u"這點"},
        // Once read as GBK (给窃): "ks_c_5601-1987" is no iconv name, but browsers read it
        // as CP949.
        {"a Korean page declaring ks_c_5601-1987",
         page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ks_c_5601-1987\">", "\xB8\xF8\xC7\xD4"),
         Source::Cp949, u"못함"},
        {"UTF-8 that is GBK in a page declaring utf-8",
         page("<meta charset=\"utf-8\">", "Les arguments possibles sont\xC2\xA0:"), Source::Utf8,
         u"Les arguments possibles sont\u00A0:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.htm"), c.bytes);
        // Without a mark, for a UTF-8 file is then the target, and a UTF-8 reading is left
        // as it is where a GBK one would be converted.
        const StepResult result = ConvertListedFile(path, Utf8WithoutMark, false);
        if (!c.source) {
            EXPECT_EQ(result.kind, StepResult::Failed);
            EXPECT_TRUE(result.reason && result.reason->kind() == EngineError::AmbiguousCharset);
            EXPECT_EQ(tree.read(QStringLiteral("f.htm")), c.bytes);
            continue;
        }
        // A UTF-8 page is left as it is.
        EXPECT_EQ(result.kind, *c.source == Source::Utf8 ? StepResult::Skipped : StepResult::Converted);
        EXPECT_EQ(int(result.readAs.source), int(*c.source));
        const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
        EXPECT_TRUE(tree.read(QStringLiteral("f.htm")).contains(text.toUtf8()));
    }
    // Nor does a run to GB2312 take such a page for UTF-8 and write its 梅 as ÷.
    TempTree tree;
    const QByteArray bytes = page("<meta charset=\"gb2312\">", "\xC3\xB7");
    const QString path = tree.write(QStringLiteral("f.htm"), bytes);
    EXPECT_EQ(ConvertListedFile(path, Gb2312, false).kind, StepResult::Failed);
    EXPECT_EQ(tree.read(QStringLiteral("f.htm")), bytes);
}

// Rare but real: names with GBK's extra Hanzi, classical text in Traditional characters,
// the rarest Hanzi GBK holds; short texts whose bytes pass the UTF-8 structure test (状态,
// 联通, 視訊), once skipped as UTF-8 or garbled; and short texts whose other readings are
// words: foreign names written in Hanzi make no Chinese word, and read as Hangul; and
// readings whose words are too short to say anything (ß before a capital, a Cyrillic
// letter alone, a lone syllable).
TEST(TextPlausibility, RealGbkTextIsConvertedRight)
{
    const struct {
        const char* what;
        QByteArray gbk;
        QByteArray utf8;
    } cases[] = {
        {"common", "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE",
         "\xE6\x97\xA0\xE6\xB3\x95\xE6\x89\x93\xE5\xBC\x80\xE6\x96\x87\xE4\xBB\xB6"},
        {"passes the UTF-8 test", "\xD7\xB4\xCC\xAC", "\xE7\x8A\xB6\xE6\x80\x81"},
        {"overlong as UTF-8", "\xC1\xAA\xCD\xA8", "\xE8\x81\x94\xE9\x80\x9A"},
        {"names",
         "\xD6\xEC\xE9"
         "F\xBB\xF9\xA1\xA2\xCD\xF5\x86\xB4\xA1\xA2\xC0\xEE\xDAS\xBA\xCD\xD5\xC5\x88\xD2",
         "\xE6\x9C\xB1\xE9\x95\x95\xE5\x9F\xBA\xE3\x80\x81\xE7\x8E\x8B\xE5\x96\x86\xE3\x80\x81\xE6\x9D\x8E\xE8\xB5\x9F\xE5\x92\x8C\xE5\xBC\xA0\xE5\xA0\x83"},
        {"classical",
         "\xEAP\xEAP\xF6\xC2\xF8"
         "F\xA3\xAC\xD4\xDA\xBA\xD3\xD6\xAE\xD6\xDE\xA1\xA3\xF1\xBA\xF1\xBB\xCA\xE7\xC5\xAE\xA3\xAC\xBE\xFD\xD7\xD3\xBA\xC3\xE5\xCF\xA1\xA3",
         "\xE9\x97\x9C\xE9\x97\x9C\xE9\x9B\x8E\xE9\xB3\xA9\xEF\xBC\x8C\xE5\x9C\xA8\xE6\xB2\xB3\xE4\xB9\x8B\xE6\xB4\xB2\xE3\x80\x82\xE7\xAA\x88\xE7\xAA\x95\xE6\xB7\x91\xE5\xA5\xB3\xEF\xBC\x8C\xE5\x90\x9B\xE5\xAD\x90\xE5\xA5\xBD\xE9\x80\x91\xE3\x80\x82"},
        {"rarest Hanzi", "\xFD\x93\xECh\xFDQ\xFD\x85\xA0\x8C\xF7\x80",
         "\xE9\xBE\x98\xE9\x9D\x90\xE9\xBD\x89\xE9\xBD\xBE\xE7\x88\xA9\xE9\xB1\xBB"},
        {"a Traditional word passing the UTF-8 test", "OGM \xD2\x95\xD3\x8D", "OGM \xE8\xA6\x96\xE8\xA8\x8A"},
        {"a Traditional word", "\xD5Z\xD1\xD4", "\xE8\xAA\x9E\xE8\xA8\x80"},
        {"words passing the UTF-8 test as three Cyrillic letters", "\xD4\x87\xD2\xBB\xD4\x87",
         "\xE8\xA9\xA6\xE4\xB8\x80\xE8\xA9\xA6"},
        {"a word among ASCII", "%s (\xCF\xB5\xCD\xB3)", "%s (\xE7\xB3\xBB\xE7\xBB\x9F)"},
        {"a word of Hangul's rows", "\xB6\xCB\xBF\xDA", "\xE7\xAB\xAF\xE5\x8F\xA3"},
        {"Hangul's rows in quotation marks", "\xB6\xC1\xC8\xA1\xA1\xB0%s\xA1\xB1\xB3\xF6\xB4\xED",
         "\xE8\xAF\xBB\xE5\x8F\x96\xE2\x80\x9C%s\xE2\x80\x9D\xE5\x87\xBA\xE9\x94\x99"},
        {"Hangul's rows among full-width signs", "%s\xA3\xBA\xB5\xDA %lu \xB4\xCE\xA3\xAC\xB9\xB2 %lu \xB4\xCE",
         "%s\xEF\xBC\x9A\xE7\xAC\xAC %lu \xE6\xAC\xA1\xEF\xBC\x8C\xE5\x85\xB1 %lu \xE6\xAC\xA1"},
        {"a Traditional word whose Big5 reading is common characters", "\xB7\xD6\xBDM", "\xE5\x88\x86\xE7\xB5\x84"},
        {"a Hanzi alone, two signs in Windows-1252", "\xBB\xBA", "\xE7\xBC\x93"},
        {"a foreign name", "\xB2\xBC\xB6\xFB\xB9\xC5", "\xE5\xB8\x83\xE5\xB0\x94\xE5\x8F\xA4"},
        {"a foreign place name", "\xC2\xE5\xCC\xD8-\xBC\xD3\xC1\xFA\xCA\xA1",
         "\xE6\xB4\x9B\xE7\x89\xB9-\xE5\x8A\xA0\xE9\xBE\x99\xE7\x9C\x81"},
        // Once refused as close to CP949 and read as Big5: names of rare pairs.
        {"a foreign name of rare pairs", "\xC4\xAA\xC0\xFB\xC8\xFB", QStringLiteral(u"莫利塞").toUtf8()},
        {"another foreign name of rare pairs", "\xC5\xE5\xC2\xB3\xBC\xD6", QStringLiteral(u"佩鲁贾").toUtf8()},
        // Once read as Big5, CP949 and KOI8-R: names whose pairs no word list holds.
        {"a foreign name read as Big5", "\xC2\xD7\xB8\xA5\xC2\xB3\xBF\xA4", QStringLiteral(u"伦弗鲁郡").toUtf8()},
        {"a foreign name read as Korean", "\xBB\xF9\xB6\xF7\xC7\xC7\xC7\xC7", QStringLiteral(u"基恩乔乔").toUtf8()},
        {"a foreign name read as Russian", "\xC4\xC9\xCE\xD6\xD2\xC1", QStringLiteral(u"纳沃伊").toUtf8()},
        // Once read as CP949 (봉되伽): a Hanja between Hangul syllables.
        {"a foreign name whose Korean reading holds a Hanja", "\xBA\xC0\xB5\xC7\xCA\xA1",
         QStringLiteral(u"豪登省").toUtf8()},
        // Once refused as close to UTF-8: 同 is a combining mark there, on a space.
        {"a Hanzi alone among ASCII, a combining mark on no letter in UTF-8", "* [-]LCASE      \xCD\xAC [-]lcase",
         QStringLiteral(u"* [-]LCASE      同 [-]lcase").toUtf8()},
        // Once read as CP949 (뎃‘): the Chinese models lacked the single quotation marks.
        {"a Hanzi and a single quotation mark", "\xB5\xAB\xA1\xAE", QStringLiteral(u"但‘").toUtf8()},
        // Once read as EUC-JP (Nep─la): pinyin's letters, and as Latin ones.
        {"a pinyin letter in a Latin word", "Newa, Newar, Newari, Nep\xA8\xA1la lipi",
         QStringLiteral(u"Newa, Newar, Newari, Nepāla lipi").toUtf8()},
        {"a Hanzi alone, a Russian word in Windows-1251", "\xC8\xD5", "\xE6\x97\xA5"},
        {"a Traditional Hanzi alone, ß and a capital in Windows-1252", "\xDFM", "\xE9\x80\xB2"},
        {"a word, a Cyrillic letter and a pair of capitals", "\xCA\xB9\xC8\xCB", "\xE4\xBD\xBF\xE4\xBA\xBA"},
        {"a Hanzi each side of a number, a Hangul syllable each in EUC-KR",
         "\xB5\xDA"
         "21\xB8\xF6",
         "\xE7\xAC\xAC"
         "21\xE4\xB8\xAA"},
        // Once refused as holding UTF-8 pasted into GBK text.
        {"rare Hanzi whose bytes read as braille and a Kangxi radical in UTF-8",
         "\xBF\xAA\xE2\xA3\xBA\xE2\xBE\xAC\xB9\xC4", QStringLiteral(u"开猓衡粳鼓").toUtf8()},
        {"rare Hanzi whose bytes read as an unassigned point in UTF-8",
         "\xCA\xC0\xC5\xEF\xB5\xCC\xBC\xE5\xAB\x69\xEF\xB7\xBD\xF0\xB6\xBF\xB8\xEA\xB2\xB3\xD0\xE5\xA3\xA9\xCE\xBA",
         QStringLiteral(u"世棚堤煎玦锓金犊戈渤绣）魏").toUtf8()},
        // Box drawing was once refused as implausible, a rule alone as Big5.
        {"a note with a rule of box drawing",
         "\xB5\xDA\xD2\xBB\xD5\xC2 \xD7\xDC\xD4\xF2\n\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\n"
         "\xB1\xBE\xB0\xEC\xB7\xA8\xCA\xCA\xD3\xC3\xD3\xDA\xC8\xAB\xCC\xE5\xD4\xB1\xB9\xA4\xA1\xA3\n",
         QStringLiteral(u"第一章 总则\n──────────\n本办法适用于全体员工。\n").toUtf8()},
        {"a rule of box drawing alone",
         "\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\xA9\xA4\n",
         QStringLiteral(u"──────────\n").toUtf8()},
        {"GB18030 with four-byte sequences",
         "\xC5\xB7\xD4\xAA\xB7\xFB\xBA\xC5\xD3\xEB\x81\x39\xEE\x39\x95\x32\x82\x36\xD7\xD6",
         QStringLiteral(u"欧元符号与\u3400\U00020000字").toUtf8()},
    };
    for (const auto& c : cases) {
        for (const bool page : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (page ? " page" : " text"));
            const QByteArray head = page ? pageHead() : QByteArray();
            TempTree tree;
            const QString path = tree.write(QStringLiteral("f.txt"), head + c.gbk);
            EXPECT_FALSE(Convert2(path, Gb2312, false)) << "a GBK file is already GB2312";
            EXPECT_EQ(tree.read(QStringLiteral("f.txt")), head + c.gbk);
            ASSERT_TRUE(Convert2(path, Utf8, false));
            EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Utf8Mark + head + c.utf8);
        }
    }
}

// Short GBK texts whose Hanzi are, two by two, pairs the Chinese models hold (of words, of
// names), close behind another reading that is no word: once refused as ambiguous, each is
// read as GBK. Where the other reading is a word too, or GBK's reading holds no such pair,
// close readings stay refused.
TEST(TextPlausibility, GbkOfHeldPairsIsTakenOverACloseReading)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* utf8; // null: refused
    } cases[] = {
        {"a word whose KOI8-R and Windows-1251 readings are no words", "\xD2\xD1\xD3\xC3", "已用"},
        {"a name whose KOI8-R reading is no word", "\xCC\xD5\xC4\xC9\xCC\xD8", "陶纳特"},
        {"a name whose EUC-JP reading is a word (凝固)", "\xB6\xC5\xB8\xC7", nullptr},
        {"a Korean word whose GBK reading is a name's pair (柳青)", "\xC1\xF8\xC7\xE0", nullptr},
        {"a Russian word in KOI8-R whose GBK reading is a name's pair (门特)", "\xC3\xC5\xCC\xD8", nullptr},
        {"a Korean word whose GBK reading is no pair", "\xB3\xA1\xC0\xCC", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
        if (!c.utf8) {
            expectRefusedAsAmbiguous(tree, path, c.bytes);
            continue;
        }
        try {
            EXPECT_TRUE(Convert2(path, Utf8, false));
        } catch (const Error& error) {
            ADD_FAILURE() << "refused: " << error.message().toStdString();
        }
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Utf8Mark + QByteArray(c.utf8));
    }
}

// GBK text holding what was pasted from UTF-8: a © in a page's head, whose two bytes pair
// into a Hanzi, and a run of Chinese (中文网页) between GBK Hanzi, which reads as rare ones.
TEST(TextPlausibility, StrayUtf8InGbkIsRefusedAtItsOffset)
{
    const QByteArray head = "<html><head><title>t</title></head>\n<!-- Copyright ";
    const QByteArray gbkBefore = "\xD5\xE2\xCA\xC7\xD2\xBB\xB6\xCE\xD6\xD0\xCE\xC4\xCE\xC4\xD7\xD6\xA3\xAC";
    const QByteArray run = "\xE4\xB8\xAD\xE6\x96\x87\xE7\xBD\x91\xE9\xA1\xB5";
    const struct {
        const char* what;
        QByteArray bytes;
        qsizetype offset;
        QByteArray stray;
    } cases[] = {
        {"a sign alone among ASCII",
         head + "\xC2\xA9 2024 -->\n<body>\n" + QByteArray(40, ' ')
             + "<p>\xB0\xE6\xC8\xA8\xCB\xF9\xD3\xD0</p></body></html>\n",
         head.size(), "\xC2\xA9"},
        {"a run of Hanzi among GBK Hanzi", gbkBefore + run + "\xBD\xE1\xCA\xF8\xA1\xA3\n", gbkBefore.size(), run},
        {"a run of two Hanzi that ends the file", gbkBefore + run.right(6), gbkBefore.size(), run.right(6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.htm"), c.bytes);
        try {
            Convert2(path, Utf8, false);
            ADD_FAILURE() << "converted";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), EngineError::StrayUtf8);
            EXPECT_EQ(error.offset(), c.offset);
            EXPECT_EQ(error.bytes(), c.stray);
        }
        EXPECT_EQ(tree.read(QStringLiteral("f.htm")), c.bytes);
    }
}

// UTF-8 without a mark keeps being UTF-8, Latin letters among ASCII ones included; a
// text that is a plausible UTF-8 text and surely GBK alike is refused, not guessed.
TEST(TextPlausibility, Utf8WithoutMarkIsKeptOrRefusedAsAmbiguous)
{
    const struct {
        const char* what;
        QByteArray bytes;
        bool ambiguous;
    } cases[] = {
        {"Chinese", "\xE6\x97\xA0\xE6\xB3\x95\xE6\x89\x93\xE5\xBC\x80", false},
        {"French",
         "Op\xC3\xA9ration termin\xC3\xA9"
         "e",
         false},
        // Once refused as ambiguous: é is a Hanzi alone in GBK.
        {"a French word", "\xC3\xA9t\xC3\xA9", false},
        {"Russian", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", false},
        {"one odd letter in a long text",
         QStringLiteral("Turc (Q latin, \u00E9change i et \u0131) : param\u00E8tres, \u00E9cran, r\u00E9seau, "
                        "\u00E9l\u00E9ment, syst\u00E8me, s\u00E9curit\u00E9, m\u00E9moire, \u00AB cl\u00E9 \u00BB, "
                        "d\u00E9j\u00E0, \u00E9t\u00E9, pr\u00EAt, pr\u00E9f\u00E9rences, cr\u00E9\u00E9, mod\u00E8le")
             .toUtf8(),
         false},
        // Once refused as ambiguous: the Russian word is far likelier than its GBK reading.
        {"Cyrillic letters that are also two GB2312 Hanzi", "\xD0\xB4\xD0\xB0", false},
        {"a rare letter alone, that is also a Hanzi alone",
         "245\t165\tA5\t\xC4\xA8\tLATIN CAPITAL LETTER I WITH TILDE\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
        if (c.ambiguous) {
            expectRefusedAsAmbiguous(tree, path, c.bytes);
        } else {
            EXPECT_FALSE(Convert2(path, Utf8, false));
            ASSERT_TRUE(Convert2(path, Utf16Le, false));
            EXPECT_EQ(tree.read(QStringLiteral("f.txt")),
                      QByteArray("\xFF\xFE")
                          + QByteArray(reinterpret_cast<const char*>(QString::fromUtf8(c.bytes).utf16()),
                                       QString::fromUtf8(c.bytes).size() * 2));
        }
    }
}

// A reading made on its own that fails gave its room to the thread's spares, which only a
// sample's readings take from: a batch of such files grew each thread's memory without end.
TEST(TextPlausibility, FailedReadingsKeepNoMoreRoomThanOneSamplesReadings)
{
    TextSample sample;
    sample.bytes = QByteArray("\xFF\xFF").repeated(1024); // no GBK
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 2000; ++i)
        ASSERT_FALSE(ReadSampleAs(Source::Gbk, sample).characters);
    // Each room is reserved to the sample (16 KB): 2,000 kept would be 32 MB.
    EXPECT_LT(mallinfo2().uordblks, before + 1024 * 1024);
}
