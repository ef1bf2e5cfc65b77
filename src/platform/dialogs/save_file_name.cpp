/*
 * Derives a save suffix from a Qt filter entry and completes suffixless names chosen through any
 * Dialogs, asking before an existing completed file is replaced.
 */
#include "platform/dialogs/save_file_name.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

QString FilterSuffix(const QString& filterEntry)
{
    // Takes the first "(*.ext" in the entry: "Images (*.png *.jpg)" gives "png", while "All files
    // (*)" gives nothing.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^)\\s;*]+)"));
    const QRegularExpressionMatch m = pattern.match(filterEntry);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString ReplaceQuestion(const QString& path)
{
    return QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path));
}

bool MayReplace(Dialogs& dialogs, const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return dialogs.askYesNo(ReplaceQuestion(path));
}

QString AskSaveFileName(Dialogs& dialogs, const QString& caption, const QString& filter, QString* selectedFilter)
{
    QString chosen;
    const QString name = dialogs.saveFileName(caption, filter, &chosen);
    if (selectedFilter)
        *selectedFilter = chosen;
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    // Example: "report" with "CSV (*.csv)" chosen becomes "report.csv"; when no entry is reported,
    // the filter's first entry decides.
    const QString suffix = FilterSuffix(chosen.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : chosen);
    if (suffix.isEmpty())
        return name;
    const QString completed = name + QLatin1Char('.') + suffix;
    return MayReplace(dialogs, completed) ? completed : QString();
}

} // namespace platform
