#pragma once
// A titled group of radio buttons built from item captions, laid out in
// columns (filled top to bottom, then left to right) that scroll when they do
// not fit, with at most one item selected and -1 for none. A change of the
// selection, by a click or by setItemIndex, is announced once.

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;
class QScrollArea;

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& title, QWidget* parent = nullptr);

    void setColumns(int columns);
    int columns() const { return columns_; }

    void addItem(const QString& caption);
    // Removes every item; a selection there was becomes -1 and is announced.
    void clearItems();
    int count() const { return static_cast<int>(buttons_.size()); }
    QString itemCaption(int index) const;
    QStringList items() const;
    // The first item with exactly this caption, -1 when none.
    int indexOf(const QString& caption) const;

    int itemIndex() const;
    // -1 (or any index outside the items) selects none.
    void setItemIndex(int index);
    // The caption of the selected item; empty when none is selected.
    QString selectedCaption() const;

    // The size at which every item shows without scroll bars.
    QSize sizeHint() const override;

    // A remembered value with no effect on the selection.
    QString defaultValue;

signals:
    void itemIndexChanged(int index);

private:
    void relayout();

    QScrollArea* scroll_ = nullptr;
    QWidget* items_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QButtonGroup* group_ = nullptr;
    std::vector<QRadioButton*> buttons_;
    int columns_ = 1;
};
