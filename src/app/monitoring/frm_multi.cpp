/*
 * A dialog for picking parameters, with the columns of "Time Chemistry" on the left, the chosen
 * ones on the right, and a column of arrow buttons between them. Its first show fills the left
 * list from the table. The buttons then move marked captions between the lists, and adding stops
 * at kMaxParams chosen. The lists keep their contents from one show to the next. The owner reads
 * the lists and sets their marks through the four caption accessors, and gets accept or reject
 * from OK or Cancel.
 */
#include "app/monitoring/frm_multi.h"

#include "app/monitoring/frm_param.h"
#include "app/monitoring/tool_window.h"
#include "database/dm_main.h"
#include "platform/dialogs/dialogs.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns the item texts from top to bottom.
QStringList Captions(const QListWidget& list)
{
    QStringList captions;
    for (int i = 0; i < list.count(); ++i)
        captions.append(list.item(i)->text());
    return captions;
}

// Marks every item whose text is in captions and unmarks the rest, so repeated texts are all
// marked.
void Mark(QListWidget& list, const QStringList& captions)
{
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setSelected(captions.contains(list.item(i)->text()));
}

// Moves each marked item of from, top down, to the end of to. The
// condition is asked before each move; false stops the walk.
template <typename Allowed> void MoveMarked(QListWidget& from, QListWidget& to, Allowed allowed)
{
    // After a move, i stays the same, because takeItem shifts the next item into row i.
    for (int i = 0; i < from.count();) {
        if (!from.item(i)->isSelected()) {
            ++i;
            continue;
        }
        // Items moved before a false stay moved. For example, with 6 chosen, a limit of 8 and 3
        // marked, two move, the message shows and the third stays marked.
        if (!allowed())
            return;
        to.addItem(from.item(i)->text());
        delete from.takeItem(i);
    }
}

QToolButton* PictureButton(QWidget* parent, QStyle::StandardPixmap picture, const char* name)
{
    // The parent must not be null: its style supplies the icon.
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(40, 40);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

TfrmMulti::TfrmMulti(TdmMain& dm, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("frmMulti"));
    setWindowTitle(QStringLiteral("Multi Parameter Selection"));
    SetToolWindowSizes(*this, QSize(384, 316), QSize(400, 350));

    cx_lbxParams = new QListWidget(this);
    cx_lbxParams->setFixedWidth(160);
    cx_lbxParams->setSelectionMode(QAbstractItemView::ExtendedSelection);

    pnlButtons = new QWidget(this);
    pnlButtons->setFixedWidth(60);
    cx_btnAddParams = PictureButton(pnlButtons, QStyle::SP_ArrowRight, "cx_btnAddParams");
    cx_btnRemoveParams = PictureButton(pnlButtons, QStyle::SP_ArrowLeft, "cx_btnRemoveParams");
    cx_btnRemoveAll = PictureButton(pnlButtons, QStyle::SP_MediaSeekBackward, "cx_btnRemoveAll");
    cx_btnSortParams = PictureButton(pnlButtons, QStyle::SP_ArrowDown, "cx_btnSortParams");
    auto* column = new QVBoxLayout(pnlButtons);
    for (QToolButton* button : {cx_btnAddParams, cx_btnRemoveParams, cx_btnRemoveAll, cx_btnSortParams})
        column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();

    cx_lbxSelect = new QListWidget(this);
    cx_lbxSelect->setSelectionMode(QAbstractItemView::ExtendedSelection);

    pnlMulti = new QWidget(this);
    cx_btnOK = new QPushButton(QStringLiteral("OK"), pnlMulti);
    cx_btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlMulti);
    auto* buttons = new QHBoxLayout(pnlMulti);
    buttons->addStretch();
    buttons->addWidget(cx_btnOK);
    buttons->addWidget(cx_btnCancel);

    auto* lists = new QHBoxLayout;
    lists->addWidget(cx_lbxParams);
    lists->addWidget(pnlButtons);
    lists->addWidget(cx_lbxSelect, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(pnlMulti);

    connect(cx_btnAddParams, &QToolButton::clicked, this, [this] { cx_btnAddParamsClick(); });
    connect(cx_btnRemoveParams, &QToolButton::clicked, this, [this] { cx_btnRemoveParamsClick(); });
    connect(cx_btnRemoveAll, &QToolButton::clicked, this, [this] { cx_btnRemoveAllClick(); });
    connect(cx_btnSortParams, &QToolButton::clicked, this, [this] { cx_btnSortParamsClick(); });
    connect(cx_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cx_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMulti::showEvent(QShowEvent* event)
{
    // The dialog is centred and the lists filled before the base class shows it.
    CentreOnScreen(*this);
    FormShow();
    QDialog::showEvent(event);
}

void TfrmMulti::FormShow()
{
    // Filling happens only while the available list is empty. If every parameter was moved across,
    // the next show clears the chosen list and reloads all columns.
    if (cx_lbxParams->count() > 0)
        return;
    cx_lbxSelect->clear();
    // Without the table both lists stay empty. Columns that IsExcludedParamColumn rejects are left
    // out.
    if (db::Table* table = dm_.GetTable(QStringLiteral("Time Chemistry"))) {
        for (const db::Field& field : table->fields())
            if (!IsExcludedParamColumn(field.name))
                cx_lbxParams->addItem(field.name);
    }
}

void TfrmMulti::cx_btnAddParamsClick()
{
    MoveMarked(*cx_lbxParams, *cx_lbxSelect, [this] {
        // The check runs before each move, so at most kMaxParams captions end up chosen.
        if (cx_lbxSelect->count() < kMaxParams)
            return true;
        dialogs_.showMessage(platform::MessageIcon::Information,
                             QStringLiteral("A maximum of 8 parameters are allowed for selection."));
        return false;
    });
}

void TfrmMulti::cx_btnRemoveParamsClick()
{
    MoveMarked(*cx_lbxSelect, *cx_lbxParams, [] { return true; });
}

void TfrmMulti::cx_btnRemoveAllClick()
{
    // Moves every chosen caption back in list order, appended after the ones already available.
    while (cx_lbxSelect->count() > 0) {
        cx_lbxParams->addItem(cx_lbxSelect->item(0)->text());
        delete cx_lbxSelect->takeItem(0);
    }
}

void TfrmMulti::cx_btnSortParamsClick()
{
    // Sorted once; later arrivals are appended at the end again.
    QStringList captions = availableParams();
    // The sort ignores case and is stable, so "Ca" and "ca" keep the order they had.
    std::stable_sort(captions.begin(), captions.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    cx_lbxParams->clear();
    cx_lbxParams->addItems(captions);
}

QStringList TfrmMulti::availableParams() const { return Captions(*cx_lbxParams); }

QStringList TfrmMulti::chosenParams() const { return Captions(*cx_lbxSelect); }

void TfrmMulti::markAvailable(const QStringList& captions) { Mark(*cx_lbxParams, captions); }

void TfrmMulti::markChosen(const QStringList& captions) { Mark(*cx_lbxSelect, captions); }
