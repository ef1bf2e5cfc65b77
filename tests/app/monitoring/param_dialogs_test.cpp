// The two parameter selection dialogs over a small monitoring database.
#include "app/monitoring/frm_multi.h"
#include "app/monitoring/frm_param.h"
#include "app/monitoring/radio_group.h"
#include "database/dm_main.h"
#include "database/schema.h"
#include "platform/db/connection.h"
#include "platform/dialogs/scripted_dialogs.h"

#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::MessageIcon;

namespace {

// The five chemistry parameters that lead each expected chemistry list, ahead of the workbook
// columns passed to WriteDatabase.
const QStringList kFixedChemistry{"pH", "EC mS/m", "TDS mg/L", "MAlk mg/L", "PAlk mg/L"};
// The exact text the scripted dialogs must receive when an add would go past the limit;
// expectMessage compares against it.
const QString kLimit = "A maximum of 8 parameters are allowed for selection.";

// A monitoring database as the schema makes it, with the workbook's
// chemistry columns, except "Time Flow", written with the excluded columns in
// other letter cases, and three tables of the user.
void WriteDatabase(const QString& path, const std::vector<std::string>& chemistry)
{
    // The file is created first, then reopened through a connection so that each table can be
    // added to it.
    db::CreateDatabaseFile(path);
    db::Connection c;
    c.open(path);
    for (const std::string& name : schema::CreationOrder()) {
        // "Time Flow" is written by hand so that siteNAME, DATETIMEMEAS, FLAG and comment appear
        // in odd letter cases; its parameter list must still hold only "Flow m3" and "Flow l/s".
        if (name == "Time Flow")
            c.exec("CREATE TABLE [Time Flow] ([siteNAME] TEXT(50), [DATETIMEMEAS] DATE, [Flow m3] FLOAT,"
                   " [FLAG] TEXT(1), [comment] TEXT(255), [Flow l/s] FLOAT)");
        else
            c.exec(QString::fromStdString(schema::CreateStatement(*schema::FindMonitoringTable(name), chemistry)));
    }
    // "time notes" has Time as its first word in lower case, so it must be offered; "Timeline"
    // only starts with those letters and must not be; "TIME" alone counts as a whole word.
    c.exec("CREATE TABLE [time notes] ([SiteName] TEXT(50), [Note] TEXT(255))");
    c.exec("CREATE TABLE [Timeline] ([Step] FLOAT)");
    c.exec("CREATE TABLE [TIME] ([Step] FLOAT)");
}

// Each test gets its own temporary directory, scripted dialogs that report any unexpected message
// as a test failure, and a data module bound to those dialogs.
struct ParamDialogs : ::testing::Test {
    QTemporaryDir dir;
    // Declared before dm because members are built in declaration order, so the dialogs exist when
    // dm takes its reference, and dm is destroyed before them.
    std::unique_ptr<platform::ScriptedDialogs> dialogs =
        std::make_unique<platform::ScriptedDialogs>([](const std::string& failure) { ADD_FAILURE() << failure; });
    TdmMain dm{*dialogs};

    // Writes and connects a fresh database under the given file name; a test can call it again to
    // switch dm to another database.
    void connect(const QString& name, const std::vector<std::string>& chemistry)
    {
        WriteDatabase(dir.filePath(name), chemistry);
        dm.DatabaseConnectAccess(dir.filePath(name));
    }
    // Six workbook chemistry columns, which with kFixedChemistry make eleven chemistry parameters
    // in all.
    void SetUp() override { connect("m.sqlite", {"Ca mg/L", "Mg mg/L", "Na mg/L", "K mg/L", "Cl mg/L", "SO4 mg/L"}); }
};

// Shows the dialog modally; once it is up, act runs and closes it.
int RunModal(QDialog& dialog, const std::function<void()>& act)
{
    // A zero-delay single shot runs only once exec starts its event loop, so act sees the dialog
    // on screen; with the dialog as context, the call is dropped if the dialog is destroyed first.
    // act must close the dialog, or exec never returns.
    QTimer::singleShot(0, &dialog, act);
    // The tests read 1 as OK and 0 as Cancel.
    return dialog.exec();
}

TEST(ExcludedColumns, NamesWithoutLetterCase)
{
    // Whole names match regardless of letter case; a name that only resembles one, by an inner
    // space, an extra letter, a trailing space or being empty, must not be excluded.
    for (const char* name : {"SiteName", "sitename", "DateTimeMeas", "DATETIMEMEAS", "Flag", "flag", "Comment"})
        EXPECT_TRUE(IsExcludedParamColumn(name)) << name;
    for (const char* name : {"Site Name", "Flags", "AltName", "", "Comment "})
        EXPECT_FALSE(IsExcludedParamColumn(name)) << name;
}

TEST_F(ParamDialogs, ParamOffersTimeTablesAndTheirParameters)
{
    TfrmParam param(dm);
    EXPECT_EQ(param.windowTitle(), "Parameter Selection");
    EXPECT_EQ(param.cx_rgpTables->title(), "Time Series");
    EXPECT_EQ(param.cx_rgpFields->title(), "Parameters");
    // Parameters are laid out in four columns of radio buttons.
    EXPECT_EQ(param.cx_rgpFields->columns(), 4);
    EXPECT_EQ(param.size(), QSize(624, 216));
    EXPECT_EQ(param.minimumSize(), QSize(624, 166));

    // The preselection is only stored here; FormShow fills both groups and applies it.
    param.SetSelection("Time Waterlevel", "WaterLevel mbgl");
    param.FormShow();
    // Tables whose first word is Time, in the file's order; "Timeline" is not one.
    EXPECT_EQ(param.cx_rgpTables->items(),
              QStringList({"Time Chemistry", "Time Waterlevel", "Time Rainfall", "Time Flow", "Time Discharge",
                           "Time File", "time notes", "TIME"}));
    // Index 1 because "Time Waterlevel" is second in the schema's creation order.
    EXPECT_EQ(param.cx_rgpTables->itemIndex(), 1);
    EXPECT_EQ(param.cx_rgpFields->items(), QStringList({"WaterLevel mbgl"}));
    EXPECT_EQ(param.selectedField(), "WaterLevel mbgl");
    EXPECT_EQ(param.cx_rgpTables->defaultValue, "Time Waterlevel");
    EXPECT_EQ(param.cx_rgpFields->defaultValue, "WaterLevel mbgl");

    // Choosing a table lists its parameters, none selected; excluded columns
    // never appear, whatever their letter case.
    struct Case {
        const char* table;
        QStringList fields;
    } cases[] = {
        {"Time Chemistry", kFixedChemistry + QStringList{"Ca mg/L", "Mg mg/L", "Na mg/L", "K mg/L", "Cl mg/L",
                                                         "SO4 mg/L"}},
        {"Time Flow", {"Flow m3", "Flow l/s"}},
        {"Time File", {"Title", "Path"}},
        {"time notes", {}}, // a table of the user: the data module does not know it
        {"Time Rainfall", {"Rainfall mm"}},
    };
    // Each choice replaces the field list and leaves no field selected, even when a field was
    // selected before.
    for (const Case& c : cases) {
        ASSERT_TRUE(param.chooseTable(c.table));
        EXPECT_EQ(param.selectedTable(), c.table);
        EXPECT_EQ(param.cx_rgpFields->items(), c.fields) << c.table;
        EXPECT_EQ(param.cx_rgpFields->itemIndex(), -1) << c.table;
    }
    // chooseField succeeds only for a field of the current table; "pH" belongs to "Time
    // Chemistry", so it fails and the earlier field stays selected.
    EXPECT_TRUE(param.chooseField("Rainfall mm"));
    EXPECT_FALSE(param.chooseField("pH"));
    EXPECT_EQ(param.selectedField(), "Rainfall mm");
}

TEST_F(ParamDialogs, ParamPreselectsOnlyExactNamesThatStillExist)
{
    TfrmParam param(dm);
    struct Case {
        const char* table;
        const char* field;
        const char* selectedTable;
        QStringList fields;
        const char* selectedField;
    } cases[] = {
        {"", "", "", {}, ""},
        {"Time Rainfall", "Rainfall mm", "Time Rainfall", {"Rainfall mm"}, "Rainfall mm"},
        {"Time Rainfall", "rainfall mm", "Time Rainfall", {"Rainfall mm"}, ""},
        {"Time Rainfall", "WaterLevel mbgl", "Time Rainfall", {"Rainfall mm"}, ""},
        // No parameter to preselect empties the list even with a table selected.
        {"Time Rainfall", "", "Time Rainfall", {}, ""},
        {"time rainfall", "Rainfall mm", "", {}, ""},
        {"Site Info", "AltName", "", {}, ""},
        {"Time Gone", "X", "", {}, ""},
        {"time notes", "Note", "time notes", {}, ""},
    };
    // One dialog is reused, so each SetSelection and FormShow pair must fully replace the previous
    // case's state. Table names match exactly: "time rainfall" selects nothing, "Site Info" is not
    // a Time table, and "Time Gone" does not exist.
    for (const Case& c : cases) {
        param.SetSelection(c.table, c.field);
        param.FormShow();
        EXPECT_EQ(param.selectedTable(), c.selectedTable) << c.table << " / " << c.field;
        EXPECT_EQ(param.cx_rgpFields->items(), c.fields) << c.table << " / " << c.field;
        EXPECT_EQ(param.selectedField(), c.selectedField) << c.table << " / " << c.field;
    }
}

// Every item of the group lies inside its scrolled area, with no scroll bar
// showing; answered for the group as it is on screen.
void ExpectAllItemsInView(const RadioGroup& group)
{
    // The group's radio buttons are expected inside its scroll area.
    const auto* scroll = group.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Scroll bar visibility is only settled once the group is shown, which is why callers run this
    // from inside RunModal.
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << group.title().toStdString();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << group.title().toStdString();
    for (const QRadioButton* item : group.findChildren<QRadioButton*>()) {
        // Maps each button's top-left corner into viewport coordinates and requires the whole
        // button rectangle to lie within the viewport.
        const QRect shown(item->mapTo(scroll->viewport(), QPoint(0, 0)), item->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << group.title().toStdString() << ": " << item->text().toStdString();
    }
}

// The dialog opens large enough for all its tables, and grows (never
// shrinks) when a table with more parameters than fit is chosen.
TEST_F(ParamDialogs, ParamShowsItsListsWithoutScrollBars)
{
    TfrmParam param(dm);
    param.SetSelection("", "");
    EXPECT_EQ(RunModal(param,
                       [&] {
                           // Lets pending layout and resize events run before anything is
                           // measured.
                           QApplication::processEvents();
                           EXPECT_EQ(param.cx_rgpTables->count(), 8);
                           ExpectAllItemsInView(*param.cx_rgpTables);
                           EXPECT_GE(param.cx_rgpTables->width(), 160);
                           const QSize opened = param.size();
                           EXPECT_GE(opened.width(), 624);
                           EXPECT_GE(opened.height(), 216);
                           // "Time Chemistry" has eleven parameters, more than the opening size
                           // shows; "Time Flow" then has only two, and the height must not drop
                           // back.
                           for (const char* table : {"Time Chemistry", "Time Flow"}) {
                               param.chooseTable(table);
                               QApplication::processEvents();
                               ExpectAllItemsInView(*param.cx_rgpTables);
                               ExpectAllItemsInView(*param.cx_rgpFields);
                           }
                           EXPECT_GE(param.size().height(), opened.height());
                           param.cx_btnOK->click();
                       }),
              1);
}

TEST_F(ParamDialogs, ParamModalResultsAndCancel)
{
    TfrmParam param(dm);
    // Nothing preselected: OK returns 1 with both groups at -1.
    param.SetSelection("", "");
    // Even with nothing preselected, all eight Time tables are still listed.
    EXPECT_EQ(RunModal(param, [&] { param.cx_btnOK->click(); }), 1);
    EXPECT_EQ(param.cx_rgpTables->itemIndex(), -1);
    EXPECT_EQ(param.cx_rgpFields->itemIndex(), -1);
    EXPECT_EQ(param.cx_rgpTables->count(), 8);

    // A choice made and cancelled is not what the next showing offers.
    param.SetSelection("Time Waterlevel", "WaterLevel mbgl");
    // Cancel returns 0.
    EXPECT_EQ(RunModal(param,
                       [&] {
                           EXPECT_EQ(param.selectedField(), "WaterLevel mbgl");
                           param.chooseTable("Time Flow");
                           param.chooseField("Flow m3");
                           param.cx_btnCancel->click();
                       }),
              0);
    // Showing the dialog again applies the stored preselection, not the choice that was cancelled.
    EXPECT_EQ(RunModal(param, [&] { param.cx_btnOK->click(); }), 1);
    EXPECT_EQ(param.selectedTable(), "Time Waterlevel");
    EXPECT_EQ(param.selectedField(), "WaterLevel mbgl");

    // Without a monitoring database nothing is offered.
    dm.DatabaseDisconnectAccess();
    EXPECT_EQ(RunModal(param, [&] { param.cx_btnOK->click(); }), 1);
    EXPECT_EQ(param.cx_rgpTables->count(), 0);
    EXPECT_EQ(param.cx_rgpFields->count(), 0);
}

TEST_F(ParamDialogs, MultiFillsFromChemistryAndMovesMarkedItems)
{
    TfrmMulti multi(dm, *dialogs);
    EXPECT_EQ(multi.windowTitle(), "Multi Parameter Selection");
    // The dialog opens at its minimum size.
    EXPECT_EQ(multi.size(), QSize(384, 316));
    EXPECT_EQ(multi.minimumSize(), QSize(384, 316));
    multi.FormShow();
    const QStringList all = kFixedChemistry + QStringList{"Ca mg/L", "Mg mg/L", "Na mg/L", "K mg/L", "Cl mg/L",
                                                          "SO4 mg/L"};
    EXPECT_EQ(multi.availableParams(), all);
    EXPECT_TRUE(multi.chosenParams().isEmpty());

    // Marked items move top down to the end of the other list.
    multi.markAvailable({"Na mg/L", "pH", "TDS mg/L"});
    multi.cx_btnAddParamsClick();
    EXPECT_EQ(multi.chosenParams(), QStringList({"pH", "TDS mg/L", "Na mg/L"}));
    EXPECT_EQ(multi.availableParams(),
              QStringList({"EC mS/m", "MAlk mg/L", "PAlk mg/L", "Ca mg/L", "Mg mg/L", "K mg/L", "Cl mg/L", "SO4 mg/L"}));
    multi.markChosen({"Na mg/L", "pH"});
    // In chosen order "pH" comes before "Na mg/L", so they are appended to the end of the eight
    // remaining available items in that order; mid(7) reads the last three.
    multi.cx_btnRemoveParamsClick();
    EXPECT_EQ(multi.chosenParams(), QStringList({"TDS mg/L"}));
    EXPECT_EQ(multi.availableParams().mid(7), QStringList({"SO4 mg/L", "pH", "Na mg/L"}));

    multi.markAvailable({"Cl mg/L", "EC mS/m"});
    multi.cx_btnAddParamsClick();
    // After "EC mS/m" and "Cl mg/L" are added, the chosen list is TDS, EC, Cl; Remove All appends
    // them in that order behind the eight available items, so mid(7) gives Na, TDS, EC, Cl.
    multi.cx_btnRemoveAllClick();
    EXPECT_TRUE(multi.chosenParams().isEmpty());
    EXPECT_EQ(multi.availableParams().mid(7), QStringList({"Na mg/L", "TDS mg/L", "EC mS/m", "Cl mg/L"}));
}

TEST_F(ParamDialogs, MultiStopsAtEightParameters)
{
    TfrmMulti multi(dm, *dialogs);
    multi.FormShow();
    // Six parameters are marked and all six move, which leaves room for two under the limit of
    // eight.
    multi.markAvailable(kFixedChemistry + QStringList{"Ca mg/L"});
    multi.cx_btnAddParamsClick();
    ASSERT_EQ(multi.chosenParams().size(), 6);

    // Four marked, room for two: the first two move, the message shows once,
    // the other two stay marked where they were.
    multi.markAvailable({"Mg mg/L", "Na mg/L", "K mg/L", "SO4 mg/L"});
    // The expected message is queued before the click; allAnswered then confirms that it was
    // consumed.
    dialogs->expectMessage(MessageIcon::Information, kLimit);
    multi.cx_btnAddParamsClick();
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(multi.chosenParams().mid(6), QStringList({"Mg mg/L", "Na mg/L"}));
    EXPECT_EQ(multi.availableParams(), QStringList({"K mg/L", "Cl mg/L", "SO4 mg/L"}));
    EXPECT_TRUE(multi.cx_lbxParams->item(0)->isSelected());
    EXPECT_FALSE(multi.cx_lbxParams->item(1)->isSelected());
    EXPECT_TRUE(multi.cx_lbxParams->item(2)->isSelected());

    // Full with nothing marked: no message.
    multi.markAvailable({});
    multi.cx_btnAddParamsClick();
    EXPECT_EQ(multi.chosenParams().size(), TfrmMulti::kMaxParams);
}

TEST_F(ParamDialogs, MultiSortsOnceWithoutLetterCase)
{
    // Sorting happens once when asked and ignores letter case, so "pH" falls between "EC mS/m" and
    // "TDS mg/L"; items removed later are appended unsorted.
    TfrmMulti multi(dm, *dialogs);
    multi.FormShow();
    multi.markAvailable({"Mg mg/L", "Na mg/L", "K mg/L", "Cl mg/L", "SO4 mg/L", "MAlk mg/L", "PAlk mg/L"});
    multi.cx_btnAddParamsClick();
    ASSERT_EQ(multi.availableParams(), QStringList({"pH", "EC mS/m", "TDS mg/L", "Ca mg/L"}));
    multi.cx_btnSortParamsClick();
    EXPECT_EQ(multi.availableParams(), QStringList({"Ca mg/L", "EC mS/m", "pH", "TDS mg/L"}));
    multi.markChosen({"Cl mg/L"});
    multi.cx_btnRemoveParamsClick();
    EXPECT_EQ(multi.availableParams(), QStringList({"Ca mg/L", "EC mS/m", "pH", "TDS mg/L", "Cl mg/L"}));
}

TEST_F(ParamDialogs, MultiKeepsItsListsUntilNothingIsLeftToAdd)
{
    // This database's chemistry is the five fixed parameters plus "Fe mg/L".
    connect("few.sqlite", {"Fe mg/L"});
    TfrmMulti multi(dm, *dialogs);
    // Cancel closes without undoing the moves made while open.
    EXPECT_EQ(RunModal(multi,
                       [&] {
                           multi.markAvailable({"pH", "Fe mg/L"});
                           // Clicks the button itself rather than calling the handler, so the
                           // button's signal connection is exercised too.
                           multi.cx_btnAddParams->click();
                           multi.cx_btnCancel->click();
                       }),
              0);
    EXPECT_EQ(multi.chosenParams(), QStringList({"pH", "Fe mg/L"}));

    // Another database with other columns changes nothing while items are left.
    connect("more.sqlite", {"Ca mg/L", "Mg mg/L"});
    EXPECT_EQ(RunModal(multi, [&] { multi.cx_btnOK->click(); }), 1);
    EXPECT_EQ(multi.chosenParams(), QStringList({"pH", "Fe mg/L"}));
    EXPECT_EQ(multi.availableParams(), QStringList({"EC mS/m", "TDS mg/L", "MAlk mg/L", "PAlk mg/L"}));

    // Everything chosen: the next showing clears the choice and refills.
    multi.markAvailable(multi.availableParams());
    multi.cx_btnAddParamsClick();
    ASSERT_TRUE(multi.availableParams().isEmpty());
    // With nothing left to add, the showing clears the choice and refills the available list from
    // the database now connected.
    EXPECT_EQ(RunModal(multi, [&] { multi.cx_btnOK->click(); }), 1);
    EXPECT_TRUE(multi.chosenParams().isEmpty());
    EXPECT_EQ(multi.availableParams(), kFixedChemistry + QStringList({"Ca mg/L", "Mg mg/L"}));
}

} // namespace
