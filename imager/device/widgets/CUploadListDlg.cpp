/*
 * Lists the files of the upload list that exist, with a preview of the selected one, and lets the
 * user drop entries and pick a starting buffer. On Upload it checks that the files fit between
 * that buffer and the last one. m_files is the dialog's working copy. The caller's list, held by
 * reference, is overwritten only by Save Upload List or by an accepted upload.
 */
#include "imager/device/widgets/CUploadListDlg.h"

#include "imager/ui/BitmapFiles.h"
#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

namespace {

// Keeps, in their order, only the paths that name an existing regular file; directories and
// missing paths are dropped.
QStringList ExistingFiles(const QStringList& paths) {
    QStringList existing;
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile())
            existing << path;
    }
    return existing;
}

// The bottom-up 24-bit rows of a working file as an image; null when they are short.
QImage ToImage(const bitmap::WorkingPicture& picture) {
    const int width = picture.Width();
    const int height = qAbs(picture.Height());
    // Each row is padded to a multiple of 4 bytes: width 10 needs 30 bytes and is stored as 32.
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    // Short pixel data yields a null image instead of a read past the end of the buffer.
    if (width <= 0 || height == 0 || picture.pixels.size() < stride * height)
        return QImage();
    // This image wraps the picture's bytes. Mirroring or copying it before returning gives the
    // result its own pixels.
    const QImage rows(reinterpret_cast<const uchar*>(picture.pixels.constData()), width, height,
                      stride, QImage::Format_BGR888);
    // A positive height means the rows run bottom-up, so they are flipped vertically. A negative
    // height is already top-down and is only copied.
    return picture.Height() > 0 ? rows.mirrored() : rows.copy();
}

} // namespace

CUploadListDlg::CUploadListDlg(QStringList& uploadList, int bufferCount,
                               platform::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_uploadList(uploadList), m_bufferCount(bufferCount), m_boxes(boxes) {
    setWindowTitle("Upload...");
    dlu::SetClientSize(this, 290, 184);
    m_names = dlu::Place(new QListWidget(this), kIdFileNames, 7, 7, 130, 120);
    auto* remove = dlu::Place(new QPushButton("Remove ", this), kIdRemove, 7, 132, 50, 14);
    m_count = dlu::Place(new QLabel(this), kIdCount, 70, 135, 60, 8);
    m_preview = dlu::Place(new QLabel(this), kIdPreview, 150, 7, 128, 89);
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_preview->setFrameShape(QFrame::Box);
    dlu::Place(new QLabel("Images will be transferred to", this), 150, 104, 120, 8);
    m_startBuffer = dlu::Place(new QComboBox(this), kIdStartBuffer, 150, 116, 60, 14);
    dlu::Place(new QLabel("of the X-Ray controller.", this), 150, 134, 120, 8);
    auto* save = dlu::Place(new QPushButton("Save Upload List", this), kIdSave, 7, 162, 70, 14);
    dlu::AddOkButton(this, "Upload", 170, 162, 50, 14);
    dlu::AddCancelButton(this, "Close", 228, 162, 50, 14);

    // Files missing from disk are neither shown nor counted.
    m_files = ExistingFiles(m_uploadList);
    for (const QString& path : m_files)
        m_names->addItem(QFileInfo(path).fileName());
    // The combo index equals the buffer number, from 0 to bufferCount-1.
    for (int buffer = 0; buffer < m_bufferCount; ++buffer)
        m_startBuffer->addItem(QString::asprintf("Buffer %d", buffer));
    // The selection is set before the signals are connected, so the first preview comes from the
    // explicit call below.
    m_names->setCurrentRow(m_files.isEmpty() ? -1 : 0);
    m_startBuffer->setCurrentIndex(m_bufferCount > 0 ? 0 : -1);
    UpdateCountAndPreview();

    connect(m_names, &QListWidget::currentRowChanged, this, &CUploadListDlg::OnSelectionChanged);
    connect(remove, &QPushButton::clicked, this, &CUploadListDlg::OnRemove);
    connect(save, &QPushButton::clicked, this, &CUploadListDlg::OnSaveUploadList);
}

std::optional<QString> CUploadListDlg::UploadRefusal(int fileCount, int bufferCount, int start) {
    if (fileCount == 0)
        return QString("No files in the current list..");
    // The files must fit from start to the last buffer. With 32 buffers and start 30, at most 2
    // files are allowed, so 3 are refused.
    if (fileCount > bufferCount - start)
        return QString::asprintf("You can upload upto %d image/s as starting buffer number is %d",
                                 bufferCount - start, start);
    return std::nullopt;
}

int CUploadListDlg::RowAfterRemove(int removedRow, int remaining) {
    // Keeps the same row, which now holds the next file, or steps back to the new last row.
    // Removing row 4 of 5 leaves 4 files and selects row 3. Removing the only file gives -1, no
    // selection.
    return qMin(removedRow, remaining - 1);
}

void CUploadListDlg::OnSelectionChanged() {
    UpdateCountAndPreview();
}

void CUploadListDlg::OnRemove() {
    const int row = m_names->currentRow();
    if (m_files.isEmpty() || row < 0)
        return;
    {
        // Signals are blocked while the row is removed, so no preview is built for the in-between
        // selection. The preview is refreshed once afterwards.
        const QSignalBlocker quiet(m_names);
        m_files.removeAt(row);
        delete m_names->takeItem(row);
        m_names->setCurrentRow(RowAfterRemove(row, m_files.size()));
    }
    UpdateCountAndPreview();
}

void CUploadListDlg::OnSaveUploadList() {
    // Hands the working list back to the caller without closing the dialog.
    m_uploadList = m_files;
}

void CUploadListDlg::accept() {
    // No buffer to choose (a controller without buffers) counts as buffer 0.
    const int start = qMax(0, m_startBuffer->currentIndex());
    if (const std::optional<QString> refusal =
            UploadRefusal(m_files.size(), m_bufferCount, start)) {
        m_boxes.Show(*refusal, "Alert...", platform::MsgIcon::Information,
                     platform::MsgButtons::Ok);
        return;
    }
    m_start = start;
    // The files are filtered again, so one deleted from disk while the dialog was open is not
    // handed back.
    m_uploadList = ExistingFiles(m_files);
    QDialog::accept();
}

void CUploadListDlg::UpdateCountAndPreview() {
    m_count->setText(QString::asprintf("%d Files", int(m_files.size())));
    const int row = m_names->currentRow();
    if (row < 0) {
        m_preview->clear();
        // repaint draws the cleared label at once instead of waiting for the event loop.
        m_preview->repaint();
        return;
    }
    // The conversion runs on this thread, so the wait cursor covers it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowPreview(m_files.at(row));
    QApplication::restoreOverrideCursor();
}

void CUploadListDlg::ShowPreview(const QString& path) {
    CPictureConverter converter;
    bitmap::WorkingPicture picture;
    // A file that cannot be converted shows no picture rather than the previous one.
    if (!converter.ConvertToWorkingFile(path) ||
        !bitmap::ReadWorkingFile(converter.LastOutputPath(), picture, m_boxes)) {
        m_preview->clear();
        return;
    }
    const QImage image = ToImage(picture);
    if (image.isNull()) {
        m_preview->clear();
        return;
    }
    // Stretched to the fixed preview size, whatever the picture's aspect ratio.
    m_preview->setPixmap(QPixmap::fromImage(image.scaled(
        kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}
