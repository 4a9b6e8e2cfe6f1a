// A Qt plugin that the installed-program test loads into Fylora through Qt's own
// QT_QPA_GENERIC_PLUGINS variable: it waits until the program's window is shown,
// prints its title and size, and closes it the way a user does. The program itself
// carries no hook for tests; this file is not part of it.
//
// With WINDOW_PROBE_AWAIT set, the probe waits further until a line of the status log
// holds that text, and prints that line and the target folder's box before closing.

#include <QApplication>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

class WindowWatcher : public QObject {
public:
    WindowWatcher()
    {
        connect(&m_poll, &QTimer::timeout, this, &WindowWatcher::look);
        m_poll.start(50);
    }

private:
    void look()
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible() || !window->isExposed() || window->title().isEmpty())
                continue;
            if (!m_shown) {
                m_shown = true;
                std::printf("shown: %s (%dx%d)\n", window->title().toUtf8().constData(),
                            window->width(), window->height());
                std::fflush(stdout);
            }
            if (!m_awaited.isEmpty() && !FoundAwaitedLine())
                return;
            m_poll.stop();
            window->close();
            return;
        }
    }

    bool FoundAwaitedLine()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const auto* log = widget->findChild<QListWidget*>(QStringLiteral("IDC_LOG"));
            const auto* target = widget->findChild<QLineEdit*>(QStringLiteral("IDC_TARGET_DIR"));
            if (!log || !target)
                continue;
            for (int row = 0; row < log->count(); ++row) {
                if (!log->item(row)->text().contains(m_awaited))
                    continue;
                std::printf("log: %s\ntarget: %s\n", log->item(row)->text().toUtf8().constData(),
                            target->text().toUtf8().constData());
                std::fflush(stdout);
                return true;
            }
        }
        return false;
    }

    QTimer m_poll;
    bool m_shown = false;
    const QString m_awaited = QString::fromUtf8(std::getenv("WINDOW_PROBE_AWAIT"));
};

} // namespace

class WindowProbe : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_probe.json")

public:
    QObject* create(const QString&, const QString&) override { return new WindowWatcher; }
};

#include "WindowProbe.moc"
