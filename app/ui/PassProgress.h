#pragma once

// The progress of a long pass over many files: a modal dialog that appears once the
// pass has taken half a second, whole and in its place, shows the files done of the
// files planned and the bytes copied to another file system, and offers 中止, which
// ends the pass after the file in hand (copies to another disk that are complete are
// then flushed and their sources removed; the rest stay where they are), as the
// dialog says. The pass runs on the user-interface thread; the window keeps
// repainting because the dialog lets the events through while it is open.

#include <QElapsedTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

class PassProgress {
public:
    PassProgress(QWidget* parent, std::size_t files);
    ~PassProgress();
    PassProgress(const PassProgress&) = delete;
    PassProgress& operator=(const PassProgress&) = delete;

    void FileDone();
    void BytesCopied(std::uint64_t total);
    // Whether the user has pressed 中止.
    bool StopRequested();

    // How long a pass runs before the dialog appears, for every later pass; half a
    // second in the product. Tests set 0 to see the dialog at once.
    static void SetDelay(std::chrono::milliseconds delay);

private:
    // Shows the counts and lets pending events through, at most every few
    // milliseconds, so that a pass of a million files does not spend its time there.
    void Update(bool now);
    void Show();

    std::unique_ptr<QProgressDialog> m_dialog;
    std::size_t m_files;
    std::size_t m_done = 0;
    std::uint64_t m_bytes = 0;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceUpdate;
};
