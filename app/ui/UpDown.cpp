/*
 * Steps the number in an edit box from two sources, clicks on the arrows and the Up and Down keys
 * pressed in the buddy, which both end in Step. The number is read from the buddy's text at each
 * step and not stored here, so typing and stepping cannot drift apart. The keys arrive through the
 * event filter that SetBuddy installs.
 */
#include "UpDown.h"

#include "InputChecks.h"
#include "QtText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QToolButton* MakeArrow(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // The buddy keeps the focus, as with a spin box: the arrows are for the mouse.
    button->setFocusPolicy(Qt::NoFocus);
    // The two arrows share the buddy's height, however small that makes them.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    button->setMinimumSize(16, 1);
    button->setMaximumWidth(16);
    return button;
}

} // namespace

CUpDown::CUpDown(QWidget* parent)
    : QWidget(parent)
    , m_up(MakeArrow(Qt::UpArrow, this))
    , m_down(MakeArrow(Qt::DownArrow, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDown::SetBuddy(QLineEdit* buddy)
{
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy) {
        m_buddy->installEventFilter(this);
        setFixedHeight(m_buddy->sizeHint().height());
    }
}

bool CUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps the two keys from the edit box; while the control is disabled they
        // pass through to it.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Step's std::clamp needs minimum <= maximum. The text shown stays as it is until the next step.
void CUpDown::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void CUpDown::Step(int delta)
{
    if (!m_buddy)
        return;
    // The step comes before the clamp: in a range of 1 to 99, 99 stepped up gives 100 and stays
    // 99, while 200 stepped down gives 199 and lands on 99.
    const int value = LeadingNumber(qttext::toCp932(m_buddy->text())) + delta;
    m_buddy->setText(QString::number(std::clamp(value, m_minimum, m_maximum)));
}
