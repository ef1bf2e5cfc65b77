// The 3D view's picture for cameras turned and tilted every way: areas,
// lines, markers, labels, the selection and rasters show at the places the
// camera's perspective gives, and nothing behind the camera shows at all.
#include "platform/gdal_init.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"

#include <gtest/gtest.h>

#include <gdal_priv.h>

#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace {

using namespace gis;

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 160, 0);
const QColor kFuchsia(255, 0, 255);

bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}
#define EXPECT_COLOR(actual, expected) EXPECT_PRED2(Near, actual, expected) << (actual).name().toStdString()

struct Turned {
    double heading;
    double tilt;
};

// A 400 x 300 viewer in 3D over a blue ground far wider than any view, with
// a green plot, a selected square, a wide red line running north-south
// through everything and a labelled red marker.
class Render3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer.resize(400, 300);
        LayerVector& ground = addVector("ground");
        addSquare(ground, -3000, -3000, 3000, 3000, kBlue);
        plot = &addSquare(ground, 55, 30, 65, 40, kGreen);
        addSquare(ground, 70, 60, 80, 70, kGreen).setSelected(true);
        LayerVector& river = addVector("river");
        Shape& line = river.createShape(ShapeType::Arc);
        for (Point p : {Point{50, -5000}, Point{50, 5000}})
            line.addPoint(p);
        line.editParams().line.color = kRed;
        line.editParams().line.width = -4;
        LayerVector& sites = addVector("sites");
        Shape& site = sites.createShape(ShapeType::Point);
        site.addPoint({30, 65});
        site.editParams().marker.color = kRed;
        site.editParams().marker.size = -10;
        site.editParams().labels.value = "BH12 WWW";
        site.editParams().labels.color = QColor(0, 0, 0);
        viewer.setView3D(true);
    }

    LayerVector& addVector(const std::string& name)
    {
        return *viewer.addLayer(std::make_unique<LayerVector>(name)).asVector();
    }

    static Shape& addSquare(LayerVector& layer, double x0, double y0, double x1, double y1, QColor fill)
    {
        Shape& s = layer.createShape(ShapeType::Polygon);
        for (Point p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}})
            s.addPoint(p);
        s.editParams().area.color = fill;
        s.editParams().area.outlineWidth = 0;
        return s;
    }

    // Looks at (50, 50) from 150 units away.
    void look(const Turned& t) { viewer.setCamera(Camera::Looking({50, 50}, 150, t.heading, t.tilt)); }

    // The picture's colour where the map point shows; invalid when it does not.
    QColor at(const QImage& image, Point map) const
    {
        const std::optional<QPointF> s = viewer.project3D(map);
        if (!s || !image.rect().contains(s->toPoint()))
            return {};
        return image.pixelColor(static_cast<int>(std::floor(s->x())), static_cast<int>(std::floor(s->y())));
    }

    Viewer viewer;
    Shape* plot = nullptr;
};

const Turned kCameras[] = {{0, 0}, {0, 45}, {90, 30}, {135, 60}, {200, 10}, {200, 45}, {270, 70}, {315, 80}};

TEST_F(Render3D, EveryLayerMarkerLabelAndTheSelectionShowWhereTheCameraSeesThem)
{
    for (const Turned& t : kCameras) {
        SCOPED_TRACE(testing::Message() << "heading " << t.heading << ", tilt " << t.tilt);
        look(t);
        const QImage image = viewer.picture();
        ASSERT_EQ(image.size(), QSize(400, 300));
        EXPECT_COLOR(at(image, {50, 50}), kRed);
        EXPECT_COLOR(at(image, {60, 35}), kGreen);
        EXPECT_COLOR(at(image, {75, 65}), kFuchsia);
        EXPECT_COLOR(at(image, {30, 65}), kRed);
        EXPECT_COLOR(at(image, {40, 50}), kBlue);
        // The label stands upright beside its marker.
        const QPoint marker = viewer.project3D({30, 65})->toPoint();
        int black = 0;
        for (int x = marker.x() - 70; x <= marker.x() + 70; ++x)
            for (int y = marker.y() - 20; y <= marker.y() + 20; ++y)
                if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 60)
                    ++black;
        EXPECT_GT(black, 15);
    }
}

TEST_F(Render3D, AFlashedShapeShowsWhereTheCameraSeesIt)
{
    look({135, 60});
    viewer.flash(plot->id(), kFuchsia);
    const QImage flashing = viewer.grab().toImage();
    EXPECT_COLOR(at(flashing, {60, 35}), kFuchsia);
    EXPECT_COLOR(at(flashing, {40, 50}), kBlue);
    viewer.stopFlash();
    EXPECT_COLOR(at(viewer.grab().toImage(), {60, 35}), kGreen);
}

TEST_F(Render3D, ARasterLiesOnTheGroundWhereItsCellsAre)
{
    // Four cells of 10 units: red and green along the top, then blue and grey.
    platform::EnsureGdalRegistered();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("cells.tif")).toStdString();
    GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), 2, 2, 3, GDT_Byte, nullptr);
    double gt[6] = {0, 10, 0, 75, 0, -10};
    ds->SetGeoTransform(gt);
    const double bands[3][4] = {{255, 0, 0, 10}, {0, 160, 0, 20}, {0, 0, 255, 30}};
    for (int b = 0; b < 3; ++b) {
        double cells[4];
        std::copy(bands[b], bands[b] + 4, cells);
        ASSERT_EQ(ds->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, 0, 2, 2, cells, 2, 2, GDT_Float64, 0, 0), CE_None);
    }
    GDALClose(ds);
    viewer.addLayer(LayerPixel::Open(path));
    for (const Turned t : {Turned{0, 45}, Turned{200, 45}, Turned{90, 30}, Turned{315, 70}}) {
        SCOPED_TRACE(testing::Message() << "heading " << t.heading << ", tilt " << t.tilt);
        look(t);
        const QImage image = viewer.picture();
        EXPECT_COLOR(at(image, {5, 70}), kRed);
        EXPECT_COLOR(at(image, {15, 70}), kGreen);
        EXPECT_COLOR(at(image, {5, 60}), kBlue);
        EXPECT_COLOR(at(image, {15, 60}), QColor(10, 20, 30));
        EXPECT_COLOR(at(image, {25, 60}), kBlue);
    }
}

TEST_F(Render3D, NothingBehindTheCameraShowsAboveTheHorizon)
{
    // More of the line, a marker and an area behind the camera too.
    LayerVector& behind = addVector("behind");
    Shape& marker = behind.createShape(ShapeType::Point);
    marker.editParams().marker.color = kRed;
    marker.editParams().marker.size = -20;
    Shape& area = addSquare(behind, 0, 0, 1, 1, kRed);
    for (const Turned t : {Turned{0, 80}, Turned{120, 85}, Turned{250, 75}}) {
        SCOPED_TRACE(testing::Message() << "heading " << t.heading << ", tilt " << t.tilt);
        look(t);
        // Beside the camera and behind it, where a plain projection mirrors
        // them into the sky.
        const Camera& c = viewer.camera();
        const double back = t.heading * M_PI / 180;
        const Point behindCamera{c.x - 40 * std::sin(back), c.y - 40 * std::cos(back)};
        marker.reset();
        marker.addPoint(behindCamera);
        area.reset();
        for (Point p : {Point{c.x - 30, c.y - 30}, Point{c.x + 30, c.y - 30}, Point{c.x + 30, c.y + 30},
                        Point{c.x - 30, c.y + 30}})
            area.addPoint(p);
        const QImage image = viewer.picture();
        // The horizon's row, less a few pixels for the ground's far edge.
        const double sky = 150 - 400 / 2 / std::tan(M_PI / 6) / std::tan(t.tilt * M_PI / 180) - 4;
        ASSERT_GT(sky, 20);
        int drawn = 0;
        for (int y = 0; y < static_cast<int>(sky); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += QColor(image.pixel(x, y)) != kWhite;
        EXPECT_EQ(drawn, 0) << "pixels drawn in the sky";
        EXPECT_FALSE(viewer.project3D(behindCamera));
    }
}

}  // namespace
