/*
 * Connects the main window's image view and thumbnail strip to a single inspect window. A
 * double-click on the view, Enter in the strip or a double-click on a thumbnail each call Open.
 * Open builds the neighbour list from the strip's order and hands it to that window. The window is
 * made on first use and reused while it exists.
 */
#include "imager/inspect/widgets/InspectLauncher.h"

#include "imager/ui/widgets/CImageView.h"
#include "imager/ui/widgets/CThumbNailControl.h"
#include "imager/ui/widgets/CThumbnailButton.h"

InspectLauncher::InspectLauncher(CThumbNailControl& strip, CImageView& view,
                                 std::function<QString()> patientId, InspectPorts ports,
                                 QObject* parent)
    : QObject(parent), m_strip(strip), m_patientId(std::move(patientId)),
      m_ports(std::move(ports)) {
    // Enter in the strip and a double-click on the view both open the picture the view shows, and
    // nothing when it shows none.
    const auto openShown = [this, &view] {
        if (view.HasPicture())
            Open(view.FileName());
    };
    connect(&view, &CImageView::DoubleClicked, this, openShown);
    connect(&strip, &CThumbNailControl::EnterPressed, this, openShown);
    connect(&strip, &CThumbNailControl::ThumbnailDoubleClicked, this,
            [this](CThumbnailButton* cell) { Open(m_strip.GetThumbnailInfo(cell->Index()).path); });
}

void InspectLauncher::Open(const QString& path) {
    if (path.isEmpty())
        return;
    QStringList files;
    for (int i = 0; i < m_strip.GetThumbnailCount(); ++i)
        files << m_strip.GetThumbnailInfo(i).path;
    qsizetype index = files.indexOf(path);
    // A path missing from the strip (the strip holds a, b, c and the path is d) becomes a one-item
    // list at index 0, so the window has no neighbours to step to.
    if (index < 0) {
        files = {path};
        index = 0;
    }
    // m_window is a QPointer, so it reads null again once the window is destroyed, and the next
    // Open makes a new one.
    if (!m_window)
        // A child of the main window, which runs modally: so it takes input beside it.
        m_window = new CInspectWindow(m_ports, m_strip.window());
    m_window->Open(files, static_cast<int>(index), m_patientId());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
