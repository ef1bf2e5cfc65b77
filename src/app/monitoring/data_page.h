#pragma once
// The "Data" page: a chooser of the monitoring tables, a navigator bar and a
// grid over the chosen table. The grid's model reads the table row by row
// (rowid order, only the rows shown are fetched) and posts each edit at
// once through the conversion by declared type; a value the column cannot
// take is refused with a message and the row stays as it was. An edit is
// written only into the row as the grid shows it: when another connection
// changed or removed that row since, nothing is written and the page says
// so. Rows are never added or deleted here.

#include <QAbstractTableModel>
#include <QCache>
#include <QVariantList>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QTableView;
class QToolBar;

namespace db {
struct DataSource;
class Table;
}
namespace platform {
class Dialogs;
}

class DataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataTableModel(platform::Dialogs* dialogs, QObject* parent = nullptr);

    // Binds the table (null: nothing); the columns follow its fields in order.
    void setTable(db::Table* table);
    db::Table* table() const { return table_; }
    // Reloads the table's rows and shows them again.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Posts the value at once; false (after the message) when it was refused
    // or when the row is no longer what the grid showed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // An edit that was not written because the row changed or went under the
    // grid: what happened, in words for the user. The grid is to be read again.
    void rowChanged(const QString& text);

private:
    bool usable() const;
    // The row's values as the grid shows them: read once, kept until the
    // table is read again; empty for a row no longer in the table.
    QVariantList shownRow(int row) const;

    platform::Dialogs* dialogs_;
    db::Table* table_ = nullptr;
    // The rows read for the screen (the rows last painted stay).
    mutable QCache<int, QVariantList> shown_{4096};
};

class DataPage : public QWidget {
    Q_OBJECT
public:
    DataPage(platform::Dialogs* dialogs, QWidget* parent = nullptr);
    ~DataPage() override;

    QComboBox* cx_cmbData = nullptr;
    QToolBar* cx_navData = nullptr;
    QTableView* grdData = nullptr;
    DataTableModel* model = nullptr;

    // The navigator's buttons by their hint ("First", "Prior Page" ...).
    QAction* navigatorButton(const QString& hint) const;
    // Points the navigator and the grid at the data source (null: nothing
    // shown); any filter goes.
    void setDataSource(db::DataSource* source);
    // The grid's table read again from its file, without a filter (after a
    // connect or close).
    void reloadUnfiltered();
    // The filter belongs to the grid alone: the data module's table stays
    // unfiltered for everything else, and the grid reads a filtered copy.
    // Throws db::Error for a filter the table cannot take (nothing changed).
    void setFilter(const QString& filter);
    QString filter() const;
    // Says the filter and how many rows it lets through; hidden without one.
    QLabel* filterInfo() const { return filterInfo_; }
    // Says that an edit was not written because its row had changed (the
    // grid then reads its table again); hidden until then, and again once a
    // value is written, the user reads the grid anew or another table shows.
    QLabel* rowNotice() const { return rowNotice_; }
    // The table chooser's list anew, showing "Select Table", and the grid
    // empty: the page shows a table only while the list names it.
    void setTableNames(const QStringList& names);

signals:
    // The user closed the chooser's list on an entry.
    void tableChosen();

private:
    void moveTo(int row);
    void rereadAfterChange(const QString& notice);
    void updateInfo();

    platform::Dialogs* dialogs_;
    QLabel* info_ = nullptr;
    QLabel* filterInfo_ = nullptr;
    QLabel* rowNotice_ = nullptr;
    db::Table* shared_ = nullptr;
    std::unique_ptr<db::Table> filtered_;
};
