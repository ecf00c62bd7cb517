#pragma once

#include "imager/inspect/Calibration.h"
#include "imager/inspect/InspectDocument.h"
#include "imager/inspect/InspectSidecar.h"
#include "imager/inspect/ViewTransform.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QStaticText>
#include <functional>
#include <optional>

// The picture of the inspect window: wheel, + - 0 1 zoom; left drag and the scroll bars
// pan; right drag sets window (across) and level (down); A W I R L H the window and the
// orientation; M and C then two clicks measure or calibrate; Delete removes the selected
// line. Every change is kept in the picture's sidecar file at once.
class CInspectView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The length in millimetres of a drawn line of `pixels`; nullopt when cancelled.
    using LengthAsker = std::function<std::optional<double>(QWidget* parent, double pixels)>;
    enum class Tool { None, Measure, Calibrate };

    explicit CInspectView(LengthAsker askLength, QWidget* parent = nullptr);

    // Shows the picture with what its sidecar kept.
    void SetDocument(InspectDocument document);
    // Shows `message` in place of a picture.
    void SetMessage(const QString& message);
    bool HasDocument() const { return m_document.has_value(); }
    const InspectDocument& Document() const { return *m_document; }
    InspectState State() const;
    const ViewTransform& Transform() const { return m_transform; }
    std::optional<double> MillimetresPerPixel() const { return m_millimetresPerPixel; }
    Tool ActiveTool() const { return m_tool; }
    int SelectedMeasurement() const { return m_selected; }
    // The corner's second line: the last failure or confirmation.
    void SetNote(const QString& note);
    const QString& Note() const { return m_note; }

    void ZoomSteps(int steps);
    void FitToWindow();
    void ShowActualSize() { ZoomTo(1.0); }
    // About the viewport's centre.
    void ZoomTo(double zoom);
    void AutoWindow();
    void ResetWindow();
    void Invert();
    void Rotate(int quarterTurns);
    void Flip();
    void StartTool(Tool tool);
    void DeleteSelected();
    // Window and level moved by a right drag of (dx, dy) screen pixels.
    void DragWindow(int dx, int dy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void PlacePoint(QPointF picturePoint);
    // `text` line by line at the top left, over a shadow.
    void DrawCorner(QPainter& painter, const QString& text);
    // The picture's calibration, read once: the settings are a file, and a paint needs it.
    void ReadScale();
    void ApplyWindow();
    void SyncScrollBars();
    // The sidecar written when the state changed; a failure is shown in the corner.
    void Keep();

    LengthAsker m_askLength;
    std::optional<InspectDocument> m_document;
    QString m_message;
    QString m_note;
    WindowLevel m_windowLevel;
    ViewTransform m_transform;
    // The greys through the window, drawn as they are.
    QImage m_windowed;
    InspectState m_kept;
    Calibration m_calibration;
    std::optional<double> m_millimetresPerPixel;
    Tool m_tool = Tool::None;
    std::optional<QPointF> m_firstPoint;
    QPointF m_cursor;
    int m_selected = -1;
    Qt::MouseButton m_dragButton = Qt::NoButton;
    QPoint m_dragFrom;
    bool m_syncing = false;
    QString m_cornerText;
    QFont m_cornerFont;
    QList<QStaticText> m_cornerLines;
};
