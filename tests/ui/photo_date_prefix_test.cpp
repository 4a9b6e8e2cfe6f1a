// The date-taken prefix through the real dialog, from photos the test writes and
// tags itself to the names on disk: the chosen format, the rows named by their
// file's time shown apart, and the fallback switched off.

#include "MainDlgFixture.h"

#include "PhotoFiles.h"
#include "StructView.h"
#include "TestDir.h"
#include "TreeContents.h"

#include <QAction>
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
    // The preview of the converted name shows the selected row's date.
    ListView()->selectRow(RowOf("IMG_2.jpg"));
    TakeStages();
    EXPECT_EQ(FieldText(Control<CStructView>("IDC_RESULT_PREVIEW")->GetRecord().prefix), "20240503_142501_500_");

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

// 撮影日時順に並べ替え orders the rows by date taken, equal dates in the walk's order,
// and the numbers then restart on each new day, also a second after midnight.
TEST_F(PhotoDatePrefix, OrdersTheRowsByDateTakenAndNumbersEachDay)
{
    const struct {
        const char* name;
        const char* taken;
    } photos[] = {{"a.jpg", "2024:05:04 00:00:01"}, {"b.jpg", "2024:05:03 23:59:59"},
                  {"c.jpg", "2024:05:04 00:00:01"}, {"d.jpg", "2024:05:03 08:00:00"}};
    for (const auto& photo : photos)
        WritePhoto(dir.path(photo.name),
                   {{"Exif.Photo.DateTimeOriginal", photo.taken}, {"Exif.Image.ImageDescription", photo.name}});
    const TreeFiles before = Files(dir.path());
    ListFolder(dir.path());
    ASSERT_EQ(Column(FileListModel::CurrentName), (std::vector<CString>{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    Button("IDC_USE_SEQ")->click();
    Edit("IDC_DIGITS")->setText(QStringLiteral("2"));
    Button("IDC_SEQ_PER_DAY")->click();
    dialog->findChild<QAction*>(QStringLiteral("ID_EDIT_SORT_BY_DATE"))->trigger();
    TakeStages();

    EXPECT_EQ(Column(FileListModel::CurrentName), (std::vector<CString>{"d.jpg", "b.jpg", "a.jpg", "c.jpg"}));
    EXPECT_EQ(Column(FileListModel::ConvertedName),
              (std::vector<CString>{"01 d.jpg", "02 b.jpg", "01 a.jpg", "02 c.jpg"}));
    Button("IDC_CONVERT")->click();
    EXPECT_EQ(Files(dir.path()), (TreeFiles{{"01 d.jpg", before.at("d.jpg")},
                                            {"02 b.jpg", before.at("b.jpg")},
                                            {"01 a.jpg", before.at("a.jpg")},
                                            {"02 c.jpg", before.at("c.jpg")}}));
}

} // namespace
