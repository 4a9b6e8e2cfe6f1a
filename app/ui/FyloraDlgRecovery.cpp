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
class RecoveryReport final : public SessionObserver {
public:
    explicit RecoveryReport(CFyloraDlg& dialog)
        : m_dialog(dialog)
    {
    }

    void moveFailed(std::size_t, const PlannedMove& move, platform::MoveResult result, bool) override
    {
        m_dialog.AddStatusLine(FormatText(Cp932("ﾌｧｲﾙを移動できませんでした。 (%s) %s"), move.source.c_str(),
                                          MoveFailureReason(result, move.destination).c_str()));
    }

private:
    CFyloraDlg& m_dialog;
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
    auto pass = UnfinishedPass::Find(m_session.JournalDir());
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
    RecoveryReport report(*this);
    const PassOutcome recovery = RunPass(
        [&](SessionObserver& observer) {
            return m_session.Recover(*pass, takeBack, observer, [this](const CString& kept) {
                AddStatusLine(FormatText(Cp932("前回の処理の複製を残しました。 (%s)"), kept.c_str()));
            });
        },
        report);
    if (recovery.run.beginError)
        return;
    AddStatusLine(FormatText(takeBack ? Cp932("★前回の処理を元に戻す★ %d個のﾌｧｲﾙ名を戻しました。")
                                      : Cp932("★前回の処理を完了★ %d個のﾌｧｲﾙ名を変更しました。"),
                             recovery.done));
}
