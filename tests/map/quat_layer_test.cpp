// The bundled catchment layer opened in the map component and drawn, with the
// legend beside the map. The picture is kept as quat_map.png for a look.
#include "map_fixture.h"

#include "platform/gis/shape.h"
#include "platform/gis/view_transform.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <ogr_api.h>
#include <ogr_geometry.h>

#include <cstdlib>
#include <memory>

namespace {

TEST_F(MapFixture, BundledCatchmentLayerOpensAndDraws)
{
    const char* bin = std::getenv("KARVELIN_BIN_DIR");
    const QString path = QString::fromLocal8Bit(bin ? bin : "") + QStringLiteral("/Database/[QUAT].shp");
    if (!bin || !QFileInfo::exists(path))
        GTEST_SKIP() << "no catchment layer in the program folder";

    gis.LayerOpen(path, false, true);
    ASSERT_EQ(map->layerCount(), 1);
    EXPECT_EQ(gis.LayerGetName(0), QStringLiteral("[QUAT]"));
    EXPECT_EQ(gis.LayerGetCurrent(), 0);
    gis.ControlRefresh();
    EXPECT_EQ(legend->layerNames(), QStringList{QStringLiteral("[QUAT]")});
    const auto& quat = *map->layerAt(0)->asVector();
    ASSERT_GT(quat.shapeCount(), 0);

    const QSize size(400, 300);
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    const gis::Extent shown = map->visibleExtent();
    {
        QPainter painter(&picture);
        map->render(painter, shown, size);
    }
    // Inside every catchment the map shows the layer's area colour.
    const auto transform = gis::ViewTransform::Fitted(shown, size);
    const QColor fill = quat.params().area.color;
    int checked = 0;
    for (int i = 0; i < quat.shapeCount(); ++i) {
        const gis::Shape& catchment = quat.shapeAt(i);
        if (catchment.type() != gis::ShapeType::Polygon)
            continue;
        auto* geometry = const_cast<OGRGeometry*>(&catchment.geometry());
        std::unique_ptr<OGRGeometry> surface(
            OGRGeometry::FromHandle(OGR_G_PointOnSurface(OGRGeometry::ToHandle(geometry))));
        const auto* inside = surface ? dynamic_cast<const OGRPoint*>(surface.get()) : nullptr;
        if (!inside)
            continue;
        const gis::Point p{inside->getX(), inside->getY()};
        const QPointF at = transform.mapToScreen(p);
        // A point within a few pixels of a boundary line gives no clean sample.
        const std::unique_ptr<OGRGeometry> boundary(geometry->Boundary());
        if (!boundary || boundary->Distance(surface.get()) * transform.zoom() < 3)
            continue;
        EXPECT_EQ(picture.pixelColor(at.toPoint()).rgb(), fill.rgb()) << "catchment " << i;
        ++checked;
    }
    EXPECT_GT(checked, 0);

    // The map with the legend listing the layer, side by side.
    legend->resize(160, size.height());
    QImage sheet(size.width() + legend->width(), size.height(), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.drawImage(0, 0, picture);
        legend->render(&painter, QPoint(size.width(), 0));
    }
    EXPECT_TRUE(sheet.save(QStringLiteral("quat_map.png")));
}

}  // namespace
