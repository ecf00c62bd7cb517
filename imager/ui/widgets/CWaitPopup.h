#pragma once

#include "imager/core/CommandIds.h"
#include "platform/MessageLoop.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class ClipAnimation;
class QLabel;
class QPushButton;
class QWidget;

// The always-on-top "please wait" window of long operations: a title, an animation, three
// lines of text and, for transfers, an Abort button (also Esc and Enter), which posts its
// abort message (WM_ON_DEVICE_ABORT unless the caller names another) once, also while a
// message box or dialog runs modally (ModalReach). Its owner is disabled while it is open. The
// object lives as long as the main window; its window comes and goes.
class CWaitPopup : public QObject {
    Q_OBJECT
public:
    static constexpr int kLine1Id = 21;
    static constexpr int kLine2Id = 22;
    static constexpr int kLine3Id = 23;
    static constexpr int kAnimationId = 25;
    static constexpr int kSeparatorId = 26;
    static constexpr int kAbortId = 27;
    static constexpr QSize kFullSize{325, 185};
    // Too small to show the Abort button: operations that cannot be aborted use it.
    static constexpr QSize kSmallSize{300, 140};

    // `mainWindow` owns the popup when Open is given no owner.
    explicit CWaitPopup(platform::MessageLoop& loop, QWidget* mainWindow = nullptr);
    ~CWaitPopup() override;

    bool Open(QWidget* owner, const QString& title, int animationId, bool fullSize,
              int abortMessage = ids::WM_ON_DEVICE_ABORT);
    // A window with its three lines written and drawn before the work starts.
    struct Setup {
        QString title;
        int animationId = 0;
        bool fullSize = false;
        QString lines[3];
        int abortMessage = ids::WM_ON_DEVICE_ABORT;
    };
    bool Open(QWidget* owner, const Setup& setup);
    // Line 1, 2 or 3; replaces its text at once.
    void SetLine(int line, const QString& text);
    // Restarts the animation from its first frame and repaints the Abort button.
    void Refresh();
    void Show();
    void Close();
    // For a long pass that does not return to the event loop: lets the window draw itself
    // and its animation move, at most every kPumpEveryMs. User input and socket events
    // wait for the event loop.
    void Pump();
    static constexpr int kPumpEveryMs = 40;

    bool IsOpen() const { return m_window != nullptr; }
    QWidget* Window() const { return m_window; }
    const QString& Title() const { return m_title; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAbort();
    void Centre();

    platform::MessageLoop& m_loop;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_owner;
    QString m_title = QStringLiteral("Please Wait...");
    QWidget* m_window = nullptr;
    QLabel* m_lines[3] = {};
    ClipAnimation* m_animation = nullptr;
    QWidget* m_separator = nullptr;
    QPushButton* m_abort = nullptr;
    bool m_abortable = false;
    QElapsedTimer m_sincePump;
    int m_abortMessage = ids::WM_ON_DEVICE_ABORT;
};
