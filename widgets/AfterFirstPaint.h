#pragma once

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

// Calls `action` once from the event loop, after `widget`'s first paint pass, so that what
// it opens comes up over a window already on the screen. A window that is not drawn in
// `latestMs` (never exposed, say) gets the call then.
inline void CallAfterFirstPaint(QWidget* widget, std::function<void()> action,
                                int latestMs = 1000) {
    class Watcher : public QObject {
    public:
        Watcher(QWidget* widget, std::function<void()> action, int latestMs)
            : QObject(widget), m_widget(widget), m_action(std::move(action)) {
            widget->installEventFilter(this);
            QTimer::singleShot(latestMs, this, [this] { Call(); });
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == m_widget && event->type() == QEvent::Paint)
                Call();
            return false;
        }

    private:
        // Queued: the paint pass goes on after the filter.
        void Call() {
            if (std::exchange(m_called, true))
                return;
            m_widget->removeEventFilter(this);
            QMetaObject::invokeMethod(m_widget, std::move(m_action), Qt::QueuedConnection);
            deleteLater();
        }

        QWidget* m_widget;
        std::function<void()> m_action;
        bool m_called = false;
    };
    new Watcher(widget, std::move(action), latestMs);
}
