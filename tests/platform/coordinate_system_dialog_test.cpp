/*
 * Exercises CoordinateSystemDialog through its own widgets: the search line edit, the table of
 * listed systems and the definition text edit. Each test builds the dialog from a title, a
 * starting definition and a catalog. It then drives the dialog by setting text or the current
 * index and reads back definition() and the listed codes. Together the tests fix how searching
 * narrows the list, when a single or exact match replaces the choice, and that a definition
 * outside the catalog is kept with no row selected.
 */
#include "platform/dialogs/coordinate_system_dialog.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using platform::CoordinateSystemDialog;

// Catalog entries in display order; the third field is the entry's projected flag.
const std::vector<gis::CatalogSystem> kSystems = {
    {"EPSG:4326", "WGS 84", false},
    {"EPSG:32735", "WGS 84 / UTM zone 35S", true},
    {"EPSG:2048", "Hartebeesthoek94 / Lo19", true},
};

// Collects the codes of the rows currently listed, in display order, so a filter result can be
// compared as one list.
QStringList Listed(const CoordinateSystemDialog& dialog)
{
    QStringList codes;
    for (int row = 0; row < dialog.listedCount(); ++row)
        codes << dialog.listedCode(row);
    return codes;
}

TEST(CoordinateSystemDialog, OpensOnTheCurrentSystemSearchesAndHandsOnTheChoice)
{
    CoordinateSystemDialog dialog(QStringLiteral("Coordinate System"), QStringLiteral("EPSG:32735"), kSystems);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Coordinate System"));
    EXPECT_EQ(Listed(dialog), QStringList({"EPSG:4326", "EPSG:32735", "EPSG:2048"}));
    // The starting definition equals the second entry's code, so that row is selected on open.
    ASSERT_TRUE(dialog.list()->selectionModel()->isRowSelected(1, {}));
    EXPECT_EQ(dialog.definition(), QStringLiteral("EPSG:32735"));

    // The search narrows the list; choosing a row makes its code the definition.
    dialog.search()->setText(QStringLiteral("lo19"));
    EXPECT_EQ(Listed(dialog), QStringList({"EPSG:2048"}));
    // Choosing a cell in column 1 rather than column 0 still hands on the row's code.
    dialog.list()->setCurrentIndex(dialog.list()->model()->index(0, 1));
    EXPECT_EQ(dialog.definition(), QStringLiteral("EPSG:2048"));
    // A search that leaves one system chooses it; one that leaves none or
    // several keeps the choice made before.
    dialog.search()->setText(QStringLiteral("4326"));
    EXPECT_EQ(Listed(dialog), QStringList({"EPSG:4326"}));
    EXPECT_EQ(dialog.definition(), QStringLiteral("EPSG:4326"));
    dialog.search()->setText(QStringLiteral("no such"));
    EXPECT_TRUE(Listed(dialog).isEmpty());
    EXPECT_EQ(dialog.definition(), QStringLiteral("EPSG:4326"));
    // Two entries remain, so the earlier choice EPSG:4326 stays although it is one of them.
    dialog.search()->setText(QStringLiteral("WGS 84"));
    EXPECT_EQ(Listed(dialog), QStringList({"EPSG:4326", "EPSG:32735"}));
    EXPECT_EQ(dialog.definition(), QStringLiteral("EPSG:4326"));
    dialog.search()->setText(QStringLiteral("hartebeesthoek"));
    // One entry remains, so EPSG:2048 is chosen.
    EXPECT_EQ(dialog.definition(), QStringLiteral("EPSG:2048"));
    dialog.search()->setText(QStringLiteral("wgs"));
    // "wgs" then lists the other two entries, and the choice stays EPSG:2048 even though it is no
    // longer listed.
    EXPECT_EQ(dialog.definition(), QStringLiteral("EPSG:2048"));


    // Typed text stands as typed.
    dialog.definitionEdit()->setPlainText(QStringLiteral("  +proj=longlat +datum=WGS84 +no_defs \n"));
    // Leading and trailing spaces and the newline are trimmed; everything between is kept.
    EXPECT_EQ(dialog.definition(), QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));
}

TEST(CoordinateSystemDialog, ACodeTypedWholeChoosesThatSystemAmongOthersHoldingItsDigits)
{
    const std::vector<gis::CatalogSystem> systems = {
        {"EPSG:3857", "WGS 84 / Pseudo-Mercator", true},
        {"EPSG:43260", "Test system 43260", false},
        {"EPSG:4326", "WGS 84", false},
    };
    CoordinateSystemDialog dialog(QStringLiteral("Coordinate System"), QStringLiteral("EPSG:3857"), systems);
    dialog.search()->setText(QStringLiteral("4326"));
    // Both codes hold the digits, but the code equal to the query is listed first, although it is
    // last in the catalog. Being exact, it is chosen even with two rows left.
    EXPECT_EQ(Listed(dialog), QStringList({"EPSG:4326", "EPSG:43260"}));
    EXPECT_EQ(dialog.definition(), QStringLiteral("EPSG:4326"));
    // The full code with its authority, in another letter case, picks the longer code over the
    // shorter one.
    dialog.search()->setText(QStringLiteral("epsg:43260"));
    EXPECT_EQ(dialog.definition(), QStringLiteral("EPSG:43260"));
}

TEST(CoordinateSystemDialog, KeepsADefinitionTheListDoesNotHold)
{
    const QString wkt = QStringLiteral("GEOGCS[\"Mine\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],"
                                       "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]");
    // WKT that equals no catalog code leaves no row selected and comes back unchanged from
    // definition().
    CoordinateSystemDialog dialog(QStringLiteral("Coordinate System"), wkt, kSystems);
    EXPECT_FALSE(dialog.list()->selectionModel()->hasSelection());
    EXPECT_EQ(dialog.definition(), wkt);
}

}  // namespace
