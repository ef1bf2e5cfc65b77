#pragma once
// A small reader for the data folder's CSV sources: a header row of column
// names, then rows; fields may be enclosed in double quotes (with "" inside).

#include <map>
#include <string>
#include <vector>

namespace datagen {

class CsvTable {
public:
    // Throws std::runtime_error naming the file on a missing file or a row
    // whose field count differs from the header's.
    static CsvTable Load(const std::string& path);

    const std::vector<std::string>& Columns() const { return columns_; }
    size_t RowCount() const { return rows_.size(); }
    bool HasColumn(const std::string& name) const { return index_.count(name) != 0; }
    const std::string& Text(size_t row, const std::string& column) const;
    // Empty text throws: every number the sources carry is required.
    double Number(size_t row, const std::string& column) const;
    const std::vector<std::string>& Row(size_t row) const { return rows_.at(row); }

private:
    std::string path_;
    std::vector<std::string> columns_;
    std::map<std::string, size_t> index_;
    std::vector<std::vector<std::string>> rows_;
};

// Splits one CSV line (no line breaks inside fields).
std::vector<std::string> SplitCsvLine(const std::string& line);

} // namespace datagen
