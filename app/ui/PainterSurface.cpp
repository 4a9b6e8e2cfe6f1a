/*
 * Draws text segments from left to right on one line. Each call advances m_x by the width it
 * painted, so the order of the calls is the order on screen.
 */
#include "PainterSurface.h"

#include "QtText.h"

#include <QPainter>

namespace {

QColor ToColor(Rgb rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

} // namespace

PainterSurface::PainterSurface(QPainter& painter, QPoint origin)
    : m_painter(painter)
    , m_x(origin.x())
    , m_top(origin.y())
{
}

void PainterSurface::drawSegment(std::string_view text, Rgb textColor, Rgb background)
{
    if (text.empty())
        return;
    const QString shown = qttext::toQString(text);
    const QFontMetrics metrics = m_painter.fontMetrics();
    const int width = metrics.horizontalAdvance(shown);
    m_painter.fillRect(QRect(m_x, m_top, width, metrics.height()), ToColor(background));
    m_painter.setPen(ToColor(textColor));
    // drawText places the baseline at this point, so the ascent is added to the cell's top.
    m_painter.drawText(QPoint(m_x, m_top + metrics.ascent()), shown);
    m_x += width;
}
