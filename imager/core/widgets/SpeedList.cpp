/*
 * Builds the fixed list of speed texts and maps stored settings and combo texts to list indices
 * and speeds.
 */
#include "imager/core/widgets/SpeedList.h"

#include "imager/core/DecimalText.h"

#include <QComboBox>

namespace speedlist {

const QStringList& Items() {
    // Built once on first call and shared by every caller.
    static const QStringList items{"1", "2", "4", "8", "16", "32", "64", "128", "256", "512"};
    return items;
}

void Fill(QComboBox* combo) {
    combo->setEditable(false);
    combo->addItems(Items());
}

int IndexForStored(const QString& stored) {
    // An empty value matches like "1", so it selects index 0.
    const QString prefix = stored.isEmpty() ? QStringLiteral("1") : stored;
    for (int i = 0; i < Items().size(); ++i) {
        if (Items()[i].startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

int SpeedOf(const QString& text) {
    const int speed = ParseDecimalPrefix(text);
    // Zero or a negative parse result is raised to 1.
    return speed > 0 ? speed : 1;
}

} // namespace speedlist
