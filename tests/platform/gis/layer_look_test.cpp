// A layer's look as lines of text: what is written is read back, and lines a
// user or a later version wrote wrongly are passed over one by one.
#include "platform/gis/layer.h"
#include "platform/gis/layer_look.h"

#include <gtest/gtest.h>

namespace {

TEST(LayerLook, LinesReadBackAndBadValuesArePassedOver)
{
    gis::LayerLook look;
    look.active = false;
    look.transparency = 40;
    look.params.area.color = QColor(10, 200, 30);
    look.params.area.outlineWidth = -3;
    look.params.marker.style = gis::MarkerStyle::TriangleDown;
    look.params.labels.field = "Site Name";
    look.params.labels.fontSize = 12;
    look.params.labels.halo = QColor(255, 255, 255);
    EXPECT_EQ(gis::LayerLook::FromLines(look.toLines(), gis::LayerLook()), look);
    // A new layer's parameters are not written.
    EXPECT_EQ(gis::LayerLook().toLines(), (QStringList{QStringLiteral("Active=1"), QStringLiteral("Transparency=0")}));

    const gis::LayerLook read = gis::LayerLook::FromLines(
        {QStringLiteral("Transparency=250"), QStringLiteral("Area.Color=not a colour"),
         QStringLiteral("Marker.Style=9"), QStringLiteral("Marker.Size=-4"), QStringLiteral("Unknown.Key=1"),
         QStringLiteral("no equals sign"), QStringLiteral("Line.Width=6\r")},
        look);
    EXPECT_EQ(read.transparency, 100);
    EXPECT_EQ(read.params.area.color, look.params.area.color);
    EXPECT_EQ(read.params.marker.style, gis::MarkerStyle::TriangleDown);
    EXPECT_EQ(read.params.marker.size, look.params.marker.size);
    EXPECT_EQ(read.params.line.width, -6);
}

}  // namespace
