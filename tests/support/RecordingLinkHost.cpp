/*
 * Records what the device link puts on the main window into public fields; the progress window
 * keeps its state across calls until it is opened again.
 */
#include "tests/support/RecordingLinkHost.h"

void RecordingLinkHost::SetStatus(const QString& text) {
    // A SetStatus text lands in both timedStatuses and statusHistory; a bare SetStatusLine call
    // reaches only the history.
    timedStatuses.append(text);
    SetStatusLine(text);
}

void RecordingLinkHost::SetStatusLine(const QString& text) {
    status = text;
    statusHistory.append(text);
}

bool RecordingLinkHost::IsEnabled(int id) const {
    const auto it = enabled.find(id);
    return it != enabled.end() && it->second;
}

void RecordingLinkHost::ShowProgressBar(bool show) {
    progressBarShown = show;
    if (!show)
        progressPos = 0;
}

void RecordingLinkHost::SetProgressRange(int low, int high) {
    progressLow = low;
    progressHigh = high;
}

bool RecordingLinkHost::OpenProgressWindow(const QString& title, Animation animation) {
    // A window that cannot open leaves every popup field as it was.
    if (!popupCanOpen)
        return false;
    ++popupOpens;
    popupOpen = true;
    popupShown = false;
    popupTitle = title;
    popupAnimation = animation;
    for (QString& line : popupLines)
        line.clear();
    return true;
}

void RecordingLinkHost::SetProgressLine(int line, const QString& text) {
    // Indexes 1 to 3 are stored and anything else is dropped, so popupLines[0] is never written
    // here.
    if (line >= 1 && line <= 3)
        popupLines[line] = text;
}

void RecordingLinkHost::CloseProgressWindow() {
    popupOpen = false;
    popupShown = false;
}

std::optional<QString> RecordingLinkHost::RunConnectDialog() {
    ++connectDialogRuns;
    return connectDialogAnswer;
}
