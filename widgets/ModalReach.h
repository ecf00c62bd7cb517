#pragma once

#include <QMetaObject>
#include <QObject>

class QWidget;

// Keeps a top-level window taking input while another window runs modally, as a progress
// window's Abort must under a message box. Qt blocks every window but the modal one and its
// descendants, transient children included; so whenever the window is blocked it becomes a
// transient child of the modal window, and moves on to the next one when that closes. Its
// place, stacking and look stay as they are. Made as the window's child, it lives as long
// as the window: `new ModalReach(window);`.
class ModalReach : public QObject {
public:
    explicit ModalReach(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow();

    QWidget* m_window;
    QMetaObject::Connection m_modalHidden;
};
