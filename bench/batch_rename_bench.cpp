// The batch rename of the real dialog beside two others doing the same renames, in
// one run: a bare loop of renameat2(RENAME_NOREPLACE) over the very paths (the floor
// no program can beat), and Debian's perl `rename` fed the same files. Each of them
// puts "P_" in front of every file name of a fresh copy of one tree, in rounds whose
// order rotates, and every round checks that every file arrived and none was lost.
// With --journal it sets the dialog's pass beside the same pass with journal writing
// turned off instead, and prints the median of the per-round ratios with its range.
//   batch_rename_bench [--files=<n>] [--rounds=<r>] [--work=<folder>] [--journal]

#include "NameCorpus.h"

#include "FileListModel.h"
#include "FyloraDlg.h"

#include "engine/JournaledRun.h"
#include "platform/codec.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPrefix = "P_";

struct Tree {
    CString root; // internal form of the absolute folder
    const NameCorpus* corpus;

    std::string Native(std::string_view folder, std::string_view name) const
    {
        return *platform::nativePath(root + CString(folder) + "\\" + CString(name));
    }

    // The same path worked out without asking the disk (every name of the tree is
    // UTF-8 by the Windows mapping), so that no look-up made beforehand has put the
    // new names in the kernel's cache for the renames that are timed.
    std::string Spelled(std::string_view folder, std::string_view name) const
    {
        CString path = root + CString(folder) + "\\" + CString(name);
        for (std::size_t i = 0; i < path.size(); i += cp932::charLength(path, i)) {
            if (path[i] == '\\')
                path[i] = '/';
        }
        return *codec::toUtf8(path);
    }
};

// Creates every row of the corpus as an empty file below root; not timed.
void MakeTree(const Tree& tree)
{
    for (std::size_t i = 0; i < tree.corpus->size(); ++i) {
        const std::string file = tree.Native(tree.corpus->path(i), tree.corpus->name(i));
        if (i % NameCorpus::kRowsPerFolder == 0)
            fs::create_directories(fs::path(file).parent_path());
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(file.c_str());
            std::exit(1);
        }
        close(fd);
    }
}

// Whether every file now carries its new name and nothing else is left.
bool AllRenamed(const Tree& tree)
{
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(*platform::nativePath(tree.root)))
        files += entry.is_regular_file() ? 1 : 0;
    for (std::size_t i = 0; i < tree.corpus->size(); ++i) {
        if (!fs::exists(tree.Native(tree.corpus->path(i), CString(kPrefix) + CString(tree.corpus->name(i)))))
            return false;
    }
    return files == tree.corpus->size();
}

// The real dialog, offscreen, with the list filled as the converted-list stage would
// leave it; only the click on 変換 is timed.
double DialogPass(const Tree& tree)
{
    CFyloraDlg dialog;
    auto* view = dialog.findChild<QTableView*>(QStringLiteral("IDC_FILE_LIST"));
    auto* rows = static_cast<FileListModel*>(view->model());
    std::vector<FileListModel::Row> texts;
    texts.reserve(tree.corpus->size());
    for (std::size_t i = 0; i < tree.corpus->size(); ++i) {
        const CString folder(tree.corpus->path(i));
        const CString name(tree.corpus->name(i));
        texts.push_back({folder, name, folder, CString(kPrefix) + name});
    }
    rows->SetRows(std::move(texts));
    dialog.findChild<QLineEdit*>(QStringLiteral("IDC_TARGET_DIR"))->setText(QString::fromStdString(
        *platform::nativePath(tree.root)));
    auto* convert = dialog.findChild<QAbstractButton*>(QStringLiteral("IDC_CONVERT"));

    const auto start = Clock::now();
    convert->click();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The same pass with journal writing turned off, to show what the journal costs.
double DialogPassWithoutJournal(const Tree& tree)
{
    journal::testing::SetJournalWriting(false);
    const double ms = DialogPass(tree);
    journal::testing::SetJournalWriting(true);
    return ms;
}

// The floor: nothing but the system call, over paths made beforehand.
double BareLoop(const Tree& tree)
{
    std::vector<std::string> from, to;
    for (std::size_t i = 0; i < tree.corpus->size(); ++i) {
        from.push_back(tree.Spelled(tree.corpus->path(i), tree.corpus->name(i)));
        to.push_back(tree.Spelled(tree.corpus->path(i), CString(kPrefix) + CString(tree.corpus->name(i))));
    }
    const auto start = Clock::now();
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (renameat2(AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), RENAME_NOREPLACE) != 0)
            std::perror(from[i].c_str());
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Debian's `rename`, renaming the file name part only (-d), with the paths on its
// standard input; its start-up counts, as it does for a user.
double RenameCommand(const Tree& tree)
{
    const std::string root = *platform::nativePath(tree.root);
    std::string names;
    for (std::size_t i = 0; i < tree.corpus->size(); ++i)
        names.append(tree.Native(tree.corpus->path(i), tree.corpus->name(i)).substr(root.size() + 1)).append(1, '\0');
    const std::string command = "cd '" + root + "' && rename -0 -d 's/^/" + std::string(kPrefix) + "/'";

    const auto start = Clock::now();
    std::FILE* pipe = popen(command.c_str(), "w");
    if (!pipe || std::fwrite(names.data(), 1, names.size(), pipe) != names.size() || pclose(pipe) != 0) {
        std::fprintf(stderr, "rename failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string_view Flag(std::string_view argument, std::string_view name)
{
    return argument.substr(0, name.size()) == name ? argument.substr(name.size()) : std::string_view();
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t files = 100'000;
    int rounds = 5;
    std::string work = "bench/out/rename";
    bool journalCost = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (const auto value = Flag(argument, "--files="); !value.empty())
            files = std::strtoull(std::string(value).c_str(), nullptr, 10);
        else if (const auto value = Flag(argument, "--rounds="); !value.empty())
            rounds = std::atoi(std::string(value).c_str());
        else if (const auto value = Flag(argument, "--work="); !value.empty())
            work = value;
        else if (argument == "--journal")
            journalCost = true;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fylora"));

    const NameCorpus corpus(files);
    struct Contender {
        const char* name;
        std::function<double(const Tree&)> run;
    };
    // The first contender is the one the others are set against.
    const std::vector<Contender> contenders =
        journalCost ? std::vector<Contender>{{"without journal", DialogPassWithoutJournal},
                                             {"with journal", DialogPass}}
                    : std::vector<Contender>{{"bare renameat2 loop", BareLoop},
                                             {"Fylora batch rename", DialogPass},
                                             {"rename command", RenameCommand}};
    const std::size_t kContenders = contenders.size();
    std::map<std::string, std::vector<double>> times;

    fs::create_directories(work);
    const std::string base = fs::absolute(work).lexically_normal().string();
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < kContenders; ++k) {
            const auto& contender = contenders[(k + std::size_t(round)) % kContenders];
            const std::string folder = base + "/tree";
            fs::remove_all(folder);
            const Tree tree{*platform::internalPath(folder), &corpus};
            MakeTree(tree);
            // Every contender starts with the new tree written out, not still being
            // written back behind its renames.
            sync();
            const double ms = contender.run(tree);
            if (!AllRenamed(tree)) {
                std::fprintf(stderr, "%s lost or missed a file\n", contender.name);
                return 1;
            }
            times[contender.name].push_back(ms);
            std::printf("round %d  %-20s %9.1f ms\n", round + 1, contender.name, ms);
        }
    }
    fs::remove_all(base + "/tree");

    const double floor = Median(times[contenders[0].name]);
    std::printf("\nmedians of %d rounds, %zu files in %zu folders\n", rounds, files,
                (files + NameCorpus::kRowsPerFolder - 1) / NameCorpus::kRowsPerFolder);
    for (const auto& contender : contenders) {
        const double median = Median(times[contender.name]);
        std::printf("  %-20s %9.1f ms  %7.2f us/file  %5.2fx the %s\n", contender.name, median,
                    median * 1000 / double(files), median / floor, contenders[0].name);
    }
    // Each round's own ratio, so that a slow spell of the machine falls on both sides.
    for (std::size_t k = 1; k < kContenders; ++k) {
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round)
            ratios.push_back(times[contenders[k].name][std::size_t(round)] /
                             times[contenders[0].name][std::size_t(round)]);
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("  %-20s per-round ratio: median %.3fx, range %.3fx to %.3fx\n", contenders[k].name,
                    Median(ratios), *low, *high);
    }
    return 0;
}
