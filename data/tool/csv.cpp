/*
 * Parses CSV text into an in-memory table. SplitCsvLine breaks one line into fields. Load reads a
 * file line by line, takes the first non-blank line as the header and builds a name-to-position
 * map from it, then keeps every later line as a row of the header's width. Text and Number look up
 * a cell by zero-based data row and column name; Number parses that text with std::from_chars,
 * which ignores the locale.
 */
#include "csv.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace datagen {

std::vector<std::string> SplitCsvLine(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote, and the second is
            // skipped, so "x""y" gives the field x"y.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

CsvTable CsvTable::Load(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    CsvTable table;
    table.path_ = path;
    std::string line;
    size_t lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Blank lines are skipped anywhere, including before the header, so they neither become
        // the header nor count as rows.
        if (line.empty() || line == "\r")
            continue;
        auto fields = SplitCsvLine(line);
        if (table.columns_.empty()) {
            table.columns_ = fields;
            for (size_t i = 0; i < fields.size(); ++i)
                table.index_[fields[i]] = i;
            continue;
        }
        if (fields.size() != table.columns_.size())
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " +
                                     std::to_string(fields.size()) + " fields, header has " +
                                     std::to_string(table.columns_.size()));
        table.rows_.push_back(std::move(fields));
    }
    if (table.columns_.empty())
        throw std::runtime_error(path + ": no header row");
    return table;
}

const std::string& CsvTable::Text(size_t row, const std::string& column) const
{
    const auto it = index_.find(column);
    if (it == index_.end())
        throw std::runtime_error(path_ + ": no column " + column);
    return rows_.at(row)[it->second];
}

double CsvTable::Number(size_t row, const std::string& column) const
{
    const std::string& text = Text(row, column);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading spaces or plus sign, and the end check rejects trailing text
    // such as "3 m" or a date like 2020-01-01. row + 2 turns the zero-based data row into a
    // one-based count that includes the header.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw std::runtime_error(path_ + ": row " + std::to_string(row + 2) + ", column " +
                                 column + ": not a number: '" + text + "'");
    return value;
}

} // namespace datagen
