#include "PassProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {

std::chrono::milliseconds g_delay{500};

constexpr qint64 kUpdateEveryMs = 30;
constexpr qint64 kMapWithinMs = 250;

// The counts, and what 中止 does, which the user needs to know before pressing it.
QString Label(std::size_t done, std::size_t files, std::uint64_t bytes)
{
    QString label = QStringLiteral("%1 / %2 個のﾌｧｲﾙ").arg(done).arg(files);
    label += QStringLiteral("\n");
    if (bytes > 0)
        label += QStringLiteral("%1 MB をｺﾋﾟｰしました").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    label += QStringLiteral("\n\n中止: 処理中のﾌｧｲﾙの後で止めます。\n"
                            "別のﾃﾞｨｽｸへｺﾋﾟｰし終えたﾌｧｲﾙは移動を終え、残りは元の場所のままです。");
    return label;
}

// The bar counts files; a list of more files than an int holds is not made by a walk.
int Clamped(std::size_t count)
{
    return int(std::min<std::size_t>(count, std::size_t(std::numeric_limits<int>::max())));
}

} // namespace

void PassProgress::SetDelay(std::chrono::milliseconds delay)
{
    g_delay = delay;
}

PassProgress::PassProgress(QWidget* parent, std::size_t files)
    : m_dialog(std::make_unique<QProgressDialog>(parent))
    , m_files(files)
{
    m_dialog->setObjectName(QStringLiteral("IDD_PROGRESS"));
    m_dialog->setWindowTitle(QCoreApplication::applicationName());
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setCancelButtonText(QStringLiteral("中止"));
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    // The dialog is shown here, once it is whole, rather than by its own timer, which
    // shows an empty frame that is laid out and moved only afterwards.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setRange(0, Clamped(files));
    m_dialog->setValue(0);
    m_sinceStart.start();
    m_sinceUpdate.start();
    Update(true);
}

PassProgress::~PassProgress() = default;

void PassProgress::FileDone()
{
    ++m_done;
    Update(false);
}

void PassProgress::BytesCopied(std::uint64_t total)
{
    m_bytes = total;
    Update(false);
}

bool PassProgress::StopRequested()
{
    Update(false);
    return m_dialog->wasCanceled();
}

void PassProgress::Update(bool now)
{
    if (!now && m_sinceUpdate.elapsed() < kUpdateEveryMs)
        return;
    m_sinceUpdate.restart();
    m_dialog->setLabelText(Label(m_done, m_files, m_bytes));
    m_dialog->setValue(Clamped(m_done));
    if (!m_dialog->isVisible() && m_sinceStart.elapsed() >= g_delay.count())
        Show();
    // Until the dialog is shown only what does not come from the user goes through, so
    // the window repaints but no click reaches it. Once it is shown, modal as it is,
    // every event goes through, a click on 中止 among them: its own setValue lets them
    // through only when the count changes, which it does not while a batch of copies
    // to another disk waits to be flushed.
    QCoreApplication::processEvents(m_dialog->isVisible() ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
}

void PassProgress::Show()
{
    // Sized once for the longest counts it will show, so that it never grows, and
    // centred on the window before it appears, so that it never moves.
    const QString label = m_dialog->labelText();
    m_dialog->setLabelText(Label(m_files, m_files, std::uint64_t{9'999'999} << 20));
    m_dialog->setFixedSize(m_dialog->sizeHint());
    m_dialog->setLabelText(label);
    // The place is given as the geometry, which leaves the frame out: a position given
    // by move() includes the frame, whose size is known only once the window system
    // has framed the dialog, and the dialog would shift by it then.
    if (const QWidget* parent = m_dialog->parentWidget()) {
        QRect place(QPoint(), m_dialog->size());
        place.moveCenter(parent->window()->geometry().center());
        m_dialog->setGeometry(place);
    }
    m_dialog->show();
    // Painted before the pass goes on: the window system may take a moment to map it.
    QElapsedTimer mapping;
    mapping.start();
    while (m_dialog->windowHandle() && !m_dialog->windowHandle()->isExposed() && mapping.elapsed() < kMapWithinMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
    m_dialog->repaint();
}
