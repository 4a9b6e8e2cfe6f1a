#include "FyloraDlg.h"

#include "AboutDlg.h"
#include "AnsiValidator.h"
#include "BusyCursor.h"
#include "FixedText.h"
#include "FolderPicker.h"
#include "Fonts.h"
#include "InputChecks.h"
#include "MessageBox.h"
#include "PhotoDateText.h"
#include "QtText.h"
#include "StageEvent.h"
#include "StructView.h"
#include "TimerIds.h"
#include "ui_MainDlg.h"

#include "engine/Conversion.h"
#include "engine/PhotoDates.h"
#include "engine/RenamePlan.h"
#include "res/Resources.h"
#include "res/Strings.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

constexpr int kColumnWidths[FileListModel::ColumnCount] = {160, 120, 160, 120};

// The digit count that ticking the numbering writes into an empty digits box.
constexpr int kDigitsWhenSwitchedOn = 3;

CString EditText(const QLineEdit* edit)
{
    return qttext::toCp932(edit->text());
}

bool IsEnterOrEsc(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Shows the refusal, if there is one, and answers whether there was; the caller then
// corrects its field.
bool Refused(QWidget* parent, const std::optional<Refusal>& refusal)
{
    if (refusal)
        ShowMessage(parent, refusal->message, MessageButtons::Ok, refusal->icon);
    return refusal.has_value();
}

} // namespace

CFyloraDlg::CFyloraDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::MainDlg>())
    , m_orderDlg(this)
    , m_timers(this)
{
    setFont(DialogFont());
    m_ui->setupUi(this);
    m_parsePreview = m_ui->IDC_PARSE_PREVIEW;
    m_resultPreview = m_ui->IDC_RESULT_PREVIEW;
    // The program's only window: it can be resized and maximised, and whatever room
    // it gains goes to the file list.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(res::appIcon());
    AddAboutMenu();
    SetUpEditBoxes();
    SetUpFileList();
    // The toolkit would open a resizable window at no more than two thirds of the
    // screen, which on a laptop cuts the list to a few rows; the window asks for the
    // size its layout wants, which fits a 1366 x 768 screen.
    resize(sizeHint());
    RestoreRemembered();

    // Making a line current lays the whole log out again, so a burst of lines (one
    // per failed rename, say) moves to its newest line once, when the burst is over.
    // The log allows no selection; its current line is the one scrolled into view.
    m_logScroll.setSingleShot(true);
    m_logScroll.setInterval(0);
    connect(&m_logScroll, &QTimer::timeout, this,
            [this] { m_ui->IDC_LOG->setCurrentRow(m_ui->IDC_LOG->count() - 1); });

    ConnectControls();
    // Writing the default set runs its check like any edit: the parser receives the
    // set, and the first refresh chain starts.
    m_ui->IDC_STD_DELIMS->setText(qttext::toQString(kDefaultStdDelims));
    m_ui->IDC_TARGET_DIR->setFocus();
    LoadLastPass();

    // A folder dropped on the window is taken by the event filter.
    setAcceptDrops(true);
    qApp->installEventFilter(this);
}

CFyloraDlg::~CFyloraDlg()
{
    qApp->removeEventFilter(this);
}

void CFyloraDlg::showEvent(QShowEvent* event)
{
    // The layouts give the previews their final size only when the dialog is first
    // shown, so their buffers are created then, before anything is painted.
    if (!m_previewBuffersCreated) {
        m_parsePreview->InitBuffer();
        m_resultPreview->InitBuffer();
        m_previewBuffersCreated = true;
    }
    QDialog::showEvent(event);
}

void CFyloraDlg::AddAboutMenu()
{
    // Window managers here offer no system menu a program could extend, so the about
    // item lives in a menu of the dialog's own.
    auto* menuBar = new QMenuBar(this);
    AddFileMenu(menuBar);
    AddEditMenu(menuBar);
    QMenu* help = menuBar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->addAction(res::aboutMenuText(), this, &CFyloraDlg::OnAbout);
    layout()->setMenuBar(menuBar);
}

void CFyloraDlg::SetUpEditBoxes()
{
    for (QLineEdit* edit : {m_ui->IDC_TARGET_DIR, m_ui->IDC_EXTENSIONS, m_ui->IDC_STD_DELIMS, m_ui->IDC_MARK_DELIM,
                            m_ui->IDC_PREFIX_TEXT, m_ui->IDC_REPLACE_TEXT, m_ui->IDC_OUT_DIR})
        MakeAnsiEdit(edit);
    MakeAnsiEdit(m_ui->IDC_PREFIX_DATE_FORMAT->lineEdit());
    for (const std::string_view preset : kPhotoDatePresets)
        m_ui->IDC_PREFIX_DATE_FORMAT->addItem(qttext::toQString(CString(preset)));
    // The target folder is chosen with its button only. The styles here draw a
    // read-only box like one that takes typing, so it gets the face colour of the
    // dialog behind its text, which stays selectable for copying.
    QPalette readOnly = m_ui->IDC_TARGET_DIR->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        readOnly.setColor(group, QPalette::Base, readOnly.color(group, QPalette::Window));
    m_ui->IDC_TARGET_DIR->setPalette(readOnly);
    // The digits box takes digits only; whatever number they make is brought into
    // range once the user is done with the box, and the arrows step within it.
    m_ui->IDC_DIGITS->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_ui->IDC_DIGITS));
    m_ui->IDC_DIGITS_SPIN->SetBuddy(m_ui->IDC_DIGITS);
    m_ui->IDC_DIGITS_SPIN->SetRange(kMinDigits, kMaxDigits);
}

void CFyloraDlg::SetUpFileList()
{
    QTableView* view = m_ui->IDC_FILE_LIST;
    // Created after the view, so it is destroyed after it.
    m_fileList = new FileListModel(m_session, this);
    view->setModel(m_fileList);

    QHeaderView* columns = view->horizontalHeader();
    columns->setSectionsClickable(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        view->setColumnWidth(column, kColumnWidths[column]);
    // One fixed height for every row keeps scrolling through a very long list cheap.
    QHeaderView* rows = view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(view->fontMetrics().height() + 4);

    // The selection stays visible, in the same colours, while another control has
    // the focus.
    QPalette palette = view->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);

    QItemSelectionModel* selection = view->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this, &CFyloraDlg::OnFileListSelection);
    connect(selection, &QItemSelectionModel::currentChanged, this, &CFyloraDlg::OnFileListCurrent);

    // No stage runs for a list without rows, so the previews would go on showing a
    // file that is no longer listed. A refill empties the list for a moment; queued,
    // the check sees the list it ended with.
    connect(m_fileList, &FileListModel::rowsRemoved, this, &CFyloraDlg::ClearPreviewsOfEmptyList, Qt::QueuedConnection);
    connect(m_fileList, &FileListModel::modelReset, this, &CFyloraDlg::ClearPreviewsOfEmptyList, Qt::QueuedConnection);
}

void CFyloraDlg::ClearPreviewsOfEmptyList()
{
    if (m_fileList->rowCount() > 0)
        return;
    m_parsePreview->Clear();
    m_resultPreview->Clear();
}

void CFyloraDlg::ConnectControls()
{
    const auto restart = [this](int id) { return [this, id] { m_timers.Restart(id); }; };

    connect(m_ui->IDC_TARGET_BROWSE, &QPushButton::clicked, this,
            [this] { BrowseInto(m_ui->IDC_TARGET_DIR, kTimerNewList); });
    connect(m_ui->IDC_EXTENSIONS, &QLineEdit::textChanged, this, restart(kTimerNewList));
    connect(m_ui->IDC_NO_SUBDIRS, &QCheckBox::clicked, this, restart(kTimerNewList));
    connect(m_ui->IDC_REFRESH, &QPushButton::clicked, this, restart(kTimerNewList));

    connect(m_ui->IDC_STD_DELIMS, &QLineEdit::textChanged, this, &CFyloraDlg::OnChangeStdDelims);
    connect(m_ui->IDC_MARK_DELIM, &QLineEdit::textChanged, this, &CFyloraDlg::OnChangeMarkDelim);

    connect(m_ui->IDC_USE_SEQ, &QCheckBox::clicked, this, [this] {
        EnableSeqControls();
        // The box starts empty, which composes no number; the rule just switched on
        // shows its numbers at once.
        if (m_ui->IDC_USE_SEQ->isChecked() && m_ui->IDC_DIGITS->text().isEmpty())
            m_ui->IDC_DIGITS->setText(QString::number(kDigitsWhenSwitchedOn));
        m_timers.Restart(kTimerRules);
    });
    // A number is corrected only once the user is done with it, so that the texts
    // on the way to it (an emptied box, the 1 of 10) are not corrected under the
    // keys. Until then the stages read it as it will be corrected.
    connect(m_ui->IDC_DIGITS, &QLineEdit::textChanged, this, restart(kTimerRules));
    connect(m_ui->IDC_DIGITS, &QLineEdit::editingFinished, this, &CFyloraDlg::CorrectDigits);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_ui->IDC_USE_PREFIX), static_cast<QAbstractButton*>(m_ui->IDC_PREFIX_ALLDIRS),
          static_cast<QAbstractButton*>(m_ui->IDC_PREFIX_SUBDIR), static_cast<QAbstractButton*>(m_ui->IDC_PREFIX_CUSTOM),
          static_cast<QAbstractButton*>(m_ui->IDC_PREFIX_DATE)}) {
        connect(button, &QAbstractButton::clicked, this, [this] {
            EnablePrefixControls();
            m_timers.Restart(kTimerRules);
        });
    }
    connect(m_ui->IDC_PREFIX_TEXT, &QLineEdit::textChanged, this, restart(kTimerRules));
    connect(m_ui->IDC_PREFIX_DATE_FORMAT, &QComboBox::editTextChanged, this, restart(kTimerRules));
    connect(m_ui->IDC_PREFIX_DATE_FALLBACK, &QCheckBox::clicked, this, restart(kTimerRules));
    connect(m_ui->IDC_SEQ_PER_DAY, &QCheckBox::clicked, this, restart(kTimerResultList));
    connect(m_ui->IDC_REPLACE_MARK, &QCheckBox::clicked, this, [this] {
        EnableReplaceControls();
        m_timers.Restart(kTimerRules);
    });
    connect(m_ui->IDC_REPLACE_TEXT, &QLineEdit::textChanged, this, &CFyloraDlg::OnChangeReplaceText);

    for (QRadioButton* button : {m_ui->IDC_OUT_SAME, m_ui->IDC_OUT_OTHER}) {
        connect(button, &QRadioButton::clicked, this, [this] {
            EnableOutControls();
            m_timers.Restart(kTimerResultList);
        });
    }
    connect(m_ui->IDC_OUT_DIR, &QLineEdit::textChanged, this, restart(kTimerResultList));
    connect(m_ui->IDC_OUT_BROWSE, &QPushButton::clicked, this,
            [this] { BrowseInto(m_ui->IDC_OUT_DIR, kTimerResultList); });

    connect(m_ui->IDC_EDIT_ORDER, &QPushButton::clicked, this, &CFyloraDlg::OnEditOrder);
    connect(m_ui->IDC_RESET_ORDER, &QPushButton::clicked, this, &CFyloraDlg::OnResetOrder);

    connect(m_ui->IDC_REMOVE, &QPushButton::clicked, this, &CFyloraDlg::OnRemove);
    connect(m_ui->IDC_MOVE_UP, &QPushButton::clicked, this, &CFyloraDlg::OnMoveUp);
    connect(m_ui->IDC_MOVE_DOWN, &QPushButton::clicked, this, &CFyloraDlg::OnMoveDown);
    connect(m_ui->IDC_CONVERT, &QPushButton::clicked, this, &CFyloraDlg::OnConvert);
    connect(m_ui->IDC_EXPORT, &QPushButton::clicked, this, &CFyloraDlg::OnExport);
}

void CFyloraDlg::AddStatusLine(const CString& text)
{
    if (m_reportRow >= 0)
        m_ui->IDC_LOG->insertItem(m_reportRow++, qttext::toQString(text));
    else
        m_ui->IDC_LOG->addItem(qttext::toQString(text));
    m_logScroll.start();
}

ConvertSettings CFyloraDlg::ReadSettings() const
{
    ConvertSettings settings;
    settings.targetDir = EditText(m_ui->IDC_TARGET_DIR);
    settings.extensions = EditText(m_ui->IDC_EXTENSIONS);
    settings.noSubdirs = m_ui->IDC_NO_SUBDIRS->isChecked();
    settings.stdDelims = EditText(m_ui->IDC_STD_DELIMS);
    settings.markDelim = EditText(m_ui->IDC_MARK_DELIM);
    settings.useSeq = m_ui->IDC_USE_SEQ->isChecked();
    settings.digits = DigitsInEffect(EditText(m_ui->IDC_DIGITS));
    settings.seqPerDay = m_ui->IDC_SEQ_PER_DAY->isChecked();
    settings.usePrefix = m_ui->IDC_USE_PREFIX->isChecked();
    // The first checked button decides, tested in the order the group shows them.
    settings.prefixMode = m_ui->IDC_PREFIX_ALLDIRS->isChecked() ? PrefixMode::AllDirs
                          : m_ui->IDC_PREFIX_SUBDIR->isChecked() ? PrefixMode::SubDir
                          : m_ui->IDC_PREFIX_CUSTOM->isChecked() ? PrefixMode::Custom
                          : m_ui->IDC_PREFIX_DATE->isChecked()   ? PrefixMode::PhotoDate
                                                                 : PrefixMode::None;
    settings.prefixText = EditText(m_ui->IDC_PREFIX_TEXT);
    settings.dateFormat = EditText(m_ui->IDC_PREFIX_DATE_FORMAT->lineEdit());
    settings.dateFallback = m_ui->IDC_PREFIX_DATE_FALLBACK->isChecked();
    settings.replaceMark = m_ui->IDC_REPLACE_MARK->isChecked();
    settings.replaceText = EditText(m_ui->IDC_REPLACE_TEXT);
    settings.outMode = m_ui->IDC_OUT_SAME->isChecked()    ? OutMode::Same
                       : m_ui->IDC_OUT_OTHER->isChecked() ? OutMode::Other
                                                          : OutMode::None;
    settings.outDir = EditText(m_ui->IDC_OUT_DIR);
    return settings;
}

bool CFyloraDlg::eventFilter(QObject* watched, QEvent* event)
{
    // isAncestorOf stops at window borders, so message boxes, the folder picker and
    // the about box keep their Enter and Esc.
    if (IsEnterOrEsc(event) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isAncestorOf(widget))
            return true;
    }
    if (TakeFolderDrop(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CFyloraDlg::customEvent(QEvent* event)
{
    // The stage types lie outside QEvent's own enumerators.
    const int type = event->type();
    if (type < UWM_REFRESH_LIST || type > UWM_REFRESH_RESULT_PREVIEW) {
        QDialog::customEvent(event);
        return;
    }
    const auto& stage = static_cast<const StageEvent&>(*event);
    if (HoldStage(type, stage.flag()))
        return;
    switch (type) {
    case UWM_REFRESH_LIST:
        OnRefreshList(stage.flag());
        break;
    case UWM_REFRESH_ANALYSIS:
        OnRefreshAnalysis(stage.flag());
        break;
    case UWM_REFRESH_RESULT_PREVIEW:
        OnRefreshResultPreview(stage.flag());
        break;
    case UWM_REFRESH_RESULT_LIST:
        OnRefreshResultList(stage.file());
        break;
    }
    ReleaseReportWhenSettled();
}

void CFyloraDlg::OnChangeStdDelims()
{
    if (Refused(this, CheckStdDelims(EditText(m_ui->IDC_STD_DELIMS)))) {
        // This runs the check once more on the default set, which passes.
        m_ui->IDC_STD_DELIMS->setText(qttext::toQString(kDefaultStdDelims));
    }
    m_parsePreview->SetDelimiters(DelimitersInEffect(EditText(m_ui->IDC_STD_DELIMS)).c_str());
    m_timers.Restart(kTimerDelimiters);
}

void CFyloraDlg::OnChangeMarkDelim()
{
    if (Refused(this, CheckMarkDelim(EditText(m_ui->IDC_MARK_DELIM))))
        m_ui->IDC_MARK_DELIM->clear();
    m_timers.Restart(kTimerDelimiters);
}

void CFyloraDlg::CorrectDigits()
{
    // The corrected text stands for the digit count the stages have read all along,
    // so it restarts nothing.
    if (const auto corrected = CorrectedDigits(EditText(m_ui->IDC_DIGITS))) {
        const QSignalBlocker quiet(m_ui->IDC_DIGITS);
        m_ui->IDC_DIGITS->setText(QString::number(*corrected));
    }
}

void CFyloraDlg::OnChangeReplaceText()
{
    if (Refused(this, CheckReplaceText(EditText(m_ui->IDC_REPLACE_TEXT))))
        m_ui->IDC_REPLACE_TEXT->clear();
    m_timers.Restart(kTimerRules);
}

void CFyloraDlg::BrowseInto(QLineEdit* edit, int timerId)
{
    CString folder;
    if (BrowseForFolder(this, EditText(edit), folder) != kFolderChosen)
        return;
    UseFolder(edit, folder, timerId);
}

void CFyloraDlg::UseFolder(QLineEdit* edit, const CString& folder, int timerId)
{
    const bool target = edit == m_ui->IDC_TARGET_DIR;
    if (target)
        m_onlyFiles.reset();
    edit->setText(qttext::toQString(folder));
    RememberFolder(target ? m_remembered.recentTargets : m_remembered.recentOutputs, folder);
    m_timers.Restart(timerId);
}

void CFyloraDlg::EnableSeqControls()
{
    const bool on = m_ui->IDC_USE_SEQ->isChecked();
    m_ui->IDC_DIGITS_LABEL->setEnabled(on);
    m_ui->IDC_DIGITS->setEnabled(on);
    m_ui->IDC_DIGITS_SPIN->setEnabled(on);
    m_ui->IDC_SEQ_PER_DAY->setEnabled(on);
}

void CFyloraDlg::EnablePrefixControls()
{
    const bool on = m_ui->IDC_USE_PREFIX->isChecked();
    m_ui->IDC_PREFIX_ALLDIRS->setEnabled(on);
    m_ui->IDC_PREFIX_SUBDIR->setEnabled(on);
    m_ui->IDC_PREFIX_CUSTOM->setEnabled(on);
    m_ui->IDC_PREFIX_TEXT->setEnabled(on && m_ui->IDC_PREFIX_CUSTOM->isChecked());
    m_ui->IDC_PREFIX_DATE->setEnabled(on);
    const bool byDate = on && m_ui->IDC_PREFIX_DATE->isChecked();
    m_ui->IDC_PREFIX_DATE_FORMAT->setEnabled(byDate);
    m_ui->IDC_PREFIX_DATE_FALLBACK->setEnabled(byDate);
}

void CFyloraDlg::EnableReplaceControls()
{
    m_ui->IDC_REPLACE_TEXT->setEnabled(m_ui->IDC_REPLACE_MARK->isChecked());
}

void CFyloraDlg::EnableOutControls()
{
    const bool other = m_ui->IDC_OUT_OTHER->isChecked();
    m_ui->IDC_OUT_DIR->setEnabled(other);
    m_ui->IDC_OUT_BROWSE->setEnabled(other);
}

void CFyloraDlg::OnFileListSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    // A row that gains a state restarts the analysis; so does the current row when it
    // loses only its selection, since it keeps the focus. A row left with no state
    // starts nothing.
    const QModelIndex current = m_ui->IDC_FILE_LIST->selectionModel()->currentIndex();
    if (!selected.isEmpty() || (current.isValid() && deselected.contains(current)))
        m_timers.Restart(kTimerAnalysis);
}

void CFyloraDlg::OnFileListCurrent(const QModelIndex& current, const QModelIndex& previous)
{
    // The new current row gains the focus. The row that loses it keeps a state when it
    // stays selected, and that is a change of state too.
    const bool previousKeepsSelection =
        previous.isValid() && m_ui->IDC_FILE_LIST->selectionModel()->isRowSelected(previous.row(), QModelIndex());
    if (current.isValid() || previousKeepsSelection)
        m_timers.Restart(kTimerAnalysis);
}

void CFyloraDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CFyloraDlg::OnEditOrder()
{
    m_orderDlg.setUseSeq(m_ui->IDC_USE_SEQ->isChecked());
    m_orderDlg.setUsePrefix(m_ui->IDC_USE_PREFIX->isChecked());
    // The editor shows the pieces of the selected file's converted name as the last
    // result preview made them (an empty record before the first one).
    m_orderDlg.order().Load(m_resultPreview->GetRecord());
    if (m_orderDlg.exec() == QDialog::Accepted) {
        m_timers.Stop(kTimerRules);
        m_timers.Restart(kTimerRules);
    }
}

void CFyloraDlg::OnResetOrder()
{
    // The number position stays as the editor last stored it.
    m_orderDlg.order().Reset();
    m_timers.Stop(kTimerRules);
    m_timers.Restart(kTimerRules);
}

void CFyloraDlg::OnRefreshList(int flag)
{
    {
        BusyCursor busy;
        UpdateCurrentFileList();
        OrderRefilledRows();
    }
    // The refill leaves no row selected, so this selection is a change of state and
    // starts the analysis of row 0.
    if (flag == 1)
        SelectFirstRow();
    AddStatusLine(Cp932("現在のﾌｧｲﾙ名一覧を更新しました。"));
}

void CFyloraDlg::UpdateCurrentFileList()
{
    const ConvertSettings settings = ReadSettings();
    if (settings.targetDir.empty())
        return;
    RefillOutcome refill;
    m_fileList->Reset([&] { refill = m_session.Refill(settings, m_onlyFiles ? &*m_onlyFiles : nullptr); });
    AddStatusLine(FormatText(Cp932("%d個のﾌｧｲﾙを検出しました。"), int(refill.files)));
    // Names the walker could not hold are not in the list; the user hears how many.
    if (refill.leftOut > 0)
        AddStatusLine(FormatText(Cp932("扱えない名前のﾌｧｲﾙ%d個は一覧に含めていません。"), int(refill.leftOut)));
    // Nor are the files of folders the walker could not read.
    if (refill.unreadable > 0) {
        AddStatusLine(refill.targetUnreadable
                          ? FormatText(Cp932("対象ﾌｫﾙﾀﾞを読めません。 (%s)"), settings.targetDir.c_str())
                          : FormatText(Cp932("読めないﾌｫﾙﾀﾞ%d個の中身は一覧に含めていません。"), int(refill.unreadable)));
    }
}

void CFyloraDlg::OnRefreshAnalysis(int flag)
{
    const ConvertSettings settings = ReadSettings();
    NameRecord rec{};
    ReadSelectedRecord(rec, settings);
    m_parsePreview->SetRecord(rec, nullptr);
    m_parsePreview->update();

    // The flag travels along the chain: a delimiter change goes on with the timers
    // that carry it.
    m_timers.Stop(kTimerResultPreview);
    m_timers.Restart(flag == 1 ? kTimerRules : kTimerResultPreview);
    AddStatusLine(Cp932("現在のﾌｧｲﾙ名構成解析を更新しました。"));
}

void CFyloraDlg::OnRefreshResultPreview(int flag)
{
    CorrectDigits();
    const NameRecord& parsed = m_parsePreview->GetRecord();
    // With no analysed name there is nothing to convert, and the chain ends here.
    if (parsed.name[0] == '\0')
        return;
    NameRecord out{};
    // The date-taken prefix shows the date of the row the analysis shows.
    const ConvertSettings settings = ReadSettings();
    if (settings.DatePrefix())
        ReadDatesIfMissing(settings.targetDir);
    ConvertRecord(out, parsed, m_orderDlg.order(), settings, m_fileList->Date(FirstSelectedRow()));
    // The preview shows the number as zeros of the chosen width, never a row's number.
    out.seqNumber = 0;
    m_resultPreview->SetRecord(out, &m_orderDlg.order().entries());
    m_resultPreview->update();

    m_timers.Stop(kTimerResultList);
    m_timers.Restart(flag == 1 ? kTimerResultListAfterRules : kTimerResultList);
    AddStatusLine(Cp932("変換後のﾌｧｲﾙ名構成ﾌﾟﾚﾋﾞｭｰを更新しました。"));
}

int CFyloraDlg::OnRefreshResultList(std::FILE* file)
{
    std::function<void(std::string_view)> exportText;
    if (file)
        exportText = [file](std::string_view text) { std::fwrite(text.data(), 1, text.size(), file); };
    return RefreshResultList(exportText);
}

int CFyloraDlg::RefreshResultList(const std::function<void(std::string_view)>& exportText)
{
    BusyCursor busy;
    CorrectDigits();
    const ConvertSettings settings = ReadSettings();
    m_fileList->ShowDateOrigins(settings.DatePrefix() && settings.dateFallback);
    // Every row is converted at once, in parallel. A name composed from a cut text is
    // not the name the rules give, so such a row keeps its current path and name, and
    // no file is renamed to a name the user never asked for.
    const ConvertListOutcome& outcome = m_session.Convert(settings, m_orderDlg.order(), exportText);

    // Each such row's line says which text is too long, so that a name far below the
    // name limit is not reported as a long name when one of its elements exceeds its
    // field. Converted once: a list full of such names writes a line per row.
    const CString nameTooLong = Cp932("ﾌｧｲﾙ名が長すぎるため変換しません。 (%s)");
    const CString elementTooLong = Cp932("ﾌｧｲﾙ名の要素が長すぎるため変換しません。 (%s)");
    const CString extensionTooLong = Cp932("ﾌｧｲﾙ名の拡張子が長すぎるため変換しません。 (%s)");
    const CString noDate = Cp932("撮影日時がないため変換しません。 (%s: %s)");
    for (const CutRow& cut : outcome.cutRows) {
        const CString& path = m_fileList->Text(int(cut.row), FileListModel::CurrentPath);
        const CString& name = m_fileList->Text(int(cut.row), FileListModel::CurrentName);
        const CString file = path.empty() ? name : path + '\\' + name;
        if (cut.cut == CutText::NoDate) {
            const CString reason = MissingDateReason(m_fileList->Date(int(cut.row)).Reason());
            AddStatusLine(FormatText(noDate, file.c_str(), reason.c_str()));
            continue;
        }
        const CString& tooLong = cut.cut == CutText::Element     ? elementTooLong
                                 : cut.cut == CutText::Extension ? extensionTooLong
                                                                 : nameTooLong;
        AddStatusLine(FormatText(tooLong, file.c_str()));
    }
    m_fileList->OutputColumnsChanged(int(outcome.converted));
    // A row without a name ends the pass; the rows not reached keep what they showed.
    if (outcome.endedAtEmptyName)
        return -1;

    const int failing = ShowMarks(m_session.Mark(settings));
    AddStatusLine(Cp932("変換後のﾌｧｲﾙ名一覧を更新しました。"));
    if (failing > 0)
        AddStatusLine(FormatText(Cp932("変換できないﾌｧｲﾙが%d個あります。(赤い行)"), failing));
    return 0;
}

int CFyloraDlg::ShowMarks(int failing)
{
    m_fileList->MarksChanged();
    return failing;
}

int CFyloraDlg::ReadSelectedRecord(NameRecord& rec, const ConvertSettings& settings)
{
    int row = FirstSelectedRow();
    if (row < 0 && m_fileList->rowCount() > 0) {
        // Selecting a row restarts the analysis once more, like any selection.
        SelectFirstRow();
        row = FirstSelectedRow();
    }
    if (row >= 0) {
        CopyField(rec.name, m_fileList->Text(row, FileListModel::CurrentName));
        CopyField(rec.path, m_fileList->Text(row, FileListModel::CurrentPath));
    }
    CopyField(rec.markText, settings.markDelim);
    return m_parsePreview->Parse(rec);
}

void CFyloraDlg::SelectFirstRow()
{
    if (m_fileList->rowCount() == 0)
        return;
    const QModelIndex first = m_fileList->index(0, 0);
    m_ui->IDC_FILE_LIST->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The previews show this row, so the list shows it too, wherever it was scrolled.
    m_ui->IDC_FILE_LIST->scrollTo(first);
}

int CFyloraDlg::FirstSelectedRow() const
{
    int first = -1;
    for (const QItemSelectionRange& range : m_ui->IDC_FILE_LIST->selectionModel()->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first;
}
