#pragma once

// An up-down control: two small arrow buttons beside an edit box, its buddy, that
// step the number the buddy shows and write the new number into it; the up and down
// arrow keys in the buddy do the same, within the control's range: a step from a
// number outside it lands on its nearer end.

#include <QWidget>

#include <limits>

class QLineEdit;
class QToolButton;

class CUpDown : public QWidget {
    Q_OBJECT

public:
    explicit CUpDown(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);
    void SetRange(int minimum, int maximum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step(int delta);

    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_buddy = nullptr;
    int m_minimum = std::numeric_limits<int>::min();
    int m_maximum = std::numeric_limits<int>::max();
};
