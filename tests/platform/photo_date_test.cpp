#include "platform/photodate.h"

#include "PhotoFiles.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdio>

using platform::DateSource;
using platform::FallbackReason;
using platform::PhotoDate;

namespace {

class PhotoDateTest : public ::testing::Test {
protected:
    PhotoDate Read(const std::string& relative, bool withFallback = true)
    {
        return platform::readPhotoDate(dir.path(relative), withFallback);
    }
    std::string Stamp(const PhotoDate& d)
    {
        char text[40];
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", unsigned(d.year), unsigned(d.month),
                      unsigned(d.day), unsigned(d.hour), unsigned(d.minute), unsigned(d.second),
                      unsigned(d.millisecond));
        return text;
    }

    LocalZone zone{"JST-9"};
    TestDir dir;
};

struct TagCase {
    const char* what;
    ExifTags tags;
    DateSource source;
    const char* stamp;
};

TEST_F(PhotoDateTest, TagsAreAskedInOrderWithTheirSubSecondsAndZones)
{
    const TagCase cases[] = {
        {"original alone", {{"Exif.Photo.DateTimeOriginal", "2024:05:03 14:25:01"}}, DateSource::Original,
         "2024-05-03 14:25:01.000"},
        {"edited later: DateTime is newer and loses",
         {{"Exif.Photo.DateTimeOriginal", "2024:05:03 14:25:01"},
          {"Exif.Photo.DateTimeDigitized", "2024:05:04 09:00:00"},
          {"Exif.Image.DateTime", "2025:01:10 20:00:00"}},
         DateSource::Original, "2024-05-03 14:25:01.000"},
        {"digitized before DateTime",
         {{"Exif.Photo.DateTimeDigitized", "2024:05:04 09:00:00"}, {"Exif.Image.DateTime", "2025:01:10 20:00:00"}},
         DateSource::Digitized, "2024-05-04 09:00:00.000"},
        {"DateTime last", {{"Exif.Image.DateTime", "2025:01:10 20:00:00"}}, DateSource::Changed,
         "2025-01-10 20:00:00.000"},
        {"a clockless camera's zeros are no date",
         {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}, {"Exif.Image.DateTime", "2025:01:10 20:00:00"}},
         DateSource::Changed, "2025-01-10 20:00:00.000"},
        {"a burst's sub-second",
         {{"Exif.Photo.DateTimeOriginal", "2024:05:03 14:25:01"}, {"Exif.Photo.SubSecTimeOriginal", "5"}},
         DateSource::Original, "2024-05-03 14:25:01.500"},
        {"sub-second digits past the millisecond",
         {{"Exif.Photo.DateTimeOriginal", "2024:05:03 14:25:01"}, {"Exif.Photo.SubSecTimeOriginal", "123456"}},
         DateSource::Original, "2024-05-03 14:25:01.123"},
        {"another zone, taken to local time across midnight",
         {{"Exif.Photo.DateTimeOriginal", "2024:12:31 20:30:00"}, {"Exif.Photo.OffsetTimeOriginal", "+02:00"}},
         DateSource::Original, "2025-01-01 03:30:00.000"},
        {"a zone behind UTC",
         {{"Exif.Photo.DateTimeOriginal", "2024:05:03 10:00:00"}, {"Exif.Photo.OffsetTimeOriginal", "-05:30"}},
         DateSource::Original, "2024-05-04 00:30:00.000"},
        {"a zone that does not read is left alone",
         {{"Exif.Photo.DateTimeOriginal", "2024:05:03 10:00:00"}, {"Exif.Photo.OffsetTimeOriginal", "JST"}},
         DateSource::Original, "2024-05-03 10:00:00.000"},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.what);
        WritePhoto(dir.path("photo.jpg"), c.tags);
        const PhotoDate date = Read("photo.jpg");
        EXPECT_EQ(date.Source(), c.source);
        EXPECT_EQ(Stamp(date), c.stamp);
    }
}

TEST_F(PhotoDateTest, FilesWithoutADateFallBackToTheirTimeAndSayWhy)
{
    WritePhoto(dir.path("undated.jpg"), {});
    dir.file("letter.jpg", "Dear Sir, this is no JPEG at all.");
    dir.file("short.jpg", "no photo");
    const std::string badExif = std::string("Exif\0\0", 6) + "II*\0\xff\xff\xff\x7f garbage";
    dir.file("damaged.jpg", JpegStart() + JpegSegment(0xE1, badExif) + JpegEnd());
    // The Exif segment says it is longer than the file.
    dir.file("cut.jpg", (JpegStart() + JpegSegment(0xE1, std::string("Exif\0\0", 6) + std::string(3000, 'x')))
                            .substr(0, 1000));
    // Seventeen full segments before any Exif: past what the reader searches.
    std::string huge = JpegStart();
    for (int i = 0; i < 17; ++i)
        huge += JpegSegment(0xE2, std::string(65533, 'p'));
    dir.file("huge.jpg", huge + JpegSegment(0xE1, std::string("Exif\0\0", 6)) + JpegEnd());

    const struct {
        const char* name;
        FallbackReason reason;
    } cases[] = {
        {"undated.jpg", FallbackReason::NoDateTag}, {"letter.jpg", FallbackReason::NotImage},
        {"short.jpg", FallbackReason::NotImage},
        {"damaged.jpg", FallbackReason::Damaged},   {"cut.jpg", FallbackReason::Damaged},
        {"huge.jpg", FallbackReason::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.setLastWrite(c.name, 1714713901, 250000000); // 2024-05-03 05:25:01.25 UTC
        const PhotoDate fallback = Read(c.name);
        EXPECT_EQ(fallback.Source(), DateSource::FileTime);
        EXPECT_EQ(fallback.Reason(), c.reason);
        EXPECT_EQ(Stamp(fallback), "2024-05-03 14:25:01.250");
        const PhotoDate without = Read(c.name, false);
        EXPECT_EQ(without.Source(), DateSource::None);
        EXPECT_EQ(without.Reason(), c.reason);
        EXPECT_FALSE(without.Known());
    }
    const PhotoDate missing = Read("missing.jpg");
    EXPECT_EQ(missing.Source(), DateSource::None);
    EXPECT_EQ(missing.Reason(), FallbackReason::Unreadable);
}

// The date tags are read from the Exif block's TIFF structure itself: in either
// byte order, short texts held in their directory entry, and tags whose texts lie
// past the first page of the file, which the reader then reads on to. A file's
// first page alone is not enough for those, and says damaged.
TEST_F(PhotoDateTest, ExifBlocksOfEitherByteOrderAreReadWhereverTheirTagsLie)
{
    const ExifTags zoned = {{"Exif.Photo.DateTimeOriginal", "2024:05:03 10:00:00"},
                            {"Exif.Photo.SubSecTimeOriginal", "5"}, // "5\0" fits in the entry
                            {"Exif.Photo.OffsetTimeOriginal", "+02:00"}};
    ExifTags described = zoned;
    described.emplace_back("Exif.Image.ImageDescription", std::string(6000, 'd'));
    const std::string farTags = TiffBlock(described);
    ASSERT_GT(farTags.find("2024:05:03"), 4096u); // the fixture puts the date past the first page
    const auto jpeg = [](const std::string& tiff) {
        return JpegStart() + JpegSegment(0xE1, std::string("Exif\0\0", 6) + tiff) + JpegEnd();
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"little.jpg", jpeg(TiffBlock(zoned))},
        {"big.jpg", jpeg(TiffBlock(zoned, Exiv2::bigEndian))},
        {"far.jpg", jpeg(farTags)},
        {"far-big.jpg", jpeg(TiffBlock(described, Exiv2::bigEndian))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.file(c.name, c.bytes);
        const PhotoDate date = Read(c.name);
        EXPECT_EQ(date.Source(), DateSource::Original);
        EXPECT_EQ(Stamp(date), "2024-05-03 17:00:00.500");
        EXPECT_EQ(platform::photoDateFromBytes(c.bytes).Source(), DateSource::Original);
    }
    EXPECT_EQ(platform::photoDateFromBytes(cases[2].bytes.substr(0, 4096)).Reason(), FallbackReason::Damaged);
}

// A video's container counts UTC from 1904; it is shown in local time. A container
// that holds no time leaves the video on its file time, and so does one whose box
// sizes do not fit the file.
TEST_F(PhotoDateTest, VideosAreDatedByTheirContainersRecordingTime)
{
    constexpr std::uint32_t k20240503_052501Utc = 3797558701u;
    dir.file("clip.mov", MovieFile("qt  ", k20240503_052501Utc));
    dir.file("clip.mp4", MovieFile("isom", k20240503_052501Utc));
    dir.file("unset.mp4", MovieFile("isom", 0));
    // The type box claims 1.5 GB: a reader that trusted it would loop or read far.
    std::string lying = MovieFile("qt  ", k20240503_052501Utc);
    lying[0] = '\x5a';
    dir.file("lying.mov", lying);
    for (const char* name : {"clip.mov", "clip.mp4"}) {
        SCOPED_TRACE(name);
        const PhotoDate date = Read(name);
        EXPECT_EQ(date.Source(), DateSource::Recorded);
        EXPECT_EQ(Stamp(date), "2024-05-03 14:25:01.000");
    }
    dir.setLastWrite("unset.mp4", 1704067200);
    const PhotoDate unset = Read("unset.mp4");
    EXPECT_EQ(unset.Source(), DateSource::FileTime);
    EXPECT_EQ(unset.Reason(), FallbackReason::NoDateTag);
    EXPECT_EQ(Stamp(unset), "2024-01-01 09:00:00.000");
    EXPECT_EQ(Read("lying.mov").Reason(), FallbackReason::Damaged);
}

// HEIF photos and Canon's CR3 files keep their Exif in ISO media boxes: HEIF as an
// item that the meta box locates, CR3 as one TIFF directory per box inside Canon's
// uuid box. Their tags are asked in the same order as a JPEG's, and an item whose
// length runs past the end of the file is damaged metadata.
TEST_F(PhotoDateTest, HeifAndCr3FilesAreDatedFromTheExifInTheirBoxes)
{
    const std::string edited = TiffBlock({{"Exif.Photo.DateTimeOriginal", "2024:05:03 14:25:01"},
                                          {"Exif.Photo.SubSecTimeOriginal", "25"},
                                          {"Exif.Image.DateTime", "2025:01:10 20:00:00"}});
    const std::string mainDirectory = TiffDirectory({{0x0132, "2025:01:10 20:00:00"}}); // DateTime
    const std::string exifDirectory = TiffDirectory({{0x9003, "2024:05:03 14:25:01"}}); // DateTimeOriginal
    const struct {
        const char* name;
        std::string bytes;
        DateSource source;
        FallbackReason reason;
        const char* stamp;
    } cases[] = {
        {"photo.heic", HeifFile(edited), DateSource::Original, FallbackReason::None, "2024-05-03 14:25:01.250"},
        {"undated.heic", HeifFile(TiffBlock({{"Exif.Image.Make", "Fylora test"}})), DateSource::FileTime,
         FallbackReason::NoDateTag, "2024-05-03 14:25:01.000"},
        {"lying.heic", HeifFile(edited, 0xFFFFFF00u), DateSource::FileTime, FallbackReason::Damaged,
         "2024-05-03 14:25:01.000"},
        {"photo.cr3", Cr3File(mainDirectory, exifDirectory), DateSource::Original, FallbackReason::None,
         "2024-05-03 14:25:01.000"},
        {"edited.cr3", Cr3File(mainDirectory, ""), DateSource::Changed, FallbackReason::None,
         "2025-01-10 20:00:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.file(c.name, c.bytes);
        dir.setLastWrite(c.name, 1714713901); // 2024-05-03 05:25:01 UTC
        const PhotoDate date = Read(c.name);
        EXPECT_EQ(date.Source(), c.source);
        EXPECT_EQ(date.Reason(), c.reason);
        EXPECT_EQ(Stamp(date), c.stamp);
        EXPECT_EQ(platform::photoDateFromBytes(c.bytes).Reason(), c.reason);
    }
}

TEST_F(PhotoDateTest, OrderKeysFollowTheMomentAndTheDay)
{
    WritePhoto(dir.path("a.jpg"), {{"Exif.Photo.DateTimeOriginal", "2024:05:03 23:59:59"},
                                   {"Exif.Photo.SubSecTimeOriginal", "999"}});
    WritePhoto(dir.path("b.jpg"), {{"Exif.Photo.DateTimeOriginal", "2024:05:04 00:00:00"}});
    const PhotoDate a = Read("a.jpg"), b = Read("b.jpg");
    EXPECT_LT(a.Key(), b.Key());
    EXPECT_NE(a.DayKey(), b.DayKey());
}

} // namespace
