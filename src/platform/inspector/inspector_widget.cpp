#include "platform/inspector/inspector_widget.h"

#include "base/number_format.h"
#include "model/object_base.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace platform {

namespace {
// The narrowest a column may be dragged, and how near the line between the
// columns the mouse must be to take it, in pixels.
constexpr int kMinimumColumn = 40;
constexpr int kSplitGrip = 3;
// The caption column widens for a long caption only as far as leaves the
// values this much room.
constexpr int kValueRoom = 90;
constexpr int kFirstCaptionWidth = 150;

std::optional<double> parseNumber(const QString& text)
{
    // A decimal comma reads as the point; there are no group separators, so
    // "1,5" is one and a half, and "1,500.5" is no number.
    static const QLocale plain = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    QString number = text.trimmed();
    if (!number.contains(QLatin1Char('.')) && number.count(QLatin1Char(',')) == 1)
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(number, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString numberText(double value) { return QString::fromStdString(FormatGeneral(value)); }

QString displayText(const PropertyValue& value)
{
    if (const auto* i = std::get_if<std::int32_t>(&value))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&value))
        return numberText(*d);
    if (const auto* s = std::get_if<std::string>(&value))
        return QString::fromStdString(*s);
    return {};
}

QColor colourOf(RowColour colour)
{
    switch (colour) {
    case RowColour::Red: return Qt::red;
    case RowColour::Gray: return Qt::gray;
    case RowColour::Blue: return Qt::blue;
    case RowColour::Default: break;
    }
    return {};
}

QString rangeText(const InspectorRow& row)
{
    if (row.min && row.max)
        return QStringLiteral(" (from %1 to %2)").arg(numberText(*row.min), numberText(*row.max));
    if (row.min)
        return QStringLiteral(" (at least %1)").arg(numberText(*row.min));
    if (row.max)
        return QStringLiteral(" (at most %1)").arg(numberText(*row.max));
    return {};
}
} // namespace

NumberEdit::NumberEdit(std::optional<double> min, std::optional<double> max, std::optional<double> step,
                       QWidget* parent)
    : QAbstractSpinBox(parent), min_(min), max_(max), step_(step.value_or(1.0))
{
    setFocusPolicy(Qt::StrongFocus);  // the wheel alone gives no focus
}

void NumberEdit::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();  // goes on to the page, which scrolls
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

ChoiceEdit::ChoiceEdit(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

void ChoiceEdit::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void NumberEdit::stepBy(int steps)
{
    if (isReadOnly())
        return;
    double value = parseNumber(text()).value_or(0.0) + steps * step_;
    if (min_)
        value = std::max(value, *min_);
    if (max_)
        value = std::min(value, *max_);
    // Through the shown text, so the value written is the one the row shows.
    lineEdit()->setText(numberText(value));
}

QAbstractSpinBox::StepEnabled NumberEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State NumberEdit::validate(QString& input, int&) const
{
    // One decimal separator, a point or a comma.
    static const QRegularExpression partial(
        QStringLiteral("^\\s*[+-]?(\\d+[.,]?\\d*|[.,]\\d*)?([eE][+-]?\\d*)?\\s*$"));
    if (!partial.match(input).hasMatch())
        return QValidator::Invalid;
    return parseNumber(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

InspectorWidget::InspectorWidget(QWidget* parent)
    : QWidget(parent), tree_(new QTreeWidget(this)), userCaptionWidth_(kFirstCaptionWidth)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    tree_->setColumnCount(2);
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The values fill the grid beside the captions. The header's own
    // stretching is not used: a hidden header is never told the grid's
    // width, so its last column kept 100 pixels and ran past a narrow dock.
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setMinimumSectionSize(kMinimumColumn);
    tree_->setColumnWidth(0, kFirstCaptionWidth);
    tree_->setWordWrap(true);
    connect(tree_->header(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section != 0)
            return;
        wrapCaptions();
        fitValues();
    });
    tree_->viewport()->installEventFilter(this);
    tree_->viewport()->setMouseTracking(true);
}

int InspectorWidget::captionWidth() const
{
    return tree_->columnWidth(0);
}

void InspectorWidget::setCaptionWidth(int width)
{
    userCaptionWidth_ = std::max(width, kMinimumColumn);
    tree_->setColumnWidth(0, userCaptionWidth_);
}

int InspectorWidget::captionIndent(const QTreeWidgetItem& item) const
{
    // As the grid lays a caption out: indented by its depth (and the root's
    // branch mark), with the item's text margins on both sides.
    int depth = tree_->rootIsDecorated() ? 1 : 0;
    for (const QTreeWidgetItem* parent = item.parent(); parent; parent = parent->parent())
        ++depth;
    const int margin = tree_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree_) + 1;
    return depth * tree_->indentation() + 2 * margin + 1;
}

void InspectorWidget::fitCaption(QTreeWidgetItem& item)
{
    const int needed = captionIndent(item) + QFontMetrics(item.font(0)).horizontalAdvance(item.text(0));
    // The values' room is kept beside a vertical scroll bar, whether or not
    // the page will need one.
    const int grid = tree_->width() - 2 * tree_->frameWidth() -
                     tree_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree_);
    const int room = isVisible() ? std::max(grid - kValueRoom, userCaptionWidth_) : needed;
    const int wanted = std::min(needed, room);
    if (wanted > captionWidth())
        tree_->setColumnWidth(0, wanted);  // wraps the captions again
    else
        wrapCaption(item);
}

void InspectorWidget::wrapCaption(QTreeWidgetItem& item)
{
    // A caption longer than its column runs on over as many lines as it
    // needs, the row growing with it, instead of being cut.
    const int room = std::max(captionWidth() - captionIndent(item), 1);
    const QFontMetrics metrics(item.font(0));
    QSize size;
    if (metrics.horizontalAdvance(item.text(0)) > room) {
        const int height = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, item.text(0)).height();
        size = QSize(0, height + 4);  // a width below 0 would not be kept
    }
    if (item.sizeHint(0) != size)
        item.setSizeHint(0, size);
}

void InspectorWidget::fitValues()
{
    const int values = std::max(tree_->viewport()->width() - captionWidth(), kMinimumColumn);
    if (tree_->columnWidth(1) != values)
        tree_->setColumnWidth(1, values);
}

void InspectorWidget::wrapCaptions()
{
    for (Entry& entry : rows_)
        wrapCaption(*entry.item);
}

bool InspectorWidget::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* viewport = tree_->viewport();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != viewport && !viewport->isAncestorOf(widget)))
        return QWidget::eventFilter(watched, event);
    // Positions in the grid's own coordinates, wherever the mouse is.
    const auto x = [widget, viewport](const QMouseEvent* mouse) {
        return widget->mapTo(viewport, mouse->position().toPoint()).x();
    };
    const auto onSplit = [this, &x](const QMouseEvent* mouse) {
        return std::abs(x(mouse) - captionWidth()) <= kSplitGrip;
    };
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (draggingSplit_) {
            // Some of the values stay in view, however narrow the dock.
            const int widest = std::max(kMinimumColumn, viewport->width() - kMinimumColumn);
            setCaptionWidth(std::min(x(mouse), widest));
            return true;
        }
        // The editors keep their own cursors; the grid shows where to take the line.
        if (widget == viewport) {
            if (onSplit(mouse))
                viewport->setCursor(Qt::SplitHCursor);
            else
                viewport->unsetCursor();
        }
        break;
    }
    case QEvent::FocusIn:
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            selectOnPress_ = lineEditOf(widget);
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QLineEdit* const select = std::exchange(selectOnPress_, nullptr);
        if (mouse->button() == Qt::LeftButton && onSplit(mouse)) {
            draggingSplit_ = true;
            return true;
        }
        // The click that begins an edit (it brings the focus into the row, or
        // comes after the last edit of the row ended) selects the whole value,
        // so what is typed next replaces it; a second click places the caret.
        if (mouse->button() == Qt::LeftButton && select && widget == select) {
            select->selectAll();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            const int index = rowOfEditor(widget);
            if (index >= 0) {
                cancelEdit(index);
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (draggingSplit_) {
            draggingSplit_ = false;
            emit captionWidthChanged(captionWidth());
            return true;
        }
        break;
    case QEvent::Leave:
        if (!draggingSplit_ && widget == viewport)
            viewport->unsetCursor();
        break;
    case QEvent::Resize:
        if (widget == viewport)
            fitValues();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

InspectorWidget::Filling::Filling(InspectorWidget& widget)
    : tree_(*widget.tree_), shown_(!tree_.isHidden()), focused_(tree_.hasFocus())
{
    tree_.hide();
}

InspectorWidget::Filling::~Filling()
{
    if (!shown_)
        return;
    tree_.show();
    if (focused_)
        tree_.setFocus();
}

void InspectorWidget::Associate(TObjectBase& object)
{
    object_ = &object;
    for (int i = 0; i < rowCount(); ++i) {
        rows_[static_cast<std::size_t>(i)].beforeEdit.reset();
        load(i);
    }
}

int InspectorWidget::AddRow(const InspectorRow& spec)
{
    const int index = rowCount();
    if (index == 0)
        tree_->setColumnWidth(0, userCaptionWidth_);  // a new page starts at the user's width
    Entry entry;
    entry.spec = spec;
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(spec.caption)});
    QFont font = item->font(0);
    font.setBold(spec.bold);
    item->setFont(0, font);
    if (spec.colour != RowColour::Default)
        item->setForeground(0, colourOf(spec.colour));
    const bool hasParent = spec.parent >= 0 && spec.parent < index;
    if (hasParent) {
        QTreeWidgetItem* parentItem = rows_[static_cast<std::size_t>(spec.parent)].item;
        parentItem->addChild(item);
        parentItem->setExpanded(true);
    } else {
        tree_->addTopLevelItem(item);
    }
    entry.item = item;
    rows_.push_back(std::move(entry));
    fitCaption(*item);

    if (!spec.property.empty()) {
        QWidget* editor = makeEditor(index);
        editor->setFont(font);
        if (spec.colour != RowColour::Default) {
            QPalette palette = editor->palette();
            palette.setColor(QPalette::Text, colourOf(spec.colour));
            palette.setColor(QPalette::ButtonText, colourOf(spec.colour));
            editor->setPalette(palette);
        }
        rows_.back().editor = editor;
        tree_->setItemWidget(item, 1, editor);
        // The line between captions and values runs along the editors' left
        // edge: a press there takes it too.
        editor->installEventFilter(this);
        for (QWidget* inner : editor->findChildren<QWidget*>())
            inner->installEventFilter(this);
        load(index);
    }
    return index;
}

QWidget* InspectorWidget::makeEditor(int index)
{
    const InspectorRow& spec = rows_[static_cast<std::size_t>(index)].spec;
    switch (spec.kind) {
    case RowKind::Text: {
        auto* edit = new QLineEdit;
        edit->setReadOnly(spec.readOnly);
        edit->setFrame(false);
        connect(edit, &QLineEdit::textChanged, this, [this, index](const QString& text) {
            if (!loading_ && row(index).autoApply)
                commit(index, text, false);
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, index, edit] { commit(index, edit->text(), true); });
        return edit;
    }
    case RowKind::Spin:
    case RowKind::Number: {
        auto* edit = new NumberEdit(spec.min, spec.max, spec.step);
        edit->setReadOnly(spec.readOnly);
        edit->setFrame(false);
        edit->setButtonSymbols(spec.kind == RowKind::Spin ? QAbstractSpinBox::UpDownArrows
                                                          : QAbstractSpinBox::NoButtons);
        connect(edit->editor(), &QLineEdit::textChanged, this, [this, index](const QString& text) {
            if (!loading_ && row(index).autoApply)
                commit(index, text, false);
        });
        connect(edit, &QAbstractSpinBox::editingFinished, this, [this, index, edit] { commit(index, edit->text(), true); });
        return edit;
    }
    case RowKind::Combo: {
        auto* combo = new ChoiceEdit;
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Typed text is kept letter for letter: the default completer would
        // complete it and Return would swap it for a list entry that differs
        // only in letter case, and the runs compare these texts exactly.
        combo->setCompleter(nullptr);
        combo->setFrame(false);
        for (const std::string& line : spec.lines)
            combo->addItem(QString::fromStdString(line));
        if (spec.readOnly) {
            combo->lineEdit()->setReadOnly(true);
            combo->setEnabled(false);
        }
        connect(combo, &QComboBox::editTextChanged, this, [this, index](const QString& text) {
            if (!loading_ && row(index).autoApply)
                commit(index, text, false);
        });
        connect(combo, &QComboBox::textActivated, this, [this, index](const QString& text) {
            if (!loading_)
                commit(index, text, true);
        });
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                [this, index, combo] { commit(index, combo->currentText(), true); });
        return combo;
    }
    }
    return nullptr;
}

QString InspectorWidget::valueText(int index) const
{
    QWidget* editor = rows_[static_cast<std::size_t>(index)].editor;
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text();
    if (auto* number = qobject_cast<NumberEdit*>(editor))
        return number->text();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentText();
    return {};
}

int InspectorWidget::rowOfEditor(const QWidget* widget) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QWidget* editor = rows_[i].editor;
        if (editor && widget && (editor == widget || editor->isAncestorOf(widget)))
            return static_cast<int>(i);
    }
    return -1;
}

QLineEdit* InspectorWidget::lineEditOf(const QWidget* widget) const
{
    const int index = rowOfEditor(widget);
    if (index < 0)
        return nullptr;
    QWidget* editor = rows_[static_cast<std::size_t>(index)].editor;
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit;
    if (auto* number = qobject_cast<NumberEdit*>(editor))
        return number->editor();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->lineEdit();
    return nullptr;
}

bool InspectorWidget::isBeingEdited(const Entry& entry) const
{
    const QWidget* focus = QApplication::focusWidget();
    return entry.editor && focus && (focus == entry.editor || entry.editor->isAncestorOf(focus));
}

void InspectorWidget::load(int index, bool keepTyped)
{
    Entry& entry = rows_[static_cast<std::size_t>(index)];
    if (!entry.editor)
        return;
    QString text;
    std::optional<PropertyValue> value;
    if (object_) {
        value = GetProperty(*object_, entry.spec.property);
        if (value)
            text = displayText(*value);
    }
    // A row shown again while the user types in it keeps the typed text (and
    // the caret) when it reads as the value shown: "5,5" is not swapped for
    // "5.5" under the user's fingers.
    if (keepTyped && value && isBeingEdited(entry)) {
        QString ignored;
        if (parse(entry, valueText(index), ignored) == value) {
            setRejected(index, false);
            return;
        }
    }
    loading_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(entry.editor))
        edit->setText(text);
    else if (auto* number = qobject_cast<NumberEdit*>(entry.editor))
        number->editor()->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(entry.editor))
        combo->setEditText(text);
    loading_ = false;
    setRejected(index, false);
}

std::optional<PropertyValue> InspectorWidget::parse(const Entry& entry, const QString& text, QString& reason) const
{
    const PropertyInfo* info = FindProperty(*object_, entry.spec.property);
    if (!info)
        return std::nullopt;
    if (info->type == PropertyType::Text)
        return PropertyValue(text.toStdString());
    if (info->type == PropertyType::Shape)
        return std::nullopt;
    // Text that still shows the stored value changes nothing, even where that
    // value lies outside the range or has more digits than are shown.
    const std::optional<PropertyValue> current = GetProperty(*object_, entry.spec.property);
    if (current && text.trimmed() == displayText(*current))
        return current;
    // The reason follows the row's caption and the value it keeps.
    const QString typed = text.trimmed();
    const std::optional<double> number = parseNumber(text);
    if (!number) {
        if (typed.isEmpty())
            reason = QStringLiteral("it needs a number%1").arg(rangeText(entry.spec));
        else
            reason = QStringLiteral("\"%1\" is not a number").arg(typed);
        return std::nullopt;
    }
    if ((entry.spec.min && *number < *entry.spec.min) || (entry.spec.max && *number > *entry.spec.max)) {
        reason = QStringLiteral("%1 is outside its range%2").arg(typed, rangeText(entry.spec));
        return std::nullopt;
    }
    if (info->type == PropertyType::Integer) {
        if (*number != std::trunc(*number) || *number < std::numeric_limits<std::int32_t>::min() ||
            *number > std::numeric_limits<std::int32_t>::max()) {
            reason = QStringLiteral("%1 is not a whole number").arg(typed);
            return std::nullopt;
        }
        return PropertyValue(static_cast<std::int32_t>(*number));
    }
    return PropertyValue(*number);
}

void InspectorWidget::commit(int index, const QString& text, bool finished)
{
    const Entry& entry = rows_[static_cast<std::size_t>(index)];
    if (loading_ || !object_ || entry.spec.readOnly || entry.spec.property.empty())
        return;
    QString reason;
    const std::optional<PropertyValue> value = parse(entry, text, reason);
    if (!value) {
        // Partial numbers are normal while typing; only a finished edit is refused.
        if (finished && !reason.isEmpty())
            refuse(index, reason);
        return;
    }
    setRejected(index, false);
    const std::optional<PropertyValue> current = GetProperty(*object_, entry.spec.property);
    if (current != value) {
        if (!finished && !entry.beforeEdit)
            rows_[static_cast<std::size_t>(index)].beforeEdit = current;
        if (!write(index, *value))
            return;
        emit edited(QString::fromStdString(entry.spec.property));
    }
    // The edit handler may have built the page again.
    if (!finished || index >= rowCount())
        return;
    rows_[static_cast<std::size_t>(index)].beforeEdit.reset();
    // A finished edit shows the value as it is stored ("5,5" as 5.5).
    load(index, false);
    endEdit(index);
}

void InspectorWidget::endEdit(int index)
{
    const Entry& entry = rows_[static_cast<std::size_t>(index)];
    if (isBeingEdited(entry))
        selectOnPress_ = lineEditOf(entry.editor);
}

void InspectorWidget::refuse(int index, const QString& reason)
{
    // The row goes back to what the object held before the edit: a row that
    // writes while typed in has written the numbers on the way ("150" wrote
    // 1 and 15), and none of them was meant.
    restoreBeforeEdit(index);
    if (index >= rowCount())
        return;  // the edit handler built the page again
    load(index, false);
    const Entry& entry = rows_[static_cast<std::size_t>(index)];
    const std::optional<PropertyValue> kept = GetProperty(*object_, entry.spec.property);
    // What matters first, since a narrow status bar cuts the end.
    const QString caption = QString::fromStdString(entry.spec.caption);
    const QString why = kept ? QStringLiteral("%1 stays %2: %3").arg(caption, displayText(*kept), reason)
                             : QStringLiteral("%1: %2").arg(caption, reason);
    setRejected(index, true, why);
    endEdit(index);
    emit refused(why);
}

bool InspectorWidget::write(int index, const PropertyValue& value)
{
    const Entry& entry = rows_[static_cast<std::size_t>(index)];
    try {
        SetProperty(*object_, entry.spec.property, value);
    } catch (const std::exception& error) {
        const QString why = QString::fromUtf8(error.what());
        setRejected(index, true, why);
        emit refused(why);
        return false;
    }
    return true;
}

void InspectorWidget::restoreBeforeEdit(int index)
{
    // A row that writes while it is typed in has taken the partial numbers on
    // the way (typing "150" wrote 1 and 15); a refused end puts back what the
    // object held before, so it never keeps a value nobody meant.
    Entry& entry = rows_[static_cast<std::size_t>(index)];
    const std::optional<PropertyValue> before = std::exchange(entry.beforeEdit, std::nullopt);
    if (!before || GetProperty(*object_, entry.spec.property) == before)
        return;
    if (write(index, *before))
        emit edited(QString::fromStdString(entry.spec.property));
}

void InspectorWidget::cancelEdit(int index)
{
    const Entry& entry = rows_[static_cast<std::size_t>(index)];
    if (!object_ || entry.spec.readOnly || entry.spec.property.empty())
        return;
    restoreBeforeEdit(index);
    if (index >= rowCount())
        return;  // the edit handler built the page again
    setRejected(index, false);
    load(index, false);
    endEdit(index);
}

void InspectorWidget::setRejected(int index, bool rejected, const QString& reason)
{
    Entry& entry = rows_[static_cast<std::size_t>(index)];
    if (entry.rejected == rejected && !rejected)
        return;
    entry.rejected = rejected;
    if (!entry.editor)
        return;
    entry.editor->setToolTip(rejected ? reason : QString());
    entry.editor->setStyleSheet(rejected ? QStringLiteral("background-color: #ffd0d0;") : QString());
}

int InspectorWidget::findRow(const QString& caption) const
{
    const std::string wanted = caption.toStdString();
    for (int i = 0; i < rowCount(); ++i) {
        if (rows_[static_cast<std::size_t>(i)].spec.caption == wanted)
            return i;
    }
    return -1;
}

bool InspectorWidget::refresh(const QString& caption)
{
    const int index = findRow(caption);
    if (index < 0)
        return false;
    load(index);
    return true;
}

void InspectorWidget::commitPending()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    for (int i = 0; i < rowCount(); ++i) {
        QWidget* editor = rows_[static_cast<std::size_t>(i)].editor;
        if (editor && (editor == focus || editor->isAncestorOf(focus))) {
            commit(i, valueText(i), true);
            return;
        }
    }
}

void InspectorWidget::Clear()
{
    // What is typed in a row is written as leaving it would write it; then
    // the editors are cut off, since deleting the one with the focus makes
    // them announce edits of rows that are gone.
    commitPending();
    for (const Entry& entry : rows_) {
        if (!entry.editor)
            continue;
        entry.editor->disconnect(this);
        for (QObject* part : entry.editor->findChildren<QObject*>())
            part->disconnect(this);
    }
    object_ = nullptr;
    rows_.clear();
    tree_->clear();
}

} // namespace platform
