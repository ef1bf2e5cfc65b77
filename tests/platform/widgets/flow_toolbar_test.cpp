// The wrapping toolbar: where its buttons go at a width, what goes behind the
// arrow and in what order, and its overflow panel as the user clicks it.
#include "platform/widgets/flow_plan.h"
#include "platform/widgets/flow_toolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using platform::FlowItem;
using platform::FlowMetrics;
using platform::FlowPlan;
using platform::PlanFlow;

// Rows of the spots, -1 for an item behind the arrow.
std::vector<int> RowsOf(const FlowPlan& plan)
{
    std::vector<int> rows;
    for (const platform::FlowSpot& spot : plan.spots)
        rows.push_back(spot.row);
    return rows;
}

TEST(FlowPlan, WrapsIntoRowsAndOverflowsTheSeldomUsedFirst)
{
    // Five buttons of 40 px, the third starting a group (a 10 px gap).
    const std::vector<FlowItem> items{{40, false}, {40, false}, {40, true}, {40, false}, {40, false}};
    const struct {
        const char* what;
        int width;
        int maxRows;
        std::vector<int> seldom;
        bool panelOpen;
        std::vector<int> rows;
        int barRows;
        int panelRows;
    } cases[] = {
        {"one row", 210, 1, {}, false, {0, 0, 0, 0, 0}, 1, 0},
        {"the gap wraps the group", 209, 2, {}, false, {0, 0, 0, 0, 1}, 2, 0},
        {"a row's first item has no gap", 90, 3, {}, false, {0, 0, 1, 1, 2}, 3, 0},
        // 2 rows of 100 px hold four with the arrow (20 px) at the last row's end.
        {"the seldom-used leave first", 100, 2, {0}, false, {-1, 0, 0, 1, 1}, 2, 0},
        {"then the last ones", 100, 2, {}, false, {0, 0, 1, 1, -1}, 2, 0},
        {"the open panel shows them below", 100, 2, {1, 0}, true, {0, 2, 0, 1, 1}, 2, 1},
        {"too narrow for one: a row each", 30, 5, {}, false, {0, 1, 2, 3, 4}, 5, 0},
    };
    for (const auto& c : cases) {
        const FlowPlan plan = PlanFlow(items, c.seldom, FlowMetrics{c.width, c.maxRows, 10, 20}, c.panelOpen);
        EXPECT_EQ(RowsOf(plan), c.rows) << c.what;
        EXPECT_EQ(plan.rows, c.barRows) << c.what;
        EXPECT_EQ(plan.panelRows, c.panelRows) << c.what;
        const bool anyBehind = std::find(plan.overflowed.begin(), plan.overflowed.end(), true) != plan.overflowed.end();
        EXPECT_EQ(plan.arrow, anyBehind) << c.what;
    }

    // The group's gap: the third item stands 10 px after the second's end.
    const FlowPlan wide = PlanFlow(items, {}, FlowMetrics{400, 1, 10, 20}, false);
    EXPECT_EQ(wide.spots[2].x, 90);
    EXPECT_TRUE(wide.spots[2].gapBefore);
    // The arrow at the right end of the last row, or on a row of its own.
    const FlowPlan arrowBeside = PlanFlow(items, {4}, FlowMetrics{110, 2, 10, 20}, false);
    EXPECT_EQ(arrowBeside.arrowRow, 1);
    EXPECT_EQ(arrowBeside.arrowX, 90);
    const FlowPlan arrowBelow =
        PlanFlow({{100, false}, {100, false}, {100, false}}, {2}, FlowMetrics{110, 2, 10, 20}, false);
    EXPECT_EQ(RowsOf(arrowBelow), (std::vector<int>{0, -1, -1}));
    EXPECT_EQ(arrowBelow.arrowRow, 1);
    EXPECT_EQ(arrowBelow.rows, 2);
}

// A bar of three tools (one down at a time) and a command, too narrow for them.
struct NarrowBar {
    QWidget holder;
    platform::FlowToolBar* bar = new platform::FlowToolBar(QStringLiteral("bar"), &holder);
    QActionGroup tools{&holder};
    std::vector<QAction*> actions;

    NarrowBar()
    {
        auto* layout = new QVBoxLayout(&holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
        layout->addStretch();
        bar->setMaxRows(1);
        for (const char* text : {"Polygon tool", "Line tool", "Point tool", "Refresh map"}) {
            auto* action = new QAction(QString::fromLatin1(text), &holder);
            if (actions.size() < 3) {
                action->setCheckable(true);
                tools.addAction(action);
            }
            bar->addAction(action);
            actions.push_back(action);
        }
        holder.resize(bar->widgetForAction(actions[0])->width() * 2 + bar->overflowButton()->sizeHint().width() + 8,
                      200);
        holder.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&holder));
    }

    void click(QAction* action)
    {
        QToolButton* button = bar->widgetForAction(action);
        ASSERT_TRUE(button->isVisible()) << action->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
    }
    void clickArrow()
    {
        QToolButton* more = bar->overflowButton();
        ASSERT_TRUE(more->isVisible());
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        QCoreApplication::processEvents();
    }
    int barHeight() const { return bar->height(); }
};

TEST(FlowToolBar, AToolFromThePanelKeepsItOpenWhileItIsDown)
{
    NarrowBar b;
    const int closedHeight = b.barHeight();
    ASSERT_FALSE(b.bar->widgetForAction(b.actions[2])->isVisible()) << "the point tool must wait behind the arrow";

    // The panel opens as rows of the bar: the bar grows.
    b.clickArrow();
    ASSERT_TRUE(b.bar->isPanelOpen());
    EXPECT_GT(b.barHeight(), closedHeight);

    // A tool taken from it: down, and the panel stays for the next click.
    b.click(b.actions[2]);
    EXPECT_TRUE(b.actions[2]->isChecked());
    EXPECT_TRUE(b.bar->isPanelOpen());
    b.click(b.actions[3]);  // a command from the panel beside the tool down
    EXPECT_FALSE(b.bar->isPanelOpen());
    EXPECT_TRUE(b.actions[2]->isChecked());

    // Another tool taken on the bar's own row puts it up: the panel it held closes.
    b.clickArrow();
    b.click(b.actions[2]);
    ASSERT_TRUE(b.bar->isPanelOpen());
    b.click(b.actions[0]);
    EXPECT_FALSE(b.actions[2]->isChecked());
    EXPECT_FALSE(b.bar->isPanelOpen());
    EXPECT_EQ(b.barHeight(), closedHeight);

    // The arrow closes the panel too, and wider the bar needs no arrow at all.
    b.clickArrow();
    b.clickArrow();
    EXPECT_FALSE(b.bar->isPanelOpen());
    b.holder.resize(1000, 200);
    QCoreApplication::processEvents();
    for (QAction* action : b.actions)
        EXPECT_TRUE(b.bar->widgetForAction(action)->isVisible()) << action->text().toStdString();
    EXPECT_FALSE(b.bar->overflowButton()->isVisible());
}

TEST(FlowToolBar, HiddenActionsTakeNoRoomAndCaptionsFitTheirButtons)
{
    NarrowBar b;
    // The line tool hidden: the point tool moves up beside the polygon tool.
    b.actions[1]->setVisible(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(b.bar->widgetForAction(b.actions[1])->isVisible());
    EXPECT_TRUE(b.bar->widgetForAction(b.actions[2])->isVisible());
    // A longer caption widens its button to fit.
    QToolButton* refresh = b.bar->widgetForAction(b.actions[3]);
    b.actions[3]->setText(QStringLiteral("Refresh the whole map"));
    EXPECT_GE(refresh->width(), refresh->fontMetrics().horizontalAdvance(b.actions[3]->text()));
}

} // namespace
