// "Discard" drops the unsaved work only when the command goes on: answered
// before Open, then the file chooser cancelled or a project that cannot be
// read, every change stays on the map and unsaved, so closing asks again and
// "Save" writes it, the drawn line into its layer's file.
#include "app/map_window.h"
#include "platform/archive/zip_archive.h"
#include "platform/gis/layer_io.h"
#include "platform/ribbon/ribbon.h"

#include <QFile>

#include <functional>

namespace {

using platform::MessageIcon;
using platform::SaveChoice;

// The window shown with a saved project whose map holds a layer of two
// lines, and a second project file, unreadable, in the recent-files list.
struct SavedProject : MapWindow {
    QString project = userFile("survey.kvn");
    QString broken = userFile("broken.kvn");
    gis::LayerVector* roads = nullptr;

    SavedProject()
    {
        showWindow();
        roads = &AddRoads();
        SaveAs(broken);
        SaveAs(project);
        QFile(broken).resize(10);
    }

    QString userFile(const char* name) const { return folder.userFolder() + QLatin1Char('/') + QLatin1String(name); }

    // A layer file of two lines, added with "Add layer" and looked at whole.
    gis::LayerVector& AddRoads()
    {
        gis::LayerVector roads("roads");
        roads.setCs(gis::CoordinateSystem::FromEpsg(4326));
        for (double y : {1.0, 2.0}) {
            gis::Shape& line = roads.createShape(gis::ShapeType::Arc);
            line.addPoint({0.5, y});
            line.addPoint({3.5, y});
        }
        gis::SaveLayer(roads, userFile("roads.shp").toStdString());
        dialogs().expectOpenFiles(QStringLiteral("Open GIS layer..."), {userFile("roads.shp")});
        clickToolbar(window.pelGIS->btnLayerAdd);
        EXPECT_TRUE(dialogs().allAnswered());
        window.gisMap->setVisibleExtent(gis::Extent(0, 0, 4, 4));
        return *window.gisLegend->currentLayer()->asVector();
    }
    void SaveAs(const QString& project)
    {
        dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
        clicks::Click(*window.Ribbon(), "Project|Save As...");
        EXPECT_TRUE(dialogs().allAnswered());
    }
    // The "Line" tool, two clicks on the map, then the edit "Select" tool.
    void DrawLine()
    {
        clickToolbar(window.pelGIS->btnEditLine);
        clickMap({1, 3});
        clickMap({3, 3});
        clickToolbar(window.pelGIS->btnEditSelect);
    }
};

int ShapesInFile(const QString& path) { return gis::OpenVectorLayer(path.toStdString())->shapeCount(); }

}  // namespace

TEST(DiscardOnGoing, OpenCancelledOrFailedKeepsEveryChangeUnsaved)
{
    const QString notRead = QStringLiteral("Unable to load tree structure, not enough data available.");
    // How Open ends after "Discard": its prompts and the user's gesture.
    const struct {
        const char* way;
        std::function<void(SavedProject&)> end;
    } endings[] = {
        {"Esc in the file chooser",
         [](SavedProject& w) {
             w.dialogs().expectOpenFile(QStringLiteral("Open Project File..."), QString());
             clicks::Click(*w.window.Ribbon(), "Project|Open");
         }},
        {"a project that cannot be read",
         [&](SavedProject& w) {
             w.dialogs().expectOpenFile(QStringLiteral("Open Project File..."), w.broken);
             w.dialogs().expectMessage(MessageIcon::Error, notRead);
             clicks::Click(*w.window.Ribbon(), "Project|Open");
         }},
        {"a recent project that cannot be read",
         [&](SavedProject& w) {
             w.dialogs().expectMessage(MessageIcon::Error, notRead);
             ribbon::ExtraPane& recent = *w.window.Ribbon()->extraPane();
             ASSERT_EQ(recent.itemText(1), w.broken);
             clicks::ClickMenuEntry(*w.window.Ribbon()->applicationMenu(), *recent.itemAction(1));
         }},
    };
    for (bool treeToo : {true, false}) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(treeToo ? "the project's question, " : "the layers' question, ") + ending.way);
            SavedProject w;
            if (treeToo) {
                w.dialogs().expectText(QStringLiteral("Please enter scenario name..."), QStringLiteral("Present day"));
                w.treeMenu(w.root(), "dx_btnTreeScenario");
            }
            w.DrawLine();
            ASSERT_EQ(w.roads->shapeCount(), 3);
            const QString question =
                treeToo ? w.project + QStringLiteral(" has changes that are not saved:\rthe object tree and its values; "
                                                     "edits of the layers roads\rSave them?")
                        : QStringLiteral("These layers have edits that are not saved:\rroads\rSave them?");

            w.dialogs().expectSaveDiscardCancel(question, SaveChoice::Discard);
            ending.end(w);
            EXPECT_TRUE(w.dialogs().allAnswered());
            // The map still shows the line, and closing asks about it again.
            EXPECT_EQ(w.window.gisMap->layer("roads"), w.roads);
            EXPECT_EQ(w.roads->shapeCount(), 3);
            w.dialogs().expectSaveDiscardCancel(question, SaveChoice::Cancel);
            EXPECT_FALSE(w.window.close());
            EXPECT_TRUE(w.dialogs().allAnswered());

            // "Save" writes it all: the line into the layer's file, the scenario into the project.
            clicks::Click(*w.window.Ribbon(), "Project|Save...");
            EXPECT_TRUE(w.dialogs().allAnswered());
            EXPECT_EQ(ShapesInFile(w.userFile("roads.shp")), 3);
            EXPECT_EQ(archive::ReadFileWhole(w.project).contains(QByteArray("P\0r\0e\0s\0e\0n\0t\0", 14)), treeToo);
            // Nothing is left unsaved: closing asks nothing.
            EXPECT_TRUE(w.window.close());
        }
    }
}
