#pragma once

#include "engine/DrawSurface.h"

#include <QPoint>

class QPainter;

// Paints the engine's segments with a QPainter in its current font: each text on an
// opaque cell of its background colour, the cells one after the other along a line
// whose top left is origin.
class PainterSurface : public DrawSurface {
public:
    PainterSurface(QPainter& painter, QPoint origin);
    void drawSegment(std::string_view text, Rgb textColor, Rgb background) override;

private:
    QPainter& m_painter;
    int m_x;
    int m_top;
};
