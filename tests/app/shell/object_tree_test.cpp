// The main window's object tree: the context menu by node kind, the add and
// delete commands, ticks, the tree stream, the click that shows an object in
// the inspector and the edit that recalculates a method.
#include "app/shell/frm_main.h"
#include "app/shell/ribbon_table.h"
#include "model/baseflow_methods.h"
#include "model/kinds.h"
#include "base/number_format.h"
#include "model/object_borehole.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "model/recharge_methods.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "platform/tree/tree_stream.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

struct TreeWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};

    TreeWindow() { clicks::ShowWindow(window); }

    tree::Node* root() const { return window.FTree->topLevel().front().get(); }

    // A node made as the creators make them: ticked, kind and picture set.
    template <class T = TObjectBase>
    T& add(tree::Node* parent, std::int32_t kind, const char* name, tree::Node** node = nullptr)
    {
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        object->ObjImage = kind == okUnit ? kImageQuaternary : kind;
        object->ObjName = std::string(name);
        T& result = static_cast<T&>(*object);
        tree::Node* n = window.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox,
                                               tree::CheckState::Ticked);
        if (node)
            *node = n;
        return result;
    }

    void click(tree::Node* node) { clicks::ClickTreeNode(window, node); }

    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }
    platform::InspectorWidget& inspector() { return *window.nxtInspector; }

    QString shown(const char* caption) const
    {
        const int row = window.nxtInspector->findRow(QString::fromUtf8(caption));
        return row < 0 ? QStringLiteral("(no row)") : window.nxtInspector->valueText(row);
    }
    // The current value of the property the captioned row is bound to, as a row shows it.
    QString current(const TObjectBase& object, const char* caption) const
    {
        const int row = window.nxtInspector->findRow(QString::fromUtf8(caption));
        if (row < 0)
            return QStringLiteral("(no row)");
        const auto value = GetProperty(object, window.nxtInspector->row(row).property);
        return value ? QString::fromStdString(FormatGeneral(std::get<double>(*value))) : QString();
    }

    bool enabled(const char* key) const { return window.Ribbon()->action(QString::fromLatin1(key))->isEnabled(); }

    // The user's way to a tree command: a click on the node, a right click
    // that opens the menu, a click on the menu's entry.
    void menu(tree::Node* node, const char* key)
    {
        clicks::TreeMenuCommand(window, node, key);
    }
    // The same below the nodes, where the current node stays as it is.
    void menuBelowTheNodes(const char* key)
    {
        QMenu* popup = clicks::OpenTreeMenuAt(window, clicks::BelowTheNodes(window));
        ASSERT_NE(popup, nullptr);
        clicks::ClickTreeMenuEntry(window, *popup, key);
    }
    // The menu opened with a right click on the node (which becomes the
    // current one), looked at and closed again.
    void openMenu(tree::Node* node)
    {
        QMenu* popup = clicks::OpenTreeMenuAt(window, clicks::NodePlace(window, node).center());
        if (popup)
            popup->hide();
    }
    void openMenuBelowTheNodes()
    {
        QMenu* popup = clicks::OpenTreeMenuAt(window, clicks::BelowTheNodes(window));
        if (popup)
            popup->hide();
    }
    // A page of the main window brought to the front by a click on its tab.
    void clickPage(QWidget* page) { clicks::ClickPage(*window.cx_pctMain, page); }
};

const char* const kKindItems[] = {
    "dx_btnTreeScenario",          "dx_btnTreeWellField",       "dx_btnTreeDelineateQuat",
    "dx_btnTreeDelineateUnit",     "dx_btnTreeDelineateBorehole", "dx_btnTreeDelineateNoflow",
    "dx_btnTreeDelineateRiver",    "dx_btnTreeDelineateWetland", "dx_btnTreeRecharge",
    "dx_btnTreeBaseflow",          "dx_btnTreeZoneRadius",      "dx_btnTreeZoneFracture",
    "dx_btnTreeZoneRiver",         "dx_btnTreeZoneWetland",
};

bool built(const QString& key)
{
    for (const RibbonRow& row : RibbonTable()) {
        if (row.handler && (row.spec.key() == key || row.spec.parent == key))
            return true;
    }
    return false;
}

TTimeSeriesArray series(std::initializer_list<double> values)
{
    TTimeSeriesArray s;
    for (double v : values)
        s.push_back({0, v});
    return s;
}

} // namespace

TEST(ObjectTreeMenu, ItemsFollowTheCurrentNodesKind)
{
    TreeWindow t;
    // At the start, with no current node: the scenario and the two delete items.
    EXPECT_EQ(t.window.FNode, nullptr);
    EXPECT_TRUE(t.enabled("dx_btnTreeScenario"));
    EXPECT_FALSE(t.enabled("dx_btnTreeWellField"));
    EXPECT_TRUE(t.enabled("dx_btnTreeDeleteSelected"));
    EXPECT_TRUE(t.enabled("dx_btnTreeDeleteAll"));

    // What each kind offers; items of workflows not built yet stay disabled.
    const struct {
        std::int32_t kind;
        std::set<std::string> offered;
    } cases[] = {
        {okStudyArea, {"dx_btnTreeScenario"}},
        {okScenario, {"dx_btnTreeDelineateQuat", "dx_btnTreeDelineateUnit"}},
        {okWellfield,
         {"dx_btnTreeDelineateBorehole", "dx_btnTreeDelineateNoflow", "dx_btnTreeDelineateRiver",
          "dx_btnTreeDelineateWetland", "dx_btnTreeZoneRadius", "dx_btnTreeZoneFracture", "dx_btnTreeZoneRiver",
          "dx_btnTreeZoneWetland"}},
        {okUnit, {"dx_btnTreeWellField", "dx_btnTreeRecharge", "dx_btnTreeBaseflow"}},
        {okBorehole, {}},
        {okRiver, {}},
        {okChloride, {}},
        {okHerold, {}},
    };
    for (const auto& c : cases) {
        tree::Node* node = t.root();
        if (c.kind != okStudyArea)
            t.add(t.root(), c.kind, "node", &node);
        t.click(node);
        t.openMenu(node);
        for (const char* key : kKindItems) {
            const bool expected = c.offered.count(key) && built(QString::fromLatin1(key));
            EXPECT_EQ(t.enabled(key), expected) << "kind " << c.kind << ": " << key;
        }
        EXPECT_TRUE(t.enabled("dx_btnTreeDeleteSelected"));
        EXPECT_TRUE(t.enabled("dx_btnTreeDeleteAll"));
    }
    // The two add commands of the tree itself are built.
    t.click(t.root());
    t.openMenu(t.root());
    EXPECT_TRUE(t.enabled("dx_btnTreeScenario"));
    tree::Node* unit = nullptr;
    t.add(t.root(), okUnit, "U", &unit);
    t.click(unit);
    t.openMenu(unit);
    EXPECT_TRUE(t.enabled("dx_btnTreeWellField"));
    EXPECT_FALSE(t.enabled("dx_btnTreeScenario"));

    // A node without an object, or no current node (after Delete All), leaves
    // the items as they are.
    tree::Node* empty = t.window.FTree->addChild(t.root(), nullptr, tree::CheckType::CheckBox);
    t.click(empty);
    t.openMenu(empty);
    EXPECT_TRUE(t.enabled("dx_btnTreeWellField"));
    t.dialogs().expectYesNo(QStringLiteral("Are you sure you want to delete all nodes?"), true);
    t.menu(empty, "dx_btnTreeDeleteAll");
    ASSERT_EQ(t.window.FNode, nullptr);
    t.openMenuBelowTheNodes();
    EXPECT_TRUE(t.enabled("dx_btnTreeWellField"));
    EXPECT_TRUE(t.dialogs().allAnswered());
}

// A right click on a node that was not clicked before makes it the current
// node: its page shows and the menu offers its kind's commands, so a command
// never acts on the node clicked earlier.
TEST(ObjectTreeMenu, ARightClickMakesThePointedNodeCurrent)
{
    TreeWindow t;
    tree::Node* unit = nullptr;
    t.add(t.root(), okUnit, "U", &unit);
    t.window.vstTree->expandAll();
    t.click(t.root());
    ASSERT_EQ(t.window.FNode, t.root());

    QWidget* viewport = t.window.vstTree->viewport();
    const QPoint at = t.window.vstTree->visualRect(t.window.FTree->indexFromNode(unit)).center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QMenu* menu = t.window.Ribbon()->popup(QStringLiteral("dx_popTree"));
    ASSERT_NE(menu, nullptr);
    menu->hide();

    EXPECT_EQ(t.window.FNode, unit);
    EXPECT_EQ(t.window.nxtInspector->object(), unit->object.get());
    EXPECT_TRUE(t.enabled("dx_btnTreeWellField"));
    EXPECT_FALSE(t.enabled("dx_btnTreeScenario"));

    // A right click on the empty area below the nodes keeps the current node.
    const QPoint empty(at.x(), t.window.vstTree->visualRect(t.window.FTree->indexFromNode(unit)).bottom() + 10);
    ASSERT_FALSE(t.window.vstTree->indexAt(empty).isValid());
    QTest::mouseClick(viewport, Qt::RightButton, {}, empty);
    QContextMenuEvent below(QContextMenuEvent::Mouse, empty, viewport->mapToGlobal(empty));
    QApplication::sendEvent(viewport, &below);
    menu->hide();
    EXPECT_EQ(t.window.FNode, unit);
}

TEST(ObjectTreeCommands, AddScenarioAndWellField)
{
    TreeWindow t;
    const QString scenarioPrompt = QStringLiteral("Please enter scenario name...");
    const QString wellFieldPrompt = QStringLiteral("Please enter well field name...");

    // Cancel and an empty answer change nothing.
    t.dialogs().expectText(scenarioPrompt, std::nullopt).expectText(scenarioPrompt, QString());
    t.menu(t.root(), "dx_btnTreeScenario");
    t.menu(t.root(), "dx_btnTreeScenario");
    EXPECT_EQ(t.window.FTree->nodeCount(), 1);

    t.dialogs().expectText(scenarioPrompt, QStringLiteral("S1"));
    t.menu(t.root(), "dx_btnTreeScenario");
    ASSERT_EQ(t.root()->children.size(), 1u);
    tree::Node* s1 = t.root()->children[0].get();
    EXPECT_EQ(s1->object->ObjType, okScenario);
    EXPECT_EQ(s1->object->ObjImage, 1);
    EXPECT_EQ(s1->object->ObjName, "S1");
    EXPECT_EQ(s1->checkType, tree::CheckType::CheckBox);
    EXPECT_EQ(s1->checkState, tree::CheckState::Ticked);
    EXPECT_EQ(t.window.FNode, t.root());  // the new node is neither focused nor shown
    EXPECT_EQ(t.inspector().object(), t.root()->object.get());
    EXPECT_TRUE(t.window.vstTree->isExpanded(t.window.FTree->indexFromNode(t.root())));

    // Items enabled earlier act only when the current node is still of their
    // kind: a node without an object leaves the menu as it was for the study
    // area, and its scenario item asks nothing.
    tree::Node* bare = t.window.FTree->addChild(t.root(), nullptr, tree::CheckType::CheckBox);
    t.menu(bare, "dx_btnTreeScenario");
    EXPECT_EQ(t.window.FTree->nodeCount(), 3);

    tree::Node* unit = nullptr;
    t.add(s1, okUnit, "U1", &unit);
    t.click(unit);
    const int unitRows = t.inspector().rowCount();
    t.dialogs().expectText(wellFieldPrompt, QStringLiteral("WF"));
    t.menu(unit, "dx_btnTreeWellField");
    EXPECT_EQ(t.window.FNode, unit);
    ASSERT_EQ(unit->children.size(), 1u);
    const tree::Node* wf = unit->children[0].get();
    const auto& field = static_cast<const TObjectWellfield&>(*wf->object);
    EXPECT_EQ(field.ObjType, okWellfield);
    EXPECT_EQ(field.ObjImage, 2);
    EXPECT_EQ(field.ObjName, "WF");
    EXPECT_EQ(field.PumpSteps, 1);
    EXPECT_EQ(field.DrawdownF, 0.136);
    EXPECT_EQ(field.AbsHigh, -1);
    EXPECT_EQ(wf->checkState, tree::CheckState::Ticked);
    EXPECT_EQ(t.window.FNode, unit);
    EXPECT_EQ(t.inspector().rowCount(), unitRows);
    EXPECT_EQ(t.inspector().object(), unit->object.get());

    // The well-field item, still enabled for the unit, asks nothing on the node without an object.
    t.menu(bare, "dx_btnTreeWellField");
    EXPECT_EQ(unit->children.size(), 1u);

    // After Delete All there is no current node: the well-field item, still
    // enabled for the unit, does nothing.
    t.dialogs().expectYesNo(QStringLiteral("Are you sure you want to delete all nodes?"), true);
    t.menu(unit, "dx_btnTreeDeleteAll");
    t.menuBelowTheNodes("dx_btnTreeWellField");
    EXPECT_EQ(t.window.FTree->nodeCount(), 1);
    EXPECT_TRUE(t.dialogs().allAnswered());
}

TEST(ObjectTreeCommands, DeleteSelectedAndDeleteAll)
{
    TreeWindow t;
    const QString deleteOne = QStringLiteral("Are you sure you want to delete the node?");
    tree::Node *s1 = nullptr, *s2 = nullptr, *unit = nullptr, *chloride = nullptr;
    t.add(t.root(), okScenario, "S1", &s1);
    t.add(t.root(), okScenario, "S2", &s2);
    t.add(s1, okUnit, "U", &unit);
    t.add(unit, okChloride, "Cl", &chloride);

    // The root selected (as it is after the start): nothing is deleted.
    t.dialogs().expectYesNo(deleteOne, true);
    t.menuBelowTheNodes("dx_btnTreeDeleteSelected");
    EXPECT_EQ(t.window.FTree->nodeCount(), 5);
    t.dialogs().expectYesNo(deleteOne, true);
    t.menu(t.root(), "dx_btnTreeDeleteSelected");
    EXPECT_EQ(t.window.FTree->nodeCount(), 5);

    // The shown object lies in the branch: the inspector lets go of it first
    // and shows the study area, the current node afterwards.
    // The selection goes up to the scenario with the arrow keys, which leave
    // the page as it was; the menu opens below the nodes, where the right
    // click keeps the selection.
    t.click(chloride);
    ASSERT_GT(t.inspector().rowCount(), 0);
    QTest::keyClick(t.window.vstTree, Qt::Key_Up);
    QTest::keyClick(t.window.vstTree, Qt::Key_Up);
    ASSERT_EQ(t.window.FTree->nodeFromIndex(t.window.vstTree->currentIndex()), s1);
    ASSERT_EQ(t.inspector().object(), chloride->object.get());
    t.dialogs().expectYesNo(deleteOne, false);
    t.menuBelowTheNodes("dx_btnTreeDeleteSelected");
    EXPECT_EQ(t.window.FTree->nodeCount(), 5);
    t.dialogs().expectYesNo(deleteOne, true);
    t.menuBelowTheNodes("dx_btnTreeDeleteSelected");
    EXPECT_EQ(t.window.FTree->nodeCount(), 2);
    ASSERT_EQ(t.root()->children.size(), 1u);
    EXPECT_EQ(t.root()->children[0].get(), s2);
    EXPECT_EQ(t.window.FNode, t.root());
    EXPECT_EQ(t.inspector().object(), t.root()->object.get());

    // Delete All: a fresh root, selected, no current node, nothing shown.
    t.dialogs().expectYesNo(QStringLiteral("Are you sure you want to delete all nodes?"), false);
    t.menu(s2, "dx_btnTreeDeleteAll");
    EXPECT_EQ(t.window.FTree->nodeCount(), 2);
    t.dialogs().expectYesNo(QStringLiteral("Are you sure you want to delete all nodes?"), true);
    t.menu(s2, "dx_btnTreeDeleteAll");
    ASSERT_EQ(t.window.FTree->nodeCount(), 1);
    EXPECT_EQ(t.root()->object->ObjName, "Study Area");
    EXPECT_EQ(t.root()->checkType, tree::CheckType::None);
    EXPECT_EQ(t.window.FNode, nullptr);
    EXPECT_EQ(t.inspector().object(), nullptr);
    EXPECT_TRUE(t.window.vstTree->selectionModel()->isSelected(t.window.FTree->indexFromNode(t.root())));
    EXPECT_TRUE(t.dialogs().allAnswered());
}

// After Delete Selected the study area is the current node and the one
// highlighted, with its page: the menu and a second Delete Selected act on
// what the user sees highlighted, not on the next unit the tree moved to.
TEST(ObjectTreeCommands, AfterDeleteSelectedTheHighlightedNodeIsTheCurrentOne)
{
    TreeWindow t;
    const QString deleteOne = QStringLiteral("Are you sure you want to delete the node?");
    tree::Node *first = nullptr, *second = nullptr;
    t.add(t.root(), okScenario, "S1", &first);
    t.add(t.root(), okScenario, "S2", &second);
    tree::Node* const scenario = t.root();
    const auto highlighted = [&t] {
        const QModelIndexList selected = t.window.vstTree->selectionModel()->selectedIndexes();
        return selected.size() == 1 ? t.window.FTree->nodeFromIndex(selected.front()) : nullptr;
    };

    t.dialogs().expectYesNo(deleteOne, true);
    t.menu(first, "dx_btnTreeDeleteSelected");
    QCoreApplication::processEvents();
    ASSERT_EQ(scenario->children.size(), 1u);
    EXPECT_EQ(t.window.FNode, t.root());
    EXPECT_EQ(highlighted(), t.root());
    EXPECT_EQ(t.window.FTree->nodeFromIndex(t.window.vstTree->currentIndex()), t.root());
    EXPECT_EQ(t.inspector().object(), t.root()->object.get());

    // The menu opened where no node lies offers the study area's commands,
    // and a second Delete Selected deletes nothing.
    t.openMenuBelowTheNodes();
    EXPECT_TRUE(t.enabled("dx_btnTreeScenario"));
    EXPECT_FALSE(t.enabled("dx_btnTreeDelineateQuat"));
    t.dialogs().expectYesNo(deleteOne, true);
    t.menuBelowTheNodes("dx_btnTreeDeleteSelected");
    EXPECT_EQ(scenario->children.size(), 1u);
    EXPECT_EQ(scenario->children.front().get(), second);
    EXPECT_TRUE(t.dialogs().allAnswered());
}

// A name typed into the inspector is the node's caption on the screen at
// once, for a scenario as for any object.
TEST(ObjectTreeEdit, ANameTypedInTheInspectorIsTheNodesCaptionAtOnce)
{
    TreeWindow t;
    t.dialogs().expectText(QStringLiteral("Please enter scenario name..."), QStringLiteral("S1"));
    t.menu(t.root(), "dx_btnTreeScenario");
    ASSERT_EQ(t.root()->children.size(), 1u);
    tree::Node* unit = nullptr;
    tree::Node* scenario = t.root()->children.front().get();
    t.add(scenario, okUnit, "U", &unit);
    for (tree::Node* node : {scenario, unit}) {
        t.click(node);
        QCoreApplication::processEvents();
        clicks::ClickIntoInspector(t.window, QStringLiteral("Name"));
        clicks::TypeAtPace(QStringLiteral("Wet season"));
        EXPECT_EQ(node->object->ObjName, "Wet season");
        // What the screen shows of the node is what the tree paints for it now.
        QWidget* viewport = t.window.vstTree->viewport();
        const QRect place = t.window.vstTree->visualRect(t.window.FTree->indexFromNode(node));
        const QImage onScreen = viewport->screen()
                                    ->grabWindow(t.window.winId(), viewport->mapTo(&t.window, place.topLeft()).x(),
                                                 viewport->mapTo(&t.window, place.topLeft()).y(), place.width(),
                                                 place.height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        const QImage painted = viewport->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(onScreen, painted) << node->object->ObjName << ": the tree still shows the name before";
        clicks::PressReturn();
    }
}

TEST(ObjectTreeTicks, ShapesOfMapBoundObjectsFollowTheirTick)
{
    TreeWindow t;
    const struct {
        std::int32_t kind;
        std::int64_t shape;
        tree::CheckState state;
        std::optional<bool> visible;
    } cases[] = {
        {okUnit, 7, tree::CheckState::Ticked, true},
        {okUnit, 7, tree::CheckState::Unticked, false},
        {okUnit, 0, tree::CheckState::Ticked, std::nullopt},  // no shape: passed over
        {okBorehole, 3, tree::CheckState::TickedPressed, true},
        {okNoflow, 3, tree::CheckState::Unticked, false},
        {okRiver, 3, tree::CheckState::Ticked, true},
        {okWetland, 3, tree::CheckState::Unticked, false},
        {okWellfield, 0, tree::CheckState::Unticked, std::nullopt},
        {okChloride, 0, tree::CheckState::Unticked, std::nullopt},
    };
    for (const auto& c : cases) {
        tree::Node* node = nullptr;
        TObjectBase& object = t.add(t.root(), c.kind, "n", &node);
        if (c.shape) {
            ASSERT_TRUE(SetProperty(object, "Shape", ShapeRef{c.shape}));
        }
        node->checkState = c.state;
        EXPECT_EQ(TfrmMain::ShapeVisibleAfterTick(*node), c.visible) << c.kind;
    }

    // Ticking through the tree stays with the node.
    tree::Node *unit = nullptr, *child = nullptr;
    t.add(t.root(), okUnit, "U", &unit);
    t.add(unit, okEarth, "E", &child);
    clicks::ToggleTick(t.window, unit);
    EXPECT_EQ(unit->checkState, tree::CheckState::Unticked);
    EXPECT_EQ(child->checkState, tree::CheckState::Ticked);
}

TEST(ObjectTreeStream, RoundTripIntoAnotherWindow)
{
    TreeWindow a;
    tree::Node *s1 = nullptr, *unit = nullptr, *earth = nullptr, *wf = nullptr;
    a.add(a.root(), okScenario, "S1", &s1);
    auto& u = a.add<TObjectUnit>(s1, okUnit, "Quat A1", &unit);
    u.ObjImage = kImageUnitOfAnalysis;
    u.Area = 12.5;
    u.WKT = "POLYGON ((0 0,1 0,1 1,0 0))";
    auto& e = a.add<TObjectEarth>(unit, okEarth, "E", &earth);
    e.SetRainSize(3);
    e.GetRainArray()[2].f = 80;
    earth->checkState = tree::CheckState::Unticked;
    a.add(unit, okWellfield, "WF", &wf);
    a.add<TObjectBorehole>(wf, okBorehole, "BH").Q = 4.5;
    a.window.vstTree->expandAll();

    const std::vector<std::uint8_t> bytes = a.window.TreeSaveToBytes();
    TreeWindow b;
    b.window.TreeLoadFromBytes(bytes);
    EXPECT_EQ(b.window.FNode, nullptr);

    std::function<void(const tree::Node&, const tree::Node&)> same = [&](const tree::Node& x, const tree::Node& y) {
        ASSERT_TRUE(y.object);
        EXPECT_EQ(y.object->ObjType, x.object->ObjType);
        EXPECT_EQ(y.object->ObjImage, x.object->ObjImage);
        EXPECT_EQ(y.object->ObjName, x.object->ObjName);
        EXPECT_EQ(y.checkType, x.checkType);
        EXPECT_EQ(y.checkState, x.checkState);
        EXPECT_EQ(TfrmMain::vstTreeSaveNode(y), TfrmMain::vstTreeSaveNode(x)) << x.object->ObjName;
        EXPECT_EQ(b.window.vstTree->isExpanded(b.window.FTree->indexFromNode(&y)),
                  a.window.vstTree->isExpanded(a.window.FTree->indexFromNode(&x)));
        ASSERT_EQ(y.children.size(), x.children.size());
        for (std::size_t i = 0; i < x.children.size(); ++i)
            same(*x.children[i], *y.children[i]);
    };
    ASSERT_EQ(b.window.FTree->topLevel().size(), 1u);
    same(*a.root(), *b.root());
    const auto& back = static_cast<const TObjectEarth&>(*b.root()->children[0]->children[0]->children[0]->object);
    EXPECT_EQ(back.GetFitArray().size(), 3u);
}

TEST(ObjectTreeStream, OddAndShortRecordsLoadAndABadStreamLeavesTheTreeAsItWas)
{
    TreeWindow t;
    tree::Node* s1 = nullptr;
    t.add(t.root(), okScenario, "odd", &s1);
    t.add<TObjectWellfield>(t.root(), okWellfield, "short").PumpSteps = 9;
    t.add(t.root(), okScenario, "after");
    // One record with a code that names no kind, one cut short.
    tree::NodeStreamHandlers handlers;
    handlers.saveNode = [](const tree::Node& node) {
        std::vector<std::uint8_t> record = TfrmMain::vstTreeSaveNode(node);
        if (node.object->ObjName == "odd")
            record[0] = 7;
        if (node.object->ObjName == "short")
            record.resize(record.size() - 20);
        return record;
    };
    const auto crafted = tree::SaveTreeStream(t.window.FTree->topLevel(), handlers);

    t.window.TreeLoadFromBytes(crafted);
    const auto& kids = t.root()->children;
    ASSERT_EQ(kids.size(), 3u);
    tree::Node* odd = kids[0].get();
    EXPECT_EQ(odd->object, nullptr);
    const QModelIndex oddIndex = t.window.FTree->indexFromNode(odd);
    EXPECT_EQ(t.window.FTree->data(oddIndex).toString(), QString());
    EXPECT_FALSE(t.window.FTree->data(oddIndex, Qt::DecorationRole).isValid());
    EXPECT_FALSE(t.window.FTree->data(t.window.FTree->indexFromNode(t.root()), Qt::DecorationRole)
                     .value<QIcon>()
                     .isNull());
    const auto& field = static_cast<const TObjectWellfield&>(*kids[1]->object);
    EXPECT_EQ(field.ObjName, "short");
    EXPECT_EQ(field.PumpSteps, 9);
    EXPECT_EQ(field.AbsLow, -1);  // not read: the initial value
    EXPECT_EQ(kids[2]->object->ObjName, "after");

    // The node without an object: no page, nothing saved for it.
    t.click(odd);
    EXPECT_EQ(t.window.FNode, odd);
    EXPECT_EQ(t.inspector().rowCount(), 0);
    EXPECT_TRUE(TfrmMain::vstTreeSaveNode(*odd).empty());

    // A bad stream: an error, and the tree, the current node and the page stay.
    t.click(kids[2].get());
    const tree::Node* shown = t.window.FNode;
    const int rows = t.inspector().rowCount();
    std::vector<std::uint8_t> version3 = crafted;
    version3[6] = 3;
    std::vector<std::uint8_t> cut(crafted.begin(), crafted.end() - 30);
    for (const auto& bad : {version3, cut}) {
        EXPECT_THROW(t.window.TreeLoadFromBytes(bad), tree::TreeStreamError);
        EXPECT_EQ(t.window.FTree->nodeCount(), 4);
        EXPECT_EQ(t.window.FNode, shown);
        EXPECT_EQ(t.inspector().rowCount(), rows);
        EXPECT_EQ(t.inspector().object(), shown->object.get());
    }
}

TEST(ObjectTreeClick, ShowsThePageOfTheNodesKindOnItsPage)
{
    TreeWindow t;
    tree::Node* unit = nullptr;
    t.add(t.root(), okUnit, "U", &unit);
    QWidget* const spatial = t.window.cx_tshSpatial;
    QWidget* const chart = t.window.cx_tshChart;
    QWidget* const log = t.window.cx_tshLog;
    const struct {
        std::int32_t kind;
        const char* header;
        QWidget* page;
    } cases[] = {
        {okStudyArea, "Study Area", log},      {okScenario, "Scenario", log},
        {okWellfield, "Well Field", log},      {okUnit, "Delineation", spatial},
        {okBorehole, "Borehole", spatial},     {okNoflow, "No-Flow Boundary", spatial},
        {okRiver, "River Boundary", spatial},  {okWetland, "Wetland", spatial},
        {okChloride, "Chloride Method", log},  {okEarth, "EARTH Method", chart},
        {okCRD, "CRD Method", chart},          {okSVF, "SVF Method", chart},
        {okIsotope, "Isotope Method", log},    {okHerold, "Herold Method", chart},
        {okBalance, "Mass Balance Method", log},
    };
    for (const auto& c : cases) {
        tree::Node* node = c.kind == okStudyArea ? t.root() : c.kind == okUnit ? unit : nullptr;
        if (!node)
            t.add(unit, c.kind, "n", &node);
        t.clickPage(log);
        t.click(node);
        EXPECT_EQ(t.window.FNode, node);
        EXPECT_EQ(t.inspector().object(), node->object.get()) << c.header;
        ASSERT_GT(t.inspector().rowCount(), 0) << c.header;
        EXPECT_EQ(t.inspector().row(0).caption, c.header);
        EXPECT_EQ(t.window.cx_pctMain->currentWidget(), c.page) << c.header;
    }

    // The unit's page takes the reserve unit from the options.
    clicks::Choose(*t.window.Ribbon(), "dx_cmbConfigUnit", 2);
    t.click(unit);
    EXPECT_GE(t.inspector().findRow(QStringLiteral("Basic Human Need (l/s)")), 0);
    clicks::Choose(*t.window.Ribbon(), "dx_cmbConfigUnit", 0);
    t.click(unit);
    EXPECT_GE(t.inspector().findRow(QStringLiteral("Basic Human Need (Mm\u00B3/a)")), 0);
}

TEST(ObjectTreeClick, UnitAveragesItsTickedMethodsAndMethodsInheritFromTheUnit)
{
    TreeWindow t;
    auto unitWith = [&](tree::Node** node) -> TObjectUnit& {
        auto& u = t.add<TObjectUnit>(t.root(), okUnit, "U", node);
        u.SYieldCal = 0.5;
        u.RechargeCal = 7;
        u.BaseCalculate = 3;
        return u;
    };

    // Specific yield: ticked EARTH children, 4 decimals; 0.0001 when none is ticked.
    tree::Node *n1 = nullptr, *e1 = nullptr, *e2 = nullptr;
    TObjectUnit& u1 = unitWith(&n1);
    t.add<TObjectEarth>(n1, okEarth, "a", &e1).SYield = 0.00012;
    t.add<TObjectEarth>(n1, okEarth, "b", &e2).SYield = 0.00015;
    t.add<TObjectHerold>(n1, okHerold, "h").GroundQ = 1.234;
    t.add<TObjectBalance>(n1, okBalance, "m").GroundQ = 2.0;
    t.click(n1);
    EXPECT_EQ(u1.SYieldCal, 0.0001);
    EXPECT_EQ(u1.RechargeCal, 0);  // EARTH children with no recharge
    EXPECT_EQ(u1.BaseCalculate, (1.234 + 2.0) / 2);  // unrounded
    static_cast<TObjectEarth&>(*e1->object).SYield = 0.0002;
    static_cast<TObjectEarth&>(*e2->object).SYield = 0.0004;
    t.click(n1);
    EXPECT_EQ(u1.SYieldCal, 0.0003);
    e1->checkState = tree::CheckState::Unticked;
    e2->checkState = tree::CheckState::TickedPressed;  // only plainly ticked children count
    t.click(n1);
    EXPECT_EQ(u1.SYieldCal, 0.0001);

    // Recharge: ticked children of kinds 13 to 17, 1 decimal.
    tree::Node *n2 = nullptr, *earth = nullptr;
    TObjectUnit& u2 = unitWith(&n2);
    t.add<TObjectChloride>(n2, okChloride, "cl").RechCL = 2.25;
    t.add<TObjectIsotope>(n2, okIsotope, "iso").RechISO = 3.5;
    t.add<TObjectEarth>(n2, okEarth, "e", &earth).RechERH = 40;
    earth->checkState = tree::CheckState::Unticked;
    tree::Node* herold = nullptr;
    t.add<TObjectHerold>(n2, okHerold, "h", &herold).GroundQ = 5;
    herold->checkState = tree::CheckState::Unticked;
    t.click(n2);
    EXPECT_EQ(u2.RechargeCal, 2.9);
    EXPECT_EQ(u2.BaseCalculate, 0);  // no ticked baseflow child

    // A unit without children keeps its averages but for the baseflow.
    tree::Node* n3 = nullptr;
    TObjectUnit& u3 = unitWith(&n3);
    t.click(n3);
    EXPECT_EQ(u3.SYieldCal, 0.5);
    EXPECT_EQ(u3.RechargeCal, 7);
    EXPECT_EQ(u3.BaseCalculate, 0);

    // The methods take over their unit's rainfall and area when clicked.
    u3.HydroMAP = 600;
    u3.Area = 25;
    tree::Node *crd = nullptr, *svf = nullptr, *iso = nullptr;
    auto& c = t.add<TObjectCRD>(n3, okCRD, "crd", &crd);
    auto& s = t.add<TObjectSVF>(n3, okSVF, "svf", &svf);
    auto& i = t.add<TObjectIsotope>(n3, okIsotope, "iso", &iso);
    t.click(crd);
    t.click(svf);
    t.click(iso);
    EXPECT_EQ(c.MAP, 600);
    EXPECT_EQ(c.Area, 25);
    EXPECT_EQ(s.Area, 25);
    EXPECT_EQ(i.MAP, 600);
    // Under a parent that is not a unit nothing is taken over.
    tree::Node* stray = nullptr;
    auto& lone = t.add<TObjectCRD>(t.root(), okCRD, "lone", &stray);
    t.click(stray);
    EXPECT_EQ(lone.MAP, 0);
    EXPECT_EQ(lone.Area, 0);
}

TEST(ObjectTreeEdit, RecalculatesByTheBoundNameAndShowsTheResultRowAgain)
{
    TreeWindow t;
    tree::Node* unit = nullptr;
    auto& u = t.add<TObjectUnit>(t.root(), okUnit, "U", &unit);
    u.HydroMAP = 500;
    u.Area = 10;

    auto fill = [](TWaterLevelMethod& m) {
        const TTimeSeriesArray rain = series({100, 50, 80, 120});
        m.SetRainSize(4);
        std::copy(rain.begin(), rain.end(), m.GetRainArray().begin());
        m.SetLevelSize(1);
        m.GetLevelArray()[0].f = 10;
    };
    auto fit = [](TObjectBase& o) { return static_cast<TWaterLevelMethod&>(o).GetFitArray().back().f; };
    auto make = [&](std::int32_t kind) -> TObjectBase& {
        tree::Node* node = nullptr;
        TObjectBase& o = t.add(unit, kind, "m", &node);
        switch (kind) {
        case okChloride: {
            auto& c = static_cast<TObjectChloride&>(o);
            c.SeaDist = 50, c.RainCL = 1, c.BoreCL = 50;
            c.CalcRainCL();
            c.CalcRecharge();
            break;
        }
        case okEarth: {
            auto& e = static_cast<TObjectEarth&>(o);
            e.RechERH = 10, e.Resistance = 5, e.SYield = 0.01;
            fill(e);
            break;
        }
        case okCRD: {
            auto& c = static_cast<TObjectCRD&>(o);
            c.Fraction = 0.5, c.Cutoff = 100, c.SYield = 0.01;
            fill(c);
            break;
        }
        case okSVF: {
            auto& s = static_cast<TObjectSVF&>(o);
            s.RechSVF = 10, s.SYield = 0.01;
            fill(s);
            break;
        }
        case okIsotope:
            static_cast<TObjectIsotope&>(o).Diff2H = 5;
            break;
        case okHerold: {
            auto& h = static_cast<TObjectHerold&>(o);
            h.PG = 50, h.QGmax = 1e6, h.Decay = 0.5;
            h.SetFlowSize(12);
            for (int m = 0; m < 12; ++m)
                h.GetFlowArray()[static_cast<std::size_t>(m)].f = 3e6 + 1e6 * (m % 4);
            break;
        }
        case okBalance: {
            auto& b = static_cast<TObjectBalance&>(o);
            b.RiverC = 10, b.RunoffC = 5, b.GroundC = 20, b.TotalQ = 100;
            b.CalcBaseflow();
            break;
        }
        default:
            break;
        }
        t.click(node);
        return o;
    };
    auto field = [](std::function<double&(TObjectBase&)> f, double v) {
        return std::function<void(TObjectBase&)>([f, v](TObjectBase& o) { f(o) = v; });
    };
#define FIELD(T, name, value) field([](TObjectBase& o) -> double& { return static_cast<T&>(o).name; }, value)
#define RESULT(T, name) std::function<double(TObjectBase&)>([](TObjectBase& o) { return static_cast<T&>(o).name; })
    const std::function<double(TObjectBase&)> fitEnd = fit;
    const char* const recharge = "Recharge (%)";
    const char* const baseflow = "Baseflow (Mm\xC2\xB3/a)";

    const struct {
        std::int32_t kind;
        const char* name;               // the bound name the inspector reports
        std::function<void(TObjectBase&)> change;  // an input changed behind the page
        std::function<double(TObjectBase&)> result; // what the calculation sets
        bool calculates;
        const char* row;   // the row shown again, or that stays as it was
        bool resynced;
    } cases[] = {
        {okChloride, "SeaDist", FIELD(TObjectChloride, SeaDist, 200), RESULT(TObjectChloride, CalcCL), true,
         "Estimated Rain Cl (mg/l)", true},
        {okChloride, "RainCL", FIELD(TObjectChloride, RainCL, 2), RESULT(TObjectChloride, RechCL), true, recharge, true},
        {okChloride, "BoreCL", FIELD(TObjectChloride, BoreCL, 25), RESULT(TObjectChloride, RechCL), true, recharge,
         true},
        {okChloride, "CalcCL", FIELD(TObjectChloride, BoreCL, 25), RESULT(TObjectChloride, RechCL), false, recharge,
         false},
        {okEarth, "RechERH", FIELD(TObjectEarth, RechERH, 20), fitEnd, true, recharge, true},
        {okEarth, "Resistance", FIELD(TObjectEarth, Resistance, 8), fitEnd, true, "Resistance", true},
        {okEarth, "SYield", FIELD(TObjectEarth, SYield, 0.02), fitEnd, true, "Specific Yield", true},
        {okEarth, "ObjName", FIELD(TObjectEarth, SYield, 0.02), fitEnd, false, "Specific Yield", false},
        {okCRD, "Fraction", FIELD(TObjectCRD, Fraction, 0.8), fitEnd, true, "Fraction", true},
        {okCRD, "Cutoff", FIELD(TObjectCRD, Cutoff, 50), fitEnd, true, "Cutoff (mm/a)", true},
        {okCRD, "SYield", FIELD(TObjectCRD, SYield, 0.02), fitEnd, true, "Specific Yield", true},
        {okCRD, "Inflow", FIELD(TObjectCRD, Inflow, 100), fitEnd, true, "Inflow (m\xC2\xB3/d)", true},
        {okCRD, "Outflow", FIELD(TObjectCRD, Outflow, 100), fitEnd, true, "Outflow (m\xC2\xB3/d)", true},
        {okCRD, "ObjName", FIELD(TObjectCRD, RechCRD, 42), fitEnd, false, recharge, true},  // any row
        {okSVF, "RechSVF", FIELD(TObjectSVF, RechSVF, 20), fitEnd, true, recharge, true},
        {okSVF, "SYield", FIELD(TObjectSVF, SYield, 0.02), fitEnd, true, "Specific Yield", true},
        {okSVF, "Inflow", FIELD(TObjectSVF, Inflow, 100), fitEnd, true, "Inflow (m\xC2\xB3/d)", true},
        {okSVF, "Outflow", FIELD(TObjectSVF, Outflow, 100), fitEnd, true, "Outflow (m\xC2\xB3/d)", true},
        {okIsotope, "Diff2H", FIELD(TObjectIsotope, Diff2H, 10), RESULT(TObjectIsotope, RechISO), true, recharge,
         true},
        {okHerold, "PG", FIELD(TObjectHerold, PG, 80), RESULT(TObjectHerold, GroundQ), true, baseflow, true},
        {okHerold, "QGmax", FIELD(TObjectHerold, QGmax, 2e6), RESULT(TObjectHerold, GroundQ), true, baseflow, true},
        {okHerold, "Decay", FIELD(TObjectHerold, Decay, 0.8), RESULT(TObjectHerold, GroundQ), true, baseflow, true},
        {okHerold, "qgmax", FIELD(TObjectHerold, QGmax, 2e6), RESULT(TObjectHerold, GroundQ), false, baseflow,
         false},  // names are compared with their letter case
        {okBalance, "RiverC", FIELD(TObjectBalance, RiverC, 12), RESULT(TObjectBalance, GroundQ), true, baseflow,
         true},
        {okBalance, "RunoffC", FIELD(TObjectBalance, RunoffC, 2), RESULT(TObjectBalance, GroundQ), true, baseflow,
         true},
        {okBalance, "GroundC", FIELD(TObjectBalance, GroundC, 30), RESULT(TObjectBalance, GroundQ), true, baseflow,
         true},
        {okBalance, "TotalQ", FIELD(TObjectBalance, TotalQ, 200), RESULT(TObjectBalance, GroundQ), true, baseflow,
         true},
    };
#undef FIELD
#undef RESULT
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.kind) + " " + c.name;
        TObjectBase& object = make(c.kind);
        ASSERT_EQ(t.inspector().object(), &object) << what;
        const double before = c.result(object);
        c.change(object);
        const QString rowBefore = t.shown(c.row);
        t.window.nxtInspectorEdit(QString::fromLatin1(c.name));
        if (c.calculates)
            EXPECT_NE(c.result(object), before) << what;
        else
            EXPECT_EQ(c.result(object), before) << what;
        if (c.resynced) {
            EXPECT_EQ(t.shown(c.row), t.current(object, c.row)) << what;
            EXPECT_NE(t.shown(c.row), rowBefore) << what;
        } else {
            EXPECT_EQ(t.shown(c.row), rowBefore) << what;
        }
    }

    // Typed into the page as the user does: the Herold method's QGmax row
    // recalculates the baseflow and shows its row again.
    {
        auto& herold = static_cast<TObjectHerold&>(make(okHerold));
        const double before = herold.GroundQ;
        const QString rowBefore = t.shown(baseflow);
        int qgmax = -1;
        for (int i = 0; i < t.inspector().rowCount(); ++i)
            if (t.inspector().row(i).property == "QGmax")
                qgmax = i;
        ASSERT_GE(qgmax, 0);
        clicks::TypeIntoInspector(t.window, QString::fromStdString(t.inspector().row(qgmax).caption), QStringLiteral("8"));
        EXPECT_EQ(herold.QGmax, 8);
        EXPECT_NE(herold.GroundQ, before);
        EXPECT_EQ(t.shown(baseflow), t.current(herold, baseflow));
        EXPECT_NE(t.shown(baseflow), rowBefore);
    }

    // A ribbon button takes no focus: a command first writes what is being typed.
    u.RechargeThr = "Threshold";
    t.click(unit);
    t.window.show();
    QApplication::setActiveWindow(&t.window);
    auto* threshold = qobject_cast<QComboBox*>(t.inspector().editor(t.inspector().findRow("Threshold")));
    ASSERT_TRUE(threshold);
    threshold->lineEdit()->setFocus();
    threshold->setEditText(QStringLiteral("Cave Model"));
    EXPECT_EQ(u.RechargeThr, "Threshold");
    clicks::Click(*t.window.Ribbon(), "dx_btnYieldExport");
    EXPECT_EQ(u.RechargeThr, "Cave Model");

    // A borehole's abstraction rate only changes the property.
    tree::Node* wf = nullptr;
    tree::Node* bh = nullptr;
    t.add(unit, okWellfield, "WF", &wf);
    auto& borehole = t.add<TObjectBorehole>(wf, okBorehole, "BH", &bh);
    t.click(bh);
    const std::vector<std::uint8_t> record = TfrmMain::vstTreeSaveNode(*bh);
    clicks::TypeIntoInspector(t.window, QStringLiteral("Abstraction (L/s)"), QStringLiteral("4.5"));
    EXPECT_EQ(borehole.Q, 4.5);
    borehole.Q = 0;
    EXPECT_EQ(TfrmMain::vstTreeSaveNode(*bh), record);
}
