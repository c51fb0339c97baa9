#pragma once

#include "zvcoreaddons/zvcoreaddons_export.h"

#include <QString>

// Sizes and other numbers formatted for people, in the default locale.
class ZVCOREADDONS_EXPORT ZvFormat
{
public:
    // "1.5 KiB", "310 bytes": powers of 1024 with the given number of
    // decimal places.
    [[nodiscard]] QString formatByteSize(double size, int precision = 1) const;
};
