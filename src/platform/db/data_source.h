#pragma once
// What a grid or navigator binds to: the table it shows.

namespace db {

class Table;

struct DataSource {
    Table* dataSet = nullptr;
};

} // namespace db
