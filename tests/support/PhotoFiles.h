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

// A movie file as small as a container can be: its type (brand "qt  " for mov,
// "isom" for mp4), a movie header with the creation time (seconds since 1904, UTC)
// and an empty media box.
inline std::string MovieFile(const char (&brand)[5], std::uint32_t createdSince1904)
{
    const auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
    };
    const auto box = [&be32](const char* type, const std::string& payload) {
        return be32(std::uint32_t(8 + payload.size())) + type + payload;
    };
    std::string header = be32(0) + be32(createdSince1904) + be32(createdSince1904) + be32(1000) + be32(5000);
    header += be32(0x10000) + std::string("\x01\x00", 2) + std::string(10, '\0'); // rate, volume, reserved
    for (const std::uint32_t cell : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
        header += be32(cell); // the unit matrix
    header += std::string(24, '\0') + be32(2);
    return box("ftyp", std::string(brand, 4) + be32(0x200) + std::string(brand, 4)) + box("moov", box("mvhd", header)) +
           box("mdat", std::string(16, '\0'));
}

inline std::string JpegStart() { return std::string{char(0xFF), char(0xD8)}; }
inline std::string JpegEnd() { return std::string{char(0xFF), char(0xD9)}; }
