/*
 * Opens workbooks for reading and writes new .xlsx workbooks through GDAL. Reading picks a Book
 * from the file's first bytes; Reader then keeps one sheet's row stream open at a time. columns()
 * must come first: it reads the header row, fixes the width of every later row and chooses the
 * merged ranges that fill cells. Writer builds the workbook under a temporary name, and only
 * close() moves it over the destination, so a failed or abandoned write leaves the destination
 * untouched.
 */
#include "platform/workbook/workbook.h"

#include "platform/archive/temporary_files.h"
#include "platform/gdal_init.h"
#include "platform/workbook/xls_book.h"
#include "platform/workbook/xlsx_book.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdio>

namespace workbook {

namespace {

QString LastGdalError()
{
    // CPLErrorReset runs before each GDAL call whose failure is reported, so the message here
    // belongs to that call and not to an earlier one.
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? QString::fromUtf8(message) : QStringLiteral("unknown reason");
}

QByteArray Magic(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The workbook %1 cannot be opened: %2").arg(path, file.errorString()));
    // Up to 16 bytes, enough for the longest signature tested. An empty array means a 0-byte file.
    return file.read(16);
}

// A spreadsheet program saves a workbook protected by a password as a
// compound file holding the stream "EncryptedPackage"; its name stands in
// the first sector of the file's directory.
bool IsEncryptedWorkbook(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(512);
    if (header.size() < 512)
        return false;
    // Reads a little-endian unsigned field. For example, bytes 09 00 at 0x1E give 9.
    const auto word = [&](int at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<quint8>(header[at + i]);
        return value;
    };
    const quint32 shift = word(0x1E, 2);
    const quint32 directory = word(0x30, 4);
    // Only a shift of 9 to 12 gives a sector of 512 to 4096 bytes. Anything else is treated as not
    // encrypted rather than as an error.
    if (shift < 9 || shift > 12 || directory >= 0xFFFFFFFA)
        return false;
    const qint64 sector = qint64(1) << shift;
    // The header fills the first sector-sized block, so sector n starts at (n + 1) × size. With
    // shift 9 and directory 1, that is 1024.
    if (!file.seek((qint64(directory) + 1) * sector))
        return false;
    const QByteArray entries = file.read(sector);
    const QString name = QStringLiteral("EncryptedPackage");
    const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    // Directory entries are 128 bytes long and begin with the UTF-16 name. A 512-byte sector holds
    // four entries, and only these are compared.
    for (qsizetype at = 0; at + 128 <= entries.size(); at += 128)
        if (entries.mid(at, utf16.size()) == utf16)
            return true;
    return false;
}

std::unique_ptr<Book> OpenBook(const QString& path, const Reader::OpenProgress& progress)
{
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("The workbook %1 does not exist").arg(path));
    const QByteArray magic = Magic(path);
    if (magic.isEmpty())
        throw Error(QStringLiteral("%1 is empty (0 bytes): there is nothing in it to connect").arg(path));
    // The ZIP signature leads to the .xlsx reader. The compound-file signature leads to the .xls
    // reader, unless the file is encrypted.
    if (magic.startsWith("PK\x03\x04"))
        return std::make_unique<XlsxBook>(path, progress);
    if (magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        if (IsEncryptedWorkbook(path))
            throw Error(QStringLiteral("%1 is protected by a password; save it without one and connect it again")
                            .arg(path));
        return std::make_unique<XlsBook>(path, progress);
    }
    // An SQLite file gets its own message, because it is otherwise reported as "not a workbook".
    if (magic.startsWith("SQLite format 3"))
        throw Error(QStringLiteral("%1 is a database, not a workbook").arg(path));
    throw Error(QStringLiteral("%1 is not a workbook (.xlsx or .xls)").arg(path));
}

} // namespace

Reader::Reader(const QString& path, const OpenProgress& progress)
    : book_(OpenBook(path, progress)), names_(book_->sheetNames())
{
}

Reader::Reader(std::unique_ptr<Book> book) : book_(std::move(book)), names_(book_->sheetNames()) {}

Reader::~Reader() = default;

QStringList Reader::sheetNames() const { return names_; }

int Reader::findSheet(const QString& name, Qt::CaseSensitivity cs) const
{
    // An exact match wins even when CaseInsensitive is asked for. With names "data" and "Data",
    // looking up "Data" returns 1, not 0.
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseSensitive) == 0)
            return i;
    if (cs == Qt::CaseInsensitive)
        for (int i = 0; i < names_.size(); ++i)
            if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

QStringList Reader::columns(int sheet)
{
    // The previous sheet's stream is released before the next is opened, so two never exist at
    // once.
    rows_.reset();
    rows_ = book_->open(sheet);
    sheet_ = sheet;
    ended_ = false;
    mergedLate_ = false;
    Row header;
    QStringList names;
    headerRow_ = 0;
    // The first row returned is the header. On an empty sheet, names stay empty, width_ is 0 and
    // headerRow_ is 0.
    if (rows_->next(header, -1)) {
        headerRow_ = header.number;
        for (const Cell& cell : header.cells) {
            switch (cell.kind) {
            case CellKind::Empty:
                names.append(QString());
                break;
            case CellKind::Text:
            case CellKind::Error:
                names.append(cell.text);
                break;
            default:
                // Numeric headers use up to 15 significant digits, so 0.1 gives "0.1" and 1e20
                // gives "1e+20".
                names.append(QString::number(cell.number, 'g', 15));
                break;
            }
        }
    }
    // Trailing blank or whitespace-only headers are dropped. width_ then caps the cells of every
    // later row.
    while (!names.isEmpty() && names.back().trimmed().isEmpty())
        names.removeLast();
    width_ = static_cast<int>(names.size());
    const auto learnt = mergedLearnt_.find(sheet);
    // Ranges learnt at the end of an earlier read of this sheet take precedence over those the
    // stream reports before any rows are read.
    fill_ = MergedFill(learnt != mergedLearnt_.end() ? learnt->second : rows_->mergedRanges(), headerRow_, width_);
    return names;
}

bool Reader::nextRow(Row& row)
{
    if (!rows_)
        throw Error(QStringLiteral("No sheet is being read"));
    // After the end, the stream is not asked again.
    if (ended_)
        return false;
    if (rows_->next(row, width_)) {
        fill_.apply(row);
        return true;
    }
    ended_ = true;
    const std::vector<CellRange> ranges = rows_->mergedRanges();
    // The merged ranges are compared once the whole sheet has been read. If they differ from those
    // used for filling, they are kept for this sheet and mergedLate_ is set, so the next columns()
    // call on the sheet fills with them.
    if (MergedFill(ranges, headerRow_, width_).ranges() != fill_.ranges()) {
        mergedLearnt_[sheet_] = ranges;
        mergedLate_ = true;
    }
    return false;
}

qint64 Reader::sheetSize(int sheet) const { return book_->sheetSize(sheet); }

// Returns 0 when no sheet is open.
qint64 Reader::position() const { return rows_ ? rows_->position() : 0; }

Writer::Writer(const QString& path) : path_(path)
{
    platform::EnsureGdalRegistered();
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("Only .xlsx workbooks can be written: %1").arg(path));
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("XLSX");
    if (!driver)
        throw Error(QStringLiteral("The XLSX driver is not available"));
    const QFileInfo info(path);
    // The driver goes by the extension, so the temporary name keeps it.
    tempPath_ = archive::TemporaryPathFor(path, QStringLiteral("xlsx"));
    CPLErrorReset();
    dataset_ = driver->Create(QFile::encodeName(tempPath_).constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!dataset_)
        throw Error(QStringLiteral("Unable to write %1: %2").arg(path, LastGdalError()));
}

Writer::~Writer()
{
    if (dataset_) {
        // This point is reached only if close() did not run or threw before GDALClose. The
        // temporary file is discarded and never reaches path_.
        GDALClose(dataset_);
        QFile::remove(tempPath_);
    }
}

void Writer::addSheet(const QString& name, const std::vector<SheetColumn>& columns)
{
    // Each call replaces layer_, so addRow writes to the sheet added last. The column order
    // becomes the field index that addRow uses.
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
    // Values beyond the defined columns are ignored. Null values leave their field unset.
    for (int i = 0; i < values.size() && i < defn->GetFieldCount(); ++i) {
        const QVariant& v = values[i];
        if (v.isNull())
            continue;
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            const QDate d = dt.date();
            const QTime t = dt.time();
            // Milliseconds are folded into the seconds, so 12 s 345 ms gives 12.345. The final 0
            // is GDAL's time-zone flag for unknown.
            feature->SetField(i, d.year(), d.month(), d.day(), t.hour(), t.minute(),
                              static_cast<float>(t.second() + t.msec() / 1000.0), 0);
        } else if (v.typeId() == QMetaType::QString) {
            feature->SetField(i, v.toString().toUtf8().constData());
        } else {
            // Every other variant, numbers and booleans included, is written as a double.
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
    // GDALClose is what writes the workbook out. A failure there shows only as an error recorded
    // since the reset, or as the temporary file being missing.
    GDALClose(dataset_);
    dataset_ = nullptr;
    if (CPLGetLastErrorType() >= CE_Failure || !QFileInfo::exists(tempPath_)) {
        QFile::remove(tempPath_);
        throw Error(QStringLiteral("Unable to write %1: %2").arg(path_, LastGdalError()));
    }
    // The temporary file is removed on failure. A second close() call returns at once, because
    // dataset_ is already null.
    if (std::rename(QFile::encodeName(tempPath_).constData(), QFile::encodeName(path_).constData()) != 0) {
        QFile::remove(tempPath_);
        throw Error(QStringLiteral("Unable to write %1").arg(path_));
    }
}

} // namespace workbook
