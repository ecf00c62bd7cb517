/*
 * A top-level window holding one CInspectView and stepping through a list of picture paths. Open
 * sets the list, index and patient id; ShowCurrent loads the path at the index into the view, or
 * shows the load error instead; keys move between neighbours, save a copy, print or close. Saving
 * and printing both render from the view's document, its State and its scale, and report through
 * the view's note.
 */
#include "imager/inspect/widgets/CInspectWindow.h"

#include "imager/inspect/InspectRendering.h"
#include "imager/inspect/widgets/InspectPrint.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QVBoxLayout>

CInspectWindow::CInspectWindow(InspectPorts ports, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ports(std::move(ports)),
      m_view(new CInspectView(m_ports.askLength, this)) {
    setObjectName("inspectWindow");
    // Closing deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(1000, 720);
}

void CInspectWindow::Open(const QStringList& files, int index, const QString& patientId) {
    m_files = files;
    // Kept in 0..size-1, or 0 for an empty list.
    m_index = std::clamp(index, 0, std::max(0, static_cast<int>(files.size()) - 1));
    m_patientId = patientId;
    ShowCurrent();
}

void CInspectWindow::ShowNeighbour(int step) {
    const int next = m_index + step;
    // Stops at either end; there is no wrap-around.
    if (next < 0 || next >= m_files.size())
        return;
    m_index = next;
    ShowCurrent();
}

void CInspectWindow::ShowCurrent() {
    // value() gives an empty path when the index is out of range rather than reading past the
    // list.
    const QString path = m_files.value(m_index);
    setWindowTitle(QStringLiteral("%1 - Inspect").arg(QFileInfo(path).fileName()));
    QString error;
    if (std::optional<InspectDocument> document = InspectDocument::Load(path, &error))
        m_view->SetDocument(std::move(*document));
    else
        m_view->SetMessage(error);
}

void CInspectWindow::SaveCopy() {
    if (!m_view->HasDocument())
        return;
    const std::optional<QString> folder = m_ports.chooseFolder(this);
    // A cancelled folder choice ends the save without a note.
    if (!folder)
        return;
    QString error;
    const QImage copy = inspect_rendering::ViewApplied(m_view->Document(), m_view->State(),
                                                       m_view->MillimetresPerPixel());
    const std::optional<QString> saved =
        inspect_rendering::SavePngCopy(copy, *folder, m_view->Document().FileName(), &error);
    m_view->SetNote(saved ? QStringLiteral("Saved %1").arg(*saved) : error);
}

void CInspectWindow::Print() {
    if (!m_view->HasDocument())
        return;
    QPrinter printer;
    // A cancelled printer choice ends the print without a note.
    if (!m_ports.choosePrinter(printer, this))
        return;
    QString error;
    // Only a failure sets a note; a printed page leaves the corner as it was.
    if (!PrintInspectPage(printer, m_view->Document(), m_view->State(),
                          m_view->MillimetresPerPixel(), m_patientId, QDateTime::currentDateTime(),
                          &error))
        m_view->SetNote(error);
}

void CInspectWindow::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Arrows, pages, Esc and Ctrl combinations reach here because the view ignores them.
    if (control && event->key() == Qt::Key_S)
        SaveCopy();
    else if (control && event->key() == Qt::Key_P)
        Print();
    else if (event->key() == Qt::Key_Escape)
        close();
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_PageUp)
        ShowNeighbour(-1);
    else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_PageDown)
        ShowNeighbour(+1);
    else {
        // Any other key goes to QWidget's default handling, unaccepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
