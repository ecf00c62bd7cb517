#pragma once

#include "imager/ui/widgets/CThumbCheckBox.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

// One cell of the thumbnail strip: the scaled picture, the file name below it, a raised
// look while the pointer is over it and a pressed look while a button is down. A cell
// made before its picture shows an empty picture area until SetPicture.
class CThumbnailButton : public QWidget {
    Q_OBJECT
public:
    // `pictureSize` is the size every picture of the strip is scaled to; `cell` is the
    // strip's cell size.
    CThumbnailButton(const QString& path, QSize pictureSize, QSize cell, QWidget* parent = nullptr);
    ~CThumbnailButton() override;

    const QString& Path() const { return m_path; }
    const QString& Caption() const { return m_caption; }
    QSize PictureSize() const { return m_pictureSize; }
    bool HasPicture() const { return !m_picture.isNull(); }
    // `picture` is already scaled to the picture size. A grey picture is kept with one
    // byte per pixel: a patient of thousands of images keeps thousands of them.
    void SetPicture(const QImage& picture);

    int Index() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

    bool IsSelected() const { return m_selected; }
    // Set and cleared by the owner of the strip; repaints at once.
    void SetSelected(bool selected);
    bool IsHovering() const { return m_hover; }
    bool IsPressed() const { return m_pressed; }
    void SetNotify(bool notify) { m_notify = notify; }
    // Drops the raised look's bookkeeping without moving the cell back.
    void EndHoverTracking();

    // A click made by the program (Next / Previous): pressed look, then the announcement.
    void Click();
    // Announces a left click exactly as the mouse would, when announcing is on.
    void AnnounceLeftClick();

    CThumbCheckBox* CheckBox() const { return m_checkBox; }
    // Takes ownership of the box laid over this cell.
    void AttachCheckBox(CThumbCheckBox* checkBox);

signals:
    void LeftClicked(CThumbnailButton* thumbnail);
    void RightClicked(CThumbnailButton* thumbnail);
    void DoubleClicked(CThumbnailButton* thumbnail);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Press();
    void Shift(int delta) { move(pos() + QPoint(delta, delta)); }

    QString m_path;
    QString m_caption;
    QSize m_pictureSize;
    QImage m_picture;
    int m_index = 0;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_selected = false;
    bool m_notify = true;
    QPointer<CThumbCheckBox> m_checkBox;
};
