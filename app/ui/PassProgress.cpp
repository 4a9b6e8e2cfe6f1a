#include "PassProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace {

std::chrono::milliseconds g_delay{500};

constexpr qint64 kUpdateEveryMs = 30;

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
    m_dialog->setMinimumDuration(int(g_delay.count()));
    m_dialog->setRange(0, Clamped(files));
    m_dialog->setValue(0);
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
    QString label = QStringLiteral("%1 / %2 個のﾌｧｲﾙ").arg(m_done).arg(m_files);
    if (m_bytes > 0)
        label += QStringLiteral("\n%1 MB をｺﾋﾟｰしました").arg(double(m_bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    m_dialog->setLabelText(label);
    // Once the dialog is shown it lets every event through itself, modal as it is; until
    // then only what does not come from the user, so the window repaints but no click
    // reaches it.
    m_dialog->setValue(Clamped(m_done));
    if (!m_dialog->isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
