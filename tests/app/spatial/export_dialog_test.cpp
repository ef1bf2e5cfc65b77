// The export-layer dialog: its choices and their defaults, the layer list from
// the map, and the target coordinate system.
#include "app/spatial/cs_picker.h"
#include "app/spatial/frm_export.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each case pairs a system with the text the chooser shows for it: an authority code when the
// system has one, otherwise the system's WKT, and an empty string for a default-constructed
// system.
TEST(CoordinateSystemChooser, OpensOnTheSystemsCodeOfAnyAuthorityElseItsText)
{
    // A WKT with no authority code attached, so its expected text falls back to WKT rather than to
    // a code.
    const std::string custom = "GEOGCS[\"Mine\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],"
                               "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
    // The expected text comes from the parsed system's own wkt(), not from the literal above, so
    // the test does not depend on how the library rewrites the WKT.
    const gis::CoordinateSystem mine = gis::CoordinateSystem::FromWkt(custom);
    // Two of the cases build their systems from authority strings passed through FromWkt, so both
    // a code number and an "AUTHORITY:code" string must come back as that code.
    const struct {
        gis::CoordinateSystem cs;
        QString text;
    } cases[] = {
        {gis::CoordinateSystem::FromEpsg(4326), QStringLiteral("EPSG:4326")},
        {gis::CoordinateSystem::FromWkt("EPSG:32735"), QStringLiteral("EPSG:32735")},
        {gis::CoordinateSystem::FromWkt("ESRI:102022"), QStringLiteral("ESRI:102022")},
        {mine, QString::fromStdString(mine.wkt())},
        {gis::CoordinateSystem(), QString()},
    };
    // Every case is checked even after one fails, because EXPECT_EQ does not stop the loop.
    for (const auto& c : cases)
        EXPECT_EQ(CoordinateSystemText(c.cs), c.text);
}

// Members are built in declaration order: map, then dialogs, then form. The form is given both, so
// they must be declared before it.
class ExportDialogTest : public ::testing::Test {
protected:
    // The scripted dialogs report problems through this callback, and every message it receives
    // becomes a non-fatal test failure.
    ExportDialogTest() : dialogs([](const std::string& m) { ADD_FAILURE() << m; }), form(&map, dialogs) {}

    // Each call adds a vector layer and gives it the system with that EPSG code; the dialog lists
    // the layer added last first, as the layer-list test expects.
    void AddVector(const std::string& name, int epsg)
    {
        gis::Layer& layer = map.addLayer(std::make_unique<gis::LayerVector>(name));
        layer.setCs(gis::CoordinateSystem::FromEpsg(epsg));
    }

    // Reads the entries in index order, so whole lists can be compared in one expectation.
    QStringList Items(const QComboBox* box) const
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    // The dialog shown as its caller shows it (it fills itself when it shows).
    void Show()
    {
        // show() on a widget that is already visible does nothing, so the form is hidden first to
        // make every call a real showing that refills the dialog.
        form.hide();
        form.show();
        // A failed ASSERT returns only from this helper, and the test goes on from the caller.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // A list entry chosen with the arrow keys, as a user does with the list focused.
    static void Choose(QComboBox& box, int index)
    {
        // Moves one entry per key press toward the index; for example, going from 0 to 3 takes
        // three Down presses. If a key press does not move the selection, the assert ends the loop
        // instead of letting it spin forever.
        while (box.currentIndex() != index) {
            const int before = box.currentIndex();
            QTest::keyClick(&box, before < index ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(box.currentIndex(), before);
        }
    }
    // Clicks the button the way a user would, so the button's own click handling and its group's
    // handling both run.
    static void Click(QAbstractButton& button)
    {
        // Radio buttons take the click on their mark.
        const QPoint at = button.inherits("QRadioButton") ? QPoint(6, button.height() / 2) : button.rect().center();
        // No keyboard modifiers are held during the click.
        QTest::mouseClick(&button, Qt::LeftButton, {}, at);
    }

    gis::Viewer map;
    platform::ScriptedDialogs dialogs;
    // The dialog under test, which reads its layers from map and asks its questions through
    // dialogs.
    TfrmExport form;
};

// Texts and list entries are checked before the first showing, because they come from building the
// form and not from filling it.
TEST_F(ExportDialogTest, OffersTheChoicesOfTheExport)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Export Layer"));
    EXPECT_EQ(form.rgpExtent->title(), QStringLiteral("Select extent"));
    QStringList extents;
    // Extent buttons 0 to 3 by their id in the group; ExtentIndex() later reports the checked one
    // in the same numbering.
    for (int i = 0; i < 4; ++i)
        extents << form.rgpExtentItems->button(i)->text();
    EXPECT_EQ(extents, QStringList({"&Whole extent", "&Touched by visible extent", "Clippe&d by visible extent",
                                    "Layer extent"}));
    EXPECT_EQ(Items(form.cmbShapeType),
              QStringList({"Any supported shape", "Only Arcs (lines)", "Only Polygons (areas)",
                           "Only Points (markers)", "Only Multipoints"}));
    EXPECT_EQ(form.btnCS->text(), QStringLiteral("..."));

    // "Export" answers OK (1), "Close" answers 11.
    Show();
    Click(*form.btnExport);
    EXPECT_EQ(form.result(), 1);
    // Accepting through Export also closes the dialog.
    EXPECT_FALSE(form.isVisible());
    // The dialog is shown again so that Close acts on a visible dialog.
    Show();
    Click(*form.btnClose);
    EXPECT_EQ(form.result(), 11);
}

// The map gets two layers with different systems, so the test can see which layer the target
// system was taken from.
TEST_F(ExportDialogTest, ShowingListsVectorLayersTopmostFirstAndResetsAllButTheQuery)
{
    AddVector("bottom", 4326);
    AddVector("top", 32734);
    Show();
    // "top" was added after "bottom" and is listed first.
    EXPECT_EQ(Items(form.cmbLayersList), QStringList({"top", "bottom"}));
    EXPECT_EQ(form.cmbLayersList->currentText(), QStringLiteral("top"));
    EXPECT_EQ(form.cmbShapeType->currentIndex(), 0);
    EXPECT_EQ(form.ExtentIndex(), 0);
    // The target system starts as the current layer's system, here 32734, the system of "top".
    EXPECT_EQ(form.FCS.epsg(), 32734);
    EXPECT_EQ(form.edtCS->text(), QString::fromStdString(form.FCS.name()));

    // The user's choices for one export; showing again resets them, except the query.
    Choose(*form.cmbLayersList, 1);
    Choose(*form.cmbShapeType, 3);
    Click(*form.rgpExtentItems->button(2));
    // The click gives the query box focus, so the typed keys reach it.
    QTest::mouseClick(form.edtQuery, Qt::LeftButton);
    QTest::keyClicks(form.edtQuery, QStringLiteral("\"Depth\" > 10"));
    EXPECT_EQ(form.FCS.epsg(), 4326);
    EXPECT_EQ(form.ExtentIndex(), 2);
    Click(*form.btnExport);

    // Showing the dialog again puts the layer choice, shape type, extent and system back to their
    // defaults, but keeps the query.
    Show();
    EXPECT_EQ(form.cmbLayersList->currentText(), QStringLiteral("top"));
    EXPECT_EQ(form.cmbShapeType->currentIndex(), 0);
    EXPECT_EQ(form.ExtentIndex(), 0);
    EXPECT_EQ(form.edtQuery->text(), QStringLiteral("\"Depth\" > 10"));
    // The system follows the top layer again, not the 4326 chosen for the earlier export.
    EXPECT_EQ(form.FCS.epsg(), 32734);
}

TEST_F(ExportDialogTest, PickedSystemHoldsUntilAnotherLayerIsChosen)
{
    AddVector("bottom", 4326);
    AddVector("top", 32734);
    Show();
    const QString chooser = QStringLiteral("Coordinate System");

    // Cancelled, or text that is no system (reported with the reason): nothing changes.
    QString reason;
    // The error text expected in the message box is whatever the library reports for this same
    // input, so the test does not fix its wording.
    try {
        gis::CoordinateSystem::FromWkt("no such system");
    } catch (const gis::GisError& error) {
        reason = QString::fromStdString(error.what());
    }
    ASSERT_FALSE(reason.isEmpty());
    // The answers are used in order: the first click finds the chooser cancelled, and the second
    // gets text that is not a system, followed by the error box that gives the reason.
    dialogs.expectCoordinateSystem(chooser, std::nullopt)
        .expectCoordinateSystem(chooser, QStringLiteral("no such system"))
        .expectMessage(platform::MessageIcon::Error, QStringLiteral("Unknown coordinate system: ") + reason);
    Click(*form.btnCS);
    Click(*form.btnCS);
    // Neither a cancel nor a failed parse changes the system taken from the top layer.
    EXPECT_EQ(form.FCS.epsg(), 32734);

    // A bare number is accepted as the system's code.
    dialogs.expectCoordinateSystem(chooser, QStringLiteral("3857"));
    Click(*form.btnCS);
    EXPECT_EQ(form.FCS.epsg(), 3857);
    EXPECT_EQ(form.edtCS->text(), QString::fromStdString(form.FCS.name()));

    // Choosing a layer throws away the picked system and takes that layer's system instead.
    Choose(*form.cmbLayersList, 1);
    EXPECT_EQ(form.FCS.epsg(), 4326);
    // "WGS_84" is the name the library gives system 4326.
    EXPECT_EQ(form.edtCS->text(), QStringLiteral("WGS_84"));
    // Every scripted answer was used, so no expected dialog was skipped.
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(ExportDialogTest, MapWithoutVectorLayersLeavesTheSystemAsItWas)
{
    // A system picked and a query typed at an earlier showing.
    Show();
    // The system is picked while the map has no vector layers.
    dialogs.expectCoordinateSystem(QStringLiteral("Coordinate System"), QStringLiteral("4326"));
    Click(*form.btnCS);
    QTest::mouseClick(form.edtQuery, Qt::LeftButton);
    QTest::keyClicks(form.edtQuery, QStringLiteral("kept"));
    // Close ends this showing without an export.
    Click(*form.btnClose);

    Show();
    // The map has no vector layers, so the list stays empty and there is no layer whose system
    // could replace the one picked earlier.
    EXPECT_EQ(form.cmbLayersList->count(), 0);
    EXPECT_EQ(form.cmbLayersList->currentText(), QString());
    EXPECT_EQ(form.FCS.epsg(), 4326);
    EXPECT_EQ(form.edtCS->text(), QStringLiteral("WGS_84"));
    EXPECT_EQ(form.edtQuery->text(), QStringLiteral("kept"));
    EXPECT_TRUE(dialogs.allAnswered());
}

}  // namespace
