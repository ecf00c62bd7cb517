#pragma once

#include <QStringList>
#include <QStringView>

// The order of the desktop's file managers: runs of digits compare by their value and
// letters without regard to case, so "Pat2" comes before "Pat10" and "pat3" before "Pat4".
// Names equal in this order ("Pat01", "pat1") fall back to plain text, so the order is total.
int CompareNaturally(QStringView a, QStringView b);
void SortNaturally(QStringList& names);
