#include "RowMarkIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A red disc with a white cross, drawn at size pixels.
QPixmap FailingSign(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::red));
    const qreal margin = size / 16.0;
    painter.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    painter.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap));
    const qreal near = size * 0.32;
    const qreal far = size * 0.68;
    painter.drawLine(QPointF(near, near), QPointF(far, far));
    painter.drawLine(QPointF(near, far), QPointF(far, near));
    return pixmap;
}

} // namespace

QIcon FailingRowIcon()
{
    QIcon icon;
    // Two sizes, for screens scaled once and twice. The selected state gets the same
    // pixmaps, since a style would otherwise tint them with the selection's colour.
    for (const int size : {16, 32}) {
        const QPixmap sign = FailingSign(size);
        icon.addPixmap(sign, QIcon::Normal);
        icon.addPixmap(sign, QIcon::Selected);
    }
    return icon;
}
