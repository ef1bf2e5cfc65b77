#pragma once
// .xls workbooks through GDAL's XLS driver, the first row as the column names.

#include "platform/workbook/cells.h"

#include <memory>

class GDALDataset;

namespace workbook {

class XlsBook final : public Book {
public:
    // Throws workbook::Error naming the file when the driver cannot read it.
    explicit XlsBook(const QString& path);
    ~XlsBook() override;
    XlsBook(const XlsBook&) = delete;
    XlsBook& operator=(const XlsBook&) = delete;

    QStringList sheetNames() const override;
    std::unique_ptr<SheetRows> open(int sheet) override;
    qint64 sheetSize(int sheet) const override;

private:
    class Sheet;
    GDALDataset* dataset_ = nullptr;
};

} // namespace workbook
