#pragma once

#include <QLabel>

namespace Travik
{
// The word-wrapped warning label of the crypto actions' editors, drawn in the
// colour scheme's negative-text colour.
QLabel *createCryptoWarningLabel(const QString &text, const QString &toolTip, QWidget *parent);
}
