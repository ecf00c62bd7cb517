#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <unistd.h>

// For the start-up benchmark: ends the process as soon as `window`'s first paint pass
// (its children and the flush to the screen included) is done, before anything behind it
// is handled. That is the first event for any other object after the window's first
// paint (a dialog opened on top being laid out or drawn), or else a marker posted at that
// paint, which the event loop takes once nothing else is waiting.
class EndOnFirstPaint : public QObject {
public:
    explicit EndOnFirstPaint(QWidget* window) : m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_painted) {
            if (watched == m_window && event->type() == QEvent::Paint) {
                m_painted = true;
                QCoreApplication::postEvent(this, new QEvent(kEnd), Qt::HighEventPriority);
            }
            return false;
        }
        if (event->type() == kEnd || !IsPartOfWindow(watched))
            ::_exit(0);
        return false;
    }

private:
    static constexpr QEvent::Type kEnd = QEvent::Type(QEvent::User + 1);

    bool IsPartOfWindow(QObject* object) const {
        if (object == m_window || object == m_window->windowHandle())
            return true;
        return object->isWidgetType() && m_window->isAncestorOf(static_cast<QWidget*>(object));
    }

    QWidget* m_window;
    bool m_painted = false;
};
