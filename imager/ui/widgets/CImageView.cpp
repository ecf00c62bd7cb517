/*
 * Draws the picture held by a PictureHolder over the whole widget and caches a smoothly scaled
 * copy. Every load goes to the holder first. On success, TakePicture copies the holder's RGB32
 * image and drops the cached scale. paintEvent rebuilds the scale whenever its size differs from
 * the widget's. Prepare does the conversion and the scaling without touching a widget, so
 * TakeDeviceRaster only adopts their results.
 */
#include "imager/ui/widgets/CImageView.h"

#include "widgets/ControlId.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kEmptyGrey(128, 128, 128);

// QPainter's own smooth transform samples bilinearly; scaling the image averages, which
// keeps fine detail of a shrunken X-ray picture.
QImage Scaled(const QImage& picture, QSize size) {
    // The picture fills the target exactly; a 100x50 picture drawn into 300x300 is stretched three
    // times across and six times down.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

CImageView::CImageView(platform::MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), m_holder(boxes) {
    dlu::SetControlId(this, kControlId);
    // paintEvent covers every pixel in either case, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(kNoImageName);
}

int CImageView::LoadPictureFile(const QString& path) {
    const int result = m_holder.LoadPictureFile(path);
    // Only a successful load replaces the shown picture; on failure the earlier picture is
    // repainted as it was.
    if (result == 1)
        TakePicture();
    repaint();
    return result;
}

bool CImageView::LoadDeviceRaster(const QString& path) {
    // An empty size makes Prepare skip the scaling; paintEvent scales at the next paint instead.
    return TakeDeviceRaster(Prepare(path, QSize()));
}

CImageView::Prepared CImageView::Prepare(const QString& path, QSize viewSize, QByteArray content) {
    Prepared prepared{PictureHolder::Convert(path, std::move(content)), {}};
    const QImage& picture = prepared.conversion.converter.LastPicture();
    // Scaled only when the conversion produced a picture and a target size was given.
    if (prepared.conversion.picture.IsPresent() && !viewSize.isEmpty())
        prepared.scaled = Scaled(picture, viewSize);
    return prepared;
}

bool CImageView::TakeDeviceRaster(const Prepared& prepared) {
    if (!m_holder.TakeDeviceRaster(prepared.conversion))
        return false;
    TakePicture();
    // The prescaled image is kept only if the widget still has the size it was made for; otherwise
    // paintEvent scales again.
    if (prepared.scaled.size() == size())
        m_scaled = prepared.scaled;
    update();
    return true;
}

void CImageView::ClearPicture() {
    m_holder.ClearPicture();
    TakePicture();
    repaint();
}

void CImageView::TakePicture() {
    // In the screen's own format, not converted again at every paint.
    m_picture = m_holder.Image();
    // Dropped so that the next paint scales the new picture.
    m_scaled = QImage();
    // A screen reader names the view by the file it shows.
    setAccessibleName(m_picture.isNull() ? QString::fromLatin1(kNoImageName)
                                         : QFileInfo(FileName()).fileName());
}

void CImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Emitted only for the left button and only while a picture is held.
    if (event->button() == Qt::LeftButton && HasPicture())
        emit DoubleClicked();
}

void CImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), kEmptyGrey);
        return;
    }
    // Rebuilt after a resize or after TakePicture cleared it; otherwise the cached copy is drawn
    // as it is.
    if (m_scaled.size() != size())
        m_scaled = Scaled(m_picture, size());
    painter.drawImage(0, 0, m_scaled);
}
