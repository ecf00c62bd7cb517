#pragma once

#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// The inspect window's modal questions, so that tests answer them.
struct InspectPorts {
    // Millimetres of a drawn line of `pixels`.
    std::function<std::optional<double>(QWidget* parent, double pixels)> askLength;
    // The folder a copy is saved to.
    std::function<std::optional<QString>(QWidget* parent)> chooseFolder;
    // Lets the user set up `printer`; false when cancelled.
    std::function<bool(QPrinter& printer, QWidget* parent)> choosePrinter;
};

// QInputDialog, QFileDialog and QPrintDialog.
InspectPorts QtInspectPorts();
