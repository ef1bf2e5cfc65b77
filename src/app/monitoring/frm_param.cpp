/*
 * Offers the open database's time-series tables as one radio group and, for the chosen table, its
 * columns as a second one. Each showing rebuilds both groups, preselects the pair given to
 * SetSelection and grows the window to fit. Choosing another table refills the parameters through
 * the tables' change signal, so the table must be set before the field.
 */
#include "app/monitoring/frm_param.h"

#include "app/monitoring/radio_group.h"
#include "app/monitoring/tool_window.h"
#include "database/dm_main.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int kTablesWidth = 160;

} // namespace

// Compares without letter case, so "flag" or "DATETIMEMEAS" are dropped as well as the exact
// names.
bool IsExcludedParamColumn(const QString& name)
{
    for (const char* excluded : {"SiteName", "DateTimeMeas", "Flag", "Comment"})
        if (name.compare(QLatin1String(excluded), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TfrmParam::TfrmParam(TdmMain& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmParam"));
    setWindowTitle(QStringLiteral("Parameter Selection"));
    // The 640 x 200 minimum is for the framed window, so the widget's own minimum becomes 624 x
    // 166.
    SetToolWindowSizes(*this, QSize(624, 216), QSize(640, 200));

    cx_rgpTables = new RadioGroup(QStringLiteral("Time Series"), this);
    cx_rgpTables->setFixedWidth(kTablesWidth);
    cx_rgpFields = new RadioGroup(QStringLiteral("Parameters"), this);
    cx_rgpFields->setColumns(4);

    pnlParams = new QWidget(this);
    cx_btnOK = new QPushButton(QStringLiteral("OK"), pnlParams);
    cx_btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlParams);
    auto* buttons = new QHBoxLayout(pnlParams);
    buttons->addStretch();
    buttons->addWidget(cx_btnOK);
    buttons->addWidget(cx_btnCancel);

    groups_ = new QHBoxLayout;
    groups_->addWidget(cx_rgpTables);
    groups_->addWidget(cx_rgpFields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups_, 1);
    layout->addWidget(pnlParams);

    // Every change of table, by a click, by chooseTable or by SelectTable, refills the parameter
    // group.
    connect(cx_rgpTables, &RadioGroup::itemIndexChanged, this, [this] { rgpTablesPropertiesChange(); });
    connect(cx_btnOK, &QPushButton::clicked, this, [this] { cx_btnOKClick(); });
    connect(cx_btnCancel, &QPushButton::clicked, this, [this] { cx_btnCancelClick(); });
}

void TfrmParam::SetSelection(const QString& ATable, const QString& AField)
{
    FTable = ATable;
    FField = AField;
}

void TfrmParam::showEvent(QShowEvent* event)
{
    FormShow();
    CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void TfrmParam::FormShow()
{
    cx_rgpTables->clearItems();
    cx_rgpFields->clearItems();
    // The callers open the dialog only with a monitoring database; without
    // one there is simply nothing to offer.
    if (dm_.adoAccess.connected()) {
        // Only tables whose first space-separated word is "Time" in any case are offered: "Time
        // Chemistry" is, "Timeline" is not.
        for (const QString& name : dm_.adoAccess.tableNames())
            if (name.section(QLatin1Char(' '), 0, 0).compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
                cx_rgpTables->addItem(name);
    }
    // Starting from no selection, a listed FTable makes SelectTable emit a change that fills the
    // parameters; an unlisted one leaves the parameters empty.
    cx_rgpTables->setItemIndex(-1);
    SelectTable();
    SelectField();
    FitToItems();
}

void TfrmParam::FitToItems()
{
    // The time-series group keeps its width unless its longest name needs more.
    cx_rgpTables->setFixedWidth(std::max(kTablesWidth, cx_rgpTables->sizeHint().width()));
    // The row of groups keeps their sizes from before the items changed.
    groups_->invalidate();
    // Never smaller than the current size, and at most the screen's free area less the frame: a
    // 1920 x 1040 free area allows 1904 x 1006.
    QSize wanted = layout()->totalSizeHint().expandedTo(size());
    if (const QScreen* screen = this->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - kToolWindowFrame);
    if (wanted != size())
        resize(wanted);
}

void TfrmParam::SelectTable()
{
    cx_rgpTables->defaultValue = FTable;
    cx_rgpTables->setItemIndex(cx_rgpTables->indexOf(FTable));
}

void TfrmParam::SelectField()
{
    // With no field to preselect, the group just filled for the preselected table is emptied again
    // until another table is chosen.
    if (FField.isEmpty())
        cx_rgpFields->clearItems();
    cx_rgpFields->defaultValue = FField;
    // A field the table lacks gives index -1, so none is selected.
    cx_rgpFields->setItemIndex(cx_rgpFields->indexOf(FField));
}

void TfrmParam::rgpTablesPropertiesChange()
{
    // Cleared first, so no selected table or a failed lookup leaves the group empty.
    cx_rgpFields->clearItems();
    const int index = cx_rgpTables->itemIndex();
    if (index >= 0) {
        if (db::Table* table = dm_.GetTable(cx_rgpTables->itemCaption(index))) {
            for (const db::Field& field : table->fields())
                if (!IsExcludedParamColumn(field.name))
                    cx_rgpFields->addItem(field.name);
        }
    }
    cx_rgpFields->setItemIndex(-1);
    // While hidden, FormShow does the fitting once after both groups are filled.
    if (isVisible())
        FitToItems();
}

void TfrmParam::cx_btnOKClick() { done(QDialog::Accepted); }

void TfrmParam::cx_btnCancelClick() { done(QDialog::Rejected); }

QString TfrmParam::selectedTable() const { return cx_rgpTables->selectedCaption(); }

QString TfrmParam::selectedField() const { return cx_rgpFields->selectedCaption(); }

// Goes through setItemIndex, so the change signal fires as for a click; an unknown caption changes
// nothing.
bool TfrmParam::chooseTable(const QString& caption)
{
    const int index = cx_rgpTables->indexOf(caption);
    if (index >= 0)
        cx_rgpTables->setItemIndex(index);
    return index >= 0;
}

bool TfrmParam::chooseField(const QString& caption)
{
    const int index = cx_rgpFields->indexOf(caption);
    if (index >= 0)
        cx_rgpFields->setItemIndex(index);
    return index >= 0;
}
