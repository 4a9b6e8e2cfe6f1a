// Writes the photos of the screenshot of the date-taken prefix, as the tests write
// theirs (JPEGs by Qt tagged through Exiv2, a movie container built by hand): a
// camera's card and a phone's pictures of two days, a burst of two shots in one
// second, a video, and a screenshot whose file holds no date, dated by its file's
// time instead.
//   fylora_screenshot_photos <folder>

#include "PhotoFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct DemoPhoto {
    const char* path;
    const char* taken; // DateTimeOriginal; empty for none
    const char* subSecond;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const char* sub : {"/DCIM/100CANON", "/スマホ"})
        std::filesystem::create_directories(folder + sub);
    const DemoPhoto photos[] = {
        {"/DCIM/100CANON/IMG_0412.JPG", "2024:05:03 09:12:05", "10"},
        {"/DCIM/100CANON/IMG_0413.JPG", "2024:05:03 09:12:05", "60"},
        {"/DCIM/100CANON/IMG_0417.JPG", "2024:05:03 15:40:22", ""},
        {"/DCIM/100CANON/IMG_0420.JPG", "2024:05:04 18:05:44", ""},
        {"/スマホ/PXL_20240503_101530.jpg", "2024:05:03 10:15:30", ""},
        {"/スマホ/PXL_20240504_083002.jpg", "2024:05:04 08:30:02", ""},
        {"/スマホ/スクリーンショット_地図.jpg", "", ""},
    };
    for (const DemoPhoto& photo : photos) {
        ExifTags tags;
        if (*photo.taken)
            tags.emplace_back("Exif.Photo.DateTimeOriginal", photo.taken);
        if (*photo.subSecond)
            tags.emplace_back("Exif.Photo.SubSecTimeOriginal", photo.subSecond);
        WritePhoto(folder + photo.path, tags);
    }
    // Recorded on 2024-05-03 at 19:02:10 in Japan, 10:02:10 UTC, counted from 1904.
    std::ofstream(folder + "/スマホ/PXL_20240503_190210.mp4", std::ios::binary) << MovieFile("isom", 3797575330u);
    // The screenshot was saved at noon on the second day, Japanese time.
    const timespec saved[2] = {{1714791600, 0}, {1714791600, 0}};
    utimensat(AT_FDCWD, (folder + "/スマホ/スクリーンショット_地図.jpg").c_str(), saved, 0);
    return 0;
}
