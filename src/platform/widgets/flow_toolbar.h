#pragma once
// A toolbar of text buttons that wraps into further rows as its width asks,
// laid out again whenever it is resized. Only when even its most rows cannot
// hold every button do the seldom-used ones go behind its overflow arrow;
// the arrow opens them as rows of the bar itself, so the bar grows and
// covers nothing below it. A plain command taken from there closes them
// again; a tool (a checkable button) keeps them open while it is down, so
// working with it never costs a click on the arrow.
//
// Its height follows its width (heightForWidth): give it a place whose
// layout honours that, such as a main window's menu widget.

#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QToolButton;

namespace platform {

struct FlowPlan;

class FlowToolBar : public QWidget {
    Q_OBJECT
public:
    explicit FlowToolBar(const QString& title, QWidget* parent = nullptr);
    ~FlowToolBar() override;

    // The next button starts a new group (a gap and a line before it).
    void addSeparator();
    // Behind the arrow first, in the order marked, when the rows are full.
    void markSeldomUsed(QAction* action);
    void setMaxRows(int rows);

    // The action's button (nullptr for a separator or an action not on the bar).
    QToolButton* widgetForAction(QAction* action) const;
    QToolButton* overflowButton() const { return more_; }
    bool isPanelOpen() const { return panelOpen_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void actionEvent(QActionEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Entry {
        QAction* action = nullptr;
        QToolButton* button = nullptr;  // nullptr for a separator
    };

    // The items of the buttons the bar shows (their actions visible).
    FlowPlan plan(int width) const;
    void relayout();
    void setPanelOpen(bool open);
    void buttonClicked(QAction* action);
    void fitButton(Entry& entry) const;
    int rowHeight() const;

    std::vector<Entry> entries_;
    std::vector<QAction*> seldom_;
    QToolButton* more_ = nullptr;
    int maxRows_ = 2;
    bool panelOpen_ = false;
    // The tool taken from the panel that holds it open while down.
    QPointer<QAction> heldOpenBy_;
};

} // namespace platform
