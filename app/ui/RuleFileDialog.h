#pragma once

// The file dialog of ﾌｧｲﾙ > ﾙｰﾙを保存... and ﾌｧｲﾙ > ﾙｰﾙを読み込む...: the toolkit's own
// dialog, which speaks Japanese with the rest of the window, listing rule-set files.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

enum class RuleFileUse { Save, Load };

// What the dialog shows: its use, its title and the folder it starts in.
struct RuleFileRequest {
    RuleFileUse use = RuleFileUse::Load;
    QString title;
    QString startFolder;
};

// The file the user chose to save into (an existing one only once the dialog has
// asked whether to replace it) or to load from; nothing for a cancel.
std::optional<QString> ChooseRuleFile(QWidget* owner, RuleFileUse use, const QString& startFolder);

// Answers a request with the chosen file, or nothing for a cancel.
using RuleFileHandler = std::function<std::optional<QString>(QWidget* owner, const RuleFileRequest&)>;

// Installs a handler in place of the real dialog, for tests; an empty handler
// restores the dialog.
void SetRuleFileHandler(RuleFileHandler handler);
