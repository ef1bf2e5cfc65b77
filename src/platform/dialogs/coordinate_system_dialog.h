#pragma once
// The coordinate system chooser: the systems of PROJ's database in a list with
// a search by code or name, and below it the chosen system's definition, which
// the user may also type (an EPSG code, WKT or PROJ text).

#include "platform/gis/cs_catalog.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace platform {

class CatalogModel;

class CoordinateSystemDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on `current` (a code such as "EPSG:4326", or a definition text),
    // whose row is chosen when the list has it.
    CoordinateSystemDialog(const QString& caption, const QString& current,
                           const std::vector<gis::CatalogSystem>& systems = gis::CoordinateSystemCatalog(),
                           QWidget* parent = nullptr);
    ~CoordinateSystemDialog() override;

    // What OK hands on: the definition as it stands.
    QString definition() const;

    QLineEdit* search() const { return search_; }
    QTableView* list() const { return list_; }
    QPlainTextEdit* definitionEdit() const { return definition_; }
    // The code of the row listed at that position, empty past the end.
    QString listedCode(int row) const;
    int listedCount() const;

private:
    void applySearch();
    void choose(const QModelIndex& index);

    CatalogModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* found_ = nullptr;
    QTableView* list_ = nullptr;
    QPlainTextEdit* definition_ = nullptr;
};

}  // namespace platform
