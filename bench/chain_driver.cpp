// Runs the whole chain of the real main dialog once, offscreen: from a target folder
// to a filled converted list, through the list refill, the analysis and result
// preview of row 0 and the converted-list stage, with every rule of a row in use.
// bench/chain.sh sets it beside the bare Venloc walk of the same tree. Prints one
// line of key=value pairs:
//   chain_driver <folder> <extension list>

#include "FyloraDlg.h"
#include "OrderDlg.h"
#include "RefreshTimers.h"
#include "StageEvent.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/self/status in KiB (VmRSS: resident now, VmHWM: its peak).
long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// Sets the peak back to what is resident now, so that the peak read later is the
// peak of the chain alone.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Notes when each stage begins, and the peak so far; the next stage's beginning (or
// the end of the chain) ends it.
class StageClock : public QObject {
public:
    std::map<int, Clock::time_point> started;
    std::map<int, long> peakKiB;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const int type = event->type();
        if (type >= UWM_REFRESH_LIST && type <= UWM_REFRESH_RESULT_PREVIEW && !started.count(type)) {
            started.emplace(type, Clock::now());
            peakKiB.emplace(type, StatusKiB("VmHWM"));
        }
        return false;
    }
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

template <class Widget>
Widget* Control(CFyloraDlg& dialog, const char* name)
{
    return dialog.findChild<Widget*>(QString::fromLatin1(name));
}

void Settle()
{
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <extension list>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No delay: what is timed is the stages' work, not the product's 200 ms pauses.
    RefreshTimers::SetDelay(std::chrono::milliseconds(0));

    CFyloraDlg dialog;
    dialog.show();
    // Numbering restarting per folder, the subfolder prefix, the specified delimiter
    // string "_" replaced by "-" and a set text for delimiter 3, as the name engine
    // benchmark converts its rows.
    Control<QAbstractButton>(dialog, "IDC_USE_SEQ")->click();
    Control<QLineEdit>(dialog, "IDC_DIGITS")->setText(QStringLiteral("4"));
    Control<QAbstractButton>(dialog, "IDC_USE_PREFIX")->click();
    Control<QAbstractButton>(dialog, "IDC_PREFIX_SUBDIR")->click();
    Control<QLineEdit>(dialog, "IDC_MARK_DELIM")->setText(QStringLiteral("_"));
    Control<QAbstractButton>(dialog, "IDC_REPLACE_MARK")->click();
    Control<QLineEdit>(dialog, "IDC_REPLACE_TEXT")->setText(QStringLiteral("-"));
    dialog.findChild<COrderDlg*>()->order().SetDelimiterText(3, "+");
    Control<QLineEdit>(dialog, "IDC_EXTENSIONS")->setText(QString::fromLocal8Bit(argv[2]));
    Settle();

    auto* log = Control<QListWidget>(dialog, "IDC_LOG");
    const QString listDone = QStringLiteral("変換後のﾌｧｲﾙ名一覧を更新しました。");
    bool done = false;
    QObject::connect(log->model(), &QAbstractItemModel::rowsInserted, [&] {
        done = log->item(log->count() - 1)->text() == listDone;
    });
    StageClock stages;
    dialog.installEventFilter(&stages);

    const long baselineKiB = StatusKiB("VmRSS");
    ResetPeak();
    const auto start = Clock::now();
    Control<QLineEdit>(dialog, "IDC_TARGET_DIR")->setText(QString::fromLocal8Bit(argv[1]));
    Control<QAbstractButton>(dialog, "IDC_REFRESH")->click();
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto end = Clock::now();
    // The view paints the rows it shows once the chain is over.
    Settle();
    const long peakKiB = StatusKiB("VmHWM");

    const int rows = dialog.findChild<QAbstractItemView*>(QStringLiteral("IDC_FILE_LIST"))->model()->rowCount();
    const auto stageStart = [&](int type) { return stages.started.at(type); };
    const auto perRow = [&](long kib) { return rows ? (kib - baselineKiB) * 1024.0 / rows : 0.0; };
    std::printf("rows=%d chain_ms=%.1f list_ms=%.1f previews_ms=%.1f result_list_ms=%.1f baseline_kib=%ld "
                "peak_growth_kib=%ld bytes_per_row=%.1f refill_bytes_per_row=%.1f\n",
                rows, Ms(end - start), Ms(stageStart(UWM_REFRESH_ANALYSIS) - stageStart(UWM_REFRESH_LIST)),
                Ms(stageStart(UWM_REFRESH_RESULT_LIST) - stageStart(UWM_REFRESH_ANALYSIS)),
                Ms(end - stageStart(UWM_REFRESH_RESULT_LIST)), baselineKiB, peakKiB - baselineKiB, perRow(peakKiB),
                perRow(stages.peakKiB.at(UWM_REFRESH_ANALYSIS)));
    return 0;
}
