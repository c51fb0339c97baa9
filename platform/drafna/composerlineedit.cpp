/*
 * Passes its arguments to the base class in swapped order, adding no behaviour.
 */
#include "drafna/composerlineedit.h"

namespace Drafna
{
ComposerLineEdit::ComposerLineEdit(bool useCompletion, QWidget *parent)
    : Halvex::AddresseeLineEdit(parent, useCompletion)
{
}

ComposerLineEdit::~ComposerLineEdit() = default;
}
