/*
 * Turns a coordinate system into the text the chooser opens on, and the chooser's answer back into
 * a system, reporting any text that parses to none.
 */
#include "app/spatial/cs_picker.h"

#include "platform/dialogs/dialogs.h"

#include <QRegularExpression>

QString CoordinateSystemText(const gis::CoordinateSystem& cs)
{
    if (cs.isUnknown())
        return {};
    // A system of the list opens on its row: its authority and code.
    if (const std::string code = cs.authorityCode(); !code.empty())
        return QString::fromStdString(code);
    return QString::fromStdString(cs.wkt());
}

std::optional<gis::CoordinateSystem> PickCoordinateSystem(platform::Dialogs& dialogs,
                                                          const gis::CoordinateSystem& current)
{
    const std::optional<QString> answer =
        dialogs.askCoordinateSystem(QStringLiteral("Coordinate System"), CoordinateSystemText(current));
    if (!answer)
        return std::nullopt;
    QString text = answer->trimmed();
    static const QRegularExpression code(QStringLiteral("^[0-9]+$"));
    // A bare number is taken as an EPSG code: "4326" becomes "EPSG:4326" before parsing.
    if (code.match(text).hasMatch())
        text.prepend(QStringLiteral("EPSG:"));
    try {
        // Empty text is thrown as a GisError so it gets the same message and nullopt as text that
        // does not parse.
        if (text.isEmpty())
            throw gis::GisError("no coordinate system given");
        return gis::CoordinateSystem::FromWkt(text.toStdString());
    } catch (const gis::GisError& error) {
        dialogs.showMessage(platform::MessageIcon::Error,
                            QStringLiteral("Unknown coordinate system: %1").arg(QString::fromStdString(error.what())));
        return std::nullopt;
    }
}
