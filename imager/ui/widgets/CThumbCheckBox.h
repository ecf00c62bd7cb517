#pragma once

#include <QWidget>

// The 14 x 14 tick box laid over a thumbnail in check mode. It belongs to its thumbnail
// but lives as a sibling on the strip, so it stays put while the thumbnail moves.
class CThumbCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit CThumbCheckBox(const QString& text, QWidget* parent = nullptr);

    // The file name of its thumbnail, what a screen reader calls it.
    const QString& Text() const { return m_text; }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked);
    bool IsHot() const { return m_hot; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_text;
    bool m_checked = false;
    bool m_hot = false;
};
