#pragma once

#include <QString>
#include <QWidget>

namespace dlu {

// A control keeps its template id as its object name ("idc_1005"), so tests and tooling
// can find it with findChild, hidden controls included.
inline QString ObjectName(int id) {
    return QStringLiteral("idc_%1").arg(id);
}

inline void SetControlId(QWidget* control, int id) {
    control->setObjectName(ObjectName(id));
}

} // namespace dlu
