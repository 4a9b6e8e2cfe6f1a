#include "OrderDlg.h"

#include "AnsiValidator.h"
#include "FixedText.h"
#include "Fonts.h"
#include "InputChecks.h"
#include "MessageBox.h"
#include "QtText.h"
#include "ui_OrderDlg.h"

#include "platform/cp932.h"

#include <QListWidgetItem>
#include <QScreen>

#include <algorithm>

#include <string_view>

namespace {

// The names every item starts with: "要素-" and the number for an element, "区切-"
// and the number for a delimiter.
const CString& ElementName()
{
    static const CString text = Cp932("要素-");
    return text;
}

const CString& DelimiterName()
{
    static const CString text = Cp932("区切-");
    return text;
}

// What a window manager's title bar and border take of the screen, at most.
constexpr int kFrameAllowance = 48;

// The "%s / \"%s\"" line of the editor: a name or caption, then a text in quotes.
CString NamedText(const CString& name, std::string_view text)
{
    return name + " / \"" + CString(text) + "\"";
}

// An item's text up to and including its first "/": the piece's name, which every
// rewrite of the item keeps.
CString NamePart(const CString& itemText)
{
    const std::size_t slash = cp932::find(itemText, '/');
    return slash == cp932::npos ? CString() : itemText.substr(0, slash + 1);
}

// The number after name at the start of text, when it is a digit from 1 to last;
// otherwise 0.
int NumberAfter(std::string_view text, const CString& name, int last)
{
    if (!text.starts_with(name) || text.size() <= name.size())
        return 0;
    const int digit = text[name.size()] - '0';
    return digit >= 1 && digit <= last ? digit : 0;
}

// The entry an item's text names by its leading "区切-n" or "要素-n"; 0 for none.
std::uint32_t EntryNamedBy(std::string_view itemText)
{
    if (const int n = NumberAfter(itemText, DelimiterName(), kDelimiterCount))
        return std::uint32_t(n) << 8;
    return std::uint32_t(NumberAfter(itemText, ElementName(), kElementCount));
}

} // namespace

COrderDlg::COrderDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::OrderDlg>())
{
    setFont(DialogFont());
    m_ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    MakeAnsiEdit(m_ui->IDC_DELIM_EDIT);

    connect(m_ui->IDC_ORDER_UP, &QPushButton::clicked, this, &COrderDlg::OnUp);
    connect(m_ui->IDC_ORDER_DOWN, &QPushButton::clicked, this, &COrderDlg::OnDown);
    connect(m_ui->IDC_ORDER_DEL, &QPushButton::clicked, this, &COrderDlg::OnDel);
    connect(m_ui->IDC_ORDER_REDO, &QPushButton::clicked, this, &COrderDlg::OnRedo);
    connect(m_ui->IDC_ORDER_LIST, &QListWidget::itemSelectionChanged, this, &COrderDlg::OnSelChangeOrderList);
    connect(m_ui->IDC_DELIM_EDIT, &QLineEdit::textChanged, this, &COrderDlg::OnChangeDelimEdit);
    connect(m_ui->IDC_DELIM_SET, &QPushButton::clicked, this, &COrderDlg::OnDelimSet);
    connect(m_ui->IDOK, &QPushButton::clicked, this, &COrderDlg::accept);
    connect(m_ui->IDCANCEL, &QPushButton::clicked, this, &COrderDlg::reject);
}

COrderDlg::~COrderDlg() = default;

void COrderDlg::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        OnInitDialog();
        FitToContent();
    }
    const bool closing = !visible && isVisible();
    QDialog::setVisible(visible);
    if (closing) {
        // The labels describe the record of one opening; the next opening makes its own.
        m_elementLabels = {};
        m_delimLabels = {};
    }
}

void COrderDlg::OnInitDialog()
{
    // The widgets live on between openings, so whatever the last opening left in the
    // list and the delimiter box is put back to the state the form starts in.
    m_ui->IDC_ORDER_LIST->clear();
    m_ui->IDC_DELIM_EDIT->clear();
    m_ui->IDC_DELIM_EDIT->setEnabled(false);
    m_ui->IDC_DELIM_SET->setEnabled(false);

    m_ui->IDC_SEQ_FRONT->setEnabled(m_useSeq);
    m_ui->IDC_SEQ_BACK->setEnabled(m_useSeq);
    m_ui->IDC_PREFIX_LABEL->setEnabled(m_usePrefix);
    m_seqRadio = m_order.seqPosition() < 0 ? 1 : 0;

    const NameRecord& work = m_order.work();
    const CString prefixCaption = Cp932("ﾌﾟﾘﾌｨｯｸｽ");
    m_ui->IDC_PREFIX_LABEL->setText(
        qttext::toQString(m_usePrefix ? NamedText(prefixCaption, FieldText(work.prefix)) : prefixCaption));
    m_ui->IDC_EXT_LABEL->setText(qttext::toQString(NamedText(Cp932("拡張子"), FieldText(work.ext))));

    MakeLabels();
    FillList(DropShown::AsDeleted);
    (m_seqRadio == 1 ? m_ui->IDC_SEQ_BACK : m_ui->IDC_SEQ_FRONT)->setChecked(true);
}

void COrderDlg::FitToContent()
{
    // The list asks for the room of all its items. The wrapped texts above it would
    // each ask for one long line, so the window is as wide as the row of pieces asks
    // for and as tall as the texts then wrap to; on a small screen (or at a large
    // scale) the list scrolls rather than the window reaching beyond the screen.
    QListWidget* list = m_ui->IDC_ORDER_LIST;
    list->doItemsLayout();
    list->updateGeometry();
    const QMargins margins = layout()->contentsMargins();
    QSize room(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen* shown = screen())
        room = shown->availableGeometry().size() - QSize(kFrameAllowance, kFrameAllowance);
    const int width = std::min(margins.left() + m_ui->piecesRow->sizeHint().width() + margins.right(), room.width());
    const QSize fitted(width, std::min(layout()->totalHeightForWidth(width), room.height()));
    // A size the user has given the window is kept where it is large enough.
    resize(testAttribute(Qt::WA_Resized) ? size().expandedTo(fitted) : fitted);
}

void COrderDlg::MakeLabels()
{
    const NameRecord& work = m_order.work();
    for (int n = 1; n <= kElementCount; ++n)
        m_elementLabels[n - 1] = {ElementName() + char('0' + n), CString(FieldText(work.elements[n - 1]))};
    for (int n = 1; n <= kDelimiterCount; ++n)
        m_delimLabels[n - 1] = {DelimiterName() + char('0' + n), CString(FieldText(work.delims[n - 1]))};
}

// Opening words a dropped piece "Deleted!"; Redo shows the labels exactly as they
// were made, slash and all.
void COrderDlg::FillList(DropShown drops)
{
    for (const std::uint32_t entry : m_order.entries()) {
        const OrderLabel& label = LabelOf(entry);
        const bool dropped = drops == DropShown::AsDeleted && label.text == "/";
        auto* item = new QListWidgetItem(qttext::toQString(NamedText(label.name, dropped ? "Deleted!" : label.text)));
        item->setData(Qt::UserRole, entry);
        m_ui->IDC_ORDER_LIST->addItem(item);
    }
}

const OrderLabel& COrderDlg::LabelOf(std::uint32_t entry) const
{
    const int n = EntryNumber(entry);
    return IsElementEntry(entry) ? m_elementLabels[n - 1] : m_delimLabels[n - 1];
}

void COrderDlg::accept()
{
    m_seqRadio = m_ui->IDC_SEQ_FRONT->isChecked() ? 0 : m_ui->IDC_SEQ_BACK->isChecked() ? 1 : -1;

    CUIntArray entries;
    for (int row = 0; row < m_ui->IDC_ORDER_LIST->count(); ++row)
        entries.push_back(EntryAt(row));
    m_order.SetEntries(entries);

    if (m_seqRadio == 0)
        m_order.SetSeqPosition(SeqPosition::Front);
    else if (m_seqRadio == 1)
        m_order.SetSeqPosition(SeqPosition::Behind);
    QDialog::accept();
}

void COrderDlg::OnUp()
{
    MoveSelected(-1);
}

void COrderDlg::OnDown()
{
    MoveSelected(+1);
}

// The item itself moves, so its text and data value go along with it.
void COrderDlg::MoveSelected(int step)
{
    QListWidget* list = m_ui->IDC_ORDER_LIST;
    const int row = SelectedRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= list->count())
        return;
    list->insertItem(target, list->takeItem(row));
    list->setCurrentRow(target);
}

void COrderDlg::OnDel()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const CString text = NamePart(ItemTextAt(row)) + " Deleted!";
    RewriteItem(row, text);
    // The piece is named by the item's text, which every rewrite keeps at its start.
    if (const std::uint32_t entry = EntryNamedBy(text))
        m_order.MarkDeleted(entry);
}

void COrderDlg::OnRedo()
{
    m_ui->IDC_ORDER_LIST->clear();
    m_order.RestoreDefaultOrder();
    FillList(DropShown::AsSlash);
}

// A delimiter position takes a text only where the loaded file has no delimiter of
// its own, or where that delimiter was dropped.
void COrderDlg::OnSelChangeOrderList()
{
    const int row = SelectedDelimiterRow();
    if (row < 0)
        return;
    const std::uint32_t entry = EntryAt(row);
    const char first = m_order.work().delims[EntryNumber(entry) - 1][0];
    const bool free = first == '\0' || first == '/';
    m_ui->IDC_DELIM_EDIT->setEnabled(free);
    m_ui->IDC_DELIM_SET->setEnabled(free);
    if (!free)
        m_ui->IDC_DELIM_EDIT->clear();
}

void COrderDlg::OnChangeDelimEdit()
{
    const CString text = qttext::toCp932(m_ui->IDC_DELIM_EDIT->text());
    if (HasForbiddenChar(text))
        RefuseDelimText(ForbiddenCharsMessage());
    else if (text.size() > kMaxGivenDelimiterBytes)
        RefuseDelimText(Cp932("入力できる区切り文字は半角2文字までです。"));
}

// Emptying the box changes its text once more; the empty text passes both tests.
void COrderDlg::RefuseDelimText(const CString& message)
{
    ShowMessage(this, message, MessageButtons::Ok, MessageIcon::Warning);
    m_ui->IDC_DELIM_EDIT->clear();
}

void COrderDlg::OnDelimSet()
{
    const int row = SelectedDelimiterRow();
    if (row < 0)
        return;
    const std::uint32_t entry = EntryAt(row);
    // The box refuses, as it is typed, any text that could not stand at a delimiter's
    // place, so what it holds now can be stored as it is.
    const CString text = qttext::toCp932(m_ui->IDC_DELIM_EDIT->text());
    RewriteItem(row, NamePart(ItemTextAt(row)) + " \"" + text + "\"");
    m_order.SetDelimiterText(EntryNumber(entry), text.c_str());
}

int COrderDlg::SelectedDelimiterRow() const
{
    const int row = SelectedRow();
    return row >= 0 && !IsElementEntry(EntryAt(row)) ? row : -1;
}

int COrderDlg::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = m_ui->IDC_ORDER_LIST->selectedItems();
    return selected.isEmpty() ? -1 : m_ui->IDC_ORDER_LIST->row(selected.front());
}

std::uint32_t COrderDlg::EntryAt(int row) const
{
    return m_ui->IDC_ORDER_LIST->item(row)->data(Qt::UserRole).toUInt();
}

CString COrderDlg::ItemTextAt(int row) const
{
    return qttext::toCp932(m_ui->IDC_ORDER_LIST->item(row)->text());
}

// A rewritten item keeps its place and its data value, and is left unselected.
void COrderDlg::RewriteItem(int row, const CString& text)
{
    m_ui->IDC_ORDER_LIST->item(row)->setText(qttext::toQString(text));
    m_ui->IDC_ORDER_LIST->setCurrentRow(-1);
}
