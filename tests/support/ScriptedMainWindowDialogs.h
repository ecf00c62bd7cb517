/*
 * Each dialog override logs its name in `runs` and, where it returns a value, takes the front of
 * its own answer queue; an empty queue gives std::nullopt. Void dialogs such as Settings only log.
 * Tests fill the queues before the window runs, in the order the dialogs will open.
 */
#pragma once

#include "imager/core/widgets/MainWindowDialogs.h"

#include <QStringList>
#include <deque>

// The main window's dialogs answered from a script; every run is recorded by name.
// A dialog without a scripted answer ends as if cancelled.
class ScriptedMainWindowDialogs : public MainWindowDialogs {
public:
    // Each queue is consumed front first, one answer per run; a queued std::nullopt returns the
    // same as an empty queue.
    std::deque<std::optional<QString>> selectedPatients;
    std::deque<std::optional<QString>> rebuiltPatients;
    std::deque<std::optional<int>> suffixes;
    std::deque<std::optional<int>> speeds;
    std::deque<std::optional<int>> toPcModes;
    std::deque<std::optional<QString>> folders;
    std::deque<std::optional<QString>> savePaths;
    std::deque<std::optional<QString>> addresses;
    std::deque<std::optional<DownloadChoice>> downloads;
    std::deque<std::optional<int>> uploadStarts;
    QStringList runs;
    // The startupMode flag of each SelectPatient run, in order.
    QList<bool> selectStartupModes;
    // The start folder passed to each PickExportFolder run.
    QStringList exportStarts;

    std::deque<std::optional<NewPatient>> newPatients;

    std::optional<NewPatient> NewPatientId(QWidget*, PatientStore&) override {
        return Next("New", newPatients);
    }
    std::optional<QString> SelectPatient(QWidget*, PatientStore&, const QString&,
                                         bool startupMode) override {
        selectStartupModes << startupMode;
        return Next("Select", selectedPatients);
    }
    std::optional<QString> RebuildPatientList(QWidget*, PatientStore&) override {
        return Next("Rebuild", rebuiltPatients);
    }
    std::optional<int> EnterSuffix(QWidget*, const QString&, const QString&) override {
        return Next("EnterSuffix", suffixes);
    }
    void Settings(QWidget*) override { runs << "Settings"; }
    std::optional<int> SetSpeed(QWidget*) override { return Next("SetSpeed", speeds); }
    std::optional<int> ToPcSettings(QWidget*) override { return Next("ToPc", toPcModes); }
    void UsbBackup(QWidget*, PatientStore&, const QString& patientId) override {
        // Logged with the patient id, e.g. "Usb Guest" for the id Guest.
        runs << "Usb " + patientId;
    }
    std::optional<QString> PickFolder(QWidget*, const QString&) override {
        // PickFolder and PickExportFolder share the `folders` queue, so their answers are taken in
        // call order across both.
        return Next("PickFolder", folders);
    }
    std::optional<QString> PickExportFolder(QWidget*, const QString& start) override {
        exportStarts << start;
        return Next("PickExportFolder", folders);
    }
    std::optional<QString> SaveImagePath(QWidget*) override { return Next("Save", savePaths); }
    void About(QWidget*) override { runs << "About"; }
    void DicomSettings(QWidget*) override { runs << "DicomSettings"; }
    std::optional<QString> ConnectAddress(QWidget*, const QString&) override {
        return Next("Connect", addresses);
    }
    std::optional<DownloadChoice> Download(QWidget*, int, const QString&, const QString&) override {
        return Next("Download", downloads);
    }
    std::optional<int> UploadList(QWidget*, QStringList&, int) override {
        return Next("UploadList", uploadStarts);
    }

private:
    template <typename T>
    std::optional<T> Next(const QString& name, std::deque<std::optional<T>>& answers) {
        // The name is logged before the queue is checked, so a run with no answer still shows up
        // in `runs`.
        runs << name;
        if (answers.empty())
            return std::nullopt;
        std::optional<T> answer;
        // Swapping moves the answer out and leaves an empty optional at the front, which pop_front
        // then discards.
        answer.swap(answers.front());
        answers.pop_front();
        return answer;
    }
};
