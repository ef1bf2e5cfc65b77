/*
 * Builds an .xlsx file from a RawWorkbook. WriteRawWorkbook assembles the content types, the
 * package and workbook relationships, one worksheet part per RawSheet, the shared strings and the
 * styles as XML text. It then lets entries of book.parts replace or add to those parts, and zips
 * them all. Sheet rows are raw XML, usually built with RawRow; a cell's s attribute indexes
 * cellFormats and a shared-string value indexes shared. A failed zip step is recorded as a fatal
 * gtest failure and returns from WriteRawWorkbook.
 */
#pragma once
// Workbooks written part by part with libzip, so the tests decide every
// cell's type, style and number format exactly as a spreadsheet program
// writes them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

// One worksheet. Its name goes into workbook.xml escaped, but rows and tail are pasted in
// unescaped, so they must already be well-formed XML.
struct RawSheet {
    QString name;
    QString rows; // the content of <sheetData>
    QString tail = {}; // what follows <sheetData>, such as <mergeCells>
};

// Everything WriteRawWorkbook needs. Empty members still produce their parts, except numFmts,
// which then writes no numFmts element, and cellFormats, which falls back to a single style with
// format 0.
struct RawWorkbook {
    std::vector<RawSheet> sheets;
    QStringList shared;      // shared strings, by index
    QString numFmts;         // <numFmt .../> elements
    QList<int> cellFormats;  // numFmtId of each cell style, by index (style 0 first)
    // Written as date1904 in workbookPr, selecting the 1904 date system for serial numbers.
    bool date1904 = false;
    QString workbookTail;                // what follows <sheets> in the workbook part
    // Keyed by path in the package. A key matching a made part replaces its bytes where it stands;
    // any other key is added after the made parts.
    std::map<QString, QByteArray> parts; // parts written as given, in place of the ones made
};

inline QString XmlEscaped(const QString& text)
{
    // Escapes &, <, > and double quotes, which covers text content and the double-quoted
    // attributes written here.
    return text.toHtmlEscaped();
}

inline void WriteRawWorkbook(const QString& path, const RawWorkbook& book)
{
    std::vector<std::pair<QString, QByteArray>> parts;
    // Room for each sheet plus the fixed parts; this is only a capacity hint.
    parts.reserve(book.sheets.size() + 8);
    const QString header = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

    // Content types give defaults by extension only, for rels and xml; no Override entries are
    // written.
    QString types = header + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    parts.emplace_back("[Content_Types].xml", types.toUtf8());
    parts.emplace_back("_rels/.rels",
                       (header + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                 "</Relationships>").toUtf8());

    QString workbook = header + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\">" +
                       (book.date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") + "<sheets>";
    QString rels = header + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < book.sheets.size(); ++i) {
        // Sheet relationship ids start at rId10 so they cannot clash with rId1 and rId2, which are
        // used below for styles and shared strings; sheetId starts at 1.
        const QString id = QStringLiteral("rId%1").arg(i + 10);
        workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"%3\"/>")
                        .arg(XmlEscaped(book.sheets[i].name)).arg(i + 1).arg(id);
        rels += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2/worksheet\" Target=\"worksheets/sheet%3.xml\"/>")
                    .arg(id, rel).arg(i + 1);
        // Sheet i is written as sheet(i+1).xml, matching the Target of its relationship above.
        parts.emplace_back(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                           (header + "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheetData>" +
                            book.sheets[i].rows + "</sheetData>" + book.sheets[i].tail + "</worksheet>").toUtf8());
    }
    workbook += "</sheets>" + book.workbookTail + "</workbook>";
    rels += "<Relationship Id=\"rId1\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "</Relationships>";
    parts.emplace_back("xl/workbook.xml", workbook.toUtf8());
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels.toUtf8());

    QString strings = header + "<sst xmlns=\"" + main + "\">";
    for (const QString& s : book.shared)
        strings += "<si><t xml:space=\"preserve\">" + XmlEscaped(s) + "</t></si>";
    parts.emplace_back("xl/sharedStrings.xml", (strings + "</sst>").toUtf8());

    QString styles = header + "<styleSheet xmlns=\"" + main + "\">";
    if (!book.numFmts.isEmpty())
        styles += "<numFmts>" + book.numFmts + "</numFmts>";
    styles += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs><cellXfs>";
    // Style 0 must exist for cells without an s attribute, so an empty list still writes one xf
    // with format 0.
    const QList<int> formats = book.cellFormats.isEmpty() ? QList<int>{0} : book.cellFormats;
    for (int id : formats)
        styles += QStringLiteral("<xf numFmtId=\"%1\" xfId=\"0\" applyNumberFormat=\"1\"/>").arg(id);
    parts.emplace_back("xl/styles.xml", (styles + "</cellXfs></styleSheet>").toUtf8());

    // The first pass swaps in the given bytes for parts already made, keeping their order. The
    // second pass appends each given part that no made part uses, in the map's key order.
    for (auto& [name, bytes] : parts)
        if (const auto given = book.parts.find(name); given != book.parts.end())
            bytes = given->second;
    for (const auto& [name, bytes] : book.parts)
        if (std::none_of(parts.cbegin(), parts.cend(), [&](const auto& part) { return part.first == name; }))
            parts.emplace_back(name, bytes);

    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive even when the path already exists.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : parts) {
        // The last argument 0 makes libzip read from bytes without taking or freeing them, so
        // parts must outlive zip_close.
        zip_source_t* source = zip_source_buffer(zip, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(zip), 0); // the buffers live until here
}

// One <row> of cells given as ready-made <c> elements.
inline QString RawRow(int number, const QStringList& cells)
{
    // cells must already be complete c elements whose references belong to row number; nothing
    // here checks them.
    return QStringLiteral("<row r=\"%1\">").arg(number) + cells.join(QString()) + QStringLiteral("</row>");
}
