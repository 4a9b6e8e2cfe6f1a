#pragma once

// An up-down control: two small arrow buttons beside an edit box, its buddy, that
// step the number the buddy shows and write the new number into it; the up and down
// arrow keys in the buddy do the same. The control keeps no range of its own: the
// buddy's owner corrects every value it does not accept when the text changes.

#include <QWidget>

class QLineEdit;
class QToolButton;

class CUpDown : public QWidget {
    Q_OBJECT

public:
    explicit CUpDown(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step(int delta);

    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_buddy = nullptr;
};
