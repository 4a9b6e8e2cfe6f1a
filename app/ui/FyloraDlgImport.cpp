// name.csv read back: 編集 > name.csvから読み込み takes the new names of an edited
// list as the converted names of its rows, which 変換 then renames like any others.

#include "FyloraDlg.h"

#include "ErrorText.h"
#include "FixedText.h"
#include "MessageBox.h"
#include "StructView.h"
#include "TimerIds.h"

#include "engine/NameListImport.h"
#include "engine/RenamePlan.h"
#include "platform/fileaccess.h"

#include <QMenu>

#include <cerrno>
#include <memory>

namespace {

// The whole file, or the errno value that stopped its reading.
int ReadWholeFile(const CString& path, CString& text)
{
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openFile(path, "rb"), &std::fclose);
    if (!file)
        return errno;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        text.append(buffer, got);
    return std::ferror(file.get()) ? EIO : 0;
}

CString ProblemText(ImportProblem problem)
{
    switch (problem) {
    case ImportProblem::Malformed:
        return Cp932("name.csvの%d行目は項目の数か書式が正しくないため、読み込みません。");
    case ImportProblem::NoMatchingRow:
        return Cp932("name.csvの%d行目に当たる行が一覧にないため、読み込みません。");
    case ImportProblem::NotAFileName:
        return Cp932("name.csvの%d行目はﾌｧｲﾙ名にならないため、読み込みません。");
    }
    return {};
}

} // namespace

void CFyloraDlg::AddImportAction(QMenu* edit)
{
    QAction* import = edit->addAction(QStringLiteral("name.csvから読み込み(&I)"), this, &CFyloraDlg::OnImport);
    import->setObjectName(QStringLiteral("ID_EDIT_IMPORT"));
}

void CFyloraDlg::OnImport()
{
    const ConvertSettings settings = ReadSettings();
    if (settings.targetDir.empty() || m_fileList->rowCount() == 0)
        return;
    CString text;
    if (const int error = ReadWholeFile(settings.targetDir + "\\name.csv", text); error != 0) {
        const CString reason = error == ENOENT ? Cp932("ﾌｧｲﾙがありません") : WriteErrorReason(error);
        ShowMessage(this, FormatText(Cp932("name.csvを読み込めませんでした。\n%s\n(%s)"), settings.targetDir.c_str(),
                                     reason.c_str()),
                    MessageButtons::Ok, MessageIcon::Stop);
        return;
    }
    // The names are composed under the rules as they are now; a recomputation still
    // waiting on its timer would put the rules' own names back over them.
    m_timers.Stop(kTimerResultList);
    const NameListImport imported =
        ImportNameList(text, m_session.Analyzer(settings), m_orderDlg.order(), settings, m_fileList->Rows());
    for (const ImportLineProblem& problem : imported.problems)
        AddStatusLine(FormatText(ProblemText(problem.problem), int(problem.line)));
    for (const ImportedName& name : imported.names) {
        const int row = int(name.row);
        const CString outputPath = m_fileList->Text(row, FileListModel::OutputPath);
        m_fileList->SetOutputColumns(row, outputPath, name.name);
    }
    m_fileList->OutputColumnsChanged(m_fileList->rowCount());
    AddStatusLine(FormatText(Cp932("name.csvから%d個のﾌｧｲﾙ名を読み込みました。"), int(imported.names.size())));

    // The rows are marked as after any recomputation of the converted names.
    if (const int failing = ShowMarks(m_session.MarkAllRows(settings)); failing > 0)
        AddStatusLine(FormatText(Cp932("変換できないﾌｧｲﾙが%d個あります。(赤い行)"), failing));
}
