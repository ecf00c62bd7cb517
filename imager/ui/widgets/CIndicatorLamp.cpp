/*
 * Paints a flat lamp in one of two colours, with a frame one pixel in from the edge. SwitchOn and
 * SwitchOff both go through SetLit, which also renames the widget for screen readers and schedules
 * a repaint.
 */
#include "imager/ui/widgets/CIndicatorLamp.h"

#include "imager/ui/widgets/Frame3d.h"

#include <QPainter>

CIndicatorLamp::CIndicatorLamp(QWidget* parent) : QWidget(parent) {
    // fillRect covers the whole rectangle, so no background needs clearing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(kDarkName);
}

void CIndicatorLamp::SwitchOn() {
    SetLit(true);
}

void CIndicatorLamp::SwitchOff() {
    SetLit(false);
}

void CIndicatorLamp::SetLit(bool lit) {
    m_lit = lit;
    setAccessibleName(lit ? kLitName : kDarkName);
    update();
}

void CIndicatorLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_lit ? kLitColour : kDarkColour);
    // One pixel inside the edge.
    Draw3dFrame(painter, rect().adjusted(1, 1, -1, -1), kFrameLight, kFrameShadow);
}
