#pragma once

#include <QString>
#include <QWidget>

// A control keeps its dialog id as its object name ("idc_1002"), so tests and tooling
// can find it with findChild, hidden controls included.
inline QString ControlObjectName(int id) {
    return QStringLiteral("idc_%1").arg(id);
}

inline void SetControlId(QWidget* control, int id) {
    control->setObjectName(ControlObjectName(id));
}
