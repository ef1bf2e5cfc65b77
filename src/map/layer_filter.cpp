/*
 * Builds the open dialog's filter string from the library's readable file types and maps a chosen
 * entry back to a coverage class. Entry positions matter: CoverageClassSuffix hard-codes 8, 9 and
 * 10, so LayerFileFilter pads the list to keep the coverage entries there.
 */
#include "map/layer_filter.h"

#include "platform/gis/layer_io.h"

#include <QStringList>

namespace gismap {

namespace {

QString Entry(const QString& description, const QStringList& patterns)
{
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace

QString LayerFileFilter()
{
    QStringList all;
    QStringList entries;
    for (const gis::FileType& type : gis::ReadableFileTypes()) {
        QStringList patterns;
        for (const std::string& p : type.patterns)
            patterns << QString::fromStdString(p);
        // A description with ";;" or parentheses would break the filter's form.
        QString description = QString::fromStdString(type.description);
        // "Text (old)" becomes "Text [old]".
        description.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        description.remove(QLatin1Char(';'));
        entries << Entry(description, patterns);
        // Patterns shared by several types appear once in the all-files entry.
        for (const QString& p : patterns)
            if (!all.contains(p))
                all << p;
    }
    // Entries 2..7: the six most common types; 8..10: the coverage classes.
    const QStringList coverage = {
        Entry(QStringLiteral("Arc/Info coverage arcs"), {QStringLiteral("*.adf")}),
        Entry(QStringLiteral("Arc/Info coverage polygons"), {QStringLiteral("*.adf")}),
        Entry(QStringLiteral("Arc/Info coverage labels"), {QStringLiteral("*.adf")}),
    };
    if (!all.contains(QStringLiteral("*.adf")))
        all << QStringLiteral("*.adf");
    QStringList out;
    out << Entry(QStringLiteral("All layer files"), all);
    out << entries.mid(0, 6);
    // With four readable types: entry 1 is all, 2 to 5 the types, 6 and 7 "All files" padding, and
    // 8 to 10 the coverage classes.
    while (out.size() < 7)
        out << Entry(QStringLiteral("All files"), {QStringLiteral("*")});
    out << coverage << entries.mid(6);
    return out.join(QStringLiteral(";;"));
}

QString CoverageClassSuffix(int filterIndex)
{
    switch (filterIndex) {
    case 8: return QStringLiteral("?ARC");
    case 9: return QStringLiteral("?PAL");
    case 10: return QStringLiteral("?LAB");
    default: return {};
    }
}

}  // namespace gismap
