#pragma once

// The four stage messages of the refresh pipeline. A timer's expiry posts one of them
// to the main dialog; the queue delivers them one at a time in posting order, so each
// stage runs to completion before the next begins.

#include <QEvent>

#include <cstdio>

inline constexpr auto UWM_REFRESH_LIST = QEvent::Type(QEvent::User + 100);
inline constexpr auto UWM_REFRESH_ANALYSIS = QEvent::Type(QEvent::User + 101);
inline constexpr auto UWM_REFRESH_RESULT_LIST = QEvent::Type(QEvent::User + 102);
inline constexpr auto UWM_REFRESH_RESULT_PREVIEW = QEvent::Type(QEvent::User + 103);

class StageEvent : public QEvent {
public:
    // flag travels along a chain and decides which timer the next stage starts; file
    // is the open export file, which only UWM_REFRESH_RESULT_LIST carries.
    StageEvent(Type type, int flag, std::FILE* file = nullptr)
        : QEvent(type)
        , m_flag(flag)
        , m_file(file)
    {
    }

    int flag() const { return m_flag; }
    std::FILE* file() const { return m_file; }

private:
    int m_flag;
    std::FILE* m_file;
};
