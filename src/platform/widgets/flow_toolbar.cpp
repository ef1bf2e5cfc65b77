#include "platform/widgets/flow_toolbar.h"

#include "platform/widgets/flow_plan.h"
#include "platform/widgets/toolbar_fit.h"

#include <QAction>
#include <QActionEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

namespace platform {

namespace {

constexpr int kGroupGap = 9;

} // namespace

FlowToolBar::FlowToolBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(title);
    setContentsMargins(2, 2, 2, 2);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    more_ = new QToolButton(this);
    more_->setObjectName(QStringLiteral("flowToolBarMore"));
    more_->setAutoRaise(true);
    more_->setCheckable(true);
    more_->setFocusPolicy(Qt::NoFocus);
    more_->setIcon(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, this));
    more_->setToolTip(tr("More commands"));
    more_->hide();
    connect(more_, &QToolButton::clicked, this, [this](bool open) {
        heldOpenBy_ = nullptr;
        setPanelOpen(open);
    });
}

FlowToolBar::~FlowToolBar() = default;

void FlowToolBar::addSeparator()
{
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
}

void FlowToolBar::markSeldomUsed(QAction* action)
{
    if (action && std::find(seldom_.begin(), seldom_.end(), action) == seldom_.end())
        seldom_.push_back(action);
    relayout();
}

void FlowToolBar::setMaxRows(int rows)
{
    maxRows_ = std::max(1, rows);
    relayout();
}

QToolButton* FlowToolBar::widgetForAction(QAction* action) const
{
    for (const Entry& entry : entries_)
        if (entry.action == action)
            return entry.button;
    return nullptr;
}

int FlowToolBar::rowHeight() const
{
    int height = more_->sizeHint().height();
    for (const Entry& entry : entries_)
        if (entry.button)
            height = std::max(height, entry.button->sizeHint().height());
    return height;
}

FlowPlan FlowToolBar::plan(int width) const
{
    std::vector<FlowItem> items;
    std::vector<int> seldom;
    bool groupStart = false;
    for (const Entry& entry : entries_) {
        if (!entry.button) {
            groupStart = !items.empty();
            continue;
        }
        if (!entry.action->isVisible())
            continue;
        items.push_back(FlowItem{entry.button->width(), groupStart});
        groupStart = false;
    }
    // The seldom-used in the order they were marked, as item indexes.
    for (QAction* action : seldom_) {
        int index = 0;
        for (const Entry& entry : entries_) {
            if (!entry.button || !entry.action->isVisible())
                continue;
            if (entry.action == action) {
                seldom.push_back(index);
                break;
            }
            ++index;
        }
    }
    const QMargins margins = contentsMargins();
    FlowMetrics metrics;
    metrics.width = std::max(0, width - margins.left() - margins.right());
    metrics.maxRows = maxRows_;
    metrics.groupGap = kGroupGap;
    metrics.arrowWidth = more_->sizeHint().width();
    return PlanFlow(items, seldom, metrics, panelOpen_);
}

int FlowToolBar::heightForWidth(int width) const
{
    const FlowPlan p = plan(width);
    const QMargins margins = contentsMargins();
    // A layout working out its least size asks about widths far narrower than
    // the bar is given, where nearly every button would wait in the panel:
    // the panel counts for at most as many rows as the bar, so an open panel
    // never makes the page ask for more height than the window has.
    const int rows = p.rows + std::min(p.panelRows, maxRows_);
    return std::max(1, rows) * rowHeight() + margins.top() + margins.bottom();
}

QSize FlowToolBar::sizeHint() const
{
    // Everything on one row when there is room for it; as high as its rows
    // at the width it has (a layout holds a fixed height at the hint's).
    int width = contentsMargins().left() + contentsMargins().right();
    for (const Entry& entry : entries_)
        width += entry.button ? entry.button->width() : kGroupGap;
    return QSize(width, heightForWidth(this->width() > 0 ? this->width() : width));
}

QSize FlowToolBar::minimumSizeHint() const
{
    // The bar asks for no width of its own: it wraps and overflows instead.
    // Its height follows the width it is given (a layout takes the larger of
    // this and heightForWidth), so the least is one row.
    const QMargins margins = contentsMargins();
    return QSize(more_->sizeHint().width() + margins.left() + margins.right(),
                 rowHeight() + margins.top() + margins.bottom());
}

void FlowToolBar::fitButton(Entry& entry) const
{
    FitButtonToText(*entry.button, entry.action->iconText());
}

void FlowToolBar::actionEvent(QActionEvent* event)
{
    QAction* action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded: {
        Entry entry{action, nullptr};
        if (!action->isSeparator()) {
            entry.button = new QToolButton(this);
            entry.button->setDefaultAction(action);
            entry.button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            entry.button->setAutoRaise(true);
            entry.button->setFocusPolicy(Qt::NoFocus);
            fitButton(entry);
            connect(entry.button, &QToolButton::clicked, this, [this, action] { buttonClicked(action); });
            connect(action, &QAction::toggled, this, [this, action](bool down) {
                if (!down && heldOpenBy_ == action) {
                    heldOpenBy_ = nullptr;
                    setPanelOpen(false);
                }
            });
        }
        auto at = std::find_if(entries_.begin(), entries_.end(),
                               [before = event->before()](const Entry& e) { return e.action == before; });
        entries_.insert(at, entry);
        break;
    }
    case QEvent::ActionChanged:
        for (Entry& entry : entries_)
            if (entry.action == action && entry.button)
                fitButton(entry);
        break;
    case QEvent::ActionRemoved: {
        auto at = std::find_if(entries_.begin(), entries_.end(), [action](const Entry& e) { return e.action == action; });
        if (at != entries_.end()) {
            if (at->button) {
                disconnect(action, nullptr, this, nullptr);
                delete at->button;
            }
            entries_.erase(at);
        }
        seldom_.erase(std::remove(seldom_.begin(), seldom_.end(), action), seldom_.end());
        break;
    }
    default: break;
    }
    relayout();
}

void FlowToolBar::buttonClicked(QAction* action)
{
    if (!panelOpen_)
        return;
    const FlowPlan p = plan(width());
    int index = 0;
    bool fromPanel = false;
    for (const Entry& entry : entries_) {
        if (!entry.button || !entry.action->isVisible())
            continue;
        if (entry.action == action) {
            fromPanel = p.overflowed[std::size_t(index)];
            break;
        }
        ++index;
    }
    if (!fromPanel)
        return;
    // A tool keeps the panel open while it is down; a command closes it.
    if (action->isCheckable() && action->isChecked()) {
        heldOpenBy_ = action;
        setPanelOpen(true);
    } else {
        heldOpenBy_ = nullptr;
        setPanelOpen(false);
    }
}

void FlowToolBar::setPanelOpen(bool open)
{
    panelOpen_ = open;
    more_->setChecked(open);
    relayout();
}

void FlowToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void FlowToolBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        for (Entry& entry : entries_)
            if (entry.button)
                fitButton(entry);
        relayout();
    }
}

void FlowToolBar::relayout()
{
    const FlowPlan p = plan(width());
    if (!p.arrow && panelOpen_) {
        // Nothing left behind the arrow: the panel has no rows to show.
        panelOpen_ = false;
        heldOpenBy_ = nullptr;
        more_->setChecked(false);
    }
    const QMargins margins = contentsMargins();
    const int height = rowHeight();
    int index = 0;
    for (const Entry& entry : entries_) {
        if (!entry.button)
            continue;
        if (!entry.action->isVisible()) {
            entry.button->hide();
            continue;
        }
        const FlowSpot& spot = p.spots[std::size_t(index)];
        ++index;
        if (spot.row < 0) {
            entry.button->hide();
            continue;
        }
        entry.button->setGeometry(margins.left() + spot.x, margins.top() + spot.row * height, entry.button->width(),
                                  height);
        entry.button->show();
    }
    more_->setVisible(p.arrow);
    if (p.arrow)
        more_->setGeometry(margins.left() + p.arrowX, margins.top() + p.arrowRow * height, more_->sizeHint().width(),
                           height);
    // The rows decide the bar's height: its place is laid out again when they change.
    if (heightForWidth(width()) != this->height())
        updateGeometry();
    update();
}

void FlowToolBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    const FlowPlan p = plan(width());
    const QMargins margins = contentsMargins();
    const int height = rowHeight();
    // A line in the gap before each group that does not start its row.
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    for (const FlowSpot& spot : p.spots) {
        if (spot.row < 0 || !spot.gapBefore)
            continue;
        option.rect = QRect(margins.left() + spot.x - kGroupGap, margins.top() + spot.row * height, kGroupGap, height);
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
    }
    // The open panel's rows set apart from the bar's by a line.
    if (p.panelRows > 0) {
        const int y = margins.top() + p.rows * height;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(margins.left(), y, width() - margins.right() - 1, y);
    }
}

} // namespace platform
