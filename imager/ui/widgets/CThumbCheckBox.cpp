/*
 * A square tick box that draws the style's check indicator and flips its state on a left press.
 * From the first mouse move until the pointer leaves, m_hot is set and a white and black 3D frame
 * is drawn over it.
 */
#include "imager/ui/widgets/CThumbCheckBox.h"

#include "imager/ui/widgets/Frame3d.h"
#include "imager/ui/widgets/ThumbnailGeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CThumbCheckBox::CThumbCheckBox(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text) {
    setFixedSize(thumbgeom::kCheckBoxSize, thumbgeom::kCheckBoxSize);
    // Needed so moves without a button held reach mouseMoveEvent and set the hot look.
    setMouseTracking(true);
}

void CThumbCheckBox::SetChecked(bool checked) {
    m_checked = checked;
    update();
}

void CThumbCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect();
    option.state |= m_checked ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    if (!m_hot)
        return;
    // Hot frame one pixel inside the edge.
    Draw3dFrame(painter, rect().adjusted(1, 1, -1, -1), Qt::white, Qt::black);
}

void CThumbCheckBox::mousePressEvent(QMouseEvent* event) {
    // The state flips as the button goes down, not on release.
    if (event->button() == Qt::LeftButton)
        SetChecked(!m_checked);
}

// A double click is not a second toggle.
void CThumbCheckBox::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void CThumbCheckBox::mouseMoveEvent(QMouseEvent*) {
    // Only the first move after entering repaints.
    if (m_hot)
        return;
    m_hot = true;
    update();
}

void CThumbCheckBox::leaveEvent(QEvent*) {
    m_hot = false;
    update();
}
