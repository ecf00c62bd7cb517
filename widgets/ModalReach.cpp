#include "widgets/ModalReach.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

ModalReach::ModalReach(QWidget* window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

bool ModalReach::eventFilter(QObject* watched, QEvent* event) {
    // Queued: the event comes from inside Qt's own pass over the blocked windows.
    if (watched == m_window && event->type() == QEvent::WindowBlocked)
        QMetaObject::invokeMethod(this, &ModalReach::Follow, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void ModalReach::Follow() {
    QWindow* window = m_window->windowHandle();
    if (!window)
        return;
    QWindow* modal = QGuiApplication::modalWindow();
    // A modal window of the window's own does not block it, and following it would make
    // each the other's ancestor.
    if (modal && (modal == window || window->isAncestorOf(modal, QWindow::IncludeTransients)))
        return;
    disconnect(m_modalHidden);
    // The transient parent is a guarded pointer: a modal window deleted meanwhile leaves none.
    window->setTransientParent(modal);
    // A window being hidden is still in Qt's list of modal windows when it says so; once it
    // has left, the next modal window is followed, or none.
    if (modal)
        m_modalHidden = connect(modal, &QWindow::visibleChanged, this, &ModalReach::Follow,
                                Qt::QueuedConnection);
}
