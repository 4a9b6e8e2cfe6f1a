/*
 * Gathers the PNGs of six sizes from the Qt resources into one QIcon.
 */
#include "res/Resources.h"

namespace res {

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/fylora-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace res
