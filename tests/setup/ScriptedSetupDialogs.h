#pragma once

#include "setup/widgets/SetupDialogs.h"
#include "widgets/TemplateDialog.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// The installer's screens run by a script: each modal run initialises the screen, records its
// caption and hands it to the next scripted act, whose value is the run's result. Folder
// picks answer from their own script.
class ScriptedSetupDialogs : public SetupDialogs {
public:
    using Act = std::function<int(TemplateDialog&)>;

    void Then(Act act) { m_acts.push_back(std::move(act)); }
    void ThenPick(std::optional<QString> folder) { m_picks.push_back(std::move(folder)); }

    int Run(TemplateDialog& screen) override {
        screen.OnInitDialog();
        m_captions << screen.windowTitle();
        if (m_acts.empty()) {
            ADD_FAILURE() << "unscripted screen " << screen.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        const Act act = std::move(m_acts.front());
        m_acts.pop_front();
        return act(screen);
    }
    std::optional<QString> PickFolder(QWidget*, const QString& start) override {
        m_pickStarts << start;
        if (m_picks.empty()) {
            ADD_FAILURE() << "unscripted folder pick";
            return std::nullopt;
        }
        auto folder = std::move(m_picks.front());
        m_picks.pop_front();
        return folder;
    }

    const QStringList& Captions() const { return m_captions; }
    const QStringList& PickStarts() const { return m_pickStarts; }
    bool Done() const { return m_acts.empty() && m_picks.empty(); }

private:
    std::deque<Act> m_acts;
    std::deque<std::optional<QString>> m_picks;
    QStringList m_captions;
    QStringList m_pickStarts;
};
