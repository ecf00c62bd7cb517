#pragma once

#include <QTimer>
#include <QWidget>

// Plays one of the program's own looping clips in an 80 x 70 area, drawn in code:
// 158 an X-ray tube sending beams (transfers), 221 thumbnails filling a grid (loading),
// 222 a plug moving into its socket (connecting).
class ClipAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTransferClip = 158;
    static constexpr int kThumbnailsClip = 221;
    static constexpr int kConnectClip = 222;
    static constexpr int kFrameCount = 12;
    static constexpr int kFrameMs = 100;

    explicit ClipAnimation(QWidget* parent = nullptr);

    // False for an id that is not one of the clips; nothing is opened then.
    bool Open(int clipId);
    // Plays from the first frame, looping without end.
    void Play();
    void Stop();
    void Close();

    // Shows the next frame, wrapping to the first; the timer calls it every kFrameMs.
    void NextFrame();

    int ClipId() const { return m_clipId; }
    int Frame() const { return m_frame; }
    bool IsPlaying() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_clipId = 0;
    int m_frame = 0;
};
