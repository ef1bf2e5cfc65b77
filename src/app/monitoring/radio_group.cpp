/*
 * Keeps its radio buttons in buttons_ and, with their indexes as ids, in an exclusive
 * QButtonGroup, so an item's index and id agree. Items sit in a grid inside a scroll area and are
 * laid out again, column by column, at each add or column change.
 */
#include "app/monitoring/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this))
{
    // The items scroll when more of them are listed than the dialog's size shows.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    items_ = new QWidget(scroll_);
    grid_ = new QGridLayout(items_);
    scroll_->setWidget(items_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(scroll_);
    grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    group_->setExclusive(true);
    // Only the newly checked button is reported; the previous one's toggle-off is ignored, so a
    // change emits once.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemIndexChanged(id);
    });
}

void RadioGroup::setColumns(int columns)
{
    // Below 1 becomes 1, which keeps relayout's division defined.
    columns_ = columns < 1 ? 1 : columns;
    relayout();
}

void RadioGroup::addItem(const QString& caption)
{
    auto* button = new QRadioButton(caption, items_);
    // Shown at once, not at the next event: a hidden item counts for nothing
    // in the size the items want.
    button->show();
    // The id is the index the button is about to take.
    group_->addButton(button, count());
    buttons_.push_back(button);
    relayout();
}

void RadioGroup::clearItems()
{
    // Deleting a checked button emits no toggle, so the -1 is announced here.
    const bool hadSelection = itemIndex() >= 0;
    for (QRadioButton* button : buttons_) {
        group_->removeButton(button);
        delete button;
    }
    buttons_.clear();
    updateGeometry();
    if (hadSelection)
        emit itemIndexChanged(-1);
}

QString RadioGroup::itemCaption(int index) const
{
    return index >= 0 && index < count() ? buttons_[static_cast<size_t>(index)]->text() : QString();
}

QStringList RadioGroup::items() const
{
    QStringList captions;
    for (const QRadioButton* button : buttons_)
        captions.append(button->text());
    return captions;
}

int RadioGroup::indexOf(const QString& caption) const
{
    for (int i = 0; i < count(); ++i)
        if (buttons_[static_cast<size_t>(i)]->text() == caption)
            return i;
    return -1;
}

int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    if (index < 0 || index >= count())
        index = -1;
    // The same selection emits nothing; a valid index is checked and the group's toggle announces
    // it.
    if (index == itemIndex())
        return;
    if (index >= 0) {
        buttons_[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last button by itself.
    group_->setExclusive(false);
    // A button is checked here, since -1 differs from the current index; its toggle-off is ignored
    // by the handler, hence the explicit -1.
    group_->checkedButton()->setChecked(false);
    group_->setExclusive(true);
    emit itemIndexChanged(-1);
}

QSize RadioGroup::sizeHint() const
{
    // The items' own size inside the group's frame, title and margins.
    const QMargins around = contentsMargins() + layout()->contentsMargins();
    const QSize items = items_->sizeHint() + QSize(around.left() + around.right(), around.top() + around.bottom());
    // At least the group's own minimum, so the title fits even with no items.
    return items.expandedTo(minimumSizeHint());
}

QString RadioGroup::selectedCaption() const { return itemCaption(itemIndex()); }

void RadioGroup::relayout()
{
    for (QRadioButton* button : buttons_)
        grid_->removeWidget(button);
    // Rows are the rounded-up quotient and each column fills top to bottom: 10 items in 4 columns
    // give 3 rows, item 7 at row 1, column 2. With no items rows is 0 and the loop does not run.
    const int rows = (count() + columns_ - 1) / columns_;
    for (int i = 0; i < count(); ++i)
        grid_->addWidget(buttons_[static_cast<size_t>(i)], i % rows, i / rows);
    updateGeometry();
}
