/*
 * Paints one strip cell and drives its look from the mouse. m_hover and m_pressed track the raised
 * and pressed states, and each change moves the whole widget diagonally by kLift through Shift, so
 * the shifts must stay balanced. Clicks go out as LeftClicked, RightClicked and DoubleClicked;
 * left and right only when notify is on and the cell has a parent. The cell deletes its attached
 * tick box with itself.
 */
#include "imager/ui/widgets/CThumbnailButton.h"

#include "imager/ui/widgets/ThumbnailGeometry.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// How far a cell moves for the raised and pressed looks.
constexpr int kLift = 2;

const QColor kSelectedFill(34, 34, 255);
const QColor kHoverFill(180, 190, 210);
const QColor kIdleFill(230, 230, 230);
const QColor kHoverFrame(10, 35, 105);
const QColor kIdleFrame(33, 33, 33);
const QColor kHoverText(0, 0, 255);
const QColor kPendingPicture(200, 200, 200);

QFont CaptionFont() {
    QFont font(QStringLiteral("MS Serif"));
    font.setPixelSize(14);
    return font;
}

} // namespace

CThumbnailButton::CThumbnailButton(const QString& path, QSize pictureSize, QSize cell,
                                   QWidget* parent)
    : QWidget(parent), m_path(path), m_caption(QFileInfo(path).fileName()),
      m_pictureSize(pictureSize) {
    setGeometry(0, 0, cell.width(), cell.height());
    setMouseTracking(true);
    setToolTip(path);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CThumbnailButton::~CThumbnailButton() {
    // The box has another parent, so it is deleted here; once the box is gone the QPointer gives
    // null and this does nothing.
    delete m_checkBox.data();
}

void CThumbnailButton::SetPicture(const QImage& picture) {
    m_picture = picture.allGray() ? picture.convertToFormat(QImage::Format_Grayscale8) : picture;
    update();
}

void CThumbnailButton::SetSelected(bool selected) {
    m_selected = selected;
    repaint();
}

void CThumbnailButton::EndHoverTracking() {
    m_hover = false;
    repaint();
}

void CThumbnailButton::Click() {
    // The pressed look comes only when the pointer is over the cell, as for a mouse press; the
    // announcement is made either way.
    if (!m_pressed && m_hover)
        Press();
    AnnounceLeftClick();
}

void CThumbnailButton::AnnounceLeftClick() {
    if (m_notify && parentWidget())
        emit LeftClicked(this);
}

void CThumbnailButton::AttachCheckBox(CThumbCheckBox* checkBox) {
    m_checkBox = checkBox;
}

void CThumbnailButton::Press() {
    m_pressed = true;
    Shift(kLift);
}

void CThumbnailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QColor fill = m_selected ? kSelectedFill : m_hover ? kHoverFill : kIdleFill;
    // The idle colour goes under everything, then the state fill starts one pixel in, leaving the
    // top and left edge idle; the 2-pixel frame is drawn over the outline.
    painter.fillRect(0, 0, w, h, kIdleFill);
    painter.fillRect(1, 1, w - 1, h - 1, fill);
    painter.setPen(QPen(m_hover ? kHoverFrame : kIdleFrame, 2));
    painter.drawPolygon(QPolygon({{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}}));

    const int pictureX = (w - m_pictureSize.width()) / 2;
    // Centred across but only a quarter of the spare height down, leaving room for the caption.
    // Example: cell 120 high, picture 80 high gives y 10 and the caption at 10 + 80 + 2 = 92.
    const int pictureY = (h - m_pictureSize.height()) / 4;
    if (!m_picture.isNull())
        painter.drawImage(pictureX, pictureY, m_picture);
    else
        painter.fillRect(pictureX, pictureY, m_pictureSize.width(), m_pictureSize.height(),
                         kPendingPicture);

    const QString text = thumbgeom::PaintedCaption(m_caption);
    painter.setFont(CaptionFont());
    const QFontMetrics metrics = painter.fontMetrics();
    // Centred on the text's real width: "MS Serif" is rarely installed here, and the serif
    // that stands in for it is wider than its average character suggests, so length times
    // average width would push the caption off the cell's right edge.
    const int textWidth = metrics.horizontalAdvance(text);
    // The left edge never goes below 2, so a caption wider than the cell starts just inside the
    // frame and is cut at the right.
    const QRect textRect(std::max(2, (w - textWidth) / 2), pictureY + m_pictureSize.height() + 2,
                         textWidth, metrics.height());
    const QColor textColour = m_selected ? Qt::white : m_hover ? kHoverText : Qt::black;
    // The text box is filled first, so nothing under the caption shows through.
    painter.fillRect(textRect, fill);
    painter.setPen(textColour);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);

    // The box is a sibling, not a child, so this cell's repaint does not reach it by itself.
    if (m_checkBox)
        m_checkBox->update();
}

void CThumbnailButton::mouseMoveEvent(QMouseEvent*) {
    if (m_hover)
        return;
    m_hover = true;
    // Raised means moved up and left by kLift; entering also clears any stale press.
    m_pressed = false;
    Shift(-kLift);
    update();
}

void CThumbnailButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    if (!m_pressed && m_hover)
        Press();
    // Right presses announce directly, with the same notify and parent check AnnounceLeftClick
    // makes.
    if (event->button() == Qt::LeftButton)
        AnnounceLeftClick();
    else if (m_notify && parentWidget())
        emit RightClicked(this);
}

void CThumbnailButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release on a pressed, hovered cell goes back to the raised look.
    if (event->button() != Qt::LeftButton || !m_pressed || !m_hover)
        return;
    m_pressed = false;
    Shift(-kLift);
}

void CThumbnailButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // Accepted so it does not reach the strip; the second press of a double click comes here
    // instead of mousePressEvent, so it is not announced again.
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked(this);
}

void CThumbnailButton::leaveEvent(QEvent*) {
    // Only a cell that took the raised look has anything to undo.
    if (!m_hover)
        return;
    // A pressed cell is already back at its laid-out place, so only an unpressed one is shifted
    // back.
    if (!m_pressed) {
        Shift(kLift);
        update();
    }
    m_pressed = false;
    m_hover = false;
}
