#pragma once

#include "platform/MessageLoop.h"
#include "setup/core/AviReader.h"

#include <QWidget>

// The billboard's animation: an AVI clip played from the first to the last frame, over and
// over, at the clip's own frame rate.
class CAnimateCtrl : public QWidget, public platform::MessageTarget {
    Q_OBJECT
public:
    static constexpr int kId = 2048;
    static constexpr int kTimerId = 2048;

    CAnimateCtrl(platform::MessageLoop& loop, QWidget* parent);
    ~CAnimateCtrl() override;

    // Opens the clip and starts playing it; false (and nothing shown) when it cannot be played.
    bool Open(const QString& path);

    void OnTimer(int timerId) override;
    void OnMessage(int, qintptr) override {}

    int Frame() const { return m_frame; }
    int FrameCount() const { return int(m_clip.frames.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::MessageLoop& m_loop;
    AviClip m_clip;
    int m_frame = 0;
};
