/*
 * Maps the marks of a plan and the results of a pass to fixed words. Where both can meet the same
 * obstacle they share the word, such as "file-exists", so a script matches one word before and
 * after --apply. A changed word changes the tool's output for scripts.
 */
#include "RowWords.h"

// The switch has no default, so a compiler that warns of unhandled enumerators can point out a new
// mark; a value without a case gets "failed".
std::string_view MarkWord(RowMark mark, CutText cut)
{
    switch (mark) {
    case RowMark::Unchanged:
        return "unchanged";
    case RowMark::Renames:
        return "renames";
    case RowMark::IntoNewFolder:
        return "creates-output-folder";
    case RowMark::NotConverted:
        // This mark alone needs cut to tell its reasons apart. None and Name leave the inner
        // switch and share the general word below it.
        switch (cut) {
        case CutText::Element:
            return "element-too-long";
        case CutText::Extension:
            return "extension-too-long";
        case CutText::NoDate:
            return "no-date-taken";
        case CutText::None:
        case CutText::Name:
            break;
        }
        return "name-too-long";
    case RowMark::InvalidName:
        return "invalid-name";
    case RowMark::SameDestination:
        return "same-name-as-earlier-row";
    case RowMark::DestinationExists:
        return "file-exists";
    case RowMark::FolderInTheWay:
        return "folder-exists";
    case RowMark::FolderMissing:
        return "output-folder-missing";
    case RowMark::WaitsForFailedRow:
        return "waits-for-failing-row";
    case RowMark::CaseClashWithRow:
        return "case-clash-with-earlier-row";
    case RowMark::CaseClash:
        return "case-clash-with-existing-file";
    case RowMark::RefusedCharacter:
        return "character-refused-by-disk";
    case RowMark::TrailingDotOrSpace:
        return "trailing-dot-or-space";
    case RowMark::NameTooLongForDisk:
        return "name-too-long-for-disk";
    case RowMark::SeparatorInName:
        return "separator-in-name";
    case RowMark::UnlistableCharacter:
        return "unlistable-character";
    }
    return "failed";
}

// Despite its name it also takes Moved, so RowStatus() can pass it any outcome the pass kept.
std::string_view MoveFailureWord(platform::MoveResult result, bool takenByEarlierRow)
{
    using platform::MoveResult;
    switch (result) {
    case MoveResult::Moved:
        return kRenamedWord;
    case MoveResult::DestinationExists:
        // The move reports just that the name is taken. The flag tells a clash within the pass,
        // which the rules can cure, from a file that was there already.
        return takenByEarlierRow ? "same-name-as-earlier-row" : "file-exists";
    case MoveResult::SourceMissing:
        return "source-missing";
    case MoveResult::FolderMissing:
        return "output-folder-missing";
    case MoveResult::PermissionDenied:
        return "permission-denied";
    case MoveResult::NameTooLong:
        return "name-too-long";
    case MoveResult::NoSpace:
        return "no-space";
    case MoveResult::NotRegularFile:
        return "not-a-regular-file";
    case MoveResult::InUse:
        return "in-use";
    case MoveResult::InvalidName:
        return "invalid-name";
    case MoveResult::InvalidPath:
        return "invalid-path";
    case MoveResult::CaseClash:
        return "case-clash-with-existing-file";
    case MoveResult::CaseClashWithEarlierMove:
        return "case-clash-with-earlier-row";
    case MoveResult::RefusedCharacter:
        return "character-refused-by-disk";
    case MoveResult::TrailingDotOrSpace:
        return "trailing-dot-or-space";
    // Kept apart from "name-too-long" above: the two results have words of their own.
    case MoveResult::NameTooLongForDisk:
        return "name-too-long-for-disk";
    case MoveResult::SeparatorInName:
        return "separator-in-name";
    case MoveResult::UnlistableCharacter:
        return "unlistable-character";
    // A failure without a word of its own becomes "failed".
    case MoveResult::Other:
        break;
    }
    return "failed";
}
