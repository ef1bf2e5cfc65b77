#pragma once
// A workbook's shared texts held in large blocks: a text costs its
// characters and its place, not an allocation of its own, so millions of
// them open quickly and stay small.

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace workbook {

class SharedTexts {
public:
    void add(QStringView text)
    {
        if (blocks_.empty() || blocks_.back().size() + text.size() > blocks_.back().capacity()) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(kBlockCharacters, text.size()));
        }
        QString& block = blocks_.back();
        places_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.size()),
                           static_cast<std::uint32_t>(text.size())});
        block.append(text);
        memory_ += text.size() * 2 + static_cast<qint64>(sizeof(Place));
    }

    qsizetype size() const { return static_cast<qsizetype>(places_.size()); }
    // The bytes the texts take.
    qint64 memory() const { return memory_; }

    // The text at index into `text`; false when there is none.
    bool get(qlonglong index, QString& text) const
    {
        if (index < 0 || index >= static_cast<qlonglong>(places_.size()))
            return false;
        const Place& place = places_[static_cast<size_t>(index)];
        text = QString(blocks_[place.block].constData() + place.offset, place.length);
        return true;
    }

private:
    static constexpr qsizetype kBlockCharacters = qsizetype(1) << 19;
    struct Place {
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::deque<Place> places_;
    std::vector<QString> blocks_;
    qint64 memory_ = 0;
};

} // namespace workbook
