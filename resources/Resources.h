#pragma once

#include <QByteArray>
#include <QIcon>

// The programs' own resources, drawn at build time and embedded in the executables.
namespace resources {

constexpr int kProgramIcon = 128;

// A bitmap resource as the program holds it: a 40-byte info header followed by the
// pixel rows, not copied. Empty when there is no such resource.
QByteArray BitmapResource(int id);

// An icon resource in every size it was drawn in. Null when there is no such resource.
QIcon IconResource(int id);

} // namespace resources
