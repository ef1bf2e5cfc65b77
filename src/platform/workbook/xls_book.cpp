#include "platform/workbook/xls_book.h"

#include "model/day_count.h"
#include "platform/gdal_init.h"

#include <QFile>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <optional>
#include <string>

namespace workbook {

namespace {

QString LastGdalError()
{
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? QString::fromUtf8(message) : QStringLiteral("unknown reason");
}

// Sets a GDAL configuration option and puts the old value back when it goes.
class ConfigOption {
public:
    ConfigOption(const char* key, const char* value) : key_(key)
    {
        if (const char* old = CPLGetConfigOption(key, nullptr))
            old_ = old;
        CPLSetConfigOption(key, value);
    }
    ~ConfigOption() { CPLSetConfigOption(key_.c_str(), old_ ? old_->c_str() : nullptr); }
    ConfigOption(const ConfigOption&) = delete;
    ConfigOption& operator=(const ConfigOption&) = delete;

private:
    std::string key_;
    std::optional<std::string> old_;
};

} // namespace

// The header comes first as a row of texts, then one row per feature.
class XlsBook::Sheet final : public SheetRows {
public:
    explicit Sheet(OGRLayer* layer) : layer_(layer) { layer_->ResetReading(); }

    bool next(Row& row, int width) override
    {
        row.clear();
        OGRFeatureDefn* defn = layer_->GetLayerDefn();
        const int count = defn->GetFieldCount();
        const int kept = width < 0 ? count : std::min(width, count);
        row.cells.resize(static_cast<size_t>(width < 0 ? count : width));
        if (!headerDone_) {
            headerDone_ = true;
            row.number = 1;
            for (int i = 0; i < kept; ++i) {
                const QString name = QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef());
                // The driver names a column whose header cell is empty "Field<n>".
                if (name != QStringLiteral("Field%1").arg(i + 1)) {
                    row.cells[static_cast<size_t>(i)].kind = CellKind::Text;
                    row.cells[static_cast<size_t>(i)].text = name;
                }
            }
            return true;
        }
        for (;;) {
            std::unique_ptr<OGRFeature> feature(layer_->GetNextFeature());
            if (!feature)
                return false;
            row.number = static_cast<int>(++read_) + 1;
            for (int i = 0; i < count; ++i) {
                if (!feature->IsFieldSetAndNotNull(i))
                    continue;
                if (i >= kept) {
                    ++row.ignoredCells;
                    row.lastIgnoredColumn = i;
                    continue;
                }
                Cell& cell = row.cells[static_cast<size_t>(i)];
                switch (defn->GetFieldDefn(i)->GetType()) {
                case OFTInteger:
                case OFTInteger64:
                case OFTReal:
                    cell.kind = CellKind::Number;
                    cell.number = feature->GetFieldAsDouble(i);
                    break;
                case OFTDate:
                case OFTDateTime:
                case OFTTime: {
                    int year = 0, month = 0, day = 0, hour = 0, minute = 0, tz = 0;
                    float second = 0;
                    feature->GetFieldAsDateTime(i, &year, &month, &day, &hour, &minute, &second, &tz);
                    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
                    cell.kind = CellKind::Date;
                    cell.number = defn->GetFieldDefn(i)->GetType() == OFTTime ? time
                                                                              : EncodeDate(year, month, day) + time;
                    break;
                }
                default:
                    cell.kind = CellKind::Text;
                    cell.text = QString::fromUtf8(feature->GetFieldAsString(i));
                    break;
                }
            }
            if (!row.isEmpty() || row.ignoredCells > 0)
                return true;
            row.clear();
        }
    }

    qint64 position() const override { return read_; }

private:
    OGRLayer* layer_;
    bool headerDone_ = false;
    qint64 read_ = 0;
};

XlsBook::XlsBook(const QString& path)
{
    platform::EnsureGdalRegistered();
    const ConfigOption headers("OGR_XLS_HEADERS", "FORCE");
    const char* drivers[] = {"XLS", nullptr};
    CPLErrorReset();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    dataset_ = static_cast<GDALDataset*>(GDALOpenEx(QFile::encodeName(path).constData(),
                                                    GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    CPLPopErrorHandler();
    if (!dataset_)
        throw Error(QStringLiteral("%1 cannot be read as a workbook: %2").arg(path, LastGdalError()));
    // The driver reads the header setting when a sheet's columns are first asked for.
    for (int i = 0; i < dataset_->GetLayerCount(); ++i)
        dataset_->GetLayer(i)->GetLayerDefn();
}

XlsBook::~XlsBook()
{
    if (dataset_)
        GDALClose(dataset_);
}

QStringList XlsBook::sheetNames() const
{
    QStringList names;
    for (int i = 0; i < dataset_->GetLayerCount(); ++i)
        names.append(QString::fromUtf8(dataset_->GetLayer(i)->GetName()));
    return names;
}

std::unique_ptr<SheetRows> XlsBook::open(int sheet)
{
    OGRLayer* layer = dataset_->GetLayer(sheet);
    if (!layer)
        throw Error(QStringLiteral("No sheet number %1").arg(sheet));
    return std::make_unique<Sheet>(layer);
}

qint64 XlsBook::sheetSize(int sheet) const
{
    OGRLayer* layer = dataset_->GetLayer(sheet);
    return layer ? layer->GetFeatureCount(TRUE) : 0;
}

} // namespace workbook
