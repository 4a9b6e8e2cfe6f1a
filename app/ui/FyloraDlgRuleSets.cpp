// Rule-set files: ﾌｧｲﾙ > ﾙｰﾙを保存... writes every rule the conversion follows (the
// controls it reads and the element order) to a file, and ﾙｰﾙを読み込む... sets them
// all again from one, as if the user had set each control.

#include "FyloraDlg.h"

#include "ErrorText.h"
#include "FixedText.h"
#include "MessageBox.h"
#include "QtText.h"
#include "RuleFileDialog.h"
#include "TimerIds.h"
#include "ui_MainDlg.h"

#include "engine/RuleSet.h"
#include "platform/fileaccess.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <cerrno>
#include <utility>

namespace {

// The rule file is named by the toolkit's dialog, and its path never becomes one of
// the system's texts, so a rule file may lie in any folder.
CString ShownPath(const QString& path)
{
    return qttext::toCp932Shown(QDir::toNativeSeparators(path));
}

CString ReadErrorReason(int error)
{
    switch (error) {
    case ENOENT:
        return Cp932("ﾌｧｲﾙがありません");
    case EACCES:
    case EPERM:
        return Cp932("読み込みが許可されていません");
    }
    return WriteErrorReason(error);
}

CString ProblemText(const RuleSetReading& reading)
{
    const CString key = qttext::toCp932Shown(QString::fromUtf8(reading.key.data(), qsizetype(reading.key.size())));
    const int line = int(reading.line);
    switch (reading.problem) {
    case RuleSetProblem::NotARuleSet:
        return Cp932("Fyloraのﾙｰﾙﾌｧｲﾙではありません");
    case RuleSetProblem::NewerVersion:
        return Cp932("新しい版のFyloraで保存されたﾙｰﾙﾌｧｲﾙです");
    case RuleSetProblem::NotAnEntry:
        return FormatText(Cp932("%d行目が「項目=値」の形ではありません"), line);
    case RuleSetProblem::UnknownKey:
        return FormatText(Cp932("%d行目の「%s」という項目はありません"), line, key.c_str());
    case RuleSetProblem::RepeatedKey:
        return FormatText(Cp932("%d行目の項目「%s」は2度目です"), line, key.c_str());
    case RuleSetProblem::BadValue:
        return FormatText(Cp932("%d行目の項目「%s」の値が正しくありません"), line, key.c_str());
    case RuleSetProblem::None:
        break;
    }
    return {};
}

// Checks exactly one button of a group, or none at all, which auto-exclusive buttons
// do not allow one by one.
void CheckOnly(std::initializer_list<QRadioButton*> group, const QRadioButton* checked)
{
    for (QRadioButton* button : group) {
        button->setAutoExclusive(false);
        button->setChecked(button == checked);
        button->setAutoExclusive(true);
    }
}

void SetText(QLineEdit* edit, const CString& text)
{
    edit->setText(qttext::toQString(text));
}

} // namespace

void CFyloraDlg::AddFileMenu(QMenuBar* menuBar)
{
    QMenu* file = menuBar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    QAction* save = file->addAction(QStringLiteral("ﾙｰﾙを保存...(&S)"), this, &CFyloraDlg::OnSaveRules);
    save->setObjectName(QStringLiteral("ID_FILE_SAVE_RULES"));
    QAction* load = file->addAction(QStringLiteral("ﾙｰﾙを読み込む...(&O)"), this, &CFyloraDlg::OnLoadRules);
    load->setObjectName(QStringLiteral("ID_FILE_LOAD_RULES"));
}

QString CFyloraDlg::RuleFileFolder() const
{
    const CString target = ReadSettings().targetDir;
    const auto status = target.empty() ? std::nullopt : platform::statPath(target);
    const auto native = status && status->isDirectory ? platform::nativePath(target) : std::nullopt;
    return native ? QFile::decodeName(QByteArray::fromStdString(*native)) : QDir::homePath();
}

RuleSet CFyloraDlg::CurrentRuleSet() const
{
    RuleSet rules{ReadSettings(), m_orderDlg.order()};
    rules.settings.orderByDate = m_rowsByDate;
    return rules;
}

void CFyloraDlg::OnSaveRules()
{
    const std::optional<QString> path = ChooseRuleFile(this, RuleFileUse::Save, RuleFileFolder());
    if (!path)
        return;
    // The file takes its name only once it is whole on the disk, so a failed save
    // leaves an earlier file of that name as it was. (The toolkit's own saving file
    // reports a full disk as a success and leaves an empty file.)
    const int error =
        platform::replaceFileContents(QFile::encodeName(*path).toStdString(), WriteRuleSet(CurrentRuleSet()));
    if (error != 0) {
        ShowMessage(this, FormatText(Cp932("ﾙｰﾙを保存できませんでした。\n%s\n(%s)"), ShownPath(*path).c_str(),
                                     WriteErrorReason(error).c_str()),
                    MessageButtons::Ok, MessageIcon::Stop);
        return;
    }
    AddStatusLine(FormatText(Cp932("ﾙｰﾙを保存しました。 (%s)"), ShownPath(*path).c_str()));
}

void CFyloraDlg::OnLoadRules()
{
    const std::optional<QString> path = ChooseRuleFile(this, RuleFileUse::Load, RuleFileFolder());
    if (!path)
        return;
    QFile file(*path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno != 0 ? errno : EIO;
        ShowMessage(this, FormatText(Cp932("ﾙｰﾙﾌｧｲﾙを読み込めませんでした。\n%s\n(%s)"), ShownPath(*path).c_str(),
                                     ReadErrorReason(error).c_str()),
                    MessageButtons::Ok, MessageIcon::Stop);
        return;
    }
    // Whatever file was chosen, no more of it is read than a rule set can take.
    const QByteArray bytes = file.read(qint64(kMaxRuleSetBytes) + 1);
    const RuleSetReading reading = ReadRuleSet(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (reading.problem != RuleSetProblem::None) {
        ShowMessage(this,
                    FormatText(Cp932("ﾙｰﾙﾌｧｲﾙとして読めないため、設定は変更していません。\n%s\n(%s)"),
                               ShownPath(*path).c_str(), ProblemText(reading).c_str()),
                    MessageButtons::Ok, MessageIcon::Stop);
        return;
    }
    ApplyRuleSet(reading.rules);
    AddStatusLine(FormatText(Cp932("ﾙｰﾙを読み込みました。 (%s)"), ShownPath(*path).c_str()));
}

void CFyloraDlg::ApplyRuleSet(const RuleSet& rules)
{
    const ConvertSettings& s = rules.settings;
    // A rule set saved before any folder was chosen applies to the folder at hand.
    if (!s.targetDir.empty())
        UseFolder(m_ui->IDC_TARGET_DIR, s.targetDir, kTimerNewList);
    SetText(m_ui->IDC_EXTENSIONS, s.extensions);
    m_ui->IDC_NO_SUBDIRS->setChecked(s.noSubdirs);
    // The delimiter boxes run their checks as the user's typing does; the reading has
    // taken only texts that pass them.
    SetText(m_ui->IDC_STD_DELIMS, s.stdDelims);
    SetText(m_ui->IDC_MARK_DELIM, s.markDelim);
    m_ui->IDC_USE_SEQ->setChecked(s.useSeq);
    // An empty box is the count 0, which composes no number.
    m_ui->IDC_DIGITS->setText(s.digits > 0 ? QString::number(s.digits) : QString());
    m_ui->IDC_SEQ_PER_DAY->setChecked(s.seqPerDay);
    m_ui->IDC_USE_PREFIX->setChecked(s.usePrefix);
    const std::pair<PrefixMode, QRadioButton*> prefixButtons[] = {
        {PrefixMode::AllDirs, m_ui->IDC_PREFIX_ALLDIRS},
        {PrefixMode::SubDir, m_ui->IDC_PREFIX_SUBDIR},
        {PrefixMode::Custom, m_ui->IDC_PREFIX_CUSTOM},
        {PrefixMode::PhotoDate, m_ui->IDC_PREFIX_DATE},
    };
    const QRadioButton* prefixButton = nullptr;
    for (const auto& [mode, button] : prefixButtons) {
        if (mode == s.prefixMode)
            prefixButton = button;
    }
    CheckOnly({m_ui->IDC_PREFIX_ALLDIRS, m_ui->IDC_PREFIX_SUBDIR, m_ui->IDC_PREFIX_CUSTOM, m_ui->IDC_PREFIX_DATE},
              prefixButton);
    SetText(m_ui->IDC_PREFIX_TEXT, s.prefixText);
    SetText(m_ui->IDC_PREFIX_DATE_FORMAT->lineEdit(), s.dateFormat);
    m_ui->IDC_PREFIX_DATE_FALLBACK->setChecked(s.dateFallback);
    m_ui->IDC_REPLACE_MARK->setChecked(s.replaceMark);
    SetText(m_ui->IDC_REPLACE_TEXT, s.replaceText);
    CheckOnly({m_ui->IDC_OUT_SAME, m_ui->IDC_OUT_OTHER}, s.outMode == OutMode::Same    ? m_ui->IDC_OUT_SAME
                                                         : s.outMode == OutMode::Other ? m_ui->IDC_OUT_OTHER
                                                                                       : nullptr);
    SetText(m_ui->IDC_OUT_DIR, s.outDir);
    m_orderDlg.order() = rules.order;

    EnableSeqControls();
    EnablePrefixControls();
    EnableReplaceControls();
    EnableOutControls();
    // The list is filled anew under the rules, and every stage after it follows.
    m_orderByDateOnRefill = s.orderByDate;
    m_timers.Restart(kTimerNewList);
}

void CFyloraDlg::OrderRefilledRows()
{
    m_rowsByDate = false;
    if (std::exchange(m_orderByDateOnRefill, false))
        OnSortByDate();
}
