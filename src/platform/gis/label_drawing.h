#pragma once
// Drawing label texts: each distinct text is measured once per font, and on a
// painter that only moves over pixels (a screen or an image, no scaling) each
// distinct look (text, font, colour, halo) is drawn once into a small picture
// that is then stamped wherever the label is placed, its halo the letters'
// coverage grown by the halo's width. Other painters (scaled, a printer, a
// PDF) get the letters drawn directly over their stroked outline, so that a
// printed page keeps its text and halos as vectors.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace gis {

// How one label looks, in pixels of the target.
struct LabelLook {
    QFont font;
    QColor color;
    QColor halo;          // invalid: none
    double haloWidth = 0;  // pixels; 0: none
};

class LabelTextCache {
public:
    // Width and height of the text's line in the font.
    QSizeF measure(const QFont& font, const QString& text);
    // Draws the text in the box (left aligned, vertically centred) with its halo.
    void draw(QPainter& painter, const QRectF& box, const QString& text, const LabelLook& look);
    // Pictures are dropped when they grow beyond this many bytes (measures stay).
    void setPictureBudget(qsizetype bytes) { budget_ = bytes; }
    void clear();

private:
    struct PictureKey {
        QString text;
        int pixelSize;
        QRgb color;
        QRgb halo;
        int haloTenths;
        bool operator==(const PictureKey&) const = default;
    };
    friend size_t qHash(const PictureKey& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.text, key.pixelSize, key.color, key.halo, key.haloTenths);
    }
    struct Picture {
        QImage image;
        QPointF origin;  // where the box's corner lies in the image
    };

    const Picture& picture(const QString& text, const QSizeF& size, const LabelLook& look);

    // Measures by font (its key) and text.
    QHash<QString, QHash<QString, QSizeF>> measures_;
    QFont lastFontObject_;
    QHash<QString, QSizeF>* lastFont_ = nullptr;
    QHash<PictureKey, Picture> pictures_;
    qsizetype pictureBytes_ = 0;
    qsizetype budget_ = qsizetype(64) << 20;
};

// Whether the painter draws onto pixels (a screen or an image) rather than
// keeping drawings as vectors and text as text (a printer, a PDF, a recorded
// page such as the print preview's).
bool PaintsPixels(const QPainter& painter);
// Whether a picture drawn once and stamped gives what drawing gives: on pixels
// that the painter only moves (a scaled painter would blur a stamp).
bool StampsMatchDrawing(const QPainter& painter);

// The letters of the text in the box with their halo (the stroked outline of
// the letters), drawn straight onto the painter.
void DrawLabelText(QPainter& painter, const QRectF& box, const QString& text, const LabelLook& look);

}  // namespace gis
