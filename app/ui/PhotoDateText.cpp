/*
 * Puts the reason a date taken is missing into Japanese, as CP932 bytes, and wraps that in a full
 * sentence as a QString for the tooltip.
 */
#include "PhotoDateText.h"

#include "FixedText.h"
#include "QtText.h"

CString MissingDateReason(platform::FallbackReason reason)
{
    switch (reason) {
    case platform::FallbackReason::NotImage:
        return Cp932("画像ﾌｧｲﾙではありません");
    case platform::FallbackReason::Damaged:
        return Cp932("ﾒﾀﾃﾞｰﾀが壊れています");
    case platform::FallbackReason::TooLarge:
        return Cp932("ﾒﾀﾃﾞｰﾀが大きすぎるため読みません");
    case platform::FallbackReason::Unreadable:
        return Cp932("ﾌｧｲﾙを読めません");
    default:
        // A reason without a case above gets this general text, that no date is recorded.
        return Cp932("撮影日時の記録がありません");
    }
}

QString FallbackDateOrigin(platform::PhotoDate date)
{
    return QStringLiteral("撮影日時の代わりにﾌｧｲﾙの更新日時を使用します。 (%1)")
        .arg(qttext::toQString(MissingDateReason(date.Reason())));
}
