/*
 * Maps a row's mark to its tooltip sentence, most of them saying why the rename cannot happen.
 */
#include "RowMarkText.h"

QString MarkReason(RowMark mark)
{
    switch (mark) {
    case RowMark::NotConverted:
        return QStringLiteral("ﾌｧｲﾙ名が長すぎるため変換しません。");
    // Speaks of the row above, so it suits the later of two rows with one destination.
    case RowMark::SameDestination:
        return QStringLiteral("上の行と同じﾌｧｲﾙ名になるため変更できません。");
    case RowMark::DestinationExists:
        return QStringLiteral("同じ名前のﾌｧｲﾙが既にあるため変更できません。");
    case RowMark::FolderInTheWay:
        return QStringLiteral("同じ名前のﾌｫﾙﾀﾞが既にあるため変更できません。");
    case RowMark::WaitsForFailedRow:
        return QStringLiteral("同じ名前のﾌｧｲﾙの行が変更できないため変更できません。");
    case RowMark::CaseClashWithRow:
        return QStringLiteral("上の行と大文字と小文字だけが違うﾌｧｲﾙ名になるため変更できません。");
    // Here the clash is with a name that already exists, not with another row's new name.
    case RowMark::CaseClash:
        return QStringLiteral("大文字と小文字だけが違う名前が既にあるため変更できません。");
    case RowMark::RefusedCharacter:
        return QStringLiteral("出力先のﾃﾞｨｽｸでは使えない文字 (\" * : < > ? |) がﾌｧｲﾙ名にあるため変更できません。");
    case RowMark::TrailingDotOrSpace:
        return QStringLiteral("出力先のﾃﾞｨｽｸではﾌｧｲﾙ名の最後に点や空白を使えないため変更できません。");
    case RowMark::NameTooLongForDisk:
        return QStringLiteral("ﾌｧｲﾙ名が出力先のﾃﾞｨｽｸには長すぎるため変更できません。");
    case RowMark::FolderMissing:
        return QStringLiteral("出力先のﾌｫﾙﾀﾞがないため変更できません。");
    // Not a failure: the text says the folder will be created during the conversion.
    case RowMark::IntoNewFolder:
        return QStringLiteral("出力先のﾌｫﾙﾀﾞがないため、変換の時に作成します。");
    // Three different causes share one text, that the name cannot be used for a file.
    case RowMark::InvalidName:
    case RowMark::SeparatorInName:
    case RowMark::UnlistableCharacter:
        return QStringLiteral("ﾌｧｲﾙ名に使えない名前のため変更できません。");
    // Listed instead of a default label, so a compiler that checks switches over enums can point
    // out a mark without a text.
    case RowMark::Unchanged:
    case RowMark::Renames:
        break;
    }
    return {};
}
