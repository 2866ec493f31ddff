#include "collect/ExtensionFilter.h"

QStringList DefaultPatterns()
{
    return {
        QStringLiteral("*.htm"), QStringLiteral("*.html"), QStringLiteral("*.txt"), QStringLiteral("*.asp"), QStringLiteral("*.jsp"),
        QStringLiteral("*.css"), QStringLiteral("*.php"), QStringLiteral("*.js"),   QStringLiteral("*.CPP"),
    };
}

QString BuildPatternString(const QStringList& patterns)
{
    QString joined;
    for (const QString& pattern : patterns)
        joined += pattern + u'?';
    return joined;
}

QString GetExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.mid(dot);
}

bool IsPattern(const QString& text)
{
    return text.size() > 2 && text.startsWith(u"*.") && !text.contains(u'?');
}

bool MatchesPatterns(const QString& name, const QString& patternString)
{
    return patternString.contains(GetExtension(name) + u'?', Qt::CaseInsensitive);
}
