#pragma once

#include "drafna/drafna_export.h"

#include "halvex/addresseelineedit.h"

namespace Drafna
{
// The composer's address line: an addressee line edit (completion of the
// address being typed) as the composer's recipient fields use it.
class DRAFNA_EXPORT ComposerLineEdit : public Halvex::AddresseeLineEdit
{
    Q_OBJECT
public:
    explicit ComposerLineEdit(bool useCompletion, QWidget *parent = nullptr);
    ~ComposerLineEdit() override;
};
}
