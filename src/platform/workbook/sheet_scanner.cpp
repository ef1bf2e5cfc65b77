/*
 * Reads a worksheet's XML out of a zip entry and splits it into tags and texts. A background
 * thread (inflate) reads the entry with zip_fread in 1 MiB chunks, turns UTF-16 input into UTF-8
 * and checks the bytes as XML text. It queues at most kChunksAhead chunks under mutex_, waking the
 * other side through changed_. On the caller's side, readSome takes those chunks, fill keeps
 * buffer_ stocked between pos_ and end_, and next, text and skipElement parse from it, throwing
 * ScanError on malformed or oversized input.
 */
#include "platform/workbook/sheet_scanner.h"

#include "platform/workbook/cells.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace workbook {

namespace {

// The size of one read from the zip entry, and also the scan buffer's starting size.
constexpr size_t kChunk = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Drops a namespace prefix: "x:row" gives "row", and a name without a colon stays as it is.
std::string_view LocalName(std::string_view name)
{
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Encodes one code point: 0xE9 gives C3 A9, and 0x1F600 gives F0 9F 98 80.
void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Checks bytes as UTF-8 text that XML allows, chunk after chunk: a sequence
// may go on in the next chunk.
class TextCheck {
public:
    // The offset in `bytes` of the first wrong byte; npos when none.
    size_t check(const char* bytes, size_t size)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes);
        size_t i = 0;
        while (i < size) {
            if (need_ == 0) {
                // Eight plain characters at a time: no byte above 0x7F or below 0x20.
                while (i + 8 <= size) {
                    std::uint64_t word;
                    std::memcpy(&word, b + i, 8);
                    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
                    // word & kHigh finds a byte of 0x80 or more, and the subtraction term is
                    // nonzero when a byte is below 0x20. Either one sends the bytes to the
                    // one-at-a-time path, which also lets tab, newline and carriage return
                    // through.
                    if ((word & kHigh) || ((word - 0x2020202020202020ULL) & ~word & kHigh))
                        break;
                    i += 8;
                }
                if (i >= size)
                    break;
                // Lead bytes 80 to C1 and F5 upward fall to the refusal below; the narrower
                // second-byte ranges after E0, F0 and F4 refuse overlong forms and code points
                // past U+10FFFF.
                const unsigned char c = b[i++];
                if (c < 0x80) {
                    // Control characters other than tab, newline and carriage return are not
                    // allowed in XML.
                    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                        return i - 1;
                } else if (c >= 0xC2 && c <= 0xDF) {
                    expect(1, 0x80, 0xBF);
                } else if (c == 0xE0) {
                    expect(2, 0xA0, 0xBF);
                } else if (c == 0xED) {
                    expect(2, 0x80, 0x9F); // no surrogates
                } else if (c >= 0xE1 && c <= 0xEF) {
                    expect(2, 0x80, 0xBF);
                } else if (c == 0xF0) {
                    expect(3, 0x90, 0xBF);
                } else if (c >= 0xF1 && c <= 0xF3) {
                    expect(3, 0x80, 0xBF);
                } else if (c == 0xF4) {
                    expect(3, 0x80, 0x8F);
                } else {
                    return i - 1;
                }
            } else {
                const unsigned char c = b[i++];
                // Only the first continuation byte has the narrowed range: E0 A0 80 passes, while
                // E0 80 80 fails at its second byte.
                if (c < low_ || c > high_)
                    return i - 1;
                --need_;
                low_ = 0x80;
                high_ = 0xBF;
            }
        }
        // need_ outlives the call, so a sequence split between two chunks is finished in the next
        // one.
        return std::string_view::npos;
    }
    // Whether the text ended inside a sequence.
    bool cutOff() const { return need_ > 0; }

private:
    void expect(int need, unsigned char low, unsigned char high)
    {
        need_ = need;
        low_ = low;
        high_ = high;
    }
    int need_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
};

// A sheet written in UTF-16 (it starts with its byte order mark), made UTF-8 chunk by chunk.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
    // An odd trailing byte waits in byte_ for the next call, so a chunk may end between the two
    // bytes of a unit.
    std::vector<char> decode(const char* bytes, size_t size)
    {
        std::vector<char> out;
        out.reserve(size * 3 / 2 + 8);
        std::string text;
        for (size_t i = 0; i < size; ++i) {
            if (!haveByte_) {
                byte_ = static_cast<unsigned char>(bytes[i]);
                haveByte_ = true;
                continue;
            }
            haveByte_ = false;
            const auto next = static_cast<unsigned char>(bytes[i]);
            // Little-endian bytes 41 00 give the unit 0x0041, and big-endian 00 41 give the same.
            const unsigned unit = bigEndian_ ? (byte_ << 8 | next) : (next << 8 | byte_);
            text.clear();
            if (high_) {
                const unsigned high = high_;
                high_ = 0;
                if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    // D83D followed by DE00 gives 0x1F600.
                    AppendUtf8(text, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                    out.insert(out.end(), text.begin(), text.end());
                    continue;
                }
                text += '\xFF'; // a lone surrogate: not UTF-8, so the check refuses it
            }
            // A high surrogate waits in high_ for the next unit; of the other units, only a byte
            // order mark as the very first one is dropped, so a later U+FEFF stays text.
            if (unit >= 0xD800 && unit <= 0xDBFF)
                high_ = unit;
            else if (unit >= 0xDC00 && unit <= 0xDFFF)
                text += '\xFF';
            else if (unit != 0xFEFF || started_) // not the byte order mark
                AppendUtf8(text, unit);
            started_ = true;
            out.insert(out.end(), text.begin(), text.end());
        }
        return out;
    }

private:
    bool bigEndian_;
    bool haveByte_ = false;
    bool started_ = false;
    unsigned byte_ = 0;
    unsigned high_ = 0;
};

} // namespace

constexpr size_t kChunksAhead = 4;

SheetScanner::SheetScanner(zip_file* file) : file_(file), buffer_(kChunk)
{
    // The thread starts in the body, after every member is built, because inflate uses them at
    // once.
    inflater_ = std::thread([this] { inflate(); });
}

// Setting stop_ under the lock lets a waiting inflater go on; it ends at its next pass through the
// lock, and join waits for that.
SheetScanner::~SheetScanner()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    inflater_.join();
}

void SheetScanner::inflate()
{
    TextCheck check;
    std::unique_ptr<Utf16Decoder> utf16;
    qint64 offset = 0; // of the chunk in the (UTF-8) text
    qint64 badByte = -1;
    for (bool first = true;; first = false) {
        std::vector<char> chunk(kChunk);
        const zip_int64_t got = zip_fread(file_, chunk.data(), chunk.size());
        if (got > 0) {
            chunk.resize(static_cast<size_t>(got));
            // The byte order is looked for in the first chunk only: FF FE starts little-endian
            // UTF-16, and FE FF starts big-endian.
            if (first && got >= 2 && ((chunk[0] == '\xFF' && chunk[1] == '\xFE') ||
                                      (chunk[0] == '\xFE' && chunk[1] == '\xFF')))
                utf16 = std::make_unique<Utf16Decoder>(chunk[0] == '\xFE');
            if (utf16)
                chunk = utf16->decode(chunk.data(), chunk.size());
            // Only the first bad byte is looked for; its offset counts bytes after any UTF-16
            // decoding.
            if (badByte < 0) {
                const size_t at = check.check(chunk.data(), chunk.size());
                if (at != std::string_view::npos)
                    badByte = offset + static_cast<qint64>(at);
            }
            offset += static_cast<qint64>(chunk.size());
        } else if (got == 0 && badByte < 0 && check.cutOff()) {
            // Text that ends inside a sequence has its last byte taken as the bad one.
            badByte = offset - 1;
        }
        std::unique_lock lock(mutex_);
        if (got < 0)
            inflateError_ = QString::fromUtf8(zip_file_strerror(file_));
        if (got <= 0 || stop_) {
            // At the end, a bad-byte offset also travels in an empty chunk, which carries a
            // sequence cut off by the end when no data chunk follows to carry it.
            if (badByte >= 0 && got == 0) // a sequence cut off by the end: a chunk of its own
                chunks_.push_back({{}, badByte});
            inflated_ = true;
            changed_.notify_all();
            return;
        }
        // At most kChunksAhead chunks wait in the queue; the notify in readSome after taking one
        // frees room.
        changed_.wait(lock, [this] { return stop_ || chunks_.size() < kChunksAhead; });
        chunks_.push_back({std::move(chunk), badByte});
        changed_.notify_all();
    }
}

size_t SheetScanner::readSome(char* to, size_t max)
{
    // A new chunk is taken only once the current one is used up, and at most the rest of it is
    // copied, so a call may return fewer than max bytes.
    if (chunkPos_ >= chunk_.size()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !chunks_.empty() || inflated_; });
        // An empty queue after the inflater has ended means the input is over: the call returns 0
        // bytes, or throws InflateError when zip_fread failed.
        if (chunks_.empty()) {
            if (!inflateError_.isEmpty())
                throw InflateError(inflateError_);
            return 0;
        }
        Chunk& front = chunks_.front();
        chunk_ = std::move(front.bytes);
        // badByte_ keeps the lowest offset reported by any chunk taken so far.
        if (front.badByte >= 0)
            badByte_ = std::min(badByte_, front.badByte);
        chunks_.pop_front();
        chunkPos_ = 0;
        changed_.notify_all();
    }
    const size_t n = std::min(max, chunk_.size() - chunkPos_);
    if (n > 0)  // an empty chunk has no bytes to copy from
        std::memcpy(to, chunk_.data() + chunkPos_, n);
    chunkPos_ += n;
    return n;
}

void SheetScanner::fail(const char* what) const
{
    throw ScanError(QStringLiteral("the XML is not well formed (%1, after %2 bytes)")
                    .arg(QString::fromLatin1(what))
                    .arg(consumed()));
}

bool SheetScanner::fill(size_t wanted)
{
    if (end_ - pos_ >= wanted)
        return true;
    // Bytes before pos_ are spent, so they are moved out to let the wanted bytes fit from the
    // buffer's start; the buffer grows to at least double when even that is too small. Offsets
    // counted from pos_ stay valid across the call.
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (wanted > buffer_.size())
        buffer_.resize(std::max(wanted, buffer_.size() * 2));
    // A false result means the input ended with fewer than wanted bytes left; read_ counts every
    // byte taken in.
    while (end_ < wanted && !eof_) {
        const size_t got = readSome(buffer_.data() + end_, buffer_.size() - end_);
        if (got == 0)
            eof_ = true;
        end_ += got;
        read_ += static_cast<qint64>(got);
    }
    return end_ - pos_ >= wanted;
}

// Returns the offset from pos_ of c at or after from, looking no further than limit bytes from
// pos_. More input is read as needed; npos comes back when the input ends first, and limit bytes
// buffered without a hit throw.
size_t SheetScanner::find(char c, size_t from, size_t limit, const char* what)
{
    for (;;) {
        const size_t stop = std::min(end_, pos_ + limit);
        if (pos_ + from < stop) {
            const void* hit = std::memchr(buffer_.data() + pos_ + from, c, stop - pos_ - from);
            if (hit)
                return static_cast<size_t>(static_cast<const char*>(hit) - buffer_.data()) - pos_;
            // The part already searched is not searched again.
            from = stop - pos_;
        }
        if (end_ - pos_ >= limit)
            throw ScanError(QStringLiteral("%1 is longer than the %2 bytes it may take")
                                .arg(QString::fromLatin1(what))
                                .arg(limit));
        // Asks for at most one more chunk beyond what was searched, and never past the limit.
        if (!fill(std::min(limit, from + kChunk)) && end_ - pos_ <= from)
            return std::string_view::npos;
    }
}

// Looks for the first byte, then compares the rest, and resumes one byte on after a mismatch: in
// "a-b-->" the "-" at 1 fails and the one at 3 matches.
size_t SheetScanner::findSequence(std::string_view sequence, size_t from, const char* what)
{
    for (;;) {
        const size_t at = find(sequence.front(), from, kMaxItemBytes, what);
        if (at == std::string_view::npos)
            return at;
        if (!fill(at + sequence.size()))
            return std::string_view::npos;
        if (std::string_view(buffer_.data() + pos_ + at, sequence.size()) == sequence)
            return at;
        from = at + 1;
    }
}

// Only UTF-8 and UTF-16 (made UTF-8 as it is read) are read.
void SheetScanner::checkDeclaration(std::string_view declaration) const
{
    // Only the declaration's quoted encoding value is checked, trimmed and in any letter case:
    // "utf-8" passes and "ISO-8859-1" is refused. A declaration without one is let through.
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return;
    const size_t open = declaration.find_first_of("\"'", at);
    if (open == std::string_view::npos)
        return;
    const size_t close = declaration.find(declaration[open], open + 1);
    const QString encoding = QString::fromLatin1(declaration.substr(open + 1, close - open - 1)).trimmed();
    const QString upper = encoding.toUpper();
    if (upper != u"UTF-8" && upper != u"UTF8" && upper != u"UTF-16" && upper != u"UTF16")
        throw ScanError(QStringLiteral("it is written in the encoding \"%1\"; only UTF-8 and UTF-16 are read. Save "
                                       "the workbook again in a spreadsheet program")
                            .arg(encoding.left(40)));
}

// Passes over text, comments, declarations and CDATA, and returns the next start or end tag with
// name_ and attributes_ set, or End when the input runs out.
SheetScanner::Kind SheetScanner::next()
{
    for (;;) {
        // A text between tags is passed over, a buffer at a time.
        size_t lt = std::string_view::npos;
        for (size_t passed = 0;;) {
            // A run of text between tags is limited to kMaxItemBytes bytes in all, however many
            // buffers it spans.
            const size_t stop = std::min(end_ - pos_, kMaxItemBytes - passed);
            const void* hit = std::memchr(buffer_.data() + pos_, '<', stop);
            if (hit) {
                lt = static_cast<size_t>(static_cast<const char*>(hit) - buffer_.data()) - pos_;
                break;
            }
            passed += stop;
            pos_ += stop;
            if (passed >= kMaxItemBytes)
                throw ScanError(QStringLiteral("a text is longer than the %1 bytes it may take").arg(kMaxItemBytes));
            if (!fill(1))
                break;
        }
        if (lt == std::string_view::npos) {
            pos_ = end_;
            return Kind::End;
        }
        pos_ += lt;
        if (!fill(2))
            fail("a tag is cut off");
        const char second = buffer_[pos_ + 1];
        // A "<?" ends at "?>", a comment at "-->", CDATA at "]]>", and any other "<!" at the first
        // ">".
        if (second == '?' || second == '!') {
            std::string_view close = ">";
            if (second == '?')
                close = "?>";
            else if (fill(4) && std::string_view(buffer_.data() + pos_, 4) == "<!--")
                close = "-->";
            else if (fill(9) && std::string_view(buffer_.data() + pos_, 9) == "<![CDATA[")
                close = "]]>";
            const size_t at = findSequence(close, 2, "a comment or declaration");
            if (at == std::string_view::npos)
                fail("a comment or declaration is not closed");
            // An at of 5 or more puts the closing "?>" at byte 5 or later, so the six bytes
            // compared here are in the buffer.
            if (second == '?' && consumed() <= 3 && at >= 5 &&
                std::string_view(buffer_.data() + pos_, 6) == "<?xml ")
                checkDeclaration(std::string_view(buffer_.data() + pos_, at));
            pos_ += at + close.size();
            continue;
        }
        // The tag's end: the first '>' outside a quoted attribute value.
        size_t i = 1;
        char quote = 0;
        // A ">" inside a quoted value does not end the tag: in <c a="x>y"> the tag ends at the
        // last ">".
        for (;; ++i) {
            if (i >= kMaxItemBytes)
                throw ScanError(QStringLiteral("a tag is longer than the %1 bytes it may take").arg(kMaxItemBytes));
            if (pos_ + i >= end_ && !fill(std::min(kMaxItemBytes, i + kChunk)) && pos_ + i >= end_)
                fail("a tag is not closed");
            const char c = buffer_[pos_ + i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        // The tag is pointed to only after the loop, because fill can move or reallocate buffer_;
        // the pointer stays valid while nothing reads more.
        const char* tag = buffer_.data() + pos_;
        const size_t close = i;
        pos_ += close + 1;
        const bool endTag = second == '/';
        size_t at = endTag ? 2 : 1;
        const size_t nameStart = at;
        while (at < close && !IsBlank(tag[at]) && tag[at] != '/')
            ++at;
        name_ = LocalName(std::string_view(tag + nameStart, at - nameStart));
        if (name_.empty())
            fail("a tag has no name");
        // In "<c/>" the byte before ">" is "/"; the attribute scan then stops before that slash.
        selfClosing_ = !endTag && tag[close - 1] == '/';
        attributes_.clear();
        if (endTag)
            return Kind::EndTag;
        const size_t limit = selfClosing_ ? close - 1 : close;
        for (;;) {
            while (at < limit && IsBlank(tag[at]))
                ++at;
            if (at >= limit)
                break;
            const size_t attributeStart = at;
            while (at < limit && tag[at] != '=' && !IsBlank(tag[at]))
                ++at;
            const std::string_view attributeName(tag + attributeStart, at - attributeStart);
            while (at < limit && IsBlank(tag[at]))
                ++at;
            if (at >= limit || tag[at] != '=')
                fail("an attribute has no value");
            ++at;
            while (at < limit && IsBlank(tag[at]))
                ++at;
            if (at >= limit || (tag[at] != '"' && tag[at] != '\''))
                fail("an attribute value is not quoted");
            const char q = tag[at++];
            const size_t valueStart = at;
            while (at < limit && tag[at] != q)
                ++at;
            if (at >= limit)
                fail("an attribute value is not closed");
            // Attribute names lose their prefix too ("r:id" gives "id"), while values are kept
            // raw, with entities unresolved.
            attributes_.push_back({LocalName(attributeName), std::string_view(tag + valueStart, at - valueStart)});
            ++at;
        }
        return Kind::StartTag;
    }
}

std::string_view SheetScanner::attribute(std::string_view name) const
{
    for (const Attribute& a : attributes_)
        if (a.name == name)
            return a.value;
    return {};
}

namespace {

// XML's line ends: "\r\n" and a lone "\r" read as "\n" (a "&#13;" stays).
void AppendLines(std::string& out, std::string_view raw)
{
    // Most texts have no carriage return and are appended as they are.
    if (raw.find('\r') == std::string_view::npos) {
        out += raw;
        return;
    }
    // "a\r\nb" and "a\rb" both give "a\nb".
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r')
            out += raw[i];
        else if (i + 1 >= raw.size() || raw[i + 1] != '\n')
            out += '\n';
    }
}

// Characters as a spreadsheet counts them (UTF-16 units) in valid UTF-8.
qsizetype Characters(std::string_view text)
{
    // Counts every byte that does not continue a sequence, and 2 for a four-byte one, since it
    // takes a surrogate pair: "é" counts 1 and U+1F600 counts 2.
    qsizetype n = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

} // namespace

// Reads the character data up to the next tag, joining any CDATA sections into it. Plain text has
// its line ends made "\n" before its entities are resolved, so "&#13;" survives as a carriage
// return; CDATA gets the line ends only.
std::string SheetScanner::text()
{
    std::string result;
    for (;;) {
        const size_t lt = find('<', 0, kMaxItemBytes, "a text");
        if (lt == std::string_view::npos)
            fail("a text is not closed");
        std::string lines;
        AppendLines(lines, std::string_view(buffer_.data() + pos_, lt));
        result += Resolve(lines);
        pos_ += lt;
        if (fill(9) && std::string_view(buffer_.data() + pos_, 9) == "<![CDATA[") {
            const size_t at = findSequence("]]>", 9, "a CDATA section");
            if (at == std::string_view::npos)
                fail("a CDATA section is not closed");
            AppendLines(result, std::string_view(buffer_.data() + pos_ + 9, at - 9));
            pos_ += at + 3;
            // CDATA is limited by its bytes here; the whole text is limited by its characters
            // below.
            if (result.size() > kMaxItemBytes)
                throw ScanError(QStringLiteral("a text is longer than the %1 bytes it may take").arg(kMaxItemBytes));
            continue;
        }
        if (Characters(result) > kMaxCellCharacters)
            throw ScanError(QStringLiteral("a text is longer than the %1 characters a cell can hold")
                                .arg(kMaxCellCharacters));
        return result;
    }
}

// Called after a start tag, it reads up to that element's end tag; a self-closing tag inside
// leaves the depth as it is.
void SheetScanner::skipElement()
{
    if (selfClosing_)
        return;
    for (int depth = 1; depth > 0;) {
        switch (next()) {
        case Kind::StartTag:
            if (!selfClosing_)
                ++depth;
            break;
        case Kind::EndTag:
            --depth;
            break;
        case Kind::End:
            fail("an element is not closed");
        }
    }
}

// Resolves the five named entities and numeric references in decimal or hex: "&#65;" and "&#x41;"
// both give "A". Any other entity throws.
std::string SheetScanner::Resolve(std::string_view raw)
{
    if (raw.find('&') == std::string_view::npos)
        return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const size_t semicolon = raw.find(';', i);
        if (semicolon == std::string_view::npos)
            throw ScanError(QStringLiteral("the XML is not well formed (a reference is not closed)"));
        const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            // "&#x;" has no digits, so it gives code 0 and is refused below as a character XML
            // does not allow.
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            unsigned code = 0;
            for (size_t k = hex ? 2 : 1; k < entity.size(); ++k) {
                const char c = entity[k];
                unsigned digit = 0;
                if (c >= '0' && c <= '9')
                    digit = static_cast<unsigned>(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    digit = static_cast<unsigned>(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    digit = static_cast<unsigned>(c - 'A' + 10);
                else
                    throw ScanError(QStringLiteral("the XML is not well formed (a bad character reference)"));
                code = code * (hex ? 16 : 10) + digit;
                // Checking after each digit keeps code from wrapping around on a long string of
                // digits.
                if (code > 0x10FFFF)
                    throw ScanError(QStringLiteral("the XML is not well formed (a bad character reference)"));
            }
            // The characters XML allows; others (a NUL, say) cannot be in a text.
            const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                                 (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
            // Surrogates, U+FFFE and U+FFFF are among the characters refused.
            if (!allowed)
                throw ScanError(QStringLiteral("the character reference \"&%1;\" stands for a character XML does "
                                               "not allow")
                                    .arg(QString::fromLatin1(entity.data(), static_cast<qsizetype>(entity.size()))));
            AppendUtf8(out, code);
        } else {
            throw ScanError(QStringLiteral("the XML is not well formed (an unknown entity)"));
        }
        i = semicolon;
    }
    return out;
}

} // namespace workbook
