#include "StructView.h"

#include "Fonts.h"
#include "PainterSurface.h"

#include <QPainter>

namespace {

// Where the line starts: a little space from the left edge and from the top.
constexpr QPoint kOrigin{5, 3};

} // namespace

CStructView::CStructView(QWidget* parent)
    : QWidget(parent)
{
    // Every paint covers the whole view with the buffer, so nothing needs to be
    // erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CStructView::InitBuffer()
{
    m_backBuffer = QImage(size(), QImage::Format_RGB32);
    m_backBuffer.fill(Qt::black);
}

void CStructView::SetRecord(const NameRecord& rec, const CUIntArray* list)
{
    m_record = rec;
    m_orderEntries = list;
}

void CStructView::Clear()
{
    m_record = NameRecord{};
    update();
}

void CStructView::Render(QPainter& painter) const
{
    painter.fillRect(QRect(QPoint(0, 0), m_backBuffer.size()), Qt::white);
    painter.setFont(PreviewFont());
    PainterSurface surface(painter, kOrigin);
    if (m_orderEntries)
        m_analyzer.DrawComposed(&surface, m_record, *m_orderEntries);
    else
        m_analyzer.DrawParsed(&surface, m_record);
}

void CStructView::paintEvent(QPaintEvent*)
{
    if (m_backBuffer.isNull())
        return;
    {
        QPainter buffer(&m_backBuffer);
        Render(buffer);
    }
    QPainter(this).drawImage(QPoint(0, 0), m_backBuffer);
}

void CStructView::resizeEvent(QResizeEvent* event)
{
    // A buffer narrower than the view would leave the rest of it unpainted, since the
    // view is opaque; before the dialog's first show there is none to follow.
    if (!m_backBuffer.isNull())
        InitBuffer();
    QWidget::resizeEvent(event);
}
