#include "imager/ui/widgets/CIndicatorLamp.h"

#include <QPainter>

CIndicatorLamp::CIndicatorLamp(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CIndicatorLamp::SwitchOn() {
    SetLit(true);
}

void CIndicatorLamp::SwitchOff() {
    SetLit(false);
}

void CIndicatorLamp::SetLit(bool lit) {
    m_lit = lit;
    update();
}

void CIndicatorLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_lit ? kLitColour : kDarkColour);
    // One pixel inside the edge: light on the top and left, shadow on the bottom and right.
    const int x = 1;
    const int y = 1;
    const int cx = width() - 2;
    const int cy = height() - 2;
    painter.fillRect(x, y, cx - 1, 1, kFrameLight);
    painter.fillRect(x, y, 1, cy - 1, kFrameLight);
    painter.fillRect(x + cx - 1, y, 1, cy, kFrameShadow);
    painter.fillRect(x, y + cy - 1, cx, 1, kFrameShadow);
}
