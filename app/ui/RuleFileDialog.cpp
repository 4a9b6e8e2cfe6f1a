/*
 * Asks for a rule file to save or load. ChooseRuleFile builds the request and passes it to the
 * installed handler or, when there is none, to AskUser, which runs a modal dialog; both answer
 * with a path or nothing.
 */
#include "RuleFileDialog.h"

#include <QFileDialog>

namespace {

// Returns a reference so that SetRuleFileHandler can assign through it. The static is built on
// first use, and starts out empty.
RuleFileHandler& handler()
{
    static RuleFileHandler installed;
    return installed;
}

// Without a dot, as setDefaultSuffix and the filter pattern both use it.
constexpr char kSuffix[] = "fylora-rules";

std::optional<QString> AskUser(QWidget* owner, const RuleFileRequest& request)
{
    // The desktop's own dialog would speak the desktop's language; the toolkit's
    // speaks the program's.
    QFileDialog dialog(owner, request.title, request.startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("ﾙｰﾙﾌｧｲﾙ (*.%1)").arg(QLatin1String(kSuffix)),
                           QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    if (request.use == RuleFileUse::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // A name typed without a suffix gets this one: "a" becomes "a.fylora-rules".
        dialog.setDefaultSuffix(QLatin1String(kSuffix));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

} // namespace

std::optional<QString> ChooseRuleFile(QWidget* owner, RuleFileUse use, const QString& startFolder)
{
    const RuleFileRequest request{use,
                                  use == RuleFileUse::Save ? QStringLiteral("ﾙｰﾙを保存") : QStringLiteral("ﾙｰﾙを読み込む"),
                                  startFolder};
    // An empty std::function tests false, which selects the real dialog.
    return handler() ? handler()(owner, request) : AskUser(owner, request);
}

void SetRuleFileHandler(RuleFileHandler newHandler)
{
    handler() = std::move(newHandler);
}
