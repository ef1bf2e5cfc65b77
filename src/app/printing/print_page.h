#pragma once
// Printed pages of the map: the standard page layout (title, subtitle and the
// map as the viewer shows it), the template print that fills a page template's
// slots, the page preview inside a window, the separate preview window that
// prints, and drawing a page onto a printer or into an image. Every page is
// drawn by one function into the printable area of a painter.

#include "app/printing/print_template.h"
#include "map/map_controls.h"
#include "platform/gis/types.h"
#include "platform/gis/viewer.h"

#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QPrintPreviewDialog;
class QPrinter;


// Draws one page into the printable area `area` of the painter, whose device
// has `dpi` dots per inch.
using PageDrawer = std::function<void(QPainter& painter, const QRectF& area, double dpi)>;

// Where the standard layout puts its parts; the title and subtitle boxes are
// empty when their text is.
struct StandardPageBoxes {
    QRectF title, subtitle, map;
};
StandardPageBoxes StandardPageLayout(const gis::Viewer& viewer, const QRectF& area, double dpi);
// The map extent the standard layout shows: the viewer's visible extent, or
// its full extent when the viewer has never been laid out.
gis::Extent StandardPageExtent(const gis::Viewer& viewer);
void DrawStandardPage(const gis::Viewer& viewer, QPainter& painter, const QRectF& area, double dpi);
// The same showing the extent given (for a page drawn away from the window's
// thread, which alone may ask the viewer for its view).
void DrawStandardPage(const gis::Viewer& viewer, QPainter& painter, const QRectF& area, double dpi,
                      const gis::Extent& extent);

// Draws the layers showing the extent whole and centred in the box, clipped to it.
void DrawMapInBox(const gis::Viewer& viewer, QPainter& painter, const gis::Extent& extent, const QRectF& box,
                  double dpi);

// A print through a page template: the template is read when it is made, and
// the slots are filled before a page is drawn. Slots no item shows are ignored;
// items whose slot is empty draw nothing.
class TemplatePrint {
public:
    // Throws PrintTemplateError when the template cannot be read.
    TemplatePrint(gis::Viewer* viewer, const QString& templatePath);

    const QString& TemplatePath() const { return path_; }
    std::map<int, QPointer<gismap::Legend>> GIS_Legend;
    std::map<int, QPointer<gismap::ScaleBar>> GIS_Scale;
    std::map<int, gis::Extent> GIS_ViewerExtent;
    std::map<int, QString> Text;

    void draw(QPainter& painter, const QRectF& area, double dpi) const;

private:
    QPointer<gis::Viewer> viewer_;
    QString path_;
    PrintTemplate template_;
};

// The page layout previews and prints use unless a printer says otherwise:
// A4 upright with 10 mm margins.
QPageLayout DefaultPageLayout();

// The whole sheet as an image at that resolution, the page drawn into its printable area.
QImage RenderPageImage(const PageDrawer& draw, const QPageLayout& layout, double dpi);
// Prints one page on the printer (a PDF file when it is set to one); the
// reason when the page could not be printed, else empty.
QString PrintPage(QPrinter& printer, const PageDrawer& draw);

// The same with the page drawn on a worker thread while the windows repaint,
// the user's input held, and a progress window over `over` when it takes
// long. Whatever the drawer reads must not change meanwhile.
QString PrintPageAwayFromTheWindow(QPrinter& printer, const PageDrawer& draw, QWidget* over);

// The page preview shown in a window's client area: the sheet on grey.
// Each call to preview draws the page once; the picture stays until the next.
class PagePreview : public QWidget {
    Q_OBJECT
public:
    explicit PagePreview(QWidget* parent = nullptr);

    void setViewer(gis::Viewer* viewer) { viewer_ = viewer; }
    gis::Viewer* viewer() const { return viewer_; }

    // Page 1 of the standard layout; nothing without a viewer.
    void preview();
    // Page 1 through the template print.
    void preview(const TemplatePrint& print);

    // The sheet as last drawn, and its printable area and resolution.
    const QImage& page() const { return page_; }
    QRectF pageArea() const;
    double pageDpi() const { return dpi_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw(const PageDrawer& drawer);

    QPointer<gis::Viewer> viewer_;
    QPageLayout layout_ = DefaultPageLayout();
    QImage page_;
    double dpi_ = 0;
    PageDrawer drawer_;  // the last page, drawn again when the size changes
};

// Readies the preview window: caption "Print Preview", nearly the whole of the
// screen's free area even where no window manager maximises it, the page
// fitted to the window, and its print dialog's buttons acting on the first
// click after typing.
void PreparePreviewWindow(QPrintPreviewDialog& window);

// The separate preview window (caption "Print Preview", maximised) from which
// the page is printed. `open` shows it; a test replaces it to catch the page.
class PrintPreviewSimple : public QObject {
    Q_OBJECT
public:
    explicit PrintPreviewSimple(QObject* parent = nullptr);

    void setViewer(gis::Viewer* viewer) { viewer_ = viewer; }
    gis::Viewer* viewer() const { return viewer_; }

    // The standard layout; nothing without a viewer.
    void preview();
    // Through the template print, which the window keeps while it is open.
    void preview(std::shared_ptr<const TemplatePrint> print);

    std::function<void(const PageDrawer&)> open;
    // Told why a page the window printed did not reach its file.
    std::function<void(const QString&)> failed;

private:
    QPointer<gis::Viewer> viewer_;
};
