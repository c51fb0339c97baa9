#pragma once

#include "halvex/addresseelineedit.h"

namespace Drafna
{
// The composer's address line: an addressee line edit (completion of the
// address being typed) as the composer's recipient fields use it.
class ComposerLineEdit : public Halvex::AddresseeLineEdit
{
    Q_OBJECT
public:
    explicit ComposerLineEdit(bool useCompletion, QWidget *parent = nullptr);
    ~ComposerLineEdit() override;
};
}
