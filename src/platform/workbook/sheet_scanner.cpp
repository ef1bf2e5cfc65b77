#include "platform/workbook/sheet_scanner.h"

#include "platform/workbook/cells.h"

#include <zip.h>

#include <cstring>

namespace workbook {

namespace {

constexpr size_t kChunk = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view LocalName(std::string_view name)
{
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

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

} // namespace

constexpr size_t kChunksAhead = 4;

SheetScanner::SheetScanner(zip_file* file) : file_(file), buffer_(kChunk)
{
    inflater_ = std::thread([this] { inflate(); });
}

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
    for (;;) {
        std::vector<char> chunk(kChunk);
        const zip_int64_t got = zip_fread(file_, chunk.data(), chunk.size());
        std::unique_lock lock(mutex_);
        if (got < 0)
            inflateError_ = QString::fromUtf8(zip_file_strerror(file_));
        if (got <= 0 || stop_) {
            inflated_ = true;
            changed_.notify_all();
            return;
        }
        chunk.resize(static_cast<size_t>(got));
        changed_.wait(lock, [this] { return stop_ || chunks_.size() < kChunksAhead; });
        chunks_.push_back(std::move(chunk));
        changed_.notify_all();
    }
}

size_t SheetScanner::readSome(char* to, size_t max)
{
    if (chunkPos_ >= chunk_.size()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !chunks_.empty() || inflated_; });
        if (chunks_.empty()) {
            if (!inflateError_.isEmpty())
                throw Error(QStringLiteral("the sheet cannot be inflated: %1").arg(inflateError_));
            return 0;
        }
        chunk_ = std::move(chunks_.front());
        chunks_.pop_front();
        chunkPos_ = 0;
        changed_.notify_all();
    }
    const size_t n = std::min(max, chunk_.size() - chunkPos_);
    std::memcpy(to, chunk_.data() + chunkPos_, n);
    chunkPos_ += n;
    return n;
}

void SheetScanner::fail(const char* what) const
{
    throw Error(QStringLiteral("the XML is not well formed (%1, after %2 bytes)")
                    .arg(QString::fromLatin1(what))
                    .arg(consumed()));
}

bool SheetScanner::fill(size_t wanted)
{
    if (end_ - pos_ >= wanted)
        return true;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (wanted > buffer_.size())
        buffer_.resize(std::max(wanted, buffer_.size() * 2));
    while (end_ < wanted && !eof_) {
        const size_t got = readSome(buffer_.data() + end_, buffer_.size() - end_);
        if (got == 0)
            eof_ = true;
        end_ += got;
        read_ += static_cast<qint64>(got);
    }
    return end_ - pos_ >= wanted;
}

// The offset from pos_ of the first c at or after offset `from`; npos at the end.
size_t SheetScanner::find(char c, size_t from)
{
    for (;;) {
        if (pos_ + from < end_) {
            const void* hit = std::memchr(buffer_.data() + pos_ + from, c, end_ - pos_ - from);
            if (hit)
                return static_cast<size_t>(static_cast<const char*>(hit) - buffer_.data()) - pos_;
            from = end_ - pos_;
        }
        if (!fill(from + kChunk) && end_ - pos_ <= from)
            return std::string_view::npos;
    }
}

size_t SheetScanner::findSequence(std::string_view sequence, size_t from)
{
    for (;;) {
        const size_t at = find(sequence.front(), from);
        if (at == std::string_view::npos)
            return at;
        if (!fill(at + sequence.size()))
            return std::string_view::npos;
        if (std::string_view(buffer_.data() + pos_ + at, sequence.size()) == sequence)
            return at;
        from = at + 1;
    }
}

SheetScanner::Kind SheetScanner::next()
{
    for (;;) {
        const size_t lt = find('<', 0);
        if (lt == std::string_view::npos) {
            pos_ = end_;
            return Kind::End;
        }
        pos_ += lt;
        if (!fill(2))
            fail("a tag is cut off");
        const char second = buffer_[pos_ + 1];
        if (second == '?' || second == '!') {
            std::string_view close = ">";
            if (second == '?')
                close = "?>";
            else if (fill(4) && std::string_view(buffer_.data() + pos_, 4) == "<!--")
                close = "-->";
            else if (fill(9) && std::string_view(buffer_.data() + pos_, 9) == "<![CDATA[")
                close = "]]>";
            const size_t at = findSequence(close, 2);
            if (at == std::string_view::npos)
                fail("a comment or declaration is not closed");
            pos_ += at + close.size();
            continue;
        }
        // The tag's end: the first '>' outside a quoted attribute value.
        size_t i = 1;
        char quote = 0;
        for (;; ++i) {
            if (pos_ + i >= end_ && !fill(i + kChunk) && pos_ + i >= end_)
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

std::string SheetScanner::text()
{
    std::string result;
    for (;;) {
        const size_t lt = find('<', 0);
        if (lt == std::string_view::npos)
            fail("a text is not closed");
        result += Resolve(std::string_view(buffer_.data() + pos_, lt));
        pos_ += lt;
        if (fill(9) && std::string_view(buffer_.data() + pos_, 9) == "<![CDATA[") {
            const size_t at = findSequence("]]>", 9);
            if (at == std::string_view::npos)
                fail("a CDATA section is not closed");
            result.append(buffer_.data() + pos_ + 9, at - 9);
            pos_ += at + 3;
            continue;
        }
        return result;
    }
}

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
            throw Error(QStringLiteral("the XML is not well formed (a reference is not closed)"));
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
                    throw Error(QStringLiteral("the XML is not well formed (a bad character reference)"));
                code = code * (hex ? 16 : 10) + digit;
                if (code > 0x10FFFF)
                    throw Error(QStringLiteral("the XML is not well formed (a bad character reference)"));
            }
            AppendUtf8(out, code);
        } else {
            throw Error(QStringLiteral("the XML is not well formed (an unknown entity)"));
        }
        i = semicolon;
    }
    return out;
}

} // namespace workbook
