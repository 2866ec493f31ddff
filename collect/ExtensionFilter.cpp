// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/ExtensionFilter.h"

QStringList DefaultPatterns()
{
    return {
        QStringLiteral("*.htm"), QStringLiteral("*.html"), QStringLiteral("*.txt"),
        QStringLiteral("*.asp"), QStringLiteral("*.jsp"),  QStringLiteral("*.css"),
        QStringLiteral("*.php"), QStringLiteral("*.js"),   QStringLiteral("*.CPP"),
    };
}

QString BuildPatternString(const QStringList& patterns)
{
    QString joined;
    for (const QString& pattern : patterns)
        joined += pattern + u'?';
    return joined;
}

namespace {

QStringView extensionOf(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.sliced(dot);
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// Whether two texts of one length are equal, letter case ignored, as QString compares
// them. Of ASCII, case folding changes only A-Z; a character that is not ASCII may fold to
// an ASCII one (the Kelvin sign to k), so from the first such character on QString decides.
bool sameLetters(QStringView a, QStringView b)
{
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (asciiLower(x) != asciiLower(y))
            return false;
    }
    return true;
}

} // namespace

QString GetExtension(const QString& name)
{
    return extensionOf(name).toString();
}

bool IsPattern(const QString& text)
{
    return text.size() > 2 && text.startsWith(u"*.") && !text.contains(u'?');
}

bool TakesNamedFiles(const QString& pattern)
{
    const QStringView extension = extensionOf(pattern);
    return !extension.contains(u'/') && !extension.contains(u'*');
}

bool MatchesPatterns(const QString& name, const QString& patternString)
{
    // The extension followed by "?" occurs where some "?" of the pattern string follows the
    // extension's letters: only the text before each "?" is compared, and no text is made
    // for every name a scan meets.
    const QStringView extension = extensionOf(name);
    const QStringView patterns(patternString);
    for (qsizetype end = patterns.indexOf(u'?', extension.size()); end >= 0; end = patterns.indexOf(u'?', end + 1)) {
        if (sameLetters(patterns.sliced(end - extension.size(), extension.size()), extension))
            return true;
    }
    return false;
}
