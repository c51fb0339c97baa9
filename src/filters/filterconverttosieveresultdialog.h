#pragma once

#include "travik_export.h"

#include <QDialog>

#include <memory>

namespace Travik
{
/**
 * Shows a Sieve script in an editable plain-text editor with Sieve syntax
 * highlighting (dark or light after the palette), with Save… and Share….
 * Both take the text as it is shown at that moment.
 */
class TRAVIK_EXPORT FilterConvertToSieveResultDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FilterConvertToSieveResultDialog(QWidget *parent = nullptr);
    ~FilterConvertToSieveResultDialog() override;

    void setScriptText(const QString &script);

private:
    void slotSave();

    class Private;
    std::unique_ptr<Private> d;
};
}
