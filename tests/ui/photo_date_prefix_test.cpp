// The date-taken prefix through the real dialog, from photos the test writes and
// tags itself to the names on disk: the chosen format, the rows named by their
// file's time shown apart, and the fallback switched off.

#include "MainDlgFixture.h"

#include "PhotoFiles.h"
#include "TestDir.h"
#include "TreeContents.h"

#include <QComboBox>

#include <map>

namespace {

class PhotoDatePrefix : public MainDlgTest {
public:
    // Two photos taken in the same second, one of them edited a year later, and a
    // scan that is no JPEG at all but dated by its file time.
    void MakePhotos()
    {
        dir.folder("Trip");
        WritePhoto(dir.path("IMG_1.jpg"), {{"Exif.Photo.DateTimeOriginal", "2024:05:03 14:25:01"},
                                            {"Exif.Image.DateTime", "2025:06:01 08:00:00"}});
        WritePhoto(dir.path("Trip/IMG_2.jpg"), {{"Exif.Photo.DateTimeOriginal", "2024:05:03 14:25:01"},
                                                 {"Exif.Photo.SubSecTimeOriginal", "5"}});
        dir.file("scan.jpg", "not a photo");
        dir.setLastWrite("scan.jpg", 1704067200); // 2024-01-01 00:00 UTC, 09:00 here
    }

    void ChooseDatePrefix(const char* format)
    {
        Button("IDC_USE_PREFIX")->click();
        Button("IDC_PREFIX_DATE")->click();
        Control<QComboBox>("IDC_PREFIX_DATE_FORMAT")->setEditText(QString::fromUtf8(format));
        TakeStages();
    }

    // Current name to converted name, for every row.
    std::map<CString, CString> Names()
    {
        std::map<CString, CString> names;
        for (int row = 0; row < Rows()->rowCount(); ++row)
            names[Rows()->Text(row, FileListModel::CurrentName)] = Rows()->Text(row, FileListModel::ConvertedName);
        return names;
    }

    int RowOf(std::string_view name)
    {
        for (int row = 0; row < Rows()->rowCount(); ++row)
            if (Rows()->Text(row, FileListModel::CurrentName) == name)
                return row;
        throw std::invalid_argument(std::string(name));
    }

    LocalZone zone{"JST-9"};
    TestDir dir;
};

TEST_F(PhotoDatePrefix, NamesThePhotosOnDiskByTheirDatesTaken)
{
    MakePhotos();
    const TreeFiles before = Files(dir.path());
    ListFolder(dir.path());
    ChooseDatePrefix("%Y%m%d_%H%M%S_%f_");

    EXPECT_EQ(Names(), (std::map<CString, CString>{{"IMG_1.jpg", "20240503_142501_000_IMG_1.jpg"},
                                                   {"IMG_2.jpg", "20240503_142501_500_IMG_2.jpg"},
                                                   {"scan.jpg", "20240101_090000_000_scan.jpg"}}));
    // Only the row named by its file's time is shown apart, and says why.
    const QModelIndex scan = Rows()->index(RowOf("scan.jpg"), FileListModel::ConvertedName);
    const QModelIndex photo = Rows()->index(RowOf("IMG_1.jpg"), FileListModel::ConvertedName);
    EXPECT_TRUE(Rows()->data(scan, Qt::ForegroundRole).isValid());
    EXPECT_EQ(Rows()->data(scan, Qt::ToolTipRole).toString(),
              QStringLiteral("撮影日時の代わりにﾌｧｲﾙの更新日時を使用します。 (画像ﾌｧｲﾙではありません)"));
    EXPECT_FALSE(Rows()->data(photo, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(Rows()->data(photo, Qt::ToolTipRole).isValid());

    const int first = Log()->count();
    Button("IDC_CONVERT")->click();
    EXPECT_EQ(LogFrom(first).back(), Sjis("★一括変換実行★ 3個のﾌｧｲﾙ名を変更しました。"));
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"20240503_142501_000_IMG_1.jpg", before.at("IMG_1.jpg")},
                                            {"Trip/20240503_142501_500_IMG_2.jpg", before.at("Trip/IMG_2.jpg")},
                                            {"20240101_090000_000_scan.jpg", "not a photo"}}));
}

TEST_F(PhotoDatePrefix, WithoutTheFallbackAFileWithoutADateKeepsItsNameAndSaysWhy)
{
    MakePhotos();
    ListFolder(dir.path());
    ChooseDatePrefix("%Y-%m-%d_");
    const int first = Log()->count();
    Button("IDC_PREFIX_DATE_FALLBACK")->click();
    TakeStages();

    EXPECT_EQ(Names(), (std::map<CString, CString>{{"IMG_1.jpg", "2024-05-03_IMG_1.jpg"},
                                                   {"IMG_2.jpg", "2024-05-03_IMG_2.jpg"},
                                                   {"scan.jpg", "scan.jpg"}}));
    const std::vector<CString> lines = LogFrom(first);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        Sjis("撮影日時がないため変換しません。 (scan.jpg: 画像ﾌｧｲﾙではありません)")),
              lines.end());
    // The row is not named by its file's time, so it is not shown as such either.
    EXPECT_FALSE(Rows()->data(Rows()->index(RowOf("scan.jpg"), 0), Qt::ToolTipRole).toString().contains(
        QStringLiteral("更新日時")));
}

} // namespace
