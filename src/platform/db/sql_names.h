#pragma once
// SQL bracketing and quoting: the one helper every statement builder uses.

#include <QString>
#include <QStringList>

namespace db {

// "[" + name + "]", refusing names that brackets cannot hold (empty, or with "]").
QString Bracket(const QString& name);
// True when the name can stand between brackets.
bool IsBracketable(const QString& name);
// The text in single quotation marks with inner quotation marks doubled.
QString QuoteText(const QString& text);
// The name without one pair of enclosing brackets, if it has them.
QString Unbracket(const QString& name);
// The entry of names equal to name ignoring letter case, or an empty text.
QString FindName(const QStringList& names, const QString& name);

} // namespace db
