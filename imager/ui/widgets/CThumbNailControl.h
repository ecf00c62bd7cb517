#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CThumbnailButton;
class QScrollBar;

struct ThumbnailInfo {
    QString caption;
    QString path;
};

// A scrolling grid of thumbnails with their file names, in the order they were added.
// In check mode each cell carries a tick box; in notify mode clicks are announced.
// Cells may be added before their pictures are made (a large patient opens at once) and
// filled later, those in view first; a file that then cannot be converted loses its cell.
class CThumbNailControl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CThumbNailControl(QWidget* parent = nullptr);
    ~CThumbNailControl() override;

    // Empties the strip, then takes the cell size; called before any addition.
    void SetCellSize(int width, int height);
    void SetCheckMode(bool on) { m_checkMode = on; }
    void SetNotifyMode(bool on) { m_notifyMode = on; }

    // Adds the picture file at the end; false (and no cell) when it cannot be converted.
    bool AddThumbnail(const QString& path);
    // Adds cells for the files at the end, without pictures yet.
    void AddPendingThumbnails(const QStringList& paths);
    // Fills the cells in view and the last cell, the one a batch end announces.
    void FillVisible();
    // Fills one cell, the first in view if any, else the first in the strip's order;
    // true while cells without pictures remain.
    bool FillNext();
    int PendingCount() const { return m_pendingCount; }
    // Removes every cell; the strip is back at the top with nothing to scroll.
    void RemoveAllThumbnails();
    // Removes one cell, renumbers the rest and runs ScrollToEndAndNotify.
    void RemoveThumbnail(int index);
    // Run after a batch of additions or removals: scrolls to the end and, in notify
    // mode, announces the last cell as if it had been clicked.
    void ScrollToEndAndNotify();
    void ScrollToEnd();
    // Scrolls the least that shows the whole cell.
    void ScrollIntoView(int index);

    CThumbnailButton* GetThumbnail(int index) const;
    int GetThumbnailCount() const { return static_cast<int>(m_thumbnails.size()); }
    void SetAllChecks(bool checked);
    bool IsChecked(int index) const;
    ThumbnailInfo GetThumbnailInfo(int index) const;

    QSize CellSize() const { return m_cell; }
    int ColumnCount() const { return m_columnCount; }
    int RowCount() const { return m_rowCount; }

signals:
    // The program's click announcements (the registered messages "WM_ON_TNB_LCLICKED_..."
    // and "WM_ON_TNB_RCLICKED_..." of the original window class).
    void ThumbnailLeftClicked(CThumbnailButton* thumbnail);
    void ThumbnailRightClicked(CThumbnailButton* thumbnail);
    // A cell whose file could not be converted was dropped from `index`; the cells after
    // it moved up. The cell is deleted once control is back in the event loop.
    void ThumbnailDropped(CThumbnailButton* thumbnail, int index);
    // Asks for a closer look: a cell double-clicked, or Enter (the selected cell's).
    void ThumbnailDoubleClicked(CThumbnailButton* thumbnail);
    void EnterPressed();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the cells from `first` on; those before it stay where they are.
    void LayOut(int first = 0);
    void UpdateScrollBars();
    void OnScrollAction(QScrollBar* bar, int action);
    CThumbnailButton* AppendCell(const QString& path);
    // The first cell without its picture that the strip shows; -1 when none.
    int FirstPendingInView() const;
    // Converts the cell's file; a file that cannot be converted loses its cell.
    void Fill(int index);
    // Removes one cell and renumbers the rest, nothing announced.
    void Drop(int index);
    void Discard(CThumbnailButton* thumbnail);
    // Puts a cell or tick box on the strip where it is in view, else in the park.
    void Place(QWidget* widget, QPoint position, bool inView);

    // Cells and tick boxes out of view wait here, outside the window: enabling or disabling
    // the window (as every progress window does) then visits only what is in view, and
    // a screen reader's bridge hears of nothing else.
    std::unique_ptr<QWidget> m_park;
    QList<CThumbnailButton*> m_thumbnails;
    QSize m_cell{0, 0};
    int m_columnCount = 0;
    int m_rowCount = 0;
    int m_pendingCount = 0;
    bool m_checkMode = false;
    bool m_notifyMode = true;
};
