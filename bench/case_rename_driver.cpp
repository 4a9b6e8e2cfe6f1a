// The case-only rename benchmark's driver: camera names (IMG_00001.JPG) made in a
// folder, renamed to lower case (img_00001.jpg) by the 変換 of the real main dialog
// (offscreen), and checked: every file under exactly its new spelling, with its own
// content, and nothing else in the folder.
//   case_rename_driver --make=DIR --files=N
//   case_rename_driver --rename=DIR --files=N   prints the milliseconds of the click on 変換
//   case_rename_driver --check=DIR --files=N

#include "DialogDriver.h"
#include "FileListModel.h"

#include "platform/filesystem.h"

#include <QListWidget>
#include <QTableView>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Option(int argc, char** argv, std::string_view name)
{
    const std::string prefix = "--" + std::string(name) + "=";
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).substr(0, prefix.size()) == prefix)
            return argv[i] + prefix.size();
    return {};
}

std::string CameraName(std::size_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%05zu.JPG", i);
    return name;
}

std::string Lowered(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

// A file's bytes name its number, so a file that arrives under another's name is caught.
std::string ContentOf(std::size_t i)
{
    return "photo " + std::to_string(i) + "\n";
}

int Make(const std::string& dir, std::size_t files)
{
    for (std::size_t i = 0; i < files; ++i) {
        const std::string path = dir + "/" + CameraName(i);
        const std::string data = ContentOf(i);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) || close(fd) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}

// The rows as the converted-list stage leaves them for a rule that lowers the case;
// only the click on 変換 is timed.
int Rename(const std::string& dir, std::size_t files)
{
    CFyloraDlg dialog;
    auto* rows = static_cast<FileListModel*>(bench::Control<QTableView>(dialog, "IDC_FILE_LIST")->model());
    std::vector<FileListModel::Row> texts;
    for (std::size_t i = 0; i < files; ++i)
        texts.push_back({CString(), CameraName(i), CString(), Lowered(CameraName(i))});
    rows->SetRows(std::move(texts));
    bench::Control<QLineEdit>(dialog, "IDC_TARGET_DIR")->setText(QString::fromStdString(dir));
    auto* convert = bench::Control<QAbstractButton>(dialog, "IDC_CONVERT");

    const auto start = bench::Clock::now();
    convert->click();
    std::printf("%.1f\n", bench::Ms(bench::Clock::now() - start));
    // The log to standard error: every failure line, then the summary.
    auto* log = bench::Control<QListWidget>(dialog, "IDC_LOG");
    for (int line = 0; line < log->count(); ++line)
        std::fprintf(stderr, "%s\n", log->item(line)->text().toStdString().c_str());
    return 0;
}

// Exactly the new spellings, as the folder lists them, each with its own content.
int Check(const std::string& dir, std::size_t files)
{
    std::set<std::string> expected;
    for (std::size_t i = 0; i < files; ++i)
        expected.insert(Lowered(CameraName(i)));
    std::set<std::string> found;
    DIR* folder = opendir(dir.c_str());
    if (!folder) {
        std::perror(dir.c_str());
        return 1;
    }
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            found.insert(name);
    }
    closedir(folder);
    if (found != expected) {
        std::fprintf(stderr, "%zu names as expected, %zu names found\n", expected.size(), found.size());
        return 1;
    }
    for (std::size_t i = 0; i < files; ++i) {
        std::ifstream file(dir + "/" + Lowered(CameraName(i)), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (content != ContentOf(i)) {
            std::fprintf(stderr, "%s holds another file's content\n", Lowered(CameraName(i)).c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t files = std::strtoull(Option(argc, argv, "files").c_str(), nullptr, 10);
    if (const std::string dir = Option(argc, argv, "make"); !dir.empty())
        return Make(dir, files);
    if (const std::string dir = Option(argc, argv, "check"); !dir.empty())
        return Check(dir, files);
    const std::string dir = Option(argc, argv, "rename");
    if (dir.empty()) {
        std::fprintf(stderr, "usage: case_rename_driver --make=DIR|--rename=DIR|--check=DIR --files=N\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fylora"));
    return Rename(dir, files);
}
