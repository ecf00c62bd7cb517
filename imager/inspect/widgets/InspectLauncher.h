#pragma once

#include "imager/inspect/widgets/CInspectWindow.h"

#include <QObject>
#include <QPointer>
#include <functional>

class CImageView;
class CThumbNailControl;
class CThumbnailButton;

// Opens the inspect window from the main window: a double-click on the image view or a
// thumbnail, or Enter in the strip. One window at a time; another picture replaces its
// content.
class InspectLauncher : public QObject {
    Q_OBJECT
public:
    InspectLauncher(CThumbNailControl& strip, CImageView& view, std::function<QString()> patientId,
                    InspectPorts ports, QObject* parent = nullptr);

    // Shows `path` (its neighbours those of the strip when it is in it).
    void Open(const QString& path);
    CInspectWindow* Window() const { return m_window; }

private:
    CThumbNailControl& m_strip;
    std::function<QString()> m_patientId;
    InspectPorts m_ports;
    QPointer<CInspectWindow> m_window;
};
