#include "FyloraDlg.h"

// At start: a pass that did not end (the program was killed, the machine lost power)
// is found from its journal, the user told what it left, and it is finished, taken
// back or left for the next start, as the user chooses.

#include "FixedText.h"
#include "MessageBox.h"
#include "MoveFailureText.h"

#include "engine/PassRecovery.h"

#include <QScopeGuard>

namespace {

// One line for each file that could not be moved, with the reason.
class RecoveryReport final : public RenameObserver {
public:
    RecoveryReport(CFyloraDlg& dialog, std::span<const PlannedMove> moves)
        : m_dialog(dialog)
        , m_moves(moves)
    {
    }

    int moved() const { return m_moved; }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        if (result == platform::MoveResult::Moved) {
            ++m_moved;
            return;
        }
        m_dialog.AddStatusLine(FormatText(Cp932("ﾌｧｲﾙを移動できませんでした。 (%s) %s"), m_moves[index].source.c_str(),
                                          MoveFailureReason(result, m_moves[index].destination).c_str()));
    }

private:
    CFyloraDlg& m_dialog;
    std::span<const PlannedMove> m_moves;
    int m_moved = 0;
};

CString WhatItLeft(const UnfinishedPass& pass)
{
    using Where = UnfinishedPass::Where;
    CString text = FormatText(Cp932("前回の処理が途中で終わっています。 (対象ﾌｫﾙﾀﾞ: %s)\n"),
                              pass.Contents().targetDir.c_str());
    text += FormatText(Cp932("新しい名前になったﾌｧｲﾙ: %d個\n元の名前のままのﾌｧｲﾙ: %d個\n一時的な名前のﾌｧｲﾙ: %d個\n"),
                       int(pass.Count(Where::Destination) + pass.Count(Where::Both)), int(pass.Count(Where::Source)),
                       int(pass.Count(Where::Temporary)));
    if (pass.Leftovers())
        text += FormatText(Cp932("別の名前で残った複製: %d個\n"), int(pass.Leftovers()));
    if (pass.Count(Where::Nowhere))
        text += FormatText(Cp932("見つからないﾌｧｲﾙ: %d個\n"), int(pass.Count(Where::Nowhere)));
    text += Cp932("\nはい: 残りを新しい名前にして完了します。\nいいえ: すべて元の名前に戻します。\n"
                  "ｷｬﾝｾﾙ: 今はそのままにします (次の起動時にもう一度尋ねます)。");
    return text;
}

} // namespace

void CFyloraDlg::RecoverUnfinishedPass()
{
    auto pass = UnfinishedPass::Find(JournalFolder());
    if (!pass)
        return;
    const MessageAnswer answer =
        ShowMessage(this, WhatItLeft(*pass), MessageButtons::YesNoCancel, MessageIcon::Question);
    if (answer != MessageAnswer::Yes && answer != MessageAnswer::No)
        return;
    const bool takeBack = answer == MessageAnswer::No;
    // As for 変換: the progress dialog must not let a stage run under the moves.
    HoldStages();
    const auto postHeld = qScopeGuard([this] { PostHeldStages(); });
    for (const CString& kept : pass->DropSecondCopies(takeBack))
        AddStatusLine(FormatText(Cp932("前回の処理の複製を残しました。 (%s)"), kept.c_str()));
    const std::vector<PlannedMove> moves = takeBack ? pass->TakingBackMoves() : pass->FinishingMoves();
    RecoveryReport report(*this, moves);
    const JournaledRunResult run =
        RunPass(moves, report, PassKind::Recovery, pass->Contents().targetDir, {});
    if (run.beginError)
        return;
    // A pass that did not reach every file is asked about again at the next start.
    if (!run.stopped && !run.recordError)
        pass->Settled(takeBack);
    AddStatusLine(FormatText(takeBack ? Cp932("★前回の処理を元に戻す★ %d個のﾌｧｲﾙ名を戻しました。")
                                      : Cp932("★前回の処理を完了★ %d個のﾌｧｲﾙ名を変更しました。"),
                             report.moved()));
}
