#include "platform/chart/chart_view.h"

#include "platform/chart/pie_marks.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QDateTime>
#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QFontMetricsF>
#include <QPieLegendMarker>
#include <QPieSeries>
#include <QPolarChart>
#include <QRubberBand>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace chart {

namespace {

// Day counts start 1899-12-30; Qt's date axis counts milliseconds from 1970-01-01.
constexpr double kUnixEpochDay = 25569.0;
constexpr double kMsPerDay = 86400000.0;

// Bars fill this share of the smallest step between their dates.
constexpr double kBarFill = 0.7;

int Alpha(int transparency)
{
    return std::clamp(255 * (100 - transparency) / 100, 0, 255);
}

QColor WithTransparency(QColor colour, int transparency)
{
    colour.setAlpha(Alpha(transparency));
    return colour;
}

struct Range {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    void add(double v)
    {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    // What an axis shows: the values' span, widened when it is empty or a single value.
    std::pair<double, double> shown() const
    {
        if (min > max)
            return {0, 1};
        if (min == max)
            return {min - 1, max + 1};
        return {min, max};
    }
};

void ClearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QImage PointerImage(LineSeries::Pointer pointer, int size, const QColor& colour)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    if (pointer == LineSeries::Pointer::Square) {
        painter.drawRect(0, 0, size, size);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawEllipse(QRectF(0, 0, size, size));
    }
    return image;
}

void ApplyAxisLook(QAbstractAxis* axis, const AxisLook& look, bool visible)
{
    axis->setTitleText(look.titleVisible ? look.title : QString());
    axis->setTitleFont(look.titleFont);
    // Set through the other direction, so the change is announced even when
    // the axis already had the asked one.
    axis->setReverse(!look.inverted);
    axis->setReverse(look.inverted);
    axis->setGridLineVisible(look.gridVisible);
    axis->setVisible(visible);
}

// The whole a pie's slices share.
double SliceSum(const PieSeries& pie)
{
    double sum = 0;
    for (const PieSeries::Slice& slice : pie.slices())
        sum += slice.value;
    return sum;
}

// markWidth: the widest whole slice mark in pixels (0: no marks),
// compactWidth the widest value alone. A mark stands beside its pie, so a
// cell must hold the pie and a mark on either side. Whole marks are taken
// while the pies keep a useful size; then the values alone (many sites);
// only where not even they leave a pie of some size are the marks left off
// (marksShown false) rather than drawn over each other. Without marks the
// pies take the best size there is, however small (hundreds of sites).
PieGrid PieLayout(int n, const QRectF& plot, double markWidth, double compactWidth)
{
    constexpr double kSmallest = 60;         // with whole marks
    constexpr double kSmallestCompact = 36;  // with values alone
    const auto best = [&](double width, bool compact) {
        PieGrid grid;
        const double side = width > 0 ? 2 * (width + 16) : 0;
        for (int columns = 1; columns <= std::max(n, 1); ++columns) {
            const int rows = (std::max(n, 1) + columns - 1) / columns;
            const double cellWidth = plot.width() / columns;
            const double cellHeight = plot.height() / rows;
            const double diameter = std::min({0.6 * cellHeight, 0.9 * (cellWidth - side), 0.7 * plot.height()});
            if (diameter > grid.diameter)
                grid = {columns, rows, diameter, width > 0, compact && width > 0};
        }
        return grid;
    };
    if (markWidth <= 0)
        return best(0, false);
    if (const PieGrid whole = best(markWidth, false); whole.diameter >= kSmallest)
        return whole;
    if (const PieGrid compact = best(compactWidth, true); compact.diameter >= kSmallestCompact)
        return compact;
    return best(0, false);
}

// The least share of its pie a slice needs for a compact mark.
constexpr double kCompactMarkShare = 0.05;

// How far below a pie's centre its caption starts: below the pie's outside
// marks when they are shown.
double PieCaptionTop(const PieGrid& grid, double radius)
{
    return radius * (grid.marksShown ? 1.25 : 1.0) + 4;
}

// A step of 1, 2 or 5 times a power of ten giving about five ticks over span.
double NiceStep(double span)
{
    const double raw = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

// Axes span their values exactly; the labels fall on round numbers.
// Labels in plain notation (6,000,000 rather than 6e+06), with as many
// decimals as the step between them needs.
QString PlainLabelFormat(double step)
{
    const int decimals = step > 0 && std::isfinite(step) ? std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9))) : 0;
    return QStringLiteral("%.%1f").arg(decimals);
}

void SetNiceTicks(QValueAxis* axis)
{
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    const double step = NiceStep(axis->max() - axis->min());
    axis->setTickInterval(step);
    axis->setLabelFormat(PlainLabelFormat(step));
}

// The numbers of the axes: a point for decimals and a comma between thousands.
QLocale AxisNumbers()
{
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::DefaultNumberOptions);
    return numbers;
}

}  // namespace

void RestoreDefaultLook(ChartLook& look)
{
    QFont bold;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSize(12);

    look.colour = Qt::white;
    // No axis title is left from the chart before ("Time (hrs)" on a date
    // axis): each chart names its own axes.
    look.left.title.clear();
    look.right.title.clear();
    look.bottom.title.clear();
    look.titleVisible = false;
    look.titleFont = title;
    look.titleColour = Qt::black;
    look.legendVisible = true;
    look.axesVisible = true;
    look.left.titleFont = bold;
    look.left.inverted = false;
    look.right.titleFont = bold;
    look.right.inverted = false;
    look.right.gridVisible = false;
    look.bottom.titleFont = bold;
    look.wallsVisible = true;
    look.zoomAllowed = true;
    look.zoomColour = Qt::red;
}

// Paints under the series: the active bands across the plot (above the
// plot's background, below the grid) and each pie's title below the pie.
class Underlay : public QGraphicsItem {
public:
    explicit Underlay(ChartView* view) : view_(view) { setZValue(0.5); }

    QRectF boundingRect() const override
    {
        return parentItem() ? parentItem()->boundingRect() : QRectF();
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF plot = view_->cartesian_->plotArea();
        paintPieTitles(painter, plot);
        if (!view_->leftAxis_)
            return;
        painter->save();
        painter->setClipRect(plot);
        for (const BandTool* band : view_->bands_) {
            if (!band->active || !view_->verticalAxis(band->axis))
                continue;
            const double y0 = view_->mapToChart({0, band->start}, band->axis).y();
            const double y1 = view_->mapToChart({0, band->end}, band->axis).y();
            painter->setPen(band->outlineVisible ? QPen(Qt::black) : QPen(Qt::NoPen));
            painter->setBrush(WithTransparency(band->colour, band->transparency));
            painter->drawRect(QRectF(plot.left(), std::min(y0, y1), plot.width(), std::abs(y1 - y0)));
        }
        painter->restore();
    }

    void paintPieTitles(QPainter* painter, const QRectF& plot)
    {
        std::vector<const Series*> pies;
        for (const Series* s : view_->series_)
            if (dynamic_cast<const PieSeries*>(s))
                pies.push_back(s);
        const int n = static_cast<int>(pies.size());
        // The grid the pies were placed in, over the plot as it is now.
        PieGrid grid = view_->pieGrid_;
        grid.diameter = view_->pieSize_ * std::min(plot.width(), plot.height());
        const double radius = grid.diameter / 2;
        const double cellWidth = plot.width() / grid.columns;
        painter->setPen(Qt::black);
        for (int i = 0; i < n; ++i) {
            const QPointF c = grid.centre(plot, i);
            const std::size_t k = static_cast<std::size_t>(i);
            const double top =
                k < view_->pieCaptionTops_.size() ? view_->pieCaptionTops_[k] * radius : PieCaptionTop(grid, radius);
            const QRectF below(c.x() - cellWidth / 2, c.y() + top, cellWidth, painter->fontMetrics().height());
            painter->drawText(below, Qt::AlignHCenter | Qt::AlignTop, pies[static_cast<std::size_t>(i)]->title);
        }
    }

private:
    ChartView* view_;
};

ChartView::ChartView(QWidget* parent) : QChartView(parent)
{
    RestoreDefaultLook(look);
    setFrameShape(QFrame::NoFrame);
    // The view's own first chart is the plain one; the polar one waits aside.
    cartesian_ = chart();
    polar_ = new QPolarChart;
    for (QChart* c : {static_cast<QChart*>(cartesian_), static_cast<QChart*>(polar_)}) {
        c->setBackgroundRoundness(0);
        c->legend()->setAlignment(Qt::AlignRight);
        c->setLocalizeNumbers(true);
        c->setLocale(AxisNumbers());
    }
    underlay_ = new Underlay(this);
    underlay_->setParentItem(cartesian_);
    connect(cartesian_, &QChart::plotAreaChanged, this, [this] { underlay_->update(); });
    build();
}

ChartView::~ChartView()
{
    for (Series* s : series_)
        s->view_ = nullptr;
    series_.clear();
    for (BandTool* b : bands_)
        b->view_ = nullptr;
    bands_.clear();
    owned_.clear();
    // The chart on show goes with the view's scene; the other one is ours.
    delete (chart() == cartesian_ ? static_cast<QChart*>(polar_) : cartesian_);
}

void ChartView::attach(Series& series)
{
    if (series.view_ == this)
        return;
    if (series.view_)
        series.view_->detach(series);
    series_.push_back(&series);
    series.view_ = this;
    scheduleRefresh();
}

void ChartView::detach(Series& series)
{
    const auto it = std::find(series_.begin(), series_.end(), &series);
    if (it == series_.end())
        return;
    series_.erase(it);
    series.view_ = nullptr;
    scheduleRefresh();
}

void ChartView::clearSeries()
{
    for (Series* s : series_)
        s->view_ = nullptr;
    series_.clear();
    owned_.clear();
    scheduleRefresh();
}

void ChartView::attach(BandTool& band)
{
    if (band.view_ == this)
        return;
    if (band.view_)
        band.view_->detach(band);
    bands_.push_back(&band);
    band.view_ = this;
    scheduleRefresh();
}

void ChartView::detach(BandTool& band)
{
    const auto it = std::find(bands_.begin(), bands_.end(), &band);
    if (it == bands_.end())
        return;
    bands_.erase(it);
    band.view_ = nullptr;
    scheduleRefresh();
}

void ChartView::clearBands()
{
    for (BandTool* b : bands_)
        b->view_ = nullptr;
    bands_.clear();
    scheduleRefresh();
}

void ChartView::reset()
{
    clearSeries();
    clearBands();
    RestoreDefaultLook(look);
}

void ChartView::refresh()
{
    pending_ = false;
    build();
}

void ChartView::scheduleRefresh()
{
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this, [this] {
            if (pending_)
                refresh();
        },
        Qt::QueuedConnection);
}

bool ChartView::bottomIsDate() const
{
    return std::any_of(series_.begin(), series_.end(), [](const Series* s) {
        const auto* xy = dynamic_cast<const XYSeries*>(s);
        return xy && xy->xDates;
    });
}

QAbstractAxis* ChartView::verticalAxis(Axis axis) const
{
    return axis == Axis::Left ? leftAxis_ : rightAxis_;
}

void ChartView::build()
{
    const bool radar = std::any_of(series_.begin(), series_.end(),
                                   [](const Series* s) { return dynamic_cast<const RadarSeries*>(s); });
    ClearChart(cartesian_);
    ClearChart(polar_);
    bottomAxis_ = leftAxis_ = rightAxis_ = nullptr;
    QChart* target = radar ? static_cast<QChart*>(polar_) : cartesian_;
    if (chart() != target)
        setChart(target);

    target->setBackgroundBrush(look.colour);
    setBackgroundBrush(look.colour);
    target->setTitle(look.titleVisible ? look.title : QString());
    target->setTitleFont(look.titleFont);
    target->setTitleBrush(look.titleColour);
    target->setPlotAreaBackgroundVisible(look.wallsVisible);
    target->setPlotAreaBackgroundBrush(Qt::white);
    target->setPlotAreaBackgroundPen(QPen(Qt::gray));
    setRubberBand(look.zoomAllowed ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
    if (auto* band = findChild<QRubberBand*>()) {
        QPalette p = band->palette();
        p.setColor(QPalette::Highlight, look.zoomColour);
        band->setPalette(p);
    }

    if (radar)
        buildPolar();
    else
        buildCartesian();

    QLegend* legend = target->legend();
    legend->setVisible(look.legendVisible);
    legend->setMarkerShape(QLegend::MarkerShapeRectangle);
    underlay_->update();
}

void ChartView::buildCartesian()
{
    const bool dates = bottomIsDate();
    const auto toQtX = [dates](double x) { return dates ? (x - kUnixEpochDay) * kMsPerDay : x; };

    // Bars: one place per stacked group or per unstacked series, side by side
    // inside the bar width at each x.
    std::map<std::pair<int, int>, int> slotOf;  // (stacked ? 0 : 1, group or series index)
    std::vector<double> barXs;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const auto* bar = dynamic_cast<const BarSeries*>(series_[i]);
        if (!bar)
            continue;
        const std::pair<int, int> key = bar->stacked ? std::pair{0, bar->stackGroup}
                                                     : std::pair{1, static_cast<int>(i)};
        slotOf.emplace(key, static_cast<int>(slotOf.size()));
        for (const QPointF& p : bar->points())
            barXs.push_back(p.x());
    }
    std::sort(barXs.begin(), barXs.end());
    double step = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < barXs.size(); ++i)
        if (barXs[i] > barXs[i - 1])
            step = std::min(step, barXs[i] - barXs[i - 1]);
    if (!std::isfinite(step))
        step = 1;
    barWidth_ = kBarFill * step;
    const double slotWidth = slotOf.empty() ? barWidth_ : barWidth_ / static_cast<double>(slotOf.size());

    Range xRange, leftRange, rightRange;
    std::map<std::pair<int, double>, double> stackTop;  // (slot, x) -> top so far
    int pieCount = 0;
    const QLocale c = QLocale::c();
    const auto valueOf = [&c](const PieSeries& pie, const PieSeries::Slice& slice, double sum) {
        if (pie.marks == PieSeries::Marks::LabelPercent)
            return c.toString(sum != 0 ? 100 * slice.value / sum : 0, 'f', 0) + QLatin1String(" %");
        if (pie.markDecimals >= 0)
            return c.toString(slice.value, 'f', pie.markDecimals);
        return c.toString(slice.value, 'g', 15);
    };
    const auto markOf = [&valueOf](const PieSeries& pie, const PieSeries::Slice& slice, double sum) {
        return slice.label + QLatin1Char(' ') + valueOf(pie, slice, sum);
    };
    const QFontMetricsF markMetrics(cartesian_->font());
    double markWidth = 0;     // the widest pie mark
    double compactWidth = 0;  // the widest value alone
    for (const Series* s : series_)
        if (const auto* pie = dynamic_cast<const PieSeries*>(s)) {
            ++pieCount;
            const double sum = SliceSum(*pie);
            if (pie->marksVisible)
                for (const PieSeries::Slice& slice : pie->slices()) {
                    markWidth = std::max(markWidth, markMetrics.horizontalAdvance(markOf(*pie, slice, sum)));
                    compactWidth = std::max(compactWidth, markMetrics.horizontalAdvance(valueOf(*pie, slice, sum)));
                }
        }
    const PieGrid pieGrid = PieLayout(pieCount, cartesian_->plotArea(), markWidth, compactWidth);
    pieGrid_ = pieGrid;
    pieCaptionTops_.clear();

    struct Pending {
        QAbstractSeries* series;
        Axis axis;
    };
    std::vector<Pending> xySeries;
    int pieIndex = 0;
    std::vector<QColor> bandColours;
    for (const BandTool* band : bands_)
        if (band->active)
            bandColours.push_back(band->colour);
    for (std::size_t i = 0; i < series_.size(); ++i) {
        Series* s = series_[i];
        const QColor colour =
            s->colour.isValid() ? s->colour : PaletteColourBeside(static_cast<int>(i), bandColours);
        const QColor shown = WithTransparency(colour, s->transparency);
        QAbstractSeries* made = nullptr;

        if (const auto* line = dynamic_cast<const LineSeries*>(s)) {
            auto* q = new QLineSeries;
            Range& yRange = line->axis == Axis::Left ? leftRange : rightRange;
            for (const QPointF& p : line->points()) {
                q->append(toQtX(p.x()), p.y());
                xRange.add(p.x());
                yRange.add(p.y());
            }
            cartesian_->addSeries(q);
            q->setPen(QPen(shown, line->penWidth, line->penStyle));
            q->setBrush(shown);
            const bool pointers =
                line->pointsVisible || (line->allowSinglePoint && line->points().size() == 1);
            if (pointers) {
                const int size = 2 * line->pointerSize;
                q->setMarkerSize(size);
                q->setLightMarker(PointerImage(line->pointer, size, shown));
            }
            xySeries.push_back({q, line->axis});
            made = q;
        } else if (const auto* bar = dynamic_cast<const BarSeries*>(s)) {
            const std::pair<int, int> key = bar->stacked ? std::pair{0, bar->stackGroup}
                                                         : std::pair{1, static_cast<int>(i)};
            const int slot = slotOf.at(key);
            Range& yRange = bar->axis == Axis::Left ? leftRange : rightRange;
            auto* area = new QAreaSeries;
            auto* upper = new QLineSeries(area);
            auto* lower = new QLineSeries(area);
            for (const QPointF& p : bar->points()) {
                const double x0 = p.x() - barWidth_ / 2 + slot * slotWidth;
                const double x1 = x0 + slotWidth;
                double& top = stackTop[{slot, p.x()}];
                const double base = top;
                top = base + p.y();
                upper->append(toQtX(x0), base);
                upper->append(toQtX(x0), top);
                upper->append(toQtX(x1), top);
                upper->append(toQtX(x1), base);
                lower->append(toQtX(x0), base);
                lower->append(toQtX(x0), base);
                lower->append(toQtX(x1), base);
                lower->append(toQtX(x1), base);
                xRange.add(x0);
                xRange.add(x1);
                yRange.add(base);
                yRange.add(top);
            }
            area->setUpperSeries(upper);
            area->setLowerSeries(lower);
            cartesian_->addSeries(area);
            // The outline would also trace the joins between bars; the fill alone
            // draws each bar in the series colour.
            area->setPen(Qt::NoPen);
            area->setBrush(shown);
            area->setColor(shown);
            xySeries.push_back({area, bar->axis});
            made = area;
        } else if (const auto* pie = dynamic_cast<const PieSeries*>(s)) {
            auto* q = new QPieSeries;
            const double sum = SliceSum(*pie);
            // Marks stand outside on leader lines, each line long enough that
            // its mark sits on no other mark.
            std::vector<PieMark> marks;
            double start = pie->rotation;
            for (const PieSeries::Slice& slice : pie->slices()) {
                const double span = sum > 0 ? 360 * slice.value / sum : 0;
                // An empty slice has no place for a mark, nor a thin one for a compact mark.
                const bool readable = !pieGrid.compactMarks || (sum > 0 && slice.value / sum >= kCompactMarkShare);
                const bool shown = pie->marksVisible && pieGrid.marksShown && slice.value > 0 && readable;
                const QString text = pieGrid.compactMarks ? valueOf(*pie, slice, sum) : markOf(*pie, slice, sum);
                marks.push_back({start + span / 2,
                                 QSizeF(markMetrics.horizontalAdvance(text) + 4, markMetrics.height() + 2), shown});
                start += span;
            }
            const double radius = pieGrid.diameter / 2;
            const std::vector<double> arms = PieMarkArms(marks, radius);
            // The caption below the marks that hang under the pie, kept as a
            // share of the radius for the titles' painting.
            const double captionTop =
                PieCaptionClear(marks, arms, radius, markMetrics.horizontalAdvance(pie->title) + 4,
                                PieCaptionTop(pieGrid, radius));
            pieCaptionTops_.push_back(radius > 0 ? captionTop / radius : 0);
            for (std::size_t k = 0; k < pie->slices().size(); ++k) {
                const PieSeries::Slice& slice = pie->slices()[k];
                QPieSlice* qs = q->append(pieGrid.compactMarks ? valueOf(*pie, slice, sum) : markOf(*pie, slice, sum),
                                          slice.value);
                qs->setColor(WithTransparency(slice.colour, s->transparency));
                qs->setBorderColor(Qt::black);
                qs->setLabelVisible(marks[k].shown);
                qs->setLabelColor(pie->markArrowColour);
                qs->setLabelPosition(QPieSlice::LabelOutside);
                qs->setLabelArmLengthFactor(arms[k]);
            }
            // Several pies share the plot in a grid.
            const QRectF plot = cartesian_->plotArea();
            const PieGrid& grid = pieGrid;
            const QPointF centre = grid.centre(plot, pieIndex);
            q->setHorizontalPosition(plot.width() > 0 ? (centre.x() - plot.left()) / plot.width() : 0.5);
            q->setVerticalPosition(plot.height() > 0 ? (centre.y() - plot.top()) / plot.height() : 0.5);
            pieSize_ = std::min(plot.width(), plot.height()) > 0
                           ? grid.diameter / std::min(plot.width(), plot.height())
                           : 0.7;
            q->setPieSize(pieSize_);
            q->setPieStartAngle(pie->rotation);
            q->setPieEndAngle(pie->rotation + 360);
            ++pieIndex;
            cartesian_->addSeries(q);
            // The legend names the slices once: every pie colours them alike.
            const QList<QLegendMarker*> markers = cartesian_->legend()->markers(q);
            for (qsizetype m = 0; m < markers.size() && m < static_cast<qsizetype>(pie->slices().size()); ++m) {
                markers[m]->setLabel(pie->slices()[static_cast<std::size_t>(m)].label);
                markers[m]->setVisible(pieIndex == 1);
            }
            made = q;
        }
        if (made) {
            made->setName(s->title);
            if (!s->inLegend)
                for (QLegendMarker* m : cartesian_->legend()->markers(made))
                    m->setVisible(false);
        }
    }

    // Pies have no axes.
    if (pieCount > 0)
        return;

    if (dates) {
        auto* axis = new QDateTimeAxis;
        axis->setFormat(QStringLiteral("yyyy-MM-dd"));
        const auto [lo, hi] = xRange.shown();
        axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(toQtX(lo))), Qt::UTC),
                       QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(toQtX(hi))), Qt::UTC));
        connect(axis, &QDateTimeAxis::rangeChanged, this, [this] { underlay_->update(); });
        bottomAxis_ = axis;
    } else {
        auto* axis = new QValueAxis;
        const auto [lo, hi] = xRange.shown();
        axis->setRange(lo, hi);
        SetNiceTicks(axis);
        connect(axis, &QValueAxis::rangeChanged, this, [this] { underlay_->update(); });
        bottomAxis_ = axis;
    }
    const auto valueAxis = [this](const Range& range) {
        auto* axis = new QValueAxis;
        const auto [lo, hi] = range.shown();
        axis->setRange(lo, hi);
        SetNiceTicks(axis);
        connect(axis, &QValueAxis::rangeChanged, this, [this] { underlay_->update(); });
        return axis;
    };
    leftAxis_ = valueAxis(leftRange);
    const bool rightUsed = std::any_of(xySeries.begin(), xySeries.end(),
                                       [](const Pending& p) { return p.axis == Axis::Right; });
    if (rightUsed)
        rightAxis_ = valueAxis(rightRange);

    cartesian_->addAxis(bottomAxis_, Qt::AlignBottom);
    cartesian_->addAxis(leftAxis_, Qt::AlignLeft);
    if (rightAxis_)
        cartesian_->addAxis(rightAxis_, Qt::AlignRight);
    for (const Pending& p : xySeries) {
        p.series->attachAxis(bottomAxis_);
        p.series->attachAxis(verticalAxis(p.axis));
    }
    // The look last: a series' drawing follows its axis' direction only when
    // the axis announces the change after the series is attached, so an
    // inverted axis would otherwise be drawn upright on some rebuilds.
    ApplyAxisLook(bottomAxis_, look.bottom, look.axesVisible);
    ApplyAxisLook(leftAxis_, look.left, look.axesVisible);
    if (rightAxis_)
        ApplyAxisLook(rightAxis_, look.right, look.axesVisible);
}

void ChartView::buildPolar()
{
    std::size_t spokes = 0;
    double top = 0;
    for (const Series* s : series_)
        if (const auto* radar = dynamic_cast<const RadarSeries*>(s)) {
            spokes = std::max(spokes, radar->values().size());
            for (const RadarSeries::Point& p : radar->values())
                top = std::max(top, p.value);
        }

    auto* angular = new QCategoryAxis;
    angular->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    angular->setStartValue(-1);
    angular->setRange(0, static_cast<double>(std::max<std::size_t>(spokes, 1)));
    auto* radial = new QValueAxis;
    // The rings stand at round values: the polar chart spaces its rings by
    // count, so the top goes up to the next multiple of a round step.
    const double step = NiceStep(top > 0 ? top : 1);
    const double rim = step * std::ceil((top > 0 ? top : 1) / step);
    radial->setRange(0, rim);
    radial->setTickCount(static_cast<int>(std::lround(rim / step)) + 1);
    radial->setLabelFormat(PlainLabelFormat(step));
    polar_->addAxis(angular, QPolarChart::PolarOrientationAngular);
    polar_->addAxis(radial, QPolarChart::PolarOrientationRadial);

    bool labelsSet = false;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const auto* radar = dynamic_cast<const RadarSeries*>(series_[i]);
        if (!radar)
            continue;
        if (!labelsSet && radar->values().size() == spokes) {
            for (std::size_t k = 0; k < spokes; ++k)
                angular->append(radar->values()[k].label, static_cast<double>(k));
            angular->setLabelsVisible(radar->circleLabels);
            labelsSet = true;
        }
        const QColor colour = radar->colour.isValid() ? radar->colour : PaletteColour(static_cast<int>(i));
        auto* q = new QLineSeries;
        for (std::size_t k = 0; k < radar->values().size(); ++k)
            q->append(static_cast<double>(k), radar->values()[k].value);
        if (!radar->values().empty())  // back to the first spoke: a closed figure
            q->append(static_cast<double>(radar->values().size()), radar->values().front().value);
        polar_->addSeries(q);
        q->setName(radar->title);
        q->setPen(QPen(WithTransparency(colour, radar->transparency), radar->penWidth));
        q->attachAxis(angular);
        q->attachAxis(radial);
        if (!radar->inLegend)
            for (QLegendMarker* m : polar_->legend()->markers(q))
                m->setVisible(false);
    }
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QChartView::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

QPointF ChartView::mapToChart(QPointF value, Axis axis) const
{
    const QRectF plot = chart()->plotArea();
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
    bool xReverse = false, yReverse = false;
    if (const auto* d = qobject_cast<const QDateTimeAxis*>(bottomAxis_)) {
        xmin = d->min().toMSecsSinceEpoch() / kMsPerDay + kUnixEpochDay;
        xmax = d->max().toMSecsSinceEpoch() / kMsPerDay + kUnixEpochDay;
        xReverse = d->isReverse();
    } else if (const auto* v = qobject_cast<const QValueAxis*>(bottomAxis_)) {
        xmin = v->min();
        xmax = v->max();
        xReverse = v->isReverse();
    }
    if (const auto* v = qobject_cast<const QValueAxis*>(verticalAxis(axis))) {
        ymin = v->min();
        ymax = v->max();
        yReverse = v->isReverse();
    }
    double fx = (value.x() - xmin) / (xmax - xmin);
    double fy = (value.y() - ymin) / (ymax - ymin);
    if (xReverse)
        fx = 1 - fx;
    if (yReverse)
        fy = 1 - fy;
    return {plot.left() + fx * plot.width(), plot.bottom() - fy * plot.height()};
}

QPointF ChartView::mapToPixel(QPointF value, Axis axis) const
{
    return viewportTransform().map(chart()->mapToScene(mapToChart(value, axis)));
}

}  // namespace chart
