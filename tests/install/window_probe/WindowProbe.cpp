// A Qt plugin that the installed-program test loads into Fylora through Qt's own
// QT_QPA_GENERIC_PLUGINS variable: it waits until the program's window is shown,
// prints its title and size, and closes it the way a user does. The program itself
// carries no hook for tests; this file is not part of it.

#include <QGenericPlugin>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>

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
            m_poll.stop();
            std::printf("shown: %s (%dx%d)\n", window->title().toUtf8().constData(),
                        window->width(), window->height());
            std::fflush(stdout);
            window->close();
            return;
        }
    }

    QTimer m_poll;
};

} // namespace

class WindowProbe : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_probe.json")

public:
    QObject* create(const QString&, const QString&) override { return new WindowWatcher; }
};

#include "WindowProbe.moc"
