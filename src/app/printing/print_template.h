#pragma once
// The page template of a template print ("GISPrint.tpl"), a small text format:
//
//   # a comment; blank lines are ignored
//   KARVELIN PRINT TEMPLATE 1
//   # item  slot  left top width height   (percent of the printable area)
//   text    1     0    0   100   8      center 18   (alignment and points optional)
//   map     1     0    14  100   70
//   legend  1     0    86  60    14
//   scale   1     62   90  38    8
//   arrow   1     90   86  10    12    (the north arrow; its slot is not used)
//
// The first line that is neither blank nor a comment is the header. Each item
// line names its kind, the number of the slot it shows (text n, viewer extent
// n, legend n, scale bar n; from 1) and its box, which lies on the page.
// Fields are separated by blanks; numbers use "." as decimal separator.

#include <QRectF>
#include <QString>

#include <stdexcept>
#include <vector>

class PrintTemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PrintTemplateItem {
    enum class Kind { Text, Map, Legend, Scale, NorthArrow };
    Kind kind = Kind::Text;
    int slot = 1;
    // Percent of the printable area's width and height.
    double left = 0, top = 0, width = 0, height = 0;
    // Text items only.
    Qt::Alignment align = Qt::AlignHCenter;
    double points = 12;

    bool operator==(const PrintTemplateItem&) const = default;
};

struct PrintTemplate {
    std::vector<PrintTemplateItem> items;

    // Throws PrintTemplateError naming the line and what is wrong with it.
    static PrintTemplate Parse(const QString& text);
    QString toText() const;

    // Throws PrintTemplateError naming the file when it cannot be read or parsed.
    static PrintTemplate Load(const QString& path);
    // Written to a temporary file and renamed, so a failure leaves the old file;
    // throws PrintTemplateError on failure.
    void save(const QString& path) const;
};

// The item's box on a page whose printable area is `area`.
QRectF PrintItemRect(const PrintTemplateItem& item, const QRectF& area);
