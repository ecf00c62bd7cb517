#pragma once

#include <QDialog>

class QLabel;

// The picture behind Preparing: the package's Setup.bmp stretched over a borderless tool
// window. A picture that cannot be loaded leaves no window.
class CBackdropDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 130;
    static constexpr int kIdPicture = 1009;

    explicit CBackdropDlg(QWidget* parent = nullptr);

    // Loads `path` scaled to the window, centres and shows the window; false (and nothing
    // shown) when the file is no picture.
    bool Open(const QString& path);

private:
    QLabel* m_picture;
};
