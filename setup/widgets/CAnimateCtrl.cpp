/*
 * Plays an AVI clip by moving one frame forward on each message-loop timer tick and repainting.
 * The control registers with the loop when it is made, and kills its timer and unregisters when it
 * is destroyed.
 */
#include "setup/widgets/CAnimateCtrl.h"

#include "widgets/ControlId.h"

#include <QPainter>

CAnimateCtrl::CAnimateCtrl(platform::MessageLoop& loop, QWidget* parent)
    : QWidget(parent), m_loop(loop) {
    dlu::SetControlId(this, kId);
    m_loop.AddTarget(this);
    // The control stays hidden until Open succeeds.
    hide();
}

CAnimateCtrl::~CAnimateCtrl() {
    m_loop.KillTimer(kTimerId);
    m_loop.RemoveTarget(this);
}

bool CAnimateCtrl::Open(const QString& path) {
    auto clip = AviReader::ReadFile(path);
    if (!clip)
        return false;
    m_clip = std::move(*clip);
    m_frame = 0;
    resize(m_clip.frames.first().size());
    show();
    m_loop.SetTimer(kTimerId, m_clip.frameMs);
    return true;
}

void CAnimateCtrl::OnTimer(int timerId) {
    if (timerId != kTimerId || m_clip.frames.isEmpty())
        return;
    // The frame wraps round: with 10 frames, frame 9 is followed by frame 0.
    m_frame = (m_frame + 1) % int(m_clip.frames.size());
    update();
}

void CAnimateCtrl::paintEvent(QPaintEvent*) {
    if (m_clip.frames.isEmpty())
        return;
    QPainter(this).drawImage(0, 0, m_clip.frames[m_frame]);
}
