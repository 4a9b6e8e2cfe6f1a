#pragma once

// Photos the tests make themselves: a small JPEG written by Qt and tagged through
// Exiv2, and JPEG byte streams laid out by hand for what no encoder writes.

#include <exiv2/exiv2.hpp>

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <optional>
#include <utility>
#include <vector>

// Sets the local zone for the life of the object, so that dates with a zone and file
// times read the same on every machine. POSIX spelling, which needs no zone database.
class LocalZone {
public:
    explicit LocalZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone()
    {
        m_old ? setenv("TZ", m_old->c_str(), 1) : unsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<std::string> m_old;
};

// Exif keys and values, e.g. {"Exif.Photo.DateTimeOriginal", "2024:05:03 14:25:01"}.
using ExifTags = std::vector<std::pair<std::string, std::string>>;

// Writes a 16x16 JPEG to the native path and sets the tags on it.
inline void WritePhoto(const std::string& nativePath, const ExifTags& tags)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    if (!image.save(QString::fromStdString(nativePath), "JPEG"))
        throw std::runtime_error("cannot write " + nativePath);
    auto photo = Exiv2::ImageFactory::open(nativePath);
    photo->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Fylora test"; // every photo has some Exif, a date or not
    for (const auto& [key, value] : tags)
        exif[key] = value;
    photo->setExifData(exif);
    photo->writeMetadata();
}

// One JPEG segment: marker, big-endian length (of itself and the payload), payload.
inline std::string JpegSegment(unsigned char marker, const std::string& payload)
{
    const std::size_t length = payload.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)} + payload;
}

inline std::string BigEndian32(std::uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}

// One box of the ISO media file format: its size, its four-letter type, its payload.
inline std::string IsoBox(const char* type, const std::string& payload)
{
    return BigEndian32(std::uint32_t(8 + payload.size())) + type + payload;
}

// A movie file as small as a container can be: its type (brand "qt  " for mov,
// "isom" for mp4), a movie header with the creation time (seconds since 1904, UTC)
// and an empty media box.
inline std::string MovieFile(const char (&brand)[5], std::uint32_t createdSince1904)
{
    std::string header = BigEndian32(0) + BigEndian32(createdSince1904) + BigEndian32(createdSince1904) +
                         BigEndian32(1000) + BigEndian32(5000);
    header += BigEndian32(0x10000) + std::string("\x01\x00", 2) + std::string(10, '\0'); // rate, volume, reserved
    for (const std::uint32_t cell : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
        header += BigEndian32(cell); // the unit matrix
    header += std::string(24, '\0') + BigEndian32(2);
    return IsoBox("ftyp", std::string(brand, 4) + BigEndian32(0x200) + std::string(brand, 4)) +
           IsoBox("moov", IsoBox("mvhd", header)) + IsoBox("mdat", std::string(16, '\0'));
}

// The TIFF structure Exif is made of, as Exiv2 writes it for the tags.
inline std::string TiffBlock(const ExifTags& tags, Exiv2::ByteOrder order = Exiv2::littleEndian)
{
    Exiv2::ExifData exif;
    for (const auto& [key, value] : tags)
        exif[key] = value;
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, exif);
    return std::string(blob.begin(), blob.end());
}

// A TIFF block of one directory holding the given text tags, as a CR3 file's CMT
// boxes hold one each: CMT1 the main image's directory, CMT2 the Exif directory.
inline std::string TiffDirectory(const std::vector<std::pair<std::uint16_t, std::string>>& textTags)
{
    const auto le16 = [](std::uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; };
    const auto le32 = [&le16](std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    std::string entries, values;
    std::uint32_t valueAt = std::uint32_t(8 + 2 + 12 * textTags.size() + 4);
    for (const auto& [tag, text] : textTags) {
        const std::string value = text + '\0';
        entries += le16(tag) + le16(2) + le32(std::uint32_t(value.size())) + le32(valueAt); // type 2: ASCII
        values += value;
        valueAt += std::uint32_t(value.size());
    }
    return std::string("II*\0", 4) + le32(8) + le16(std::uint32_t(textTags.size())) + entries + le32(0) + values;
}

// A HEIF photo as small as the format allows around an Exif item: the file type,
// a meta box naming item 1 as Exif (iinf) and saying where its bytes lie (iloc),
// and the media data holding them after their four-byte offset and "Exif\0\0".
// exifLength, when set, is what iloc claims the item's length to be.
inline std::string HeifFile(const std::string& tiff, std::optional<std::uint32_t> exifLength = std::nullopt)
{
    const auto be16 = [](std::uint32_t v) { return std::string{char(v >> 8 & 0xFF), char(v & 0xFF)}; };
    const std::string fullBox(4, '\0'); // version 0, no flags
    const std::string exifItem = BigEndian32(6) + std::string("Exif\0\0", 6) + tiff;
    const std::string fileType = IsoBox("ftyp", std::string("heic") + BigEndian32(0) + "mif1heic");
    const std::string handler = IsoBox("hdlr", fullBox + BigEndian32(0) + "pict" + std::string(13, '\0'));
    const std::string itemInfo = std::string("\x02\0\0\0", 4) + be16(1) + be16(0) + "Exif" + '\0'; // version 2
    const std::string items = IsoBox("iinf", fullBox + be16(1) + IsoBox("infe", itemInfo));
    // The item's offset into the file is known once the meta box's size is.
    const auto meta = [&](std::uint32_t offset) {
        // Four-byte offsets and lengths; one item of one extent.
        const std::string location =
            IsoBox("iloc", fullBox + "\x44" + '\0' + be16(1) + be16(1) + be16(0) + be16(1) + BigEndian32(offset) +
                               BigEndian32(exifLength.value_or(std::uint32_t(exifItem.size()))));
        return IsoBox("meta", fullBox + handler + items + location);
    };
    const std::uint32_t offset = std::uint32_t(fileType.size() + meta(0).size() + 8);
    return fileType + meta(offset) + IsoBox("mdat", exifItem);
}

// A Canon CR3 file as small as Exiv2 reads one: the file type and, in the movie box,
// Canon's uuid box with the CMT1 and CMT2 boxes given (empty ones left out).
inline std::string Cr3File(const std::string& cmt1, const std::string& cmt2)
{
    const std::string canon("\x85\xC0\xB6\x87\x82\x0F\x11\xE0\x81\x11\xF4\xCE\x46\x2B\x6A\x48", 16);
    std::string metadata = canon;
    if (!cmt1.empty())
        metadata += IsoBox("CMT1", cmt1);
    if (!cmt2.empty())
        metadata += IsoBox("CMT2", cmt2);
    return IsoBox("ftyp", std::string("crx ") + BigEndian32(1) + "crx isom") +
           IsoBox("moov", IsoBox("uuid", metadata)) + IsoBox("mdat", std::string(16, '\0'));
}

inline std::string JpegStart() { return std::string{char(0xFF), char(0xD8)}; }
inline std::string JpegEnd() { return std::string{char(0xFF), char(0xD9)}; }
