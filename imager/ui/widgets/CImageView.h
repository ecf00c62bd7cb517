#pragma once

#include "imager/ui/PictureHolder.h"

#include <QImage>
#include <QWidget>

// The large picture area of the main window (control 1003): grey when empty, else the
// whole picture stretched over the whole area, aspect ratio not kept.
class CImageView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kControlId = 1003;
    // A screen reader's name for the view while it shows no picture; else the file's name.
    static constexpr const char* kNoImageName = "No image";

    CImageView(platform::MessageBoxes& boxes, QWidget* parent = nullptr);

    // 1 when shown, -1 when the file could not be read (the earlier picture stays).
    int LoadPictureFile(const QString& path);
    // Shown at the next paint; the device raster is then the picture's.
    bool LoadDeviceRaster(const QString& path);

    // A picture file converted (from `content` when its bytes are at hand, as
    // PictureHolder::Convert takes them), and scaled as a view of `viewSize` draws it, on
    // any thread.
    struct Prepared {
        PictureHolder::Conversion conversion;
        QImage scaled;
    };
    static Prepared Prepare(const QString& path, QSize viewSize, QByteArray content = {});
    // LoadDeviceRaster of a prepared file.
    bool TakeDeviceRaster(const Prepared& prepared);
    void ClearPicture();

    const QString& FileName() const { return m_holder.FileName(); }
    bool HasPicture() const { return m_holder.IsPresent(); }
    const QByteArray& DeviceRaster() const { return m_holder.DeviceRaster(); }

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void TakePicture();

    PictureHolder m_holder;
    QImage m_picture;
    // The picture smoothly scaled to the current size, made again when either changes.
    QImage m_scaled;
};
