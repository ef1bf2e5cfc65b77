// Connecting a monitoring database or workbook, the sites layer it brings,
// the evaluation against standards, the discharge rebuild and the data page.
#include "app/monitoring/data_page.h"
#include "app/monitoring/frm_param.h"
#include "app/shell/frm_main.h"
#include "map/map_component.h"
#include "base/day_count.h"
#include "platform/db/connection.h"
#include "platform/db/convert.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/sql_names.h"
#include "platform/db/table.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/workbook/workbook.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kCaption = QStringLiteral("Connect to database...");
// The first entry of the dialog takes every kind; the file's content decides.
const QString kWorkbookEntry = QStringLiteral("Karvelin Database (*.xlsx *.xls *.mdb *.accdb *.sqlite)");
const QString kDatabaseEntry = kWorkbookEntry;

// The window shown on a temporary program folder, with the data module's
// messages scripted; every command pressed as the user does.
struct Window {
    explicit Window(const std::function<void(ProgramFolder&)>& prepare = {})
    {
        if (prepare)
            prepare(folder);
        window = std::make_unique<TfrmMain>(folder.context());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ~Window() { window.reset(); }

    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }
    TdmMain& dm() { return folder.dm; }
    ribbon::Ribbon& ribbon() { return *window->Ribbon(); }
    DataPage& page() { return *window->FDataPage; }
    int dataLayer() const { return window->pelGIS->LayerGetIndex(QStringLiteral("[DATA]")); }
    gis::LayerVector* dataVector() const
    {
        const int index = dataLayer();
        return index < 0 ? nullptr : dynamic_cast<gis::LayerVector*>(window->gisMap->layerAt(index));
    }
    QString attribute(const QString& site, const QString& field) const
    {
        return window->pelGIS->QueryGetFieldValue(dataLayer(), QStringLiteral("SiteName"), site, field);
    }
    // "Connect..." pressed, the file picker answered with path under entry.
    void connect(const QString& path, const QString& entry)
    {
        dialogs().expectOpenFile(kCaption, path, entry);
        clicks::Click(ribbon(), "dx_btnDatabaseConnect");
    }
    void close() { clicks::Click(ribbon(), "dx_btnDatabaseClose"); }

    // "Select" pressed and the parameter dialog answered by clicks on the
    // table, the parameter and OK.
    void selectParameter(const QString& table, const QString& field)
    {
        bool answered = false;
        QTimer::singleShot(0, window.get(), [this, table, field, &answered] {
            TfrmParam* dialog = window->frmParam;
            ASSERT_TRUE(dialog && dialog->isVisible()) << "the parameter dialog is not up";
            clicks::ClickButton(*dialog, table);
            clicks::ClickButton(*dialog, field);
            clicks::ClickButton(*dialog, dialog->cx_btnOK->text());
            answered = true;
        });
        clicks::Click(ribbon(), "dx_btnParamSelect");
        ASSERT_TRUE(answered);
    }

    // The "Data" page brought forward and a table chosen in its list.
    void chooseTable(const QString& name)
    {
        clicks::ClickPage(*window->cx_pctMain, window->cx_tshData);
        clicks::PickFromList(*page().cx_cmbData, name);
    }
    // A cell of the data page's grid typed into.
    void type(int row, int column, const QString& text)
    {
        clicks::TypeIntoCell(*page().grdData, page().model->index(row, column), text);
    }

    ProgramFolder folder;
    std::unique_ptr<TfrmMain> window;
};

double RowCount(db::Connection& c, const QString& table)
{
    db::Query q(&c);
    q.addLine(QStringLiteral("SELECT count(*) FROM [") + table + QStringLiteral("]"));
    q.open();
    return q.asFloat(0);
}

} // namespace

TEST(MonitoringDatabase, WorkbookConnectsThroughItsOwnDatabaseAndBuildsTheSitesLayer)
{
    Window w;
    const QString workbook = w.folder.file(QStringLiteral("Monitoring.xlsx"));
    ASSERT_TRUE(QFile::copy(ProgramFolder::bundledFolder() + QStringLiteral("/Samples/Monitoring.xlsx"), workbook));
    EXPECT_EQ(w.window->StatusPanel(3), QStringLiteral("None"));

    // Cancelling changes nothing.
    w.connect(QString(), kWorkbookEntry);
    EXPECT_EQ(w.window->StatusPanel(3), QStringLiteral("None"));
    EXPECT_FALSE(w.dm().adoAccess.connected());

    w.connect(workbook, kWorkbookEntry);
    const QString database = w.folder.file(QStringLiteral("Monitoring.sqlite"));
    EXPECT_TRUE(db::IsOwnDatabaseFile(database));
    EXPECT_TRUE(w.dm().adoAccess.connected());
    EXPECT_EQ(w.dm().adoAccess.path(), database);
    EXPECT_EQ(w.window->StatusPanel(3), workbook);
    EXPECT_EQ(w.window->Ribbon()->activeTab(), QStringLiteral("Monitoring"));
    EXPECT_EQ(w.window->FDataPage->cx_cmbData->count(), w.dm().adoAccess.tableNames().size());
    EXPECT_EQ(w.window->FDataPage->cx_cmbData->currentText(), QString());

    // One feature per site, found by its name, fresh.
    db::Table& sites = w.dm().tblSiteInfo;
    QStringList names;
    for (sites.first(); !sites.eof() && !sites.asString(QStringLiteral("SiteName")).isEmpty(); sites.next())
        names << sites.asString(QStringLiteral("SiteName"));
    ASSERT_FALSE(names.isEmpty());
    ASSERT_NE(w.dataVector(), nullptr);
    EXPECT_EQ(w.dataVector()->shapeCount(), names.size());
    EXPECT_EQ(w.window->pelGIS->LayerGetCurrent(), w.dataLayer());
    // The map is zoomed to the sites.
    const gis::Extent sitesExtent = w.dataVector()->extent();
    const gis::Extent shown = w.window->gisMap->visibleExtent();
    EXPECT_TRUE(shown.contains(sitesExtent));
    EXPECT_TRUE(sitesExtent.contains(shown.center()));
    for (const QString& name : names) {
        EXPECT_EQ(w.attribute(name, QStringLiteral("Status")), QStringLiteral("NONE")) << name.toStdString();
        EXPECT_EQ(w.attribute(name, QStringLiteral("Parameter")), QStringLiteral("NONE"));
        EXPECT_EQ(w.attribute(name, QStringLiteral("Last")).toDouble(), -1);
    }

    // Connecting again replaces the layer; closing removes it, the name stays protected.
    w.connect(workbook, kWorkbookEntry);
    EXPECT_EQ(w.dataVector()->shapeCount(), names.size());
    int dataLayers = 0;
    for (int i = 0; i < w.window->gisMap->layerCount(); ++i)
        dataLayers += w.window->pelGIS->LayerGetName(i) == QStringLiteral("[DATA]");
    EXPECT_EQ(dataLayers, 1);
    w.close();
    EXPECT_EQ(w.window->StatusPanel(3), QStringLiteral("None"));
    EXPECT_EQ(w.dataLayer(), -1);
    EXPECT_FALSE(w.dm().adoAccess.connected());
    EXPECT_TRUE(w.window->pelGIS->LayerGetProtected().contains(QStringLiteral("[DATA]")));
    // Closing again, with nothing open, is harmless.
    w.close();
    EXPECT_EQ(w.window->StatusPanel(3), QStringLiteral("None"));
}

TEST(MonitoringDatabase, AFileThatIsNoDatabaseIsReportedAndLeavesTheOneOpen)
{
    Window w;
    const QString good = w.folder.file(QStringLiteral("good.sqlite"));
    WriteMonitoringDatabase(good);
    db::Connection c;
    c.open(good);
    c.exec(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) "
                          "VALUES ('A',25.1,-28.2,1200,'B')"));
    c.close();
    w.connect(good, kDatabaseEntry);
    ASSERT_TRUE(w.dm().adoAccess.connected());
    ASSERT_GE(w.dataLayer(), 0);

    // Told by its content, whatever its name: a file of notes is none of the kinds taken.
    const QString notes = w.folder.file(QStringLiteral("notes.sqlite"));
    w.folder.write(QStringLiteral("notes.sqlite"), QByteArray("these are notes, not a database\n").repeated(40));
    w.dialogs()
        .expectOpenFile(kCaption, notes, kDatabaseEntry)
        .expectMessage(platform::MessageIcon::None, QStringLiteral("Unable to connect to database ") + notes)
        .expectMessage(platform::MessageIcon::Error,
                       QStringLiteral("EDatabaseError error raised:") + QChar(10) + notes +
                           QStringLiteral(" is not a workbook (.xlsx, .xls), an Access database (.mdb, .accdb) or a "
                                          "database of this program (.sqlite)"));
    clicks::Click(w.ribbon(), "dx_btnDatabaseConnect");
    // The database connected before stays connected and shown.
    EXPECT_TRUE(w.dm().adoAccess.connected());
    EXPECT_EQ(w.dm().adoAccess.path(), good);
    EXPECT_GE(w.dataLayer(), 0);
    EXPECT_EQ(w.window->StatusPanel(3), good);
    EXPECT_TRUE(QFile::exists(notes));
    EXPECT_TRUE(w.dialogs().allAnswered());

    // An empty file says it is empty.
    const QString empty = w.folder.file(QStringLiteral("levels.xlsx"));
    w.folder.write(QStringLiteral("levels.xlsx"), QByteArray());
    w.dialogs()
        .expectOpenFile(kCaption, empty, kDatabaseEntry)
        .expectMessage(platform::MessageIcon::None, QStringLiteral("Unable to connect to database ") + empty)
        .expectMessage(platform::MessageIcon::Error,
                       QStringLiteral("EDatabaseError error raised:") + QChar(10) + empty +
                           QStringLiteral(" is empty (0 bytes): there is nothing in it to connect"));
    clicks::Click(w.ribbon(), "dx_btnDatabaseConnect");
    EXPECT_EQ(w.dm().adoAccess.path(), good);
    EXPECT_TRUE(w.dialogs().allAnswered());
}

// An .xls whose writer stored text formulas as the number 0 connects, and the
// Log, brought forward, says where and what to do.
TEST(MonitoringDatabase, AWorkbookWhoseFormulasMayNotHoldTheirValuesBringsTheLogForward)
{
    Window w;
    const QString workbook = w.folder.file(QStringLiteral("levels.xls"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KARVELIN_TEST_FIXTURES "/xls/text_formulas_libreoffice.xls"), workbook));
    w.connect(workbook, kWorkbookEntry);
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_TRUE(w.dm().adoAccess.connected());
    EXPECT_EQ(w.window->cx_pctMain->currentWidget(), w.window->cx_tshLog);
    EXPECT_TRUE(w.window->memLogPri->toPlainText().contains(
        QStringLiteral("\"Time Waterlevel\": 7 formula cells in the columns \"Flag\", \"Comment\", \"WaterLevel mbgl\" "
                       "were imported as the workbook stores them")))
        << w.window->memLogPri->toPlainText().toStdString();

    // A workbook whose values are all as shown leaves the pages as they were.
    clicks::ClickPage(*w.window->cx_pctMain, w.window->cx_tshSpatial);
    const QString kept = w.folder.file(QStringLiteral("kept.xls"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KARVELIN_TEST_FIXTURES "/xls/text_formulas_gnumeric.xls"), kept));
    w.connect(kept, kWorkbookEntry);
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(w.window->cx_pctMain->currentWidget(), w.window->cx_tshSpatial);
}

TEST(MonitoringDatabase, EvaluationAgainstStandardsPaintsEachSite)
{
    // Reference EC: only AbsHigh 20, the others no value.
    Window w([](ProgramFolder& folder) {
        db::Connection c;
        c.open(folder.file(QStringLiteral("Karvelin.sqlite")));
        c.exec(QStringLiteral("DELETE FROM [Standard] WHERE [Parameter]='EC'"));
        c.exec(QStringLiteral("INSERT INTO [Standard] ([Parameter],[RecLow],[RecHigh],[AbsHigh],[AbsLow]) "
                              "VALUES ('EC',-1,-1,20,-1)"));
    });
    const QString path = w.folder.file(QStringLiteral("sites.sqlite"));
    WriteMonitoringDatabase(path);
    struct Case {
        const char* site;
        const char* standard;
        double value;  // 0: no row in the window
        const char* status;
        QColor colour;
    };
    const QColor lime(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0), white(255, 255, 255);
    const Case cases[] = {
        // Site standard AbsLo 2, RecLo 5, RecHi 10, AbsHi 20, strict comparisons.
        {"S1", "STD", 1, "EXCEED ", red},      {"S3", "STD", 3, "WARNING", yellow},
        {"S7", "STD", 7, "COMPLY ", lime},     {"S15", "STD", 15, "WARNING", yellow},
        {"S25", "STD", 25, "EXCEED ", red},    {"S20", "STD", 20, "WARNING", yellow},
        {"S10", "STD", 10, "COMPLY ", lime},   {"S0", "STD", 0, "NONE", white},
        // Only AbsHigh set in the site's standard: no fallback, 3 > RecHi 0.
        {"H3", "HIGH", 3, "WARNING", yellow},
        // "Default" in any case, and a standard of all zeros, take the reference.
        {"D3", "default", 3, "WARNING", yellow}, {"D25", "", 25, "EXCEED ", red},
        {"Z3", "ZERO", 3, "WARNING", yellow},
        // A site's name with a quotation mark is bound, not spliced into SQL.
        {"O'Brien", "STD", 7, "COMPLY ", lime},
    };
    db::Connection c;
    c.open(path);
    c.exec(QStringLiteral("INSERT INTO [Site Standard] VALUES ('STD','EC mS/m',20,10,5,2)"));
    c.exec(QStringLiteral("INSERT INTO [Site Standard] VALUES ('HIGH','EC mS/m',20,0,0,0)"));
    c.exec(QStringLiteral("INSERT INTO [Site Standard] VALUES ('ZERO','EC mS/m',0,0,0,0)"));
    double x = 25;
    for (const Case& k : cases) {
        db::Query q(&c);
        q.addLine(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType],[Standard]) "
                                 "VALUES (:Site,:X,-28,1000,'B',:Standard)"));
        q.setParameter(QStringLiteral("Site"), QString::fromLatin1(k.site));
        q.setParameter(QStringLiteral("X"), x += 0.01);
        q.setParameter(QStringLiteral("Standard"), QString::fromLatin1(k.standard));
        q.execSql();
        if (k.value != 0) {
            db::Query r(&c);
            r.addLine(QStringLiteral("INSERT INTO [Time Chemistry] ([SiteName],[DateTimeMeas],[EC mS/m]) "
                                     "VALUES (:Site,:Date,:Value)"));
            r.setParameter(QStringLiteral("Site"), QString::fromLatin1(k.site));
            r.setParameter(QStringLiteral("Date"), EncodeDate(2015, 3, 1));
            r.setParameter(QStringLiteral("Value"), k.value);
            r.execSql();
        }
    }
    c.close();
    w.connect(path, kDatabaseEntry);
    ASSERT_GE(w.dataLayer(), 0);

    TfrmMain& m = *w.window;
    ribbon::Ribbon& tab = w.ribbon();
    w.selectParameter(QStringLiteral("Time Chemistry"), QStringLiteral("EC mS/m"));
    EXPECT_EQ(tab.groupCaption(QStringLiteral("dx_barMonitorParams")), QStringLiteral("Parameter:EC mS/m"));
    EXPECT_EQ(w.attribute(QStringLiteral("S7"), QStringLiteral("Abs(High)")).toDouble(), 20);
    EXPECT_EQ(w.attribute(QStringLiteral("D3"), QStringLiteral("Rec(Low)")).toDouble(), -1);
    EXPECT_EQ(w.attribute(QStringLiteral("S7"), QStringLiteral("Last")).toDouble(), 7);
    const auto colour = [&](const QString& site) {
        return m.pelGIS->FeatureGetColor(w.dataLayer(), QStringLiteral("SiteName"), site, QColor());
    };

    // "Standard" down: each site's status in its colour.
    clicks::SetDown(tab, "dx_btnEvaluateStandard", true);
    for (const Case& k : cases) {
        const QString site = QString::fromLatin1(k.site);
        EXPECT_EQ(w.attribute(site, QStringLiteral("Status")), QString::fromLatin1(k.status)) << k.site;
        EXPECT_EQ(colour(site), k.colour) << k.site;
    }
    EXPECT_EQ(m.cx_pctMain->currentWidget(), m.cx_tshSpatial);
    EXPECT_TRUE(m.memLogPri->toPlainText().isEmpty());

    // "Standard" up runs too: every site "NONE" in the "No Data" colour.
    clicks::SetDown(tab, "dx_btnEvaluateStandard", false);
    for (const Case& k : cases) {
        const QString site = QString::fromLatin1(k.site);
        EXPECT_EQ(w.attribute(site, QStringLiteral("Status")), QStringLiteral("NONE")) << k.site;
        EXPECT_EQ(colour(site), white) << k.site;
    }

    // A site whose feature is gone: each unreadable number is logged.
    m.pelGIS->FeatureRemove(w.dataLayer(), QStringLiteral("SiteName"), QStringLiteral("S1"));
    clicks::SetDown(tab, "dx_btnEvaluateStandard", true);
    const QString log = m.memLogPri->toPlainText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Site: S1 -> XCoord Invalid\nSite: S1 -> YCoord Invalid\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Site: S1 -> Recomended Low Invalid")));
    EXPECT_EQ(w.attribute(QStringLiteral("S7"), QStringLiteral("Status")), QStringLiteral("COMPLY "));

    // "Relative": the statistic scaled over the range of all sites (1 to 25)
    // onto "Min Point" 8 to "Max Point" 24 (typed), not capped.
    const auto params = [&w](const char* site) {
        gis::LayerVector* layer = w.dataVector();
        for (int i = 0; i < layer->shapeCount(); ++i)
            if (layer->shapeAt(i).fieldText("SiteName") == site)
                return layer->shapeAt(i).params();
        ADD_FAILURE() << site;
        return gis::DrawParams();
    };
    clicks::ClickTab(tab, QStringLiteral("Options"));
    clicks::TypeOver(*tab.editor(QStringLiteral("cx_sedMapPointMax")), QStringLiteral("24"));
    EXPECT_EQ(tab.value(QStringLiteral("cx_sedMapPointMax")).toInt(), 24);
    EXPECT_EQ(tab.value(QStringLiteral("cx_sedMapPointMin")).toInt(), 8);
    clicks::SetDown(tab, "dx_btnEvaluteRelative", true);
    EXPECT_EQ(params("S7").marker.size, -13);
    EXPECT_EQ(params("S25").marker.size, -25);
    EXPECT_EQ(params("S0").marker.size, -8);

    // "Label" down: the statistic with one decimal while "Value" is down, else the name.
    clicks::SetDown(tab, "dx_btnParamLabel", true);
    EXPECT_EQ(params("S7").labels.value, "S7");
    clicks::SetDown(tab, "dx_btnEvaluateValue", true);
    EXPECT_EQ(params("S7").labels.value, "7.0");
    clicks::SetDown(tab, "dx_btnEvaluateValue", false);
    EXPECT_EQ(params("O'Brien").labels.value, "O'Brien");
}

TEST(MonitoringDatabase, DischargeRebuildIsAllOrNothing)
{
    Window w;
    const QString path = w.folder.file(QStringLiteral("meters.sqlite"));
    WriteMonitoringDatabase(path);
    {
        db::Connection c;
        c.open(path);
        c.exec(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) "
                              "VALUES ('A',25,-28,1000,'P'),('B',25.1,-28,1000,'P')"));
        const auto reading = [&c](const char* site, int y, int m, int d, double value, double factor) {
            db::Query q(&c);
            q.addLine(QStringLiteral("INSERT INTO [Meter Discharge] ([SiteName],[DateTimeMeas],[MeterReading],"
                                     "[ConversionFactor]) VALUES (:S,:D,:V,:F)"));
            q.setParameter(QStringLiteral("S"), QString::fromLatin1(site));
            q.setParameter(QStringLiteral("D"), EncodeDate(y, m, d));
            q.setParameter(QStringLiteral("V"), value);
            q.setParameter(QStringLiteral("F"), factor);
            q.execSql();
        };
        reading("A", 2015, 1, 15, 100, 2);
        reading("A", 2015, 2, 10, 126, 1);
        reading("A", 2015, 4, 20, 195, 1);
        reading("A", 2015, 5, 5, 210, 1);
        reading("B", 2015, 1, 1, 0, 1);
        reading("B", 2015, 3, 1, 59, 1);
        c.exec(QStringLiteral("INSERT INTO [Time Discharge] ([SiteName],[DateTimeMeas],[Discharge m3],[Flag]) "
                              "VALUES ('OLD',42000,5,'M')"));
        // The second site's rows are refused after the first site's went in.
        c.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON [Time Discharge] WHEN NEW.SiteName='B' "
                              "BEGIN SELECT RAISE(ABORT,'refused'); END"));
    }
    w.dialogs().expectOpenFile(kCaption, path, kDatabaseEntry);
    w.dialogs().expectMessage(platform::MessageIcon::Error, QStringLiteral("EDatabaseError error raised:") + QChar(10) +
                                                                QStringLiteral("[Time Discharge]: refused"));
    clicks::Click(w.ribbon(), "dx_btnDatabaseConnect");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_FALSE(w.dm().adoAccess.connected());
    {
        db::Connection c;
        c.open(path);
        EXPECT_EQ(RowCount(c, QStringLiteral("Time Discharge")), 1);
        db::Query q(&c);
        q.addLine(QStringLiteral("SELECT [SiteName] FROM [Time Discharge]"));
        q.open();
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("OLD"));
        q.close();
        c.exec(QStringLiteral("DROP TRIGGER refuse"));
    }

    // Unticked, connecting keeps the rows (and "Rebuild" does not rebuild);
    // ticked, they are replaced.
    clicks::SetDown(w.ribbon(), "cx_cbxConfigRebuild", false);
    w.connect(path, kDatabaseEntry);
    clicks::Click(w.ribbon(), "dx_btnDatabaseRebuild");
    EXPECT_EQ(RowCount(w.dm().adoAccess, QStringLiteral("Time Discharge")), 1);
    clicks::SetDown(w.ribbon(), "cx_cbxConfigRebuild", true);
    w.connect(path, kDatabaseEntry);
    db::Query q(&w.dm().adoAccess);
    q.addLine(QStringLiteral("SELECT [SiteName],[DateTimeMeas],[Discharge m3],[Flag],[Comment] FROM [Time Discharge] "
                             "ORDER BY rowid"));
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << QStringLiteral("%1 %2 %3 %4 '%5'")
                    .arg(q.value(0).toString())
                    .arg(q.asFloat(1) - EncodeDate(2015, 1, 1))
                    .arg(q.asFloat(2))
                    .arg(q.value(3).toString(), q.value(4).toString());
    // Days from 1 January 2015: 1 February is 31, 1 March 59, 1 April 90, 1 May 120.
    EXPECT_EQ(rows, QStringList({"A 31 34 C ''", "A 59 37 C ''", "A 90 31 C ''", "A 120 30 C ''", "B 31 31 C ''"}));
}

TEST(MonitoringDatabase, DataPageEditsGoThroughTheColumnTypes)
{
    Window w;
    const QString path = w.folder.file(QStringLiteral("data.sqlite"));
    WriteMonitoringDatabase(path);
    {
        db::Connection c;
        c.open(path);
        c.exec(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) "
                              "VALUES ('A',25,-28,1000,'B'),('B',26,-28,1100,'S')"));
        // A table the user added to the file is listed, but the data module does not know it.
        c.exec(QStringLiteral("CREATE TABLE [Notes] ([Note] TEXT)"));
    }
    w.connect(path, kDatabaseEntry);
    DataPage& page = w.page();
    EXPECT_EQ(page.cx_cmbData->currentText(), QString());
    EXPECT_EQ(page.cx_cmbData->placeholderText(), QStringLiteral("Select Table"));

    w.chooseTable(QStringLiteral("Site Info"));
    ASSERT_EQ(page.model->table(), &w.dm().tblSiteInfo);
    ASSERT_EQ(page.model->rowCount(), 2);
    ASSERT_EQ(page.model->columnCount(), 8);
    EXPECT_EQ(page.model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Xcoord"));
    EXPECT_EQ(page.model->data(page.model->index(1, 0)).toString(), QStringLiteral("B"));
    // Every button of the navigator is on the screen at the window's least size.
    for (const char* hint : {"First", "Prior Page", "Prior", "Next", "Next Page", "Last", "Edit", "Post", "Cancel",
                             "Refresh", "Filter"}) {
        QWidget* button = page.cx_navData->widgetForAction(page.navigatorButton(QString::fromLatin1(hint)));
        EXPECT_TRUE(button && button->isVisible()) << hint;
    }

    // A table the data module does not know leaves the grid as it is.
    w.chooseTable(QStringLiteral("Notes"));
    EXPECT_EQ(page.model->table(), &w.dm().tblSiteInfo);
    EXPECT_EQ(page.model->rowCount(), 2);

    // "<0.1" is no number: refused with the conversion's message, the row as it was.
    const QModelIndex x = page.model->index(1, 2);
    QString refusal;
    try {
        db::ConvertForColumn(QStringLiteral("<0.1"), db::ParseDeclaredType(QStringLiteral("FLOAT")),
                             QStringLiteral("Xcoord"));
    } catch (const db::Error& e) {
        refusal = e.message();
    }
    ASSERT_FALSE(refusal.isEmpty());
    w.dialogs().expectMessage(platform::MessageIcon::Error, refusal);
    w.type(1, 2, QStringLiteral("<0.1"));
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(page.model->data(x).toDouble(), 26);

    // A number typed over the cell posts at once; so does text within the column's width.
    w.type(1, 2, QStringLiteral("26.5"));
    w.type(0, 1, QStringLiteral("Spring"));
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(page.model->data(x).toString(), QStringLiteral("26.5"));
    db::Connection c;
    c.open(path);
    db::Query q(&c);
    q.addLine(QStringLiteral("SELECT [Xcoord],[AltName] FROM [Site Info] WHERE [SiteName]='B' OR [SiteName]='A' "
                             "ORDER BY rowid"));
    q.open();
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Spring"));
    q.next();
    EXPECT_EQ(q.asFloat(0), 26.5);
    q.close();

    // Typed without Enter, the navigator decides: "Post" hands the value
    // over, "Cancel" drops it and the cell shows what it held.
    const QModelIndex altName = page.model->index(0, 1);
    const struct {
        const char* button;
        const char* typed;
        const char* stored;
    } navigator[] = {{"Cancel", "Pond", "Spring"}, {"Post", "Well", "Well"}};
    for (const auto& k : navigator) {
        SCOPED_TRACE(k.button);
        clicks::TypeIntoCell(*page.grdData, altName, QString::fromLatin1(k.typed), false);
        QWidget* button = page.cx_navData->widgetForAction(page.navigatorButton(QString::fromLatin1(k.button)));
        ASSERT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.grdData->indexWidget(altName) == nullptr; }))
            << "the cell editor stayed open";
        EXPECT_EQ(page.model->data(altName).toString(), QString::fromLatin1(k.stored));
        db::Query stored(&c);
        stored.addLine(QStringLiteral("SELECT [AltName] FROM [Site Info] WHERE [SiteName]='A'"));
        stored.open();
        EXPECT_EQ(stored.value(0).toString(), QString::fromLatin1(k.stored));
    }
    EXPECT_TRUE(w.dialogs().allAnswered());
}

TEST(MonitoringDatabase, TheDataPageFilterBelongsToTheGridAlone)
{
    Window w;
    const QString path = w.folder.file(QStringLiteral("meters.sqlite"));
    WriteMonitoringDatabase(path);
    {
        db::Connection c;
        c.open(path);
        c.exec(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) "
                              "VALUES ('A',25,-28,1000,'P'),('B',25.1,-28,1000,'P'),('C',25.2,-28,1000,'P')"));
        c.exec(QStringLiteral("INSERT INTO [Meter Discharge] ([SiteName],[DateTimeMeas],[MeterReading],"
                              "[ConversionFactor]) VALUES ('A',42005,0,1),('A',42095,90,1),('C',42005,0,1),"
                              "('C',42064,59,1)"));
    }
    w.connect(path, kDatabaseEntry);
    const auto discharges = [&] {
        db::Query q(&w.dm().adoAccess);
        q.addLine(QStringLiteral("SELECT [SiteName],[DateTimeMeas],[Discharge m3] FROM [Time Discharge] ORDER BY rowid"));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toString()).arg(q.asFloat(1)).arg(q.asFloat(2));
        return rows;
    };
    const auto sitesOnMap = [&] {
        QStringList names;
        if (gis::LayerVector* layer = w.dataVector())
            for (int i = 0; i < layer->shapeCount(); ++i)
                names << QString::fromStdString(layer->shapeAt(i).fieldText("SiteName"));
        return names;
    };
    const QStringList rebuilt = discharges();
    ASSERT_FALSE(rebuilt.isEmpty());
    ASSERT_EQ(sitesOnMap(), (QStringList{"A", "B", "C"}));

    DataPage& page = w.page();
    const auto chooseTable = [&w](const QString& name) { w.chooseTable(name); };
    const auto filterWith = [&](const QString& text) {
        w.dialogs().expectText(db::Table::FilterHint(), text);
        QWidget* button = page.cx_navData->widgetForAction(page.navigatorButton(QStringLiteral("Filter")));
        ASSERT_TRUE(button && button->isVisible()) << "the Filter button is not on the screen";
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(w.dialogs().allAnswered());
    };
    chooseTable(QStringLiteral("Site Info"));
    ASSERT_EQ(page.model->rowCount(), 3);

    // While a filter is on, the page says which and how many rows it lets through, none included.
    const struct {
        const char* filter;
        int rows;
    } filters[] = {{"SiteName = 'B'", 1}, {"SiteName = 'none'", 0}, {"SiteName LIKE '%'", 3}};
    for (const auto& f : filters) {
        SCOPED_TRACE(f.filter);
        filterWith(QString::fromLatin1(f.filter));
        EXPECT_EQ(page.model->rowCount(), f.rows);
        EXPECT_FALSE(page.filterInfo()->isHidden());
        EXPECT_EQ(page.filterInfo()->text(),
                  QStringLiteral("Filter on: %1 (%2 matching rows)").arg(QString::fromLatin1(f.filter)).arg(f.rows));
        // The data module's table, which the site loops read, stays whole.
        EXPECT_EQ(w.dm().tblSiteInfo.recordCount(), 3);
        EXPECT_FALSE(w.dm().tblSiteInfo.filtered());
    }

    // A filter left on through a reconnect: the rebuild and the map see every site, and the filter goes.
    filterWith(QStringLiteral("SiteName = 'B'"));
    w.connect(path, kDatabaseEntry);
    EXPECT_EQ(discharges(), rebuilt);
    EXPECT_EQ(sitesOnMap(), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(page.filterInfo()->isHidden());
    EXPECT_EQ(page.filter(), QString());

    // Choosing another table and Close clear it too.
    chooseTable(QStringLiteral("Site Info"));
    filterWith(QStringLiteral("SiteName = 'B'"));
    chooseTable(QStringLiteral("Meter Discharge"));
    EXPECT_TRUE(page.filterInfo()->isHidden());
    EXPECT_EQ(page.model->rowCount(), 4);
    filterWith(QStringLiteral("SiteName = 'C'"));
    EXPECT_EQ(page.model->rowCount(), 2);
    w.close();
    EXPECT_TRUE(page.filterInfo()->isHidden());
    EXPECT_EQ(page.filter(), QString());
}

// A bar whose maximum is 0 shows itself busy: a database without sites must
// not leave the status bar's progress bar so after the connect.
TEST(MonitoringDatabase, AWorkbookWithoutSitesLeavesTheProgressBarIdle)
{
    Window w;
    const QString workbook = w.folder.file(QStringLiteral("nosites.xlsx"));
    {
        using Kind = workbook::SheetColumn::Kind;
        workbook::Writer writer(workbook);
        writer.addSheet(QStringLiteral("Time Rainfall"),
                        {{"SiteName"}, {"DateTimeMeas", Kind::DateTime}, {"Rainfall mm", Kind::Number}});
        writer.addRow({"R1", QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC), 12.0});
        writer.close();
    }
    w.connect(workbook, kWorkbookEntry);
    ASSERT_TRUE(w.dm().adoAccess.connected());
    EXPECT_GT(w.window->cx_prbStatusProgress->maximum(), 0);
    EXPECT_EQ(w.window->cx_prbStatusProgress->value(), w.window->cx_prbStatusProgress->minimum());
}

TEST(MonitoringDatabase, SiteRowsWithoutANameOrPositionAreSkippedNotTheEndOfTheSites)
{
    Window w;
    const QString workbook = w.folder.file(QStringLiteral("gaps.xlsx"));
    {
        using Kind = workbook::SheetColumn::Kind;
        workbook::Writer writer(workbook);
        writer.addSheet(QStringLiteral("Site Info"), {{"SiteName"}, {"AltName"}, {"Xcoord", Kind::Number},
                                                       {"Ycoord", Kind::Number}, {"Zcoord", Kind::Number}, {"SiteType"}});
        writer.addRow({"A ", "first", 25.0, -28.0, 1000.0, "P"});
        writer.addRow({QVariant(), "a row without a name", 25.2, -28.0, 1000.0, "P"});
        writer.addRow({"B", "no elevation", 25.1, -28.1, QVariant(), "B"});
        writer.addRow({"C", "no position", QVariant(), -28.2, 990.0, "B"});
        writer.addRow({"D", "after the gap", 25.3, -28.3, 980.0, "P"});
        writer.addSheet(QStringLiteral("Meter Discharge"), {{"SiteName"}, {"DateTimeMeas", Kind::DateTime},
                                                             {"MeterReading", Kind::Number},
                                                             {"ConversionFactor", Kind::Number}});
        const auto day = [](int m, int d) { return QDateTime(QDate(2015, m, d), QTime(0, 0), Qt::UTC); };
        writer.addRow({"A", day(1, 15), 100.0, 2.0});
        writer.addRow({"A", day(2, 10), 126.0, 1.0});
        writer.addRow({"D", day(1, 1), 0.0, 1.0});
        writer.addRow({"D", day(3, 1), 59.0, 1.0});
        writer.close();
    }
    w.connect(workbook, kWorkbookEntry);
    ASSERT_TRUE(w.dm().adoAccess.connected());

    // The rebuild kept the site after the nameless row.
    QStringList rebuilt;
    db::Table& discharge = w.dm().tblTimeDisch;
    for (discharge.first(); !discharge.eof(); discharge.next())
        rebuilt << discharge.asString(QStringLiteral("SiteName"));
    EXPECT_EQ(rebuilt, QStringList({"A", "D"}));

    // On the map: every site with a position; a missing elevation is empty.
    QStringList mapped;
    for (int i = 0; i < w.dataVector()->shapeCount(); ++i)
        mapped << QString::fromStdString(w.dataVector()->shapeAt(i).fieldText("SiteName"));
    EXPECT_EQ(mapped, QStringList({"A", "B", "D"}));
    EXPECT_EQ(w.attribute(QStringLiteral("B"), QStringLiteral("Z(mamsl)")), QString());
    EXPECT_EQ(w.attribute(QStringLiteral("D"), QStringLiteral("Z(mamsl)")), QStringLiteral("980"));

    // The Log page says what the import did and which sites are not placed.
    const QString log = w.window->memLogPri->toPlainText();
    for (const char* line : {"  \"Site Info\": 5 rows read, 5 imported, 0 skipped (empty)",
                             "  \"Meter Discharge\": 4 rows read, 4 imported, 0 skipped (empty)",
                             "  Sheets missing, tables left empty: \"Site Standard\", \"Time Chemistry\"",
                             "  Site names trimmed of blanks: \"A\"",
                             "  \"Site Info\" rows without a SiteName: 1 (not on the map, skipped by the site loops)",
                             "Imported 9 rows from 2 sheets; 12 sheets missing.",
                             "Site Info: row 2 has no SiteName; it is skipped",
                             "Site Info: the site B has no number in Zcoord; its Z(mamsl) is empty",
                             "Site Info: the site C has no number in Xcoord; it is not on the map"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();

    // The evaluations pass over the site that is not on the map without complaint.
    w.window->memLogPri->clear();
    clicks::SetDown(w.ribbon(), "dx_btnEvaluateValue", true);
    EXPECT_TRUE(w.window->memLogPri->toPlainText().isEmpty()) << w.window->memLogPri->toPlainText().toStdString();
    EXPECT_EQ(w.attribute(QStringLiteral("D"), QStringLiteral("SiteName")), QStringLiteral("D"));
}


namespace {

using Kind = workbook::SheetColumn::Kind;

// The sites, at one place each, and site A's meter read at the start of
// April and of July 2010, 100 m3 a day: the rebuild gives A's discharges of
// April, May and June (3000, 3100, 3000), dated the first of the month after.
std::vector<Sheet> WellsWorkbook(const QStringList& sites)
{
    Sheet info{QStringLiteral("Site Info"),
               {{QStringLiteral("SiteName")},
                {QStringLiteral("Xcoord"), Kind::Number},
                {QStringLiteral("Ycoord"), Kind::Number},
                {QStringLiteral("Zcoord"), Kind::Number},
                {QStringLiteral("SiteType")}},
               {}};
    double x = 25;
    for (const QString& site : sites)
        info.rows.push_back({site, x += 0.1, -28.0, 1000.0, QStringLiteral("P")});
    Sheet meter{QStringLiteral("Meter Discharge"),
                {{QStringLiteral("SiteName")},
                 {QStringLiteral("DateTimeMeas"), Kind::DateTime},
                 {QStringLiteral("MeterReading"), Kind::Number},
                 {QStringLiteral("ConversionFactor"), Kind::Number}},
                {{QStringLiteral("A"), QDateTime(QDate(2010, 4, 1), QTime(0, 0)), 0.0, 1.0},
                 {QStringLiteral("A"), QDateTime(QDate(2010, 7, 1), QTime(0, 0)), 9100.0, 1.0}}};
    return {info, meter};
}

// The data page's column of that name.
int GridColumn(DataPage& page, const QString& name)
{
    for (int i = 0; i < page.model->columnCount(); ++i)
        if (page.model->headerData(i, Qt::Horizontal).toString() == name)
            return i;
    ADD_FAILURE() << name.toStdString() << " is not a column of the grid";
    return -1;
}

// A column of the data page's grid, row by row, as shown.
QStringList GridTexts(DataPage& page, int column)
{
    QStringList texts;
    for (int row = 0; row < page.model->rowCount(); ++row)
        texts << page.model->data(page.model->index(row, column)).toString();
    return texts;
}

// A column of the table, row by row, as the file holds it now.
QStringList FileTexts(db::Connection& connection, const QString& table, int column)
{
    db::Table fresh(connection, table);
    fresh.open();
    QStringList texts;
    for (fresh.first(); !fresh.eof(); fresh.next())
        texts << fresh.asString(column);
    return texts;
}

// How many rows of the file hold that value in that column.
int RowsHolding(const QString& database, const QString& table, const QString& column, const QVariant& value)
{
    db::Connection c;
    c.open(database);
    db::Query q(&c);
    q.addLine(QStringLiteral("SELECT count(*) FROM ") + db::Bracket(table) + QStringLiteral(" WHERE ") +
              db::Bracket(column) + QStringLiteral(" = :Value"));
    q.setParameter(QStringLiteral("Value"), value);
    q.open();
    return q.value(0).toInt();
}

} // namespace

// Two copies of the program on one monitoring database. What the second does
// to a row that the first's grid still shows (a discharge rebuild, a workbook
// imported again, an edit of the same row) is never overwritten from that
// grid: nothing is written, the page says which row and why, and shows the
// row as the file holds it (typing again then writes); a row gone is said to
// be gone.
TEST(MonitoringDatabase, AStaleDataPageRowIsNeverWrittenAndThePageSaysSo)
{
    const struct Case {
        const char* name;
        const char* table;
        int row;
        const char* column;
        const char* typed;
        std::function<void(Window& second, const QString& workbook, const QString& database)> meanwhile;
        const char* shownColumn; // a cell of the row after the refusal, and what it shows
        const char* shown;
        bool gone;
    } cases[] = {
        {"rebuilt: a reading of March added, every discharge a row later", "Time Discharge", 2, "Discharge m3", "1.25",
         [](Window& second, const QString&, const QString& database) {
             db::Connection c;
             c.open(database);
             c.exec(QStringLiteral("INSERT INTO [Meter Discharge] ([SiteName],[DateTimeMeas],[MeterReading],"
                                   "[ConversionFactor]) VALUES ('A',%1,-3100,1)")
                        .arg(EncodeDate(2010, 3, 1)));
             c.close();
             second.connect(database, kDatabaseEntry);
         },
         "DateTimeMeas", "2010/05/01", false},
        {"imported again: a site added at the top", "Site Info", 1, "Zcoord", "1234",
         [](Window& second, const QString& workbook, const QString&) {
             WriteWorkbook(workbook, WellsWorkbook({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
             second.connect(workbook, kWorkbookEntry);
         },
         "SiteName", "C", false},
        {"the same cell edited", "Site Info", 1, "Zcoord", "1222",
         [](Window& second, const QString&, const QString& database) {
             second.connect(database, kDatabaseEntry);
             second.chooseTable(QStringLiteral("Site Info"));
             second.type(0, GridColumn(second.page(), QStringLiteral("Zcoord")), QStringLiteral("1111"));
         },
         "Zcoord", "1111", false},
        {"imported again without the row", "Site Info", 2, "Zcoord", "1234",
         [](Window& second, const QString& workbook, const QString&) {
             WriteWorkbook(workbook, WellsWorkbook({QStringLiteral("A")}));
             second.connect(workbook, kWorkbookEntry);
         },
         "SiteName", nullptr, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString table = QString::fromLatin1(k.table);
        const QString columnName = QString::fromLatin1(k.column);
        const QString typed = QString::fromLatin1(k.typed);
        Window first;
        const QString workbook = first.folder.file(QStringLiteral("wells.xlsx"));
        const QString database = first.folder.file(QStringLiteral("wells.sqlite"));
        WriteWorkbook(workbook, WellsWorkbook({QStringLiteral("A"), QStringLiteral("B")}));
        first.connect(workbook, kWorkbookEntry);
        ASSERT_TRUE(first.dm().adoAccess.connected());
        first.chooseTable(table);
        DataPage& page = first.page();
        const int column = GridColumn(page, columnName);
        ASSERT_GE(column, 0);
        ASSERT_GE(page.model->rowCount(), k.row);
        EXPECT_TRUE(page.rowNotice()->isHidden());

        Window second;
        k.meanwhile(second, workbook, database);
        ASSERT_TRUE(second.dialogs().allAnswered());

        first.type(k.row - 1, column, typed);
        EXPECT_EQ(RowsHolding(database, table, columnName, typed.toDouble()), 0) << "written into another row";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.rowNotice()->isHidden(); }))
            << "the page did not say why nothing was written";
        EXPECT_EQ(page.rowNotice()->text(),
                  QStringLiteral("Row %1 of \"%2\"").arg(k.row).arg(table) +
                      (k.gone ? QStringLiteral(" is no longer in the database")
                              : QStringLiteral(" was changed in the database since it was read")) +
                      QStringLiteral(": \"%1\" was not written into \"%2\". The table has been read again and "
                                     "shows what the database holds now")
                          .arg(typed, columnName) +
                      (k.gone ? QStringLiteral(".") : QStringLiteral("; type the value again to change it.")));
        // The whole grid, not the row alone, shows the file as it is now.
        const int shownColumn = GridColumn(page, QString::fromLatin1(k.shownColumn));
        EXPECT_EQ(GridTexts(page, shownColumn), FileTexts(first.dm().adoAccess, table, shownColumn));
        if (!k.gone) {
            EXPECT_EQ(page.model->data(page.model->index(k.row - 1, shownColumn)).toString(),
                      QString::fromLatin1(k.shown));
        }
        EXPECT_TRUE(first.dialogs().allAnswered());
        if (k.gone) {
            EXPECT_LT(page.model->rowCount(), k.row);
            continue;
        }

        // Typed again on the row as it now is, the value is written there.
        first.type(k.row - 1, column, typed);
        EXPECT_TRUE(page.rowNotice()->isHidden());
        EXPECT_EQ(RowsHolding(database, table, columnName, typed.toDouble()), 1);
        EXPECT_EQ(page.model->data(page.model->index(k.row - 1, column)).toString(), typed);
        EXPECT_TRUE(first.dialogs().allAnswered());
    }
}

// The second copy's import is refused while another connection writes to the
// database: the first keeps the database it had, connected and shown.
TEST(MonitoringDatabase, AnImportRefusedWhileAnotherCopyWritesLeavesTheDatabaseConnected)
{
    Window w;
    const QString workbook = w.folder.file(QStringLiteral("wells.xlsx"));
    const QString database = w.folder.file(QStringLiteral("wells.sqlite"));
    WriteWorkbook(workbook, WellsWorkbook({QStringLiteral("A"), QStringLiteral("B")}));
    w.connect(workbook, kWorkbookEntry);
    w.chooseTable(QStringLiteral("Site Info"));
    ASSERT_EQ(w.page().model->rowCount(), 2);

    db::Connection other;
    other.open(database);
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    WriteWorkbook(workbook, WellsWorkbook({QStringLiteral("C")}));
    w.dialogs()
        .expectOpenFile(kCaption, workbook, kWorkbookEntry)
        .expectMessage(platform::MessageIcon::Error,
                       QStringLiteral("EDatabaseError error raised:") + QChar(10) +
                           QStringLiteral("The database %1 is in use by another connection (another program or "
                                          "another copy of this one holds a write lock on it); it was not "
                                          "replaced. Close it there and connect again.")
                               .arg(database));
    clicks::Click(w.ribbon(), "dx_btnDatabaseConnect");
    EXPECT_TRUE(w.dialogs().allAnswered());
    other.exec(QStringLiteral("ROLLBACK"));
    other.close();

    EXPECT_TRUE(w.dm().adoAccess.connected());
    EXPECT_EQ(w.dm().adoAccess.path(), database);
    EXPECT_EQ(w.window->StatusPanel(3), workbook);
    ASSERT_NE(w.dataVector(), nullptr);
    EXPECT_EQ(w.dataVector()->shapeCount(), 2);
    // The data page still shows the table its list names, and takes edits.
    EXPECT_EQ(w.page().cx_cmbData->currentText(), QStringLiteral("Site Info"));
    ASSERT_EQ(w.page().model->rowCount(), 2);
    EXPECT_EQ(w.page().model->data(w.page().model->index(1, 0)).toString(), QStringLiteral("B"));
    w.type(1, GridColumn(w.page(), QStringLiteral("Zcoord")), QStringLiteral("1300"));
    EXPECT_EQ(RowsHolding(database, QStringLiteral("Site Info"), QStringLiteral("Zcoord"), 1300), 1);
    EXPECT_TRUE(w.dialogs().allAnswered());
}

// An edit typed while another connection (sqlite3, another copy) holds the
// database's write lock is refused naming the database, the cell and the row;
// nothing is written and the grid shows the file's value. A connect then is
// refused saying what was not done; once the lock is let go, connecting and
// the same edit work.
TEST(MonitoringDatabase, AnEditWhileAnotherConnectionHoldsTheLockIsRefusedSayingWhereAndWritesNothing)
{
    // Refused at once instead of after the usual wait.
    struct LockWait {
        int kept = db::Connection::lockWait();
        LockWait() { db::Connection::setLockWait(50); }
        ~LockWait() { db::Connection::setLockWait(kept); }
    } lockWait;
    Window w;
    const QString workbook = w.folder.file(QStringLiteral("wells.xlsx"));
    const QString database = w.folder.file(QStringLiteral("wells.sqlite"));
    const QString table = QStringLiteral("Site Info");
    WriteWorkbook(workbook, WellsWorkbook({QStringLiteral("A"), QStringLiteral("B")}));
    w.connect(workbook, kWorkbookEntry);
    w.chooseTable(table);
    DataPage& page = w.page();
    const int column = GridColumn(page, QStringLiteral("Zcoord"));
    ASSERT_GE(column, 0);
    ASSERT_EQ(page.model->rowCount(), 2);
    const QStringList before = FileTexts(w.dm().adoAccess, table, column);

    db::Connection other;
    other.open(database);
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    w.dialogs().expectMessage(platform::MessageIcon::Error,
                              QStringLiteral("The database %1 is in use by another connection (another program or "
                                             "another copy of this one holds a write lock on it); \"1300\" typed "
                                             "into \"Zcoord\" of row 2 of \"Site Info\" was not written. Try "
                                             "again when the other program lets go of it.")
                                  .arg(database));
    w.type(1, column, QStringLiteral("1300"));
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(RowsHolding(database, table, QStringLiteral("Zcoord"), 1300), 0);
    EXPECT_EQ(FileTexts(w.dm().adoAccess, table, column), before);
    EXPECT_EQ(GridTexts(page, column), before);
    EXPECT_TRUE(page.rowNotice()->isHidden());

    // Connected again meanwhile, the discharge rebuild is refused the same way.
    w.dialogs().expectOpenFile(kCaption, database, kDatabaseEntry)
        .expectMessage(platform::MessageIcon::Error,
                       QStringLiteral("EDatabaseError error raised:") + QChar(10) +
                           QStringLiteral("The database %1 is in use by another connection (another program or "
                                          "another copy of this one holds a write lock on it); the discharges were "
                                          "not rebuilt and the database was not connected. Try again when the "
                                          "other program lets go of it.")
                               .arg(database));
    clicks::Click(w.ribbon(), "dx_btnDatabaseConnect");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_FALSE(w.dm().adoAccess.connected());
    other.exec(QStringLiteral("ROLLBACK"));
    other.close();

    w.connect(database, kDatabaseEntry);
    w.chooseTable(table);
    EXPECT_EQ(GridTexts(page, column), before);
    w.type(1, column, QStringLiteral("1300"));
    EXPECT_EQ(RowsHolding(database, table, QStringLiteral("Zcoord"), 1300), 1);
    EXPECT_EQ(page.model->data(page.model->index(1, column)).toString(), QStringLiteral("1300"));
    EXPECT_TRUE(w.dialogs().allAnswered());
}

// After a connect the table list reads "Select Table": the grid shows no
// table until one is chosen again.
TEST(MonitoringDatabase, AfterConnectTheDataPageShowsATableOnlyWhenItsListNamesOne)
{
    Window w;
    const QString first = w.folder.file(QStringLiteral("first.sqlite"));
    const QString second = w.folder.file(QStringLiteral("second.sqlite"));
    for (const auto& [path, sites] : {std::pair{first, "('A',25,-28,1000,'P'),('B',25.1,-28,1000,'P')"},
                                      std::pair{second, "('C',25,-28,1000,'P'),('D',25.1,-28,1000,'P'),"
                                                        "('E',25.2,-28,1000,'P')"}}) {
        WriteMonitoringDatabase(path);
        db::Connection c;
        c.open(path);
        c.exec(QStringLiteral("INSERT INTO [Site Info] ([SiteName],[Xcoord],[Ycoord],[Zcoord],[SiteType]) VALUES ") +
               QString::fromLatin1(sites));
    }
    w.connect(first, kDatabaseEntry);
    w.chooseTable(QStringLiteral("Site Info"));
    DataPage& page = w.page();
    ASSERT_EQ(page.model->rowCount(), 2);

    for (const QString& path : {second, first}) {
        SCOPED_TRACE(path.toStdString());
        w.connect(path, kDatabaseEntry);
        ASSERT_EQ(w.dm().adoAccess.path(), path);
        EXPECT_EQ(page.cx_cmbData->currentIndex(), -1);
        EXPECT_EQ(page.cx_cmbData->currentText(), QString());
        EXPECT_EQ(page.model->table(), nullptr);
        EXPECT_EQ(page.model->rowCount(), 0);
        EXPECT_EQ(page.model->columnCount(), 0);
        EXPECT_EQ(page.grdData->horizontalHeader()->count(), 0);

        w.chooseTable(QStringLiteral("Site Info"));
        EXPECT_EQ(page.model->rowCount(), path == first ? 2 : 3);
    }
    EXPECT_TRUE(w.dialogs().allAnswered());
}
