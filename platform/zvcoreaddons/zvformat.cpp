/*
 * Drops any fraction of a byte, then formats with IEC units.
 */
#include "zvcoreaddons/zvformat.h"

#include <QLocale>

QString ZvFormat::formatByteSize(double size, int precision) const
{
    return QLocale().formattedDataSize(qint64(size), precision, QLocale::DataSizeIecFormat);
}
