// A walk over every command of the ribbon table in the shown window: which
// commands are enabled at start, after a monitoring database is connected and
// with a tree node focused, and that each enabled one answers a mouse click on
// its own button or menu entry (and a disabled one does not).
#include "app/shell/frm_main.h"
#include "app/shell/ribbon_table.h"
#include "map/map_controls.h"
#include "model/kinds.h"
#include "model/object_kinds.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QContextMenuEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>

namespace {

using ribbon::Kind;
using ribbon::Place;

// The tree menu's items that follow the focused node's kind; all others are
// enabled whatever is focused.
const std::map<QString, std::int32_t> kTreeItemKind = {
    {"dx_btnTreeScenario", okStudyArea},
    {"dx_btnTreeDelineateQuat", okScenario},
    {"dx_btnTreeDelineateUnit", okScenario},
    {"dx_btnTreeWellField", okUnit},
    {"dx_btnTreeRecharge", okUnit},
    {"dx_btnTreeBaseflow", okUnit},
    {"dx_btnTreeDelineateBorehole", okWellfield},
    {"dx_btnTreeDelineateNoflow", okWellfield},
    {"dx_btnTreeDelineateRiver", okWellfield},
    {"dx_btnTreeDelineateWetland", okWellfield},
    {"dx_btnTreeZoneRadius", okWellfield},
    {"dx_btnTreeZoneFracture", okWellfield},
    {"dx_btnTreeZoneRiver", okWellfield},
    {"dx_btnTreeZoneWetland", okWellfield},
};

// Whether a command is enabled with a node of that kind focused (the study
// area at start, before any node was clicked: only the scenario item).
bool ExpectedEnabled(const QString& key, std::int32_t focusedKind)
{
    if (key == QLatin1String("dx_btnWellfieldPump"))
        return false;  // the pump schedule has no workflow and stays disabled
    const auto tree = kTreeItemKind.find(key);
    return tree == kTreeItemKind.end() || tree->second == focusedKind;
}

bool IsClickable(const ribbon::ItemSpec& spec)
{
    return spec.isCommand() || spec.kind == Kind::CheckBox;
}

struct Walk {
    ProgramFolder folder;
    TfrmMain window{folder.context()};
    ribbon::Ribbon& ribbon = *window.Ribbon();
    tree::Node* scenario = nullptr;
    tree::Node* unit = nullptr;
    tree::Node* wellfield = nullptr;

    Walk()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    tree::Node* add(tree::Node* parent, std::int32_t kind, const char* name)
    {
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        object->ObjName = name;
        return window.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox,
                                      tree::CheckState::Ticked);
    }

    // Every command, check box, sub-menu and editor of the table against the
    // expected state.
    void expectStates(std::int32_t focusedKind, const char* moment)
    {
        for (const RibbonRow& row : RibbonTable()) {
            const ribbon::ItemSpec& spec = row.spec;
            const QString key = spec.key();
            if (spec.kind == Kind::Label)
                continue;
            QAction* action = ribbon.action(key);
            QWidget* editor = ribbon.editor(key);
            ASSERT_TRUE(action || editor) << key.toStdString();
            const bool enabled = action ? action->isEnabled() : editor->isEnabled();
            const bool expected = action ? ExpectedEnabled(key, focusedKind) : true;
            EXPECT_EQ(enabled, expected) << key.toStdString() << " " << moment;
            // The widget the user sees follows its command.
            if (QWidget* widget = clicks::CommandWidget(ribbon, key)) {
                EXPECT_EQ(widget->isEnabled(), expected) << key.toStdString() << " " << moment;
            }
        }
    }

    // A left click on the node focuses it; the right button opens the tree menu
    // with its items enabled for that node.
    void rightClickNode(tree::Node* node)
    {
        window.vstTree->expandAll();
        const QRect place = window.vstTree->visualRect(window.FTree->indexFromNode(node));
        ASSERT_TRUE(place.isValid());
        QWidget* viewport = window.vstTree->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, place.center());
        ASSERT_EQ(window.FNode, node);
        QTest::mouseClick(viewport, Qt::RightButton, {}, place.center());
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, place.center(), viewport->mapToGlobal(place.center()));
        QCoreApplication::sendEvent(viewport, &menuEvent);
        QMenu* menu = ribbon.popup(QStringLiteral("dx_popTree"));
        ASSERT_TRUE(menu && menu->isVisible()) << "the tree menu did not open";
        menu->hide();
    }

    // Brings a page of the main page control forward by its tab.
    void clickPage(QWidget* page)
    {
        QTabBar* bar = window.cx_pctMain->tabBar();
        const int index = window.cx_pctMain->indexOf(page);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(window.cx_pctMain->currentWidget(), page);
    }

    // Clicks a command whose handler was taken off: it must answer by its
    // signal (and a toggle by its state) when enabled, and not at all when not.
    void expectClickAnswers(const ribbon::ItemSpec& spec)
    {
        const QString key = spec.key();
        QAction* action = ribbon.action(key);
        if (spec.place == Place::Toolbar)
            clickPage(spec.container == QLatin1String("Log Toolbar") ? window.cx_tshLog : window.cx_tshChart);
        // A tick box's click changes its state; a command's click triggers it.
        QSignalSpy triggered(action, spec.kind == Kind::CheckBox ? &QAction::toggled : &QAction::triggered);
        const bool wasDown = action->isChecked();
        clicks::Click(ribbon, key);
        const int expectedCount = action->isEnabled() ? 1 : 0;
        EXPECT_EQ(triggered.count(), expectedCount) << key.toStdString();
        if (action->isCheckable() && action->isEnabled()) {
            // A down toggle of an exclusive group stays down.
            const bool exclusiveDown = spec.exclusiveGroup > 0 && wasDown;
            EXPECT_EQ(action->isChecked(), exclusiveDown ? true : !wasDown) << key.toStdString();
        }
    }
};

} // namespace

TEST(RibbonWalk, EveryCommandHasItsStateAndAnswersAClickOnItsWidget)
{
    Walk w;
    ASSERT_FALSE(w.window.TerminationRequested());
    w.expectStates(okStudyArea, "at start");

    // Connected to a monitoring database through the application menu.
    const QString monitoring = w.folder.file(QStringLiteral("Monitoring.sqlite"));
    WriteMonitoringDatabase(monitoring);
    w.folder.dialogs->expectOpenFile(QStringLiteral("Connect to database..."), monitoring,
                                     QStringLiteral("Karvelin Database (*.sqlite)"));
    clicks::Click(w.ribbon, "dx_btnDatabaseConnect");
    ASSERT_TRUE(w.folder.dialogs->allAnswered());
    ASSERT_TRUE(w.folder.dm.adoAccess.connected());
    w.expectStates(okStudyArea, "after connecting");

    // A well field focused and its menu opened.
    tree::Node* root = w.window.FTree->topLevel().front().get();
    w.scenario = w.add(root, okScenario, "S1");
    w.unit = w.add(w.scenario, okUnit, "U1");
    w.wellfield = w.add(w.unit, okWellfield, "WF1");
    w.rightClickNode(w.wellfield);
    w.expectStates(okWellfield, "with a well field focused");

    // The clicks reach the commands, not their workflows: every handler is
    // taken off first (a command with one had it on its trigger).
    QSet<QString> withHandler;
    for (const RibbonRow& row : RibbonTable())
        if (row.handler)
            withHandler.insert(row.spec.key());
    for (const RibbonRow& row : RibbonTable()) {
        QAction* action = w.ribbon.action(row.spec.key());
        if (!action)
            continue;
        if (row.spec.isCommand()) {
            EXPECT_EQ(QObject::disconnect(action, &QAction::triggered, &w.ribbon, nullptr),
                      withHandler.contains(row.spec.key()))
                << row.spec.key().toStdString();
        }
        QObject::disconnect(action, nullptr, &w.ribbon, nullptr);
    }

    // The ribbon's tabs, the application menu and the page toolbars.
    for (const RibbonRow& row : RibbonTable())
        if (IsClickable(row.spec) && row.spec.place != Place::Popup)
            w.expectClickAnswers(row.spec);

    // The tree menu for each kind of node, sub-menus included.
    w.clickPage(w.window.cx_tshSpatial);
    for (tree::Node* node : {root, w.scenario, w.unit, w.wellfield}) {
        w.rightClickNode(node);
        for (const RibbonRow& row : RibbonTable()) {
            const ribbon::ItemSpec& spec = row.spec;
            if (spec.container != QLatin1String("dx_popTree") || !IsClickable(spec))
                continue;
            // A sub-menu's items are reached only through an enabled sub-menu.
            if (!spec.parent.isEmpty() && !w.ribbon.action(spec.parent)->isEnabled())
                continue;
            w.expectClickAnswers(spec);
        }
    }

    // The legend's menu: its own commands among the map's.
    for (const char* key : {"dx_btnLayerExport", "dx_btnLayerProperties"})
        w.expectClickAnswers(*w.ribbon.item(QString::fromLatin1(key)));
}

TEST(RibbonWalk, LegendMenuHoldsTheMapsLayerCommandsTheExportAndTheMinimap)
{
    Walk w;
    QMenu* menu = w.ribbon.popup(QStringLiteral("dx_popLegend"));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries.join(QLatin1Char('|')).toStdString(),
              "Add layer|New layer|Clear all layers|Properties...|Remove|-|Export Layer|-|Add minimap|Remove minimap");

    // A right click on the legend opens it; "Remove" there removes the
    // legend's current layer after the question, as the toolbar's command does.
    const int before = w.window.gisMap->layerCount();
    ASSERT_GT(before, 0);
    QWidget* legend = w.window.gisLegend->viewport();
    QTest::mouseClick(legend, Qt::RightButton, {}, QPoint(20, 8));
    ASSERT_TRUE(menu->isVisible()) << "the right button did not open the legend's menu";
    menu->hide();
    QAction* remove = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Remove"))
            remove = action;
    ASSERT_NE(remove, nullptr);
    w.folder.dialogs->expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), false);
    clicks::ClickMenuEntry(*menu, *remove);
    EXPECT_TRUE(w.folder.dialogs->allAnswered());
    EXPECT_EQ(w.window.gisMap->layerCount(), before);
}
