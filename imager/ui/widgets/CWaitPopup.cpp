#include "imager/ui/widgets/CWaitPopup.h"

#include "imager/core/CommandIds.h"
#include "imager/ui/widgets/ClipAnimation.h"
#include "widgets/ControlId.h"
#include "widgets/ModalReach.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

QFont MessageFont() {
    return QApplication::font("QMessageBox");
}

// Child rectangles as left, top, right, bottom.
QRect Span(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

CWaitPopup::CWaitPopup(platform::MessageLoop& loop, QWidget* mainWindow)
    : m_loop(loop), m_mainWindow(mainWindow) {}

CWaitPopup::~CWaitPopup() {
    Close();
}

bool CWaitPopup::Open(QWidget* owner, const Setup& setup) {
    if (!Open(owner, setup.title, setup.animationId, setup.fullSize, setup.abortMessage))
        return false;
    for (int line = 1; line <= 3; ++line)
        SetLine(line, setup.lines[line - 1]);
    Refresh();
    return true;
}

bool CWaitPopup::Open(QWidget* owner, const QString& title, int animationId, bool fullSize,
                      int abortMessage) {
    m_abortMessage = abortMessage;
    Close();
    if (!title.isEmpty())
        m_title = title;
    m_owner = owner ? owner : m_mainWindow.data();

    // A window of its own rather than a child of the owner, so that disabling the owner
    // leaves the popup and its Abort button working; and one that a message box or dialog
    // run meanwhile does not block.
    m_window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowStaysOnTopHint);
    new ModalReach(m_window);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setWindowTitle(m_title);
    m_window->setCursor(Qt::BusyCursor);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    m_window->setFixedSize(kFullSize);

    const int lineIds[3] = {kLine1Id, kLine2Id, kLine3Id};
    for (int i = 0; i < 3; ++i) {
        m_lines[i] = new QLabel(m_window);
        dlu::SetControlId(m_lines[i], lineIds[i]);
        m_lines[i]->setTextFormat(Qt::PlainText);
        m_lines[i]->setWordWrap(false);
        m_lines[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_lines[i]->setFont(MessageFont());
        m_lines[i]->setGeometry(Span(110, 20 + 30 * i, 320, 35 + 30 * i));
    }
    m_animation = new ClipAnimation(m_window);
    dlu::SetControlId(m_animation, kAnimationId);
    m_animation->setGeometry(Span(20, 30, 100, 100));

    m_abort = new QPushButton(QStringLiteral("Abort"), m_window);
    dlu::SetControlId(m_abort, kAbortId);
    m_abort->setDefault(true);
    m_abort->setGeometry(Span(230, 130, 290, 150));
    connect(m_abort, &QPushButton::clicked, this, &CWaitPopup::OnAbort);

    m_separator = new QWidget(m_window);
    dlu::SetControlId(m_separator, kSeparatorId);
    QPalette grey = m_separator->palette();
    grey.setColor(QPalette::Window, grey.color(QPalette::Dark));
    m_separator->setPalette(grey);
    m_separator->setAutoFillBackground(true);
    m_separator->setGeometry(Span(0, 118, 300, 120));

    if (!fullSize) {
        m_window->setFixedSize(kSmallSize);
        // The button lies outside the small window's client area: it can be neither seen
        // nor pressed there.
        m_abort->hide();
    }
    m_abortable = true;
    Centre();
    m_window->show();
    if (animationId != 0)
        m_animation->Open(animationId);
    m_window->installEventFilter(this);
    if (m_owner)
        m_owner->setEnabled(false);
    m_window->activateWindow();
    // Space presses the focused Abort button; Esc and Enter reach the window's filter.
    if (fullSize)
        m_abort->setFocus();
    else
        m_window->setFocus();
    m_sincePump.invalidate();
    return true;
}

void CWaitPopup::SetLine(int line, const QString& text) {
    if (!m_window || line < 1 || line > 3)
        return;
    m_lines[line - 1]->setText(text);
    // Long passes run without returning to the event loop; the text shows at once.
    m_lines[line - 1]->repaint();
}

void CWaitPopup::Refresh() {
    if (!m_window)
        return;
    if (m_animation->ClipId() != 0) {
        m_animation->Stop();
        m_animation->Play();
    }
    m_abort->setFont(MessageFont());
    m_abort->update();
    m_separator->update();
}

void CWaitPopup::Show() {
    if (!m_window)
        return;
    m_window->show();
    Refresh();
}

void CWaitPopup::Close() {
    if (!m_window)
        return;
    m_animation->Close();
    m_window->removeEventFilter(this);
    m_window->hide();
    // Close may be reached from a handler of the window's own children.
    m_window->deleteLater();
    m_window = nullptr;
    m_animation = nullptr;
    m_abort = nullptr;
    m_separator = nullptr;
    for (QLabel*& line : m_lines)
        line = nullptr;
    m_abortable = false;
    if (m_owner) {
        m_owner->setEnabled(true);
        m_owner->activateWindow();
        m_owner->setFocus();
    }
}

void CWaitPopup::Pump() {
    if (!m_window || (m_sincePump.isValid() && m_sincePump.elapsed() < kPumpEveryMs))
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
    m_sincePump.start();
}

void CWaitPopup::OnAbort() {
    if (!m_abortable)
        return;
    m_abortable = false;
    m_abort->hide();
    m_loop.PostMessage(m_abortMessage, 0);
}

void CWaitPopup::Centre() {
    QRect area;
    if (m_owner && m_owner->isVisible() && !m_owner->isMinimized())
        area = m_owner->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect frame = m_window->frameGeometry();
    frame.moveCenter(area.center());
    m_window->move(frame.topLeft());
}

// The popup cannot be dragged away: every move puts it back in the centre. Esc and Enter
// abort while the Abort button can be seen.
bool CWaitPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Move) {
        Centre();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_abort && m_abort->isVisible())
                OnAbort();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
