// Every command that saves to a file the user names asks before an existing
// file is replaced, also when the name gets its extension after the chooser
// closed: No leaves the file as it was, Yes replaces it.
#include "app/spatial/frm_export.h"
#include "app/shell/frm_main.h"
#include "map/map_component.h"
#include "platform/chart/chart_export.h"
#include "platform/dialogs/save_file_name.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"
#include "test_files.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QComboBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using test_files::fileBytes;
using test_files::writeFile;

// A shown main window with one point layer "wells" built in memory, a scratch folder for target
// files, and the program folder's scripted dialogs.
struct SaveWindow {
    ProgramFolder folder;
    // Members are built in declaration order, so folder must come before window, which takes
    // folder.context().
    TfrmMain window{folder.context()};
    QTemporaryDir work;

    SaveWindow()
    {
        clicks::ShowWindow(window);
        auto layer = std::make_unique<gis::LayerVector>("wells");
        // One point, so that the layer commands have a shape to write.
        layer->createShape(gis::ShapeType::Point).addPoint({1, 1});
        window.gisMap->addLayer(std::move(layer));
    }
    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }

    // The export dialog, once open, answered as the user does: the layer
    // picked in its list, the first extent clicked, then the export button.
    void answerExportDialog()
    {
        // The handler is kept in the answer member so that it outlives this call and still exists
        // when the command opens the dialog.
        answer = std::make_unique<clicks::WhenModal<TfrmExport>>([](TfrmExport& dialog) {
            clicks::PickFromList(*dialog.cmbLayersList, QStringLiteral("wells"));
            QAbstractButton* extent = dialog.rgpExtentItems->button(0);
            // The click is 6 pixels from the button's left edge at half its height.
            QTest::mouseClick(extent, Qt::LeftButton, {}, QPoint(6, extent->height() / 2));
            // An ASSERT inside the lambda ends only the lambda, not the test.
            ASSERT_EQ(dialog.ExtentIndex(), 0);
            QTest::mouseClick(dialog.btnExport, Qt::LeftButton);
        });
    }
    // A button of the "Log" page's toolbar, clicked with the page in front.
    void log(const char* key)
    {
        // The Log page is brought to the front first, and then the key's ribbon button is clicked.
        clicks::ClickPage(*window.cx_pctMain, window.cx_tshLog);
        clicks::Click(*window.Ribbon(), key);
    }
    QString path(const QString& name) const { return work.filePath(name); }
    std::unique_ptr<clicks::WhenModal<TfrmExport>> answer;
};

}  // namespace

// Each case runs twice against one prepared file: No first, then Yes. The typed name has no
// extension, so the question must be about the name the command completes.
TEST(SaveReplace, EverySavePathAsksBeforeReplacingAnExistingFile)
{
    struct Case {
        const char* name;
        QString caption;     // the chooser's; empty where the name is typed on the ribbon
        QString typed;       // what the user typed, without extension
        QString written;     // the file that would be replaced
        std::function<void(SaveWindow&)> run;
    };
    const Case cases[] = {
        {"project Save As", QStringLiteral("Save Project File As..."), QStringLiteral("p"), QStringLiteral("p.kvn"),
         [](SaveWindow& w) { clicks::ClickApplicationMenu(*w.window.Ribbon(), "Save As..."); }},
        {"project export", QStringLiteral("Export Project File..."), QStringLiteral("out"), QStringLiteral("out.zip"),
         [](SaveWindow& w) { clicks::ClickApplicationMenu(*w.window.Ribbon(), "Export"); }},
        {"log", QStringLiteral("Save Output..."), QStringLiteral("log"), QStringLiteral("log.txt"),
         [](SaveWindow& w) { w.log("dx_btnLogPriSaveClick"); }},
        {"layer export", QStringLiteral("Export vector layer..."), QStringLiteral("wells"), QStringLiteral("wells.shp"),
         [](SaveWindow& w) {
             w.answerExportDialog();
             clicks::Click(*w.window.Ribbon(), "dx_btnLayerExport");
         }},
        {"chart export", QStringLiteral("Export Chart"), QStringLiteral("chart"), QStringLiteral("chart.png"),
         [](SaveWindow& w) {
             // A plain 60 by 40 widget stands as the chart, and the scripted dialogs are passed
             // straight to ExportChart.
             QWidget chart;
             chart.resize(60, 40);
             chart::ExportChart(chart, *w.folder.dialogs);
         }},
        {"edited layer made in memory", QStringLiteral("Save layer wells as..."), QStringLiteral("wells"),
         QStringLiteral("wells.gpkg"),
         [](SaveWindow& w) {
             gis::Layer* layer = w.window.gisMap->layer("wells");
             layer->setUnsavedEdits(true);
             w.window.pelGIS->LayerSaveEdits(*layer);
         }},
        {"converter output", QString(), QStringLiteral("points"), QStringLiteral("points.txt"),
         [](SaveWindow& w) {
             // Both coordinate systems are set to EPSG 4326, so the conversion has a source and a
             // target.
             w.window.FSourceCS = gis::CoordinateSystem::FromEpsg(4326);
             w.window.FTargetCS = gis::CoordinateSystem::FromEpsg(4326);
             // The output name is typed on the ribbon without an extension, so no chooser is
             // expected in this case.
             clicks::TypeOver(*w.window.Ribbon(), "cx_edtConverterOutputFile", w.path(QStringLiteral("points")));
             w.window.memLogPri->setPlainText(QStringLiteral("25.5,-28.5,120,BH1"));
             clicks::Click(*w.window.Ribbon(), "dx_btnConverterConversion");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so no answer or state carries over.
        SaveWindow w;
        // The project export packs the open project, so there is one.
        if (QLatin1String(c.name) == QLatin1String("project export")) {
            // The chooser for this Save As is answered with open.kvn, a name different from the
            // case's target.
            w.dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), w.path(QStringLiteral("open.kvn")));
            clicks::ClickApplicationMenu(*w.window.Ribbon(), "Save As...");
        }
        if (c.caption.isEmpty()) {
            // The converter also needs an input file, typed into its ribbon box before the command
            // runs.
            writeFile(w.path(QStringLiteral("in.txt")), "25.5,-28.5,120,BH1\n");
            clicks::TypeOver(*w.window.Ribbon(), "cx_cmbConverterInputFile", w.path(QStringLiteral("in.txt")));
        }
        const QString target = w.path(c.written);
        writeFile(target, "the user's file");
        // No comes first, so the Yes round starts from the user's bytes; in the other order, the
        // No round would only check a file the program wrote.
        for (const bool answer : {false, true}) {
            if (!c.caption.isEmpty())
                w.dialogs().expectSaveFile(c.caption, w.path(c.typed));
            // ReplaceQuestion gets the full target path with its extension, so the question must
            // name the completed file, not the typed one.
            w.dialogs().expectYesNo(platform::ReplaceQuestion(target), answer);
            c.run(w);
            // allAnswered fails when a scripted answer was never asked for, so a command that
            // replaces without asking is caught here.
            EXPECT_TRUE(w.dialogs().allAnswered());
            if (answer)
                EXPECT_NE(fileBytes(target), QByteArray("the user's file"));
            else
                EXPECT_EQ(fileBytes(target), QByteArray("the user's file"));
        }
    }
}

// The chooser asked about "p.kvn" (it did not exist); its twin "p.ttkgp" did.
TEST(SaveReplace, SaveAsAsksBeforeReplacingAnOrphanTwin)
{
    // Answering No about the twin stops the whole Save As: p.kvn is not written, the twin keeps
    // its bytes, and the status panel still reads "None".
    SaveWindow w;
    const QString twin = w.path(QStringLiteral("p.ttkgp"));
    writeFile(twin, "[Layer1]\nName=mine\nPath=mine.shp\n");
    w.dialogs()
        .expectSaveFile(QStringLiteral("Save Project File As..."), w.path(QStringLiteral("p.kvn")))
        .expectYesNo(platform::ReplaceQuestion(twin), false);
    clicks::ClickApplicationMenu(*w.window.Ribbon(), "Save As...");
    EXPECT_FALSE(QFile::exists(w.path(QStringLiteral("p.kvn"))));
    EXPECT_EQ(fileBytes(twin), QByteArray("[Layer1]\nName=mine\nPath=mine.shp\n"));
    EXPECT_EQ(w.window.StatusPanel(1), QStringLiteral("None"));
}

TEST(SaveReplace, TheSuffixComesFromTheChosenFilterEntry)
{
    const struct {
        const char* entry;
        const char* suffix;
    } cases[] = {
        {"Karvelin Project (*.kvn)", "kvn"},
        {"OGR Warpper for Vector Format (*.gpkg *.geojson)", "gpkg"},
        {"All files (*)", ""},
        {"", ""},
    };
    // FilterSuffix takes the first pattern's extension, so "*.gpkg *.geojson" gives "gpkg", while
    // "*" and an empty entry give an empty suffix.
    for (const auto& c : cases)
        EXPECT_EQ(platform::FilterSuffix(QString::fromLatin1(c.entry)), QString::fromLatin1(c.suffix)) << c.entry;
}
