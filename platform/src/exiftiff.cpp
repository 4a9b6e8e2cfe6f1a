#include "exiftiff.h"

#include <cstdint>
#include <optional>

namespace platform::detail {
namespace {

// A camera's directories hold a few dozen entries; more means a damaged block.
constexpr std::uint32_t kMaxEntries = 1000;

constexpr std::uint16_t kDateTime = 0x0132, kExifDirectory = 0x8769;
constexpr std::uint16_t kOriginal = 0x9003, kDigitized = 0x9004;
constexpr std::uint16_t kOffsetTime = 0x9010, kOffsetOriginal = 0x9011, kOffsetDigitized = 0x9012;
constexpr std::uint16_t kSubSecTime = 0x9290, kSubSecOriginal = 0x9291, kSubSecDigitized = 0x9292;
// Text tags are ASCII (2); some writers use BYTE (1) or UNDEFINED (7) for them.
constexpr std::uint16_t kByte = 1, kAscii = 2, kLong = 4, kUndefined = 7, kIfd = 13;

class Block {
public:
    Block(std::string_view atHand, std::size_t size) : m_atHand(atHand), m_size(size) {}

    // Whether [at, at + count) lies in the block, and notes when it lies past what is
    // at hand.
    bool holds(std::uint64_t at, std::uint64_t count)
    {
        if (at > m_size || count > m_size - at)
            return false;
        if (at + count > m_atHand.size())
            m_needMore = true;
        return !m_needMore;
    }
    std::uint16_t u16(std::size_t at) const
    {
        const auto b = [&](std::size_t i) { return std::uint16_t(static_cast<unsigned char>(m_atHand[at + i])); };
        return m_littleEndian ? std::uint16_t(b(0) | b(1) << 8) : std::uint16_t(b(0) << 8 | b(1));
    }
    std::uint32_t u32(std::size_t at) const
    {
        const std::uint32_t first = u16(at), second = u16(at + 2);
        return m_littleEndian ? first | second << 16 : first << 16 | second;
    }
    std::string_view text(std::size_t at, std::size_t count) const { return m_atHand.substr(at, count); }
    void setLittleEndian(bool little) { m_littleEndian = little; }
    bool needMore() const { return m_needMore; }

private:
    std::string_view m_atHand;
    std::size_t m_size;
    bool m_littleEndian = true;
    bool m_needMore = false;
};

// One directory entry: its tag, its value's type and count, and where it starts.
struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::size_t at;
};

// Calls found(entry) for each entry of the directory at at; false when the
// directory does not lie in the block.
template <class Found>
bool ForEntries(Block& block, std::uint32_t at, const Found& found)
{
    if (!block.holds(at, 2))
        return false;
    const std::uint32_t count = block.u16(at);
    const std::uint64_t first = std::uint64_t(at) + 2;
    if (count > kMaxEntries || !block.holds(first, std::uint64_t(count) * 12))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t(first) + std::size_t(i) * 12;
        found(Entry{block.u16(entry), block.u16(entry + 2), block.u32(entry + 4), entry});
    }
    return true;
}

// The text an entry holds: in the entry itself up to four bytes, else at its offset.
std::string_view EntryText(Block& block, const Entry& entry)
{
    if (entry.type != kAscii && entry.type != kByte && entry.type != kUndefined)
        return {};
    const std::uint64_t at = entry.count <= 4 ? entry.at + 8 : block.u32(entry.at + 8);
    return block.holds(at, entry.count) ? block.text(std::size_t(at), entry.count) : std::string_view();
}

// The texts the Exif directory holds: which tag's text goes where.
struct ExifDirectoryTag {
    std::uint16_t tag;
    std::size_t source; // the index in DateTagTexts
    std::string_view DateTexts::*text;
};
constexpr ExifDirectoryTag kExifDirectoryTags[] = {
    {kOriginal, 0, &DateTexts::date},
    {kDigitized, 1, &DateTexts::date},
    {kSubSecOriginal, 0, &DateTexts::subSecond},
    {kSubSecDigitized, 1, &DateTexts::subSecond},
    {kSubSecTime, 2, &DateTexts::subSecond},
    {kOffsetOriginal, 0, &DateTexts::offset},
    {kOffsetDigitized, 1, &DateTexts::offset},
    {kOffsetTime, 2, &DateTexts::offset},
};

} // namespace

ExifTiffReading readExifDateTags(std::string_view atHand, std::size_t blockSize)
{
    Block block(atHand, blockSize);
    if (!block.holds(0, 8))
        return {block.needMore() ? ExifTiffReading::NeedMore : ExifTiffReading::Damaged};
    const std::string_view order = block.text(0, 2);
    if (order != "II" && order != "MM")
        return {ExifTiffReading::Damaged};
    block.setLittleEndian(order == "II");
    if (block.u16(2) != 42)
        return {ExifTiffReading::Damaged};

    ExifTiffReading reading{ExifTiffReading::Read};
    DateTagTexts& texts = reading.texts;
    std::optional<std::uint32_t> exifDirectory;
    const bool mainRead = ForEntries(block, block.u32(4), [&](const Entry& entry) {
        if (entry.tag == kDateTime)
            texts[2].date = EntryText(block, entry);
        else if (entry.tag == kExifDirectory && (entry.type == kLong || entry.type == kIfd) && entry.count == 1)
            exifDirectory = block.u32(entry.at + 8);
    });
    if (!mainRead)
        return {block.needMore() ? ExifTiffReading::NeedMore : ExifTiffReading::Damaged};
    if (exifDirectory) {
        ForEntries(block, *exifDirectory, [&](const Entry& entry) {
            for (const ExifDirectoryTag& known : kExifDirectoryTags) {
                if (known.tag == entry.tag)
                    texts[known.source].*known.text = EntryText(block, entry);
            }
        });
    }
    if (block.needMore())
        return {ExifTiffReading::NeedMore};
    return reading;
}

} // namespace platform::detail
