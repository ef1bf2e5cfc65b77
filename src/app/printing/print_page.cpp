/*
 * Draws a map page in two ways, each as a PageDrawer that paints into an area at a resolution: the
 * standard layout, with centred title and subtitle over one framed map, and a template whose text,
 * map, legend, north arrow and scale items are filled from slot-numbered maps. A drawer goes to a
 * white QImage for the embedded PagePreview, redrawn at each resize, or to a printer or PDF file
 * on a worker thread while the window's thread runs a local event loop that holds user input.
 * PrintPreviewSimple joins these in a print preview window.
 */
#include "app/printing/print_page.h"

#include "map/map_controls.h"
#include "platform/gis/layer.h"
#include "platform/gis/markers.h"
#include "platform/gis/render.h"
#include "platform/gis/shape.h"
#include "platform/gis/view_transform.h"
#include "platform/gis/viewer.h"
#include "platform/archive/zip_archive.h"
#include "platform/widgets/completion_clicks.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

constexpr double kMmPerInch = 25.4;

double Mm(double mm, double dpi)
{
    // Millimetres to device pixels: 3 mm at 300 dpi is 3 * 300 / 25.4, about 35.4 pixels.
    return mm * dpi / kMmPerInch;
}

// A device of that resolution, so that fonts measure as they will draw.
double LineHeight(const QFont& font, double dpi)
{
    QImage probe(1, 1, QImage::Format_ARGB32);
    // 300 dpi is about 11811 dots per metre.
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    probe.setDotsPerMeterX(dotsPerMetre);
    probe.setDotsPerMeterY(dotsPerMetre);
    return QFontMetricsF(font, &probe).height();
}

QPen FramePen(double dpi)
{
    // One 96-dpi pixel scaled to the device: about 3.1 pixels at 300 dpi, at least 1.
    return QPen(Qt::black, std::max(1.0, dpi / 96));
}

QFont PointFont(double points)
{
    QFont font;
    font.setPointSizeF(points);
    return font;
}

// The colour as drawn with the layer's transparency over white paper.
QColor OverPaper(const QColor& colour, int transparency)
{
    // Transparency is a percentage clamped to 0 to 100: at 25, a red of 200 mixes to 200 * 0.75 +
    // 255 * 0.25, about 214.
    const double keep = 1 - std::clamp(transparency, 0, 100) / 100.0;
    const auto mix = [keep](int c) { return static_cast<int>(std::lround(c * keep + 255 * (1 - keep))); };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

// A legend swatch drawn as the map draws the layer: the drawing parameters of
// its first shape (its own, or the layer's) and its kind of shape.
void DrawLegendSwatch(QPainter& painter, const gis::Layer* layer, const QRectF& mark, double dpi)
{
    const gis::LayerVector* vector = layer ? layer->asVector() : nullptr;
    const int transparency = layer ? layer->transparency() : 0;
    // Layers without a vector form, or not found, show a grey box.
    if (!vector) {
        painter.fillRect(mark, OverPaper(Qt::gray, transparency));
        painter.drawRect(mark);
        return;
    }
    const gis::Shape* first = nullptr;
    // The first shape neither hidden nor set invisible gives the style; without one, the layer's
    // own parameters and a polygon box are used, or the layer's single supported shape type when
    // it has exactly one.
    for (int i = 0; i < vector->shapeCount() && !first; ++i)
        if (!vector->shapeAt(i).isHidden() && vector->shapeAt(i).params().visible)
            first = &vector->shapeAt(i);
    const gis::DrawParams& p = first ? first->params() : vector->params();
    gis::ShapeType type = first ? first->type() : gis::ShapeType::Polygon;
    if (!first && vector->supportedShapes().size() == 1)
        type = *vector->supportedShapes().begin();
    painter.save();
    const double pixel = std::max(1.0, dpi / 96);
    // Points show the marker at the swatch's width, arcs a horizontal line two pixels wide,
    // anything else a box filled unless its pattern is clear.
    switch (type) {
    case gis::ShapeType::Point:
    case gis::ShapeType::MultiPoint:
        gis::DrawMarker(painter, mark.center(), p.marker.style, mark.width(), OverPaper(p.marker.color, transparency),
                        OverPaper(p.marker.outlineColor, transparency), pixel);
        break;
    case gis::ShapeType::Arc:
        painter.setPen(QPen(OverPaper(p.line.color, transparency), 2 * pixel));
        painter.drawLine(QPointF(mark.left(), mark.center().y()), QPointF(mark.right(), mark.center().y()));
        break;
    default:
        if (p.area.pattern != gis::AreaPattern::Clear)
            painter.fillRect(mark, OverPaper(p.area.color, transparency));
        painter.setPen(QPen(OverPaper(p.area.outlineColor, transparency), pixel));
        painter.drawRect(mark);
        break;
    }
    painter.restore();
}

// A north arrow filling the box: a black and a white half-arrow under an "N".
void DrawNorthArrow(QPainter& painter, const QRectF& box, double dpi)
{
    // Example: a 100 x 200 box at 300 dpi gives size 100, the tip 120 above the bottom, halves 35
    // wide meeting 25 above the bottom, and a 7.2-point N in the strip above the tip.
    const double size = std::min(box.width(), box.height() * 0.75);
    const QPointF top(box.center().x(), box.bottom() - size * 1.2);
    const QPointF bottom(box.center().x(), box.bottom());
    const double half = size * 0.35;
    const QPointF notch(box.center().x(), box.bottom() - size * 0.25);
    painter.save();
    painter.setPen(QPen(Qt::black, std::max(1.0, dpi / 96)));
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({top, QPointF(top.x() - half, bottom.y()), notch}));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({top, QPointF(top.x() + half, bottom.y()), notch}));
    painter.setFont(PointFont(std::max(6.0, size * 0.3 * 72 / dpi)));
    painter.drawText(QRectF(box.left(), box.top(), box.width(), top.y() - box.top()), Qt::AlignCenter,
                     QStringLiteral("N"));
    painter.restore();
}

}  // namespace

// ---------------------------------------------------------------- standard layout

StandardPageBoxes StandardPageLayout(const gis::Viewer& viewer, const QRectF& area, double dpi)
{
    const gis::Viewer::PrintSettings& settings = viewer.printSettings();
    StandardPageBoxes boxes;
    double top = area.top();
    // An empty text takes no box and leaves the empty default QRectF, which DrawStandardPage
    // skips.
    if (!settings.title.isEmpty()) {
        boxes.title = QRectF(area.left(), top, area.width(), LineHeight(settings.titleFont, dpi));
        top = boxes.title.bottom();
    }
    if (!settings.subtitle.isEmpty()) {
        boxes.subtitle = QRectF(area.left(), top, area.width(), LineHeight(settings.subtitleFont, dpi));
        top = boxes.subtitle.bottom();
    }
    // The 3 mm gap under the texts is added only when one of them is shown.
    if (top > area.top())
        top += Mm(3, dpi);
    // The map takes the rest down to the area's bottom, with height 0 rather than negative when
    // the texts fill the area.
    boxes.map = QRectF(area.left(), top, area.width(), std::max(0.0, area.bottom() - top));
    return boxes;
}

gis::Extent StandardPageExtent(const gis::Viewer& viewer)
{
    const gis::Extent visible = viewer.visibleExtent();
    if (visible.isEmpty() || visible.width() <= 0 || visible.height() <= 0)
        return viewer.extent();
    return visible;
}

void DrawStandardPage(const gis::Viewer& viewer, QPainter& painter, const QRectF& area, double dpi)
{
    // Takes the extent from the viewer now; the other overload serves callers that took it earlier
    // on the window's thread.
    DrawStandardPage(viewer, painter, area, dpi, StandardPageExtent(viewer));
}

void DrawStandardPage(const gis::Viewer& viewer, QPainter& painter, const QRectF& area, double dpi,
                      const gis::Extent& extent)
{
    const gis::Viewer::PrintSettings& settings = viewer.printSettings();
    const StandardPageBoxes boxes = StandardPageLayout(viewer, area, dpi);
    painter.save();
    painter.setPen(Qt::black);
    if (!boxes.title.isEmpty()) {
        painter.setFont(settings.titleFont);
        painter.drawText(boxes.title, Qt::AlignCenter, settings.title);
    }
    if (!boxes.subtitle.isEmpty()) {
        painter.setFont(settings.subtitleFont);
        painter.drawText(boxes.subtitle, Qt::AlignCenter, settings.subtitle);
    }
    painter.restore();
    DrawMapInBox(viewer, painter, extent, boxes.map, dpi);
}

void DrawMapInBox(const gis::Viewer& viewer, QPainter& painter, const gis::Extent& extent, const QRectF& box,
                  double dpi)
{
    // An empty box draws nothing, not even its frame; an empty extent draws only the frame.
    if (box.isEmpty())
        return;
    if (!extent.isEmpty()) {
        painter.save();
        // Intersects a clip already set, so an outer clip still holds; with none it simply sets
        // the box.
        painter.setClipRect(box, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        // Layers then draw from the box's corner at the box's size in pixels.
        painter.translate(box.topLeft());
        // Without the viewer's kept coordinates and label pictures, which
        // belong to the window's thread: a page is drawn on a worker.
        const QPaintDevice* device = painter.device();
        // The painter's device resolution when there is a device, else the given dpi.
        gis::RenderOptions options = viewer.renderOptions(device ? device->logicalDpiX() : dpi);
        options.cache = nullptr;
        gis::RenderLayers(painter, viewer.layers(), extent, box.size().toSize(), options);
        painter.restore();
    }
    // Drawn after the clip is undone, so the frame's whole pen width shows.
    painter.save();
    painter.setPen(FramePen(dpi));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.restore();
}

// ---------------------------------------------------------------- template print

TemplatePrint::TemplatePrint(gis::Viewer* viewer, const QString& templatePath)
    : viewer_(viewer), path_(templatePath), template_(PrintTemplate::Load(templatePath))
{
}

void TemplatePrint::draw(QPainter& painter, const QRectF& area, double dpi) const
{
    // Without a viewer the page stays blank.
    if (!viewer_)
        return;
    // The scale bar tells the scale of the first map on the page.
    double metresPerPixel = 0;
    // The first map item with an extent for its slot and a non-empty box decides the scale; with
    // none, metresPerPixel stays 0.
    for (const PrintTemplateItem& item : template_.items) {
        if (item.kind != PrintTemplateItem::Kind::Map || !GIS_ViewerExtent.count(item.slot))
            continue;
        const gis::Extent& extent = GIS_ViewerExtent.at(item.slot);
        const QRectF box = PrintItemRect(item, area);
        if (extent.isEmpty() || box.isEmpty())
            continue;
        const double zoom = gis::ViewTransform::Fitted(extent, box.size().toSize()).zoom();
        // Metres per page pixel: the coordinate system's metres per unit over the zoom at which
        // the extent fits the box.
        metresPerPixel = gis::MetresPerUnit(viewer_->cs()) / zoom;
        break;
    }

    for (const PrintTemplateItem& item : template_.items) {
        // Each item draws clipped to its own box, with the painter's state restored after it.
        const QRectF box = PrintItemRect(item, area);
        painter.save();
        painter.setClipRect(box);
        painter.setPen(Qt::black);
        switch (item.kind) {
        case PrintTemplateItem::Kind::Text:
            // A slot with no text, map, legend or scale set leaves its item blank.
            if (Text.count(item.slot)) {
                painter.setFont(PointFont(item.points));
                painter.drawText(box, item.align | Qt::AlignVCenter, Text.at(item.slot));
            }
            break;
        case PrintTemplateItem::Kind::Map:
            if (GIS_ViewerExtent.count(item.slot)) {
                // Clipping off: DrawMapInBox clips to the box itself, and its frame then shows
                // whole.
                painter.setClipping(false);
                DrawMapInBox(*viewer_, painter, GIS_ViewerExtent.at(item.slot), box, dpi);
            }
            break;
        case PrintTemplateItem::Kind::Legend: {
            const auto found = GIS_Legend.find(item.slot);
            if (found == GIS_Legend.end() || !found->second)
                break;
            const gismap::Legend& legend = *found->second;
            const QFont font = PointFont(9);
            // Rows are 1.2 lines of a 9-point font and swatches 0.6 of a row; a row that would
            // cross the box's bottom ends the list.
            const double row = LineHeight(font, dpi) * 1.2;
            const double swatch = row * 0.6;
            painter.setFont(font);
            double y = box.top();
            for (const QString& name : legend.layerNames()) {
                if (y + row > box.bottom())
                    break;
                // Layers are found by name in the legend's own viewer; an unknown name gets the
                // grey swatch.
                const gis::Layer* layer = legend.viewer() ? legend.viewer()->layer(name.toStdString()) : nullptr;
                const QRectF mark(box.left(), y + (row - swatch) / 2, swatch, swatch);
                DrawLegendSwatch(painter, layer, mark, dpi);
                painter.drawText(QRectF(mark.right() + swatch / 2, y, box.width(), row),
                                 Qt::AlignLeft | Qt::AlignVCenter, name);
                y += row;
            }
            break;
        }
        case PrintTemplateItem::Kind::NorthArrow:
            DrawNorthArrow(painter, box, dpi);
            break;
        case PrintTemplateItem::Kind::Scale: {
            const auto found = GIS_Scale.find(item.slot);
            if (found == GIS_Scale.end() || !found->second)
                break;
            // The bar takes up to 90% of the box width at the first map's scale; with no length
            // nothing is drawn.
            const gismap::ScaleBarLength bar = gismap::ChooseScaleBar(metresPerPixel, box.width() * 0.9);
            if (bar.pixels <= 0)
                break;
            // Baseline at 80% of the height, end ticks 15% of it high, pen twice the frame's
            // width; the label sits centred over the bar.
            const double base = box.bottom() - box.height() * 0.2;
            const double tick = box.height() * 0.15;
            painter.setPen(QPen(Qt::black, std::max(1.0, dpi / 48)));
            painter.drawLine(QPointF(box.left(), base), QPointF(box.left() + bar.pixels, base));
            painter.drawLine(QPointF(box.left(), base - tick), QPointF(box.left(), base));
            painter.drawLine(QPointF(box.left() + bar.pixels, base - tick), QPointF(box.left() + bar.pixels, base));
            painter.setFont(PointFont(9));
            // Lengths of 1000 m and more are labelled in km.
            const QString text = bar.metres >= 1000 ? QStringLiteral("%1 km").arg(bar.metres / 1000)
                                                    : QStringLiteral("%1 m").arg(bar.metres);
            painter.drawText(QRectF(box.left(), box.top(), bar.pixels, base - tick - box.top()),
                             Qt::AlignHCenter | Qt::AlignBottom, text);
            break;
        }
        }
        painter.restore();
    }
}

// ---------------------------------------------------------------- pages

QPageLayout DefaultPageLayout()
{
    // A4 portrait with 10 mm margins on every side.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

QImage RenderPageImage(const PageDrawer& draw, const QPageLayout& layout, double dpi)
{
    // Rounded to whole dots, at least 1.
    const int resolution = std::max(1, static_cast<int>(std::lround(dpi)));
    QImage image(layout.fullRectPixels(resolution).size(), QImage::Format_ARGB32);
    const int dotsPerMetre = static_cast<int>(std::lround(resolution / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // The whole sheet is white; drawing goes into the paint rect inside the margins.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(layout.paintRectPixels(resolution)), resolution);
    painter.end();
    return image;
}

QString PrintPage(QPrinter& printer, const PageDrawer& draw)
{
    // A PDF file is drawn in memory and written whole: the printer's own PDF
    // writer does not report a write the disk refuses and leaves a cut file.
    // (A preview draws through its own engine and is left to it.)
    const bool toPdfFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() &&
                           printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Pdf;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    std::unique_ptr<QPdfWriter> pdf;
    QPagedPaintDevice* device = &printer;
    if (toPdfFile) {
        buffer.open(QIODevice::WriteOnly);
        pdf = std::make_unique<QPdfWriter>(&buffer);
        // The writer takes the printer's page, resolution, title and creator, so the file matches
        // what the printer would make.
        pdf->setPageLayout(printer.pageLayout());
        pdf->setResolution(printer.resolution());
        pdf->setTitle(printer.docName());
        pdf->setCreator(printer.creator());
        device = pdf.get();
    }
    QPainter painter;
    if (!painter.begin(device))
        return QStringLiteral("Cannot print to ") + (toPdfFile ? printer.outputFileName() : printer.printerName());
    painter.setRenderHint(QPainter::Antialiasing);
    // The printer's painter starts at the printable area's corner.
    const int resolution = toPdfFile ? pdf->resolution() : printer.resolution();
    const QRect area = device->pageLayout().paintRectPixels(resolution);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(area.size())), resolution);
    painter.end();
    if (!toPdfFile)
        return {};
    try {
        // Written only once the page is whole; a refused write comes back as the archive error's
        // message.
        archive::WriteFileWhole(printer.outputFileName(), bytes);
    } catch (const archive::ArchiveError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

namespace {

// Keeps the user's clicks and keys from every window while a page is drawn
// (a second print could start on the same printer); painting goes on.
class InputHold : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        // Close is held too, so no window closes while the page is drawn.
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

}  // namespace

QString PrintPageAwayFromTheWindow(QPrinter& printer, const PageDrawer& draw, QWidget* over)
{
    InputHold hold;
    // Installed on the application, so every window's input is held.
    QCoreApplication::instance()->installEventFilter(&hold);
    // A busy indicator (range 0 to 0) with no Cancel button; setValue(0) starts its timer for the
    // minimum duration.
    QProgressDialog progress(QStringLiteral("Drawing the page..."), QString(), 0, 0, over);
    progress.setWindowTitle(QStringLiteral("Print"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setCancelButton(nullptr);
    // Shown only when the page takes long.
    progress.setMinimumDuration(500);
    progress.setValue(0);
    QEventLoop loop;
    QString reason;
    // The drawer runs on this thread, so it must not use what belongs to the window's thread.
    std::thread worker([&] {
        // Escaping the worker it would end the program: it is this print's failure.
        try {
            reason = PrintPage(printer, draw);
        } catch (const std::exception& e) {
            reason = QStringLiteral("The page could not be drawn: %1").arg(QString::fromUtf8(e.what()));
        }
        // Queued to the loop's thread; a worker that finishes before exec starts still ends the
        // loop, as the call waits in the queue.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // Repaints and the progress dialog go on while the worker draws.
    loop.exec();
    worker.join();
    // Removed only after join, so input returns once the printer is free.
    QCoreApplication::instance()->removeEventFilter(&hold);
    return reason;
}

// ---------------------------------------------------------------- page preview

PagePreview::PagePreview(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    // Grey around the sheet.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, Qt::gray);
    setPalette(grey);
}

void PagePreview::preview()
{
    if (!viewer_)
        return;
    // A viewer deleted later leaves a blank sheet instead of a dangling reference.
    const QPointer<gis::Viewer> viewer = viewer_;
    draw([viewer](QPainter& painter, const QRectF& area, double dpi) {
        if (viewer)
            DrawStandardPage(*viewer, painter, area, dpi);
    });
}

void PagePreview::preview(const TemplatePrint& print)
{
    // A copy: the page is drawn again at every new size, after the caller's print is gone.
    auto copy = std::make_shared<TemplatePrint>(print);
    draw([copy](QPainter& painter, const QRectF& area, double dpi) { copy->draw(painter, area, dpi); });
}

void PagePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The sheet follows the window: the first layout of a dialog shown after
    // its preview was made gives it its real size.
    if (drawer_)
        draw(drawer_);
}

void PagePreview::draw(const PageDrawer& drawer)
{
    drawer_ = drawer;
    // The sheet as large as fits the window with a small border.
    const QRectF sheet = layout_.fullRect(QPageLayout::Inch);
    const double room = 0.92;
    // Example: a 540 x 600 widget and an A4 sheet of 8.27 x 11.69 inches give min(60.1, 47.2) =
    // 47.2 dpi; never below 24.
    dpi_ = std::max(24.0, std::min(width() * room / sheet.width(), height() * room / sheet.height()));
    page_ = RenderPageImage(drawer, layout_, dpi_);
    update();
}

QRectF PagePreview::pageArea() const
{
    // Rounded as RenderPageImage rounds its resolution, so it matches the drawn image.
    return QRectF(layout_.paintRectPixels(static_cast<int>(std::lround(dpi_))));
}

void PagePreview::paintEvent(QPaintEvent*)
{
    if (page_.isNull())
        return;
    QPainter painter(this);
    // Centred, with a dark grey shadow 4 pixels down and right.
    const QPointF corner((width() - page_.width()) / 2.0, (height() - page_.height()) / 2.0);
    painter.fillRect(QRectF(corner + QPointF(4, 4), QSizeF(page_.size())), Qt::darkGray);
    painter.drawImage(corner, page_);
}

// ---------------------------------------------------------------- preview window

void PreparePreviewWindow(QPrintPreviewDialog& window)
{
    window.setWindowTitle(QStringLiteral("Print Preview"));
    // Opened over the screen's free area with the page fitted to it, also
    // where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size() * 0.9);
    window.setWindowState(Qt::WindowMaximized);
    if (auto* pages = window.findChild<QPrintPreviewWidget*>())
        pages->setZoomMode(QPrintPreviewWidget::FitInView);
    // Its print dialog's "Print" acts on the first click after a file name
    // was typed, also while the name's suggestions are open.
    platform::PassClicksPastCompletionsOfDialogs(window);
}

PrintPreviewSimple::PrintPreviewSimple(QObject* parent) : QObject(parent)
{
    open = [this](const PageDrawer& drawer) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(DefaultPageLayout());
        QPrintPreviewDialog window(&printer);
        PreparePreviewWindow(window);
        // drawer and window are captured by reference; both live until exec below returns.
        QObject::connect(&window, &QPrintPreviewDialog::paintRequested, [this, &drawer, &window](QPrinter* target) {
            // Meanwhile the map shows its last picture, and the preview, whose
            // earlier pages the printer drops as it starts anew, is not painted.
            const QPointer<gis::Viewer> map = viewer_;
            // Locked for the whole drawing and unlocked after it, whether or not the page
            // succeeded.
            if (map)
                map->lock();
            window.setUpdatesEnabled(false);
            const QString reason = PrintPageAwayFromTheWindow(*target, drawer, &window);
            window.setUpdatesEnabled(true);
            if (map)
                map->unlock();
            if (!reason.isEmpty() && failed)
                failed(reason);
        });
        // Blocks until the preview window closes.
        window.exec();
    };
}

void PrintPreviewSimple::preview()
{
    // With no viewer or no open function nothing happens.
    if (!viewer_ || !open)
        return;
    const QPointer<gis::Viewer> viewer = viewer_;
    // Taken here: the page is drawn on a worker, and the viewer's view is
    // brought to its size by the window's thread as it paints.
    const gis::Extent extent = StandardPageExtent(*viewer_);
    open([viewer, extent](QPainter& painter, const QRectF& area, double dpi) {
        if (viewer)
            DrawStandardPage(*viewer, painter, area, dpi, extent);
    });
}

void PrintPreviewSimple::preview(std::shared_ptr<const TemplatePrint> print)
{
    if (!print || !open)
        return;
    // The lambda shares ownership of the print, so it lasts through every repaint of the window.
    open([print](QPainter& painter, const QRectF& area, double dpi) { print->draw(painter, area, dpi); });
}
