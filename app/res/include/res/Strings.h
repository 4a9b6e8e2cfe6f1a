#pragma once

#include <QString>

namespace res {
// String 101: the main dialog's about item, with A as its access key.
inline QString aboutMenuText()
{
    return QStringLiteral("Fylora のﾊﾞｰｼﾞｮﾝ情報(&A)...");
}
} // namespace res
