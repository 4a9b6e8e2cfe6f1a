#pragma once

#include "engine/ElementOrder.h"
#include "platform/types.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class OrderDlg;
}

// What the editor shows for one piece: its name ("要素-3", "区切-2") and the text its
// slot of the working record held when the editor opened.
struct OrderLabel {
    CString name;
    CString text;
};

// The element order editor. It shows the pieces of one converted name in the order
// of the element order and lets the user move them, drop them, give a free delimiter
// position a text and choose where the sequence number stands. Drops, set texts and
// Redo change the element order at once; the list order and the number position are
// taken only on 登録, which ends exec() with QDialog::Accepted.
class COrderDlg : public QDialog {
    Q_OBJECT

public:
    explicit COrderDlg(QWidget* parent = nullptr);
    ~COrderDlg() override;

    // The program's one element order; the editor changes it in place.
    ElementOrder& order() { return m_order; }
    const ElementOrder& order() const { return m_order; }

    // Whether the main dialog's number and prefix switches are on: they decide, at
    // the next opening, whether the number buttons and the prefix line are enabled.
    void setUseSeq(bool useSeq) { m_useSeq = useSeq; }
    void setUsePrefix(bool usePrefix) { m_usePrefix = usePrefix; }

    // Every way of opening the window (exec, open, show) and of closing it passes
    // here, so the editor builds its contents on opening and drops its labels on
    // closing.
    void setVisible(bool visible) override;

    // 登録: stores the list order and the number position, then closes.
    void accept() override;

private:
    enum class DropShown { AsDeleted, AsSlash };

    void OnInitDialog();
    // Grows the window, where the screen has room, until every piece of the list is
    // shown whole and the wrapped texts above it have the lines they need.
    void FitToContent();
    void OnUp();
    void OnDown();
    void OnDel();
    void OnRedo();
    void OnSelChangeOrderList();
    void OnChangeDelimEdit();
    void OnDelimSet();

    void MakeLabels();
    void FillList(DropShown drops);
    const OrderLabel& LabelOf(std::uint32_t entry) const;
    void MoveSelected(int step);
    int SelectedRow() const;
    // The selected item when it names a delimiter, else -1.
    int SelectedDelimiterRow() const;
    std::uint32_t EntryAt(int row) const;
    CString ItemTextAt(int row) const;
    void RewriteItem(int row, const CString& text);
    void RefuseDelimText(const CString& message);

    std::unique_ptr<Ui::OrderDlg> m_ui;
    int m_seqRadio = 0; // 0: number in front, 1: behind, -1: no button checked
    ElementOrder m_order;
    bool m_useSeq = false;
    bool m_usePrefix = false;
    std::array<OrderLabel, kElementCount> m_elementLabels;
    std::array<OrderLabel, kDelimiterCount> m_delimLabels;
};
