#pragma once

// Photos the tests make themselves: a small JPEG written by Qt and tagged through
// Exiv2, and JPEG byte streams laid out by hand for what no encoder writes.

#include <exiv2/exiv2.hpp>

#include <QColor>
#include <QImage>
#include <QString>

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

inline std::string JpegStart() { return std::string{char(0xFF), char(0xD8)}; }
inline std::string JpegEnd() { return std::string{char(0xFF), char(0xD9)}; }
