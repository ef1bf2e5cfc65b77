/*
 * Renders a widget into PNG, JPEG, BMP, SVG or PDF bytes in memory, choosing the format by the
 * path's lowercased suffix. It then hands the bytes to archive::WriteFileWhole, so the target is
 * replaced only once every byte is written. ExportChart wraps SaveChartPicture with the save-file
 * prompt and an error message.
 */
#include "platform/chart/chart_export.h"

#include "platform/archive/zip_archive.h"
#include "platform/dialogs/save_file_name.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QWidget>

namespace chart {

// A pattern listed here with no matching branch in ChartPictureBytes would produce empty bytes,
// and the save would fail.
QString ExportFilter()
{
    return QStringLiteral(
        "PNG image (*.png);;JPEG image (*.jpg *.jpeg);;Bitmap (*.bmp);;SVG drawing (*.svg);;PDF document (*.pdf)");
}

namespace {

// The picture in the format of the file name's extension; empty when the
// extension is none of the export's or the drawing fails.
QByteArray ChartPictureBytes(QWidget& chart, const QString& ext)
{
    const QSize size = chart.size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ||
        ext == QLatin1String("bmp")) {
        // RGB32 has no alpha channel, so the white fill becomes the background wherever the widget
        // paints nothing.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        chart.render(&painter);
        painter.end();
        // Qt's image writer is asked for "jpg" for both spellings of the suffix.
        const QByteArray format = ext == QLatin1String("jpeg") ? QByteArray("jpg") : ext.toLatin1();
        return image.save(&buffer, format.constData()) ? bytes : QByteArray();
    }
    if (ext == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        QPainter painter;
        if (!painter.begin(&svg))
            return {};
        chart.render(&painter);
        return painter.end() ? bytes : QByteArray();
    }
    if (ext == QLatin1String("pdf")) {
        QPdfWriter pdf(&buffer);
        // A page sized in points at 72 dpi with no margins maps one widget pixel to one point: a
        // 640×480 widget gives a 640×480 pt page.
        pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        pdf.setPageMargins(QMarginsF());
        pdf.setResolution(72);
        QPainter painter;
        if (!painter.begin(&pdf))
            return {};
        chart.render(&painter);
        return painter.end() ? bytes : QByteArray();
    }
    return {};
}

}  // namespace

bool SaveChartPicture(QWidget& chart, const QString& path, QString* reason)
{
    // Drawn in memory and written whole: the picture writers report no failed
    // write, so a full disk would leave a cut file behind, reported as saved.
    const QByteArray bytes = ChartPictureBytes(chart, QFileInfo(path).suffix().toLower());
    // An unknown suffix or a failed drawing returns false with reason left untouched, so
    // ExportChart shows its message without a system reason.
    if (bytes.isEmpty())
        return false;
    try {
        archive::WriteFileWhole(path, bytes);
    } catch (const archive::ArchiveError& e) {
        if (reason)
            *reason = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool ExportChart(QWidget& chart, platform::Dialogs& dialogs)
{
    const QString path = platform::AskSaveFileName(dialogs, QStringLiteral("Export Chart"), ExportFilter());
    // An empty path means the prompt was cancelled, and no message is shown.
    if (path.isEmpty())
        return false;
    QString reason;
    if (SaveChartPicture(chart, path, &reason))
        return true;
    QString message = QStringLiteral("Unable to save the chart to ") + path;
    // The reason goes on its own line, and only when the write reported one.
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    dialogs.showMessage(platform::MessageIcon::Error, message);
    return false;
}

}  // namespace chart
