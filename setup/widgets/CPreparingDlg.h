#pragma once

#include "platform/MessageLoop.h"
#include "setup/widgets/CBackdropDlg.h"
#include "widgets/TemplateDialog.h"

#include <QPointer>
class QProgressBar;

// "Preparing Brisk Installation wizard.........": a bar filled by 300 ticks of 10 ms, over
// the backdrop picture. Closes itself after the last tick.
class CPreparingDlg : public TemplateDialog, public platform::MessageTarget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 132;
    static constexpr int kIdBar = 1014;
    static constexpr int kTimerId = 200923;
    static constexpr int kTickMs = 10;
    static constexpr int kTicks = 300;

    CPreparingDlg(platform::MessageLoop& loop, const QString& packageFolder,
                  QWidget* parent = nullptr);
    ~CPreparingDlg() override;

    void OnInitDialog() override;
    void OnTimer(int timerId) override;
    void OnMessage(int, qintptr) override {}
    void done(int result) override;

    // The backdrop while it is up; null when Setup.bmp could not be shown.
    CBackdropDlg* Backdrop() const { return m_backdrop; }
    QProgressBar* Bar() const { return m_bar; }

private:
    platform::MessageLoop& m_loop;
    QString m_packageFolder;
    QProgressBar* m_bar;
    QPointer<CBackdropDlg> m_backdrop;
};
