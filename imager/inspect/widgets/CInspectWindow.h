#pragma once

#include "imager/inspect/widgets/CInspectView.h"
#include "imager/inspect/widgets/InspectPorts.h"

#include <QStringList>
#include <QWidget>

// The top-level window "<file name> - Inspect" around one CInspectView. It walks the
// patient's pictures in the strip's order (Left / Page Up, Right / Page Down), saves a
// copy (Ctrl+S), prints (Ctrl+P) and closes on Esc.
class CInspectWindow : public QWidget {
    Q_OBJECT
public:
    explicit CInspectWindow(InspectPorts ports, QWidget* parent = nullptr);

    // Shows `files[index]`; the others are its neighbours.
    void Open(const QStringList& files, int index, const QString& patientId);
    void ShowNeighbour(int step);
    void SaveCopy();
    void Print();

    CInspectView& View() { return *m_view; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowCurrent();

    InspectPorts m_ports;
    CInspectView* m_view;
    QStringList m_files;
    int m_index = 0;
    QString m_patientId;
};
