/*
 * Presents the session's rows to Qt's views and wraps changes to them in the notifications a view
 * needs. The rows, marks and dates live in the session; the model holds references to it, so the
 * session must outlive the model. Marks and dates are looked up by row number, which is why
 * insertions, removals and replacements drop them first, while a shift carries the dates along.
 * Painting goes through data, which asks for a failure mark, then a date origin, then the raw-name
 * mark.
 */
#include "FileListModel.h"

#include "PhotoDateText.h"
#include "QtText.h"
#include "RowMarkIcon.h"
#include "RowMarkText.h"

#include <QColor>

#include <algorithm>
#include <utility>

FileListModel::FileListModel(RenameSession& session, QObject* parent)
    : QAbstractTableModel(parent)
    , m_session(session)
    , m_rows(session.Rows())
{
}

// Called before the rows change: after an insertion or removal the old marks and dates would
// describe other files under the same row numbers.
void FileListModel::RowsChanging()
{
    m_session.Marks().clear();
    m_session.Dates().clear();
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::ForegroundRole || role == Qt::ToolTipRole || role == Qt::DecorationRole) {
        // A row that will fail says so before anything else.
        if (QVariant mark = MarkData(index, role); mark.isValid())
            return mark;
        // Reached only when the row has no failure mark for this role, so a failing row stays red
        // even if its date came from the file time.
        if (QVariant origin = DateOriginData(index.row(), role); origin.isValid())
            return origin;
    }
    const Row& row = m_rows[std::size_t(index.row())];
    // The current name answers its non-display roles from the row's form; the other columns have
    // nothing more to show.
    if (index.column() == CurrentName && role != Qt::DisplayRole)
        return RawNameMark(row.form, role);
    if (role != Qt::DisplayRole)
        return {};
    return qttext::toQString(row[index.column()]);
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CurrentPath:
        return QStringLiteral("現在のﾊﾟｽ");
    case CurrentName:
        return QStringLiteral("現在のﾌｧｲﾙ名");
    case OutputPath:
        return QStringLiteral("出力先のﾊﾟｽ");
    case ConvertedName:
        return QStringLiteral("変換後ﾌｧｲﾙ名");
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Only brackets change with the reset signals. Marks and dates are not dropped here, so change has
// to leave them matching the new rows.
void FileListModel::Reset(const std::function<void()>& change)
{
    beginResetModel();
    change();
    endResetModel();
}

int FileListModel::InsertRow(int index, Row row)
{
    // In a list of 5 rows, index 9 becomes 5 and appends, and -1 becomes 0. The iterator stays
    // valid up to the insert because RowsChanging leaves m_rows alone.
    const auto at = m_rows.begin() + std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(m_rows.size()));
    const int position = int(at - m_rows.begin());
    RowsChanging();
    beginInsertRows(QModelIndex(), position, position);
    m_rows.insert(at, std::move(row));
    endInsertRows();
    return position;
}

void FileListModel::SetRows(std::vector<Row> rows)
{
    RowsChanging();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void FileListModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    RowsChanging();
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void FileListModel::RemoveRuns(const std::vector<RowRun>& runs)
{
    if (runs.empty())
        return;
    RowsChanging();
    if (runs.size() == 1) {
        beginRemoveRows(QModelIndex(), runs.front().first, runs.front().last);
        m_rows.erase(m_rows.begin() + runs.front().first, m_rows.begin() + runs.front().last + 1);
        endRemoveRows();
        return;
    }
    beginResetModel();
    // Each kept row moves once, to the place the rows removed before it leave free.
    auto write = m_rows.begin() + runs.front().first;
    // With 10 rows and runs 2-3 and 6-6, rows 4-5 move to 2-3, then rows 7-9 move to 4-6; write
    // ends at 7 and the last three places are erased. The runs must be ascending and must not
    // overlap.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto keptFrom = m_rows.begin() + runs[i].last + 1;
        const auto keptTo = i + 1 < runs.size() ? m_rows.begin() + runs[i + 1].first : m_rows.end();
        write = std::move(keptFrom, keptTo, write);
    }
    m_rows.erase(write, m_rows.end());
    endResetModel();
}

void FileListModel::ShiftRuns(const std::vector<RowRun>& runs, int step)
{
    if (runs.empty())
        return;
    // Marks are dropped but dates are kept, so RowsChanging, which clears both, is not used here.
    m_session.Marks().clear();
    // The dates belong to the files, so they move with their rows.
    if (HasDates())
        ::ShiftRuns(m_session.Dates(), runs, step);
    ::ShiftRuns(m_rows, runs, step);
    // The range also covers the row that a run displaces: run 3-4 moved by -1 repaints rows 2 to
    // 4, since the old row 2 now stands at 4.
    const int top = std::min(runs.front().first, runs.front().first + step);
    const int bottom = std::max(runs.back().last, runs.back().last + step);
    emit dataChanged(index(top, 0), index(bottom, ColumnCount - 1), {Qt::DisplayRole});
}

const CString& FileListModel::Text(int row, Column column) const
{
    // A shared empty text lets a missing row be answered by reference. A reference to a real cell
    // holds only until the rows change.
    static const CString none;
    return row >= 0 && row < rowCount() ? m_rows[std::size_t(row)][column] : none;
}

void FileListModel::SetText(int row, Column column, CString text)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows[std::size_t(row)][column] = std::move(text);
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void FileListModel::SetOutputColumns(int row, std::string_view path, std::string_view name)
{
    if (row < 0 || row >= rowCount())
        return;
    Row& cells = m_rows[std::size_t(row)];
    AssignText(cells[OutputPath], path);
    AssignText(cells[ConvertedName], name);
}

// rows is cut to the list's length, and zero or fewer sends no signal, so the last index always
// exists.
void FileListModel::OutputColumnsChanged(int rows)
{
    rows = std::min(rows, rowCount());
    if (rows > 0)
        emit dataChanged(index(0, OutputPath), index(rows - 1, ConvertedName), {Qt::DisplayRole});
}

void FileListModel::MarksChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                         {Qt::ForegroundRole, Qt::ToolTipRole, Qt::DecorationRole});
}

// An unchanged setting returns early and spares the view a repaint. Decoration is not among the
// roles because a date origin brings no icon.
void FileListModel::ShowDateOrigins(bool show)
{
    if (show == m_showDateOrigins)
        return;
    m_showDateOrigins = show;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ForegroundRole, Qt::ToolTipRole});
}

QVariant FileListModel::DateOriginData(int row, int role) const
{
    const platform::PhotoDate date = Date(row);
    // Only a date that came from the file's time is pointed out; for the rest the invalid answer
    // lets data go on to the raw-name mark.
    if (!m_showDateOrigins || date.Source() != platform::DateSource::FileTime)
        return {};
    if (role == Qt::ForegroundRole)
        return QColor(0x99, 0x55, 0x00);
    if (role == Qt::ToolTipRole)
        return FallbackDateOrigin(date);
    return {};
}

QVariant FileListModel::MarkData(const QModelIndex& index, int role) const
{
    const RowMark mark = Mark(index.row());
    switch (role) {
    case Qt::ForegroundRole:
        return WillFail(mark) ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::DecorationRole:
        // The sign stands beside the new name, which is what fails.
        if (!WillFail(mark) || index.column() != ConvertedName)
            return {};
        // Made when a failing row is first drawn and then reused for the others; the member is
        // mutable because data is const.
        if (m_failingIcon.isNull())
            m_failingIcon = FailingRowIcon();
        return m_failingIcon;
    // data passes on just three roles, so this branch serves the tooltip. An empty reason becomes
    // an invalid QVariant, which lets data try the date origin next.
    default: {
        const QString reason = MarkReason(mark);
        return reason.isEmpty() ? QVariant() : QVariant(reason);
    }
    }
}
