// Runs the whole chain of the real main dialog once, offscreen: from a target folder
// to a filled converted list, through the list refill, the analysis and result
// preview of row 0 and the converted-list stage, with every rule of a row in use.
// bench/chain.sh sets it beside the bare Venloc walk of the same tree; with "date"
// the prefix is the date taken instead of the subfolder's name, which
// bench/photo_dates.sh sets beside the chain without it. Prints one line of
// key=value pairs:
//   chain_driver <folder> <extension list> [date]

#include "DialogDriver.h"
#include "RefreshTimers.h"
#include "StageEvent.h"

#include <QApplication>
#include <QListWidget>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

using namespace bench;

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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (argc > 3 && std::strcmp(argv[3], "date") != 0)) {
        std::fprintf(stderr, "usage: %s <folder> <extension list> [date]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No delay: what is timed is the stages' work, not the product's 200 ms pauses.
    RefreshTimers::SetDelay(std::chrono::milliseconds(0));

    CFyloraDlg dialog;
    dialog.show();
    SetBenchRules(dialog, argv[2]);
    if (argc > 3)
        Control<QAbstractButton>(dialog, "IDC_PREFIX_DATE")->click();
    Settle();

    auto* log = Control<QListWidget>(dialog, "IDC_LOG");
    const QString listDone = QStringLiteral("変換後のﾌｧｲﾙ名一覧を更新しました。");
    bool done = false;
    // Lines of their own may follow the stage's line within the same stage.
    QObject::connect(log->model(), &QAbstractItemModel::rowsInserted, [&] {
        done = done || log->item(log->count() - 1)->text() == listDone;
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

    // A settings change then recomputes the converted list alone: one numbering over
    // all rows instead of one per folder.
    done = false;
    const auto changeStart = Clock::now();
    Control<QAbstractButton>(dialog, "IDC_OUT_OTHER")->click();
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto changeEnd = Clock::now();

    const int rows = dialog.findChild<QAbstractItemView*>(QStringLiteral("IDC_FILE_LIST"))->model()->rowCount();
    const auto stageStart = [&](int type) { return stages.started.at(type); };
    const auto perRow = [&](long kib) { return rows ? (kib - baselineKiB) * 1024.0 / rows : 0.0; };
    std::printf("rows=%d chain_ms=%.1f list_ms=%.1f previews_ms=%.1f result_list_ms=%.1f baseline_kib=%ld "
                "peak_growth_kib=%ld bytes_per_row=%.1f refill_bytes_per_row=%.1f settings_change_ms=%.1f\n",
                rows, Ms(end - start), Ms(stageStart(UWM_REFRESH_ANALYSIS) - stageStart(UWM_REFRESH_LIST)),
                Ms(stageStart(UWM_REFRESH_RESULT_LIST) - stageStart(UWM_REFRESH_ANALYSIS)),
                Ms(end - stageStart(UWM_REFRESH_RESULT_LIST)), baselineKiB, peakKiB - baselineKiB, perRow(peakKiB),
                perRow(stages.peakKiB.at(UWM_REFRESH_ANALYSIS)), Ms(changeEnd - changeStart));
    return 0;
}
