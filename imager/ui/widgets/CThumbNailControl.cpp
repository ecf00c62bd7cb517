/*
 * Keeps an ordered list of thumbnail cells and shows them in a scrolling grid. LayOut turns the
 * scroll values into an offset, computes every position and puts only the cells and tick boxes
 * that meet the viewport on it; the rest wait in the off-window park. Cells added without pictures
 * are counted in m_pendingCount and converted later by FillVisible or FillNext through Fill, which
 * drops a cell whose file fails to load. Removals go through Drop and Discard, which renumber the
 * remaining cells, keep the scroll position on the same content and defer deletion. SetCellSize
 * comes first, since it clears the list and sets the column count.
 */
#include "imager/ui/widgets/CThumbNailControl.h"

#include "imager/ui/widgets/CThumbCheckBox.h"
#include "imager/ui/widgets/CThumbnailButton.h"
#include "imager/ui/widgets/ThumbnailAccessible.h"
#include "imager/ui/widgets/ThumbnailGeometry.h"
#include "imager/ui/widgets/ThumbnailPicture.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QColor kStripBackground(250, 250, 250);

} // namespace

CThumbNailControl::CThumbNailControl(QWidget* parent)
    : QAbstractScrollArea(parent), m_park(std::make_unique<QWidget>()) {
    // Receivers may queue the announcements or record them.
    qRegisterMetaType<CThumbnailButton*>();
    InstallThumbnailAccessibility();
    setFrameShape(QFrame::NoFrame);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, kStripBackground);
    viewport()->setPalette(palette);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    // Both bars start with nothing to scroll. The filter sends wheel turns over them to
    // wheelEvent, and actionTriggered lets OnScrollAction move the slider before a page or end
    // action takes effect.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setRange(0, 0);
        bar->setSingleStep(thumbgeom::kLineStep);
        bar->installEventFilter(this);
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, bar](int action) { OnScrollAction(bar, action); });
    }
    // A bar appears once the content outgrows the strip and then stays.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CThumbNailControl::~CThumbNailControl() = default;

void CThumbNailControl::SetCellSize(int width, int height) {
    // Cells already made would be left behind unowned; they go with the list.
    RemoveAllThumbnails();
    // The column count uses the viewport width at this moment; resizeEvent recomputes it on every
    // later resize.
    m_cell = QSize(width, height);
    m_columnCount = thumbgeom::ColumnCount(viewport()->width(), width);
}

bool CThumbNailControl::AddThumbnail(const QString& path) {
    viewport()->update();
    const QImage picture = LoadThumbnailPicture(path, thumbgeom::PictureSize(m_cell));
    // A failed load returns before any cell is made, so indices and the pending count are
    // unchanged.
    if (picture.isNull())
        return false;
    AppendCell(path)->SetPicture(picture);
    // The cells before it keep their places: a large patient is not moved cell by cell
    // for every addition.
    LayOut(GetThumbnailCount() - 1);
    UpdateScrollBars();
    return true;
}

void CThumbNailControl::AddPendingThumbnails(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    viewport()->update();
    // The new cells take indices from the old count on, so LayOut only has to place those.
    const int first = GetThumbnailCount();
    for (const QString& path : paths)
        AppendCell(path);
    // One pending unit per appended cell, duplicate paths included; Fill and RemoveThumbnail take
    // them off again.
    m_pendingCount += static_cast<int>(paths.size());
    LayOut(first);
    UpdateScrollBars();
}

CThumbnailButton* CThumbNailControl::AppendCell(const QString& path) {
    // Made in the park, so it stays off the window until LayOut finds it in view.
    auto* thumbnail =
        new CThumbnailButton(path, thumbgeom::PictureSize(m_cell), m_cell, m_park.get());
    // The count before appending is the cell's position in m_thumbnails; Drop renumbers when that
    // changes.
    thumbnail->SetIndex(GetThumbnailCount());
    thumbnail->SetNotify(m_notifyMode);
    connect(thumbnail, &CThumbnailButton::LeftClicked, this,
            &CThumbNailControl::ThumbnailLeftClicked);
    connect(thumbnail, &CThumbnailButton::RightClicked, this,
            &CThumbNailControl::ThumbnailRightClicked);
    connect(thumbnail, &CThumbnailButton::DoubleClicked, this,
            &CThumbNailControl::ThumbnailDoubleClicked);
    // Put on the strip and shown by LayOut once it is in view.
    m_thumbnails.append(thumbnail);
    return thumbnail;
}

void CThumbNailControl::FillVisible() {
    // A cell that cannot be converted is dropped and moves the ones after it up, so each
    // turn looks again.
    for (;;) {
        // Each turn fills one cell. Example: cells 0 to 9, with 3 and 4 in view and pending and 9
        // pending: the turns fill 3, then 4, then 9, then stop.
        int index = FirstPendingInView();
        if (index < 0 && !m_thumbnails.isEmpty() && !m_thumbnails.last()->HasPicture())
            index = GetThumbnailCount() - 1;
        if (index < 0)
            return;
        Fill(index);
    }
}

bool CThumbNailControl::FillNext() {
    if (m_pendingCount == 0)
        return false;
    int index = FirstPendingInView();
    // The condition ends the scan at the first pending cell, since index is then no longer
    // negative.
    for (int i = 0; index < 0 && i < GetThumbnailCount(); ++i)
        if (!m_thumbnails[i]->HasPicture())
            index = i;
    if (index >= 0)
        Fill(index);
    // The count was already lowered in Fill, so this is false right after the last pending cell is
    // filled or dropped.
    return m_pendingCount > 0;
}

int CThumbNailControl::FirstPendingInView() const {
    const QRect view = viewport()->rect();
    for (int i = 0; i < GetThumbnailCount(); ++i) {
        const CThumbnailButton* thumbnail = m_thumbnails[i];
        if (!thumbnail->HasPicture() && thumbnail->geometry().intersects(view))
            return i;
    }
    return -1;
}

void CThumbNailControl::Fill(int index) {
    CThumbnailButton* thumbnail = m_thumbnails[index];
    // Lowered before loading: converted or dropped, the cell stops being pending either way.
    --m_pendingCount;
    const QImage picture = LoadThumbnailPicture(thumbnail->Path(), thumbnail->PictureSize());
    if (picture.isNull()) {
        // Drop runs before the signal, so receivers see the renumbered list, and the cell is still
        // alive because Discard only schedules its deletion.
        Drop(index);
        emit ThumbnailDropped(thumbnail, index);
    } else {
        thumbnail->SetPicture(picture);
    }
}

void CThumbNailControl::RemoveAllThumbnails() {
    // Discard rather than Drop: no renumbering, layout or scroll change for each cell.
    while (!m_thumbnails.isEmpty())
        Discard(m_thumbnails.takeLast());
    m_pendingCount = 0;
    // The next patient's cells would otherwise be placed within the last one's range.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setRange(0, 0);
}

void CThumbNailControl::RemoveThumbnail(int index) {
    if (index < 0 || index >= GetThumbnailCount())
        return;
    // A cell removed without its picture takes its share of the pending count with it.
    if (!m_thumbnails[index]->HasPicture())
        --m_pendingCount;
    Drop(index);
    ScrollToEndAndNotify();
}

void CThumbNailControl::Drop(int index) {
    // The cells after one above the view move up; the view follows them, so a click aims
    // at the cell it was aimed at.
    QScrollBar* bar = verticalScrollBar();
    // Computed before the cell is taken out, from the count that still includes it.
    const int position = thumbgeom::PositionAfterRemoval(bar->value(), index, GetThumbnailCount(),
                                                         m_cell, viewport()->width());
    Discard(m_thumbnails.takeAt(index));
    for (int i = index; i < GetThumbnailCount(); ++i)
        m_thumbnails[i]->SetIndex(i);
    LayOut(index);
    UpdateScrollBars();
    // Set after UpdateScrollBars, so the range already fits the shorter list.
    bar->setValue(position);
}

// A cell may be removed from inside its own click announcement, so it is hidden and
// silenced at once and deleted once control is back in the event loop.
void CThumbNailControl::Discard(CThumbnailButton* thumbnail) {
    // Cuts every connection from the cell to this control, so a discarded cell announces nothing
    // more here.
    thumbnail->disconnect(this);
    // Moving it to the park at its current position also hides it.
    Place(thumbnail, thumbnail->pos(), false);
    if (CThumbCheckBox* checkBox = thumbnail->CheckBox())
        Place(checkBox, checkBox->pos(), false);
    // Its destructor also deletes an attached tick box.
    thumbnail->deleteLater();
}

void CThumbNailControl::Place(QWidget* widget, QPoint position, bool inView) {
    QWidget* home = inView ? viewport() : m_park.get();
    // Taking a new parent hides the widget.
    if (widget->parentWidget() != home)
        widget->setParent(home);
    widget->move(position);
    // Visibility changes only when it differs, so a cell already in the right state gets no show
    // or hide.
    if (widget->isHidden() == inView)
        widget->setVisible(inView);
}

void CThumbNailControl::ScrollToEndAndNotify() {
    ScrollToEnd();
    // AnnounceLeftClick also checks the cell's own notify flag and parent.
    if (m_notifyMode && !m_thumbnails.isEmpty())
        m_thumbnails.last()->AnnounceLeftClick();
}

void CThumbNailControl::ScrollToEnd() {
    QScrollBar* bar = verticalScrollBar();
    if (m_thumbnails.isEmpty()) {
        bar->setValue(0);
        return;
    }
    bar->setValue(thumbgeom::EndPosition(GetThumbnailCount(), m_cell.height()));
    // Called directly because setValue reaches scrollContentsBy only when the value actually
    // changes.
    LayOut();
}

void CThumbNailControl::ScrollIntoView(int index) {
    if (index < 0 || index >= GetThumbnailCount())
        return;
    // Lays out index + 1 cells from the origin and takes the last one's y, the cell's top without
    // any scroll offset.
    const int top =
        thumbgeom::LayOut(index + 1, m_cell, viewport()->width(), QPoint()).positions.last().y();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(
        thumbgeom::PositionShowing(bar->value(), top, m_cell.height(), viewport()->height()));
}

CThumbnailButton* CThumbNailControl::GetThumbnail(int index) const {
    return index >= 0 && index < GetThumbnailCount() ? m_thumbnails[index] : nullptr;
}

void CThumbNailControl::SetAllChecks(bool checked) {
    for (CThumbnailButton* thumbnail : m_thumbnails)
        if (CThumbCheckBox* checkBox = thumbnail->CheckBox())
            checkBox->SetChecked(checked);
}

bool CThumbNailControl::IsChecked(int index) const {
    const CThumbnailButton* thumbnail = GetThumbnail(index);
    return thumbnail && thumbnail->CheckBox() && thumbnail->CheckBox()->IsChecked();
}

ThumbnailInfo CThumbNailControl::GetThumbnailInfo(int index) const {
    const CThumbnailButton* thumbnail = GetThumbnail(index);
    return thumbnail ? ThumbnailInfo{thumbnail->Caption(), thumbnail->Path()} : ThumbnailInfo{};
}

void CThumbNailControl::LayOut(int first) {
    // The negated scroll values turn content positions into viewport positions.
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const thumbgeom::Layout layout =
        thumbgeom::LayOut(GetThumbnailCount(), m_cell, viewport()->width(), offset);
    // Refreshed on each layout because UpdateScrollBars reads it.
    m_rowCount = layout.rowCount;
    const QRect view = viewport()->rect();
    // Callers pass the first index whose position may have changed; positions before it are reused
    // as they stand.
    for (int i = first; i < GetThumbnailCount(); ++i) {
        CThumbnailButton* thumbnail = m_thumbnails[i];
        // Only the cells in view are shown: showing, moving and hiding thousands of
        // widgets nobody sees would make a large patient slow to open and to scroll.
        const bool inView = QRect(layout.positions[i], m_cell).intersects(view);
        Place(thumbnail, layout.positions[i], inView);
        if (!m_checkMode)
            continue;
        CThumbCheckBox* checkBox = thumbnail->CheckBox();
        // Tick boxes are made the first time a cell is laid out in check mode and start in the
        // park.
        if (!checkBox) {
            checkBox = new CThumbCheckBox(thumbnail->Caption(), m_park.get());
            thumbnail->AttachCheckBox(checkBox);
        }
        Place(checkBox, layout.positions[i] + thumbgeom::kCheckBoxOffset, inView);
        // The box and its cell share a parent, so raising it keeps it above the cell.
        checkBox->raise();
    }
}

void CThumbNailControl::UpdateScrollBars() {
    const auto apply = [](QScrollBar* bar, const thumbgeom::ScrollRange& range) {
        bar->setRange(0, range.LastPosition());
        bar->setPageStep(range.page);
        // Bars are only ever enabled here; nothing turns a policy back off, so a bar once shown
        // stays.
        bar->setEnabled(true);
    };
    const int clientWidth = viewport()->width();
    const int clientHeight = viewport()->height();
    const auto horizontal = thumbgeom::RangeForExcess(
        thumbgeom::HorizontalExcess(m_columnCount, m_cell.width(), clientWidth));
    // The horizontal range is applied only once there are at least as many cells as columns; with
    // fewer, the bar keeps its earlier state.
    if (horizontal && GetThumbnailCount() >= m_columnCount) {
        apply(horizontalScrollBar(), *horizontal);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    const auto vertical = thumbgeom::RangeForExcess(
        thumbgeom::VerticalExcess(m_rowCount, m_cell.height(), clientHeight));
    if (vertical) {
        apply(verticalScrollBar(), *vertical);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        // Without vertical excess the range is cleared, but the policy stays, so a shown bar
        // remains with nothing to scroll.
        verticalScrollBar()->setRange(0, 0);
    }
}

void CThumbNailControl::OnScrollAction(QScrollBar* bar, int action) {
    const bool vertical = bar == verticalScrollBar();
    switch (action) {
    case QAbstractSlider::SliderPageStepAdd:
        // Page clicks move by the fixed kPageStep, not by the page step taken from the range.
        bar->setSliderPosition(bar->value() + thumbgeom::kPageStep);
        break;
    case QAbstractSlider::SliderPageStepSub:
        bar->setSliderPosition(bar->value() - thumbgeom::kPageStep);
        break;
    case QAbstractSlider::SliderToMinimum:
        // On the horizontal bar, Home and End keep the current position.
        bar->setSliderPosition(vertical ? 0 : bar->value());
        break;
    case QAbstractSlider::SliderToMaximum:
        bar->setSliderPosition(
            vertical ? thumbgeom::EndPosition(GetThumbnailCount(), m_cell.height()) : bar->value());
        break;
    default:
        break;
    }
}

void CThumbNailControl::scrollContentsBy(int, int) {
    // Ignores the deltas and lays everything out again from the scroll values, so parked cells can
    // come into view.
    LayOut();
}

void CThumbNailControl::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    // Only the vertical part of the wheel turn is used, and it always moves the vertical bar.
    bar->setValue(thumbgeom::WheelPosition(bar->value(), event->angleDelta().y()));
    event->accept();
}

// The wheel moves the strip by the same rule wherever the pointer is, bars included.
bool CThumbNailControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == verticalScrollBar() || watched == horizontalScrollBar())) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Returning true keeps the bar from also scrolling itself.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CThumbNailControl::keyPressEvent(QKeyEvent* event) {
    // Keys other than Return and Enter keep the scroll area's own handling.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    emit EnterPressed();
}

void CThumbNailControl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Skipped until SetCellSize has given a cell width.
    if (m_cell.width() > 0)
        m_columnCount = thumbgeom::ColumnCount(viewport()->width(), m_cell.width());
    LayOut();
}
