/*
 * Reads and writes the template text format and places an item's percent box on a page. Parse
 * skips blank and comment lines, requires the header before any item, and hands each remaining
 * line to ParseItem, which checks kind, field count, slot, box and the optional text fields. Every
 * failure is thrown as PrintTemplateError through Fail, prefixed with its line. Load caps the file
 * size and adds the file name to a parse error; toText writes items in the field order ParseItem
 * reads, and save writes that text through QSaveFile.
 */
#include "app/printing/print_template.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cmath>

namespace {

// Parse compares this after simplified(), so extra blanks inside the header line still match.
const QString kHeader = QStringLiteral("KARVELIN PRINT TEMPLATE 1");
// A template is a few lines; anything far larger is not one.
constexpr qint64 kMaxBytes = 256 * 1024;

struct KindName {
    PrintTemplateItem::Kind kind;
    const char* name;
};
// Used both ways: ParseItem matches the first field against these names, and toText writes the
// name of the item's kind.
constexpr KindName kKinds[] = {
    {PrintTemplateItem::Kind::Text, "text"},
    {PrintTemplateItem::Kind::Map, "map"},
    {PrintTemplateItem::Kind::Legend, "legend"},
    {PrintTemplateItem::Kind::Scale, "scale"},
    {PrintTemplateItem::Kind::NorthArrow, "arrow"},
};

struct AlignName {
    Qt::Alignment align;
    const char* name;
};
const AlignName kAligns[] = {
    {Qt::AlignLeft, "left"},
    {Qt::AlignHCenter, "center"},
    {Qt::AlignRight, "right"},
};

[[noreturn]] void Fail(int line, const QString& what)
{
    throw PrintTemplateError(QStringLiteral("line %1: %2").arg(line).arg(what).toStdString());
}

double Number(const QString& field, const char* name, int line)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        Fail(line, QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1String(name), field));
    return value;
}

PrintTemplateItem ParseItem(const QStringList& fields, int line)
{
    PrintTemplateItem item;
    bool known = false;
    for (const KindName& k : kKinds)
        if (fields[0] == QLatin1String(k.name)) {
            item.kind = k.kind;
            known = true;
        }
    if (!known)
        Fail(line, QStringLiteral("unknown item \"%1\"").arg(fields[0]));

    // Text lines allow kind, slot, four numbers, alignment and size, so at most 8 fields; other
    // kinds take exactly 6, as in "map 1 0 14 100 70".
    const qsizetype most = item.kind == PrintTemplateItem::Kind::Text ? 8 : 6;
    if (fields.size() < 6 || fields.size() > most)
        Fail(line, QStringLiteral("%1 takes a slot and four numbers%2")
                       .arg(fields[0], item.kind == PrintTemplateItem::Kind::Text
                                           ? QStringLiteral(", then an alignment and a size")
                                           : QString()));

    bool ok = false;
    item.slot = fields[1].toInt(&ok);
    if (!ok || item.slot < 1 || item.slot > 99)
        Fail(line, QStringLiteral("slot \"%1\" is not a number from 1 to 99").arg(fields[1]));
    item.left = Number(fields[2], "left", line);
    item.top = Number(fields[3], "top", line);
    item.width = Number(fields[4], "width", line);
    item.height = Number(fields[5], "height", line);
    // The box must stay within 0 to 100 percent: left 62 with width 38 ends at 100 and passes,
    // while width 39 fails.
    if (item.left < 0 || item.top < 0 || item.width <= 0 || item.height <= 0 || item.left + item.width > 100 ||
        item.top + item.height > 100)
        Fail(line, QStringLiteral("the box does not lie on the page (0 to 100 percent)"));

    // Only text lines get this far, because other kinds are capped at 6 fields.
    if (fields.size() > 6) {
        known = false;
        for (const AlignName& a : kAligns)
            if (fields[6] == QLatin1String(a.name)) {
                item.align = a.align;
                known = true;
            }
        if (!known)
            Fail(line, QStringLiteral("alignment \"%1\" is not left, center or right").arg(fields[6]));
    }
    // The size is the eighth field, so it can only follow an alignment.
    if (fields.size() > 7) {
        item.points = Number(fields[7], "size", line);
        if (item.points < 1 || item.points > 200)
            Fail(line, QStringLiteral("size %1 is not from 1 to 200 points").arg(fields[7]));
    }
    return item;
}

}  // namespace

PrintTemplate PrintTemplate::Parse(const QString& text)
{
    PrintTemplate result;
    bool header = false;
    // A CRLF file leaves '\r' on each line, which trimmed() removes.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (!header) {
            if (trimmed.simplified() != kHeader)
                Fail(line, QStringLiteral("not a print template (the first line must be \"%1\")").arg(kHeader));
            header = true;
            continue;
        }
        // Only spaces separate fields, and repeated spaces count as one.
        result.items.push_back(ParseItem(trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts), line));
    }
    // Reached when the text holds only blank or comment lines.
    if (!header)
        throw PrintTemplateError(
            QStringLiteral("not a print template (no \"%1\" line)").arg(kHeader).toStdString());
    return result;
}

QString PrintTemplate::toText() const
{
    QString text = kHeader + QLatin1Char('\n');
    for (const PrintTemplateItem& item : items) {
        for (const KindName& k : kKinds)
            if (k.kind == item.kind)
                text += QLatin1String(k.name);
        text += QStringLiteral(" %1 %2 %3 %4 %5")
                    .arg(item.slot)
                    .arg(QString::number(item.left, 'g', 15), QString::number(item.top, 'g', 15),
                         QString::number(item.width, 'g', 15), QString::number(item.height, 'g', 15));
        // Text items always get an alignment and size written, even when they hold the defaults.
        if (item.kind == PrintTemplateItem::Kind::Text)
            for (const AlignName& a : kAligns)
                if (a.align == item.align)
                    text += QStringLiteral(" %1 %2").arg(QLatin1String(a.name), QString::number(item.points, 'g', 15));
        text += QLatin1Char('\n');
    }
    return text;
}

PrintTemplate PrintTemplate::Load(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PrintTemplateError(QStringLiteral("%1: %2").arg(name, file.errorString()).toStdString());
    // The size is checked before reading, and read() then takes no more than the cap.
    if (file.size() > kMaxBytes)
        throw PrintTemplateError(QStringLiteral("%1: not a print template (too large)").arg(name).toStdString());
    const QByteArray bytes = file.read(kMaxBytes);
    try {
        return Parse(QString::fromUtf8(bytes));
    } catch (const PrintTemplateError& error) {
        // The message becomes "name, line N: what".
        throw PrintTemplateError(QStringLiteral("%1, %2").arg(name, QString::fromStdString(error.what())).toStdString());
    }
}

void PrintTemplate::save(const QString& path) const
{
    QSaveFile file(path);
    const QByteArray bytes = toText().toUtf8();
    // commit() runs only after the file opened and every byte was written; otherwise the target
    // file is left untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PrintTemplateError(
            QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), file.errorString()).toStdString());
}

// With area (0, 0, 200 x 300) and an item at left 10, top 0, width 50, height 8, the box is (20,
// 0, 100 x 24).
QRectF PrintItemRect(const PrintTemplateItem& item, const QRectF& area)
{
    return {area.left() + area.width() * item.left / 100, area.top() + area.height() * item.top / 100,
            area.width() * item.width / 100, area.height() * item.height / 100};
}
