#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <unistd.h>

// For the start-up benchmark: installed on a window, ends the process as soon as the
// window's first paint pass (its children and the flush to the screen included) is done,
// before anything queued behind it (a dialog opened on top) is drawn.
class EndOnFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QCoreApplication::postEvent(watched, new QEvent(kEnd), Qt::HighEventPriority);
        else if (event->type() == kEnd)
            ::_exit(0);
        return false;
    }

private:
    static constexpr QEvent::Type kEnd = QEvent::Type(QEvent::User + 1);
};
