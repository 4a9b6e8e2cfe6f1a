// Measures how long each interaction of a user freezes the real main dialog
// (offscreen) over a filled list, with the product's refresh delay: the longest single
// event dispatch from the input until the last stage of the chain it starts has
// written its status line. Also reads the memory each row costs after the first fill
// and at the peak of a later refill. Prints one line of key=value pairs per
// interaction and one for the memory:
//   freeze_driver <folder> <extension list>

#include "DialogDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace bench;

// Times every dispatch the event loop makes from the outside (a dispatch inside
// another belongs to the outer one) and keeps the longest since the last Reset.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const auto start = Clock::now();
        const bool handled = QApplication::notify(receiver, event);
        m_longest = std::max(m_longest, Clock::now() - start);
        --m_depth;
        return handled;
    }

    void Reset() { m_longest = {}; }
    Clock::duration Longest() const { return m_longest; }

private:
    int m_depth = 0;
    Clock::duration m_longest{};
};

// Whether a later status line may still come: the chain's stages follow each other
// at the refresh delay (200 ms), so a pause well beyond it means the chain is over.
constexpr auto kQuiet = std::chrono::milliseconds(900);

class Session {
public:
    Session(TimedApplication& app, CFyloraDlg& dialog)
        : m_app(app)
        , m_log(Control<QListWidget>(dialog, "IDC_LOG"))
    {
        QObject::connect(m_log->model(), &QAbstractItemModel::rowsInserted, [this] { m_lastLine = Clock::now(); });
    }

    // Runs one interaction and waits until its chain is over; answers the longest
    // dispatch from the input on, and the time to the last status line.
    std::pair<double, double> Run(const std::function<void()>& input)
    {
        Settle();
        m_app.Reset();
        const auto start = Clock::now();
        m_lastLine = start;
        input();
        while (Clock::now() - std::max(m_lastLine, start) < kQuiet)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return {Ms(m_app.Longest()), Ms(m_lastLine - start)};
    }

private:
    TimedApplication& m_app;
    QListWidget* m_log;
    Clock::time_point m_lastLine;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <extension list>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);

    CFyloraDlg dialog;
    dialog.show();
    SetBenchRules(dialog, argv[2]);
    Session session(app, dialog);
    session.Run([] {});

    auto* list = Control<QAbstractItemView>(dialog, "IDC_FILE_LIST");
    const auto edit = [&](const char* name) { return Control<QLineEdit>(dialog, name); };
    const auto button = [&](const char* name) { return Control<QAbstractButton>(dialog, name); };
    const auto key = [&](const char* name, Qt::Key k) { return [=] { QTest::keyClick(edit(name), k); }; };
    const auto typed = [&](const char* name, char c) { return [=] { QTest::keyClick(edit(name), c); }; };
    const auto click = [&](const char* name) { return [=] { button(name)->click(); }; };
    const auto clickRow = [list](int row) {
        return [list, row] {
            const QRect cell = list->visualRect(list->model()->index(row, 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        };
    };

    // The first fill, and a refill over the filled list, each with the peak of the
    // memory it took above the idle program.
    const long idleKiB = StatusKiB("VmRSS");
    ResetPeak();
    edit("IDC_TARGET_DIR")->setText(QString::fromLocal8Bit(argv[1]));
    const auto fill = session.Run(click("IDC_REFRESH"));
    const long firstPeakKiB = StatusKiB("VmHWM");
    const int rows = list->model()->rowCount();
    ResetPeak();
    const auto refill = session.Run(click("IDC_REFRESH"));
    const long refillPeakKiB = StatusKiB("VmHWM");
    const auto perRow = [&](long kib) { return rows ? (kib - idleKiB) * 1024.0 / rows : 0.0; };
    std::printf("memory rows=%d idle_kib=%ld first_fill_bytes_per_row=%.1f refill_bytes_per_row=%.1f\n", rows,
                idleKiB, perRow(firstPeakKiB), perRow(refillPeakKiB));
    std::printf("interaction=first_fill freeze_ms=%.1f done_ms=%.1f\n", fill.first, fill.second);
    std::printf("interaction=refresh freeze_ms=%.1f done_ms=%.1f\n", refill.first, refill.second);

    const struct {
        const char* name;
        std::function<void()> input;
    } interactions[] = {
        {"click_row", clickRow(3)},
        {"tick_use_seq", click("IDC_USE_SEQ")},
        {"tick_use_seq_again", click("IDC_USE_SEQ")},
        {"key_digits", key("IDC_DIGITS", Qt::Key_Up)},
        {"tick_use_prefix", click("IDC_USE_PREFIX")},
        {"tick_use_prefix_again", click("IDC_USE_PREFIX")},
        {"radio_prefix_custom", click("IDC_PREFIX_CUSTOM")},
        {"key_prefix_text", typed("IDC_PREFIX_TEXT", 'a')},
        {"radio_prefix_alldirs", click("IDC_PREFIX_ALLDIRS")},
        {"radio_prefix_subdir", click("IDC_PREFIX_SUBDIR")},
        {"key_mark_delim", typed("IDC_MARK_DELIM", 'a')},
        {"key_mark_delim_back", key("IDC_MARK_DELIM", Qt::Key_Backspace)},
        {"key_std_delims", key("IDC_STD_DELIMS", Qt::Key_Backspace)},
        {"key_std_delims_again", typed("IDC_STD_DELIMS", '#')},
        {"key_replace_text", typed("IDC_REPLACE_TEXT", 'b')},
        {"tick_replace_mark", click("IDC_REPLACE_MARK")},
        {"tick_replace_mark_again", click("IDC_REPLACE_MARK")},
        {"radio_out_same", click("IDC_OUT_SAME")},
        {"move_up", click("IDC_MOVE_UP")},
        {"move_down", click("IDC_MOVE_DOWN")},
        {"remove", click("IDC_REMOVE")},
        {"key_extensions", typed("IDC_EXTENSIONS", ' ')},
        {"key_extensions_back", key("IDC_EXTENSIONS", Qt::Key_Backspace)},
        {"tick_no_subdirs", click("IDC_NO_SUBDIRS")},
        {"tick_no_subdirs_again", click("IDC_NO_SUBDIRS")},
    };
    for (const auto& interaction : interactions) {
        const auto [freeze, done] = session.Run(interaction.input);
        std::printf("interaction=%s freeze_ms=%.1f done_ms=%.1f\n", interaction.name, freeze, done);
        std::fflush(stdout);
    }
    return 0;
}
