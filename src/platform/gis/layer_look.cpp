/*
 * Reads and writes a layer's look as Key=Value text through one table of keys, each pairing a
 * writer with a reader, so toLines and FromLines agree on every key's name and format.
 * LayerLook::Of and applyTo move a look between a LayerLook and a live layer. ReadLayerConfig and
 * WriteLayerConfig join these to the layer's .cfg file. Reading starts from the layer's present
 * look and lays each known, readable key over it, so keys absent from the file leave the layer as
 * it was.
 */
#include "platform/gis/layer_look.h"

#include "platform/archive/temporary_files.h"
#include "platform/archive/zip_archive.h"
#include "platform/gis/layer.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <vector>

namespace gis {

namespace {

QString Colour(const QColor& c)
{
    // Writes #rrggbb for an opaque colour and #aarrggbb otherwise, so alpha appears only when it
    // is not full; QColor reads both forms back.
    return c.name(c.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb);
}

// One key: how it is written from a look and read into one.
struct Key {
    const char* name;
    // Answers the value text written after "Key=".
    std::function<QString(const LayerLook&)> write;
    // Answers false when the text is not acceptable for this key; FromLines then keeps the look's
    // earlier value.
    std::function<bool(LayerLook&, const QString&)> read;
};

template <class Get>
Key ColourKeyOf(const char* name, Get get)
{
    // get gives a reference to one colour of the look; the writer casts away const only to reuse
    // that same getter for reading.
    return {name, [get](const LayerLook& l) { return Colour(get(const_cast<LayerLook&>(l))); },
            [get](LayerLook& l, const QString& v) {
                const QColor c(v);
                if (!c.isValid())
                    return false;
                get(l) = c;
                return true;
            }};
}

// Pixels in the file; the parameters keep the platform's sign rule (negative: pixels).
template <class Get>
Key PixelsKeyOf(const char* name, Get get)
{
    return {name, [get](const LayerLook& l) { return QString::number(-get(const_cast<LayerLook&>(l))); },
            [get](LayerLook& l, const QString& v) {
                bool ok = false;
                const int n = v.toInt(&ok);
                // The file holds a pixel count from 0 to 1000, stored negated: Line.Width=2 reads
                // into a width of -2, and writing negates it again to give 2.
                if (!ok || n < 0 || n > 1000)
                    return false;
                get(l) = -n;
                return true;
            }};
}

const std::vector<Key>& Keys()
{
    // Built on first call; the order here is the order of the written lines.
    static const std::vector<Key> keys = {
        {"Active", [](const LayerLook& l) { return QString::number(l.active ? 1 : 0); },
         [](LayerLook& l, const QString& v) {
             // Any value other than "0", even an empty one, turns the layer on.
             l.active = v != QLatin1String("0");
             return true;
         }},
        {"Transparency", [](const LayerLook& l) { return QString::number(l.transparency); },
         [](LayerLook& l, const QString& v) {
             bool ok = false;
             const int n = v.toInt(&ok);
             // Numbers out of range are clamped rather than refused, so 150 reads as 100.
             if (ok)
                 l.transparency = std::clamp(n, 0, 100);
             return ok;
         }},
        ColourKeyOf("Area.Color", [](LayerLook& l) -> QColor& { return l.params.area.color; }),
        ColourKeyOf("Area.OutlineColor", [](LayerLook& l) -> QColor& { return l.params.area.outlineColor; }),
        PixelsKeyOf("Area.OutlineWidth", [](LayerLook& l) -> int& { return l.params.area.outlineWidth; }),
        ColourKeyOf("Line.Color", [](LayerLook& l) -> QColor& { return l.params.line.color; }),
        PixelsKeyOf("Line.Width", [](LayerLook& l) -> int& { return l.params.line.width; }),
        {"Marker.Style", [](const LayerLook& l) { return QString::number(static_cast<int>(l.params.marker.style)); },
         [](LayerLook& l, const QString& v) {
             bool ok = false;
             const int n = v.toInt(&ok);
             // Only style numbers 0 to 7 are taken, as the enum's underlying value.
             if (!ok || n < 0 || n > 7)
                 return false;
             l.params.marker.style = static_cast<MarkerStyle>(n);
             return true;
         }},
        PixelsKeyOf("Marker.Size", [](LayerLook& l) -> int& { return l.params.marker.size; }),
        ColourKeyOf("Marker.Color", [](LayerLook& l) -> QColor& { return l.params.marker.color; }),
        ColourKeyOf("Marker.OutlineColor", [](LayerLook& l) -> QColor& { return l.params.marker.outlineColor; }),
        {"Labels.Field", [](const LayerLook& l) { return QString::fromStdString(l.params.labels.field); },
         [](LayerLook& l, const QString& v) {
             l.params.labels.field = v.toStdString();
             return true;
         }},
        {"Labels.FontSize", [](const LayerLook& l) { return QString::number(l.params.labels.fontSize); },
         [](LayerLook& l, const QString& v) {
             bool ok = false;
             const int n = v.toInt(&ok);
             if (!ok || n < 0 || n > 200)
                 return false;
             l.params.labels.fontSize = n;
             return true;
         }},
        ColourKeyOf("Labels.Color", [](LayerLook& l) -> QColor& { return l.params.labels.color; }),
        // The halo around the letters; empty for none.
        {"Labels.Halo",
         [](const LayerLook& l) { return l.params.labels.halo.isValid() ? Colour(l.params.labels.halo) : QString(); },
         [](LayerLook& l, const QString& v) {
             const QColor c(v);
             // An empty value is accepted and means no halo (an invalid QColor); any other text
             // must parse as a colour.
             if (!v.isEmpty() && !c.isValid())
                 return false;
             l.params.labels.halo = v.isEmpty() ? QColor() : c;
             return true;
         }},
        PixelsKeyOf("Labels.HaloWidth", [](LayerLook& l) -> int& { return l.params.labels.haloWidth; }),
    };
    return keys;
}

}  // namespace

LayerLook LayerLook::Of(const Layer& layer)
{
    LayerLook look;
    look.active = layer.isActive();
    look.transparency = layer.transparency();
    // A pixel layer keeps the default params.
    if (const LayerVector* vector = layer.asVector())
        look.params = vector->params();
    return look;
}

void LayerLook::applyTo(Layer& layer) const
{
    layer.setActive(active);
    layer.setTransparency(transparency);
    // The params are copied whole into a vector layer and ignored for any other.
    if (LayerVector* vector = layer.asVector())
        vector->editParams() = params;
}

QStringList LayerLook::toLines() const
{
    // Drawn or not and transparency always; the drawing parameters where they
    // differ from a new layer's.
    static const LayerLook fresh;
    QStringList lines;
    for (const Key& key : Keys()) {
        const QString value = key.write(*this);
        const bool always = qstrcmp(key.name, "Active") == 0 || qstrcmp(key.name, "Transparency") == 0;
        // Values are compared as written text against the same key's text for a default look.
        if (always || value != key.write(fresh))
            lines << QString::fromLatin1(key.name) + QLatin1Char('=') + value;
    }
    return lines;
}

LayerLook LayerLook::FromLines(const QStringList& lines, const LayerLook& base)
{
    LayerLook look = base;
    // Taken by value, so the carriage return of a CRLF file can be chopped.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=', or with it first so that there is no name, are passed over.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        for (const Key& key : Keys())
            if (name == QLatin1String(key.name)) {
                // Each read is tried on a copy and kept only when it succeeds; a later line with
                // the same key overrides an earlier one.
                LayerLook trial = look;
                if (key.read(trial, value))
                    look = trial;
            }
    }
    return look;
}

QString LayerConfigPath(const QString& layerPath)
{
    return layerPath + QStringLiteral(".cfg");
}

bool ReadLayerConfig(Layer& layer)
{
    // A layer made in memory has no path and therefore no configuration.
    if (layer.path().empty())
        return false;
    const QString path = LayerConfigPath(QString::fromStdString(layer.path()));
    archive::RemoveLeftovers(QFileInfo(path).absolutePath());
    if (!QFileInfo(path).isFile())
        return false;
    const QString text = QString::fromUtf8(archive::ReadFileWhole(path));
    // Splits on '\n' only; FromLines drops any trailing '\r'.
    LayerLook::FromLines(text.split(QLatin1Char('\n')), LayerLook::Of(layer)).applyTo(layer);
    return true;
}

void WriteLayerConfig(const Layer& layer)
{
    if (layer.path().empty())
        return;
    const QString text = LayerLook::Of(layer).toLines().join(QLatin1Char('\n')) + QLatin1Char('\n');
    archive::WriteFileWhole(LayerConfigPath(QString::fromStdString(layer.path())), text.toUtf8());
}

}  // namespace gis
