#include "platform/chart/chart_export.h"

#include "platform/dialogs/save_file_name.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QWidget>

namespace chart {

QString ExportFilter()
{
    return QStringLiteral(
        "PNG image (*.png);;JPEG image (*.jpg *.jpeg);;Bitmap (*.bmp);;SVG drawing (*.svg);;PDF document (*.pdf)");
}

bool SaveChartPicture(QWidget& chart, const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    const QSize size = chart.size();
    if (ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ||
        ext == QLatin1String("bmp")) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        chart.render(&painter);
        painter.end();
        return image.save(path);
    }
    if (ext == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        chart.render(&painter);
        return painter.end();
    }
    if (ext == QLatin1String("pdf")) {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        pdf.setPageMargins(QMarginsF());
        pdf.setResolution(72);
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        chart.render(&painter);
        return painter.end();
    }
    return false;
}

bool ExportChart(QWidget& chart, platform::Dialogs& dialogs)
{
    const QString path = platform::AskSaveFileName(dialogs, QStringLiteral("Export Chart"), ExportFilter());
    if (path.isEmpty())
        return false;
    if (SaveChartPicture(chart, path))
        return true;
    dialogs.showMessage(platform::MessageIcon::Error, QStringLiteral("Unable to save the chart to ") + path);
    return false;
}

}  // namespace chart
