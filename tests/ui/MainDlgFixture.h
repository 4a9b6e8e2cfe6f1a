#pragma once

// Drives a real main dialog offscreen. Message boxes and the folder picker are
// answered by recorders instead of a person, the refresh delay is shortened, and
// every stage message the dialog receives is recorded in order.

#include "FileListModel.h"
#include "FolderPicker.h"
#include "FyloraDlg.h"
#include "MessageBox.h"
#include "QtText.h"
#include "RefreshTimers.h"
#include "StageEvent.h"

#include "Cp932Text.h"

#include "platform/codec.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct Stage {
    int type;
    int flag;
    friend bool operator==(const Stage&, const Stage&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Stage& stage)
    {
        return out << "{User+" << stage.type - QEvent::User << ", flag " << stage.flag << "}";
    }
};

inline const Stage kList1{UWM_REFRESH_LIST, 1};
inline const Stage kAnalysis0{UWM_REFRESH_ANALYSIS, 0};
inline const Stage kAnalysis1{UWM_REFRESH_ANALYSIS, 1};
inline const Stage kPreview0{UWM_REFRESH_RESULT_PREVIEW, 0};
inline const Stage kPreview1{UWM_REFRESH_RESULT_PREVIEW, 1};
inline const Stage kResultList0{UWM_REFRESH_RESULT_LIST, 0};
inline const Stage kResultList1{UWM_REFRESH_RESULT_LIST, 1};

class StageRecorder : public QObject {
public:
    std::vector<Stage> stages;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const int type = event->type();
        if (type >= UWM_REFRESH_LIST && type <= UWM_REFRESH_RESULT_PREVIEW)
            stages.push_back({type, static_cast<StageEvent*>(event)->flag()});
        return false;
    }
};

// Its helpers are public so that tables of cases can drive the dialog through them.
class MainDlgTest : public testing::Test {
public:
    void SetUp() override
    {
        RefreshTimers::SetDelay(std::chrono::milliseconds(5));
        SetMessageHandler([this](const MessageRequest& request) {
            messages.push_back(request);
            return MessageAnswer::Ok;
        });
        SetFolderPickerHandler([this](QWidget*, const FolderRequest& request) {
            pickerRequests.push_back(request);
            return pickerAnswer;
        });
        dialog = std::make_unique<CFyloraDlg>();
        dialog->installEventFilter(&recorder);
        // The dialog starts its first chain itself; tests begin once it has ended.
        TakeStages();
    }

    void TearDown() override
    {
        dialog.reset();
        SetFolderPickerHandler({});
        SetMessageHandler({});
        RefreshTimers::SetDelay(std::chrono::milliseconds(200));
    }

    template <class Widget>
    Widget* Control(const char* name)
    {
        auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            throw std::invalid_argument(name);
        return widget;
    }
    QLineEdit* Edit(const char* name) { return Control<QLineEdit>(name); }
    QAbstractButton* Button(const char* name) { return Control<QAbstractButton>(name); }
    QListWidget* Log() { return Control<QListWidget>("IDC_LOG"); }
    QTableView* ListView() { return Control<QTableView>("IDC_FILE_LIST"); }
    FileListModel* Rows() { return static_cast<FileListModel*>(ListView()->model()); }

    // Runs the event loop until no stage has been posted for a while, and hands back
    // what was posted since the last call. A chain passes through at most three
    // timers of a few milliseconds each, so a quiet tenth of a second means it ended.
    std::vector<Stage> TakeStages()
    {
        for (int quietRounds = 0; quietRounds < 2;) {
            const std::size_t seen = recorder.stages.size();
            QTest::qWait(50);
            quietRounds = recorder.stages.size() == seen ? quietRounds + 1 : 0;
        }
        return std::exchange(recorder.stages, {});
    }

    // Adds a row for a file of the target folder and selects it, then lets the
    // analysis chain that the selection starts run to its end.
    void SelectFile(std::string_view utf8Name)
    {
        const int row = Rows()->InsertRow(Rows()->rowCount(), {CString(), Sjis(utf8Name), CString(), CString()});
        ListView()->selectRow(row);
        TakeStages();
    }

    // Names the target folder and the extensions, presses 更新 and lets the refill and
    // the chain it starts run to their end; hands back the stages that ran.
    std::vector<Stage> ListFolder(const std::string& folder, const char* extensions = "jpg")
    {
        Edit("IDC_EXTENSIONS")->setText(QString::fromUtf8(extensions));
        Edit("IDC_TARGET_DIR")->setText(QString::fromStdString(folder));
        Button("IDC_REFRESH")->click();
        return TakeStages();
    }

    // Runs the converted-list stage at once with an open file, as the text export
    // does, and hands back what it wrote.
    std::string ResultListWithFile()
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
        if (!file)
            throw std::runtime_error("no temporary file");
        StageEvent stage(UWM_REFRESH_RESULT_LIST, 0, file.get());
        QCoreApplication::sendEvent(dialog.get(), &stage);
        std::rewind(file.get());
        std::string written;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
            written.append(buffer, got);
        return written;
    }

    // The texts of one column from the first row to the last.
    std::vector<CString> Column(FileListModel::Column column)
    {
        std::vector<CString> texts;
        for (int row = 0; row < Rows()->rowCount(); ++row)
            texts.push_back(Rows()->Text(row, column));
        return texts;
    }

    // The status lines from line first on, as CP932.
    std::vector<CString> LogFrom(int first)
    {
        std::vector<CString> lines;
        for (int line = first; line < Log()->count(); ++line)
            lines.push_back(qttext::toCp932(Log()->item(line)->text()));
        return lines;
    }

    std::vector<MessageRequest> messages;
    std::optional<QString> pickerAnswer;
    std::vector<FolderRequest> pickerRequests;
    StageRecorder recorder;
    std::unique_ptr<CFyloraDlg> dialog;
};
