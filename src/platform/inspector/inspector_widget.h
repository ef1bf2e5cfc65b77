#pragma once
// The object inspector: a two-column grid of caption rows and value rows,
// each value row bound by name to a property of the associated object.

#include "model/inspector.h"
#include "model/properties.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <optional>
#include <vector>

class QLineEdit;

namespace platform {

// A number editor that shows the stored value as it is (no fixed decimals,
// no clamping); only the spin buttons keep to the row's range.
class NumberEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    NumberEdit(std::optional<double> min, std::optional<double> max, std::optional<double> step,
               QWidget* parent = nullptr);

    void stepBy(int steps) override;
    QLineEdit* editor() const { return lineEdit(); }

protected:
    StepEnabled stepEnabled() const override;
    // The wheel steps only while the user works in the editor; otherwise it
    // scrolls the page.
    void wheelEvent(QWheelEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString&) const override {}

private:
    std::optional<double> min_;
    std::optional<double> max_;
    double step_;
};

// A drop-down row's editor. The wheel changes the choice only while the user
// works in it; otherwise it scrolls the page.
class ChoiceEdit : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceEdit(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// Rows are added only through AddRow and removed only through Clear, so the
// grid beneath always matches the rows it was built from.
class InspectorWidget : public QWidget, public ObjectInspector {
    Q_OBJECT
public:
    explicit InspectorWidget(QWidget* parent = nullptr);

    void Associate(TObjectBase& object) override;
    int AddRow(const InspectorRow& row) override;

    // While one lives, the grid is out of sight and rows added to it are laid
    // out once, when it ends: a grid on show lays out every row again for
    // each row added, which makes filling a page slow (a unit's 69 rows).
    class Filling {
    public:
        explicit Filling(InspectorWidget& widget);
        ~Filling();
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        QTreeWidget& tree_;
        bool shown_;
        bool focused_;
    };

    // Removes every row and forgets the object, after writing what is typed
    // in the row being edited. The shell calls it before the object shown is
    // released.
    void Clear();

    // Writes what is typed in the row being edited, as leaving the row would;
    // commands call it first, since a ribbon button takes no focus.
    void commitPending();

    // The object the rows are bound to; null after Clear.
    const TObjectBase* object() const { return object_; }

    // The grid, for looking at; change it only through this class.
    const QTreeWidget* tree() const { return tree_; }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const InspectorRow& row(int index) const { return rows_[static_cast<std::size_t>(index)].spec; }
    // The row's editor (line edit, NumberEdit or combo box); null for caption rows.
    QWidget* editor(int index) const { return rows_[static_cast<std::size_t>(index)].editor; }
    // The text the row shows for its value.
    QString valueText(int index) const;
    // True while the row holds typed text that could not be written.
    bool isRejected(int index) const { return rows_[static_cast<std::size_t>(index)].rejected; }

    // The width of the caption column. The user drags the line between the
    // captions and the values to change it; that width is the user's, and a
    // page whose captions need more opens wider (never past the room the
    // values need) and goes back to the user's width with the next page.
    int captionWidth() const;
    int userCaptionWidth() const { return userCaptionWidth_; }
    void setCaptionWidth(int width);

    // The first row with this caption, or -1.
    int findRow(const QString& caption) const;
    // Shows the current value of the first row with this caption again; false when there is none.
    bool refresh(const QString& caption);

signals:
    // After a value has been written into the object: the row's bound name as the page gave it.
    void edited(const QString& property);
    // The user has dragged the caption column to this width.
    void captionWidthChanged(int width);
    // A finished edit was not taken; the text says why and what the row keeps.
    void refused(const QString& why);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        InspectorRow spec;
        QTreeWidgetItem* item = nullptr;
        QWidget* editor = nullptr;
        bool rejected = false;
        // The value the object held when a row that writes while typing
        // wrote the first value of the current edit; kept until the edit
        // ends, whatever the page shows again meanwhile.
        std::optional<PropertyValue> beforeEdit;
    };

    QWidget* makeEditor(int index);
    // Shows the row's stored value; with keepTyped, a row the user is typing
    // in keeps its text while that reads as the stored value.
    void load(int index, bool keepTyped = true);
    void commit(int index, const QString& text, bool finished);
    void refuse(int index, const QString& reason);
    // The row's edit has ended while the row keeps the focus: the next click
    // into it begins a new one.
    void endEdit(int index);
    void setRejected(int index, bool rejected, const QString& reason = {});
    bool write(int index, const PropertyValue& value);
    void restoreBeforeEdit(int index);
    // Esc in a row: the edit is given up, the row shows what it held before.
    void cancelEdit(int index);
    std::optional<PropertyValue> parse(const Entry& entry, const QString& text, QString& reason) const;
    bool isBeingEdited(const Entry& entry) const;
    QLineEdit* lineEditOf(const QWidget* widget) const;
    // The row whose editor holds the widget, or -1.
    int rowOfEditor(const QWidget* widget) const;
    int captionIndent(const QTreeWidgetItem& item) const;
    void fitCaption(QTreeWidgetItem& item);
    void wrapCaption(QTreeWidgetItem& item);
    void wrapCaptions();
    void fitValues();

    QTreeWidget* tree_;
    TObjectBase* object_ = nullptr;
    std::vector<Entry> rows_;
    bool loading_ = false;
    bool draggingSplit_ = false;
    int userCaptionWidth_;
    // The editor whose next press begins an edit: it selects the whole value
    // instead of placing the caret.
    QPointer<QLineEdit> selectOnPress_;
};

} // namespace platform
