/*
 * Paints three looping clips in code. Open picks a clip and resets the frame, Play starts a timer
 * whose NextFrame steps through kFrameCount frames, and paintEvent hands the frame to one painting
 * function per clip. Clip id 0 paints nothing.
 */
#include "imager/ui/widgets/ClipAnimation.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QSize kClipSize(80, 70);

// A tube on the left with its anode; beams leave it in widening arcs, one more every two frames.
void PaintTransfer(QPainter& p, int frame) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(170, 170, 180));
    p.drawRoundedRect(QRect(4, 24, 26, 20), 6, 6);
    p.setBrush(QColor(90, 90, 100));
    p.drawRect(QRect(30, 30, 5, 8));
    p.setBrush(Qt::NoBrush);
    // One arc is added every two frames and the count wraps after six: frame 7 gives 3 arcs of
    // radii 8, 15 and 22, with alpha 255, 220 and 185.
    const int waves = frame / 2 % 6;
    for (int i = 0; i < waves; ++i) {
        const int alpha = 255 - i * 35;
        p.setPen(QPen(QColor(30, 120, 230, alpha), 2));
        const int r = 8 + i * 7;
        // Angles are in sixteenths of a degree, so each arc spans 80 degrees centred on the
        // horizontal pointing right from the anode.
        p.drawArc(QRect(35 - r, 34 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
}

// A 3 x 2 grid whose cells fill one every two frames, then start over.
void PaintThumbnails(QPainter& p, int frame) {
    const int filled = frame / 2;
    for (int i = 0; i < 6; ++i) {
        // The cell sits in column i % 3 and row i / 3: cell 4 starts at (30, 36).
        const QRect cell(6 + (i % 3) * 24, 10 + (i / 3) * 26, 20, 22);
        p.setPen(QColor(33, 33, 33));
        p.setBrush(i < filled ? QColor(34, 34, 255) : QColor(230, 230, 230));
        p.drawRect(cell);
        if (i < filled)
            p.fillRect(cell.adjusted(4, 4, -4, -8), QColor(200, 200, 200));
    }
}

// A plug slides towards a socket; at the end a spark shows the link is made.
void PaintConnect(QPainter& p, int frame) {
    const int step = frame % ClipAnimation::kFrameCount;
    // The gap closes by three pixels a step: step 0 leaves 24 pixels, and step 8 or later leaves
    // none.
    const int gap = qMax(0, 24 - step * 3);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawLine(0, 35, 14 + 8 - gap / 2, 35);
    p.drawLine(80, 35, 58, 35);
    p.setBrush(QColor(120, 120, 130));
    p.drawRect(QRect(22 - gap / 2, 27, 14, 16));
    p.drawLine(36 - gap / 2, 31, 42 - gap / 2, 31);
    p.drawLine(36 - gap / 2, 39, 42 - gap / 2, 39);
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRect(44 + gap / 2, 25, 14, 20));
    // The spark shows on steps 8 to 11, with radius 4 + step % 3, so 6, 4, 5 and 6 in turn.
    if (gap == 0) {
        p.setPen(QPen(QColor(0, 200, 0), 2));
        p.drawEllipse(QPoint(40, 14), 4 + step % 3, 4 + step % 3);
    }
}

} // namespace

ClipAnimation::ClipAnimation(QWidget* parent) : QWidget(parent) {
    resize(kClipSize);
    // 12 frames at 100 ms make each loop last 1.2 seconds.
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, &ClipAnimation::NextFrame);
}

bool ClipAnimation::Open(int clipId) {
    if (clipId != kTransferClip && clipId != kThumbnailsClip && clipId != kConnectClip)
        return false;
    m_clipId = clipId;
    m_frame = 0;
    update();
    return true;
}

void ClipAnimation::Play() {
    if (m_clipId == 0)
        return;
    m_frame = 0;
    m_timer.start();
    update();
}

void ClipAnimation::Stop() {
    m_timer.stop();
}

void ClipAnimation::Close() {
    Stop();
    // Clip id 0 reaches paintEvent's default case, so the cleared widget draws nothing.
    m_clipId = 0;
    m_frame = 0;
    update();
}

void ClipAnimation::NextFrame() {
    m_frame = (m_frame + 1) % kFrameCount;
    update();
}

void ClipAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (m_clipId) {
    case kTransferClip:
        PaintTransfer(painter, m_frame);
        break;
    case kThumbnailsClip:
        PaintThumbnails(painter, m_frame);
        break;
    case kConnectClip:
        PaintConnect(painter, m_frame);
        break;
    default:
        break;
    }
}
