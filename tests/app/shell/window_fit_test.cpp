// What the user must be able to reach and read at the window's least size and
// at a wide one: every page toolbar button on the screen (none behind the
// bar's overflow arrow) and status texts either whole or cut with "…" and
// shown whole as their tooltip, never clipped by the window's edge.
#include "app/shell/frm_main.h"
#include "map/map_status_bar.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "platform/widgets/flow_toolbar.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

const QSize kLeast(1024, 720);
const QSize kWide(1380, 820);

struct ShownWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};

    explicit ShownWindow(QSize size)
    {
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    void clickPage(QWidget* page)
    {
        QTabBar* bar = window.cx_pctMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window.cx_pctMain->indexOf(page)).center());
        ASSERT_EQ(window.cx_pctMain->currentWidget(), page);
        QCoreApplication::processEvents();
    }
};

// A label's text is the whole text, or a cut ending in "…" with the whole
// text as its tooltip; and the label lies inside its bar, on the screen.
void ExpectReadable(const QLabel& label, const QString& whole, const char* what)
{
    if (label.text() == whole) {
        EXPECT_TRUE(label.toolTip().isEmpty()) << what;
    } else {
        EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << what << ": " << label.text().toStdString();
        EXPECT_EQ(label.toolTip(), whole) << what;
    }
    const QWidget* bar = label.parentWidget();
    EXPECT_LE(label.geometry().right(), bar->rect().right()) << what << " runs past its bar";
    const QWidget* top = label.window();
    EXPECT_LE(label.mapTo(top, QPoint(label.width() - 1, 0)).x(), top->width() - 1) << what << " runs off the window";
    // The shown part is what fits in the label.
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width()) << what;
}

} // namespace

TEST(WindowFit, EveryPageToolbarButtonIsOnTheScreen)
{
    for (const QSize& size : {kLeast, kWide}) {
        ShownWindow w(size);
        ribbon::Ribbon& ribbon = *w.window.Ribbon();
        const struct {
            const char* toolbar;
            QWidget* page;
        } cases[] = {{"Log Toolbar", w.window.cx_tshLog}, {"Chart Toolbar", w.window.cx_tshChart}};
        for (const auto& c : cases) {
            w.clickPage(c.page);
            QToolBar* bar = ribbon.toolbar(QString::fromLatin1(c.toolbar));
            ASSERT_NE(bar, nullptr) << c.toolbar;
            for (QAction* action : bar->actions()) {
                if (action->isSeparator())
                    continue;
                QWidget* button = bar->widgetForAction(action);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible()) << c.toolbar << ": " << action->text().toStdString()
                                                 << " is behind the overflow arrow at " << size.width();
                EXPECT_TRUE(bar->rect().contains(button->geometry())) << action->text().toStdString();
            }
        }
        // The map toolbar's buttons that show carry their whole caption.
        w.clickPage(w.window.cx_tshSpatial);
        platform::FlowToolBar* map = w.window.dx_barSpatialToolbar;
        for (QAction* action : map->actions()) {
            QWidget* button = map->widgetForAction(action);
            if (!button || !button->isVisible())
                continue;
            EXPECT_LE(button->fontMetrics().horizontalAdvance(action->text()), button->contentsRect().width())
                << action->text().toStdString();
        }
        // The page toolbars take no width from the docks: the object tree
        // keeps the width it was built with.
        EXPECT_GE(w.window.vstTree->width(), 240) << size.width();
    }
}

TEST(WindowFit, StatusTextsShowWholeOrCutWithTheirWholeTextAsTooltip)
{
    const QString longMessage = QStringLiteral(
        "\"Electrical Conductivity mS/m\" has no standard at any site: the chart shows no bands and the markers "
        "keep one colour.");
    const QString shortMessage = QStringLiteral("Well-field run finished.");
    const QString longProject = QStringLiteral("/home/user/projects/groundwater/assessments/2026/"
                                               "northern catchments/review/Study Area North.kvp");
    for (const QSize& size : {kLeast, kWide}) {
        ShownWindow w(size);
        auto* message = w.window.findChild<QLabel*>(QStringLiteral("cx_lblStatusMessage"));
        ASSERT_NE(message, nullptr);
        for (const QString& text : {longMessage, shortMessage}) {
            w.window.SetStatusMessage(text);
            QCoreApplication::processEvents();
            EXPECT_EQ(w.window.StatusMessage(), text);
            ExpectReadable(*message, text, "the status message");
            // A message that fits is shown whole and is not squeezed to nothing.
            if (text == shortMessage)
                EXPECT_EQ(message->text(), text) << size.width();
            else
                EXPECT_GE(message->width(), 200) << "the message has no room at " << size.width();
        }
        // A long project path cut in its panel, the message still beside it.
        w.window.SetStatusPanel(1, longProject);
        w.window.SetStatusMessage(longMessage);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.window.StatusPanel(1), longProject);
        const QList<QLabel*> panels = w.window.dx_stbMain->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_GE(panels.size(), 2);
        ExpectReadable(*panels[1], longProject, "the project panel");
        ExpectReadable(*message, longMessage, "the status message beside a long project");
        EXPECT_GE(message->width(), 150) << size.width();
    }
}

TEST(WindowFit, TheMapCoordinateAndScaleAreReadableBesideTheSelectionReport)
{
    for (const QSize& size : {kLeast, kWide}) {
        ShownWindow w(size);
        w.clickPage(w.window.cx_tshSpatial);
        const int treeWidth = w.window.vstTree->width();
        // The mouse over the map writes its position into the last panel.
        QWidget* map = w.window.gisMap;
        QTest::mouseMove(map, map->rect().center());
        QTest::mouseMove(map, map->rect().center() + QPoint(3, 2));
        QCoreApplication::processEvents();
        // The panels' room takes nothing from the docks: the object tree keeps
        // the width it was built with.
        EXPECT_EQ(w.window.vstTree->width(), treeWidth) << size.width();
        gismap::SetSelectionReport(w.window.dx_stbMap, QStringLiteral("12 selected"));
        QCoreApplication::processEvents();
        // Nor does the selection report: the docks do not jump when it comes.
        QTest::mouseMove(map, map->rect().center() + QPoint(5, 4));
        QCoreApplication::processEvents();
        EXPECT_EQ(w.window.vstTree->width(), treeWidth) << size.width();
        const QString coordinate = gismap::StatusPanelText(w.window.dx_stbMap, 9);
        ASSERT_TRUE(coordinate.startsWith(QStringLiteral("X : "))) << coordinate.toStdString();
        QLabel* panel = gismap::StatusPanel(w.window.dx_stbMap, 9);
        ASSERT_NE(panel, nullptr);
        ExpectReadable(*panel, coordinate, "the coordinate");
        // A scale cut short cannot be read: it shows whole beside the coordinate.
        QLabel* scale = gismap::StatusPanel(w.window.dx_stbMap, 7);
        ASSERT_NE(scale, nullptr);
        ASSERT_FALSE(gismap::StatusPanelText(w.window.dx_stbMap, 7).isEmpty());
        EXPECT_EQ(scale->text(), gismap::StatusPanelText(w.window.dx_stbMap, 7)) << size.width();
        auto* report = w.window.dx_stbMap->findChild<QLabel*>(QStringLiteral("panelSelection"));
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->text(), QStringLiteral("12 selected"));
        // The report takes its text's width, no more; the coordinate the rest.
        EXPECT_LE(report->width(), report->sizeHint().width()) << size.width();
        EXPECT_GE(panel->width(), report->width()) << size.width();
    }
}

