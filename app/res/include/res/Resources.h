#pragma once

#include <QIcon>

namespace res {
// Icon 128: the application's icon in every size it ships.
QIcon appIcon();
} // namespace res
