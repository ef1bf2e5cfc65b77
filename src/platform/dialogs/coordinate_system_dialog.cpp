/*
 * Builds the coordinate system chooser: a search line with a count label, a table of catalog
 * systems backed by CatalogModel, and an editable definition box. Typing in the search resets the
 * model to the indices gis::SearchCatalog returns and updates the count. Moving the table's
 * current row writes that system's code into the definition, and a double click does the same and
 * then accepts. The definition box starts with the text the dialog was opened on, and definition()
 * hands back its trimmed text, so a typed WKT or PROJ string stays as typed unless a row is chosen
 * afterwards.
 */
#include "platform/dialogs/coordinate_system_dialog.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace platform {

// The systems the search leaves, by position in the catalog.
class CatalogModel : public QAbstractTableModel {
public:
    // Holds the catalog by reference, not a copy, so the vector must outlive the model; rows_
    // holds indices into it.
    explicit CatalogModel(const std::vector<gis::CatalogSystem>& systems, QObject* parent)
        : QAbstractTableModel(parent), systems_(systems)
    {
        setQuery(QString());
    }

    void setQuery(const QString& query)
    {
        // The reset brackets tell attached views to drop their rows and selection; changing rows_
        // without them would leave the view reading stale counts and indices.
        beginResetModel();
        rows_ = gis::SearchCatalog(systems_, query);
        endResetModel();
    }
    const gis::CatalogSystem* system(int row) const
    {
        // Maps a listed row to its catalog entry through rows_; null for a negative row, such as
        // an invalid index's -1, or for a row past the end.
        return row >= 0 && row < static_cast<int>(rows_.size()) ? &systems_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)])]
                                                                 : nullptr;
    }
    int rowOf(const QString& code) const
    {
        // Returns the first listed row whose code matches, ignoring case; -1 when the current
        // search has filtered it out or the catalog lacks it.
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (systems_[static_cast<std::size_t>(rows_[i])].code.compare(code, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // A flat table: only the invisible root has children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const gis::CatalogSystem* s = system(index.row());
        if (!s || role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0: return s->code;
        case 1: return s->name;
        // Column 2, and any column beyond it, shows the kind.
        default: return s->projected ? QStringLiteral("Projected") : QStringLiteral("Geographic");
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const names[] = {"Code", "Name", "Kind"};
        return section >= 0 && section < 3 ? QString::fromLatin1(names[section]) : QVariant();
    }

private:
    const std::vector<gis::CatalogSystem>& systems_;
    std::vector<int> rows_;
};

CoordinateSystemDialog::CoordinateSystemDialog(const QString& caption, const QString& current,
                                               const std::vector<gis::CatalogSystem>& systems, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    resize(720, 520);
    model_ = new CatalogModel(systems, this);

    auto* layout = new QVBoxLayout(this);
    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(new QLabel(QStringLiteral("Search (code or name):"), this));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setClearButtonEnabled(true);
    searchLine->addWidget(search_, 1);
    found_ = new QLabel(this);
    searchLine->addWidget(found_);
    layout->addLayout(searchLine);

    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("systems"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    list_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(list_, 1);

    layout->addWidget(new QLabel(QStringLiteral("Definition (EPSG code, WKT or PROJ text):"), this));
    definition_ = new QPlainTextEdit(this);
    definition_->setObjectName(QStringLiteral("definition"));
    definition_->setMaximumHeight(fontMetrics().height() * 6);
    definition_->setPlainText(current);
    layout->addWidget(definition_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(search_, &QLineEdit::textChanged, this, &CoordinateSystemDialog::applySearch);
    // Moving the current row by keyboard or mouse runs choose, which replaces the definition with
    // that row's code.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { choose(index); });
    connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        choose(index);
        accept();
    });

    // Fills the count label; the search starts empty, so textChanged has not fired for it.
    applySearch();
    // The current system's row, when it is one of the list's.
    const int row = model_->rowOf(current.trimmed());
    if (row >= 0) {
        // Selecting the row would otherwise emit currentRowChanged and run choose, replacing the
        // opening text with the catalog's spelling of the code; blocking keeps the definition
        // exactly as passed in.
        const QSignalBlocker quiet(list_->selectionModel());
        list_->selectRow(row);
        list_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtCenter);
    }
    search_->setFocus();
}

CoordinateSystemDialog::~CoordinateSystemDialog() = default;

QString CoordinateSystemDialog::definition() const
{
    return definition_->toPlainText().trimmed();
}

QString CoordinateSystemDialog::listedCode(int row) const
{
    const gis::CatalogSystem* s = model_->system(row);
    return s ? s->code : QString();
}

int CoordinateSystemDialog::listedCount() const
{
    return model_->rowCount(QModelIndex());
}

void CoordinateSystemDialog::applySearch()
{
    model_->setQuery(search_->text());
    found_->setText(QStringLiteral("%1 found").arg(listedCount()));
    // A search that leaves one system, or names one by its code (listed
    // first), has found it: OK (or Enter) takes that system, not the one
    // chosen before the search.
    const QString query = search_->text().trimmed();
    const QString first = listedCode(0);
    // Example: query "4326" with "EPSG:4326" listed first matches through the text after the
    // colon, while "epsg:4326" matches the whole code ignoring case.
    const bool exactCode = !query.isEmpty() && (first.compare(query, Qt::CaseInsensitive) == 0 ||
                                                first.section(QLatin1Char(':'), 1) == query);
    if (!query.isEmpty() && (listedCount() == 1 || exactCode))
        list_->setCurrentIndex(model_->index(0, 0));
}

void CoordinateSystemDialog::choose(const QModelIndex& index)
{
    // An invalid index gives row -1, so no system, and the definition is left as typed.
    if (const gis::CatalogSystem* s = model_->system(index.row()))
        definition_->setPlainText(s->code);
}

}  // namespace platform
