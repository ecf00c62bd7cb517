#pragma once

#include "setup/core/InstallProgress.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The installer's progress window: 390 x 130, always on top, a caption with the percentage,
// four lines of message, a progress bar and " Abort ". Abort (or Esc while the engine pumps)
// hides it and brings the main window to the front until the engine clears the abort. It
// takes input while the wizard's first screen runs modally.
class CInstallProgress : public QWidget, public InstallProgress {
    Q_OBJECT
public:
    static constexpr QSize kSize{390, 130};
    // The bar's own resolution; any range is scaled onto it.
    static constexpr int kBarSteps = 10000;

    explicit CInstallProgress(QWidget* mainWindow = nullptr);

    void Create(const QString& title) override;
    void SetMessage(const QString& text) override;
    void SetRange(qint64 lower, qint64 upper) override;
    void StepIt(qint64 steps) override;
    void Pump(bool escapeAborts) override;
    bool AbortRequested() const override { return m_abortRequested; }
    void ClearAbort() override;
    void Close() override;

    QLabel* Message() const { return m_message; }
    QProgressBar* Bar() const { return m_bar; }
    QPushButton* AbortButton() const { return m_abort; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetPos(qint64 pos);
    void OnAbort();

    QPointer<QWidget> m_mainWindow;
    QLabel* m_message;
    QProgressBar* m_bar;
    QPushButton* m_abort;
    QString m_title;
    qint64 m_lower = 0;
    qint64 m_upper = 0;
    qint64 m_pos = 0;
    int m_percent = -1;
    bool m_abortRequested = false;
    bool m_escapeAborts = false;
    bool m_escapeKept = false;
};
