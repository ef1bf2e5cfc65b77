#pragma once
// The parameter selection dialog: one time-series table of the open
// monitoring database and one parameter (column) of it.

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;
class RadioGroup;
class TdmMain;

// Columns that are never offered as parameters, compared without letter case.
bool IsExcludedParamColumn(const QString& name);

class TfrmParam : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParam(TdmMain& dm, QWidget* parent = nullptr);

    // The table and parameter to preselect at the next showing.
    void SetSelection(const QString& ATable, const QString& AField);

    // Fills the groups and preselects; runs at every showing.
    void FormShow();
    void rgpTablesPropertiesChange();
    void cx_btnOKClick();
    void cx_btnCancelClick();

    // The captions of the selected items; empty when none is selected.
    QString selectedTable() const;
    QString selectedField() const;
    // Selects the item of that caption as a click would; false when there is none.
    bool chooseTable(const QString& caption);
    bool chooseField(const QString& caption);

    RadioGroup* cx_rgpTables = nullptr;
    RadioGroup* cx_rgpFields = nullptr;
    QWidget* pnlParams = nullptr;
    QPushButton* cx_btnOK = nullptr;
    QPushButton* cx_btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SelectTable();
    void SelectField();
    // Grows the window (never shrinks it) so that both lists show their
    // entries without scroll bars, as far as the screen has room.
    void FitToItems();

    TdmMain& dm_;
    QHBoxLayout* groups_ = nullptr;
    QString FTable;
    QString FField;
};
