#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

// Reads the operator's commands from stdin, one per line, without blocking the loop.
class ControlInput : public QObject {
    Q_OBJECT
public:
    explicit ControlInput(QObject* parent = nullptr);

signals:
    void Line(const QString& line);
    void Ended();

private:
    void OnReadable();

    QSocketNotifier m_notifier;
    QByteArray m_partial;
};
