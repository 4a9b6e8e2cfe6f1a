// Makes a tree of dated photos for bench/photo_dates.sh: JPEGs written by Qt and
// tagged through Exiv2, as the tests make theirs, 500 to a folder as a camera card
// holds them, each with a 160x120 thumbnail in its Exif block as cameras write one.
//   photo_tree <folder> <files>
// Every tenth photo has no DateTimeOriginal (only DateTimeDigitized and DateTime),
// every seventh a sub-second; all carry a DateTime of a later edit.

#include <exiv2/exiv2.hpp>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPerFolder = 500;

// A picture with some detail, so that its JPEG is not all padding: a gradient
// crossed by lines that differ from photo to photo.
QImage Picture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 255) / width, (y * 255) / height, (seed * 37) & 0xFF));
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 255));
    for (int line = 0; line < 24; ++line)
        painter.drawLine(0, (seed + line * 17) % height, width, (seed * 3 + line * 29) % height);
    return image;
}

QByteArray Jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

std::string ExifDate(long index)
{
    // From 2024-05-03 08:00:00, 53 seconds apart.
    std::time_t moment = 1714723200 + index * 53;
    std::tm fields{};
    gmtime_r(&moment, &fields);
    char text[20];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &fields);
    return text;
}

void WriteDatedPhoto(const std::string& path, long index)
{
    const QImage picture = Picture(320, 240, int(index));
    const QByteArray thumbnail = Jpeg(picture.scaled(160, 120));
    const QByteArray main = Jpeg(picture);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(main.data(), 1, std::size_t(main.size()), file) != std::size_t(main.size()) ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    auto photo = Exiv2::ImageFactory::open(path);
    photo->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Fylora bench";
    exif["Exif.Image.Model"] = "Card 500";
    exif["Exif.Image.DateTime"] = "2025:01:10 20:00:00";
    const std::string date = ExifDate(index);
    if (index % 10 != 9)
        exif["Exif.Photo.DateTimeOriginal"] = date;
    exif["Exif.Photo.DateTimeDigitized"] = date;
    if (index % 7 == 3)
        exif["Exif.Photo.SubSecTimeOriginal"] = "37";
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.data()),
                                            long(thumbnail.size()));
    photo->setExifData(exif);
    photo->writeMetadata();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <files>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const long files = std::strtol(argv[2], nullptr, 10);
    // Exiv2's XMP state must be set up once before threads use the library.
    Exiv2::XmpParser::initialize();
    for (long folder = 0; folder * kPerFolder < files; ++folder) {
        char name[32];
        std::snprintf(name, sizeof name, "/DCIM/%03ldPHOTO", 100 + folder);
        std::filesystem::create_directories(root + name);
    }
    std::atomic<long> next{0};
    std::vector<std::thread> workers;
    for (unsigned worker = 0; worker < std::max(1u, std::thread::hardware_concurrency()); ++worker)
        workers.emplace_back([&] {
            for (long index = next++; index < files; index = next++) {
                char name[64];
                std::snprintf(name, sizeof name, "/DCIM/%03ldPHOTO/IMG_%05ld.jpg", 100 + index / kPerFolder, index);
                WriteDatedPhoto(root + name, index);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    return 0;
}
