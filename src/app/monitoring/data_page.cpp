#include "app/monitoring/data_page.h"

#include "platform/db/data_source.h"
#include "platform/db/error.h"
#include "platform/db/sql_names.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace {

// The grid, with its open cell editor handed over or dropped on command.
class DataGrid : public QTableView {
public:
    using QTableView::QTableView;
    void postEditor()
    {
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    void cancelEditor()
    {
        if (QWidget* editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
};

} // namespace

// ------------------------------------------------------------------ model

DataTableModel::DataTableModel(platform::Dialogs* dialogs, QObject* parent)
    : QAbstractTableModel(parent), dialogs_(dialogs)
{
}

void DataTableModel::setTable(db::Table* table)
{
    beginResetModel();
    table_ = table;
    shown_.clear();
    endResetModel();
}

void DataTableModel::reload()
{
    beginResetModel();
    shown_.clear();
    if (usable())
        table_->refresh();
    endResetModel();
}

QVariantList DataTableModel::shownRow(int row) const
{
    if (const QVariantList* shown = shown_.object(row))
        return *shown;
    QVariantList values;
    try {
        table_->moveTo(row);
        values = table_->values();
    } catch (const std::exception&) {
        // Not read (the file busy or gone): shown empty, read again next time.
        return {};
    }
    shown_.insert(row, new QVariantList(values));
    return values;
}

bool DataTableModel::usable() const { return table_ && table_->active(); }

int DataTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !usable() ? 0 : table_->recordCount();
}

int DataTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !usable() ? 0 : table_->fieldCount();
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const
{
    if (!usable() || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.row() >= table_->recordCount() || index.column() >= table_->fieldCount())
        return {};
    // A row gone under the grid (the table changed outside) shows empty.
    const QVariantList row = shownRow(index.row());
    if (index.column() >= row.size())
        return {};
    return db::Table::Text(row[index.column()], table_->field(index.column()));
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return usable() && section < table_->fieldCount() ? table_->field(section).name : QVariant();
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !usable() || !index.isValid() || index.row() >= table_->recordCount())
        return false;
    // The row is written only as the grid shows it.
    const QVariantList shown = shownRow(index.row());
    // An editor left without a change (the user clicked on to another cell)
    // hands back the text it was given: nothing to post, and nothing to refuse
    // on a read-only database.
    if (value.toString() == data(index, Qt::EditRole).toString())
        return true;
    const QModelIndex rowStart = this->index(index.row(), 0);
    const QModelIndex rowEnd = this->index(index.row(), columnCount() - 1);
    try {
        table_->moveTo(index.row());
        table_->edit(shown);
        table_->setValue(index.column(), value);
        table_->post();
    } catch (const db::RowChanged& changed) {
        table_->cancel();
        // The rest of the grid is as old as this row: the page reads the
        // table again once the editor has closed.
        emit rowChanged(QStringLiteral("%1: \"%2\" was not written into \"%3\". The table has been read again "
                                       "and shows what the database holds now%4")
                            .arg(changed.message(), value.toString(), table_->field(index.column()).name,
                                 changed.gone() ? QStringLiteral(".")
                                                : QStringLiteral("; type the value again to change it.")));
        return false;
    } catch (const db::DatabaseInUse& inUse) {
        table_->cancel();
        // Nothing was written: the grid keeps the row as read from the file.
        if (dialogs_)
            dialogs_->showMessage(platform::MessageIcon::Error,
                                  inUse.message() +
                                      QStringLiteral("; \"%1\" typed into \"%2\" of row %3 of \"%4\" was not "
                                                     "written. Try again when the other program lets go of it.")
                                          .arg(value.toString(), table_->field(index.column()).name)
                                          .arg(index.row() + 1)
                                          .arg(db::Unbracket(table_->tableName())));
        return false;
    } catch (const std::exception& e) {
        table_->cancel();
        const QString message = dynamic_cast<const db::Error*>(&e) ? static_cast<const db::Error&>(e).message()
                                                                   : QString::fromUtf8(e.what());
        if (dialogs_)
            dialogs_->showMessage(platform::MessageIcon::Error, message);
        return false;
    }
    // Shown as read back: the column's type decides what was stored.
    shown_.remove(index.row());
    emit dataChanged(rowStart, rowEnd);
    return true;
}

// ------------------------------------------------------------------ page

DataPage::DataPage(platform::Dialogs* dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("cx_tshData"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;

    cx_cmbData = new QComboBox(this);
    cx_cmbData->setObjectName(QStringLiteral("cx_cmbData"));
    cx_cmbData->setPlaceholderText(QStringLiteral("Select Table"));
    cx_cmbData->setMaxVisibleItems(15);
    cx_cmbData->setMinimumWidth(200);
    connect(cx_cmbData, &QComboBox::activated, this, [this] { emit tableChosen(); });
    bar->addWidget(cx_cmbData);

    cx_navData = new QToolBar(this);
    cx_navData->setObjectName(QStringLiteral("cx_navData"));
    cx_navData->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto button = [this](const QString& hint, auto slot) {
        QAction* a = cx_navData->addAction(hint);
        a->setToolTip(hint);
        a->setObjectName(hint);
        connect(a, &QAction::triggered, this, slot);
    };
    const auto page = [this] {
        const int rowHeight = grdData->verticalHeader()->defaultSectionSize();
        return rowHeight > 0 ? qMax(1, grdData->viewport()->height() / rowHeight) : 1;
    };
    const auto current = [this] { return grdData->currentIndex().isValid() ? grdData->currentIndex().row() : 0; };
    button(QStringLiteral("First"), [this] { moveTo(0); });
    button(QStringLiteral("Prior Page"), [this, page, current] { moveTo(current() - page()); });
    button(QStringLiteral("Prior"), [this, current] { moveTo(current() - 1); });
    button(QStringLiteral("Next"), [this, current] { moveTo(current() + 1); });
    button(QStringLiteral("Next Page"), [this, page, current] { moveTo(current() + page()); });
    button(QStringLiteral("Last"), [this] { moveTo(model->rowCount() - 1); });
    button(QStringLiteral("Edit"), [this] {
        if (grdData->currentIndex().isValid())
            grdData->edit(grdData->currentIndex());
    });
    // An open cell editor hands its value over (Post) or is dropped (Cancel).
    button(QStringLiteral("Post"), [this] { static_cast<DataGrid*>(grdData)->postEditor(); });
    button(QStringLiteral("Cancel"), [this] { static_cast<DataGrid*>(grdData)->cancelEditor(); });
    button(QStringLiteral("Refresh"), [this] {
        rowNotice_->hide();
        try {
            model->reload();
        } catch (const std::exception& e) {
            if (dialogs_)
                dialogs_->showMessage(platform::MessageIcon::Error, QString::fromUtf8(e.what()));
        }
        updateInfo();
    });
    button(QStringLiteral("Filter"), [this] {
        db::Table* table = model->table();
        if (!table || !table->active() || !dialogs_)
            return;
        const std::optional<QString> text =
            dialogs_->askText(QStringLiteral("Filter"), db::Table::FilterHint(), filter());
        if (!text)
            return;
        try {
            setFilter(*text);
        } catch (const std::exception& e) {
            const auto* error = dynamic_cast<const db::Error*>(&e);
            dialogs_->showMessage(platform::MessageIcon::Error,
                                  error ? error->message() : QString::fromUtf8(e.what()));
        }
    });
    info_ = new QLabel(cx_navData);
    info_->setMinimumWidth(80);
    cx_navData->addWidget(info_);
    filterInfo_ = new QLabel(this);
    filterInfo_->setObjectName(QStringLiteral("dataFilterInfo"));
    filterInfo_->setStyleSheet(QStringLiteral("QLabel { background: #fff3b0; padding: 2px 6px; }"));
    filterInfo_->hide();
    bar->addWidget(filterInfo_);
    bar->addStretch(1);
    layout->addLayout(bar);
    // The navigator has a row of its own: beside the chooser, at the window's
    // least width, its last buttons (Refresh, Filter) went behind the bar's
    // overflow arrow.
    layout->addWidget(cx_navData);
    rowNotice_ = new QLabel(this);
    rowNotice_->setObjectName(QStringLiteral("dataRowNotice"));
    rowNotice_->setWordWrap(true);
    rowNotice_->setStyleSheet(QStringLiteral("QLabel { background: #ffd6d6; padding: 2px 6px; }"));
    rowNotice_->hide();
    layout->addWidget(rowNotice_);

    model = new DataTableModel(dialogs, this);
    grdData = new DataGrid(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setModel(model);
    // The notice stays until a value is written or the user reads the grid anew.
    connect(model, &QAbstractItemModel::dataChanged, rowNotice_, &QLabel::hide);
    connect(model, &DataTableModel::rowChanged, this, &DataPage::rereadAfterChange, Qt::QueuedConnection);
    // A click on a cell opens its editor at once, the current cell's too: Qt
    // waits out the double-click time before editing a clicked current cell,
    // and keys typed meanwhile went to the grid's search and edited another
    // row.
    grdData->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(grdData, &QAbstractItemView::pressed, grdData, [this](const QModelIndex& index) {
        if (index == grdData->currentIndex() && !grdData->indexWidget(index))
            grdData->edit(index);
    });
    grdData->setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(grdData->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateInfo(); });
    layout->addWidget(grdData, 1);
    updateInfo();
}

DataPage::~DataPage() = default;

QAction* DataPage::navigatorButton(const QString& hint) const
{
    return cx_navData->findChild<QAction*>(hint);
}

void DataPage::rereadAfterChange(const QString& notice)
{
    // Read again where the user was: the same cell, the same scroll position.
    const QModelIndex current = grdData->currentIndex();
    const int scrolled = grdData->verticalScrollBar()->value();
    try {
        model->reload();
    } catch (const std::exception&) {
        // The grid shows what could be read; the notice says why it was read.
    }
    const int rows = model->rowCount();
    if (current.isValid() && rows > 0 && current.column() < model->columnCount())
        grdData->setCurrentIndex(model->index(qMin(current.row(), rows - 1), current.column()));
    grdData->verticalScrollBar()->setValue(scrolled);
    rowNotice_->setText(notice);
    rowNotice_->show();
    updateInfo();
}

void DataPage::setDataSource(db::DataSource* source)
{
    rowNotice_->hide();
    filtered_.reset();
    shared_ = source ? source->dataSet : nullptr;
    model->setTable(shared_);
    grdData->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    updateInfo();
}

void DataPage::reloadUnfiltered()
{
    rowNotice_->hide();
    model->setTable(nullptr);
    filtered_.reset();
    model->setTable(shared_);
    updateInfo();
}

void DataPage::setFilter(const QString& filter)
{
    const QString text = filter.trimmed();
    if (text.isEmpty() || !shared_) {
        reloadUnfiltered();
        return;
    }
    rowNotice_->hide();
    std::unique_ptr<db::Table> view = shared_->sibling();
    view->setFilter(text);
    view->setFiltered(true);
    view->open();
    model->setTable(view.get());
    filtered_ = std::move(view);
    grdData->setCurrentIndex({});
    updateInfo();
}

QString DataPage::filter() const { return filtered_ ? filtered_->filter() : QString(); }

void DataPage::setTableNames(const QStringList& names)
{
    setDataSource(nullptr);
    cx_cmbData->clear();
    cx_cmbData->addItems(names);
    cx_cmbData->setCurrentIndex(-1);
}

void DataPage::moveTo(int row)
{
    const int rows = model->rowCount();
    if (rows == 0)
        return;
    row = qBound(0, row, rows - 1);
    const int column = grdData->currentIndex().isValid() ? grdData->currentIndex().column() : 0;
    grdData->setCurrentIndex(model->index(row, column));
    grdData->scrollTo(grdData->currentIndex());
}

void DataPage::updateInfo()
{
    const int rows = model->rowCount();
    if (rows > 0 && model->columnCount() > 0 && !grdData->currentIndex().isValid()) {
        // The grid shows the first row: it is the current one, counted from 1
        // (the change of current row comes back here).
        grdData->setCurrentIndex(model->index(0, 0));
        return;
    }
    const int row = rows > 0 ? grdData->currentIndex().row() + 1 : 0;
    info_->setText(rows ? QStringLiteral("%1 of %2").arg(row).arg(rows) : QString());
    const bool filtering = filtered_ && filtered_->active();
    filterInfo_->setVisible(filtering);
    filterInfo_->setText(filtering ? QStringLiteral("Filter on: %1 (%2 matching rows)").arg(filtered_->filter()).arg(rows)
                                   : QString());
}
