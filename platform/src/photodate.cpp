#include "platform/photodate.h"

#include "platform/filesystem.h"

#include "exiftiff.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The first read of a file: one page, which holds a JPEG's first segment headers
// and often its whole Exif segment; the rest of that segment is read next, and
// nothing of the image data behind it.
constexpr std::size_t kFirstRead = 4096;
// Segments before the Exif block past this count mean a damaged or hostile file.
constexpr int kMaxSegments = 64;

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

PhotoDate Fallback(FallbackReason reason)
{
    PhotoDate date;
    date.source = std::uint64_t(DateSource::None);
    date.reason = std::uint64_t(reason);
    return date;
}

PhotoDate Packed(const Fields& f, DateSource source, FallbackReason reason = FallbackReason::None)
{
    PhotoDate date;
    date.year = std::uint64_t(f.year);
    date.month = std::uint64_t(f.month);
    date.day = std::uint64_t(f.day);
    date.hour = std::uint64_t(f.hour);
    date.minute = std::uint64_t(f.minute);
    date.second = std::uint64_t(f.second);
    date.millisecond = std::uint64_t(f.millisecond);
    date.source = std::uint64_t(source);
    date.reason = std::uint64_t(reason);
    return date;
}

Fields LocalFields(std::int64_t utcSeconds, int millisecond)
{
    const std::time_t moment = std::time_t(utcSeconds);
    std::tm local{};
    localtime_r(&moment, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            millisecond};
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int DaysIn(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "YYYY:MM:DD HH:MM:SS", as Exif writes it (some writers put "-" in the date or a
// "T" between date and time). Cameras without a clock write zeros, which is no date.
std::optional<Fields> ParseExifDate(std::string_view text)
{
    text = Trimmed(text);
    if (text.size() < 19 || (text[4] != ':' && text[4] != '-') || text[7] != text[4] ||
        (text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > DaysIn(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59)
        return std::nullopt;
    return Fields{*year, *month, *day, *hour, *minute, *second, 0};
}

// The SubSecTime tags hold the fraction's digits: "5" is half a second.
int Milliseconds(std::string_view text)
{
    text = Trimmed(text);
    int value = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const bool digit = i < text.size() && text[i] >= '0' && text[i] <= '9';
        if (i < text.size() && !digit)
            return 0;
        value = value * 10 + (digit ? text[i] - '0' : 0);
    }
    return value;
}

// "+09:00" or "-05:30": the zone's distance from UTC in seconds.
std::optional<int> ZoneOffset(std::string_view text)
{
    text = Trimmed(text);
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':')
        return std::nullopt;
    const auto hours = Digits(text, 1, 2), minutes = Digits(text, 4, 2);
    if (!hours || !minutes || *hours > 14 || *minutes > 59)
        return std::nullopt;
    const int seconds = *hours * 3600 + *minutes * 60;
    return text[0] == '-' ? -seconds : seconds;
}

// The date of the first tag in order that holds one, with its sub-second and zone.
PhotoDate DateFromTags(const detail::DateTagTexts& texts)
{
    static constexpr DateSource kSources[] = {DateSource::Original, DateSource::Digitized, DateSource::Changed};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto fields = ParseExifDate(texts[i].date);
        if (!fields)
            continue;
        Fields date = *fields;
        date.millisecond = Milliseconds(texts[i].subSecond);
        if (const auto offset = ZoneOffset(texts[i].offset)) {
            std::tm utc{};
            utc.tm_year = date.year - 1900;
            utc.tm_mon = date.month - 1;
            utc.tm_mday = date.day;
            utc.tm_hour = date.hour;
            utc.tm_min = date.minute;
            utc.tm_sec = date.second;
            date = LocalFields(std::int64_t(timegm(&utc)) - *offset, date.millisecond);
            if (date.year < 1 || date.year > 9999)
                continue;
        }
        return Packed(date, kSources[i]);
    }
    return Fallback(FallbackReason::NoDateTag);
}

// The same tags as Exiv2 names them, for the formats its readers decode.
PhotoDate DateFromExif(const Exiv2::ExifData& exif)
{
    static const std::array<std::array<Exiv2::ExifKey, 3>, 3> kKeys{{
        {Exiv2::ExifKey(0x9003, "Photo"), Exiv2::ExifKey(0x9291, "Photo"), Exiv2::ExifKey(0x9011, "Photo")},
        {Exiv2::ExifKey(0x9004, "Photo"), Exiv2::ExifKey(0x9292, "Photo"), Exiv2::ExifKey(0x9012, "Photo")},
        {Exiv2::ExifKey(0x0132, "Image"), Exiv2::ExifKey(0x9290, "Photo"), Exiv2::ExifKey(0x9010, "Photo")},
    }};
    std::array<std::array<std::string, 3>, 3> kept;
    detail::DateTagTexts texts;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            const auto found = exif.findKey(kKeys[i][j]);
            if (found != exif.end())
                kept[i][j] = found->toString();
        }
        texts[i] = {kept[i][0], kept[i][1], kept[i][2]};
    }
    return DateFromTags(texts);
}

// The movie header of an mp4 or mov file counts seconds from 1904 in UTC; 0 is the
// value of a recorder that set no time.
PhotoDate DateFromMovieSeconds(std::uint64_t since1904)
{
    constexpr std::uint64_t k1904To1970 = 2082844800;
    // Past the year 9999 no recorder's clock: a 64-bit header can hold any number.
    constexpr std::uint64_t kLast = k1904To1970 + 253402300799ull;
    if (since1904 <= k1904To1970)
        return Fallback(FallbackReason::NoDateTag);
    if (since1904 > kLast)
        return Fallback(FallbackReason::Damaged);
    return Packed(LocalFields(std::int64_t(since1904 - k1904To1970), 0), DateSource::Recorded);
}

// Reads count bytes at an offset of a file or of bytes in memory into into; false
// when fewer are there.
using ReadAt = std::function<bool(std::uint64_t at, std::size_t count, std::string& into)>;

std::uint64_t BigEndian(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (const char byte : bytes)
        value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

// Boxes more than this many in one level mean a damaged or hostile file.
constexpr int kMaxBoxes = 256;

struct Box {
    std::string type;
    std::uint64_t payload = 0, end = 0;
};

// The box whose header starts at at, inside [at, limit): its type, where its payload
// starts and where it ends, every size checked against its container.
std::optional<Box> BoxAt(const ReadAt& read, std::uint64_t at, std::uint64_t limit)
{
    std::string header;
    if (limit - at < 8 || !read(at, 8, header))
        return std::nullopt;
    std::uint64_t size = BigEndian(std::string_view(header).substr(0, 4));
    std::uint64_t payload = at + 8;
    if (size == 1) { // a 64-bit size follows the type
        std::string large;
        if (limit - at < 16 || !read(at + 8, 8, large))
            return std::nullopt;
        size = BigEndian(large);
        payload = at + 16;
    } else if (size == 0) { // the box runs to the end of its container
        size = limit - at;
    }
    if (size < payload - at || size > limit - at)
        return std::nullopt;
    return Box{header.substr(4, 4), payload, at + size};
}

// Finds the first box of type among the boxes filling [begin, end).
std::optional<Box> FindBox(const ReadAt& read, std::uint64_t begin, std::uint64_t end, std::string_view type,
                           bool& damaged)
{
    for (int count = 0; begin < end && count < kMaxBoxes; ++count) {
        const auto box = BoxAt(read, begin, end);
        if (!box) {
            damaged = true;
            return std::nullopt;
        }
        if (box->type == type)
            return box;
        begin = box->end;
    }
    return std::nullopt;
}

// The recording time of an mp4 or mov file: the creation time of its movie header
// (moov/mvhd), found by walking the box sizes alone, so that neither a long file
// nor a size that lies costs more than a few hundred small reads.
PhotoDate MovieDate(const ReadAt& read, std::uint64_t fileSize)
{
    bool damaged = false;
    const auto movie = FindBox(read, 0, fileSize, "moov", damaged);
    const auto header = movie ? FindBox(read, movie->payload, movie->end, "mvhd", damaged) : std::nullopt;
    std::string fields;
    if (!header)
        return Fallback(damaged ? FallbackReason::Damaged : FallbackReason::NoDateTag);
    // Version 0 holds 32-bit times after the version and flags, version 1 64-bit ones.
    if (!read(header->payload, 1, fields))
        return Fallback(FallbackReason::Damaged);
    const std::size_t width = fields[0] == 1 ? 8 : 4;
    if (header->end - header->payload < 4 + width || !read(header->payload + 4, width, fields))
        return Fallback(FallbackReason::Damaged);
    return DateFromMovieSeconds(BigEndian(fields));
}

// A movie file starts with a box of one of these types. The ISO file type box
// also starts HEIF photos and Canon's CR3, which Exiv2 reads; its brand tells.
bool IsMovie(std::string_view start)
{
    if (start.size() < 12)
        return false;
    const std::string_view type = start.substr(4, 4);
    if (type == "moov" || type == "mdat" || type == "wide" || type == "free" || type == "skip")
        return true;
    if (type != "ftyp")
        return false;
    static constexpr std::string_view kStillBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm",
                                                        "hevs", "mif1", "msf1", "avif", "avis", "crx "};
    const std::string_view brand = start.substr(8, 4);
    return std::find(std::begin(kStillBrands), std::end(kStillBrands), brand) == std::end(kStillBrands);
}

// Exiv2 reports what it skips on standard error, keeps XMP state that must be set
// up once before threads use it, and reads the ISO media formats only on request.
void PrepareLibrary()
{
    static const bool prepared = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        // HEIF photos and Canon's CR3 are read only once this is asked for.
        Exiv2::enableBMFF(true);
        return true;
    }();
    (void)prepared;
}

bool IsJpeg(std::string_view bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
}

// Where a JPEG's Exif block lies, found from the segment lengths alone.
struct JpegScan {
    enum { Found, NoExif, Damaged, TooLarge, NeedMore } outcome;
    std::size_t begin = 0, end = 0; // the Exif block (Found), or the bytes needed (NeedMore: end)
};

JpegScan ScanJpeg(std::string_view bytes)
{
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto needMore = [](std::size_t end) {
        return end > kPhotoMetadataBound ? JpegScan{JpegScan::TooLarge} : JpegScan{JpegScan::NeedMore, 0, end};
    };
    std::size_t pos = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        if (pos + 4 > bytes.size())
            return needMore(pos + 4);
        if (at(pos) != 0xFF)
            return {JpegScan::Damaged};
        const unsigned marker = at(pos + 1);
        if (marker == 0xDA || marker == 0xD9) // the image data, or its end: no Exif before it
            return {JpegScan::NoExif};
        const std::size_t length = std::size_t(at(pos + 2)) << 8 | at(pos + 3);
        if (length < 2)
            return {JpegScan::Damaged};
        const std::size_t payload = pos + 4, next = pos + 2 + length;
        if (marker == 0xE1 && length >= 8) {
            if (payload + 6 > bytes.size())
                return needMore(payload + 6);
            if (bytes.substr(payload, 6) == std::string_view("Exif\0\0", 6))
                return next > kPhotoMetadataBound ? JpegScan{JpegScan::TooLarge}
                                                  : JpegScan{JpegScan::Found, payload + 6, next};
        }
        pos = next;
    }
    return {JpegScan::Damaged};
}

// What the bytes from a JPEG's start tell of its date; needed, where not 0, is how
// many bytes from the start it takes to tell, and date then says damaged.
struct JpegReading {
    PhotoDate date;
    std::size_t needed = 0;
};

JpegReading ReadJpeg(std::string_view bytes)
{
    const JpegScan scan = ScanJpeg(bytes);
    switch (scan.outcome) {
    case JpegScan::Found: {
        const auto exif = detail::readExifDateTags(bytes.substr(scan.begin, scan.end - scan.begin),
                                                   scan.end - scan.begin);
        if (exif.outcome == detail::ExifTiffReading::NeedMore)
            return {Fallback(FallbackReason::Damaged), scan.end};
        return {exif.outcome == detail::ExifTiffReading::Read ? DateFromTags(exif.texts)
                                                               : Fallback(FallbackReason::Damaged)};
    }
    case JpegScan::NeedMore:
        return {Fallback(FallbackReason::Damaged), scan.end};
    case JpegScan::NoExif:
        return {Fallback(FallbackReason::NoDateTag)};
    case JpegScan::TooLarge:
        return {Fallback(FallbackReason::TooLarge)};
    default:
        return {Fallback(FallbackReason::Damaged)};
    }
}

// Other formats (TIFF and the raw formats built on it, HEIF, PNG, WebP) through the library's own readers, which bound what they read by the file's size.
// source is a native path, or the bytes and their count.
template <class... Source>
PhotoDate OtherImage(const Source&... source)
{
    PrepareLibrary();
    // A file too short for any format's signature makes the type test itself fail.
    try {
        // The library's video readers (Matroska, RIFF, QuickTime, ASF) trust the sizes
        // in a file and loop for minutes over one that lies; movies are read above.
        // Their type numbers are those of the library's video headers, which do not
        // compile on their own.
        static constexpr int kVideoTypes[] = {20, 21, 22, 24}; // RIFF, Matroska, QuickTime, ASF
        const int type = Exiv2::ImageFactory::getType(source...);
        if (type == Exiv2::ImageType::none ||
            std::find(std::begin(kVideoTypes), std::end(kVideoTypes), type) != std::end(kVideoTypes))
            return Fallback(FallbackReason::NotImage);
    } catch (...) {
        return Fallback(FallbackReason::NotImage);
    }
    try {
        const auto image = Exiv2::ImageFactory::open(source...);
        image->readMetadata();
        return DateFromExif(image->exifData());
    } catch (...) {
        return Fallback(FallbackReason::Damaged);
    }
}

class OpenFile {
public:
    explicit OpenFile(const std::string& native) : m_fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}
    std::uint64_t size() const
    {
        struct stat status {};
        return ::fstat(m_fd, &status) == 0 ? std::uint64_t(status.st_size) : 0;
    }
    bool readAt(std::uint64_t at, std::size_t count, std::string& into) const
    {
        into.resize(count);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(m_fd, into.data() + got, count - got, off_t(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += std::size_t(n);
        }
        return true;
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

private:
    int m_fd;
};

// The bytes from a file's start, read into a buffer that each thread keeps from file
// to file: a list of a hundred thousand photos then costs neither an allocation nor
// the clearing of a buffer per file.
class LeadingBytes {
public:
    explicit LeadingBytes(const OpenFile& file) : m_file(file) {}

    // Reads on up to size bytes; false on an error. A read that returns fewer bytes
    // than asked has met the end of the file, and the file is not asked again.
    bool readUpTo(std::size_t size)
    {
        if (size > buffer().size())
            buffer().resize(size);
        while (m_count < size && !m_atEnd) {
            const ssize_t got =
                ::pread(m_file.descriptor(), buffer().data() + m_count, size - m_count, off_t(m_count));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            m_atEnd = std::size_t(got) < size - m_count;
            m_count += std::size_t(got);
        }
        return true;
    }
    std::string_view bytes() const { return {buffer().data(), m_count}; }

private:
    static std::string& buffer()
    {
        thread_local std::string kept;
        return kept;
    }

    const OpenFile& m_file;
    std::size_t m_count = 0;
    bool m_atEnd = false;
};

PhotoDate ReadFromFile(const std::string& native)
{
    OpenFile file(native);
    if (!file.isOpen())
        return Fallback(FallbackReason::Unreadable);
    LeadingBytes leading(file);
    if (!leading.readUpTo(kFirstRead))
        return Fallback(FallbackReason::Unreadable);
    for (;;) {
        const std::string_view bytes = leading.bytes();
        if (!IsJpeg(bytes) && IsMovie(bytes))
            return MovieDate([&file](std::uint64_t at, std::size_t count, std::string& into) {
                return file.readAt(at, count, into);
            }, file.size());
        if (!IsJpeg(bytes))
            return OtherImage(native);
        const JpegReading reading = ReadJpeg(bytes);
        if (reading.needed == 0)
            return reading.date;
        if (!leading.readUpTo(reading.needed))
            return Fallback(FallbackReason::Unreadable);
        if (leading.bytes().size() == bytes.size()) // the file ends inside what is needed
            return reading.date;
    }
}

} // namespace

PhotoDate photoDateFromBytes(std::string_view bytes)
{
    if (!IsJpeg(bytes) && IsMovie(bytes))
        return MovieDate([bytes](std::uint64_t at, std::size_t count, std::string& into) {
            if (at > bytes.size() || count > bytes.size() - at)
                return false;
            into.assign(bytes.substr(std::size_t(at), count));
            return true;
        }, bytes.size());
    if (!IsJpeg(bytes))
        return OtherImage(reinterpret_cast<const Exiv2::byte*>(bytes.data()), long(bytes.size()));
    return ReadJpeg(bytes).date;
}

PhotoDate readPhotoDate(const CString& internalPath, bool withFallback)
{
    const auto native = nativePath(internalPath);
    const PhotoDate date = native ? ReadFromFile(*native) : Fallback(FallbackReason::Unreadable);
    if (date.Known() || !withFallback)
        return date;
    const auto status = statPath(internalPath);
    if (!status)
        return date;
    return Packed(LocalFields(status->lastWriteSeconds, int(status->lastWriteNanoseconds / 1000000)),
                  DateSource::FileTime, date.Reason());
}

} // namespace platform
