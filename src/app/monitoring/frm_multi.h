#pragma once
// The multi parameter selection dialog: up to eight chemistry parameters,
// moved between the list of available ones and the list of chosen ones.
// The two lists are its only state and carry over between showings.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;
class TdmMain;

namespace platform {
class Dialogs;
}

class TfrmMulti : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxParams = 8;

    TfrmMulti(TdmMain& dm, platform::Dialogs& dialogs, QWidget* parent = nullptr);

    // Refills the lists from "Time Chemistry" only when nothing is left to add.
    void FormShow();
    void cx_btnAddParamsClick();
    void cx_btnRemoveParamsClick();
    void cx_btnRemoveAllClick();
    void cx_btnSortParamsClick();

    // The items of either list in list order.
    QStringList availableParams() const;
    QStringList chosenParams() const;
    // Marks exactly the items with these captions (and unmarks the others).
    void markAvailable(const QStringList& captions);
    void markChosen(const QStringList& captions);

    QListWidget* cx_lbxParams = nullptr;
    QWidget* pnlButtons = nullptr;
    QToolButton* cx_btnAddParams = nullptr;
    QToolButton* cx_btnRemoveParams = nullptr;
    QToolButton* cx_btnRemoveAll = nullptr;
    QToolButton* cx_btnSortParams = nullptr;
    QListWidget* cx_lbxSelect = nullptr;
    QWidget* pnlMulti = nullptr;
    QPushButton* cx_btnOK = nullptr;
    QPushButton* cx_btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TdmMain& dm_;
    platform::Dialogs& dialogs_;
};
