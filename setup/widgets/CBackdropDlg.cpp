/*
 * Shows one picture in a frameless tool window of fixed size. Open checks the picture's size from
 * its header before decoding it, then stretches it over the window, centres the window and shows
 * it.
 */
#include "setup/widgets/CBackdropDlg.h"

#include "widgets/DialogUnits.h"
#include "widgets/WindowHelpers.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QScreen>

namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 220;
// A backdrop is a few hundred pixels: a header claiming more is not read.
constexpr int kMaxSide = 8192;

} // namespace

CBackdropDlg::CBackdropDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint),
      m_picture(dlu::Place(new QLabel(this), kIdPicture, 0, 0, kWidth, kHeight)) {
    dlu::SetClientSize(this, kWidth, kHeight);
}

bool CBackdropDlg::Open(const QString& path) {
    QImageReader reader(path);
    // QImageReader::size reads only the header; a file it cannot read this way gives an invalid
    // size and is refused.
    const QSize pictureSize = reader.size();
    if (!pictureSize.isValid() || pictureSize.width() > kMaxSide || pictureSize.height() > kMaxSide)
        return false;
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    m_picture->setPixmap(
        QPixmap::fromImage(image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    dlu::CentreOnScreen(this);
    show();
    return true;
}
