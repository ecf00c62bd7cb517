#pragma once

#include "platform/MessageBoxes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

// Records every box shown and answers from a script; with the script empty it answers
// the first button of the box (Ok or Yes or Retry).
class ScriptedMessageBoxes : public platform::MessageBoxes {
public:
    struct Box {
        QString text;
        QString caption;
        platform::MsgIcon icon;
        platform::MsgButtons buttons;
        QString details;
    };

    platform::MsgAnswer Show(const QString& text, const QString& caption, platform::MsgIcon icon,
                             platform::MsgButtons buttons) override;
    platform::MsgAnswer ShowWithDetails(const QString& text, const QString& details,
                                        const QString& caption, platform::MsgIcon icon,
                                        platform::MsgButtons buttons) override;

    void Answer(platform::MsgAnswer answer) { m_script.push_back(answer); }
    const QList<Box>& Shown() const { return m_shown; }
    QString LastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    QStringList Texts() const {
        QStringList texts;
        for (const Box& box : m_shown)
            texts << box.text;
        return texts;
    }
    void Clear() { m_shown.clear(); }

private:
    QList<Box> m_shown;
    std::deque<platform::MsgAnswer> m_script;
};
