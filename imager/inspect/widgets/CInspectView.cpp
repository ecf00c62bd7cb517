/*
 * Shows one InspectDocument through a ViewTransform and a WindowLevel, turning mouse, wheel and
 * key input into changes of zoom, scroll, window, orientation and measurement lines. SetDocument
 * loads the sidecar state into those objects; each change that belongs to InspectState then calls
 * Keep, which writes the sidecar only when State() differs from m_kept. The windowed image is
 * rebuilt only when the window changes, and each paint draws it under PictureToScreen with the
 * lines on top. The scroll bars mirror the transform, with m_syncing stopping their echo from
 * writing rounded values back.
 */
#include "imager/inspect/widgets/CInspectView.h"

#include "imager/inspect/InspectRendering.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <cmath>

namespace {

// How near (screen pixels) a click must come to a line to select it.
constexpr double kPickTolerance = 6;

} // namespace

CInspectView::CInspectView(LengthAsker askLength, QWidget* parent)
    : QAbstractScrollArea(parent), m_askLength(std::move(askLength)) {
    setObjectName("inspectView");
    setFocusPolicy(Qt::StrongFocus);
    // Move events arrive with no button held, so a line being placed follows the cursor.
    viewport()->setMouseTracking(true);
    // Every pixel is painted below: no background fill first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
}

void CInspectView::SetDocument(InspectDocument document) {
    m_document = std::move(document);
    m_message.clear();
    m_note.clear();
    m_tool = Tool::None;
    m_firstPoint.reset();
    m_selected = -1;
    // m_kept starts as the sidecar's state, so Keep writes nothing until something actually
    // changes.
    m_kept = inspect_sidecar::Read(m_document->Path());
    m_document->SetMeasurements(m_kept.measurements);
    m_windowLevel = m_kept.windowLevel;
    // Picture size first, since it refits; the viewport then refits to its real size, and the kept
    // orientation refits again as the view is still fitted.
    m_transform.SetPictureSize(m_document->Size());
    m_transform.SetViewportSize(viewport()->size());
    m_transform.SetOrientation(m_kept.quarterTurns, m_kept.flipped);
    // The scale depends on the picture size, so it is reread for each picture.
    ReadScale();
    ApplyWindow();
    SyncScrollBars();
}

void CInspectView::SetMessage(const QString& message) {
    // Without a document ReadScale yields no scale and paint shows only the message.
    m_document.reset();
    m_windowed = QImage();
    ReadScale();
    m_message = message;
    SyncScrollBars();
    viewport()->update();
}

InspectState CInspectView::State() const {
    InspectState state;
    state.windowLevel = m_windowLevel;
    state.quarterTurns = m_transform.QuarterTurns();
    state.flipped = m_transform.IsFlipped();
    if (m_document)
        state.measurements = m_document->Measurements();
    return state;
}

void CInspectView::ReadScale() {
    m_millimetresPerPixel =
        m_document ? m_calibration.MillimetresPerPixel(m_document->Size()) : std::nullopt;
}

void CInspectView::SetNote(const QString& note) {
    m_note = note;
    viewport()->update();
}

void CInspectView::ZoomSteps(int steps) {
    // About the viewport's centre, unlike the wheel, which zooms about the cursor.
    m_transform.StepZoom(steps, QPointF(viewport()->width(), viewport()->height()) / 2);
    SyncScrollBars();
}

void CInspectView::FitToWindow() {
    m_transform.Fit();
    SyncScrollBars();
}

void CInspectView::ZoomTo(double zoom) {
    m_transform.ZoomAboutCentre(zoom);
    SyncScrollBars();
}

void CInspectView::AutoWindow() {
    if (!m_document)
        return;
    // Auto, reset and invert change the saved state, so each ends in Keep.
    m_windowLevel.Auto(m_document->Histogram());
    ApplyWindow();
    Keep();
}

void CInspectView::ResetWindow() {
    m_windowLevel.Reset();
    ApplyWindow();
    Keep();
}

void CInspectView::Invert() {
    m_windowLevel.SetInverted(!m_windowLevel.Inverted());
    ApplyWindow();
    Keep();
}

void CInspectView::Rotate(int quarterTurns) {
    m_transform.Rotate(quarterTurns);
    SyncScrollBars();
    Keep();
}

void CInspectView::Flip() {
    m_transform.FlipHorizontally();
    SyncScrollBars();
    Keep();
}

void CInspectView::StartTool(Tool tool) {
    // With no picture no tool starts; any half-placed line is dropped.
    m_tool = m_document ? tool : Tool::None;
    m_firstPoint.reset();
    viewport()->update();
}

void CInspectView::DeleteSelected() {
    if (!m_document || m_selected < 0)
        return;
    m_document->RemoveMeasurement(m_selected);
    m_selected = -1;
    Keep();
}

void CInspectView::DragWindow(int dx, int dy) {
    // No Keep here: a right drag writes the sidecar once, on release.
    m_windowLevel.Move(dx, dy);
    ApplyWindow();
}

void CInspectView::PlacePoint(QPointF picturePoint) {
    if (!m_firstPoint) {
        // The first click only records an end.
        m_firstPoint = picturePoint;
        return;
    }
    const QLineF line(*m_firstPoint, picturePoint);
    const Tool tool = m_tool;
    // The tool ends before the checks below, so a zero-length line or a cancelled length ends it
    // too.
    m_tool = Tool::None;
    m_firstPoint.reset();
    if (line.length() <= 0)
        return;
    if (tool == Tool::Measure) {
        m_document->AddMeasurement(line);
        // The new line is last, so it becomes the selection.
        m_selected = static_cast<int>(m_document->Measurements().size()) - 1;
        Keep();
        return;
    }
    const std::optional<double> millimetres = m_askLength(this, line.length());
    if (!millimetres)
        return;
    const bool calibrated =
        m_calibration.Calibrate(m_document->Size(), line.length(), *millimetres);
    // Reread even when calibration fails, so the shown scale matches what Calibration holds.
    ReadScale();
    if (calibrated)
        SetNote(QStringLiteral("Calibrated: %1")
                    .arg(inspect_rendering::LengthText(line, MillimetresPerPixel())));
    else
        SetNote(QStringLiteral("A length must be a number above 0 mm."));
}

void CInspectView::ApplyWindow() {
    // The window is applied once into m_windowed rather than on every paint.
    if (m_document)
        inspect_rendering::Window(*m_document, m_windowLevel, &m_windowed);
    viewport()->update();
}

void CInspectView::SyncScrollBars() {
    // setValue below triggers scrollContentsBy; the flag stops it writing the rounded bar values
    // back into the exact scroll.
    m_syncing = true;
    const QPointF most = m_transform.MaxScroll();
    const QPointF scroll = m_transform.Scroll();
    // Rounded up so the bar reaches the whole range: a max scroll of 100.4 gives 0..101, and
    // SetScroll clamps the excess.
    horizontalScrollBar()->setRange(0, static_cast<int>(std::ceil(most.x())));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(scroll.x())));
    verticalScrollBar()->setRange(0, static_cast<int>(std::ceil(most.y())));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setValue(static_cast<int>(std::lround(scroll.y())));
    m_syncing = false;
    viewport()->update();
}

void CInspectView::Keep() {
    viewport()->update();
    if (!m_document)
        return;
    const InspectState state = State();
    // Nothing to write when unchanged, such as a right drag that ends where it began.
    if (state == m_kept)
        return;
    QString error;
    if (!inspect_sidecar::Write(m_document->Path(), state, &error)) {
        SetNote(error);
        return;
    }
    // Only a successful write moves m_kept, so after a failure the next Keep tries again.
    m_kept = state;
}

void CInspectView::scrollContentsBy(int, int) {
    if (m_syncing)
        return;
    // The deltas are ignored; the bars' absolute values set the scroll.
    m_transform.SetScroll(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    viewport()->update();
}

void CInspectView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // SetViewportSize refits a fitted view or clamps the scroll, and the bars then take the new
    // range and page.
    m_transform.SetViewportSize(viewport()->size());
    SyncScrollBars();
}

void CInspectView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // Black goes only where the picture does not cover. Its on-screen rect is rounded outward,
    // then shrunk a pixel each side, so partly covered edge pixels are filled black before the
    // picture is drawn over them.
    QRegion margins(viewport()->rect());
    if (m_document)
        margins -= m_transform.PictureToScreen()
                       .mapRect(QRectF(QPointF(0, 0), m_document->Size()))
                       .toAlignedRect()
                       .adjusted(1, 1, -1, -1);
    for (const QRect& margin : margins)
        painter.fillRect(margin, Qt::black);
    if (m_document) {
        painter.setTransform(m_transform.PictureToScreen());
        // Sharp squares when enlarged, smoothed when reduced.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_transform.Zoom() < 1.0);
        painter.drawImage(0, 0, m_windowed);
        QList<QLineF> lines = m_document->Measurements();
        // A started line runs from its first end to the cursor, converted back to picture pixels.
        if (m_firstPoint)
            lines << QLineF(*m_firstPoint, m_transform.ToPicture(m_cursor));
        inspect_rendering::DrawMeasurements(painter, lines, MillimetresPerPixel(), m_selected);
        painter.resetTransform();
    }
    // Rebuilt each paint; DrawCorner skips the layout when it matches the last text.
    QString corner = m_document ? inspect_rendering::WindowText(m_windowLevel) : m_message;
    if (m_tool == Tool::Measure)
        corner += QStringLiteral("\nMeasure: click both ends");
    else if (m_tool == Tool::Calibrate)
        corner += QStringLiteral("\nCalibrate: click both ends of an object of known size");
    if (!m_note.isEmpty())
        corner += "\n" + m_note;
    DrawCorner(painter, corner);
}

void CInspectView::DrawCorner(QPainter& painter, const QString& text) {
    // Laid out once per text: a drag redraws the corner on every step.
    if (text != m_cornerText || painter.font() != m_cornerFont) {
        m_cornerText = text;
        m_cornerFont = painter.font();
        m_cornerLines.clear();
        for (const QString& line : text.split('\n')) {
            QStaticText laidOut(line);
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.prepare(QTransform(), painter.font());
            m_cornerLines << laidOut;
        }
    }
    const int lineHeight = painter.fontMetrics().lineSpacing();
    QPointF at(8, 6);
    for (const QStaticText& line : std::as_const(m_cornerLines)) {
        painter.setPen(Qt::black);
        painter.drawStaticText(at + QPointF(1, 1), line);
        painter.setPen(QColor(120, 255, 120));
        painter.drawStaticText(at, line);
        at.ry() += lineHeight;
    }
}

void CInspectView::wheelEvent(QWheelEvent* event) {
    // One notch is 120, so 240 gives 2 steps; smaller deltas round to 0 and do nothing.
    const int steps = event->angleDelta().y() / 120;
    if (!m_document || steps == 0)
        return;
    m_transform.StepZoom(steps, event->position());
    SyncScrollBars();
    event->accept();
}

void CInspectView::mousePressEvent(QMouseEvent* event) {
    if (!m_document)
        return;
    m_cursor = event->position();
    // A tool click places a point and returns before the drag state is set, so it starts no pan.
    if (event->button() == Qt::LeftButton && m_tool != Tool::None) {
        PlacePoint(m_transform.ToPicture(event->position()));
        viewport()->update();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // The tolerance is in screen pixels, so it is divided by the zoom: at zoom 2, 6 becomes 3
        // picture pixels.
        m_selected = m_document->MeasurementAt(m_transform.ToPicture(event->position()),
                                               kPickTolerance / m_transform.Zoom());
        viewport()->update();
    }
    // Any button is recorded; moves act only on a left or right drag.
    m_dragButton = event->button();
    m_dragFrom = event->position().toPoint();
}

void CInspectView::mouseMoveEvent(QMouseEvent* event) {
    m_cursor = event->position();
    // The delta since the last move, not since the press, so each step pans or adjusts by its own
    // amount.
    const QPoint delta = event->position().toPoint() - m_dragFrom;
    m_dragFrom = event->position().toPoint();
    if (m_dragButton == Qt::LeftButton && (event->buttons() & Qt::LeftButton)) {
        // PanBy subtracts it from the scroll, so the picture follows the mouse.
        m_transform.PanBy(delta);
        SyncScrollBars();
    } else if (m_dragButton == Qt::RightButton && (event->buttons() & Qt::RightButton)) {
        // Across changes the width, down the level, one unit per screen pixel.
        DragWindow(delta.x(), delta.y());
    } else if (m_firstPoint) {
        viewport()->update();
    }
}

void CInspectView::mouseReleaseEvent(QMouseEvent* event) {
    // Only the right drag changed saved state; a left pan is not part of InspectState.
    if (event->button() == m_dragButton) {
        if (m_dragButton == Qt::RightButton)
            Keep();
        m_dragButton = Qt::NoButton;
    }
}

void CInspectView::keyPressEvent(QKeyEvent* event) {
    // Ctrl and Alt combinations are left for the window, such as its Ctrl+S and Ctrl+P.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomSteps(1);
        break;
    case Qt::Key_Minus:
        ZoomSteps(-1);
        break;
    case Qt::Key_0:
        FitToWindow();
        break;
    case Qt::Key_1:
        ShowActualSize();
        break;
    case Qt::Key_A:
        AutoWindow();
        break;
    case Qt::Key_W:
        ResetWindow();
        break;
    case Qt::Key_I:
        Invert();
        break;
    case Qt::Key_R:
        Rotate(1);
        break;
    case Qt::Key_L:
        Rotate(-1);
        break;
    case Qt::Key_H:
        Flip();
        break;
    case Qt::Key_M:
        StartTool(Tool::Measure);
        break;
    case Qt::Key_C:
        StartTool(Tool::Calibrate);
        break;
    case Qt::Key_Delete:
        DeleteSelected();
        break;
    default:
        // Arrows, pages and Esc belong to the window.
        event->ignore();
        return;
    }
    event->accept();
}
