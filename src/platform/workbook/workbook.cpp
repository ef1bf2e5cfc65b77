#include "platform/workbook/workbook.h"

#include "platform/gdal_init.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <cstdio>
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

struct Reader::Options {
    ConfigOption xlsx{"OGR_XLSX_HEADERS", "FORCE"};
    ConfigOption xls{"OGR_XLS_HEADERS", "FORCE"};
};

Reader::Reader(const QString& path)
{
    platform::EnsureGdalRegistered();
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("The workbook %1 does not exist").arg(path));
    options_ = std::make_unique<Options>();
    const char* drivers[] = {"XLSX", "XLS", nullptr};
    CPLErrorReset();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    dataset_ = static_cast<GDALDataset*>(GDALOpenEx(QFile::encodeName(path).constData(),
                                                    GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    CPLPopErrorHandler();
    if (!dataset_)
        throw Error(QStringLiteral("%1 cannot be read as a workbook: %2").arg(path, LastGdalError()));
}

Reader::~Reader()
{
    if (dataset_)
        GDALClose(dataset_);
}

QStringList Reader::sheetNames() const
{
    QStringList names;
    for (int i = 0; i < dataset_->GetLayerCount(); ++i)
        names.append(QString::fromUtf8(dataset_->GetLayer(i)->GetName()));
    return names;
}

int Reader::findSheet(const QString& name, Qt::CaseSensitivity cs) const
{
    const QStringList names = sheetNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseSensitive) == 0)
            return i;
    if (cs == Qt::CaseInsensitive)
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

OGRLayer* Reader::layer(int sheet) const
{
    OGRLayer* l = dataset_->GetLayer(sheet);
    if (!l)
        throw Error(QStringLiteral("No sheet number %1").arg(sheet));
    return l;
}

QStringList Reader::columns(int sheet) const
{
    OGRFeatureDefn* defn = layer(sheet)->GetLayerDefn();
    QStringList names;
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        const QString name = QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef());
        // The drivers name a column whose header cell is empty "Field<n>".
        names.append(name == QStringLiteral("Field%1").arg(i + 1) ? QString() : name);
    }
    return names;
}

void Reader::rewind(int sheet) { layer(sheet)->ResetReading(); }

bool Reader::nextRow(int sheet, QVariantList& row)
{
    OGRLayer* l = layer(sheet);
    std::unique_ptr<OGRFeature> feature(l->GetNextFeature());
    if (!feature)
        return false;
    OGRFeatureDefn* defn = l->GetLayerDefn();
    const int count = defn->GetFieldCount();
    row.clear();
    row.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (!feature->IsFieldSetAndNotNull(i)) {
            row.append(QVariant());
            continue;
        }
        switch (defn->GetFieldDefn(i)->GetType()) {
        case OFTInteger:
        case OFTInteger64:
            row.append(static_cast<qlonglong>(feature->GetFieldAsInteger64(i)));
            break;
        case OFTReal:
            row.append(feature->GetFieldAsDouble(i));
            break;
        case OFTDate:
        case OFTDateTime:
        case OFTTime: {
            int year = 0, month = 0, day = 0, hour = 0, minute = 0, tz = 0;
            float second = 0;
            feature->GetFieldAsDateTime(i, &year, &month, &day, &hour, &minute, &second, &tz);
            const int msec = static_cast<int>(std::lround(second * 1000.0));
            if (defn->GetFieldDefn(i)->GetType() == OFTTime) {
                row.append((hour * 3600000.0 + minute * 60000.0 + msec) / 86400000.0);
                break;
            }
            const QDateTime dt(QDate(year, month, day), QTime(hour, minute).addMSecs(msec), Qt::UTC);
            row.append(dt);
            break;
        }
        default:
            row.append(QString::fromUtf8(feature->GetFieldAsString(i)));
            break;
        }
    }
    return true;
}

Writer::Writer(const QString& path) : path_(path)
{
    platform::EnsureGdalRegistered();
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("Only .xlsx workbooks can be written: %1").arg(path));
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("XLSX");
    if (!driver)
        throw Error(QStringLiteral("The XLSX driver is not available"));
    const QFileInfo info(path);
    tempPath_ = info.dir().filePath(QStringLiteral(".%1.%2.tmp.xlsx").arg(info.completeBaseName()).arg(QCoreApplication::applicationPid()));
    QFile::remove(tempPath_);
    CPLErrorReset();
    dataset_ = driver->Create(QFile::encodeName(tempPath_).constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!dataset_)
        throw Error(QStringLiteral("Unable to write %1: %2").arg(path, LastGdalError()));
}

Writer::~Writer()
{
    if (dataset_) {
        GDALClose(dataset_);
        QFile::remove(tempPath_);
    }
}

void Writer::addSheet(const QString& name, const std::vector<SheetColumn>& columns)
{
    layer_ = dataset_->CreateLayer(name.toUtf8().constData(), nullptr, wkbNone, nullptr);
    if (!layer_)
        throw Error(QStringLiteral("Unable to add the sheet %1: %2").arg(name, LastGdalError()));
    for (const SheetColumn& column : columns) {
        OGRFieldType type = OFTString;
        if (column.kind == SheetColumn::Kind::Number)
            type = OFTReal;
        else if (column.kind == SheetColumn::Kind::DateTime)
            type = OFTDateTime;
        OGRFieldDefn field(column.name.toUtf8().constData(), type);
        if (layer_->CreateField(&field) != OGRERR_NONE)
            throw Error(QStringLiteral("Unable to add the column %1: %2").arg(column.name, LastGdalError()));
    }
}

void Writer::addRow(const QVariantList& values)
{
    if (!layer_)
        throw Error(QStringLiteral("No sheet to add a row to"));
    OGRFeatureDefn* defn = layer_->GetLayerDefn();
    std::unique_ptr<OGRFeature> feature(OGRFeature::CreateFeature(defn));
    for (int i = 0; i < values.size() && i < defn->GetFieldCount(); ++i) {
        const QVariant& v = values[i];
        if (v.isNull())
            continue;
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            const QDate d = dt.date();
            const QTime t = dt.time();
            feature->SetField(i, d.year(), d.month(), d.day(), t.hour(), t.minute(),
                              static_cast<float>(t.second() + t.msec() / 1000.0), 0);
        } else if (v.typeId() == QMetaType::QString) {
            feature->SetField(i, v.toString().toUtf8().constData());
        } else {
            feature->SetField(i, v.toDouble());
        }
    }
    if (layer_->CreateFeature(feature.get()) != OGRERR_NONE)
        throw Error(QStringLiteral("Unable to add a row: %1").arg(LastGdalError()));
}

void Writer::close()
{
    if (!dataset_)
        return;
    CPLErrorReset();
    GDALClose(dataset_);
    dataset_ = nullptr;
    if (CPLGetLastErrorType() >= CE_Failure || !QFileInfo::exists(tempPath_)) {
        QFile::remove(tempPath_);
        throw Error(QStringLiteral("Unable to write %1: %2").arg(path_, LastGdalError()));
    }
    if (std::rename(QFile::encodeName(tempPath_).constData(), QFile::encodeName(path_).constData()) != 0) {
        QFile::remove(tempPath_);
        throw Error(QStringLiteral("Unable to write %1").arg(path_));
    }
}

} // namespace workbook
