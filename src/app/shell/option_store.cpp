/*
 * Keeps the ribbon's stored option values in an INI file and puts them back into the ribbon.
 * Restore and Save each walk the ribbon's items and skip those not marked stored. For each
 * remaining item they build a key from the item's key and the property name for its kind. parse
 * turns text read from the file into a value the item accepts, and format turns a value back into
 * text. Restore raises restoring_ while it sets values.
 */
#include "app/shell/option_store.h"

#include "platform/ribbon/ribbon.h"

#include <QColor>
#include <QFileInfo>
#include <QSettings>

using ribbon::Kind;

namespace {
// Kinds without a case, such as text edits and labels, fall back to "Text".
const char* propertyOf(Kind kind)
{
    switch (kind) {
    case Kind::CheckBox:
    case Kind::CheckButton:
        return "Checked";
    case Kind::SpinEdit:
        return "Value";
    case Kind::List:
        return "ItemIndex";
    case Kind::ColourCombo:
        return "ColorValue";
    default:
        return "Text";
    }
}

// The stored text as the item's value; invalid when it does not fit the item.
QVariant parse(const ribbon::ItemSpec& spec, const QString& text)
{
    bool ok = false;
    switch (spec.kind) {
    case Kind::CheckBox:
    case Kind::CheckButton:
        // Only these four spellings count, so "yes" or "True" gives an invalid value and the item
        // keeps its default.
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return {};
    case Kind::SpinEdit: {
        const int n = text.trimmed().toInt(&ok);
        // For example, " 120 " trims to 120, which is above a maximum of 100, so it is rejected.
        return ok && n >= spec.minimum && n <= spec.maximum ? QVariant(n) : QVariant();
    }
    case Kind::List: {
        const int n = text.trimmed().toInt(&ok);
        // An index must address an entry: with three entries only 0, 1 and 2 pass.
        return ok && n >= 0 && n < spec.entries.size() ? QVariant(n) : QVariant();
    }
    case Kind::ColourCombo: {
        const QColor c = QColor::fromString(text.trimmed());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return text;
    }
}

QString format(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // name() writes "#rrggbb", which parse reads back through QColor::fromString.
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>().name();
    return value.toString();
}
} // namespace

OptionStore::OptionStore(ribbon::Ribbon& ribbon, SettingsFiles files, QString fileName)
    : ribbon_(ribbon), files_(std::move(files)), fileName_(std::move(fileName))
{
}

QStringList OptionStore::StoredKeys() const
{
    QStringList keys;
    for (const auto& spec : ribbon_.items())
        if (spec.stored)
            keys << spec.key();
    return keys;
}

void OptionStore::Restore()
{
    const QString path = files_.ReadPath(fileName_);
    // A program-folder path whose file does not exist is not readable either, so a first run
    // returns here with all defaults.
    if (!QFileInfo(path).isReadable())
        return;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return;
    // Raised around the loop so that Restoring() reports true while setValue runs; the early
    // returns above leave it false.
    restoring_ = true;
    for (const auto& spec : ribbon_.items()) {
        if (!spec.stored)
            continue;
        const QString key = spec.key() + QLatin1Char('/') + QLatin1String(propertyOf(spec.kind));
        if (!ini.contains(key))
            continue;
        const QVariant value = parse(spec, ini.value(key).toString());
        if (value.isValid())
            ribbon_.setValue(spec.key(), value);
    }
    restoring_ = false;
}

bool OptionStore::Save() const
{
    // Every stored item is written whether or not it changed. sync then flushes the file and sets
    // the status checked below.
    QSettings ini(files_.WritePath(fileName_), QSettings::IniFormat);
    for (const auto& spec : ribbon_.items()) {
        if (!spec.stored)
            continue;
        ini.setValue(spec.key() + QLatin1Char('/') + QLatin1String(propertyOf(spec.kind)),
                     format(ribbon_.value(spec.key())));
    }
    ini.sync();
    return ini.status() == QSettings::NoError;
}
