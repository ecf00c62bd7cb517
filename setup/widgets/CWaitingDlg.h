#pragma once

#include "platform/MessageLoop.h"
#include "widgets/TemplateDialog.h"

class QLabel;
class QProgressBar;

// "Brisk Uninstallation Wizard": shown while an earlier installation removes itself. The bar
// creeps towards its end; when the removal is done it is filled and the texts say so. No
// buttons; Enter and Esc do nothing.
class CWaitingDlg : public TemplateDialog, public platform::MessageTarget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 133;
    static constexpr int kIdText = 1005;
    static constexpr int kIdPleaseWait = 1006;
    static constexpr int kIdBar = 1014;
    static constexpr int kIdIcon = 135;
    static constexpr int kTimerId = 500923;
    // One step per tick, stopping short of the end until the removal is done.
    static constexpr int kStepMs = 50;
    static constexpr int kRange = 300;
    static constexpr int kHeadroom = 10;
    // Filling the rest of the bar takes at most this many paced steps.
    static constexpr int kFinalSteps = 10;

    CWaitingDlg(platform::MessageLoop& loop, const QString& text, QWidget* parent = nullptr);
    ~CWaitingDlg() override;

    void OnInitDialog() override;
    void OnTimer(int timerId) override;
    void OnMessage(int, qintptr) override {}
    // The removal is done: the bar is filled and the texts change.
    void ShowDone();

    QLabel* Text() const { return m_text; }
    QLabel* PleaseWait() const { return m_pleaseWait; }
    QProgressBar* Bar() const { return m_bar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    platform::MessageLoop& m_loop;
    QLabel* m_text;
    QLabel* m_pleaseWait;
    QProgressBar* m_bar;
};
