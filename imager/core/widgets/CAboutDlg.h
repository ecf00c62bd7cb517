#pragma once

#include <QDialog>

// "About Orvan - Rivuze": the program icon, version and release date, and OK.
// Escape does not close it.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 100;

    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
