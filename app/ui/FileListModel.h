#pragma once

// The file list as the view shows it: a view over the rename session's rows, four
// CP932 texts per row (current path, current file name, output path, converted file
// name), their marks and dates taken. The texts become QStrings only when the view
// asks for a row it shows, so the list stays fast with a million rows. The session's
// own stages change the rows between Reset's notifications.

#include "RawNameMarks.h"
#include "RowRuns.h"

#include "engine/ListRow.h"
#include "engine/RenameSession.h"
#include "engine/RowMarks.h"

#include "platform/photodate.h"

#include "platform/types.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

class FileListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using Row = ListRow;
    using Column = ListColumn;
    static constexpr Column CurrentPath = kCurrentPath;
    static constexpr Column CurrentName = kCurrentName;
    static constexpr Column OutputPath = kOutputPath;
    static constexpr Column ConvertedName = kConvertedName;
    static constexpr int ColumnCount = kListColumnCount;

    explicit FileListModel(RenameSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Tells the view that change replaces every row (a refill, a new order).
    void Reset(const std::function<void()>& change);
    // Inserts row at index (clamped to the list) and answers where the row went.
    int InsertRow(int index, Row row);
    // Replaces every row at once, in the order given.
    void SetRows(std::vector<Row> rows);
    void RemoveRow(int row);
    // Removes the rows of runs (from MergeRuns, inside the list) in one pass over the
    // list. A single run is reported as that removal, so the view keeps its place;
    // several are reported as a reset, since one removal signal per run would make the
    // view and the selection walk the list once per run.
    void RemoveRuns(const std::vector<RowRun>& runs);
    // Moves each run of rows one place up (step -1) or down (+1) as a block (see
    // ShiftRuns). Only the texts move: the selection stays at the row numbers it had,
    // and the caller selects the rows at their new places.
    void ShiftRuns(const std::vector<RowRun>& runs, int step);

    const std::vector<Row>& Rows() const { return m_session.Rows(); }
    // row must exist.
    const Row& RowAt(int row) const { return Rows()[std::size_t(row)]; }
    // The text of a cell; empty for a row that does not exist, as a list control
    // answers.
    const CString& Text(int row, Column column) const;
    // Does nothing for a row that does not exist.
    void SetText(int row, Column column, CString text);

    // The converted-list pass writes columns 2 and 3 of every row. One notification
    // per cell would cost the view more than the pass itself at a million rows, so
    // SetOutputColumns tells the view nothing, and OutputColumnsChanged then tells it
    // once about the first rows rows. The texts are assigned in place, so a pass that
    // runs again over the same rows reuses their storage.
    void SetOutputColumns(int row, std::string_view path, std::string_view name);
    void OutputColumnsChanged(int rows);

    // What the batch rename would do with each row, one mark per row, as the session
    // marked them: a row that will fail is shown in red, with a sign beside its new
    // name and its reason as a tooltip. Any change of the rows themselves drops the
    // marks until the converted list is recomputed.
    void MarksChanged();
    RowMark Mark(int row) const { return m_session.Mark(std::size_t(row)); }

    // The date taken of every row, read when a rule needs it. Rows moved up or down
    // keep theirs; any other change of the rows drops them. A row with no date read
    // answers an unread date.
    void SetDates(std::vector<platform::PhotoDate> dates) { m_session.Dates() = std::move(dates); }
    bool HasDates() const { return m_session.HasDates(); }
    platform::PhotoDate Date(int row) const { return row >= 0 ? m_session.Date(std::size_t(row)) : platform::PhotoDate{}; }
    // While the date-taken prefix is chosen, a row named by its file's time rather
    // than its date taken is shown in another colour, and its tooltip says why.
    void ShowDateOrigins(bool show);

private:
    QVariant MarkData(const QModelIndex& index, int role) const;
    QVariant DateOriginData(int row, int role) const;

    // Drops the marks and the dates, which belong to the rows as they were.
    void RowsChanging();

    RenameSession& m_session;
    std::vector<Row>& m_rows;
    bool m_showDateOrigins = false;
    mutable QIcon m_failingIcon;
};
