/*
 * Maps the result of a move to the sentence that explains it. Results that a row mark can foresee
 * borrow the mark's wording through MarkReason, and the rest have fixed texts here. Only an
 * occupied destination needs more than the result itself: the caller's flag and then the disk
 * decide between three marks.
 */
#include "MoveFailureText.h"

#include "FixedText.h"
#include "QtText.h"
#include "RowMarkText.h"

#include "platform/filesystem.h"

CString MoveFailureReason(platform::MoveResult result, const CString& destination, bool nameTakenByEarlierRow)
{
    using platform::MoveResult;
    // A reason that the marks foresee is told in their words, so that a red row's
    // tooltip before 変換 and its line after it read the same.
    const auto marked = [](RowMark mark) { return qttext::toCp932(MarkReason(mark)); };
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a MoveResult added later.
    switch (result) {
    case MoveResult::DestinationExists: {
        // The flag is tested before the disk, which could show that something is there but not
        // that an earlier row put it there.
        if (nameTakenByEarlierRow)
            return marked(RowMark::SameDestination);
        // The path is looked up now, after the failed move. If the lookup comes back empty, the
        // wording for an existing file is used.
        const auto inTheWay = platform::statPath(destination);
        return marked(inTheWay && inTheWay->isDirectory ? RowMark::FolderInTheWay : RowMark::DestinationExists);
    }
    case MoveResult::FolderMissing:
        return marked(RowMark::FolderMissing);
    case MoveResult::CaseClash:
        return marked(RowMark::CaseClash);
    case MoveResult::CaseClashWithEarlierMove:
        return marked(RowMark::CaseClashWithRow);
    case MoveResult::RefusedCharacter:
        return marked(RowMark::RefusedCharacter);
    case MoveResult::TrailingDotOrSpace:
        return marked(RowMark::TrailingDotOrSpace);
    case MoveResult::NameTooLongForDisk:
        return marked(RowMark::NameTooLongForDisk);
    case MoveResult::SeparatorInName:
        return marked(RowMark::SeparatorInName);
    case MoveResult::UnlistableCharacter:
        return marked(RowMark::UnlistableCharacter);
    // Both results share one mark, so the user reads the same reason for a bad name and a bad
    // path.
    case MoveResult::InvalidName:
    case MoveResult::InvalidPath:
        return marked(RowMark::InvalidName);
    // The others show only when the pass meets the disk.
    case MoveResult::SourceMissing:
        return Cp932("元のﾌｧｲﾙが見つからないため変更できません。");
    case MoveResult::PermissionDenied:
        return Cp932("書き込みが許可されていないため変更できません。");
    case MoveResult::NameTooLong:
        return Cp932("ﾌｧｲﾙ名が長すぎるため変更できません。");
    case MoveResult::NoSpace:
        return Cp932("ﾃﾞｨｽｸに空きがないため変更できません。");
    case MoveResult::NotRegularFile:
        return Cp932("通常のﾌｧｲﾙではないため別のﾃﾞｨｽｸへ移動できません。");
    case MoveResult::InUse:
        return Cp932("他のﾌﾟﾛｸﾞﾗﾑが使用中か書き換え中のため変更できません。");
    case MoveResult::Other:
        return Cp932("予期しないｴﾗｰのため変更できません。");
    case MoveResult::Moved:
        break;
    }
    return {};
}
