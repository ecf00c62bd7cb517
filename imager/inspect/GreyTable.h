#pragma once

#include <QImage>
#include <array>

// 8-bit greys shown through a 256-entry table as 32-bit colour: the whole of a
// window/level step, so it uses the CPU's byte permutes where it has them.
namespace grey_table {

using Table = std::array<quint8, 256>;

// Every grey of `greys` (one byte a pixel) through `table` into `shown`, which has the
// same size in Format_RGB32.
void Apply(const QImage& greys, const Table& table, QImage& shown);
// The same a grey at a time, on any CPU: what Apply must match.
void ApplyPortable(const QImage& greys, const Table& table, QImage& shown);

} // namespace grey_table
