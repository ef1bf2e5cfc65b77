#pragma once
// The drawing surface of the Piper diagram: lines, outlines, texts and
// coloured points at positions already computed in diagram units (y up),
// shown with one scale for both directions so the triangles keep their shape.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPolygonF>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace chart {

class PiperView : public QWidget {
    Q_OBJECT
public:
    struct Line {
        QPointF from;
        QPointF to;
        QPen pen;
    };
    struct Text {
        QRectF rect;  // the text is centred on it
        QString text;
        QFont font;
    };
    struct Outline {
        QPolygonF polygon;
        QPen pen;
        QBrush brush;
    };
    struct Point {
        QPointF at;
        double radius = 5;  // pixels
        QColor colour;
        QString label;
    };
    struct Group {
        QString title;
        bool inLegend = false;
        int transparency = 0;  // per cent
        std::vector<Point> points;
    };

    explicit PiperView(QWidget* parent = nullptr);

    QString title;
    bool titleVisible = true;
    QFont titleFont;
    QStringList legendTitle;   // lines above the legend's items
    bool legendTexts = true;   // false: the items show their colour only
    bool legendVisible = true;

    // Removes everything drawn and the legend title.
    void clear();
    void addLine(QPointF from, QPointF to, const QPen& pen);
    void addText(const QRectF& rect, const QString& text, const QFont& font);
    void addOutline(const QPolygonF& polygon, const QPen& pen = QPen(Qt::black),
                    const QBrush& brush = Qt::NoBrush);
    // Points are drawn after everything else, group by group; the legend
    // lists the points of the groups shown in it.
    int addGroup(const QString& title, bool inLegend, int transparency);
    void addPoint(int group, QPointF at, double radius, const QColor& colour, const QString& label);

    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Text>& texts() const { return texts_; }
    const std::vector<Outline>& outlines() const { return outlines_; }
    const std::vector<Group>& groups() const { return groups_; }

    // The pixel of a diagram position at the current size, and the diagram
    // units one pixel spans (the same across and up).
    QPointF toPixel(QPointF at) const;
    double unitsPerPixel() const;
    // The area the diagram is fitted into: the widget less title and legend.
    QRectF diagramArea() const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRectF extent() const;
    double scale() const;
    int legendWidth() const;
    int titleHeight() const;

    std::vector<Line> lines_;
    std::vector<Text> texts_;
    std::vector<Outline> outlines_;
    std::vector<Group> groups_;
};

}  // namespace chart
