#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// The download speeds offered by the speed combo boxes (control 1083): lines per image
// request, in this order, not sorted.
namespace speedlist {

const QStringList& Items();
// A drop-down list holding the items.
void Fill(QComboBox* combo);
// The item a stored "DownloadSpeed" selects: the first one beginning with it ("3" picks
// "32"), with an empty value read as "1"; -1 when none does.
int IndexForStored(const QString& stored);
// The speed a combo text stands for: its leading digits; 1 when they give no speed.
int SpeedOf(const QString& text);

} // namespace speedlist
