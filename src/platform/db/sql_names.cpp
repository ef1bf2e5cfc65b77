/*
 * Turns names and texts into SQL: names go between square brackets after IsBracketable approves
 * them, texts become single-quoted literals, Unbracket removes one bracket pair, and FindName
 * looks a name up ignoring letter case.
 */
#include "platform/db/sql_names.h"

#include "platform/db/error.h"

namespace db {

bool IsBracketable(const QString& name)
{
    // A "]" would end the bracketed name early and cannot be escaped here, so such names are
    // refused.
    return !name.isEmpty() && !name.contains(QLatin1Char(']'));
}

QString Bracket(const QString& name)
{
    if (!IsBracketable(name))
        throw Error(QStringLiteral("\"%1\" cannot be used as a table or column name").arg(name));
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString QuoteText(const QString& text)
{
    QString quoted = text;
    // O'Brien becomes 'O''Brien'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Unbracket(const QString& name)
{
    // "[Site]" gives "Site", "[]" gives an empty text, and a lone "[" stays as it is.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    return name;
}

QString FindName(const QStringList& names, const QString& name)
{
    // The first match in list order wins.
    for (const QString& candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    return QString();
}

} // namespace db
