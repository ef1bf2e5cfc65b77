// Numbers typed into the object inspector of the main window as a person
// types them: a click into the row, the keys one by one with the window
// running between them (the method recalculates and shows its rows again
// after every key it takes), then Return.
#include "app/shell/frm_main.h"
#include "base/number_format.h"
#include "model/kinds.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "model/recharge_methods.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QDockWidget>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct InspectorWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};
    tree::Node* unit = nullptr;

    InspectorWindow()
    {
        clicks::ShowWindow(window);
        auto& u = add<TObjectUnit>(window.FTree->topLevel().front().get(), okUnit, "U", &unit);
        u.HydroMAP = 500;
        u.Area = 10;
    }

    template <class T = TObjectBase>
    T& add(tree::Node* parent, std::int32_t kind, const char* name, tree::Node** node = nullptr)
    {
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        object->ObjImage = kind == okUnit ? kImageQuaternary : kind;
        object->ObjName = name;
        T& result = static_cast<T&>(*object);
        tree::Node* n = window.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox,
                                               tree::CheckState::Ticked);
        if (node)
            *node = n;
        return result;
    }

    // A water-level method with four months of rain and a level, so that its
    // fit depends on every input.
    template <class T>
    T& method(std::int32_t kind, const char* name, tree::Node** node)
    {
        T& m = add<T>(unit, kind, name, node);
        m.SetRainSize(4);
        const double rain[] = {100, 50, 80, 120};
        for (int i = 0; i < 4; ++i)
            m.GetRainArray()[static_cast<std::size_t>(i)].f = rain[i];
        m.SetLevelSize(1);
        m.GetLevelArray()[0].f = 10;
        return m;
    }

    platform::InspectorWidget& inspector() { return *window.nxtInspector; }

    // The stored value of the row's property, as a row shows it.
    QString stored(const QString& caption)
    {
        const int row = inspector().findRow(caption);
        if (row < 0)
            return QStringLiteral("(no row)");
        const std::optional<PropertyValue> value = GetProperty(*inspector().object(), inspector().row(row).property);
        if (!value)
            return QStringLiteral("(no value)");
        if (const auto* i = std::get_if<std::int32_t>(&*value))
            return QString::number(*i);
        return QString::fromStdString(FormatGeneral(std::get<double>(*value)));
    }
    QString shown(const QString& caption) { return inspector().valueText(inspector().findRow(caption)); }
    bool marked(const QString& caption) { return inspector().isRejected(inspector().findRow(caption)); }

    // What a typed text left: the stored value, the row's text, whether the row
    // says it refused, and the status bar naming the row when it did (only then).
    void typeInto(const QString& caption, const QString& typed, const QString& expected, bool refused)
    {
        SCOPED_TRACE(caption.toStdString() + " <- " + typed.toStdString());
        clicks::ClickIntoInspector(window, caption);
        clicks::TypeAtPace(typed);
        clicks::PressReturn();
        EXPECT_EQ(stored(caption), expected);
        EXPECT_EQ(shown(caption), expected);
        EXPECT_EQ(marked(caption), refused);
        // A refusal is in the status bar until a value is taken again.
        if (refused) {
            EXPECT_TRUE(window.StatusMessage().startsWith(caption + QStringLiteral(" stays ") + expected + ':'))
                << window.StatusMessage().toStdString();
        } else {
            EXPECT_FALSE(window.StatusMessage().contains(QStringLiteral(" stays "))) << window.StatusMessage().toStdString();
        }
    }
};

// The captions of the grid that do not show whole: neither on one line of
// their column nor over the lines their row is high enough for; with
// oneLine, those that do not fit on one line.
std::string captionsNotWhole(const QTreeWidget& grid, bool oneLine = false)
{
    QStringList cut;
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    std::function<void(const QTreeWidgetItem&, int)> walk = [&](const QTreeWidgetItem& item, int depth) {
        const int indent = (depth + (grid.rootIsDecorated() ? 1 : 0)) * grid.indentation();
        const int room = grid.columnWidth(0) - indent - 2 * margin;
        const QFontMetrics metrics(item.font(0));
        const int lines = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, item.text(0)).height();
        if (metrics.horizontalAdvance(item.text(0)) > room && (oneLine || grid.visualItemRect(&item).height() < lines))
            cut << item.text(0);
        for (int i = 0; i < item.childCount(); ++i)
            walk(*item.child(i), depth + 1);
    };
    for (int i = 0; i < grid.topLevelItemCount(); ++i)
        walk(*grid.topLevelItem(i), 0);
    return cut.join(QStringLiteral("; ")).toStdString();
}

// The last value of a method's fitted level: what its graph and the unit's
// averages are made from.
double fitEnd(const TObjectBase& object)
{
    return static_cast<const TWaterLevelMethod&>(object).GetFitArray().back().f;
}

} // namespace

// Typing 150 into EARTH's "Recharge (%)" (0.1 to 100) wrote 1 and 15 on the
// way, and the row, shown again after each, took 15 as its value before the
// edit: 15 was kept. "5,5" kept 5. Every row of EARTH, SVF and CRD that shows
// itself again after its edit.
TEST(InspectorTyping, ARowShownAgainWhileTypedInKeepsOnlyAWholeTypedNumber)
{
    InspectorWindow w;
    tree::Node *earthNode = nullptr, *svfNode = nullptr, *crdNode = nullptr;
    auto& earth = w.method<TObjectEarth>(okEarth, "E", &earthNode);
    earth.RechERH = 10, earth.Resistance = 5, earth.SYield = 0.01;
    auto& svf = w.method<TObjectSVF>(okSVF, "S", &svfNode);
    svf.RechSVF = 10, svf.SYield = 0.01, svf.Inflow = 20, svf.Outflow = 30;
    auto& crd = w.method<TObjectCRD>(okCRD, "C", &crdNode);
    crd.Fraction = 0.5, crd.Cutoff = 100, crd.SYield = 0.01, crd.Inflow = 20, crd.Outflow = 30;

    const QString recharge = QStringLiteral("Recharge (%)");
    const QString yield = QStringLiteral("Specific Yield");
    const QString inflow = QStringLiteral("Inflow (m\u00B3/d)");
    const QString outflow = QStringLiteral("Outflow (m\u00B3/d)");
    const struct {
        tree::Node* node;
        QString caption;
        const char* after150;  // what 150 leaves, then "5,5" after it
        const char* after55;
    } cases[] = {
        {earthNode, recharge, "10", "5.5"},  // 0.1 to 100
        {earthNode, QStringLiteral("Resistance"), "150", "5.5"},
        {earthNode, yield, "0.01", "0.01"},  // 0.0001 to 1
        {svfNode, recharge, "10", "5.5"},
        {svfNode, yield, "0.01", "0.01"},
        {svfNode, inflow, "150", "5.5"},
        {svfNode, outflow, "150", "5.5"},
        {crdNode, QStringLiteral("Fraction"), "0.5", "0.5"},  // 0.01 to 1
        {crdNode, QStringLiteral("Cutoff (mm/a)"), "150", "5.5"},
        {crdNode, yield, "0.01", "0.01"},
        {crdNode, inflow, "150", "5.5"},
        {crdNode, outflow, "150", "5.5"},
    };
    for (const auto& c : cases) {
        clicks::ClickTreeNode(w.window, c.node);
        const QString before = w.stored(c.caption);
        const double fitBefore = fitEnd(*c.node->object);
        w.typeInto(c.caption, QStringLiteral("150"), QString::fromLatin1(c.after150), before == c.after150);
        // A refused number leaves the results as they were.
        if (before == c.after150) {
            EXPECT_EQ(fitEnd(*c.node->object), fitBefore) << c.caption.toStdString();
        }
        w.typeInto(c.caption, QStringLiteral("5,5"), QString::fromLatin1(c.after55), c.after150 == QString::fromLatin1(c.after55));
    }

    // A click then a digit replaces the value.
    clicks::ClickTreeNode(w.window, earthNode);
    w.typeInto(QStringLiteral("Resistance"), QStringLiteral("1"), QStringLiteral("1"), false);
    w.typeInto(QStringLiteral("Resistance"), QStringLiteral("2"), QStringLiteral("2"), false);
    EXPECT_EQ(earth.Resistance, 2);
}

// Rows that are not shown again after their edit: a well field's whole
// "Pump Steps" and a chloride's "Rainfall Cl".
TEST(InspectorTyping, ARowNotShownAgainKeepsOnlyAWholeTypedNumber)
{
    InspectorWindow w;
    tree::Node *field = nullptr, *chloride = nullptr;
    w.add<TObjectWellfield>(w.unit, okWellfield, "WF", &field);
    auto& cl = w.add<TObjectChloride>(w.unit, okChloride, "Cl", &chloride);
    cl.SeaDist = 50, cl.RainCL = 1, cl.BoreCL = 50;

    clicks::ClickTreeNode(w.window, field);
    const QString steps = QStringLiteral("Pump Steps");
    w.typeInto(steps, QStringLiteral("150"), QStringLiteral("150"), false);
    w.typeInto(steps, QStringLiteral("1500"), QStringLiteral("150"), true);  // 1 to 1000
    EXPECT_EQ(w.window.StatusMessage(), "Pump Steps stays 150: 1500 is outside its range (from 1 to 1000)");
    w.typeInto(steps, QStringLiteral("2,5"), QStringLiteral("150"), true);
    EXPECT_EQ(w.window.StatusMessage(), "Pump Steps stays 150: 2,5 is not a whole number");
    w.typeInto(steps, QStringLiteral("3"), QStringLiteral("3"), false);

    clicks::ClickTreeNode(w.window, chloride);
    const QString rain = QStringLiteral("Rainfall Cl (mg/l)");
    w.typeInto(rain, QStringLiteral("150"), QStringLiteral("150"), false);
    w.typeInto(rain, QStringLiteral("5,5"), QStringLiteral("5.5"), false);
    w.typeInto(rain, QStringLiteral("1500"), QStringLiteral("5.5"), true);  // 0 to 1000
    EXPECT_EQ(cl.RainCL, 5.5);
    EXPECT_EQ(w.shown(QStringLiteral("Recharge (%)")), QString::fromStdString(FormatGeneral(cl.RechCL)));
}

// Esc gives the edit up: the row, and the object behind it, hold what they
// held before the first key (a resyncing row has written the digits on the
// way), and the next click selects the value, so typing replaces it.
TEST(InspectorTyping, EscGivesTheEditUpAndTheNextClickReplacesTheValue)
{
    InspectorWindow w;
    tree::Node *earthNode = nullptr, *field = nullptr;
    auto& earth = w.method<TObjectEarth>(okEarth, "E", &earthNode);
    earth.RechERH = 10, earth.Resistance = 5, earth.SYield = 0.01;
    w.add<TObjectWellfield>(w.unit, okWellfield, "WF", &field);

    const struct {
        tree::Node* node;
        QString caption;
    } cases[] = {
        {earthNode, QStringLiteral("Recharge (%)")},  // shown again after each key
        {field, QStringLiteral("Pump Steps")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        clicks::ClickTreeNode(w.window, c.node);
        const QString before = w.stored(c.caption);
        const double fitBefore = c.node == earthNode ? fitEnd(*c.node->object) : 0;
        clicks::ClickIntoInspector(w.window, c.caption);
        clicks::TypeAtPace(QStringLiteral("30"));
        clicks::PressKey(Qt::Key_Escape);
        EXPECT_EQ(w.stored(c.caption), before);
        EXPECT_EQ(w.shown(c.caption), before);
        if (c.node == earthNode) {
            EXPECT_EQ(fitEnd(*c.node->object), fitBefore);
        }
        // The row still has the focus; a click there begins a new edit.
        w.typeInto(c.caption, QStringLiteral("4"), QStringLiteral("4"), false);
    }
}

// Every caption of a page shows whole when the page opens: the caption
// column widens for it as far as leaves the values their room, and a caption
// still longer runs over two lines; the values fill the rest of the grid. A
// page of short captions goes back to the width the user gave the column.
TEST(InspectorTyping, EveryCaptionOfAPageShowsWhole)
{
    InspectorWindow w;
    tree::Node *chloride = nullptr, *field = nullptr;
    w.add<TObjectChloride>(w.unit, okChloride, "Cl", &chloride);
    w.add<TObjectWellfield>(w.unit, okWellfield, "WF", &field);
    const QTreeWidget& grid = *w.inspector().tree();
    const int first = w.inspector().captionWidth();
    for (tree::Node* node : {w.unit, chloride, field}) {
        clicks::ClickTreeNode(w.window, node);
        QCoreApplication::processEvents();
        EXPECT_EQ(captionsNotWhole(grid), "") << node->object->ObjName;
        EXPECT_GT(w.inspector().captionWidth(), first) << node->object->ObjName;
        // The values fill the rest of the grid and no further: it does not scroll sideways.
        EXPECT_FALSE(grid.horizontalScrollBar()->isVisible()) << node->object->ObjName;
    }
    clicks::ClickTreeNode(w.window, w.window.FTree->topLevel().front().get());
    EXPECT_EQ(w.inspector().captionWidth(), first);

    // With the window and the dock made wider every caption of the well
    // field fits on one line.
    w.window.resize(1380, 820);
    auto* dock = qobject_cast<QDockWidget*>(w.inspector().parentWidget());
    ASSERT_NE(dock, nullptr);
    w.window.resizeDocks({dock}, {420}, Qt::Horizontal);
    QCoreApplication::processEvents();
    clicks::ClickTreeNode(w.window, field);
    QCoreApplication::processEvents();
    EXPECT_EQ(captionsNotWhole(grid), "");
    EXPECT_EQ(captionsNotWhole(grid, true), "");
}
