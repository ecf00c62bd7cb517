/*
 * Lays out the download dialog and fills its three combo boxes from the buffer count. It keeps
 * them in step: the radio buttons enable either the single list or the first and last lists, and
 * each change of the first image refills the last list. The lists carry 0-based image numbers as
 * item data, and accept turns the chosen ones into 1-based results.
 */
#include "imager/device/widgets/CDownloadDlg.h"

#include "widgets/DialogUnits.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

void FillImages(QComboBox& list, const QList<int>& images) {
    // Each item shows "Image n" and carries n as its data. The dialog reads the data back through
    // currentData rather than the row index.
    list.clear();
    for (int image : images)
        list.addItem(QString::asprintf("Image %d", image), image);
}

// Half-open range: ImageRange(1, 4) gives 1, 2, 3. When from >= to, the list is empty.
QList<int> ImageRange(int from, int to) {
    QList<int> images;
    for (int i = from; i < to; ++i)
        images << i;
    return images;
}

// Controls of the template that stay hidden, disabled and without effect.
void AddInertControl(QWidget* control) {
    control->hide();
    control->setEnabled(false);
}

} // namespace

CDownloadDlg::CDownloadDlg(int bufferCount, QString patientFolder, const QString& patientId,
                           QWidget* parent)
    : QDialog(parent), m_bufferCount(bufferCount), m_folder(std::move(patientFolder)) {
    setWindowTitle("Download........");
    dlu::SetClientSize(this, 250, 160);
    m_single =
        dlu::Place(new QRadioButton("Single Image Download", this), kIdSingleMode, 10, 8, 110, 10);
    dlu::Place(new QLabel("Select the ImageNo to download :", this), 22, 24, 120, 8);
    m_singleList = dlu::Place(new QComboBox(this), kIdSingleList, 150, 21, 70, 14);
    m_multiple = dlu::Place(new QRadioButton("Multiple Image download", this), kIdMultipleMode, 10,
                            42, 110, 10);
    dlu::Place(new QLabel("Select the first image to download :", this), 22, 58, 120, 8);
    m_firstList = dlu::Place(new QComboBox(this), kIdFirstList, 150, 55, 70, 14);
    dlu::Place(new QLabel("Select the last image to download :", this), 22, 76, 120, 8);
    m_lastList = dlu::Place(new QComboBox(this), kIdLastList, 150, 73, 70, 14);
    auto* note = dlu::Place(
        new QLabel("Note : Images between the first and last including them will be downloaded.",
                   this),
        22, 92, 220, 16);
    note->setWordWrap(true);
    dlu::Place(new QLabel("Prefix of the downloaded images will be ", this), 10, 116, 136, 8);
    auto* patient = dlu::Place(new QLineEdit(patientId, this), kIdPatient, 150, 113, 90, 14);
    patient->setReadOnly(true);

    // These five controls are placed to keep the template layout but are never shown or connected.
    AddInertControl(
        dlu::Place(new QPushButton("SetDirectory", this), kIdSetDirectory, 10, 132, 50, 14));
    AddInertControl(dlu::Place(new QLabel("Set the speed for download:", this), 70, 134, 90, 8));
    AddInertControl(dlu::Place(new QComboBox(this), kIdSpeed, 160, 132, 30, 14));
    AddInertControl(dlu::Place(new QLineEdit(this), kIdSpeedUnit, 192, 132, 20, 14));
    AddInertControl(dlu::Place(new QLabel("per command", this), kIdSpeedText, 214, 134, 30, 8));

    dlu::Place(new QLabel("Orvan - Rivuze 3.0", this), 10, 144, 70, 8);
    dlu::AddOkButton(this, "&Download", 130, 140, 50, 14);
    dlu::AddCancelButton(this, "&Close", 190, 140, 50, 14);

    // With 32 buffers, the single list holds 0..31 and the first list 0..30, and the last list
    // starts as 1..31 for first image 0. With 0 or 1 buffers, the single list holds image 0 alone.
    FillImages(*m_singleList, SingleListImages(m_bufferCount));
    FillImages(*m_firstList, FirstListImages(m_bufferCount));
    FillImages(*m_lastList, LastListImages(m_bufferCount, 0));
    m_singleList->setCurrentIndex(0);
    m_single->setChecked(true);
    // Single mode is the starting mode, so the range lists begin disabled. m_firstImage stays 0
    // until a rebuild runs.
    m_firstList->setEnabled(false);
    m_lastList->setEnabled(false);

    connect(m_single, &QRadioButton::clicked, this, &CDownloadDlg::OnSingleMode);
    connect(m_multiple, &QRadioButton::clicked, this, &CDownloadDlg::OnMultipleMode);
    // Connected after the lists are filled, so the initial fill does not trigger a rebuild.
    connect(m_firstList, &QComboBox::currentIndexChanged, this, &CDownloadDlg::RebuildLastList);
}

QList<int> CDownloadDlg::SingleListImages(int bufferCount) {
    // Image 0 is prepended even when bufferCount is 0 or less, so this list is never empty.
    return QList<int>{0} + ImageRange(1, bufferCount);
}

QList<int> CDownloadDlg::FirstListImages(int bufferCount) {
    QList<int> images = SingleListImages(bufferCount);
    // removeOne drops the image only if it is present. With 32 buffers, first images then end at
    // 30, leaving 31 for the last list.
    images.removeOne(kImageNotFirst);
    return images;
}

QList<int> CDownloadDlg::LastListImages(int bufferCount, int firstImage) {
    // Only images strictly after firstImage: first image 5 with 8 buffers gives 6 and 7. The final
    // buffer gives none.
    return ImageRange(firstImage + 1, bufferCount);
}

void CDownloadDlg::OnSingleMode() {
    m_single->setChecked(true);
    m_singleList->setEnabled(true);
    m_firstList->setEnabled(false);
    m_lastList->setEnabled(false);
}

void CDownloadDlg::OnMultipleMode() {
    m_multiple->setChecked(true);
    m_singleList->setEnabled(false);
    m_firstList->setEnabled(true);
    m_lastList->setEnabled(true);
    // Multiple mode restarts at the first item. The rebuild is called directly because
    // setCurrentIndex emits no change when the index is already 0.
    m_firstList->setCurrentIndex(0);
    RebuildLastList();
}

void CDownloadDlg::RebuildLastList() {
    m_firstImage = m_firstList->currentData().toInt();
    FillImages(*m_lastList, LastListImages(m_bufferCount, m_firstImage));
    // Selecting the last item proposes the widest range. On an empty list this sets index -1, so
    // nothing is selected.
    m_lastList->setCurrentIndex(m_lastList->count() - 1);
}

void CDownloadDlg::accept() {
    if (m_single->isChecked()) {
        // Both results are the chosen image plus one: image 4 gives first and last 5.
        m_firstResult = m_lastResult = m_singleList->currentData().toInt() + 1;
    } else {
        m_firstResult = m_firstImage + 1;
        // Nothing after the chosen first image (the last buffer was chosen): that one
        // buffer alone.
        const QVariant last = m_lastList->currentData();
        // First image 2 and last image 7 give results 3 and 8.
        m_lastResult = last.isValid() ? last.toInt() + 1 : m_firstResult;
    }
    QDialog::accept();
}
