#pragma once

#include <QFile>
#include <QString>

// uninstall.log in the installation folder: product name, installation tag, counts, then one
// full path per line of what was installed. Lines end in CR LF; each line is flushed as it
// is written, so a failing disk is seen at once.
class UninstallLogWriter {
public:
    static constexpr const char* kFileName = "uninstall.log";
    // The name an older installation's log may carry.
    static constexpr const char* kOlderFileName = "Uninstall.log";

    // Creates (or truncates) the log and writes lines 1 and 2.
    bool Create(const QString& installFolder, const QString& productName,
                const QString& installTag);
    bool WriteLine(const QString& text);
    void Close();
    // False once any line could not be written.
    bool Intact() const { return m_intact; }

private:
    QFile m_file;
    bool m_intact = true;
};
